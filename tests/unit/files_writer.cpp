// Lines and the writer: zones, joins, number items, CR LF, create/append and write failures;
// the durable-file helpers: new files, names put aside, temporary files and their locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <filesystem>
#include <thread>

#include "files_recorder.h"
#include "platform/files/clearing.h"
#include "platform/files/exclusive.h"
#include "platform/files/freenames.h"
#include "platform/files/names.h"
#include "platform/files/numtext.h"
#include "platform/files/paths.h"
#include "platform/files/search.h"
#include "platform/files/tempfile.h"
#include "platform/files/textfile.h"
#include "test_support.h"

namespace gorv::files {
namespace {

using test::CodeRecorder;

size_t openDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(Line, Separators) {
  const std::string title13 = "TITLE13CHARS:";   // 13 characters
  const std::string title14 = "TITLE14CHARS::";  // 14 characters
  struct Case {
    Line line;
    std::string want;
  } cases[] = {
      {Line().text("ERROR: ").join().num(int16_t(53)), "ERROR:  53 "},
      {Line().text("a").join().text("b"), "ab"},
      {Line().zone().text("x"), std::string(14, ' ') + "x"},
      {Line().text(std::string(13, 'a')).zone().text("x"), std::string(13, 'a') + " x"},
      {Line().text(std::string(14, 'a')).zone().text("x"), std::string(14, 'a') + std::string(14, ' ') + "x"},
      {Line().num(5).zone().text("x"), " 5 " + std::string(11, ' ') + "x"},
      {Line().num(-1.5f).join().num(0.5).join().num(int32_t(-7)), "-1.5  .5 -7 "},
      {Line().text("01-02-2024").zone().text("12:00:00").zone().text(title13).zone().text("text"),
       "01-02-2024    12:00:00      " + title13 + " text"},
      {Line().text("01-02-2024").zone().text("12:00:00").zone().text(title14).zone().text("text"),
       "01-02-2024    12:00:00      " + title14 + std::string(14, ' ') + "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line.str(), c.want);
  // The text of a log line starts at column 43 after a 13-character title and 57 after 14.
  EXPECT_EQ(cases[7].want.find("text"), 42u);
  EXPECT_EQ(cases[8].want.find("text"), 56u);
}

TEST(Writer, CreateAppendAndLineEnds) {
  test::TempDir dir;
  const std::string path = dir / "out.ddf";
  CodeRecorder rec;
  {
    Writer w(rec.failures);
    ASSERT_TRUE(w.append(path));  // created when missing
    EXPECT_TRUE(w.write(Line().text("old")));
    EXPECT_TRUE(w.close());
  }
  EXPECT_EQ(test::readFile(path), "old\r\n");
  {
    Writer w(rec.failures);
    ASSERT_TRUE(w.create(path));  // emptied
    EXPECT_TRUE(w.write(Line().text("a")));
    EXPECT_TRUE(w.write(Line().num(5)));
    EXPECT_TRUE(w.write(Line()));
    EXPECT_TRUE(w.close());
  }
  EXPECT_EQ(test::readFile(path), "a\r\n 5 \r\n\r\n");
  {
    Writer w(rec.failures);
    ASSERT_TRUE(w.append(dir.str() + "\\out.ddf"));
    EXPECT_TRUE(w.write(Line().text("b")));
  }  // the destructor closes
  EXPECT_EQ(test::readFile(path), "a\r\n 5 \r\n\r\nb\r\n");
  EXPECT_TRUE(rec.codes.empty());
}

// What the writer puts down, the reader takes back.
TEST(Writer, RoundTrip) {
  test::TempDir dir;
  const std::string path = dir / "save.ddf";
  const float floats[] = {0.5f, -0.25f, 12345678.f, 1e-8f, 3.25f, FLT_MAX, 1234567.f, -1.401298e-45f, 0.f};
  const double doubles[] = {1.0 / 3, 1e20, -1e-300, 0.1, DBL_MAX, -DBL_MAX};
  CodeRecorder rec;
  {
    Writer w(rec.failures);
    ASSERT_TRUE(w.create(path));
    for (float f : floats) w.write(Line().num(f));
    for (double d : doubles) w.write(Line().num(d));
    w.write(Line().text("\"a,b\"").zone().num(int16_t(-12)));
    w.write(Line().text("\"\"\"").join().text(",").num(7));
    ASSERT_TRUE(w.close());
  }
  Reader r(rec.failures);
  ASSERT_TRUE(r.open(path));
  for (float f : floats) {
    float got = 99;
    ASSERT_TRUE(r.read(got));
    EXPECT_EQ(numberText(got), numberText(f));
  }
  for (double d : doubles) {
    double got = 99;
    ASSERT_TRUE(r.read(got));
    EXPECT_EQ(numberText(got), numberText(d));
  }
  std::string s;
  int16_t i = 0;
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s, "a,b");  // the zone blanks and the number after the quote are dropped
  ASSERT_TRUE(r.read(s));
  EXPECT_EQ(s, "");  // three quotes
  ASSERT_TRUE(r.read(i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(r.eof());
  EXPECT_TRUE(rec.codes.empty());
}

TEST(Writer, OpenFailures) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  test::writeFile(dir / "file", "x");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir / "nofolder/out.ddf", 76},
      {dir / "file/out.ddf", 76},
      {dir / "folder", 75},
      {"", 64},
  };
  for (const auto& c : cases) {
    for (bool (Writer::*open)(std::string_view) : {&Writer::create, &Writer::append, &Writer::rewrite}) {
      CodeRecorder rec;
      Writer w(rec.failures);
      EXPECT_FALSE((w.*open)(c.path)) << c.path;
      EXPECT_FALSE(w.isOpen());
      EXPECT_FALSE(w.write(Line().text("x")));
      EXPECT_TRUE(w.close());  // nothing to close
      EXPECT_EQ(rec.codes, (std::vector<int>{c.code, 52})) << c.path;
    }
  }
}

TEST(Writer, PermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  test::TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
  CodeRecorder rec;
  Writer w(rec.failures);
  EXPECT_FALSE(w.create(dir / "ro/x.ddf"));
  EXPECT_EQ(rec.codes, std::vector<int>{70});
}

// A device that refuses every byte: a line too long for the buffer fails at once, a short one
// that was only buffered fails at the close.
TEST(Writer, RefusedWriteIsReported) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    CodeRecorder rec;
    Writer w(rec.failures);
    ASSERT_TRUE(w.create("/dev/full"));
    EXPECT_FALSE(w.write(Line().text(std::string(1 << 20, 'x'))));
    EXPECT_EQ(rec.codes, std::vector<int>{61});  // "DISK FULL"
    EXPECT_TRUE(w.isOpen());                     // later steps report their own outcome
  }
  {
    CodeRecorder rec;
    Writer w(rec.failures);
    ASSERT_TRUE(w.create("/dev/full"));
    EXPECT_TRUE(w.write(Line().text("short")));
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(rec.codes, std::vector<int>{61});
  }
}

