// The item reader: text items, number items, line ends, the end of the file and open failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <filesystem>
#include <string>
#include <vector>

#include "files_recorder.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "test_support.h"

namespace gorv::files {
namespace {

using test::CodeRecorder;

struct Outcome {
  std::vector<std::string> items;
  std::vector<int> codes;
};

// Reads text items until the end-of-file test is true (one extra read is never made).
Outcome readAllText(Reader& r, CodeRecorder& rec) {
  Outcome o;
  for (int guard = 0; !r.eof() && guard < 1000; ++guard) {
    std::string item = "<unset>";
    r.read(item);
    o.items.push_back(item);
  }
  o.codes = rec.codes;
  return o;
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> items;
  std::vector<int> codes;
};

const std::vector<TextCase> kTextCases = {
    {"ExtraEmptyLastLine", "a\r\nb\r\n\r\n", {"a", "b", ""}, {}},
    {"LineEndingInComma", "a,\r\nb\r\n", {"a", "", "b"}, {}},
    {"BlanksAroundItemDropped", "  Hello world  ,x\r\n", {"Hello world", "x"}, {}},
    {"TabsAroundItemDropped", "\ta b\t ,\t\"q\"\r\n", {"a b", "q"}, {}},
    {"QuotedKeepsCommaAndDropsTrail", "\"a,b\" junk,c\r\n", {"a,b", "c"}, {}},
    {"ThreeQuotesReadEmpty", "\"\"\"\r\n", {""}, {}},
    {"QuotedComma", "\",\"\r\n", {","}, {}},
    {"QuotedSpansLineEnd", "\"a\r\nb\",c", {"a\r\nb", "c"}, {}},
    {"UnclosedQuoteTakesRest", "x\r\n\"abc,\r\ndef", {"x", "abc,\r\ndef"}, {}},
    {"QuoteInsideItemIsPlain", "ab\"c,d", {"ab\"c", "d"}, {}},
    {"UnterminatedLastLine", "a,b", {"a", "b"}, {}},
    {"LoneCR", "a\rb", {"a", "b"}, {}},
    {"LoneLF", "a\nb", {"a", "b"}, {}},
    {"LFCRIsOneLineEnd", "a\n\rb\n\r", {"a", "b"}, {}},
    {"CRLFThenCR", "a\r\n\rb", {"a", "", "b"}, {}},
    {"TwoLFs", "a\n\nb", {"a", "", "b"}, {}},
    {"TwoCRs", "a\r\rb", {"a", "", "b"}, {}},
    {"LFCRLF", "a\n\r\nb", {"a", "", "b"}, {}},
    {"Byte26EndsFile", "a,b\x1a,c\r\nd\r\n", {"a", "b"}, {}},
    {"Byte26First", "\x1a" "abc\r\n", {}, {}},
    {"EmptyFile", "", {}, {}},
    {"AnyBytes", std::string("a\0b\xff\x80,\x01", 7), {std::string("a\0b\xff\x80", 5), "\x01"}, {}},
    {"TrailingBlanksAfterLastLine", "a\r\n  ", {"a", ""}, {62}},
    {"OnlyBlanks", " \t ", {""}, {62}},
};

class TextItems : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextItems, FromBytesAndFromFile) {
  const TextCase& c = GetParam();
  {
    CodeRecorder rec;
    Reader r(rec.failures);
    r.openBytes(c.bytes);
    Outcome o = readAllText(r, rec);
    EXPECT_EQ(o.items, c.items);
    EXPECT_EQ(o.codes, c.codes);
  }
  {
    test::TempDir dir;
    test::writeFile(dir / "f.ddf", c.bytes);
    CodeRecorder rec;
    Reader r(rec.failures);
    ASSERT_TRUE(r.open(dir / "f.ddf"));
    Outcome o = readAllText(r, rec);
    EXPECT_EQ(o.items, c.items);
    EXPECT_EQ(o.codes, c.codes);
  }
}

INSTANTIATE_TEST_SUITE_P(Reader, TextItems, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, EndOfFileTest) {
  CodeRecorder rec;
  Reader r(rec.failures);
  std::string s;

  r.openBytes("a\r\n");
  EXPECT_FALSE(r.eof());
  EXPECT_TRUE(r.read(s));
  EXPECT_TRUE(r.eof());  // the line end after the last item was eaten with it

  r.openBytes("a\r\n\r\n");
  EXPECT_TRUE(r.read(s));
  EXPECT_FALSE(r.eof());  // the empty line still holds one item
  EXPECT_TRUE(r.read(s));
  EXPECT_EQ(s, "");
  EXPECT_TRUE(r.eof());

  s = "stale";
  EXPECT_FALSE(r.read(s));  // past the end: empty text and 62, again and again
  EXPECT_EQ(s, "");
  EXPECT_FALSE(r.read(s));
  EXPECT_EQ(rec.codes, (std::vector<int>{62, 62}));
}

// A number item as one of the engine's variable types, widened for comparison.
enum class Kind { F32, F64, I16, I32 };

struct NumberCase {
  const char* name;
  std::string bytes;
  Kind kind;
  std::vector<double> values;
  std::vector<int> codes;
  bool eofAfter;
};

double readOne(Reader& r, Kind k) {
  switch (k) {
    case Kind::F32: { float v = 99; r.read(v); return v; }
    case Kind::F64: { double v = 99; r.read(v); return v; }
    case Kind::I16: { int16_t v = 99; r.read(v); return v; }
    case Kind::I32: { int32_t v = 99; r.read(v); return v; }
  }
  return -1;
}

const std::vector<NumberCase> kNumberCases = {
    {"Exponent", "1.5E2\r\n", Kind::F32, {150}, {}, true},
    {"BlankSeparatesNumbers", "-3 4\r\n", Kind::F32, {-3, 4}, {}, true},
    {"WordReadsZero", "abc\r\n", Kind::F32, {0}, {}, true},
    {"LeadingTabReadsZero", "\t5\r\n", Kind::F32, {0}, {}, true},
    {"EmptyLineReadsZero", "\r\n7\r\n", Kind::F32, {0, 7}, {}, true},
    {"TrailingLettersDropped", "12abc,7", Kind::F32, {12, 7}, {}, true},
    {"TabAfterNumberIsJunk", "5\t6,7", Kind::F32, {5, 7}, {}, true},
    {"BlanksBeforeComma", "1 , 2\r\n3", Kind::F32, {1, 2, 3}, {}, true},
    {"WordBetweenNumbers", "12 34 junk 56", Kind::I16, {12, 34, 0, 56}, {}, true},
    {"Radix", "&HFF,&O17,&B101,&h1f,&HG,&", Kind::I32, {255, 15, 5, 31, 0, 0}, {}, true},
    {"Forms", "1.5D2,2.5e-1,+.5,5.,-.5,1E,2d-1,1.5.3", Kind::F64, {150, .25, .5, 5, -.5, 1, .2, 1.5}, {}, true},
    {"SignOnly", "-,.,+", Kind::F32, {0, 0, 0}, {}, true},
    {"FloatNearest", "0.1,16777217", Kind::F32, {double(0.1f), 16777216}, {}, true},
    {"DoubleKeepsPrecision", "0.1,16777217", Kind::F64, {0.1, 16777217}, {}, true},
    {"LeadingZerosAndScale", "0000000000000000000000001.5e0,.000000000000000000000000000015E30", Kind::F64, {1.5, 15}, {}, true},
    {"FloatOverflow", "1E39,-1E39,3.4E38", Kind::F32, {0, 0, double(3.4e38f)}, {6, 6}, true},
    {"DoubleNoFloatOverflow", "1E39", Kind::F64, {1e39}, {}, true},
    {"DoubleBeyondRange", "1E309,-1E309,2", Kind::F64, {DBL_MAX, -DBL_MAX, 2}, {}, true},
    {"Underflow", "1e-50,1e-40", Kind::F32, {0, double(1e-40f)}, {}, true},
    {"Int16HalfToEven", "2.5,3.5,-2.5,-3.5,0.5,1.5,32767.4,-32768.5,-0.5", Kind::I16,
     {2, 4, -2, -4, 0, 2, 32767, -32768, 0}, {}, true},
    {"Int16OutOfRange", "32767.5,-32769,1E39,40000", Kind::I16, {0, 0, 0, 0}, {6, 6, 6, 6}, true},
    {"Int32Range", "2147483647,2147483648,2.5,-2147483648", Kind::I32, {2147483647, 0, 2, -2147483648.0}, {6}, true},
    {"PastEnd", "5", Kind::F32, {5, 0, 0}, {62, 62}, true},
    {"Byte26EndsNumber", "7\x1a" "8", Kind::F32, {7}, {}, true},
    {"TrailingBlanksLeaveOneRead", "7\r\n  ", Kind::F32, {7, 0}, {62}, true},
};

class NumberItems : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberItems, Read) {
  const NumberCase& c = GetParam();
  CodeRecorder rec;
  Reader r(rec.failures);
  r.openBytes(c.bytes);
  std::vector<double> got;
  for (size_t i = 0; i < c.values.size(); ++i) got.push_back(readOne(r, c.kind));
  EXPECT_EQ(got, c.values);
  EXPECT_EQ(rec.codes, c.codes);
  EXPECT_EQ(r.eof(), c.eofAfter);
}

