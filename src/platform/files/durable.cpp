// Durable replacement of a file: fsync of the data, rename, fsync of the folder.
#include "platform/files/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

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

// fsync of the file or folder `path` names, opened read-only (which is enough for fsync on Linux
// and macOS).
int flush(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return errnoToCode(errno, false);
  int code = 0;
  if (::fsync(fd) != 0) {
    const int err = errno;
    // A file system that cannot flush folders keeps no state that a flush would write.
    if (!(folder && (err == EINVAL || err == ENOTSUP || err == EBADF))) code = errnoToCode(err, false);
  }
  ::close(fd);
  return code;
}

}  // namespace

int flushFile(const std::string& path) {
  note("flush file", path);
  return flush(path, false);
}

int flushFolderOf(const std::string& path) {
  const std::string folder = parentOf(path);
  note("flush folder", folder);
  return flush(folder, true);
}

int replaceDurably(const std::string& temp, const std::string& target) {
  if (const int code = flushFile(temp)) return code;
  note("rename", target);
  if (std::rename(temp.c_str(), target.c_str()) != 0) return errnoToCode(errno, false);
  return flushFolderOf(target);
}

void removeLeftover(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) std::filesystem::remove(path, ec);
}

void setDurableTrace(DurableTrace t) { trace() = std::move(t); }

}  // namespace gorv::files