// A rewrite keeps the file (its links, its place) and what it held until the cut: lines that
// were written replace its start, and the cut ends it after them.
TEST(Writer, RewriteReplacesTheStartAndCutsAfterIt) {
  test::TempDir dir;
  const std::string path = dir / "log.txt";
  CodeRecorder rec;
  const auto rewrite = [&](const std::string& at, bool cut) {
    Writer w(rec.failures);
    ASSERT_TRUE(w.rewrite(at));
    EXPECT_TRUE(w.write(Line().text("new")));
    if (cut) {
      EXPECT_TRUE(w.cut());
    }
    EXPECT_TRUE(w.close());
  };
  rewrite(path, true);  // created when missing
  EXPECT_EQ(test::readFile(path), "new\r\n");

  test::writeFile(path, "old line one\r\nold line two\r\n");
  rewrite(path, false);
  EXPECT_EQ(test::readFile(path), "new\r\nine one\r\nold line two\r\n");
  rewrite(path, true);
  EXPECT_EQ(test::readFile(path), "new\r\n");
  EXPECT_TRUE(rec.codes.empty());
}

// A line that cannot be written fails at once, nothing of it is left to the close, and nothing
// is cut.
TEST(Writer, RefusedRewriteIsReportedAtTheWrite) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CodeRecorder rec;
  Writer w(rec.failures);
  ASSERT_TRUE(w.rewrite("/dev/full"));
  EXPECT_FALSE(w.write(Line().text("short")));
  EXPECT_EQ(rec.codes, std::vector<int>{61});
  EXPECT_TRUE(w.close());
  EXPECT_EQ(rec.codes, std::vector<int>{61});
}

