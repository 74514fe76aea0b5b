#include "platform/fail.h"

#include <filesystem>

namespace gorv {

void Failures::raise(int code, std::string_view failedPath) {
  if (code <= 0) code = 5;
  lastCode = code;
  ++count;
  path.assign(failedPath);
  // The path belongs to this failure only, also when the hook unwinds (a fatal code's end).
  struct Forget {
    std::string& path;
    ~Forget() { path.clear(); }
  } forget{path};
  if (hook) hook(code, location);
}

void Failures::missingIfAbsent(const std::string& missingPath) {
  if (!missingHook || missingPath.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(missingPath, ec))) missingHook(missingPath, false);
}

}  // namespace gorv
