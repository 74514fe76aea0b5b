// Paths of the engine's files: "\\" as "/", the tests of what stands at a path, the folder that
// holds one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/infile.h"

namespace gorv::files {

// "\" acts as "/" in every text file name and existence test.
std::string fixPath(std::string_view path);
bool fileExists(std::string_view path);
bool folderExists(std::string_view path);
// Removes the file at `path` when it can, and says nothing when it cannot: for tidying up files
// of the program's own whose absence nothing depends on.
void removeQuietly(std::string_view path);
// The test of a reader that takes a path of its own when its file is missing (another error
// code, a fallback): whether a regular file of at most `bound` bytes stands at `path` (a text
// file's bound, unless the reader is a picture's). Whatever
// else stands there (a folder, a FIFO, a socket, a device, a larger file) is taken as missing,
// so that it meets exactly the missing file's path; `why` (when given) then says so for
// standard error ("not a regular file, taken as missing"), and is empty when nothing is there.
bool fileToRead(std::string_view path, std::string* why = nullptr, uint64_t bound = kMaxTextBytes);
// The folder that holds `path` (parts split by "/", as fixPath leaves them): the part before
// its last "/", "/" for a name in the root, "." for a bare name.
std::string parentOf(const std::string& path);

// The one check of a path before a system call takes it: one that holds a NUL byte is never
// passed on, since the system would cut the name short there and act on another file. (An empty
// path is usable: the system itself finds nothing there.)
bool usablePath(std::string_view path);
// Whether anything stands at `path`: a file, a folder, a link (a broken one too).
bool somethingAt(const std::string& path);

}  // namespace gorv::files