INSTANTIATE_TEST_SUITE_P(Reader, NumberItems, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, MixedTextAndNumbers) {
  CodeRecorder rec;
  Reader r(rec.failures);
  r.openBytes("\"Mr, Smith\",  42 , 1.25\r\nnext\r\n");
  std::string name, next;
  int16_t age = 0;
  float f = 0;
  ASSERT_TRUE(r.read(name) && r.read(age) && r.read(f) && r.read(next));
  EXPECT_EQ(name, "Mr, Smith");
  EXPECT_EQ(age, 42);
  EXPECT_EQ(f, 1.25f);
  EXPECT_EQ(next, "next");
  EXPECT_TRUE(r.eof());
  EXPECT_TRUE(rec.codes.empty());
}

// A file that stops after its tenth item: the eleventh read fails, the rest keep their values.
TEST(Reader, ShortFileStopsTheRequest) {
  std::string bytes;
  for (int i = 1; i <= 10; ++i) bytes += std::to_string(i) + "\r\n";
  {
    CodeRecorder rec;
    Reader r(rec.failures);
    r.openBytes(bytes);
    std::vector<int16_t> v(12, 99);
    bool all = true;
    for (auto& x : v) all = all && r.read(x);
    EXPECT_FALSE(all);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i], i + 1);
    EXPECT_EQ(v[10], 0);
    EXPECT_EQ(v[11], 99);
    EXPECT_EQ(rec.codes, std::vector<int>{62});
  }
  {
    CodeRecorder rec;
    Reader r(rec.failures);
    r.openBytes(bytes);
    std::vector<std::string> v(12, "old");
    bool all = true;
    for (auto& x : v) all = all && r.read(x);
    EXPECT_EQ(v[9], "10");
    EXPECT_EQ(v[10], "");
    EXPECT_EQ(v[11], "old");
    EXPECT_EQ(rec.codes, std::vector<int>{62});
  }
}

