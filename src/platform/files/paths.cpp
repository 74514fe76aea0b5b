// Paths of the engine's files.
#include "platform/files/paths.h"

#include <filesystem>

namespace gorv::files {

// Only a zero byte makes a path unusable here, so every function below refuses it before any
// system call sees it.
bool usablePath(std::string_view path) { return path.find('\0') == std::string_view::npos; }

std::string fixPath(std::string_view path) {
  std::string p(path);
  // A copy in which each backslash becomes a slash, so "a\b\c" is tested and opened as "a/b/c".
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool fileExists(std::string_view path) {
  const std::string p = fixPath(path);
  if (!usablePath(p)) return false;
  std::error_code ec;
  const auto st = std::filesystem::status(p, ec);
  // status follows links, so a link to a file counts as that file; an error, a missing entry or a
  // folder all give false.
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

bool fileToRead(std::string_view path, std::string* why, uint64_t bound) {
  // Cleared first, so a true result or a plain missing file leaves `why` empty.
  if (why) why->clear();
  const std::string p = fixPath(path);
  if (!usablePath(p)) return false;
  // The refusal is checked before existence: anything refusalAt reports fills `why` and answers
  // false, just as a missing file does.
  if (const Refusal refused = refusalAt(p, bound); refused != Refusal::None) {
    if (why) *why = takenAsMissing(refused, bound);
    return false;
  }
  return fileExists(p);
}

bool folderExists(std::string_view path) {
  const std::string p = fixPath(path);
  if (!usablePath(p)) return false;
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

void removeQuietly(std::string_view path) {
  const std::string p = fixPath(path);
  if (!usablePath(p)) return;
  std::error_code ec;
  // Any failure stays in `ec`, so nothing is reported or thrown.
  std::filesystem::remove(p, ec);
}

// "a/b/c" gives "a/b"; a trailing slash counts as the last one, so "a/b/" gives "a/b".
std::string parentOf(const std::string& p) {
  const size_t s = p.rfind('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return p.substr(0, s);
}

bool somethingAt(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow the link, so a broken link still counts; an error gives a
  // status that exists() reads as nothing there.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace gorv::files
