// The real binary walks the main player through the headless backend: the minimal fixture with
// the demo's main player and crate, and a map of its own (400 x 300, a crate above the start,
// a trigger zone along the bottom edge). The engine loop starts about 4 virtual seconds in and
// its fade-in ends about a second later, so every hold starts at 6 s. Where the main player
// ended up is read from the save that the shutdown writes (the fixture's exit save is on).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

std::vector<std::string> titled(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(title, 0) == 0) out.push_back(l);
  return out;
}

// The save's first line: MAPNO, CURRENCY, SCREENMODE, POSX, POSY, DIRECTION, ...
std::vector<std::string> saveNumbers(const std::string& save) {
  return splitLines(save.substr(0, save.find("\r\n")), ",");
}

class MovementWalk : public ::testing::Test, protected GameCopy {
 protected:
  void SetUp() override {
    copy(GORV_FIXTURES "/minimal");
    gorv::test::copyTree(GORV_SOURCE_DIR "/demo/players/Wren", home() + "/players/Wren");  // 16 x 24
    setLine("save/savedata.ddf", 6, "\"Wren\"");
    gorv::test::copyTree(GORV_SOURCE_DIR "/demo/objects/crate", home() + "/objects/crate");  // 16 x 16, step 8
    fs::create_directories(home() + "/maps/m1");
    for (const char* f : {"map1a.png", "map1b.png"})
      fs::copy_file(std::string(GORV_SOURCE_DIR "/demo/maps/m1/") + f, home() + "/maps/m1/" + f);

    // The header, then every slot of the fixture's capacities (4 objects, 4 characters,
    // 4 triggers). The screen is 320 x 180, so the main player's box is 152..168 across and
    // 78..102 down, and with the origin at (0, 0) the crate lies right above it.
    std::vector<std::string> items = {"Walk Test", "", "0", "400", "300", "1", "0", "1"};
    const std::vector<std::string> crate = {"crate", "152", "40"};
    items.insert(items.end(), crate.begin(), crate.end());
    for (int i = 0; i < 3; ++i) items.insert(items.end(), {"", "0", "0"});
    for (int i = 0; i < 4; ++i) items.insert(items.end(), {"", "0", "0", "0", "0", "0", "2"});
    const std::vector<std::string> dock = {"dock", "0", "280", "400", "300"};
    items.insert(items.end(), dock.begin(), dock.end());
    for (int i = 0; i < 3; ++i) items.insert(items.end(), {"", "0", "0", "0", "0"});
    std::string map;
    for (const auto& i : items) map += i + "\r\n";
    writeFile(home() + "/maps/m1/map1.ddf", map);
    writeFile(home() + "/scripts/m1/crate.gsx", "hello crate\r\n");
    writeFile(home() + "/scripts/m1/dock.gsx", "hello dock\r\n");
  }

  // Replaces line n (from 1) of data/engine.ddf.
  void metadata(int n, const std::string& value) { setLine("data/engine.ddf", size_t(n), value); }

  std::vector<std::string> run(const std::string& events) {
    std::vector<std::string> log = runToLog(events, {}, {"GORV_MAX_SECONDS=60"});
    save = saveNumbers(readFile(home() + "/save/savedata.ddf"));
    return log;
  }

  std::vector<std::string> save;
};

// One second of the right arrow at 60 frames a second: about 60 steps of PACE 1, and nothing
// was bumped into.
TEST_F(MovementWalk, HoldingRightForASecondMovesTheMapOnePacePerFrame) {
  const auto log = run("6 hold right 1\n8 close\n");
  ASSERT_GE(save.size(), 6u);
  const int moved = -std::stoi(save[3]);
  EXPECT_GE(moved, 58);
  EXPECT_LE(moved, 62);
  EXPECT_EQ(save[4], "0");
  EXPECT_EQ(save[5], "3");
  EXPECT_TRUE(titled(log, "COLLISION CONFLICT:").empty());
}