// A failed read names the file and the item, for the game maker's line on standard error: the
// first read past the end says which item the file lacks (the ones after it fail the same way
// and name nothing more), a number out of range says which item it was; bytes name no file.
TEST(Reader, FailedReadsNameTheFileAndTheItem) {
  struct Raised {
    int code;
    std::string path, what;
    bool operator==(const Raised&) const = default;
  };
  test::TempDir dir;
  const std::string path = dir / "menu.ddf";
  test::writeFile(path, "a,1e39\r\n7\r\n");
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "bytes");
    Failures f;
    std::vector<Raised> raised;
    f.hook = [&](int code, int) { raised.push_back({code, f.path, f.what}); };
    Reader r(f);
    if (fromFile) r.open(path);
    else r.openBytes("a,1e39\r\n7\r\n");
    std::string text;
    float n = 0;
    r.read(text);
    r.read(n);  // item 2 is beyond the range
    r.read(n);  // item 3 is 7
    EXPECT_EQ(n, 7.0f);
    r.read(text);
    r.read(n);
    r.readLine(text);
    const std::string p = fromFile ? fixPath(path) : "";
    const std::vector<Raised> want = {
        {6, p, fromFile ? "item 2 is beyond the number range" : ""},
        {62, p, fromFile ? "ends before its item 4" : ""},
        {62, "", ""},
        {62, "", ""},
    };
    if (fromFile) {
      EXPECT_EQ(raised, want);
    } else {
      // Without a file the raiser still says what happened; only the path is missing.
      ASSERT_EQ(raised.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(raised[i].path, "");
    }
  }
}

