// The save data: the file format, loading and saving every value, short and out-of-step files,
// the repair of a missing save, the erase with its dated backups, saves that fail part-way, and
// saves that survive a kill or a power cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine_harness.h"
#include "menus/savedata.h"
#include "platform/files/tempfile.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

size_t count(const std::vector<std::string>& lines, const std::string& want) {
  return size_t(std::count(lines.begin(), lines.end(), want));
}

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return size_t(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; }));
}

std::string event(const std::string& title, const std::string& text, const std::string& number = "") {
  return zoned({title, text}) + number;
}

// The values of the save, in the engine's variables.
struct Values {
  float numbers[10];  // MAPNO, CURRENCY, SCREENMODE, POSX, POSY, DIRECTION, SOUNDMODE, MUSICVOL, SFXVOL, POCKETCARRY
  std::vector<int16_t> pockets;
  std::vector<int16_t> checkpoints;
  std::string model;
};

class SaveDataTest : public EngineTest {
 protected:
  // A game whose save folder is "save/", with the given capacities.
  void game(float pockets = 3, float checkpoints = 2, const std::string& input = "1 key space\n") {
    start(input);
    // A table of cases runs several games in one folder: each starts from an empty save folder.
    fs::remove_all(dir / "save");
    fs::remove(logPath());
    printedText.clear();
    fs::create_directories(dir / "save");
    e().meta.SLOC = "save/";
    e().meta.TITLE = "Lantern";
    e().meta.TOTALPOCKETS = pockets;
    e().meta.TOTALCHECKPOINTS = checkpoints;
    e().tables.POCKETITEM.create(e(), pockets);
    e().tables.CHECKPOINT.create(e(), checkpoints);
  }

  std::string savePath() const { return dir / "save/savedata.ddf"; }
  // Where the start of a run on 06-15-2024 at 09:30:00 puts a damaged save (or a thing that is
  // no save) aside, and the name after it.
  std::string asidePath(const std::string& number = "") const {
    return dir / ("save/savedata06-15-2024-093000" + number + ".damaged");
  }
  // The names in the save folder that end in ".damaged".
  std::vector<std::string> asideNames() const {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(dir / "save"))
      if (f.path().extension() == ".damaged") names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string defaultPath() const { return dir / "save/defaultsave.ddf"; }
  std::string save() const { return readFile(savePath()); }

  std::vector<float*> numbers() {
    Engine& g = e();
    return {&g.world.MAPNO,  &g.pockets.CURRENCY,  &g.display.SCREENMODE, &g.world.POSX,   &g.world.POSY,
            &g.world.DIRECTION, &g.settings.SOUNDMODE, &g.audio.MUSICVOL, &g.audio.SFXVOL, &g.pockets.POCKETCARRY};
  }

  void set(const Values& v) {
    auto n = numbers();
    for (int i = 0; i < 10; ++i) *n[i] = v.numbers[i];
    for (size_t k = 0; k < v.pockets.size(); ++k) e().tables.POCKETITEM.set(e(), double(k + 1), v.pockets[k]);
    for (size_t k = 0; k < v.checkpoints.size(); ++k) e().tables.CHECKPOINT.set(e(), double(k + 1), v.checkpoints[k]);
    e().world.MPLAYERMODEL = v.model;
  }

  void expectValues(const Values& v) {
    auto n = numbers();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*n[i], v.numbers[i]) << "number " << i + 1;
    for (size_t k = 0; k < v.pockets.size(); ++k)
      EXPECT_EQ(e().tables.POCKETITEM.get(e(), double(k + 1)), v.pockets[k]) << "pocket " << k + 1;
    for (size_t k = 0; k < v.checkpoints.size(); ++k)
      EXPECT_EQ(e().tables.CHECKPOINT.get(e(), double(k + 1)), v.checkpoints[k]) << "checkpoint " << k + 1;
    EXPECT_EQ(e().world.MPLAYERMODEL, v.model);
  }

  // Runs a routine that ends the program; returns its exit status (-1 when it returned).
  template <class F>
  int ends(F&& routine) {
    try {
      routine(e());
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }
};

const Values kScrambled = {{99, 99, 99, 99, 99, 99, 99, 99, 99, 99}, {9, 9, 9}, {9, 9}, "scrambled"};

// ---------------------------------------------------------------------------------------------
// Saving and loading

