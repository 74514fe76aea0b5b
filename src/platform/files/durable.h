// Files that must survive a power cut, not only a killed process: a file is written whole under
// a temporary name, flushed to the disk, renamed over its target, and the folder that holds the
// name is flushed too. A cut at any moment then leaves either the old file or the new one, never
// an empty or partial file under the target's name.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errorcodes.h"
#include "platform/files/infile.h"

namespace gorv::files {

// Flushes a file's data to the disk. 0, or the platform's code of the failure.
error::Code flushFile(const std::string& path);

// Flushes the folder that holds `path` (its entries: a rename or a new name). Folders that
// cannot be flushed on their file system count as flushed. 0, or the platform's code.
error::Code flushFolderOf(const std::string& path);

// Puts the finished file `temp` in place of `target`: flushes it, renames it over the target
// and flushes the folder. 0, or the code of the step that failed; when the flush or the rename
// failed, `target` is as it was.
error::Code replaceDurably(const std::string& temp, const std::string& target);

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

// Creates `path` as a new file for writing, never through a link and never over anything that
// stands at the name (O_CREAT | O_EXCL | O_NOFOLLOW): the standard first step of a replacement.
// The descriptor, or -1 with errno set.
int createExclusive(const std::string& path);

// Writes `bytes` to the new file `path` (createExclusive). Nothing is flushed. 0, or the
// platform's code; a partial file is removed.
error::Code writeNew(const std::string& path, std::string_view bytes);

// Copies the text file `from` (a regular file of at most kMaxTextBytes, through links) to the
// new file `to` (writeNew). 0, or the platform's code: 53 when `from` is missing, or is refused
// (then `refused` tells why, when given).
error::Code copyToNew(const std::string& from, const std::string& to, Refusal* refused = nullptr);

// Whether anything stands at `path`: a file, a folder, a link (a broken one too).
bool somethingAt(const std::string& path);

// The temporary name beside a file the engine writes: `target` + ".tmp".
std::string tempName(const std::string& target);

// A file written under the temporary name beside `target`. Once made, it is locked until it is
// put in place or removed, so that another run of the engine sharing the game folder (whose
// start-up clears leftover temporary files, clearTemp) leaves it alone; and it is removed again
// unless it was put in place, also when a fatal failure unwinds through its writer.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target), path_(tempName(target)) {}
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }
  // Tells it that the writer has created the file at path(): it takes the file's lock. 0; or,
  // when something took the file away before the lock was held, the code of that (takenAway()).
  error::Code made();

  // Puts it in place of the target (replaceDurably): 0, or the failure's code. A folder that
  // could not be flushed after the rename is a failure too: the new file is in place but might
  // not survive a power cut.
  error::Code place();
  // Puts it at the first free name of the rule of numberedName(base, n, suffix) instead,
  // renamed there without ever replacing anything (moveToFreeName), once flushed. 0 with
  // `placedAs` set, or the failure's code.
  error::Code placeAtFreeName(const std::string& base, const std::string& suffix, std::string* placedAs);

  // Whether the file was taken away from its name by someone else (a program that does not
  // honour the lock) before it could be put in place.
  bool takenAway() const { return takenAway_; }

 private:
  // Whether the file this holds is no longer at path(): removed, or replaced by another.
  bool gone() const;
  // Runs `rename`, which takes the file from path(), unless something took its name first; then
  // notes whether it was taken away and whether anything of ours is left at the name.
  error::Code putAway(const std::function<error::Code()>& rename);

  std::string target_;
  std::string path_;
  bool made_ = false;
  bool takenAway_ = false;
  int lock_ = -1;  // a descriptor of the file, holding its lock
};

// Copies the text file `from` to the new file `to` (copyToNew) and flushes the copy and its
// folder to the disk, for a caller that deletes `from` next. 0, or the code of the step that
// failed; a partial copy is removed then.
error::Code copyDurably(const std::string& from, const std::string& to, Refusal* refused = nullptr);

// The names of the free-name rule, in the order they are tried: `base` + `suffix` for number 0,
// else `base` + "-" + number + `suffix` (savedata06-15-2024.old, savedata06-15-2024-1.old, ...).
std::string numberedName(const std::string& base, int number, const std::string& suffix);

// Renames the entry `from` itself (a link, never what it points to; a folder with what it holds)
// to `to` only where nothing at all stands at `to`, also nothing that appeared after the name was
// found free: renameat2 with RENAME_NOREPLACE, so that choosing a free name and taking it are
// one step. On a file system without it, a file or a link is hard-linked to the new name (which
// never replaces either) and its old name removed; a folder is looked for and then renamed, the
// best such a system allows. 0, or the errno of the failure: EEXIST when something stands at
// `to`.
int renameNoReplace(const std::string& from, const std::string& to);

// Moves the entry at `path` itself to the first free name of the rule of numberedName(base, n,
// suffix), each name tried by renameNoReplace, and flushes the folder that holds it. 0 with
// `movedTo` set, or the code of the rename that failed. A folder flush that fails is no failure:
// a power cut then at worst leaves the entry at its old name, where the next start finds it.
error::Code moveToFreeName(const std::string& path, const std::string& base, const std::string& suffix,
                           std::string* movedTo);

// The entries of `folder` (empty for the current folder) whose names start with `prefix` and
// end with `suffix`, the two not overlapping: their paths, in no particular order.
std::vector<std::string> entriesNamed(const std::string& folder, std::string_view prefix, std::string_view suffix);

// The first of `paths` that is a regular file (not a link, which could point anywhere and
// change) holding exactly `bytes`; empty when there is none. Only files of the same size are
// read.
std::string fileHolding(const std::vector<std::string>& paths, std::string_view bytes);

// For tests: renameNoReplace takes the way of a file system without RENAME_NOREPLACE.
void setNoReplaceFallback(bool on);

// For tests: sees each step of a replacement ("flush file", "rename", "flush folder") with its
// path just before it runs. Empty (the default) for none.
using DurableTrace = std::function<void(std::string_view step, const std::string& path)>;
void setDurableTrace(DurableTrace trace);

}  // namespace gorv::files