// A fatal hook throws out of raise(): no handle may stay open behind it.
TEST(Writer, ThrowingHookLeavesNoHandleOpen) {
  test::TempDir dir;
  Failures f;
  f.hook = [](int code, int) { throw ProgramEnd{code}; };
  const size_t before = openDescriptors();
  if (fileExists("/dev/full")) {
    Writer w(f);
    ASSERT_TRUE(w.create("/dev/full"));
    try {
      w.write(Line().text("x"));
      w.close();
      ADD_FAILURE() << "the refused write was not raised";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.exitCode, 61);
    }
  }
  {
    Reader r(f);
    EXPECT_THROW(r.open(dir.str()), ProgramEnd);  // a folder: opened, found wanting, closed
    EXPECT_THROW(r.open(dir / "none"), ProgramEnd);
  }
  {
    Writer w(f);
    ASSERT_TRUE(w.create(dir / "ok.ddf"));
    EXPECT_THROW(w.create(dir / "nofolder/x"), ProgramEnd);  // the first file was closed first
    EXPECT_FALSE(w.isOpen());
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(test::readFile(dir / "ok.ddf"), "");
}

// A file at a fixed name in the game folder is made anew and never through a link a game could
// ship there: the link's target stays as it was, whatever it is, and nothing that stands at the
// name is written over. Once the name is cleared (a link removed, never its target), the file is
// made there.
TEST(Writer, ANewFileIsNeverMadeThroughALinkNorOverAnything) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::writeFile(dir / "bait.txt", "bait");
  test::writeFile(dir / "source.ddf", "saved\r\n");
  fs::create_directories(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string link = dir / "link";
  fs::create_symlink(dir / "bait.txt", link);
  const std::string dangling = dir / "dangling";
  fs::create_symlink(dir / "made-by-the-link.txt", dangling);

  for (const std::string& name : {link, dangling, dir / "fifo", dir / "folder"}) {
    SCOPED_TRACE(name);
    CodeRecorder rec;
    Writer w(rec.failures);
    EXPECT_FALSE(w.createNew(name));
    EXPECT_EQ(rec.codes, std::vector<int>{75});
    EXPECT_NE(copyToNew(dir / "source.ddf", name), 0);
    EXPECT_NE(writeNew(name, "x"), 0);
  }
  EXPECT_EQ(test::readFile(dir / "bait.txt"), "bait");
  EXPECT_FALSE(fs::exists(dir / "made-by-the-link.txt"));

  // Cleared: the link goes and its target stays; a folder is left to the caller.
  EXPECT_TRUE(clearName(link));
  EXPECT_TRUE(clearName(dir / "fifo"));
  EXPECT_TRUE(clearName(dir / "nothing"));
  EXPECT_FALSE(clearName(dir / "folder"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(test::readFile(dir / "bait.txt"), "bait");
  EXPECT_EQ(copyToNew(dir / "source.ddf", link), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
  EXPECT_EQ(test::readFile(link), "saved\r\n");
  CodeRecorder rec;
  Writer w(rec.failures);
  ASSERT_TRUE(w.createNew(dir / "fifo"));
  EXPECT_TRUE(w.write(Line().text("queued")));
  EXPECT_TRUE(w.close());
  EXPECT_EQ(test::readFile(dir / "fifo"), "queued\r\n");
}

// The console log's opens (anew, for appending, and rewritten in place) never write through a
// link a game could ship at the log's name, and never open or wait for a FIFO: each fails at
// once, the link's target as it was. clearSpecial then removes the link (never its
// target) or the FIFO, and leaves a regular file and a folder.
TEST(Writer, TheLogIsNeverWrittenThroughALinkNorIntoAFifo) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::writeFile(dir / "bait.txt", "bait");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "bait.txt", dir / "link");
  fs::create_symlink(dir / "made-by-the-link.txt", dir / "dangling");
  fs::create_symlink("/dev/null", dir / "device");  // a link all the same
  using Open = bool (Writer::*)(std::string_view);
  for (const Open open : {&Writer::create, &Writer::append, &Writer::rewrite}) {
    for (const char* name : {"link", "dangling", "fifo", "device"}) {
      SCOPED_TRACE(name);
      CodeRecorder rec;
      Writer w(rec.failures);
      EXPECT_FALSE((w.*open)(dir / name));
      EXPECT_EQ(rec.codes.size(), 1u);
    }
  }
  EXPECT_EQ(test::readFile(dir / "bait.txt"), "bait");
  EXPECT_FALSE(fs::exists(dir / "made-by-the-link.txt"));

  test::writeFile(dir / "log.txt", "kept");
  fs::create_directories(dir / "folder");
  EXPECT_EQ(clearSpecial(dir / "link"), "a link");
  EXPECT_EQ(clearSpecial(dir / "fifo"), "not a regular file");
  EXPECT_EQ(clearSpecial(dir / "log.txt"), "");
  EXPECT_EQ(clearSpecial(dir / "folder"), "");
  EXPECT_EQ(clearSpecial(dir / "nothing"), "");
  EXPECT_EQ(test::readFile(dir / "bait.txt"), "bait");
  EXPECT_EQ(test::readFile(dir / "log.txt"), "kept");
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  CodeRecorder rec;
  Writer w(rec.failures);
  ASSERT_TRUE(w.append(dir / "link"));
  EXPECT_TRUE(w.write(Line().text("logged")));
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "link")));
  EXPECT_EQ(test::readFile(dir / "bait.txt"), "bait");
}