TEST(Reader, ReadLine) {
  CodeRecorder rec;
  Reader r(rec.failures);
  r.openBytes("  a, \"b\"  \r\nx,y\n\rlast");
  std::string s;
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s, "a");
  ASSERT_TRUE(r.readLine(s));
  EXPECT_EQ(s, " \"b\"  ");  // the rest of the line, untouched
  ASSERT_TRUE(r.readLine(s));
  EXPECT_EQ(s, "x,y");
  ASSERT_TRUE(r.readLine(s));
  EXPECT_EQ(s, "last");
  EXPECT_TRUE(r.eof());
  EXPECT_FALSE(r.readLine(s));
  EXPECT_EQ(s, "");
  EXPECT_EQ(rec.codes, std::vector<int>{62});
}

// A megabyte on one line must read in linear time, whatever its content.
TEST(Reader, HugeLines) {
  CodeRecorder rec;
  Reader r(rec.failures);
  std::string bytes;
  for (int i = 0; i < 500000; ++i) bytes += "a,";
  r.openBytes(bytes);
  std::string s;
  size_t n = 0;
  while (!r.eof() && r.read(s)) ++n;
  EXPECT_EQ(n, 500000u);

  r.openBytes(std::string(1 << 20, 'x'));
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s.size(), size_t(1) << 20);

  r.openBytes("1" + std::string(1 << 20, '0') + ",1" + std::string(1 << 20, '0'));
  float f = 5;
  EXPECT_FALSE(r.read(f));  // 10^1048576
  EXPECT_EQ(f, 0);
  EXPECT_EQ(rec.codes, std::vector<int>{6});
  double d = 5;
  ASSERT_TRUE(r.read(d));
  EXPECT_EQ(d, DBL_MAX);

  r.openBytes("0." + std::string(1 << 20, '0') + "1 7");
  ASSERT_TRUE(r.read(d));
  EXPECT_EQ(d, 0);
  ASSERT_TRUE(r.read(d));
  EXPECT_EQ(d, 7);

  r.openBytes(std::string(1 << 20, ' ') + "9");
  ASSERT_TRUE(r.read(d));
  EXPECT_EQ(d, 9);
}

