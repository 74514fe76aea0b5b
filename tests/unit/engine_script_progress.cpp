// The commands for saving, loading, checkpoints, utility programs and the end of a speedrun.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/paths.h"
#include "core/boot.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "engine_script_harness.h"
#include "forwarding_device.h"
#include "menus/savedata.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

// The platform's device with the window's visibility and fullscreen changes recorded, put in
// front of the device the platform already has.
class WindowRecorder : public ForwardingDevice {
 public:
  explicit WindowRecorder(std::unique_ptr<Device> inner) : ForwardingDevice(std::move(inner)) {}
  std::vector<std::string> calls;

  void setVisible(bool v) override {
    calls.push_back(v ? "show" : "hide");
    ForwardingDevice::setVisible(v);
  }
  void setFullscreen(bool on) override {
    calls.push_back(on ? "fullscreen" : "windowed");
    ForwardingDevice::setFullscreen(on);
  }
};

class ProgressTest : public ScriptTest {
 protected:
  // Runs one script of the given lines and returns the log.
  std::vector<std::string> runLines(const std::string& lines) {
    script("m1/progress", lines);
    clearLog();
    run("progress");
    return events();
  }

  // The demo's first map and main player, loaded as the start-up does.
  void startDemo() {
    Engine& g = e();
    demoGame();
    g.boot.SETUPBOOT = 1;
    LOADSAVEDATA(g);
    LOADMAINPLAYER(g);
    LOADMAP(g);
    g.boot.SETUPBOOT = 0;
  }

  std::vector<fs::path> speedrunFiles() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().rfind("speedrun - ", 0) == 0) found.push_back(entry.path());
    return found;
  }
};

// ---- checkpoint ----

TEST_F(ProgressTest, CheckpointSetsAndClearsTheFlagNamedByItsNumber) {
  struct Case {
    const char* line;
    int16_t before;               // flag 3 before the line
    int16_t after;                // flag 3 after it
    std::vector<std::string> log; // the lines between the launch and the end
  };
  const std::string on3 = event("CHECKPOINT CHANGE:", "on", 3);
  const std::string off3 = event("CHECKPOINT CHANGE:", "off", 3);
  const std::vector<Case> cases = {
      {"checkpoint 3 on", 0, 1, {on3, event("SCRIPT LINE:", "checkpoint 3 on", 1)}},
      {"checkpoint 3 off", 1, 0, {off3, event("SCRIPT LINE:", "checkpoint 3 off", 1)}},
      // "on" first, then "off": the flag ends clear and both changes are logged.
      {"checkpoint 3 on off", 0, 0, {on3, off3, event("SCRIPT LINE:", "checkpoint 3 on off", 1)}},
      // Neither "on" nor "off": not understood, and the flag stays.
      {"checkpoint 3", 1, 1, {event("INVALID SCRIPT LINE:", "checkpoint 3", 1)}},
      {"checkpoint on", 1, 1, {event("CHECKPOINT CHANGE:", "on"), event("SCRIPT LINE:", "checkpoint on", 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    e().tables.CHECKPOINT.set(e(), 3, c.before);
    std::vector<std::string> log = runLines(std::string(c.line) + "\r\n");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end() - 1), c.log);
    EXPECT_EQ(e().tables.CHECKPOINT.get(e(), 3), c.after);
    EXPECT_EQ(e().script.number, 0);
  }
  // "checkpoint on" names entry 0, which exists but is never saved.
  EXPECT_EQ(e().tables.CHECKPOINT.get(e(), 0), 1);
}

// A number outside the table changes nothing but is logged as if it had been set.
TEST_F(ProgressTest, CheckpointOutsideTheTableIsSubscriptErrorAndStillUnderstood) {
  // Digits split by a blank read as one number: 1, a blank and 3 is 13.
  for (const char* line : {"checkpoint 9 on", "checkpoint -1 on", "checkpoint 1 3 on"}) {
    SCOPED_TRACE(line);
    const std::vector<std::string> log = runLines(std::string(line) + "\r\n");
    EXPECT_EQ(count(errorLine(9, 15102, "SUBSCRIPT OUT OF RANGE")), 1u);
    EXPECT_EQ(count(event("SCRIPT LINE:", line, 1)), 1u);
    EXPECT_EQ(log.size(), 5u);
    for (const int16_t flag : e().tables.CHECKPOINT.entries()) EXPECT_EQ(flag, 0);
  }
}

TEST_F(ProgressTest, ACheckpointSetByAScriptIsSeenByALaterIfcheckpoint) {
  runLines("checkpoint 3 on\r\nifcheckpoint 3\r\nsay never\r\n");
  EXPECT_EQ(e().script.TRIGGERSPOOFA, 1);
  EXPECT_EQ(e().script.TRIGGERSPOOFNAME, "progress-ifcheckpoint");
  EXPECT_EQ(count(event("SCRIPT LINE:", "say never", 3)), 0u);
}

// ---- complete speedrun ----

TEST_F(ProgressTest, CompleteSpeedrunStopsTheClockAndWritesTheResultFile) {
  struct Case {
    float ctime;
    float hours, minutes, seconds;
    const char* file;   // the result file's line
    const char* log;    // the log line's text
  };
  const std::vector<Case> cases = {
      {3725.5f, 1, 2, 5.5f, "1,2,5.5", " 1: 2: 5.5"},
      {3599.5f, 0, 59, 59.5f, "0,59,59.5", " 0: 59: 59.5"},
      {0.25f, 0, 0, 0.25f, "0,0,.25", " 0: 0: .25"},
      {36000, 10, 0, 0, "10,0,0", " 10: 0: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ctime);
    for (const fs::path& p : speedrunFiles()) fs::remove(p);
    e().sw.SPEEDRUN = 1;
    e().clock.CTIME = c.ctime;
    const std::vector<std::string> log = runLines("complete speedrun\r\n");
    EXPECT_EQ(e().sw.SPEEDRUN, 2);
    EXPECT_EQ(e().loop.SPEEDRUNHOUR, c.hours);
    EXPECT_EQ(e().loop.SPEEDRUNMIN, c.minutes);
    EXPECT_EQ(e().loop.SPEEDRUNSEC, c.seconds);
    const std::vector<fs::path> files = speedrunFiles();
    ASSERT_EQ(files.size(), 1u);
    // "speedrun - " + MM-DD-YYYY + "-" + HH:MM:SS + ".txt"
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("speedrun - 06-15-2024-09:", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("speedrun - 06-15-2024-09:30:00.txt").size()) << name;
    EXPECT_EQ(readFile(files[0].string()), std::string(c.file) + "\r\n");
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], event("SPEEDRUN COMPLETE:", c.log));
  }
}