// A copy is only ever of a regular text file: a FIFO or a device as its source is refused as a
// missing file would be (53), without waiting or reading without end, and leaves no copy.
TEST(Writer, ACopyOfWhatIsNotARegularFileIsRefused) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  for (const char* from : {"fifo", "zero", "missing"}) {
    SCOPED_TRACE(from);
    Refusal why = Refusal::None;
    EXPECT_EQ(copyToNew(dir / from, dir / "copy", &why), 53);
    EXPECT_EQ(why, std::string(from) == "missing" ? Refusal::None : Refusal::NotRegular);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "copy")));
  }
}

using MakeEntry = void (*)(const std::string& at);
const MakeEntry kFile = [](const std::string& at) { test::writeFile(at, "kept"); };
const MakeEntry kFolder = [](const std::string& at) { test::writeFile(at + "/inside", "inside"); };
const MakeEntry kFifo = [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); };
const MakeEntry kDangling = [](const std::string& at) { std::filesystem::create_symlink(at + ".gone", at); };

// Whatever stands at a name takes it, so that nothing is ever renamed over: a broken link (which
// a test that follows links finds free), a folder or a FIFO too. The smallest free number wins.
// The free name is taken by the rename itself, also where the file system lacks a rename that
// never replaces.
TEST(Durable, AFreeNameIsTakenByItsRenameAndNothingIsEverRenamedOver) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, MakeEntry>> standing;  // number part, what stands there
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"a file", {{"", kFile}}, "-1"},
      {"a broken link", {{"", kDangling}}, "-1"},
      {"a folder", {{"", kFolder}}, "-1"},
      {"a FIFO", {{"", kFifo}}, "-1"},
      {"the first two", {{"", kFolder}, {"-1", kDangling}}, "-2"},
      {"a gap", {{"", kFile}, {"-2", kFifo}}, "-1"},
  };
  for (const Missing missing : {Missing::Nothing, Missing::NoReplaceRename, Missing::AlsoHardLinks}) {
    setMissingOperations(missing);
    const std::string fallback = missing == Missing::Nothing         ? ""
                                 : missing == Missing::NoReplaceRename ? "no RENAME_NOREPLACE, "
                                                                       : "no hard links either, ";
    for (const Case& c : cases) {
      for (const auto& [movedName, moved] : {std::pair{"a file", kFile}, std::pair{"a folder", kFolder}}) {
        SCOPED_TRACE(fallback + c.name + ", moving " + movedName);
        test::TempDir dir;
        std::vector<std::pair<std::string, fs::file_type>> stood;
        for (const auto& [number, make] : c.standing) {
          const std::string at = dir / ("save06-15-2024-093000" + number + ".damaged");
          make(at);
          stood.emplace_back(at, fs::symlink_status(at).type());
        }
        moved(dir / "entry");
        std::string to;
        ASSERT_EQ(moveToFreeName(dir / "entry", dir / "save06-15-2024-093000", ".damaged", &to), 0);
        EXPECT_EQ(to, dir / ("save06-15-2024-093000" + c.expected + ".damaged"));
        EXPECT_FALSE(somethingAt(dir / "entry"));
        EXPECT_EQ(fs::symlink_status(to).type(), std::string(movedName) == "a file" ? fs::file_type::regular
                                                                                   : fs::file_type::directory);
        for (const auto& [at, type] : stood) EXPECT_EQ(fs::symlink_status(at).type(), type) << at;
        if (std::string(movedName) == "a file") {
          EXPECT_EQ(test::readFile(to), "kept");
        }
      }
    }
  }
  setMissingOperations(Missing::Nothing);
}