// The right control switched off in the metadata: the arrow does nothing.
TEST_F(MovementWalk, AnArrowSwitchedOffDoesNotWalk) {
  metadata(21, "0");  // RCONTROL
  run("6 hold right 1\n8 close\n");
  ASSERT_GE(save.size(), 6u);
  EXPECT_EQ(save[3], "0");
  EXPECT_EQ(save[5], "2");
}

// Walking left off the map: the origin stops at the main player's left edge, L = 152, and
// the clamp is logged once however long the arrow is held.
TEST_F(MovementWalk, WalkingToTheMapsEdgeStopsThere) {
  const auto log = run("6 hold left 5\n12 close\n");
  ASSERT_GE(save.size(), 6u);
  EXPECT_EQ(save[3], "152");
  EXPECT_EQ(save[5], "4");
  EXPECT_EQ(titled(log, "COLLISION CONFLICT:"), std::vector<std::string>{event("COLLISION CONFLICT:", "X 152 TO X 152")});
}

// A PACE near the largest float (a malformed metadata value) throws the map far off the
// screen in one step; the map edges bring it back the same frame, and the game goes on.
TEST_F(MovementWalk, AHugePaceStopsAtTheMapsEdges) {
  metadata(29, "3E+38");  // PACE
  const auto log = run("6 hold right 0.5\n7 hold up 0.5\n9 close\n");
  ASSERT_GE(save.size(), 6u);
  EXPECT_EQ(save[3], "-232");  // R - MAPX: the main player's right edge at the map's
  EXPECT_EQ(save[4], "78");    // T: its top at the map's top
  EXPECT_EQ(save[5], "1");
}

// Walking up into the crate: blocked where its base meets the feet line, logged once; then
// space runs the crate's script.
TEST_F(MovementWalk, WalkingIntoAnObjectStaysBlockedAndSpaceInteractsWithIt) {
  const auto log = run("6 hold up 2\n9 key space\n10 close\n");
  ASSERT_GE(save.size(), 6u);
  EXPECT_EQ(save[3], "0");
  EXPECT_EQ(save[4], "45");
  EXPECT_EQ(save[5], "1");
  EXPECT_EQ(titled(log, "COLLISION CONFLICT:"), std::vector<std::string>{event("COLLISION CONFLICT:", "Y 46 TO Y 45")});
  const auto conflict = std::find(log.begin(), log.end(), event("COLLISION CONFLICT:", "Y 46 TO Y 45"));
  const auto launched = std::find(log.begin(), log.end(), event("SCRIPT LAUNCHED:", "crate"));
  EXPECT_NE(launched, log.end());
  EXPECT_LT(conflict, launched);
  EXPECT_EQ(titled(log, "SCRIPT LAUNCHED:").size(), 1u);
}

// Walking down into the zone along the bottom edge: the trigger is marked and logged, and its
// script runs after the frame, again in every pass spent standing in the zone.
TEST_F(MovementWalk, WalkingIntoATriggerZoneRunsItsScript) {
  const auto log = run("6 hold down 5\n12 close\n");
  ASSERT_GE(save.size(), 6u);
  EXPECT_EQ(save[4], "-198");  // the feet line at the map's bottom edge
  EXPECT_EQ(save[5], "2");
  const auto active = titled(log, "TRIGGER ACVTIVE:");
  ASSERT_FALSE(active.empty());
  EXPECT_EQ(active.front(), event("TRIGGER ACVTIVE:", "dock"));
  const auto first = std::find(log.begin(), log.end(), event("TRIGGER ACVTIVE:", "dock"));
  ASSERT_LT(first + 1, log.end());
  EXPECT_EQ(*(first + 1), event("SCRIPT LAUNCHED:", "dock"));
  EXPECT_EQ(titled(log, "SCRIPT LAUNCHED:").size(), active.size());
  EXPECT_GT(active.size(), 100u);
}

}  // namespace
