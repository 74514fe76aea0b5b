// Clearing a name before a file is made there: what a game folder could ship at a name the engine
// writes (a link, a FIFO, a socket), and what a run that ended early left at a temporary name.
#pragma once
#include <string>

namespace gorv::files {

// Clears a name for a file to be created there exclusively: removes whatever stands at `path`
// but a folder. A file to be written anew, a link (never what it points to: a game folder could
// ship a link through which the engine would write anywhere), a FIFO, a socket. False when a
// folder stands at the name, which is left to the caller.
bool clearName(const std::string& path);

// What clearTemp found at a temporary name.
enum class Cleared {
  Nothing,  // nothing stood there
  Removed,  // something stood there and is gone
  InUse,    // a temporary file that another run of the engine is writing (it holds its lock)
  Folder,   // a folder, left to the caller
};

// Clears the temporary name `path` as clearName does, but leaves alone a temporary file that
// another run of the engine is still writing: a TempFile holds a lock on its file until it is
// put in place, and only a file that no run holds is a leftover. `what` (when given) gets what
// was removed: "a temporary file left by an earlier run", "a link", "not a regular file".
Cleared clearTemp(const std::string& path, std::string* what = nullptr);

// Removes what stands at `path` when it is a link (never what it points to), a FIFO, a socket
// or a device, so that a file the engine keeps adding to there (the console log) becomes the
// game folder's own regular file, written nowhere else. What was removed, for standard error
// ("a link", "not a regular file"); empty when nothing was.
std::string clearSpecial(const std::string& path);

}  // namespace gorv::files