// An entry is moved as it stands: a link as a link (its target stays where it is, as it is), a
// folder with what it holds. A missing entry is a failure, and nothing appears at the new name.
TEST(Durable, MovingToAFreeNameMovesTheEntryItself) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    MakeEntry make;
    fs::file_type type;
  };
  const Case cases[] = {
      {"a link", [](const std::string& at) { fs::create_symlink(fs::path(at).parent_path() / "target.txt", at); },
       fs::file_type::symlink},
      {"a broken link", kDangling, fs::file_type::symlink},
      {"a folder", kFolder, fs::file_type::directory},
      {"a FIFO", kFifo, fs::file_type::fifo},
      {"a file", kFile, fs::file_type::regular},
  };
  for (const Missing missing : {Missing::Nothing, Missing::NoReplaceRename, Missing::AlsoHardLinks}) {
    setMissingOperations(missing);
    const std::string fallback = missing == Missing::Nothing         ? ""
                                 : missing == Missing::NoReplaceRename ? "no RENAME_NOREPLACE, "
                                                                       : "no hard links either, ";
    test::TempDir dir;
    test::writeFile(dir / "target.txt", "target");
    for (const Case& c : cases) {
      SCOPED_TRACE(fallback + c.name);
      const std::string entry = dir / c.name;
      c.make(entry);
      std::string to;
      EXPECT_EQ(moveToFreeName(entry, entry, ".damaged", &to), 0);
      EXPECT_EQ(to, entry + ".damaged");
      EXPECT_FALSE(somethingAt(entry));
      EXPECT_EQ(fs::symlink_status(to).type(), c.type);
    }
    EXPECT_EQ(test::readFile(dir / "target.txt"), "target");
    EXPECT_EQ(test::readFile(dir / "a folder.damaged/inside"), "inside");

    std::string to = "unchanged";
    EXPECT_EQ(moveToFreeName(dir / "missing", dir / "missing", ".damaged", &to), error::PathNotFound);
    EXPECT_EQ(to, "unchanged");
    EXPECT_FALSE(somethingAt(dir / "missing.damaged"));
  }
  setMissingOperations(Missing::Nothing);
}

// A copy kept already is only a regular file of the copies' name that holds exactly the bytes:
// not one of the same size with other bytes, not one that holds more, not a link to the same
// bytes (its target could change), not a folder, not an entry of another name.
TEST(Durable, AKeptCopyIsARegularFileOfTheCopiesNameHoldingExactlyTheBytes) {
  namespace fs = std::filesystem;
  const std::string bytes = "3,-12.5\r\n1\r\n";
  test::TempDir dir;
  const std::string folder = dir.str() + "/";
  test::writeFile(dir / "elsewhere.txt", bytes);
  test::writeFile(dir / "savedata-a.damaged", "3,-12.6\r\n1\r\n");
  test::writeFile(dir / "savedata-b.damaged", bytes + "0\r\n");
  fs::create_symlink(dir / "elsewhere.txt", dir / "savedata-c.damaged");
  kFolder(dir / "savedata-d.damaged");
  test::writeFile(dir / "savedata-e.damaged.tmp", bytes);
  test::writeFile(dir / "other-f.damaged", bytes);
  EXPECT_EQ(entriesNamed(folder, "savedata", ".damaged").size(), 4u);
  EXPECT_EQ(fileHolding(entriesNamed(folder, "savedata", ".damaged"), bytes), "");

  test::writeFile(dir / "savedata-g.damaged", bytes);
  EXPECT_EQ(fileHolding(entriesNamed(folder, "savedata", ".damaged"), bytes), dir / "savedata-g.damaged");
  EXPECT_EQ(fileHolding(entriesNamed(folder, "savedata", ".damaged"), ""), "");
}

