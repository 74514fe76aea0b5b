// The containment rule for names joined to folders.
#include "platform/files/names.h"

#include "platform/fail.h"
#include "platform/files/paths.h"

namespace gorv::files {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool absolute(std::string_view name) {
  if (!name.empty() && isSeparator(name.front())) return true;
  // A drive, with or without a folder after it ("C:\x", "C:x"), is outside on Windows.
  const bool letter = name.size() >= 2 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return letter && name[1] == ':';
}

}  // namespace

bool staysInFolder(std::string_view name, Reach reach) {
  if (!usablePath(name) || absolute(name)) return false;
  if (reach == Reach::Entry)
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

std::string pathInside(std::string_view name, std::string path, Reach reach, Failures* tell) {
  if (!staysInFolder(name, reach)) {
    if (tell) tell->refused(path);
    path.clear();
  }
  return path;
}

}  // namespace gorv::files
