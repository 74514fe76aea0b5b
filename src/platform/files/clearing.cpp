// Clearing names for files the engine makes.
#include "platform/files/clearing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/files/paths.h"

namespace gorv::files {

bool clearName(const std::string& path) {
  if (!usablePath(path)) return true;  // nothing the system could find there
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::is_directory(st)) return false;
  if (std::filesystem::exists(st)) removeQuietly(path);
  return true;
}

Cleared clearTemp(const std::string& path, std::string* what) {
  if (what) what->clear();
  struct stat st {};
  if (!usablePath(path) || ::lstat(path.c_str(), &st) != 0) return Cleared::Nothing;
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
  if (!usablePath(path) || ::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return "";
  if (::unlink(path.c_str()) != 0) return "";
  return S_ISLNK(st.st_mode) ? "a link" : "not a regular file";
}

}  // namespace gorv::files
