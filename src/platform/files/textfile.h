// The engine's text files: read item by item, numbers in one textual form, lines written with
// "," zones and ";" joins, CR LF line ends. Every data file, save, script and log uses these.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errorcodes.h"
#include "platform/files/infile.h"
#include "platform/files/names.h"

namespace gorv {
struct Failures;
}

namespace gorv::files {

// A text file opened for reading. Reads fail with the platform codes (53 missing file,
// 62 past the end, 6 overflow, ...) raised on the Failures given; a failed read returns false
// and leaves the variable as the rules say, so a request of several reads stops with `&&`.
// The whole file (up to a byte 26) is held in memory while open.
class Reader {
 public:
  explicit Reader(Failures& failures);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // 53 when missing; other open failures by their code. A folder, FIFO, socket or device, or a
  // file larger than kMaxTextBytes, is not read: the open fails as at a missing file (53), and
  // standard error names the file and why. `whole`, when given, also gets every byte of the
  // file (past a byte 26 too), for a caller that keeps a copy of what it read.
  bool open(std::string_view path, std::string* whole = nullptr);
  // Opens `path`, built by joining `name` to its folder; a name that would leave the folder
  // (staysInFolder) fails as a missing file does (53) and opens nothing.
  bool openInside(std::string_view name, std::string_view path, Reach reach = Reach::Entry);
  // Reads these bytes as if they were a file's content; `path`, when given, names that file in
  // the failures of its reads, as open() does (for bytes a caller has read itself).
  void openBytes(std::string bytes, std::string_view path = {});
  bool isOpen() const;
  void close();
  bool eof() const;                   // also true when nothing is open

  bool read(std::string& item);       // a text item
  bool read(float& value);            // a number item (32-bit float)
  bool read(double& value);           // 64-bit float: no overflow test (kept finite)
  bool read(int16_t& value);          // rounded half to even; outside 16 bits: 6 and 0
  bool read(int32_t& value);          // rounded half to even; outside 32 bits: 6 and 0

  // Whole-line read for formats that need one (the rest of the current line, line end eaten).
  bool readLine(std::string& line);

  // The last item read (by a read that succeeded), for a format that checks its own layout (the
  // save). The item rules take a word where a number belongs as 0 without a failure, and "12ab"
  // as 12; this tells them apart from a number standing alone.
  struct Item {
    bool number = false;    // a number item held a number and nothing else
    double value = 0;       // that number, before any rounding into its variable
    bool quoted = false;    // a text item stood between double quotes, the closing one found
    bool endsLine = false;  // a line end or the end of the file ended the item
  };
  const Item& lastItem() const { return last_; }
  // Whether nothing but blanks, tabs and line ends is left to read.
  bool onlyBlanksLeft() const;

 private:
  struct Number;
  bool readNumber(Number& n);  // false at the end of the file (nothing raised yet)
  // A whole number item of type Whole: rounded half to even; outside its range 6 and 0.
  template <class Whole>
  bool readWhole(Whole& value);
  // Counts a read that worked, or raises the failure of one that did not (naming the file and
  // the item for the first read past the end and for a number out of range), and says which.
  bool done(error::Code code);
  size_t consumeDelimiter(size_t p) const;
  size_t skipLineEnd(size_t p) const;

  Failures& fail_;
  std::string data_;     // the file up to its end (byte 26 ends it)
  std::string scratch_;  // reused by number reads
  size_t pos_ = 0;
  bool open_ = false;
  std::string path_;     // the file open, "" for bytes
  size_t items_ = 0;     // the items read so far
  bool toldEnd_ = false; // the end was named once: the reads after it fail the same way
  Item last_;
};

// A line under construction: items with "," (zone) or ";" (join) between them.
class Line {
 public:
  Line& text(std::string_view s);
  Line& num(float v);
  Line& num(double v);
  Line& num(int32_t v);
  Line& num(int16_t v) { return num(int32_t(v)); }
  Line& zone();   // ","
  Line& join() { return *this; }  // ";" writes nothing
  const std::string& str() const { return s_; }
 private:
  std::string s_;
};

class Writer {
 public:
  explicit Writer(Failures& failures);
  ~Writer();  // closes quietly; call close() to learn whether the data reached the disk
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // create, append and rewrite never write through a link and never open or wait for a FIFO or
  // a socket: they write the console log, at a fixed name in the game folder.
  bool create(std::string_view path);   // anew (emptied)
  // A new file, never through a link nor over anything that stands at the name
  // (files::createExclusive): for files at fixed names in the game folder, which a game could
  // ship as links. A caller that means "anew" removes what stood there first.
  bool createNew(std::string_view path);
  // A new file that its caller has created and holds open (a TempFile, locked from its
  // creation): written through a descriptor of its own to the same file, `path` naming it.
  bool writeInto(int fd, std::string_view path);
  bool append(std::string_view path);   // created when missing
  // Created when missing, but not emptied: the lines written replace the file's start, written
  // straight through, and cut() ends the file after them. Until the cut the file keeps the rest
  // of what it held, so lines that cannot be written (a full disk) lose nothing of it.
  bool rewrite(std::string_view path);
  bool isOpen() const;
  bool write(const Line& line);         // the line and CR LF
  bool cut();                           // ends the file after what has been written
  bool close();                         // false (and the code raised) when the data did not reach the disk
 private:
  bool openMode(std::string_view path, int extraOpenFlags);  // O_TRUNC, O_APPEND, O_EXCL or 0
  bool failed(int err);  // raises a write's or close's failure, naming the file
  Failures& fail_;
  std::FILE* f_ = nullptr;
  std::string path_;
};

}  // namespace gorv::files
