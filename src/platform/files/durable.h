// Files that must survive a power cut, not only a killed process: a file is written whole under
// a temporary name, flushed to the disk, renamed over its target, and the folder that holds the
// name is flushed too. A cut at any moment then leaves either the old file or the new one, never
// an empty or partial file under the target's name.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errorcodes.h"
#include "platform/files/infile.h"

namespace gorv::files {

// Flushes the folder that holds `path` (its entries: a rename or a new name). Folders that
// cannot be flushed on their file system count as flushed. 0, or the platform's code.
error::Code flushFolderOf(const std::string& path);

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

// A file written under the temporary name beside `target`. It is created there exclusively and
// locked on the descriptor of its creation, so that no other run of the engine sharing the game
// folder ever sees it unlocked (whose clearing of leftover temporary files, clearTemp, leaves a
// locked file alone); the lock is held until it is put in place or removed. It is removed again
// unless it was put in place, also when a fatal failure unwinds through its writer.
class TempFile {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TempFile(const std::string& target) : target_(target), path_(tempName(target)) {}
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }

  // Creates the file at path(), its lock taken at once. `clear` clears the name first
  // (clearTemp, with whatever the caller tells of it) and is called again before each new try.
  // A file that another run is writing there, a file that took the name between the clearing
  // and the creation, and another run holding the new file's lock (a run clearing leftovers
  // that was stopped then) are waited for until `until`, then it fails with 55
  // (FileAlreadyOpen). A new file that something took away before its lock was held is made
  // again. 0, or the platform's code of the failure.
  error::Code create(const std::function<Cleared()>& clear, Clock::time_point until);
  // The descriptor of the created file, open for writing; -1 before create().
  int descriptor() const { return fd_; }
  // Writes all of `bytes` to the created file. 0, or the platform's code.
  error::Code write(std::string_view bytes);
  // Flushes the file's data to the disk ("flush file"); place() and placeAtFreeName() flush
  // only a file not flushed yet, so that a caller can look at the target after the flush, with
  // only the rename left between its look and the replacement. 0, or the platform's code.
  error::Code flush();

  // Puts it in place of the target: the flush (unless done), the rename over the target and the
  // flush of the folder. 0, or the failure's code; when the flush or the rename failed, the
  // target is as it was. A folder that could not be flushed after the rename is a failure too:
  // the new file is in place but might not survive a power cut.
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
  bool made_ = false;     // a file of ours stands at path()
  bool flushed_ = false;  // its data is on the disk
  bool takenAway_ = false;
  int fd_ = -1;  // the descriptor of its creation, holding its lock
};

// The names of the free-name rule, in the order they are tried: `base` + `suffix` for number 0,
// else `base` + "-" + number + `suffix` (savedata06-15-2024.old, savedata06-15-2024-1.old, ...).
std::string numberedName(const std::string& base, int number, const std::string& suffix);

// Renames the entry `from` itself (a link, never what it points to; a folder with what it holds)
// to `to` only where nothing at all stands at `to`, also nothing that appeared after the name was
// found free: renameat2 with RENAME_NOREPLACE, so that choosing a free name and taking it are
// one step. On a file system without it, a file or a link is hard-linked to the new name (which
// never replaces either) and its old name removed. On one without hard links too (some shared
// and FUSE folders, exFAT), an empty file of ours is created exclusively at `to` first, which
// takes the name, and the entry is renamed over that file of ours alone. A folder, which no
// rename puts over a file, is looked for and then renamed, the best such a system allows. 0, or
// the errno of the failure: EEXIST when something stands at `to`.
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

// For tests: renameNoReplace takes the way of a file system without RENAME_NOREPLACE
// (NoReplaceRename), or of one without hard links either (AlsoHardLinks).
enum class Missing { Nothing, NoReplaceRename, AlsoHardLinks };
void setMissingOperations(Missing missing);

// For tests: sees each step of a replacement ("flush file", "rename", "flush folder") with its
// path just before it runs. Empty (the default) for none.
using DurableTrace = std::function<void(std::string_view step, const std::string& path)>;
void setDurableTrace(DurableTrace trace);

}  // namespace gorv::files