TEST_F(SaveDataTest, EveryValueComesBackAfterASaveAndALoad) {
  struct Case {
    const char* name;
    Values written;
    Values loaded;  // what the 7-digit number text brings back
  };
  const Case cases[] = {
      {"whole numbers",
       {{3, 120, 2, -160, 48, 2, 2, 1, 1, 2}, {1, 0, 2}, {1, 0}, "wren"},
       {{3, 120, 2, -160, 48, 2, 2, 1, 1, 2}, {1, 0, 2}, {1, 0}, "wren"}},
      {"fractions, negatives and a comma in the model",
       {{-1, -.5f, 1, .5f, -.25f, 4, 3, .1f, .3f, -1}, {2, 2, 0}, {0, 1}, "Wren, the Bold"},
       {{-1, -.5f, 1, .5f, -.25f, 4, 3, .1f, .3f, -1}, {2, 2, 0}, {0, 1}, "Wren, the Bold"}},
      // A volume stepped off its tenth, numbers beyond 7 digits, blanks kept by the quotes.
      {"seven significant digits",
       {{12345678, 1234567, 2, 1e-9f, -3.1415927f, 1, 4, .70000005f, .099999994f, 32767}, {0, 1, 0}, {1, 1}, "  two  blanks "},
       {{12345680, 1234567, 2, 1e-9f, -3.141593f, 1, 4, .7f, .09999999f, 32767}, {0, 1, 0}, {1, 1}, "  two  blanks "}},
      {"empty model", {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {0, 0}, ""},
       {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {0, 0}, ""}},
      // The quotes cannot hold a double quote: the model's item ends at it.
      {"a double quote in the model", {{1, 0, 2, 0, 0, 2, 2, 1, 1, 0}, {0, 1, 0}, {1, 0}, "Wren \"the\" Bold"},
       {{1, 0, 2, 0, 0, 2, 2, 1, 1, 0}, {0, 1, 0}, {1, 0}, "Wren "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    set(c.written);
    SAVEGAME(e());
    set(kScrambled);
    LOADSAVEDATA(e());
    expectValues(c.loaded);
    auto b = logBodies();
    EXPECT_EQ(count(b, event("SAVEDATA SAVED:", "save/savedata.ddf")), 1u);
    EXPECT_EQ(countPrefix(b, "ERROR:"), 0u);
    TearDown();
  }
}

TEST_F(SaveDataTest, SaveFileLayoutByteForByte) {
  game();
  set({{3, -12.5f, 2, -160, .5f, 4, 2, .70000005f, 1, 12345678}, {1, 0, 2}, {0, 1}, "Wren, the Bold"});
  SAVEGAME(e());
  const std::string want =
      "3,-12.5,2,-160,.5,4,2,.7,1,1.234568E+07\r\n"
      "1\r\n0\r\n2\r\n"
      "0\r\n1\r\n"
      "\"Wren, the Bold\"\r\n";
  EXPECT_EQ(save(), want);

  // The default save has the same layout, its own name and its own log line.
  WRITEDEFAULTSAVE(e());
  EXPECT_EQ(readFile(defaultPath()), want);
  auto b = logBodies();
  EXPECT_EQ(count(b, event("SAVEDATA SAVED:", "save/savedata.ddf")), 1u);
  EXPECT_EQ(count(b, event("DEFAULT SAVE OVERWRITTEN:", "save/defaultsave.ddf")), 1u);
  // Nothing is left behind under a temporary name.
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir / "save")) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"defaultsave.ddf", "savedata.ddf"}));
}

TEST_F(SaveDataTest, NoSaveWritesNothingButTheDefaultSaveStillWorks) {
  game();
  writeFile(savePath(), "untouched");
  e().sw.NOSAVE = 1;
  set({{1, 2, 2, 3, 4, 2, 2, 1, 1, 0}, {0, 0, 0}, {0, 0}, "m"});
  SAVEGAME(e());
  EXPECT_EQ(save(), "untouched");
  EXPECT_EQ(countPrefix(logBodies(), "SAVEDATA SAVED:"), 0u);

  WRITEDEFAULTSAVE(e());
  EXPECT_EQ(readFile(defaultPath()), "1,2,2,3,4,2,2,1,1,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"m\"\r\n");
}

TEST_F(SaveDataTest, LoadLogsTheFileAndTheExitSaveStatus) {
  struct Case {
    float exitSave;
    std::string status;
  };
  const Case cases[] = {{1, event("SAVEDATA STATUS:", "save on exit enabled", " 1 ")},
                        {0, event("SAVEDATA STATUS:", "save on exit disabled")},
                        {2, event("SAVEDATA STATUS:", "save on exit disabled", " 2 ")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    game();
    e().meta.EXITSAVE = c.exitSave;
    writeFile(savePath(), "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"wren\"\r\n");
    LOADSAVEDATA(e());
    auto b = logBodies();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], event("SAVEDATA LOADED:", "save/savedata.ddf"));
    EXPECT_EQ(b.back(), c.status);
    TearDown();
  }
}

// Only the order of the items matters to what is read: line ends and commas both end an item,
// blanks around items are dropped, and a quoted model keeps its comma. Lines of another shape
// than the save's are a damaged save all the same, which is kept before it is read.
TEST_F(SaveDataTest, ReadsItemsWhateverTheirLines) {
  game();
  const std::string bytes = "2 , 5,1\n-4,0 ,3,2,.5\r.25,7,1,2\n0,1,0\n\"a,b\" junk\nignored\n";
  writeFile(savePath(), bytes);
  EXPECT_FALSE(LOADSAVEDATA(e()));
  expectValues({{2, 5, 1, -4, 0, 3, 2, .5f, .25f, 7}, {1, 2, 0}, {1, 0}, "a,b"});
  EXPECT_EQ(countPrefix(logBodies(), "ERROR:"), 0u);
  EXPECT_EQ(readFile(asidePath()), bytes);
}

// A short file: the first line is one read request, which stops at the end; every later item
// fails on its own. Each item past the end keeps its value, and the load is still logged.
TEST_F(SaveDataTest, ShortFileKeepsTheValuesPastItsEnd) {
  game();
  set({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 1}, {1, 1}, "kept"});
  writeFile(savePath(), "7,8,9\r\n");
  LOADSAVEDATA(e());
  expectValues({{7, 8, 9, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 1}, {1, 1}, "kept"});

  auto b = logBodies();
  const std::string pastEnd = "INPUT PAST END OF FILE";
  EXPECT_EQ(count(b, errorLine(62, 8112, pastEnd)), 1u);  // the first line, once
  EXPECT_EQ(count(b, errorLine(62, 8113, pastEnd)), 3u);  // each pocket entry
  EXPECT_EQ(count(b, errorLine(62, 8114, pastEnd)), 2u);  // each checkpoint
  EXPECT_EQ(count(b, errorLine(62, 8115, pastEnd)), 1u);  // the model
  EXPECT_EQ(b[b.size() - 2], event("SAVEDATA LOADED:", "save/savedata.ddf"));
}

// A number too large for a 32-bit float reads as 0 and ends the first line's read request.
TEST_F(SaveDataTest, OverflowingNumberReadsAsZero) {
  game();
  set({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 1}, {1, 1}, "kept"});
  writeFile(savePath(), "7,1E+39,9,9,9,9,9,9,9,9\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"m\"\r\n");
  LOADSAVEDATA(e());
  EXPECT_EQ(e().world.MAPNO, 7);
  EXPECT_EQ(e().pockets.CURRENCY, 0);
  EXPECT_EQ(e().display.SCREENMODE, 3);  // the request stopped at the overflow
  EXPECT_EQ(count(logBodies(), errorLine(6, 8112, "OVERFLOW")), 1u);
}

