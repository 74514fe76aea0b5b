// The save data: the file format, loading and saving every value, short and out-of-step files,
// the repair of a missing save, the erase with its dated backups, saves that fail part-way, and
// saves that survive a kill or a power cut.
#include <gtest/gtest.h>
#include <signal.h>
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
#include "platform/files/durable.h"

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
    e().world.POCKETITEM.create(e(), pockets);
    e().world.CHECKPOINT.create(e(), checkpoints);
  }

  std::string savePath() const { return dir / "save/savedata.ddf"; }
  std::string defaultPath() const { return dir / "save/defaultsave.ddf"; }
  std::string save() const { return readFile(savePath()); }

  std::vector<float*> numbers() {
    Engine& g = e();
    return {&g.save.MAPNO,  &g.save.CURRENCY,  &g.display.SCREENMODE, &g.save.POSX,   &g.save.POSY,
            &g.save.DIRECTION, &g.settings.SOUNDMODE, &g.audio.MUSICVOL, &g.audio.SFXVOL, &g.save.POCKETCARRY};
  }

  void set(const Values& v) {
    auto n = numbers();
    for (int i = 0; i < 10; ++i) *n[i] = v.numbers[i];
    for (size_t k = 0; k < v.pockets.size(); ++k) e().world.POCKETITEM.set(e(), double(k + 1), v.pockets[k]);
    for (size_t k = 0; k < v.checkpoints.size(); ++k) e().world.CHECKPOINT.set(e(), double(k + 1), v.checkpoints[k]);
    e().save.MPLAYERMODEL = v.model;
  }

  void expectValues(const Values& v) {
    auto n = numbers();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*n[i], v.numbers[i]) << "number " << i + 1;
    for (size_t k = 0; k < v.pockets.size(); ++k)
      EXPECT_EQ(e().world.POCKETITEM.get(e(), double(k + 1)), v.pockets[k]) << "pocket " << k + 1;
    for (size_t k = 0; k < v.checkpoints.size(); ++k)
      EXPECT_EQ(e().world.CHECKPOINT.get(e(), double(k + 1)), v.checkpoints[k]) << "checkpoint " << k + 1;
    EXPECT_EQ(e().save.MPLAYERMODEL, v.model);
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

