// Text files: paths, existence tests, the item reader and the line writer.
#include "platform/files/numtext.h"
#include "platform/files/oserror.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/fail.h"
#include "platform/files/exclusive.h"
#include "platform/files/infile.h"
#include "platform/files/numscan.h"
#include "platform/strings/strings.h"

namespace gorv::files {

namespace {

constexpr char kEndOfFile = 26;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A name the C library would silently cut short or cannot take at all.
bool badName(const std::string& p) { return p.empty() || !usablePath(p); }

// A FIFO or a socket: opening one for writing waits for a reader, and writing to one waits
// for it to read.
bool waitsForAReader(const struct stat& st) { return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }

// Opens `p` for writing, created when missing, as `extra` says (O_TRUNC empties it, O_APPEND
// writes after its end, O_EXCL creates it or fails when anything stands at the name, none of
// them keeps it and writes from its start). The writer's files lie at
// fixed names in the game folder (the console log), which a game could ship as a link to any
// file of the player's or as a FIFO: a link is never followed, and a FIFO or a socket is neither
// opened nor waited for. (A device node there can only be the machine administrator's.) The
// stream, or null with the platform's code in `code`.
std::FILE* openForWriting(const std::string& p, int extra, error::Code& code) {
  struct stat st {};
  // An exclusive create opens nothing that stands at the name: it fails as at any other file.
  if (!(extra & O_EXCL) && ::lstat(p.c_str(), &st) == 0 && waitsForAReader(st)) {
    code = error::DeviceUnavailable;
    return nullptr;
  }
  const int fd = (extra & O_EXCL) ? createExclusive(p)
                                  : ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | extra, 0666);
  if (fd < 0) {
    code = errnoToCode(errno, false);
    return nullptr;
  }
  // Whatever was swapped in since the look above must not wait either.
  if (::fstat(fd, &st) != 0 || waitsForAReader(st)) {
    ::close(fd);
    code = error::DeviceUnavailable;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, (extra & O_APPEND) ? "ab" : "wb");  // fdopen never empties the file
  if (!f) {
    code = errnoToCode(errno, false);
    ::close(fd);
  }
  return f;
}

// Read and write failures: the open-only codes make no sense once the file is open.
error::Code onceOpen(error::Code c) {
  return (c == error::FileNotFound || c == error::BadFileName || c == error::PathNotFound) ? error::PathFileAccess : c;
}
error::Code writeCode(int err) { return onceOpen(errnoToCode(err, false)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reader

struct Reader::Number : detail::NumberValue {};

Reader::Reader(Failures& failures) : fail_(failures) {}

Reader::~Reader() = default;

bool Reader::open(std::string_view path, std::string* whole) {
  close();
  const std::string p = fixPath(path);
  error::Code code = error::None;
  Refusal refused = Refusal::None;
  if (badName(p)) {
    code = error::BadFileName;
  } else {
    InFile f(p, kMaxTextBytes);
    if (!f.isOpen()) {
      refused = f.refusal();
      if (refused == Refusal::None) {
        code = f.error();
        if (code == error::FileNotFound && !folderExists(parentOf(p))) code = error::PathNotFound;
      }
    } else if (const error::Code failed = f.readAll(data_)) {
      code = onceOpen(failed);
    } else {
      refused = f.refusal();  // grew past the bound while it was read
    }
  }  // the file is closed here, before a failure is raised
  if (refused != Refusal::None) {
    std::string().swap(data_);
    raiseRefused(fail_, p, refused, kMaxTextBytes);
    return false;
  }
  if (code != 0) {
    std::string().swap(data_);
    fail_.raise(code, p);
    return false;
  }
  if (whole) *whole = data_;
  if (const size_t z = data_.find(kEndOfFile); z != std::string::npos) data_.resize(z);  // nothing after it is read
  pos_ = 0;
  open_ = true;
  path_ = p;
  last_ = {};
  return true;
}

bool Reader::openInside(std::string_view name, std::string_view path, Reach reach) {
  if (staysInFolder(name, reach)) return open(path);
  close();
  fail_.refused(std::string(path));
  fail_.raise(error::FileNotFound);
  return false;
}

void Reader::openBytes(std::string bytes, std::string_view path) {
  close();
  data_ = std::move(bytes);
  const size_t z = data_.find(kEndOfFile);
  if (z != std::string::npos) data_.resize(z);
  pos_ = 0;
  open_ = true;
  path_ = fixPath(path);
  last_ = {};
}

bool Reader::isOpen() const { return open_; }

void Reader::close() {
  open_ = false;
  pos_ = 0;
  items_ = 0;
  toldEnd_ = false;
  path_.clear();
  std::string().swap(data_);
}

bool Reader::eof() const { return !open_ || pos_ >= data_.size(); }

size_t Reader::skipLineEnd(size_t p) const {
  // CR, LF, CR LF and LF CR are each one line end.
  const char c = data_[p++];
  if (p < data_.size() && isLineEnd(data_[p]) && data_[p] != c) ++p;
  return p;
}

size_t Reader::consumeDelimiter(size_t p) const {
  if (p >= data_.size()) return p;
  if (data_[p] == ',') return p + 1;
  if (isLineEnd(data_[p])) return skipLineEnd(p);
  return p;
}

bool Reader::done(error::Code code) {
  if (code != error::FileNotOpen && code != error::InputPastEnd) ++items_;  // an item was taken, also one out of range
  if (code == 0) return true;
  if (code == error::InputPastEnd && !toldEnd_) {
    toldEnd_ = true;
    fail_.raise(code, path_, "ends before its item " + std::to_string(items_ + 1));
  } else if (code == error::Overflow) {
    fail_.raise(code, path_, "item " + std::to_string(items_) + " is beyond the number range");
  } else {
    fail_.raise(code);
  }
  return false;
}

bool Reader::read(std::string& item) {
  last_ = {};
  if (!open_) {
    item.clear();
    return done(error::FileNotOpen);
  }
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = pos_;
  while (p < n && (d[p] == ' ' || d[p] == '\t')) ++p;
  if (p >= n) {
    pos_ = p;
    item.clear();
    return done(error::InputPastEnd);
  }
  if (isLineEnd(d[p])) {
    item.clear();
    last_.endsLine = true;
    pos_ = skipLineEnd(p);
    return done(error::None);
  }
  if (d[p] == '"') {
    const void* q = std::memchr(d + p + 1, '"', n - p - 1);
    const size_t close = q ? size_t(static_cast<const char*>(q) - d) : n;
    item.assign(d + p + 1, close - p - 1);
    last_.quoted = q != nullptr;
    p = close < n ? close + 1 : n;
    while (p < n && d[p] != ',' && !isLineEnd(d[p])) ++p;  // whatever trails the quote is dropped
    last_.endsLine = p >= n || isLineEnd(d[p]);
    pos_ = consumeDelimiter(p);
    return done(error::None);
  }
  const size_t start = p;
  while (p < n && d[p] != ',' && !isLineEnd(d[p])) ++p;
  size_t end = p;
  while (end > start && (d[end - 1] == ' ' || d[end - 1] == '\t')) --end;
  item.assign(d + start, end - start);
  last_.endsLine = p >= n || isLineEnd(d[p]);
  pos_ = consumeDelimiter(p);
  return done(error::None);
}

bool Reader::readNumber(Number& num) {
  last_ = {};
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = pos_;
  while (p < n && d[p] == ' ') ++p;  // blanks only: a tab is part of the item
  if (p >= n) {
    pos_ = p;
    return false;
  }
  p += detail::scanNumber(std::string_view(d + p, n - p), num, scratch_);
  // Whatever follows the number up to a comma, line end or blank is dropped; a blank also
  // ends the item, so "-3 4" holds two numbers.
  const size_t numberEnd = p;
  while (p < n && d[p] != ',' && d[p] != ' ' && !isLineEnd(d[p])) ++p;
  last_.number = num.digits && p == numberEnd;
  last_.value = num.d;
  if (p < n && d[p] == ' ') {
    while (p < n && d[p] == ' ') ++p;
    last_.endsLine = p >= n || isLineEnd(d[p]);
    if (p < n && (d[p] == ',' || isLineEnd(d[p]))) p = consumeDelimiter(p);
  } else {
    last_.endsLine = p >= n || isLineEnd(d[p]);
    p = consumeDelimiter(p);
  }
  pos_ = p;
  return true;
}

bool Reader::onlyBlanksLeft() const {
  if (!open_) return true;
  for (size_t p = pos_; p < data_.size(); ++p)
    if (data_[p] != ' ' && data_[p] != '\t' && !isLineEnd(data_[p])) return false;
  return true;
}

bool Reader::read(float& value) {
  Number num;
  error::Code code = error::None;
  if (!open_) code = error::FileNotOpen;
  else if (!readNumber(num)) code = error::InputPastEnd;
  else if (num.floatOverflow) code = error::Overflow;
  value = code ? 0.0f : num.f;
  return done(code);
}

bool Reader::read(double& value) {
  Number num;
  error::Code code = error::None;
  if (!open_) code = error::FileNotOpen;
  else if (!readNumber(num)) code = error::InputPastEnd;
  value = code ? 0.0 : num.doubleOverflow ? (num.negative ? -DBL_MAX : DBL_MAX) : num.d;
  return done(code);
}

template <class Whole>
bool Reader::readWhole(Whole& value) {
  Number num;
  error::Code code = error::None;
  double r = 0;
  if (!open_) code = error::FileNotOpen;
  else if (!readNumber(num)) code = error::InputPastEnd;
  else if (num.floatOverflow) code = error::Overflow;
  else if ((r = strings::roundHalfEven(num.d)) < double(std::numeric_limits<Whole>::min()) ||
           r > double(std::numeric_limits<Whole>::max()))
    code = error::Overflow;
  value = code ? Whole(0) : Whole(r);
  return done(code);
}

bool Reader::read(int16_t& value) { return readWhole(value); }
bool Reader::read(int32_t& value) { return readWhole(value); }

bool Reader::readLine(std::string& line) {
  error::Code code = error::None;
  if (!open_) code = error::FileNotOpen;
  else if (pos_ >= data_.size()) code = error::InputPastEnd;
  if (code) {
    line.clear();
    return done(code);
  }
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = pos_;
  while (p < n && !isLineEnd(d[p])) ++p;
  line.assign(d + pos_, p - pos_);
  pos_ = p < n ? skipLineEnd(p) : n;
  return done(error::None);
}

// ---------------------------------------------------------------------------------------------
// Line and Writer

Line& Line::text(std::string_view s) {
  s_.append(s);
  return *this;
}

Line& Line::num(float v) {
  s_ += numberText(v);
  s_ += ' ';
  return *this;
}

Line& Line::num(double v) {
  s_ += numberText(v);
  s_ += ' ';
  return *this;
}

Line& Line::num(int32_t v) {
  s_ += numberText(v);
  s_ += ' ';
  return *this;
}

Line& Line::zone() {
  // One blank, then up to the next column 14k+1 (column = length + 1).
  s_ += ' ';
  s_.append((14 - s_.size() % 14) % 14, ' ');
  return *this;
}

Writer::Writer(Failures& failures) : fail_(failures) {}

Writer::~Writer() {
  if (f_) std::fclose(f_);
}

bool Writer::openMode(std::string_view path, int extra) {
  if (f_) close();
  const std::string p = fixPath(path);
  error::Code code = error::None;
  if (badName(p)) code = error::BadFileName;
  else f_ = openForWriting(p, extra, code);
  if (code) fail_.raise(code, p);
  else path_ = p;
  return code == 0;
}

bool Writer::create(std::string_view path) { return openMode(path, O_TRUNC); }

bool Writer::createNew(std::string_view path) { return openMode(path, O_EXCL); }

bool Writer::writeInto(int fd, std::string_view path) {
  if (f_) close();
  path_ = fixPath(path);
  const int own = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  f_ = own < 0 ? nullptr : ::fdopen(own, "wb");
  if (f_) return true;
  const int err = fd < 0 ? EBADF : errno;
  if (own >= 0) ::close(own);
  return failed(err);
}

bool Writer::append(std::string_view path) { return openMode(path, O_APPEND); }

bool Writer::rewrite(std::string_view path) {
  if (!openMode(path, 0)) return false;
  // Unbuffered: a line that failed is not written later by the close, over the kept contents.
  std::setvbuf(f_, nullptr, _IONBF, 0);
  return true;
}

bool Writer::isOpen() const { return f_ != nullptr; }

bool Writer::write(const Line& line) {
  if (!f_) {
    fail_.raise(error::FileNotOpen);
    return false;
  }
  const std::string& s = line.str();
  errno = 0;
  const bool ok = std::fwrite(s.data(), 1, s.size(), f_) == s.size() && std::fwrite("\r\n", 1, 2, f_) == 2;
  if (ok) return true;
  const int err = errno;
  std::clearerr(f_);  // each later step reports its own outcome
  return failed(err);
}

bool Writer::cut() {
  if (!f_) {
    fail_.raise(error::FileNotOpen);
    return false;
  }
  errno = 0;
  const off_t end = std::fflush(f_) == 0 ? ::ftello(f_) : -1;
  if (end >= 0 && ::ftruncate(::fileno(f_), end) == 0) return true;
  const int err = errno;
  std::clearerr(f_);
  return failed(err);
}

bool Writer::close() {
  if (!f_) return true;
  std::FILE* f = f_;
  f_ = nullptr;  // gone before anything is raised, so a throwing hook cannot close it twice
  errno = 0;
  bool ok = std::fflush(f) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return true;
  return failed(err);
}

bool Writer::failed(int err) {
  fail_.raise(writeCode(err), path_);
  return false;
}

}  // namespace gorv::files