// A save from a game with other capacities is read out of step: exactly TOTALPOCKETS pocket
// items, then TOTALCHECKPOINTS checkpoint items, then the model; the rest is ignored.
TEST_F(SaveDataTest, SaveOfOtherCapacitiesIsReadOutOfStep) {
  game(2, 2);
  writeFile(savePath(), "1,0,2,0,0,2,2,1,1,0\r\n1\r\n2\r\n1\r\n0\r\n1\r\n\"m\"\r\n");
  LOADSAVEDATA(e());
  expectValues({{1, 0, 2, 0, 0, 2, 2, 1, 1, 0}, {1, 2}, {1, 0}, "1"});
}

// A capacity below 1: entry 1 is missing from the table, which fails once with error 9, and the
// group is then neither written nor read, so writer and reader stay in step.
TEST_F(SaveDataTest, CapacityBelowOneSkipsItsGroupOnBothSides) {
  game(0, 2);
  set({{5, 0, 2, 0, 0, 2, 2, 1, 1, 0}, {}, {1, 0}, "m"});
  SAVEGAME(e());
  EXPECT_EQ(save(), "5,0,2,0,0,2,2,1,1,0\r\n1\r\n0\r\n\"m\"\r\n");
  EXPECT_EQ(count(logBodies(), errorLine(9, 8204, "SUBSCRIPT OUT OF RANGE")), 1u);

  set({{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {0, 1}, "x"});
  LOADSAVEDATA(e());
  expectValues({{5, 0, 2, 0, 0, 2, 2, 1, 1, 0}, {}, {1, 0}, "m"});
  auto b = logBodies();
  EXPECT_EQ(count(b, errorLine(9, 8113, "SUBSCRIPT OUT OF RANGE")), 1u);
  EXPECT_EQ(countPrefix(b, "ERROR:  62"), 0u);
}

// ---------------------------------------------------------------------------------------------
// A damaged save

// A save that does not read cleanly is read all the same, as ever: the values are what the item
// rules give and the log is the load's own. But before anything can write over it, its bytes are
// kept whole under a free dated name beside the erase's backups, standard error names both, and
// the load answers false. A save that reads cleanly, whatever its line ends and blanks, gets no
// copy and no line; so does one whose group is skipped for a capacity below 1.
TEST_F(SaveDataTest, ADamagedSaveIsKeptBeforeItIsReadAsEver) {
  const std::string head = "1,0,2,-16,48,2,2,.8,.8,1\r\n";
  const std::string whole = head + "0\r\n1\r\n2\r\n1\r\n0\r\n\"Wren, the Bold\"\r\n";
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
    return text;
  };
  std::string noise;
  std::mt19937 random(20240615);
  for (int k = 0; k < 300; ++k) noise += char(random() & 0xff);
  struct Case {
    const char* name;
    std::string bytes;
    bool clean;
    float pockets = 3;
  };
  const Case cases[] = {
      {"as the engine writes it", whole, true},
      {"LF line ends", replaced(whole, "\r\n", "\n"), true},
      {"CR line ends", replaced(whole, "\r\n", "\r"), true},
      {"blanks around the items", " 1 , 0,2 ,-16,48,2,2,.8,.8,1 \r\n 0\r\n1 \r\n2\r\n1\r\n0\r\n \"Wren, the Bold\"\r\n", true},
      {"no line end after the model", whole.substr(0, whole.size() - 2), true},
      {"empty lines after the model", whole + "\r\n\r\n", true},
      {"no pocket lines for a capacity below 1", head + "1\r\n0\r\n\"m\"\r\n", true, 0},
      {"empty", "", false},
      {"cut in the first line", "1,0,2,-1", false},
      {"cut after the first line", head, false},
      {"cut in the pocket lines", head + "0\r\n1\r\n", false},
      {"cut in the model", whole.substr(0, whole.size() - 8), false},
      {"a comma missing in the first line", replaced(whole, "48,2,", "482,"), false},
      {"eleven numbers in the first line", replaced(whole, ".8,1\r\n", ".8,1,0\r\n"), false},
      {"a word for a number", replaced(whole, "1,0,2,", "1,none,2,"), false},
      {"letters after a number", replaced(whole, "-16,", "-16px,"), false},
      {"a number beyond the range", replaced(whole, "1,0,2,", "1,1E+39,2,"), false},
      {"a fraction for a pocket state", replaced(whole, "\r\n2\r\n", "\r\n1.5\r\n"), false},
      {"two states on one pocket line", replaced(whole, "0\r\n1\r\n2", "0,1\r\n2"), false},
      {"the model without quotes", replaced(whole, "\"Wren, the Bold\"", "Wren"), false},
      {"a line after the model", whole + "more\r\n", false},
      {"a save of a game with fewer pockets", head + "1\r\n2\r\n1\r\n0\r\n\"m\"\r\n", false},
      {"a byte 26 in the middle", whole.substr(0, 30) + "\x1a" + whole.substr(30), false},
      {"random bytes", noise, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game(c.pockets, 2);
    writeFile(savePath(), c.bytes);
    testing::internal::CaptureStderr();
    const bool clean = LOADSAVEDATA(e());
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_EQ(clean, c.clean);
    EXPECT_EQ(save(), c.bytes);  // the save itself is left as it is
    auto b = logBodies();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], event("SAVEDATA LOADED:", "save/savedata.ddf"));
    for (const auto& l : b) EXPECT_EQ(l.find("damaged"), std::string::npos) << l;
    if (c.clean) {
      EXPECT_TRUE(asideNames().empty());
      EXPECT_EQ(told, "");
      EXPECT_EQ(countPrefix(b, "ERROR:"), c.pockets < 1 ? 1u : 0u) << log();
    } else {
      EXPECT_EQ(asideNames(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
      EXPECT_EQ(readFile(asidePath()), c.bytes);
      // One line names the save and its copy (after the lines of the reads that failed, if any).
      const std::string line = "gorv: save/savedata.ddf: damaged, copied to save/savedata06-15-2024-093000.damaged\n";
      EXPECT_TRUE(told.ends_with(line)) << told;
      EXPECT_EQ(told.find("damaged"), told.size() - line.size() + line.find("damaged")) << told;
    }
    EXPECT_FALSE(fs::exists(asidePath() + ".tmp"));
    TearDown();
  }
}

// The same damaged save loaded again in one run (by a script's loadgame, by the prompt) is kept
// once. Another one gets the next free name: no copy is ever written over, nor anything else
// that stands at a name.
TEST_F(SaveDataTest, EachDamagedSaveIsKeptOnceUnderAFreeName) {
  game();
  writeFile(savePath(), "first");
  EXPECT_FALSE(LOADSAVEDATA(e()));
  EXPECT_FALSE(LOADSAVEDATA(e()));
  writeFile(savePath(), "second");
  EXPECT_FALSE(LOADSAVEDATA(e()));
  fs::create_symlink(dir / "bait.txt", asidePath("-2"));
  writeFile(savePath(), "third");
  EXPECT_FALSE(LOADSAVEDATA(e()));

  EXPECT_EQ(asideNames(), (std::vector<std::string>{"savedata06-15-2024-093000-1.damaged", "savedata06-15-2024-093000-2.damaged",
                                                    "savedata06-15-2024-093000-3.damaged", "savedata06-15-2024-093000.damaged"}));
  EXPECT_EQ(readFile(asidePath()), "first");
  EXPECT_EQ(readFile(asidePath("-1")), "second");
  EXPECT_EQ(readFile(asidePath("-3")), "third");
  EXPECT_FALSE(fs::exists(dir / "bait.txt"));
}

// A save writes over what stands at the save only when that is what the run read whole and
// cleanly or wrote itself, nothing, or bytes that the save folder keeps already. Whatever else
// stands there when the run saves is kept first and named on standard error: bytes changed
// during play are copied, a folder is moved aside, and the bytes of a damaged save whose copy
// the player removed meanwhile are copied again.
TEST_F(SaveDataTest, ASaveWritesOverOnlyWhatTheRunReadOrWhatIsKept) {
  const std::string whole = "1,0,2,-16,48,2,2,.8,.8,1\r\n0\r\n1\r\n2\r\n1\r\n0\r\n\"wren\"\r\n";
  const std::string copied = "save/savedata06-15-2024-093000.damaged";
  struct Case {
    const char* name;
    std::string loaded;                      // the save as the run loads it
    void (*during)(const std::string& save); // what happens to it during play
    std::string told;                        // standard error of the save
    fs::file_type kept;                      // what is put aside, if anything
  };
  const Case cases[] = {
      {"nothing happened", whole, [](const std::string&) {}, "", fs::file_type::none},
      {"written again as it was", whole, [](const std::string& p) { writeFile(p, readFile(p)); }, "",
       fs::file_type::none},
      {"removed", whole, [](const std::string& p) { fs::remove(p); }, "", fs::file_type::none},
      {"changed", whole,
       [](const std::string& p) { writeFile(p, "9,0,2,-16,48,2,2,.8,.8,1\r\n0\r\n1\r\n2\r\n1\r\n0\r\n\"edda\"\r\n"); },
       "changed during play, copied to " + copied, fs::file_type::regular},
      {"changed to what a backup holds", whole,
       [](const std::string& p) {
         const std::string bytes = "9,0,2,-16,48,2,2,.8,.8,1\r\n0\r\n1\r\n2\r\n1\r\n0\r\n\"edda\"\r\n";
         writeFile(p, bytes);
         writeFile(fs::path(p).parent_path() / "savedata06-14-2024.old", bytes);
       },
       "", fs::file_type::none},
      {"a folder in its place", whole,
       [](const std::string& p) {
         fs::remove(p);
         writeFile(p + "/inside", "x");
       },
       "not a regular file, moved aside to " + copied, fs::file_type::directory},
      // Its line is the load's own, told once a run.
      {"damaged, its copy removed", "damaged",
       [](const std::string& p) { fs::remove(fs::path(p).parent_path() / "savedata06-15-2024-093000.damaged"); },
       "", fs::file_type::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    writeFile(savePath(), c.loaded);
    LOADSAVEDATA(e());
    c.during(savePath());
    const std::string before = fs::is_regular_file(savePath()) ? save() : "";
    e().pockets.CURRENCY = 5;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SAVEGAME(e()));
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_EQ(told, c.told.empty() ? "" : "gorv: save/savedata.ddf: " + c.told + "\n");
    EXPECT_EQ(splitLines(save(), ",")[1], "5");
    if (c.kept == fs::file_type::none) {
      EXPECT_TRUE(asideNames().empty());
    } else {
      ASSERT_EQ(asideNames(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
      EXPECT_EQ(fs::symlink_status(asidePath()).type(), c.kept);
      if (c.kept == fs::file_type::regular) {
        EXPECT_EQ(readFile(asidePath()), before);
      } else {
        EXPECT_EQ(readFile(asidePath() + "/inside"), "x");
      }
    }
    TearDown();
  }
}

// A save that is no regular file would fail or hang every start: a folder, a FIFO (whose open
// would wait for ever), a link to /dev/zero (read without end), a file beyond 16 MB. It is moved
// aside as it stands (a link as a link) under a free dated name, standard error says so, and the
// missing save's repair follows: the default save in its place and the end after a key. The
// next load then reads the repaired save.
TEST_F(SaveDataTest, ASaveThatIsNoRegularFileIsMovedAsideAndRepaired) {
  const std::string fallback = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"wren\"\r\n";
  struct Case {
    const char* name;
    void (*make)(const std::string& save);
    fs::file_type type;
    const char* why;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { writeFile(p + "/inside", "x"); }, fs::file_type::directory,
       "not a regular file"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo,
       "not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       fs::file_type::symlink, "not a regular file"},
      {"a sparse file of 3 GB",
       [](const std::string& p) {
         writeFile(p, "");
         fs::resize_file(p, uint64_t(3) << 30);
       },
       fs::file_type::regular, "larger than 16 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game(3, 2, "1 key space\n");
    writeFile(defaultPath(), fallback);
    c.make(savePath());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ends(LOADSAVEDATA), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gorv: save/savedata.ddf: " + std::string(c.why) + ", moved aside to save/savedata06-15-2024-093000.damaged\n");
    EXPECT_EQ(fs::symlink_status(asidePath()).type(), c.type);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(savePath())));
    EXPECT_EQ(save(), fallback);
    EXPECT_EQ(logBodies().back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
    EXPECT_TRUE(LOADSAVEDATA(e()));
    EXPECT_EQ(e().world.MPLAYERMODEL, "wren");
    TearDown();
  }
}

// ---------------------------------------------------------------------------------------------
// A save that fails part-way

// The save is written under a temporary name and renamed over the old one only when complete:
// a disk that fills while the save is written leaves the old save, and nothing under the
// temporary name.
TEST_F(SaveDataTest, FailedSaveLeavesThePreviousSaveIntact) {
  game(3000, 2);  // some 9 KB of pocket lines
  const std::string previous = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n\"previous\"\r\n";
  writeFile(savePath(), previous);
  set({{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {1, 1, 1}, {1, 1}, "newer"});

  // The disk fills at 4 KB: a child saves with that cap on every file it writes (the log stays
  // below it), as a full disk refuses the write.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &cap);
    _exit(SAVEGAME(e()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the save was reported as written";

  EXPECT_EQ(save(), previous);
  auto b = logBodies();
  EXPECT_EQ(countPrefix(b, "SAVEDATA SAVED:"), 0u);
  EXPECT_GE(countPrefix(b, "ERROR:"), 1u) << log();
  EXPECT_FALSE(fs::exists(fs::symlink_status(savePath() + ".tmp")));
}

// A value beyond the 32-bit range would be written as "inf" or "nan" and read back as 0: the
// save (and the default save) is refused with the overflow error, whichever of the ten numbers
// holds it, and the previous file stands. A saving switched off is no failure.
TEST_F(SaveDataTest, ANumberBeyondTheRangeIsNeverWritten) {
  const float kInf = std::numeric_limits<float>::infinity();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::string previous = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"previous\"\r\n";
  for (int field = 0; field < 10; ++field) {
    for (const float bad : {kInf, -kInf, kNaN}) {
      SCOPED_TRACE("number " + std::to_string(field + 1) + " " + std::to_string(bad));
      game();
      writeFile(savePath(), previous);
      writeFile(defaultPath(), previous);
      set({{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {1, 1, 1}, {1, 1}, "newer"});
      *numbers()[size_t(field)] = bad;
      EXPECT_FALSE(SAVEGAME(e()));
      EXPECT_FALSE(WRITEDEFAULTSAVE(e()));
      EXPECT_EQ(save(), previous);
      EXPECT_EQ(readFile(defaultPath()), previous);
      auto b = logBodies();
      EXPECT_EQ(count(b, errorLine(6, 8203, "OVERFLOW")), 1u);
      EXPECT_EQ(count(b, errorLine(6, 8303, "OVERFLOW")), 1u);
      EXPECT_EQ(countPrefix(b, "SAVEDATA SAVED:"), 0u);
      EXPECT_EQ(countPrefix(b, "DEFAULT SAVE OVERWRITTEN:"), 0u);
      std::vector<std::string> names;  // nothing left behind under a temporary name
      for (const auto& f : fs::directory_iterator(dir / "save")) names.push_back(f.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"defaultsave.ddf", "savedata.ddf"}));
      TearDown();
    }
  }
  game();
  set({{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {1, 1, 1}, {1, 1}, "newer"});
  EXPECT_TRUE(SAVEGAME(e()));
  EXPECT_TRUE(WRITEDEFAULTSAVE(e()));
  e().sw.NOSAVE = 1;
  EXPECT_TRUE(SAVEGAME(e()));
}

// A model name that would lead out of the characters folder was loaded as a missing model; the
// save keeps no such name, so it never comes back at the next start. Other names, however odd,
// are kept as they are.
TEST_F(SaveDataTest, AModelNameLeadingOutOfItsFolderIsNeverWritten) {
  const std::pair<std::string, std::string> cases[] = {
      {"wren", "\"wren\""},
      {"Wren, the Bold", "\"Wren, the Bold\""},
      {"", "\"\""},
      {"..wren", "\"..wren\""},
      {"../../outside/m", "\"\""},
      {"..", "\"\""},
      {"a/b", "\"\""},
      {"a\\b", "\"\""},
      {"/etc/m", "\"\""},
  };
  for (const auto& [model, line] : cases) {
    SCOPED_TRACE(model);
    game();
    set({{1, 0, 2, 0, 0, 2, 2, 1, 1, 0}, {0, 0, 0}, {0, 0}, model});
    ASSERT_TRUE(SAVEGAME(e()));
    ASSERT_TRUE(WRITEDEFAULTSAVE(e()));
    EXPECT_EQ(splitLines(save(), "\r\n").back(), line);
    EXPECT_EQ(splitLines(readFile(defaultPath()), "\r\n").back(), line);
    EXPECT_EQ(e().world.MPLAYERMODEL, model);  // what the running game holds is not changed
    TearDown();
  }
}

// ---------------------------------------------------------------------------------------------
// Saves that survive a kill or a power cut

// A kill between the creation of the temporary file and its rename leaves the temporary file:
// the next load or save removes it, and the save it stood beside is what counts. Whatever else
// stands at a temporary name goes the same way, so that no save is ever written through it: a
// link (never what it points to, here a bait outside the save folder, or /dev/full), a FIFO. A
// folder there would fail every save: it is moved aside with what it holds. Standard error
// names each.
TEST_F(SaveDataTest, WhateverStandsAtATemporaryNameGoesAtTheNextLoadOrSave) {
  const std::string kept = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n1\r\n0\r\n1\r\n0\r\n\"kept\"\r\n";
  const std::string bait = dir / "bait.txt";
  struct Kind {
    const char* name;
    void (*make)(const std::string& temp, const std::string& bait);
    const char* told;  // what standard error says of it, after its name; empty for a folder
  };
  const Kind kinds[] = {
      {"a file cut short by a kill", [](const std::string& t, const std::string&) { writeFile(t, "9,9,9"); },
       "a temporary file left by an earlier run, removed"},
      {"a link to a bait", [](const std::string& t, const std::string& b) { fs::create_symlink(b, t); },
       "a link, removed"},
      {"a link to /dev/full", [](const std::string& t, const std::string&) { fs::create_symlink("/dev/full", t); },
       "a link, removed"},
      {"a FIFO", [](const std::string& t, const std::string&) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); },
       "not a regular file, removed"},
      {"a folder", [](const std::string& t, const std::string&) { writeFile(t + "/inside", "x"); }, ""},
  };
  struct Case {
    const char* name;
    bool (*routine)(Engine&);
  };
  const Case cases[] = {{"load", LOADSAVEDATA}, {"save", SAVEGAME}, {"default save", WRITEDEFAULTSAVE}};
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ", " + c.name);
      game();
      writeFile(bait, "bait");
      writeFile(savePath(), kept);
      writeFile(defaultPath(), kept);
      if (c.routine != LOADSAVEDATA) {
        EXPECT_TRUE(LOADSAVEDATA(e()));  // a run saves what it loaded
      }
      k.make(savePath() + ".tmp", bait);
      k.make(defaultPath() + ".tmp", bait);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(c.routine(e()));
      const std::string told = testing::internal::GetCapturedStderr();

      EXPECT_FALSE(fs::exists(fs::symlink_status(savePath() + ".tmp")));
      EXPECT_FALSE(fs::exists(fs::symlink_status(defaultPath() + ".tmp")));
      EXPECT_EQ(readFile(bait), "bait");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(savePath())));
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(defaultPath())));
      if (std::string(c.name) == "load") expectValues({{1, 0, 2, 0, 0, 2, 2, .8f, .8f, 0}, {0, 1, 0}, {1, 0}, "kept"});
      if (!*k.told) {
        EXPECT_EQ(readFile(asidePath() + "/inside"), "x");
        EXPECT_EQ(readFile(dir / "save/defaultsave06-15-2024-093000.damaged/inside"), "x");
        EXPECT_EQ(told,
                  "gorv: save/savedata.ddf.tmp: a folder, moved aside to save/savedata06-15-2024-093000.damaged\n"
                  "gorv: save/defaultsave.ddf.tmp: a folder, moved aside to save/defaultsave06-15-2024-093000.damaged\n");
      } else {
        EXPECT_EQ(told, "gorv: save/savedata.ddf.tmp: " + std::string(k.told) + "\ngorv: save/defaultsave.ddf.tmp: " +
                            k.told + "\n");
        EXPECT_TRUE(asideNames().empty());
      }
      EXPECT_EQ(countPrefix(logBodies(), "ERROR:"), 0u) << log();
      TearDown();
    }
  }
}

