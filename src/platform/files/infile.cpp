// Opening a file for reading without waiting, and what the open descriptor is.
#include "platform/files/infile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fail.h"
#include "platform/files/paths.h"

namespace gorv::files {

namespace {

Refusal refusalOf(const struct stat& st, uint64_t bound) {
  if (!S_ISREG(st.st_mode)) return Refusal::NotRegular;
  if (st.st_size > 0 && uint64_t(st.st_size) > bound) return Refusal::TooLarge;
  return Refusal::None;
}

}  // namespace

std::string refusalText(Refusal why, uint64_t bound) {
  if (why == Refusal::NotRegular) return "not a regular file";
  if (why == Refusal::TooLarge) return "larger than " + std::to_string(bound >> 20) + " MB";
  return "";
}

std::string takenAsMissing(Refusal why, uint64_t bound) {
  return why == Refusal::None ? std::string() : refusalText(why, bound) + ", taken as missing";
}

Refusal refusalAt(const std::string& path, uint64_t bound) {
  struct stat st {};
  return usablePath(path) && ::stat(path.c_str(), &st) == 0 ? refusalOf(st, bound) : Refusal::None;
}

void raiseRefused(Failures& fail, const std::string& path, Refusal why, uint64_t bound) {
  fail.tellFile(path, takenAsMissing(why, bound));
  fail.raise(error::FileNotFound);
}

InFile::InFile(const std::string& path, uint64_t bound) : bound_(bound) {
  if (!usablePath(path)) {
    error_ = EINVAL;
    return;
  }
  // A look at the name first, so that a device is never opened (an open can rewind a tape or
  // raise a modem's line); the descriptor's own kind decides after the open.
  struct stat st {};
  if (const Refusal why = ::stat(path.c_str(), &st) == 0 ? refusalOf(st, bound) : Refusal::None;
      why != Refusal::None) {
    refuse(why);
    return;
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  if (const Refusal why = refusalOf(st, bound); why != Refusal::None) {
    refuse(why);
    return;
  }
  size_ = uint64_t(st.st_size);
}

InFile::~InFile() {
  if (fd_ >= 0) ::close(fd_);
}

void InFile::refuse(Refusal why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  error_ = 0;
  refusal_ = why;
}

long InFile::readSome(void* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, n);
    if (got >= 0 || errno != EINTR) return long(got);
  }
}

error::Code readWhole(const std::string& path, uint64_t bound, std::string& bytes, Refusal* refused) {
  InFile in(path, bound);
  const error::Code code = in.isOpen() ? in.readAll(bytes) : in.error();
  if (refused) *refused = in.refusal();
  if (in.refusal() != Refusal::None) return error::FileNotFound;
  return code;
}

Standing readStanding(const std::string& path, uint64_t bound) {
  Standing found;
  const auto unreadable = [&found](error::Code code) {
    found.kind = Standing::Kind::Unreadable;
    found.code = code;
    return found;
  };
  if (!usablePath(path)) return unreadable(error::BadFileName);
  // Only "no such file" means that nothing is there: a look that fails otherwise (a disk that
  // drops out, a folder that may not be searched) says nothing of what stands.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? found : unreadable(errnoToCode(errno, true));
  const error::Code code = readWhole(path, bound, found.bytes, &found.refusal);
  if (found.refusal != Refusal::None) {
    found.kind = Standing::Kind::Refused;
    return found;
  }
  if (code) return code == error::FileNotFound ? found : unreadable(code);
  found.kind = Standing::Kind::Bytes;
  return found;
}

std::FILE* InFile::release() {
  if (fd_ < 0) return nullptr;
  std::FILE* f = ::fdopen(fd_, "rb");
  if (!f) return nullptr;  // the descriptor stays ours and is closed with us
  fd_ = -1;
  return f;
}

}  // namespace gorv::files