// The result file is made anew at its name, never through a link a game could ship there: the
// file the link points to stays as it was. (Links stand at every name of the minutes around the
// run's clock.)
TEST_F(ProgressTest, TheSpeedrunResultIsNeverWrittenThroughALink) {
  writeFile(dir / "bait.txt", "bait");
  for (int minute = 29; minute <= 32; ++minute)
    for (int second = 0; second < 60; ++second) {
      char name[64];
      std::snprintf(name, sizeof name, "speedrun - 06-15-2024-09:%02d:%02d.txt", minute, second);
      fs::create_symlink(dir / "bait.txt", dir / name);
    }
  e().sw.SPEEDRUN = 1;
  e().clock.CTIME = 61;
  runLines("complete speedrun\r\n");
  EXPECT_EQ(readFile(dir / "bait.txt"), "bait");
  std::vector<fs::path> written;
  for (const fs::path& p : speedrunFiles())
    if (fs::is_regular_file(fs::symlink_status(p))) written.push_back(p);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(readFile(written[0].string()), "0,1,1\r\n");
}

TEST_F(ProgressTest, CompleteSpeedrunWithoutARunningClockOnlySaysSo) {
  // Off, and completed already: the second of two lines finds the run completed.
  e().sw.SPEEDRUN = 0;
  runLines("complete speedrun\r\n");
  EXPECT_EQ(count(event("SPEEDRUN MODE NOT ACTIVE!", "")), 1u);
  EXPECT_EQ(e().sw.SPEEDRUN, 0);
  EXPECT_TRUE(speedrunFiles().empty());

  e().sw.SPEEDRUN = 1;
  e().clock.CTIME = 61;
  const std::vector<std::string> log = runLines("complete speedrun\r\ncomplete speedrun\r\n");
  EXPECT_EQ(count(event("SPEEDRUN MODE NOT ACTIVE!", "")), 1u);
  EXPECT_EQ(count(event("SCRIPT LINE:", "complete speedrun", 2)), 1u);
  EXPECT_EQ(speedrunFiles().size(), 1u);
  EXPECT_EQ(e().loop.SPEEDRUNMIN, 1);
}

// ---- savegame ----