// Creates a temporary file at once (its name cleared as clearTemp clears it) and writes `bytes`.
error::Code make(TempFile& temp, std::string_view bytes) {
  const error::Code code = temp.create([&] { return clearTemp(temp.path()); }, TempFile::Clock::now());
  return code ? code : temp.write(bytes);
}

// A temporary file replaces its target, or, when a step fails, leaves the target as it was and
// nothing behind; put at a free name, it never replaces anything; taken away, it says so.
TEST(Durable, ATemporaryFileReplacesItsTargetOrLeavesItAsItWas) {
  test::TempDir dir;
  const std::string save = dir / "save.ddf";
  test::writeFile(save, "old");
  {
    TempFile temp(save);
    ASSERT_EQ(make(temp, "new"), 0);
    EXPECT_EQ(temp.place(), 0);
  }
  EXPECT_EQ(test::readFile(save), "new");
  EXPECT_FALSE(somethingAt(tempName(save)));

  // The rename over a folder fails; the temporary file goes with its TempFile.
  const std::string folder = dir / "folder.ddf";
  kFolder(folder);
  {
    TempFile temp(folder);
    ASSERT_EQ(make(temp, "new"), 0);
    EXPECT_NE(temp.place(), 0);
    EXPECT_FALSE(temp.takenAway());
  }
  EXPECT_EQ(test::readFile(folder + "/inside"), "inside");
  EXPECT_FALSE(somethingAt(tempName(folder)));

  // At a free name: the one taken stays as it was.
  const std::string base = dir / "copy";
  test::writeFile(base + ".damaged", "taken");
  std::string placed;
  {
    TempFile temp(base + ".damaged");
    ASSERT_EQ(make(temp, "bytes"), 0);
    EXPECT_EQ(temp.placeAtFreeName(base, ".damaged", &placed), 0);
  }
  EXPECT_EQ(placed, base + "-1.damaged");
  EXPECT_EQ(test::readFile(placed), "bytes");
  EXPECT_EQ(test::readFile(base + ".damaged"), "taken");
  EXPECT_FALSE(somethingAt(tempName(base + ".damaged")));

  // Taken away from its name while it was written (by a program that does not honour the lock):
  // its placing fails as such, and the file that took the name meanwhile is neither put in
  // place nor removed.
  {
    TempFile temp(save);
    ASSERT_EQ(make(temp, "newer"), 0);
    ASSERT_EQ(unlink(temp.path().c_str()), 0);
    test::writeFile(temp.path(), "someone else's");
    EXPECT_NE(temp.place(), 0);
    EXPECT_TRUE(temp.takenAway());
  }
  EXPECT_EQ(test::readFile(save), "new");
  EXPECT_EQ(test::readFile(tempName(save)), "someone else's");
}

// A temporary file that a run is writing holds its lock until it is in place: another run's
// clearing of leftovers leaves it alone, and removes it only once no run holds it (the writer
// was killed). Whatever else stands at a temporary name is removed (a link, never what it
// points to) and said what it was; a folder is left to the caller.
TEST(Durable, OnlyATemporaryFileThatNoRunHoldsIsALeftover) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string save = dir / "save.ddf";
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    TempFile temp(save);
    const bool ok = make(temp, "half") == 0;
    char c = ok ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(go[0], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  std::string what = "unchanged";
  EXPECT_EQ(clearTemp(tempName(save), &what), Cleared::InUse);
  EXPECT_EQ(what, "");
  EXPECT_EQ(test::readFile(tempName(save)), "half");

  kill(writer, SIGKILL);  // ended before its rename: the file stays, unheld
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  ASSERT_TRUE(somethingAt(tempName(save)));

  struct Case {
    const char* name;
    MakeEntry make;
    Cleared cleared;
    const char* what;
  };
  const Case cases[] = {
      {"the killed run's file", nullptr, Cleared::Removed, "a temporary file left by an earlier run"},
      {"a link", [](const std::string& at) { fs::create_symlink(fs::path(at).parent_path() / "bait.txt", at); },
       Cleared::Removed, "a link"},
      {"a FIFO", kFifo, Cleared::Removed, "not a regular file"},
      {"nothing", [](const std::string&) {}, Cleared::Nothing, ""},
      {"a folder", kFolder, Cleared::Folder, ""},
  };
  test::writeFile(dir / "bait.txt", "bait");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.make) k.make(tempName(save));
    EXPECT_EQ(clearTemp(tempName(save), &what), k.cleared);
    EXPECT_EQ(what, k.what);
    EXPECT_EQ(somethingAt(tempName(save)), k.cleared == Cleared::Folder);
  }
  EXPECT_EQ(test::readFile(dir / "bait.txt"), "bait");
}

