// Files created exclusively, and copies made so.
#include "platform/files/exclusive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/oserror.h"
#include "platform/files/paths.h"

namespace gorv::files {

// Checks the path with usablePath first, so an unusable name fails with EINVAL before anything is
// opened.
int createExclusive(const std::string& path) {
  if (!usablePath(path)) {
    errno = EINVAL;
    return -1;
  }
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

error::Code writeNew(const std::string& path, std::string_view bytes) {
  const int fd = createExclusive(path);
  if (fd < 0) return errnoToCode(errno, false);
  error::Code code = error::None;
  // Loops until every byte is written: a write cut short by a signal is retried, and a write that
  // returns zero is taken as a full disk (ENOSPC), so the loop cannot spin forever.
  for (size_t done = 0; code == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) code = errnoToCode(n < 0 ? errno : ENOSPC, false);
    else done += size_t(n);
  }
  // A failing close is counted too, but only when no earlier error was already recorded.
  if (::close(fd) != 0 && code == 0) code = errnoToCode(errno, false);
  if (code) ::unlink(path.c_str());  // ours: made exclusively above
  return code;
}

error::Code copyToNew(const std::string& from, const std::string& to, Refusal* refused) {
  std::string bytes;
  // If reading `from` fails or is refused, `to` is never created.
  const error::Code code = readWhole(from, kMaxTextBytes, bytes, refused);
  return code ? code : writeNew(to, bytes);
}

}  // namespace gorv::files
