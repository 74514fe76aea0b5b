// The system's identity: the platform tag and the program's own folder.
#include <cstdlib>
#include <filesystem>

#include "platform/sys/sys.h"

namespace gorv::sys {

std::string platformTag() {
#if defined(_WIN32)
  return "[WINDOWS]";
#elif defined(__APPLE__)
  return "[MACOSX]";
#elif defined(__linux__)
  return "[LINUX]";
#else
  return "";
#endif
}

std::string programFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder;
  // A set but empty GORV_HOME counts as unset.
  if (const char* home = std::getenv("GORV_HOME"); home && *home) {
    folder = fs::absolute(home, ec);
  } else {
#if defined(__linux__)
    // Only Linux looks up the executable's own folder; elsewhere the folder stays empty and falls
    // to the working directory below.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) folder = exe.parent_path();
#endif
  }
  // Any earlier error, or no folder found, falls back to the working directory.
  if (ec || folder.empty()) folder = fs::current_path(ec);
  std::string s = folder.lexically_normal().string();
  // Appends a trailing slash, so "/opt/gorv" becomes "/opt/gorv/" and an empty result becomes "/".
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace gorv::sys
