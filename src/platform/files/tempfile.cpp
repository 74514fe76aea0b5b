// Durable replacement of a file: fsync of the data, rename, fsync of the folder.
#include "platform/files/tempfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/files/freenames.h"
#include "platform/files/oserror.h"
#include "platform/files/paths.h"

namespace gorv::files {

namespace {

DurableTrace& trace() {
  static DurableTrace t;
  return t;
}

void note(std::string_view step, const std::string& path) {
  if (trace()) trace()(step, path);
}

// How often a wait for another run's lock looks again.
constexpr std::chrono::milliseconds kLockPoll{20};

// Takes the lock of `fd`, waiting for another holder until `until`. False when it was not had.
bool lockBy(int fd, std::chrono::steady_clock::time_point until) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // a file system without locks: none to wait for
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// fsync of the folder `path` names, opened read-only (which is enough for fsync on Linux and
// macOS).
error::Code flushFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return errnoToCode(errno, false);
  error::Code code = error::None;
  if (::fsync(fd) != 0) {
    const int err = errno;
    // A file system that cannot flush folders keeps no state that a flush would write.
    if (!(err == EINVAL || err == ENOTSUP || err == EBADF)) code = errnoToCode(err, false);
  }
  ::close(fd);
  return code;
}

}  // namespace

error::Code flushFolderOf(const std::string& path) {
  const std::string folder = parentOf(path);
  note("flush folder", folder);
  return flushFolder(folder);
}

std::string tempName(const std::string& target) { return target + ".tmp"; }

TempFile::~TempFile() {
  if (made_ && !gone()) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

bool TempFile::gone() const {
  struct stat held {}, standing {};
  return ::fstat(fd_, &held) != 0 || held.st_nlink == 0 || ::lstat(path_.c_str(), &standing) != 0 ||
         standing.st_ino != held.st_ino || standing.st_dev != held.st_dev;
}

error::Code TempFile::create(const std::function<Cleared()>& clear, Clock::time_point until) {
  if (!usablePath(path_)) return error::BadFileName;
  for (;; std::this_thread::sleep_for(kLockPoll)) {
    if (clear() != Cleared::InUse) {
      const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        const int err = errno;
        // Something took the name after the clearing: another run's file, whose lock the next
        // clearing waits for. Anything else (a folder that could not be moved) stays a failure.
        struct stat st {};
        if (err != EEXIST || (::lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return errnoToCode(err, false);
      } else {
        // Another run may hold the lock of the new file for a moment: its clearing looks at
        // every unlocked file at the name, and removes it when it is still there unlocked.
        const bool locked = lockBy(fd, until);
        fd_ = fd;
        made_ = true;
        if (locked && !gone()) return error::None;
        const bool ours = !gone();
        made_ = false;
        fd_ = -1;
        if (ours) ::unlink(path_.c_str());
        ::close(fd);
        if (!locked) return error::FileAlreadyOpen;
        continue;  // taken away before its lock was held: made again
      }
    }
    if (Clock::now() >= until) return error::FileAlreadyOpen;
  }
}

error::Code TempFile::write(std::string_view bytes) {
  if (fd_ < 0) return error::FileNotOpen;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return errnoToCode(n < 0 ? errno : ENOSPC, false);
    done += size_t(n);
  }
  return error::None;
}

error::Code TempFile::flush() {
  if (fd_ < 0) return error::FileNotOpen;
  note("flush file", path_);
  if (::fsync(fd_) != 0) return errnoToCode(errno, false);
  flushed_ = true;
  return error::None;
}

error::Code TempFile::putAway(const std::function<error::Code()>& rename) {
  // A file that took the name of ours meanwhile is never put in place as ours.
  if (!made_ || gone()) {
    takenAway_ = made_;
    made_ = false;
    return error::PathNotFound;
  }
  error::Code code = flushed_ ? error::None : flush();
  if (!code) code = rename();
  if (code && gone()) takenAway_ = true;
  made_ = !gone();  // renamed: nothing of ours is left at the name
  return code;
}

error::Code TempFile::place() {
  return putAway([this]() -> error::Code {
    note("rename", target_);
    if (std::rename(path_.c_str(), target_.c_str()) != 0) return errnoToCode(errno, false);
    return flushFolderOf(target_);
  });
}

error::Code TempFile::placeAtFreeName(const std::string& base, const std::string& suffix, std::string* placedAs) {
  return putAway([&] { return moveToFreeName(path_, base, suffix, placedAs); });
}

void setDurableTrace(DurableTrace t) { trace() = std::move(t); }

}  // namespace gorv::files
