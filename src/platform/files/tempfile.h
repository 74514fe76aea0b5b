// Files that must survive a power cut, not only a killed process: a file is written whole under
// a temporary name, flushed to the disk, renamed over its target, and the folder that holds the
// name is flushed too. A cut at any moment then leaves either the old file or the new one, never
// an empty or partial file under the target's name.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errorcodes.h"
#include "platform/files/clearing.h"

namespace gorv::files {

// Flushes the folder that holds `path` (its entries: a rename or a new name). Folders that
// cannot be flushed on their file system count as flushed. 0, or the platform's code.
error::Code flushFolderOf(const std::string& path);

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

// For tests: sees each step of a replacement ("flush file", "rename", "flush folder") with its
// path just before it runs. Empty (the default) for none.
using DurableTrace = std::function<void(std::string_view step, const std::string& path)>;
void setDurableTrace(DurableTrace trace);

}  // namespace gorv::files
