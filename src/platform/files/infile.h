// Files opened for reading without waiting and checked on the open descriptor, so that a name
// that stands for a folder, a FIFO, a socket, a device or a file far beyond any game's data
// never hangs the engine nor exhausts its memory. A tar or zip can carry a FIFO, and a link can
// point at /dev/zero. Links are followed: what counts is what the name stands for, so that a
// game may share asset folders through links.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/errorcodes.h"
#include "platform/files/oserror.h"

namespace gorv {
struct Failures;
}

namespace gorv::files {

// The largest text file the engine reads. Its data files, scripts and saves are a few KB.
constexpr uint64_t kMaxTextBytes = uint64_t(16) << 20;

// Why a file that stands at a name is not read.
enum class Refusal {
  None,
  NotRegular,  // a folder, a FIFO, a socket or a device
  TooLarge,    // a regular file beyond the bound its reader sets
};

// How a line on standard error gives the reason: "not a regular file", "larger than 16 MB".
std::string refusalText(Refusal why, uint64_t bound);
// What standard error says of a file refused and so taken as missing: "not a regular file,
// taken as missing"; empty for Refusal::None.
std::string takenAsMissing(Refusal why, uint64_t bound);

// What reading `path` would meet, found without opening it: None for a regular file within
// `bound`, and for a name where nothing can be looked at (nothing there, a broken link).
Refusal refusalAt(const std::string& path, uint64_t bound);

// A file refused for reading is taken as missing: standard error names it and why, and the
// step fails as the open of a missing file does (53).
void raiseRefused(Failures& fail, const std::string& path, Refusal why, uint64_t bound);

// Pictures, sounds and fonts are loaded by their decoders from memory: at most this, which
// their decoders can address at all.
constexpr uint64_t kMaxAssetBytes = uint64_t(INT32_MAX);

// A file opened for reading: a regular file of at most `bound` bytes, or nothing. A FIFO's open
// does not wait for a writer, and a device is not opened at all where a look at the name shows
// one; the kind and size that count are those of the open descriptor, so no name swapped
// between a check and the read gets through.
class InFile {
 public:
  InFile(const std::string& path, uint64_t bound);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The code of an open that failed, as a read's (53 for a missing file); 0 when open or refused.
  error::Code error() const { return error_ ? errnoToCode(error_, true) : error::None; }
  Refusal refusal() const { return refusal_; }
  uint64_t size() const { return size_; }  // as the open found it

  // Reads the rest of the file into `bytes` (a std::string or a vector of a byte type). A file
  // that grew past the bound meanwhile is refused as too large and gives no bytes. 0, or the
  // code of a read that failed (no bytes then either).
  template <class Bytes>
  error::Code readAll(Bytes& bytes);

  // The open file as a stdio stream, which then owns the descriptor; nullptr when not open.
  std::FILE* release();

 private:
  // Reads up to `n` bytes; the count (0 at the end), or -1 with errno set.
  long readSome(void* into, std::size_t n);
  void refuse(Refusal why);

  int fd_ = -1;
  int error_ = 0;  // the errno of an open that failed
  Refusal refusal_ = Refusal::None;
  uint64_t size_ = 0;
  uint64_t bound_ = 0;
};

template <class Bytes>
error::Code InFile::readAll(Bytes& bytes) {
  bytes.clear();
  if (!isOpen()) return error::FileNotOpen;
  // The size the open found, then more in chunks while the file still gives (a file of the
  // system's own, or one that grows), one byte past the bound at most.
  std::size_t have = 0;
  for (;;) {
    const uint64_t room = bound_ + 1 - have;
    const uint64_t want = have < size_ ? size_ - have : uint64_t(1) << 16;
    const std::size_t n = std::size_t(want < room ? want : room);
    bytes.resize(have + n);
    const long got = readSome(bytes.data() + have, n);
    if (got < 0) {
      const int err = errno;
      bytes.clear();
      return errnoToCode(err, true);
    }
    have += std::size_t(got);
    if (have > bound_) {
      bytes.clear();
      refuse(Refusal::TooLarge);
      return error::None;
    }
    if (got == 0) break;
  }
  bytes.resize(have);
  return error::None;
}

// Reads the file at `path` (through links) whole into `bytes`: a regular file of at most `bound`
// bytes. 0; 53 with `refused` set (when given) when what stands there is refused; or the code of
// the open or read that failed (53 for a missing file). No bytes unless 0.
error::Code readWhole(const std::string& path, uint64_t bound, std::string& bytes, Refusal* refused = nullptr);

// What stands at a name, read whole, for a caller that must know exactly what it would replace
// there (the save, before anything is written over it).
struct Standing {
  enum class Kind {
    Nothing,     // no such file: nothing at the name, or a link that leads to nothing
    Bytes,       // a regular file within the bound, read whole into `bytes`
    Refused,     // a folder, FIFO, socket or device, or a file beyond the bound: `refusal`
    Unreadable,  // any other failure to look at the name, open it or read it: its code, `code`
  };
  Kind kind = Kind::Nothing;
  std::string bytes;
  Refusal refusal = Refusal::None;
  error::Code code = error::None;
};
Standing readStanding(const std::string& path, uint64_t bound);

// Reads a picture, sound or font whole for its decoder: false, with no bytes, when there is
// nothing to decode (nothing there, not a regular file, empty, larger than kMaxAssetBytes, or a
// read that failed). `refused` (when given) gets why the file was not read, for the line that
// names it.
template <class Bytes>
bool readAsset(const std::string& path, Bytes& bytes, Refusal* refused = nullptr) {
  InFile f(path, kMaxAssetBytes);
  const error::Code code = f.readAll(bytes);
  if (refused) *refused = f.refusal();
  if (code || bytes.empty()) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace gorv::files