// A path with a NUL byte in it would reach the system cut short at that byte, and so name another
// file: no wrapper of a system call passes one on. Each fails or finds nothing, and the file
// that the cut name would have named is neither read, made, nor removed.
TEST(Paths, APathWithANulByteReachesNoSystemCall) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::writeFile(dir / "real", "real");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string real = dir / "real" + std::string("\0x", 2);
  const std::string made = dir / "made" + std::string("\0x", 2);
  const std::string fifo = dir / "fifo" + std::string("\0x", 2);

  InFile in(real, kMaxTextBytes);
  EXPECT_FALSE(in.isOpen());
  EXPECT_EQ(refusalAt(fifo, kMaxTextBytes), Refusal::None);
  EXPECT_EQ(readStanding(real, kMaxTextBytes).kind, Standing::Kind::Unreadable);
  EXPECT_EQ(createExclusive(made), -1);
  EXPECT_NE(writeNew(made, "x"), 0);
  EXPECT_TRUE(clearName(real));
  EXPECT_EQ(clearSpecial(fifo), "");
  EXPECT_EQ(clearTemp(real), Cleared::Nothing);
  EXPECT_FALSE(fileExists(real));
  EXPECT_FALSE(staysInFolder(std::string("real\0x", 6)));
  std::string to;
  EXPECT_NE(moveToFreeName(real, dir / "moved", ".damaged", &to), 0);

  EXPECT_EQ(test::readFile(dir / "real"), "real");
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_FALSE(somethingAt(dir / "made"));
  EXPECT_FALSE(somethingAt(dir / "moved.damaged"));
}

// A temporary file is created with its lock held, and the wait for another run's lock is
// bounded: a run writing at the name is waited for until it lets go (its file then cleared as a
// leftover), or until the time is up (55), its file left alone. (A lock of the new file that is
// never let go is waited for the same while only: the end-to-end tests hold one.)
TEST(Durable, ATemporaryFileIsLockedFromItsCreationAndEveryWaitIsBounded) {
  test::TempDir dir;
  const std::string save = dir / "save.ddf";
  const auto in = [](int ms) { return TempFile::Clock::now() + std::chrono::milliseconds(ms); };
  const auto holder = [](const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(fd, LOCK_EX), 0);
    return fd;
  };

  // Held by another run all along: 55 after the wait, and the other run's file stays.
  test::writeFile(tempName(save), "another run's");
  int other = holder(tempName(save));
  {
    TempFile temp(save);
    const auto start = TempFile::Clock::now();
    EXPECT_EQ(temp.create([&] { return clearTemp(temp.path()); }, in(300)), error::FileAlreadyOpen);
    EXPECT_GE(TempFile::Clock::now() - start, std::chrono::milliseconds(300));
  }
  EXPECT_EQ(test::readFile(tempName(save)), "another run's");

  // Let go during the wait (the run ended without its rename): cleared, then made and locked.
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(other);
  });
  {
    TempFile temp(save);
    ASSERT_EQ(temp.create([&] { return clearTemp(temp.path()); }, in(5000)), 0);
    letGo.join();
    EXPECT_EQ(temp.write("mine"), 0);
    EXPECT_EQ(clearTemp(tempName(save)), Cleared::InUse);
    EXPECT_EQ(temp.place(), 0);
  }
  EXPECT_EQ(test::readFile(save), "mine");
}

}  // namespace
}  // namespace gorv::files