TEST_F(ProgressTest, SavegameWritesTheSaveUnlessSavingIsOff) {
  Engine& g = e();
  g.meta.SLOC = "saves/";
  fs::create_directories(dir.path() / "saves");
  const fs::path save = dir.path() / "saves/savedata.ddf";
  for (const float nosave : {1.0f, 0.0f}) {
    SCOPED_TRACE(nosave);
    g.sw.NOSAVE = nosave;
    g.world.MAPNO = 3;
    const std::vector<std::string> log = runLines("savegame\r\n");
    EXPECT_EQ(count(event("SCRIPT LINE:", "savegame", 1)), 1u);
    EXPECT_EQ(fs::exists(save), nosave == 0);
  }
  EXPECT_EQ(readFile(save.string()).rfind("3,", 0), 0u);
}

// ---- run ----

class RunTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    auto recorder = std::make_unique<WindowRecorder>(std::move(platform->device));
    window = recorder.get();
    platform->device = std::move(recorder);
    Engine& g = e();
    g.boot.ROS = "lnx";
    g.meta.DLOC = "data/";
    g.meta.SLOC = "saves/";
    writeFile(dir / "saves/savedata.ddf", "as saved\r\n");
    // The program records what it found and where it ran.
    writeFile(dir / "data/utility/tool_linux",
              "#!/bin/sh\ncp data/utility/savedata.ddf seen.ddf\npwd -P > where.txt\n");
    fs::permissions(dir.path() / "data/utility/tool_linux", fs::perms::owner_read | fs::perms::owner_write);
  }
  WindowRecorder* window = nullptr;
};

