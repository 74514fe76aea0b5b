// Durable replacement of a file: fsync of the data, rename, fsync of the folder.
#include "platform/files/durable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/errorcodes.h"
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

Missing& missingOperations() {
  static Missing missing = Missing::Nothing;
  return missing;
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

// Errors of an operation that the file system does not offer at all.
bool unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP; }

// Renames `from` (not a folder) to `to` over an empty file of ours created exclusively there,
// which takes the name without replacing anything: for a file system with neither a no-replace
// rename nor hard links. 0, or the errno of the failure: EEXIST when something stands at `to`.
int renameOverPlaceholder(const std::string& from, const std::string& to) {
  const int fd = createExclusive(to);
  if (fd < 0) return errno;
  struct stat placed {};
  const bool looked = ::fstat(fd, &placed) == 0;
  ::close(fd);
  if (std::rename(from.c_str(), to.c_str()) == 0) return 0;
  const int err = errno;
  struct stat standing {};
  if (looked && ::lstat(to.c_str(), &standing) == 0 && standing.st_ino == placed.st_ino && standing.st_dev == placed.st_dev)
    ::unlink(to.c_str());
  return err;
}

// A name that holds a NUL would be cut short at it by every system call.
bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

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

bool clearName(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::is_directory(st)) return false;
  if (std::filesystem::exists(st)) std::filesystem::remove(path, ec);
  return true;
}

Cleared clearTemp(const std::string& path, std::string* what) {
  if (what) what->clear();
  struct stat st {};
  if (holdsNul(path) || ::lstat(path.c_str(), &st) != 0) return Cleared::Nothing;
  if (S_ISDIR(st.st_mode)) return Cleared::Folder;
  const std::string leftover = "a temporary file left by an earlier run";
  if (S_ISREG(st.st_mode)) {
    // A run writing the file holds its lock until the file is in place: a lock that cannot be
    // had now means the file is no leftover. One that is had is held through the removal, and
    // only the file locked is removed: one that took the name meanwhile is another run's.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      Cleared cleared = Cleared::InUse;
      struct stat held {}, standing {};
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        const bool same = ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &standing) == 0 &&
                          held.st_ino == standing.st_ino && held.st_dev == standing.st_dev;
        if (same) cleared = ::unlink(path.c_str()) == 0 ? Cleared::Removed : Cleared::Nothing;
      }
      ::close(fd);
      if (cleared == Cleared::Removed && what) *what = leftover;
      return cleared;
    }
    if (errno == ENOENT) return Cleared::Nothing;
  }
  // A link, a FIFO, a socket, a device; or a file that cannot even be opened to look at its
  // lock, which no run of the engine can be writing either.
  if (::unlink(path.c_str()) != 0) return Cleared::Nothing;
  if (what) *what = S_ISLNK(st.st_mode) ? "a link" : S_ISREG(st.st_mode) ? leftover : "not a regular file";
  return Cleared::Removed;
}

std::string clearSpecial(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return "";
  if (::unlink(path.c_str()) != 0) return "";
  return S_ISLNK(st.st_mode) ? "a link" : "not a regular file";
}

int createExclusive(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

error::Code writeNew(const std::string& path, std::string_view bytes) {
  const int fd = createExclusive(path);
  if (fd < 0) return errnoToCode(errno, false);
  error::Code code = error::None;
  for (size_t done = 0; code == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) code = errnoToCode(n < 0 ? errno : ENOSPC, false);
    else done += size_t(n);
  }
  if (::close(fd) != 0 && code == 0) code = errnoToCode(errno, false);
  if (code) ::unlink(path.c_str());  // ours: made exclusively above
  return code;
}

error::Code copyToNew(const std::string& from, const std::string& to, Refusal* refused) {
  InFile in(from, kMaxTextBytes);
  std::string bytes;
  const int err = in.isOpen() ? in.readAll(bytes) : in.error();
  if (refused) *refused = in.refusal();
  if (in.refusal() != Refusal::None) return error::FileNotFound;
  if (err) return errnoToCode(err, true);
  return writeNew(to, bytes);
}

bool somethingAt(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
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
  if (holdsNul(path_)) return error::BadFileName;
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

std::string numberedName(const std::string& base, int number, const std::string& suffix) {
  return number == 0 ? base + suffix : base + "-" + std::to_string(number) + suffix;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  if (holdsNul(from) || holdsNul(to)) return EINVAL;
  if (missingOperations() == Missing::Nothing) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (!unsupported(errno)) return errno;
  }
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // A hard link never replaces what stands at its name; linkat without a flag links a link
    // itself, not what it points to. A file system without hard links says EPERM (or that it
    // does not support them), which is then no permission the player lacks.
    if (missingOperations() == Missing::AlsoHardLinks) return renameOverPlaceholder(from, to);
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
      const int err = errno;
      return err == EPERM || unsupported(err) ? renameOverPlaceholder(from, to) : err;
    }
    if (::unlink(from.c_str()) != 0) {
      const int err = errno;
      ::unlink(to.c_str());
      return err;
    }
    return 0;
  }
  if (somethingAt(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

error::Code moveToFreeName(const std::string& path, const std::string& base, const std::string& suffix,
                           std::string* movedTo) {
  for (int number = 0; number < INT_MAX; ++number) {
    const std::string name = numberedName(base, number, suffix);
    const int err = renameNoReplace(path, name);
    if (err == EEXIST) continue;
    if (err) return errnoToCode(err, false);
    flushFolderOf(name);
    if (movedTo) *movedTo = name;
    return error::None;
  }
  return errnoToCode(EEXIST, false);
}

std::vector<std::string> entriesNamed(const std::string& folder, std::string_view prefix, std::string_view suffix) {
  std::vector<std::string> found;
  std::error_code ec;
  const std::string where = folder.empty() ? "." : fixPath(folder);
  for (auto it = std::filesystem::directory_iterator(where, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix))
      found.push_back(it->path().string());
  }
  return found;
}

std::string fileHolding(const std::vector<std::string>& paths, std::string_view bytes) {
  namespace fs = std::filesystem;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || fs::file_size(path, ec) != bytes.size() || ec) continue;
    InFile in(path, kMaxTextBytes);
    std::string held;
    if (in.readAll(held) == 0 && in.refusal() == Refusal::None && held == bytes) return path;
  }
  return "";
}

void setMissingOperations(Missing missing) { missingOperations() = missing; }

void setDurableTrace(DurableTrace t) { trace() = std::move(t); }

}  // namespace gorv::files