// Saves killed at random moments, again and again: the save is always one whole save, never a
// partial one, and the next load reads it.
TEST_F(SaveDataTest, SaveKilledAtRandomMomentsIsAlwaysWhole) {
  game();
  const Values a = {{1, 10, 2, -16, 48, 2, 2, 1, .5f, 2}, {1, 0, 2}, {1, 0}, "first"};
  const Values b = {{2, 20, 1, -32, 96, 3, 3, .5f, 1, 1}, {0, 2, 1}, {0, 1}, "second, longer model name"};
  set(a);
  SAVEGAME(e());
  const std::string textA = save();
  set(b);
  SAVEGAME(e());
  const std::string textB = save();
  ASSERT_NE(textA, textB);

  std::mt19937 random(20240615);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const size_t savedBefore = countPrefix(logBodies(), "SAVEDATA SAVED:");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 0; k < 1000000; ++k) {
        set(k % 2 ? a : b);
        SAVEGAME(e());
      }
      _exit(0);
    }
    // Once the child saves, it is killed a random moment later: inside a save most times.
    const bool saving = waitUntil([&] { return countPrefix(logBodies(), "SAVEDATA SAVED:") > savedBefore; });
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(saving);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string left = save();
    EXPECT_TRUE(left == textA || left == textB) << left;
    set(kScrambled);
    LOADSAVEDATA(e());
    expectValues(left == textA ? a : b);
    EXPECT_FALSE(fs::exists(savePath() + ".tmp"));
  }
}