// Only the order of the items matters: line ends and commas both end an item, blanks around
// items are dropped, and a quoted model keeps its comma.
TEST_F(SaveDataTest, ReadsItemsWhateverTheirLines) {
  game();
  writeFile(savePath(), "2 , 5,1\n-4,0 ,3,2,.5\r.25,7,1,2\n0,1,0\n\"a,b\" junk\nignored\n");
  LOADSAVEDATA(e());
  expectValues({{2, 5, 1, -4, 0, 3, 2, .5f, .25f, 7}, {1, 2, 0}, {1, 0}, "a,b"});
  EXPECT_EQ(countPrefix(logBodies(), "ERROR:"), 0u);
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
  EXPECT_EQ(e().save.MAPNO, 7);
  EXPECT_EQ(e().save.CURRENCY, 0);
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
// A save that fails part-way

// The save is written under a temporary name and renamed over the old one only when complete:
// a temporary file that cannot be made, or a disk that fills while writing, leaves the old save.
TEST_F(SaveDataTest, FailedSaveLeavesThePreviousSaveIntact) {
  struct Case {
    const char* name;
    void (*block)(const std::string& temp);
    int code;
    bool tempRemains;  // what blocked the temporary name is not the engine's to remove
  };
  const Case cases[] = {
      {"the temporary name is taken by a folder",
       [](const std::string& temp) {
         fs::create_directories(temp);
         writeFile(temp + "/inside", "x");
       },
       75, true},
      {"the disk fills while writing",
       [](const std::string& temp) { fs::create_symlink("/dev/full", temp); }, 61, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    const std::string previous = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\"previous\"\r\n";
    writeFile(savePath(), previous);
    c.block(savePath() + ".tmp");
    set({{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {1, 1, 1}, {1, 1}, "newer"});
    SAVEGAME(e());

    EXPECT_EQ(save(), previous);
    auto b = logBodies();
    EXPECT_EQ(countPrefix(b, "SAVEDATA SAVED:"), 0u);
    EXPECT_EQ(countPrefix(b, "ERROR:  " + std::to_string(c.code) + " "), 1u);
    EXPECT_EQ(fs::exists(fs::symlink_status(savePath() + ".tmp")), c.tempRemains);
    TearDown();
  }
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
    EXPECT_EQ(e().save.MPLAYERMODEL, model);  // what the running game holds is not changed
    TearDown();
  }
}

// ---------------------------------------------------------------------------------------------
// Saves that survive a kill or a power cut

// A kill between the creation of the temporary file and its rename leaves the temporary file:
// the next load or save removes it (a folder of that name is not the engine's and stays), and
// the save it stood beside is what counts.
TEST_F(SaveDataTest, TemporaryFilesLeftByAKillGoAtTheNextLoadOrSave) {
  const std::string kept = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n1\r\n0\r\n1\r\n0\r\n\"kept\"\r\n";
  struct Case {
    const char* name;
    void (*routine)(Engine&);
  };
  for (const Case& c : {Case{"load", LOADSAVEDATA}, Case{"save", [](Engine& en) { SAVEGAME(en); }},
                        Case{"default save", [](Engine& en) { WRITEDEFAULTSAVE(en); }}}) {
    SCOPED_TRACE(c.name);
    game();
    writeFile(savePath(), kept);
    writeFile(savePath() + ".tmp", "9,9,9");  // cut short by the kill
    writeFile(defaultPath() + ".tmp", "");
    c.routine(e());
    EXPECT_FALSE(fs::exists(savePath() + ".tmp"));
    EXPECT_FALSE(fs::exists(defaultPath() + ".tmp"));
    if (c.routine == LOADSAVEDATA) expectValues({{1, 0, 2, 0, 0, 2, 2, .8f, .8f, 0}, {0, 1, 0}, {1, 0}, "kept"});
    EXPECT_EQ(countPrefix(logBodies(), "ERROR:"), 0u) << log();
    TearDown();
  }
  game();
  writeFile(savePath(), kept);
  fs::create_directories(savePath() + ".tmp");
  LOADSAVEDATA(e());
  EXPECT_TRUE(fs::is_directory(savePath() + ".tmp"));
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
    EXPECT_EQ(e().quit.TEMP82, 1);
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
  EXPECT_EQ(e().quit.TEMP82, 1);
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

// A backup that cannot be made (here a folder stands under the backup's name) must not cost
// the save: it is neither deleted nor replaced, and the engine still quits without saving.
TEST_F(EraseTest, FailedBackupCopyLeavesTheSaveInPlace) {
  eraseGame();
  writeFile(savePath(), "my save");
  fs::create_directories(backup(""));
  EXPECT_EQ(ends(ERASESAVEDATA), 0);
  EXPECT_EQ(save(), "my save");
  EXPECT_TRUE(fs::is_directory(backup("")));
  auto b = logBodies();
  EXPECT_EQ(count(b, errorLine(64, 8431, "BAD FILE NAME")), 1u) << log();
  EXPECT_EQ(countPrefix(b, "SAVEDATA ERASED:"), 0u);
  EXPECT_EQ(countPrefix(b, "TEXT BANNER:"), 0u);  // nothing erased, nothing announced
  EXPECT_EQ(countPrefix(b, "SAVEDATA SAVED:"), 0u);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
}

TEST_F(EraseTest, BackupNameTakesTheFirstFreeNumber) {
  game();
  EXPECT_EQ(backupName(e(), "12-31-2025"), "save/savedata12-31-2025.old");
  writeFile(dir / "save/savedata12-31-2025.old", "");
  writeFile(dir / "save/savedata12-31-2025-1.old", "");
  writeFile(dir / "save/savedata12-31-2025-3.old", "");
  EXPECT_EQ(backupName(e(), "12-31-2025"), "save/savedata12-31-2025-2.old");
  EXPECT_EQ(e().save.backupNumber, 2);
  EXPECT_TRUE(e().save.backupFound);
}

// Every file put in place in the save folder is flushed to the disk before its rename, and its
// folder after it, so a power cut leaves the old file or the new one. The backup of an erase is
// flushed before the save it copies is deleted.
TEST_F(EraseTest, EveryReplacementIsFlushedBeforeItsRenameAndTheFolderAfter) {
  const std::string before = "before";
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
      {"save", [](Engine& en) { SAVEGAME(en); }, false, "save/savedata.ddf", before,
       {"flush file", "save/savedata.ddf.tmp", "rename", "save/savedata.ddf", "flush folder", "save"}},
      {"default save", [](Engine& en) { WRITEDEFAULTSAVE(en); }, false, "save/defaultsave.ddf", fallback,
       {"flush file", "save/defaultsave.ddf.tmp", "rename", "save/defaultsave.ddf", "flush folder", "save"}},
      {"repair of a missing save", LOADSAVEDATA, true, "save/savedata.ddf", missing,
       {"flush file", "save/savedata.ddf.tmp", "rename", "save/savedata.ddf", "flush folder", "save"}},
      {"erase", ERASESAVEDATA, false, "save/savedata.ddf", missing,
       {"flush file", "save/savedata06-15-2024.old", "flush folder", "save",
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
      EXPECT_EQ(seen[0].target, before) << "the save is deleted only after its backup was flushed";
      EXPECT_EQ(readFile(backup("")), before);
    }
    TearDown();
  }
}

}  // namespace
}  // namespace gorv::test