TEST(Reader, OpenFailures) {
  test::TempDir dir;
  test::writeFile(dir / "sub/file.ddf", "1\r\n");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir / "missing.ddf", 53},
      {dir / "nofolder/missing.ddf", 76},
      {dir / "sub/file.ddf/below", 76},
      {dir / "sub", 53},  // a folder is not a file to read: taken as missing
      {"", 64},
      {std::string("a\0b", 3), 64},
  };
  for (const auto& c : cases) {
    CodeRecorder rec;
    Reader r(rec.failures);
    EXPECT_FALSE(r.open(c.path)) << c.path;
    EXPECT_FALSE(r.isOpen());
    EXPECT_TRUE(r.eof());
    std::string s = "x";
    EXPECT_FALSE(r.read(s));  // nothing open
    EXPECT_EQ(s, "");
    EXPECT_EQ(rec.codes, (std::vector<int>{c.code, 52})) << c.path;
  }
}

// A name that stands for anything but a regular text file is taken as missing, at once: a
// folder, a FIFO (whose open would wait for a writer for ever), a device (a link to /dev/zero
// would be read until memory ran out), a file beyond 16 MB (a sparse one costs nothing to make).
// Standard error names the file and why, once however often it is read. A link to a regular
// file reads as that file, and a file of exactly 16 MB is read.
TEST(Reader, WhatIsNotARegularTextFileIsTakenAsMissing) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::writeFile(dir / "real.ddf", "shared\r\n");
  fs::create_symlink(dir / "real.ddf", dir / "link.ddf");
  fs::create_directories(dir / "folder.ddf");
  ASSERT_EQ(mkfifo((dir / "fifo.ddf").c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo.ddf", dir / "tofifo.ddf");
  fs::create_symlink("/dev/zero", dir / "zero.ddf");
  test::writeFile(dir / "big.ddf", "");
  fs::resize_file(dir / "big.ddf", (16u << 20) + 1);
  test::writeFile(dir / "bound.ddf", "");
  fs::resize_file(dir / "bound.ddf", 16u << 20);

  struct Case {
    const char* name;
    const char* why;  // empty: read
  } cases[] = {
      {"folder.ddf", "not a regular file"}, {"fifo.ddf", "not a regular file"},
      {"tofifo.ddf", "not a regular file"}, {"zero.ddf", "not a regular file"},
      {"big.ddf", "larger than 16 MB"},     {"link.ddf", ""},
      {"bound.ddf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    CodeRecorder rec;
    Reader r(rec.failures);
    testing::internal::CaptureStderr();
    const bool opened = r.open(path);
    r.open(path);  // told once
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, *c.why == 0);
    if (*c.why) {
      EXPECT_EQ(rec.codes, (std::vector<int>{53, 53}));
      EXPECT_EQ(told, "gorv: " + shownPath(path) + ": " + c.why + ", taken as missing\n");
      std::string s = "x";
      EXPECT_FALSE(r.read(s));  // nothing open
    } else {
      EXPECT_TRUE(rec.codes.empty());
      EXPECT_EQ(told, "");
    }
  }
  CodeRecorder rec;
  Reader r(rec.failures);
  std::string s;
  ASSERT_TRUE(r.open(dir / "link.ddf"));
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s, "shared");
}

