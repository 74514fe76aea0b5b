// Durable replacement of a file: fsync of the data, rename, fsync of the folder.
#include "platform/files/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  if (!made_) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

error::Code TempFile::place() {
  const error::Code code = replaceDurably(path_, target_);
  made_ = made_ && somethingAt(path_);  // renamed: nothing of ours is left at the name
  return code;
}

error::Code writeWhole(const std::string& target, std::string_view bytes) {
  TempFile temp(target);
  if (const error::Code code = writeNew(temp.path(), bytes)) return code;
  temp.made();
  return temp.place();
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

std::string asideName(const std::string& folder, const std::string& stem, const std::string& stamp) {
  const std::string base = fixPath(folder + stem + stamp);
  std::string name = base + ".damaged";
  for (int n = 1; somethingAt(name); ++n) name = base + "-" + std::to_string(n) + ".damaged";
  return name;
}

error::Code moveAside(const std::string& path, const std::string& aside) {
  if (std::rename(path.c_str(), aside.c_str()) != 0) return errnoToCode(errno, false);
  flushFolderOf(aside);
  return error::None;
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

void setDurableTrace(DurableTrace t) { trace() = std::move(t); }

}  // namespace gorv::files