TEST_F(RunTest, RunHandsTheProgramACopyOfTheSaveAndRestoresTheWindow) {
  struct Case {
    float exitSave;
    float screenMode;
    const char* seen;   // the copy the program found (first bytes)
    std::vector<std::string> window;
  };
  const std::vector<Case> cases = {
      // Without the exit save, the copy is the save as last written, not the current state.
      {0, 2, "as saved\r\n", {"hide", "show"}},
      {1, 2, "7,", {"hide", "show"}},
      // Fullscreen is left for the program and taken again after it.
      {0, 1, "as saved\r\n", {"windowed", "fullscreen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exitSave) + " " + std::to_string(c.screenMode));
    Engine& g = e();
    writeFile(dir / "saves/savedata.ddf", "as saved\r\n");
    fs::remove(dir.path() / "seen.ddf");
    g.meta.EXITSAVE = c.exitSave;
    g.display.SCREENMODE = c.screenMode;
    g.world.MAPNO = 7;
    platform->device->setFullscreen(c.screenMode == 1);
    window->calls.clear();
    g.p.text.setColours(gfx::rgba(1, 2, 3, 255), gfx::rgba(4, 5, 6, 255));

    const std::vector<std::string> log = runLines("run tool\r\n");
    EXPECT_EQ(readFile(dir / "seen.ddf").substr(0, std::string(c.seen).size()), c.seen);
    EXPECT_EQ(readFile(dir / "where.txt"), fs::canonical(dir.path()).string() + "\n");
    EXPECT_EQ(window->calls, c.window);
    EXPECT_FALSE(fs::exists(dir.path() / "data/utility/savedata.ddf"));
    EXPECT_NE(fs::status(dir.path() / "data/utility/tool_linux").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(g.p.text.textColour(), 0u);
    EXPECT_EQ(g.p.text.backgroundColour(), 0u);
    // The exit save adds the save's own line between the two.
    ASSERT_EQ(log.size(), c.exitSave == 1 ? 6u : 5u);
    EXPECT_EQ(log[1], event("EXTERNAL APP:", "Attempting to run tool..."));
    EXPECT_EQ(log[log.size() - 3], event("EXTERNAL APP:", "tool closed!"));
    EXPECT_EQ(log[log.size() - 2], event("SCRIPT LINE:", "run tool", 1));
  }
}

// The copy the program gets is made anew at its name: a link that a game ships there is
// removed, never written through, and the file it points to stays as it was.
TEST_F(RunTest, TheProgramsCopyIsNeverWrittenThroughALink) {
  e().display.SCREENMODE = 2;
  writeFile(dir / "bait.txt", "bait");
  fs::create_symlink(dir / "bait.txt", dir / "data/utility/savedata.ddf");
  runLines("run tool\r\n");
  EXPECT_EQ(readFile(dir / "bait.txt"), "bait");
  EXPECT_EQ(readFile(dir / "seen.ddf"), "as saved\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "data/utility/savedata.ddf")));
}

// A program the game does not have fails inside the system; the engine goes on as usual.
TEST_F(RunTest, RunOfAMissingProgramLogsBothLinesAndGoesOn) {
  e().display.SCREENMODE = 2;
  const std::vector<std::string> log = runLines("run nothing here\r\ncheckpoint 1 on\r\n");
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[1], event("EXTERNAL APP:", "Attempting to run nothing here..."));
  EXPECT_EQ(log[2], event("EXTERNAL APP:", "nothing here closed!"));
  EXPECT_EQ(log[3], event("SCRIPT LINE:", "run nothing here", 1));
  EXPECT_EQ(window->calls, (std::vector<std::string>{"hide", "show"}));
  EXPECT_FALSE(fs::exists(dir.path() / "data/utility/savedata.ddf"));
  EXPECT_EQ(e().tables.CHECKPOINT.get(e(), 1), 1);
}

// ---- loadgame ----

TEST_F(ProgressTest, LoadgameRestoresTheSaveAndReloadsThePlayerThenTheMap) {
  Engine& g = e();
  startDemo();
  const float posX = g.world.POSX, posY = g.world.POSY;
  // Moving around after the save.
  g.world.POSX = posX + 40;
  g.world.POSY = posY - 12;
  g.world.DIRECTION = 3;
  g.tables.CHECKPOINT.set(g, 1, 1);
  g.pockets.CURRENCY = 99;

  script("m1/progress", "loadgame\r\n");
  clearLog();
  run("progress");
  EXPECT_EQ(g.world.POSX, posX);
  EXPECT_EQ(g.world.POSY, posY);
  EXPECT_EQ(g.world.DIRECTION, 2);
  EXPECT_EQ(g.pockets.CURRENCY, 0);
  EXPECT_EQ(g.tables.CHECKPOINT.get(g, 1), 0);
  EXPECT_EQ(g.world.MAPNO, 1);
  EXPECT_GT(g.world.MAPA, 0);

  // The main player is unloaded and loaded before the map, and the line counts as understood.
  std::vector<std::string> order;
  for (const std::string& l : events()) {
    for (const char* title : {"MAIN PLAYER UNLOADED:", "MAIN PLAYER LOADED: ", "MAP UNLOADED:", "MAP LOADED: ", "SCRIPT LINE:"})
      if (l.rfind(title, 0) == 0 && (order.empty() || order.back() != title)) order.push_back(title);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"MAIN PLAYER UNLOADED:", "MAIN PLAYER LOADED: ", "MAP UNLOADED:",
                                             "MAP LOADED: ", "SCRIPT LINE:"}));

  // Saved on map 1, gone on to map 2: loading brings map 1 back with live frames, although the
  // map loader by itself does nothing for the number of the map the player came from.
  const std::string firstMap = g.world.MAPNAME;
  script("m1/onward", "map 2\r\n");
  run("onward");
  ASSERT_EQ(g.world.MAPNO, 2);
  ASSERT_EQ(g.world.OLDMAPNO, 1);
  script("m2/progress", "loadgame\r\n");
  run("progress");
  EXPECT_EQ(g.world.MAPNO, 1);
  EXPECT_EQ(g.world.MAPNAME, firstMap);
  EXPECT_TRUE(g.p.images.live(int(g.world.MAPA)));
  EXPECT_TRUE(g.p.images.live(int(g.world.MAPB)));
  EXPECT_TRUE(g.p.images.live(int(g.world.MPF)));
}

// loadgame reads a damaged save as the load always does, and keeps a copy of its bytes first:
// the next save would write what was read over it. The line counts as done.
TEST_F(ProgressTest, LoadgameKeepsADamagedSaveBeforeItReadsIt) {
  Engine& g = e();
  startDemo();
  const fs::path folder = dir.path() / files::fixPath(g.meta.SLOC);
  std::string cut = readFile((folder / "savedata.ddf").string());
  cut.resize(cut.rfind('"', cut.size() - 4));  // the model's line cut short
  writeFile((folder / "savedata.ddf").string(), cut);

  script("m1/progress", "loadgame\r\n");
  clearLog();
  run("progress");
  std::vector<std::string> kept;
  for (const auto& f : fs::directory_iterator(folder))
    if (f.path().extension() == ".damaged") kept.push_back(readFile(f.path().string()));
  EXPECT_EQ(kept, std::vector<std::string>{cut});
  EXPECT_EQ(count(event("SCRIPT LINE:", "loadgame", 1)), 1u);
}

}  // namespace
}  // namespace gorv::test