// What the save's reader learns of each item: a number alone (not a word read as 0, nor "12ab"
// read as 12), the number before any rounding, a text between closed double quotes, and whether
// the item ended its line.
TEST(Reader, TheLastItemTellsItsShape) {
  struct Case {
    const char* name;
    std::string bytes;
    bool asNumber;
    Reader::Item item;
  };
  const Case cases[] = {
      {"number and comma", "12,3", true, {true, 12, false, false}},
      {"number and line end", "1.5\r\n3", true, {true, 1.5, false, true}},
      {"number at the end of the file", "-7", true, {true, -7, false, true}},
      {"blanks around a number", "  4  ,5", true, {true, 4, false, false}},
      {"blanks before a line end", "4  \r\n", true, {true, 4, false, true}},
      {"a blank between two numbers", "4 5", true, {true, 4, false, false}},
      {"word", "abc,1", true, {false, 0, false, false}},
      {"letters after a number", "12ab\r\n", true, {false, 12, false, true}},
      {"empty line", "\r\n1", true, {false, 0, false, true}},
      {"quoted", "\"a,b\"\r\n", false, {false, 0, true, true}},
      {"quoted then junk", "\"a\" junk,x", false, {false, 0, true, false}},
      {"unclosed quote", "\"abc", false, {false, 0, false, true}},
      {"plain text", "abc,x", false, {false, 0, false, false}},
      {"plain text at a line end", "abc\nx", false, {false, 0, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeRecorder rec;
    Reader r(rec.failures);
    r.openBytes(c.bytes);
    if (c.asNumber) {
      double d = 0;
      ASSERT_TRUE(r.read(d));
    } else {
      std::string t;
      ASSERT_TRUE(r.read(t));
    }
    EXPECT_EQ(r.lastItem().number, c.item.number);
    EXPECT_EQ(r.lastItem().value, c.item.value);
    EXPECT_EQ(r.lastItem().quoted, c.item.quoted);
    EXPECT_EQ(r.lastItem().endsLine, c.item.endsLine);
  }
  CodeRecorder rec;
  Reader r(rec.failures);
  r.openBytes("\"m\"\r\n \t\r\n\n");
  std::string t;
  ASSERT_TRUE(r.read(t));
  EXPECT_TRUE(r.onlyBlanksLeft());
  r.openBytes("\"m\"\r\n x");
  ASSERT_TRUE(r.read(t));
  EXPECT_FALSE(r.onlyBlanksLeft());
}

TEST(Reader, PermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  test::TempDir dir;
  test::writeFile(dir / "locked.ddf", "1\r\n");
  ASSERT_EQ(chmod((dir / "locked.ddf").c_str(), 0), 0);
  CodeRecorder rec;
  Reader r(rec.failures);
  EXPECT_FALSE(r.open(dir / "locked.ddf"));
  EXPECT_EQ(rec.codes, std::vector<int>{70});
}

TEST(Reader, BackslashPaths) {
  test::TempDir dir;
  test::writeFile(dir / "data/engine.ddf", "Title\r\n");
  const std::string win = dir.str() + "\\data\\engine.ddf";
  EXPECT_TRUE(fileExists(win));
  EXPECT_TRUE(folderExists(dir.str() + "\\data\\"));
  EXPECT_TRUE(folderExists(dir.str() + "\\data"));
  EXPECT_FALSE(fileExists(dir.str() + "\\data"));    // a folder is not a file
  EXPECT_FALSE(folderExists(win));                   // nor a file a folder
  EXPECT_FALSE(fileExists(dir.str() + "\\data\\none.ddf"));
  EXPECT_FALSE(folderExists(dir.str() + "\\none"));
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(folderExists(""));
  EXPECT_EQ(fixPath("data\\sub\\x.ddf"), "data/sub/x.ddf");

  CodeRecorder rec;
  Reader r(rec.failures);
  ASSERT_TRUE(r.open(win));
  std::string s;
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s, "Title");
  EXPECT_TRUE(rec.codes.empty());

  // A removal takes "\" as "/" too and is silent when there is nothing to remove; a name with a
  // NUL byte is never cut short at it into another file's name.
  removeQuietly(win + std::string("\0.old", 5));
  EXPECT_TRUE(fileExists(win));
  removeQuietly(win);
  EXPECT_FALSE(fileExists(win));
  removeQuietly(win);
}

TEST(Reader, ReopenStartsOver) {
  test::TempDir dir;
  test::writeFile(dir / "a.ddf", "first\r\n");
  CodeRecorder rec;
  Reader r(rec.failures);
  r.openBytes("x,y");
  std::string s;
  r.read(s);
  ASSERT_TRUE(r.open(dir / "a.ddf"));
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s, "first");
  r.close();
  EXPECT_FALSE(r.isOpen());
  EXPECT_TRUE(r.eof());
}

}  // namespace
}  // namespace gorv::files
