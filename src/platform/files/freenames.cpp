// Moves to free names that never replace anything.
#include "platform/files/freenames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/files/exclusive.h"
#include "platform/files/oserror.h"
#include "platform/files/paths.h"
#include "platform/files/tempfile.h"

namespace gorv::files {

namespace {

Missing& missingOperations() {
  static Missing missing = Missing::Nothing;
  return missing;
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

// Renames `from` to `to` only where nothing at all stands at `to` (see moveToFreeName). 0, or the
// errno of the failure: EEXIST when something stands at `to`.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (!usablePath(from) || !usablePath(to)) return EINVAL;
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

}  // namespace

std::string numberedName(const std::string& base, int number, const std::string& suffix) {
  return number == 0 ? base + suffix : base + "-" + std::to_string(number) + suffix;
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

void setMissingOperations(Missing missing) { missingOperations() = missing; }

}  // namespace gorv::files
