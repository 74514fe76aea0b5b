// The save data through the real binary: the save loaded at start-up and written again by the
// exit save, "-NOSAVE", the erase with its dated backups, and the repair of a missing save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// A copy of the minimal fixture game (two pocket items, two checkpoints, the exit save on),
// run by the real binary on 06-15-2024.
class Game : public GameCopy {
 public:
  Game() : GameCopy(GORV_FIXTURES "/minimal") {}

  std::string save() const { return readFile(path("save/savedata.ddf")); }
  void setSave(const std::string& bytes) const { writeFile(path("save/savedata.ddf"), bytes); }
  std::string fallback() const { return readFile(path("save/defaultsave.ddf")); }
  // The log lines from column 29 on (after the date and the time).
  std::vector<std::string> log() const { return bodies(splitLines(logText(), "\r\n")); }

  RunResult run(const std::string& events, const std::vector<std::string>& args = {}, int maxSeconds = 120) {
    return GameCopy::run(events, args, datedAndPrinted(maxSeconds));
  }
};

// Every value of the save, a model name with a comma among them, is loaded at start-up and
// written back unchanged by the exit save, byte for byte. The engine loop runs one pass before
// it takes the close, so the map origin is one that pass leaves as it is: whole pixels, at the
// centre of the 320 x 180 screen, where the collision pass keeps the main player on a map of
// size 0 (the fixture has no world files).
TEST(SaveData, StartUpLoadsEveryValueAndTheExitSaveWritesThemBack) {
  const std::string saves[] = {
      "3,-12.5,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"Wren, the Bold\"\r\n",
      "-1,1.234568E+07,2,160,90,1,1,1,.1,-3\r\n0\r\n0\r\n1\r\n1\r\n\"\"\r\n",
  };
  for (const std::string& saved : saves) {
    SCOPED_TRACE(saved);
    Game g;
    g.setSave(saved);
    RunResult r = g.run("1 close\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(g.save(), saved);

    auto b = g.log();
    EXPECT_TRUE(inOrder(b, {event("ARRAY VALUES ASSIGNED", ""), event("SAVEDATA LOADED:", "save/savedata.ddf"),
                            event("SAVEDATA STATUS:", "save on exit enabled", " 1 "),
                            event("ENGINE LOOP: ", "active!"), event("SAVEDATA SAVED:", "save/savedata.ddf"),
                            "=== SYSTEM QUIT ==="}));
    for (const auto& l : b) EXPECT_EQ(l.find("LINE:  8"), std::string::npos) << l;
  }
}

// A save in a form of its own (LF line ends, blanks, several items on a line) is rewritten in
// the engine's form by the exit save, unless "-NOSAVE" is given or the exit save is off.
TEST(SaveData, ExitSaveRewritesTheSaveUnlessNoSaveOrTheExitSaveIsOff) {
  const std::string handWritten = "2 , 5,1,0,0,3,2\n.5,.5,0\n1\n0\n0\n1\n\"wren\"\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* exitSave;
    std::string after;
  };
  const Case cases[] = {
      {"exit save", {}, "1", "2,5,1,0,0,3,2,.5,.5,0\r\n1\r\n0\r\n0\r\n1\r\n\"wren\"\r\n"},
      {"-NOSAVE", {"-NOSAVE"}, "1", handWritten},
      {"exit save off", {}, "0", handWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.setLine("data/engine.ddf", 16, c.exitSave);
    g.setSave(handWritten);
    RunResult r = g.run("1 close\n", c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(g.save(), c.after);
    auto b = g.log();
    EXPECT_EQ(count(b, event("SAVEDATA LOADED:", "save/savedata.ddf")), 1u);
    EXPECT_EQ(count(b, event("SAVEDATA SAVED:", "save/savedata.ddf")), c.after == handWritten ? 0u : 1u);
    EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
  }
}

// A run killed while it saved left its temporary file: the next start removes it and plays
// from the save beside it.
TEST(SaveData, StartRemovesTheTemporarySaveThatAKillLeft) {
  Game g;
  const std::string saved = "3,-12.5,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"wren\"\r\n";
  g.setSave(saved);
  writeFile(g.path("save/savedata.ddf.tmp"), "9,9,9,9");
  RunResult r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(g.path("save/savedata.ddf.tmp")));
  EXPECT_EQ(g.save(), saved);
  for (const auto& l : g.log()) EXPECT_EQ(l.find("LINE:  81"), std::string::npos) << l;  // the load's steps
  EXPECT_EQ(count(g.log(), event("SAVEDATA LOADED:", "save/savedata.ddf")), 1u);
}

TEST(SaveData, ErasingTwiceOnOneDayKeepsBothSavesAsDatedBackups) {
  Game g;
  const std::string first = "7,0,2,0,0,2,2,1,1,1\r\n1\r\n0\r\n1\r\n0\r\n\"first\"\r\n";
  const std::string second = "8,0,2,0,0,2,2,1,1,2\r\n1\r\n1\r\n1\r\n1\r\n\"second\"\r\n";
  ASSERT_NE(g.fallback(), first);

  g.setSave(first);
  RunResult r = g.run("8 key space\n", {"-ERASESAVE"});  // the erase's banner waits for space
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(g.path("save/savedata06-15-2024.old")), first);
  EXPECT_EQ(g.save(), g.fallback());

  g.setSave(second);
  r = g.run("8 key space\n", {"-ERASESAVE"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(g.path("save/savedata06-15-2024.old")), first);
  EXPECT_EQ(readFile(g.path("save/savedata06-15-2024-1.old")), second);
  EXPECT_EQ(g.save(), g.fallback());

  auto b = g.log();
  EXPECT_EQ(count(b, event("SAVEDATA ERASED:", "save/savedata.ddf")), 2u);
  EXPECT_EQ(count(b, event("SAVEDATA SAVED:", "save/savedata.ddf")), 0u);
  EXPECT_TRUE(inOrder(b, {event("SAVEDATA ERASED:", "save/savedata.ddf"), "=== SYSTEM QUIT ===",
                          event("SAVEDATA ERASED:", "save/savedata.ddf"), "=== SYSTEM QUIT ==="}));
  EXPECT_EQ(count(b, event("ENGINE LOOP: ", "active!")), 0u);
}

// A missing save: the default save takes its place and the program ends after a key press,
// without the shutdown; the next start plays from the repaired save.
TEST(SaveData, MissingSaveIsRepairedAndTheProgramEndsAfterAKey) {
  Game g;
  fs::remove(g.path("save/savedata.ddf"));

  // No key: the program is still waiting when the virtual time runs out.
  RunResult r = g.run("", {}, 5);
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(g.save(), g.fallback());

  fs::remove(g.path("save/savedata.ddf"));
  r = g.run("2 key space\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(g.save(), g.fallback());

  auto p = g.printed();
  const std::vector<std::string> lines = {"SAVE FILE MISSING OR CORRUPT", "resetting to default", "",
                                          "Fixture WILL NOW CLOSE! PLEASE RELAUNCH!"};
  EXPECT_NE(std::search(p.begin(), p.end(), lines.begin(), lines.end()), p.end());
  EXPECT_NE(std::find(p.begin(), p.end(), "Press any key to continue"), p.end());

  auto b = g.log();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
  EXPECT_EQ(count(b, "=== SYSTEM QUIT ==="), 0u);
  EXPECT_EQ(count(b, event("SAVEDATA LOADED:", "save/savedata.ddf")), 0u);

  r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(count(g.log(), event("SAVEDATA LOADED:", "save/savedata.ddf")), 1u);
}

TEST(SaveData, MissingSaveWithoutADefaultSaveIsFatal422) {
  Game g;
  fs::remove(g.path("save/savedata.ddf"));
  fs::remove(g.path("save/defaultsave.ddf"));
  RunResult r = g.run("1 key space\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_FALSE(fs::exists(g.path("save/savedata.ddf")));

  auto p = g.printed();
  const std::vector<std::string> report = {"ERROR CODE:  422 ", "LINE:  8123 ",
                                           "MISSING DEFAULT SAVE FILE - TRY REINSTALL"};
  EXPECT_NE(std::search(p.begin(), p.end(), report.begin(), report.end()), p.end());
  auto b = g.log();
  EXPECT_EQ(count(b, zoned({"ERROR:  422 ", "LINE:  8123 ", "MISSING DEFAULT SAVE FILE - TRY REINSTALL"})), 1u);
  EXPECT_EQ(b.back(), "=== GURU MEDITATION ===");
}

}  // namespace
