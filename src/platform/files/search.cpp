// The search of a folder for entries and for the bytes they hold.
#include "platform/files/search.h"

#include <filesystem>

#include "platform/files/infile.h"
#include "platform/files/paths.h"

namespace gorv::files {

std::vector<std::string> entriesNamed(const std::string& folder, std::string_view prefix, std::string_view suffix) {
  std::vector<std::string> found;
  std::error_code ec;
  // An empty folder means the current one; otherwise backslashes become slashes first.
  const std::string where = folder.empty() ? "." : fixPath(folder);
  // The first error, at opening or at any step, ends the loop and keeps whatever was found so far.
  for (auto it = std::filesystem::directory_iterator(where, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test keeps prefix and suffix from sharing bytes: with "ab" and "ba", the name
    // "aba" fits both but is refused.
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix))
      found.push_back(it->path().string());
  }
  return found;
}

std::string fileHolding(const std::vector<std::string>& paths, std::string_view bytes) {
  namespace fs = std::filesystem;
  for (const std::string& path : paths) {
    std::error_code ec;
    // Links are skipped without being followed, and only a file whose size equals the byte count
    // is read; a failed size check also skips it.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || fs::file_size(path, ec) != bytes.size() || ec) continue;
    std::string held;
    // A read that fails, or bytes that differ, moves on to the next path.
    if (readWhole(path, kMaxTextBytes, held) == error::None && held == bytes) return path;
  }
  return "";
}

}  // namespace gorv::files
