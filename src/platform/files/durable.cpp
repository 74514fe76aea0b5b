// Durable replacement of a file: fsync of the data, rename, fsync of the folder.
#include "platform/files/durable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/errorcodes.h"
#include "platform/files/textfile.h"

namespace gorv::files {

namespace {

DurableTrace& trace() {
  static DurableTrace t;
  return t;
}

void note(std::string_view step, const std::string& path) {
  if (trace()) trace()(step, path);
}

bool& noReplaceFallback() {
  static bool on = false;
  return on;
}

// A name that holds a NUL would be cut short at it by every system call.
bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// fsync of the file or folder `path` names, opened read-only (which is enough for fsync on Linux
// and macOS).
error::Code flush(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return errnoToCode(errno, false);
  error::Code code = error::None;
  if (::fsync(fd) != 0) {
    const int err = errno;
    // A file system that cannot flush folders keeps no state that a flush would write.
    if (!(folder && (err == EINVAL || err == ENOTSUP || err == EBADF))) code = errnoToCode(err, false);
  }
  ::close(fd);
  return code;
}

}  // namespace

error::Code flushFile(const std::string& path) {
  note("flush file", path);
  return flush(path, false);
}

error::Code flushFolderOf(const std::string& path) {
  const std::string folder = parentOf(path);
  note("flush folder", folder);
  return flush(folder, true);
}

error::Code replaceDurably(const std::string& temp, const std::string& target) {
  if (const error::Code code = flushFile(temp)) return code;
  note("rename", target);
  if (std::rename(temp.c_str(), target.c_str()) != 0) return errnoToCode(errno, false);
  return flushFolderOf(target);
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
  if (lock_ >= 0) ::close(lock_);
}

bool TempFile::gone() const {
  struct stat held {}, standing {};
  if (lock_ < 0) return !somethingAt(path_);
  return ::fstat(lock_, &held) != 0 || held.st_nlink == 0 || ::lstat(path_.c_str(), &standing) != 0 ||
         standing.st_ino != held.st_ino || standing.st_dev != held.st_dev;
}

error::Code TempFile::made() {
  lock_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (lock_ < 0) {
    if (errno != ENOENT) {  // a file made unreadable by the umask: written, if unlocked
      made_ = true;
      return error::None;
    }
    takenAway_ = true;
    return errnoToCode(errno, false);
  }
  // A run clearing leftovers holds the lock only while it looks and removes: waiting is short.
  while (::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
  }
  made_ = true;
  if (gone()) {
    made_ = false;
    takenAway_ = true;
    return error::PathNotFound;
  }
  return error::None;
}

error::Code TempFile::putAway(const std::function<error::Code()>& rename) {
  // A file that took the name of ours meanwhile is never put in place as ours.
  if (made_ && gone()) {
    takenAway_ = true;
    made_ = false;
    return error::PathNotFound;
  }
  const error::Code code = rename();
  if (code && made_ && gone()) takenAway_ = true;
  made_ = made_ && !gone();  // renamed: nothing of ours is left at the name
  return code;
}

error::Code TempFile::place() {
  return putAway([this] { return replaceDurably(path_, target_); });
}

error::Code TempFile::placeAtFreeName(const std::string& base, const std::string& suffix, std::string* placedAs) {
  return putAway([&] {
    const error::Code code = flushFile(path_);
    return code ? code : moveToFreeName(path_, base, suffix, placedAs);
  });
}

error::Code copyDurably(const std::string& from, const std::string& to, Refusal* refused) {
  error::Code code = copyToNew(from, to, refused);
  if (code) return code;
  code = flushFile(to);
  if (!code) code = flushFolderOf(to);
  if (code) {
    std::error_code ignored;
    std::filesystem::remove(to, ignored);
  }
  return code;
}

std::string numberedName(const std::string& base, int number, const std::string& suffix) {
  return number == 0 ? base + suffix : base + "-" + std::to_string(number) + suffix;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  if (holdsNul(from) || holdsNul(to)) return EINVAL;
  if (!noReplaceFallback()) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  }
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // A hard link never replaces what stands at its name; linkat without a flag links a link
    // itself, not what it points to.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return errno;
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

void setNoReplaceFallback(bool on) { noReplaceFallback() = on; }

void setDurableTrace(DurableTrace t) { trace() = std::move(t); }

}  // namespace gorv::files