// ---------------------------------------------------------------------------------------------
// The missing save

TEST_F(SaveDataTest, MissingSaveIsRepairedFromTheDefaultAndEndsAfterAKey) {
  game(3, 2, "3 key space\n");
  const std::string fallback = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"wren\"\r\n";
  writeFile(defaultPath(), fallback);
  set(kScrambled);
  const double before = platform->timer();

  EXPECT_EQ(ends(LOADSAVEDATA), 0);
  EXPECT_GE(platform->timer() - before, 2.5) << "ended before the key press at 3 s";
  EXPECT_EQ(save(), fallback);
  expectValues(kScrambled);  // nothing was read: the user relaunches to play from the repair

  auto p = printed();
  const std::vector<std::string> lines = {"SAVE FILE MISSING OR CORRUPT", "resetting to default", "",
                                          "Lantern WILL NOW CLOSE! PLEASE RELAUNCH!"};
  EXPECT_NE(std::search(p.begin(), p.end(), lines.begin(), lines.end()), p.end()) << printedText;
  EXPECT_NE(printedText.find("Press any key to continue"), std::string::npos);

  auto b = logBodies();
  EXPECT_EQ(b.back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
  EXPECT_EQ(countPrefix(b, "SAVEDATA LOADED:"), 0u);
  EXPECT_EQ(countPrefix(b, "==="), 0u);  // no shutdown, no quit marker
}

TEST_F(SaveDataTest, MissingDefaultSaveAtTheRepairIsFatal422) {
  game();
  EXPECT_EQ(ends(LOADSAVEDATA), 1);
  EXPECT_FALSE(fs::exists(savePath()));
  EXPECT_NE(printedText.find("MISSING DEFAULT SAVE FILE - TRY REINSTALL"), std::string::npos);
  auto b = logBodies();
  EXPECT_EQ(count(b, errorLine(422, 8123, "MISSING DEFAULT SAVE FILE - TRY REINSTALL")), 1u);
}

// ---------------------------------------------------------------------------------------------
// The erase

class EraseTest : public SaveDataTest {
 protected:
  const std::string fallback = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"wren\"\r\n";

  void eraseGame() {
    // Every erase tells the user in the text banner and waits for space: a space every second
    // (typing the message takes some of them).
    std::string spaces;
    for (int t = 1; t < 60; ++t) spaces += std::to_string(t) + " key space\n";
    game(3, 2, spaces);
    e().meta.RESX = 320;  // the message fits one row
    e().meta.RESY = 180;
    e().meta.DEFAULTFONTSIZE = 8;
    e().meta.HERTZ = 60;
    e().meta.POCKETHUDANISPEED = 240;
    e().boot.ROS = "lnx";
    writeFile(defaultPath(), fallback);
    // An exit save would write this state over the reset save.
    e().meta.EXITSAVE = 1;
    set({{9, 9, 2, 9, 9, 2, 2, 1, 1, 9}, {1, 1, 1}, {1, 1}, "in memory"});
  }

  std::string backup(const std::string& suffix) const { return dir / ("save/savedata06-15-2024" + suffix + ".old"); }
};

TEST_F(EraseTest, ErasingTwiceOnOneDayGivesTwoBackupsAndTheNumberFillsTheFirstGap) {
  eraseGame();
  const char* saves[] = {"first save", "second save", "third save", "fourth save"};
  const char* names[] = {"", "-1", "-2", "-1"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(saves[k]);
    writeFile(savePath(), saves[k]);
    EXPECT_EQ(ends(ERASESAVEDATA), 0);
    EXPECT_EQ(readFile(backup(names[k])), saves[k]);
    EXPECT_EQ(save(), fallback);
    EXPECT_TRUE(e().quit.saveErased);
    if (k == 2) fs::remove(backup("-1"));  // the next erase takes number 1 again
  }
  EXPECT_EQ(readFile(backup("")), "first save");
  EXPECT_EQ(readFile(backup("-2")), "third save");

  auto b = logBodies();
  EXPECT_EQ(count(b, event("SAVEDATA ERASED:", "save/savedata.ddf")), 4u);
  EXPECT_EQ(count(b, "=== SYSTEM QUIT ==="), 4u);
  EXPECT_EQ(countPrefix(b, "SAVEDATA SAVED:"), 0u);  // the shutdown skipped its exit save
  // No failure in the save data's own steps (locations 8100 to 8499); the shutdown's unloaders
  // log their own on this bare engine.
  EXPECT_EQ(std::count_if(b.begin(), b.end(), [](auto& l) { return l.find("LINE:  8") != std::string::npos; }), 0)
      << log();
}

TEST_F(EraseTest, WithoutASaveTheDefaultBecomesTheSaveAndNothingIsBackedUp) {
  eraseGame();
  EXPECT_EQ(ends(ERASESAVEDATA), 0);
  EXPECT_EQ(save(), fallback);
  EXPECT_FALSE(fs::exists(backup("")));
  EXPECT_EQ(count(logBodies(), event("SAVEDATA ERASED:", "save/savedata.ddf")), 1u);
}

// On a system the engine does not know it has no file commands: the files stay as they are.
TEST_F(EraseTest, OnAnUnknownSystemNothingIsTouched) {
  eraseGame();
  e().boot.ROS = "";
  writeFile(savePath(), "my save");
  EXPECT_EQ(ends(ERASESAVEDATA), 0);
  EXPECT_EQ(save(), "my save");
  EXPECT_FALSE(fs::exists(backup("")));
  EXPECT_TRUE(e().quit.saveErased);
  auto b = logBodies();
  EXPECT_EQ(count(b, event("SAVEDATA ERASED:", "save/savedata.ddf")), 1u);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
}

TEST_F(EraseTest, WithoutADefaultSaveNothingIsTouchedAndTheEndIsFatal422) {
  eraseGame();
  fs::remove(defaultPath());
  writeFile(savePath(), "my save");
  EXPECT_EQ(ends(ERASESAVEDATA), 1);
  EXPECT_EQ(save(), "my save");
  EXPECT_FALSE(fs::exists(backup("")));
  auto b = logBodies();
  EXPECT_EQ(count(b, errorLine(422, 8401, "MISSING DEFAULT SAVE FILE - TRY REINSTALL")), 1u);
  EXPECT_EQ(countPrefix(b, "SAVEDATA ERASED:"), 0u);
}

// A save that the erase cannot read as a save (here one beyond the largest text file the engine
// reads) has no bytes to back up: the guard moves it aside as it stands, standard error names
// where, and the default save takes its place. A backup that cannot be written keeps the save
// as it is, neither deleted nor replaced, and nothing is announced as erased; the engine still
// quits without saving.
TEST_F(EraseTest, ASaveThatCannotBeReadIsMovedAsideAndAFailedBackupKeepsTheSave) {
  eraseGame();
  writeFile(savePath(), "my save");
  fs::resize_file(savePath(), files::kMaxTextBytes + 1);
  EXPECT_EQ(ends(ERASESAVEDATA), 0);
  const std::string aside = dir / "save/savedata06-15-2024-093000.damaged";
  EXPECT_EQ(fs::file_size(aside), files::kMaxTextBytes + 1);
  EXPECT_EQ(save(), fallback);
  EXPECT_FALSE(fs::exists(fs::symlink_status(backup(""))));
  EXPECT_EQ(countPrefix(logBodies(), "SAVEDATA ERASED:"), 1u);
  TearDown();

  // Another run writing its backup under the same temporary name, that never ends (10 s here).
  eraseGame();
  writeFile(savePath(), "my save");
  writeFile(backup("") + ".tmp", "another run's backup");
  const int other = open((backup("") + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  EXPECT_EQ(ends(ERASESAVEDATA), 0);
  close(other);
  EXPECT_EQ(save(), "my save");
  EXPECT_EQ(readFile(backup("") + ".tmp"), "another run's backup");
  EXPECT_FALSE(fs::exists(fs::symlink_status(backup(""))));
  auto b = logBodies();
  EXPECT_EQ(count(b, errorLine(55, 8431, "FILE ALREADY OPEN")), 1u) << log();
  EXPECT_EQ(countPrefix(b, "SAVEDATA ERASED:"), 0u);
  EXPECT_EQ(countPrefix(b, "TEXT BANNER:"), 0u);  // nothing erased, nothing announced
  EXPECT_EQ(countPrefix(b, "SAVEDATA SAVED:"), 0u);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
}

// The erase and the repair put the default save in place by way of the temporary name: a link
// that stands there is removed, never written through, and the file it points to stays as it
// was. A link at the backup's name is never written through either: it takes the name, and the
// backup gets the next one.
TEST_F(EraseTest, TheEraseAndTheRepairNeverWriteThroughALink) {
  for (const char* routine : {"erase", "repair"}) {
    SCOPED_TRACE(routine);
    eraseGame();
    const std::string bait = dir / "bait.txt";
    writeFile(bait, "bait");
    fs::create_symlink(bait, savePath() + ".tmp");
    if (routine == std::string("erase")) {
      writeFile(savePath(), "my save");
      EXPECT_EQ(ends(ERASESAVEDATA), 0);
      EXPECT_EQ(readFile(backup("")), "my save");
    } else {
      EXPECT_EQ(ends(LOADSAVEDATA), 0);
    }
    EXPECT_EQ(readFile(bait), "bait");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(savePath())));
    EXPECT_EQ(save(), fallback);
    TearDown();
  }
  eraseGame();
  writeFile(savePath(), "my save");
  fs::create_symlink(dir / "elsewhere.txt", backup(""));  // a free name to the file test
  EXPECT_EQ(ends(ERASESAVEDATA), 0);
  EXPECT_EQ(readFile(backup("-1")), "my save");
  EXPECT_EQ(save(), fallback);
  EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
  EXPECT_TRUE(fs::is_symlink(backup("")));
  EXPECT_EQ(countPrefix(logBodies(), "SAVEDATA ERASED:"), 1u);
}

// Every file put in place in the save folder is flushed to the disk before its rename, and its
// folder after it, so a power cut leaves the old file or the new one. The backup of an erase is
// flushed before the default save replaces the save it copies, which stands until that rename.
TEST_F(EraseTest, EveryReplacementIsFlushedBeforeItsRenameAndTheFolderAfter) {
  const std::string before = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"before\"\r\n";
  const std::string missing = "(missing)";
  struct Case {
    const char* name;
    void (*routine)(Engine&);
    bool saveMissing;
    const char* target;
    std::string targetBefore;            // the target's content before the rename
    std::vector<std::string> steps;      // step and path, one after the other
  };
  const Case cases[] = {
      // The save a run loaded (a whole one: its load writes nothing), and then changed by playing.
      {"save",
       [](Engine& en) {
         LOADSAVEDATA(en);
         en.pockets.CURRENCY += 1;
         SAVEGAME(en);
       },
       false, "save/savedata.ddf", before,
       {"flush file", "save/savedata.ddf.tmp", "rename", "save/savedata.ddf", "flush folder", "save"}},
      {"default save", [](Engine& en) { WRITEDEFAULTSAVE(en); }, false, "save/defaultsave.ddf", fallback,
       {"flush file", "save/defaultsave.ddf.tmp", "rename", "save/defaultsave.ddf", "flush folder", "save"}},
      {"repair of a missing save", [](Engine& en) { LOADSAVEDATA(en); }, true, "save/savedata.ddf", missing,
       {"flush file", "save/savedata.ddf.tmp", "rename", "save/savedata.ddf", "flush folder", "save"}},
      {"erase", ERASESAVEDATA, false, "save/savedata.ddf", before,
       {"flush file", "save/savedata06-15-2024.old.tmp", "flush folder", "save",
        "flush file", "save/savedata.ddf.tmp", "rename", "save/savedata.ddf", "flush folder", "save"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eraseGame();
    if (!c.saveMissing) writeFile(savePath(), before);
    const std::string target = dir / c.target;
    const auto content = [&](const std::string& path) { return fs::exists(path) ? readFile(path) : missing; };
    struct Seen {
      std::string target;  // the target's content as the step starts
      std::string temp;    // the temporary file's
    };
    std::vector<std::string> steps;
    std::vector<Seen> seen;
    files::setDurableTrace([&](std::string_view step, const std::string& path) {
      steps.push_back(std::string(step));
      steps.push_back(path);
      seen.push_back({content(target), content(target + ".tmp")});
    });
    ends(c.routine);
    files::setDurableTrace(nullptr);

    ASSERT_EQ(steps, c.steps);
    const std::string after = readFile(target);
    EXPECT_NE(after, c.targetBefore);
    // Up to the rename the target is as it was and the whole new file waits beside it; from
    // the folder's flush on, the target is the new file and nothing waits.
    const size_t flushFile = seen.size() - 3, rename = seen.size() - 2, flushFolder = seen.size() - 1;
    for (size_t k : {flushFile, rename}) {
      EXPECT_EQ(seen[k].target, c.targetBefore);
      EXPECT_EQ(seen[k].temp, after);
    }
    EXPECT_EQ(seen[flushFolder].target, after);
    EXPECT_EQ(seen[flushFolder].temp, missing);
    if (c.routine == ERASESAVEDATA) {
      EXPECT_EQ(seen[0].target, before) << "the save stands while its backup is flushed";
      EXPECT_EQ(readFile(backup("")), before);
    }
    TearDown();
  }
}

}  // namespace
}  // namespace gorv::test
