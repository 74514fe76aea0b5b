// The play keys: walking by held arrows with the control switches, the two-key stop, the idle
// second, the footstep counters, space, "Q" and the map's own music, on the small map of the
// movement harness with held keys from the headless input script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine_movement_harness.h"
#include "game/keys.h"

namespace gorv::test {
namespace {

class KeysTest : public MovementTest {};

// One second of a held right arrow at 60 frames a second: every pass that steps moves the map
// origin exactly one PACE to the left, and the walking frame changes every FOOTPACE passes,
// walking or not. On release the main player stands and its idle second is set.
TEST_F(KeysTest, HoldingRightForOneSecondStepsOncePerPassWithAlternatingFeet) {
  game("0.5 hold right 1\n");
  Engine& g = e();
  std::vector<float> posx{g.world.POSX};
  std::vector<float> feet;
  float walkingWhileStepping = 1;
  float idleAtRelease = -1;
  for (int i = 0; i < 150; ++i) {
    const float clockBefore = g.clock.CTIME;  // the play keys come before the tick
    pass();
    if (g.world.POSX != posx.back()) walkingWhileStepping = std::min(walkingWhileStepping, g.world.MPWALKING);
    if (g.world.POSX == posx.back() && posx.size() > 1 && posx[posx.size() - 2] != posx.back() && idleAtRelease < 0)
      idleAtRelease = std::floor(clockBefore) + g.meta.PLAYERIDLE;
    posx.push_back(g.world.POSX);
    feet.push_back(g.world.MPFOOT);
  }

  int steps = 0;
  for (size_t i = 1; i < posx.size(); ++i) {
    if (posx[i] == posx[i - 1]) continue;
    EXPECT_EQ(posx[i], posx[i - 1] - 2) << "pass " << i;
    ++steps;
  }
  EXPECT_GE(steps, 59);
  EXPECT_LE(steps, 61);
  EXPECT_EQ(g.world.POSX, -100 - 2 * steps);
  EXPECT_EQ(g.world.DIRECTION, 3);
  EXPECT_EQ(walkingWhileStepping, 1);
  EXPECT_EQ(g.world.OPOSX, g.world.POSX + 2);

  // Runs of one foot: every run between two changes lasts FOOTPACE passes.
  std::vector<int> runs{1};
  for (size_t i = 1; i < feet.size(); ++i) {
    if (feet[i] == feet[i - 1]) {
      ++runs.back();
    } else {
      EXPECT_EQ(feet[i], 3 - feet[i - 1]);
      runs.push_back(1);
    }
  }
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 5) << "run " << i;

  // Released: standing, idle from the whole second of the release plus PLAYERIDLE.
  EXPECT_EQ(g.world.MPWALKING, 0);
  EXPECT_EQ(g.world.MPIDLE, idleAtRelease);
  EXPECT_GT(g.world.MPIDLE, 0);
}

// One pass with the given arrows held from the start, from a main player that walked right
// (walking, facing right, a target selected).
struct ControlCase {
  const char* name;
  std::vector<const char*> held;
  float controls[4];  // UCONTROL, DCONTROL, RCONTROL, LCONTROL
  float dx, dy, direction, walking, footLoop;
};

TEST_F(KeysTest, ArrowsStepOnlyAloneAndWithTheirControlSwitchAtExactlyOne) {
  const ControlCase cases[] = {
      {"up", {"up"}, {1, 1, 1, 1}, 0, 2, 1, 1, 3},
      {"down", {"down"}, {1, 1, 1, 1}, 0, -2, 2, 1, 3},
      {"right", {"right"}, {1, 1, 1, 1}, -2, 0, 3, 1, 3},
      {"left", {"left"}, {1, 1, 1, 1}, 2, 0, 4, 1, 3},
      // Switched off (or anything but 1): no step, and the walking state stays as it was.
      {"up switched off", {"up"}, {0, 1, 1, 1}, 0, 0, 3, 1, 3},
      {"up switch at 2", {"up"}, {2, 1, 1, 1}, 0, 0, 3, 1, 3},
      {"left switch at -1", {"left"}, {1, 1, 1, -1}, 0, 0, 3, 1, 3},
      // Two arrows: no step, standing, the walking frame counter restarted, facing unchanged.
      {"up and right", {"up", "right"}, {1, 1, 1, 1}, 0, 0, 3, 0, 0},
      {"down and left", {"down", "left"}, {1, 1, 1, 1}, 0, 0, 3, 0, 0},
      {"up and down", {"up", "down"}, {1, 1, 1, 1}, 0, 0, 3, 0, 0},
      {"two with one switched off", {"up", "right"}, {1, 1, 0, 1}, 0, 0, 3, 0, 0},
      {"three", {"up", "left", "down"}, {1, 1, 1, 1}, 0, 0, 3, 0, 0},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input;
    for (const char* k : c.held) input += std::string("0 hold ") + k + " 5\n";
    game(input);
    Engine& g = e();
    g.meta.UCONTROL = c.controls[0];
    g.meta.DCONTROL = c.controls[1];
    g.meta.RCONTROL = c.controls[2];
    g.meta.LCONTROL = c.controls[3];
    g.world.DIRECTION = 3;
    g.world.MPWALKING = 1;
    g.world.MPFOOTLOOP = 3;
    g.world.MPIDLE = 7;
    g.script.SELECTOBJECT = "Barrel";
    g.script.OBJECTTYPE = "OBJ";
    g.p.wait(0.01);  // the holds are pressed at time 0

    HANDLEGAMEKEYS(g);
    EXPECT_EQ(g.world.POSX, -100 + c.dx);
    EXPECT_EQ(g.world.POSY, -50 + c.dy);
    EXPECT_EQ(g.world.DIRECTION, c.direction);
    EXPECT_EQ(g.world.MPWALKING, c.walking);
    EXPECT_EQ(g.world.MPFOOTLOOP, c.footLoop);
    EXPECT_EQ(g.world.MPIDLE, 7);  // neither a step nor two arrows touch the idle second
    EXPECT_EQ(g.move.DIAGONALMOVE, 0);
    const bool stepped = c.dx != 0 || c.dy != 0;
    EXPECT_EQ(g.script.SELECTOBJECT, stepped ? "" : "Barrel");
    EXPECT_EQ(g.script.OBJECTTYPE, stepped ? "" : "OBJ");
    if (c.dx != 0) {
      EXPECT_EQ(g.world.OPOSX, -100);
    }
    if (c.dy != 0) {
      EXPECT_EQ(g.world.OPOSY, -50);
    }
    TearDown();
  }
}

TEST_F(KeysTest, WhileAScriptRunsArrowsAndKeysDoNothing) {
  game("0 hold right 5\n");
  Engine& g = e();
  g.p.wait(0.01);
  g.script.SCRIPTRUN = 1;
  g.world.MPWALKING = 1;  // walking when the script started: it keeps running in place
  g.script.SELECTOBJECT = "Barrel";
  for (const char* key : {"Q", "I", " ", ""}) {
    g.loop.frameKey = key;
    HANDLEGAMEKEYS(g);
  }
  EXPECT_EQ(g.world.POSX, -100);
  EXPECT_EQ(g.world.MPWALKING, 1);
  EXPECT_EQ(g.boot.MENU, "");
  EXPECT_TRUE(events().empty());  // no interaction either
}

TEST_F(KeysTest, StoppingAWalkSetsTheIdleSecondOnceAndStandingLeavesIt) {
  game();
  Engine& g = e();
  g.clock.CTIME = 12.75f;
  g.meta.PLAYERIDLE = 4;

  // Never walked: standing changes nothing (the idle pair shows from the first frame).
  HANDLEGAMEKEYS(g);
  EXPECT_EQ(g.world.MPIDLE, 0);
  EXPECT_EQ(g.world.MPWALKING, 0);

  // The first pass with no arrow after walking: the whole second plus PLAYERIDLE.
  g.world.MPWALKING = 1;
  HANDLEGAMEKEYS(g);
  EXPECT_EQ(g.world.MPIDLE, 16);
  EXPECT_EQ(g.world.MPWALKING, 0);

  // Later passes standing keep it.
  g.clock.CTIME = 20.5f;
  HANDLEGAMEKEYS(g);
  EXPECT_EQ(g.world.MPIDLE, 16);
}

// The walking-frame counters run for everyone in every call, walking or not.
TEST_F(KeysTest, FootstepsFlipEveryFootpaceCallsForTheMainPlayerAndEachCharacter) {
  struct Case {
    const char* name;
    float footpace;
    std::vector<float> feet;  // MPFOOT after each of 6 calls, from foot 1 and counter 0
  };
  const Case cases[] = {
      {"every third", 3, {1, 1, 2, 2, 2, 1}},
      {"zero: every call", 0, {2, 1, 2, 1, 2, 1}},
      {"negative: every call", -4, {2, 1, 2, 1, 2, 1}},
      {"fraction", 1.5f, {1, 2, 2, 1, 1, 2}},
      {"not a number: never", std::numeric_limits<float>::quiet_NaN(), {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    g.meta.FOOTPACE = c.footpace;
    g.world.MAPPLAYERNO = 2;
    for (int i = 1; i <= 3; ++i) g.tables.PFOOT.set(g, i, 1);
    for (size_t k = 0; k < c.feet.size(); ++k) {
      STEPFOOTSTEPS(g);
      EXPECT_EQ(g.world.MPFOOT, c.feet[k]) << "call " << k + 1;
      EXPECT_EQ(g.tables.PFOOT.get(g, 1), c.feet[k]) << "call " << k + 1;
      EXPECT_EQ(g.tables.PFOOT.get(g, 2), c.feet[k]) << "call " << k + 1;
    }
    // Slot 3 lies beyond the live count: untouched.
    EXPECT_EQ(g.tables.PFOOT.get(g, 3), 1);
    EXPECT_EQ(g.tables.PFOOTLOOP.get(g, 3), 0);
    EXPECT_TRUE(events().empty());
    TearDown();
  }
}

TEST_F(KeysTest, FootstepsKeepOddFeetAndStayWithinTheTables) {
  game();
  Engine& g = e();
  g.meta.FOOTPACE = 2;
  // A foot outside 1 and 2 stays, and its counter keeps growing.
  g.world.MPFOOT = 0;
  for (int i = 0; i < 5; ++i) STEPFOOTSTEPS(g);
  EXPECT_EQ(g.world.MPFOOT, 0);
  EXPECT_EQ(g.world.MPFOOTLOOP, 5);

  // A live count of 0 still visits slot 1, as every table loop does (five calls so far); one
  // beyond the capacity stops at the capacity (3), with no error.
  EXPECT_EQ(g.tables.PFOOTLOOP.get(g, 1), 5);
  EXPECT_EQ(g.tables.PFOOTLOOP.get(g, 2), 0);
  g.world.MAPPLAYERNO = 40;
  STEPFOOTSTEPS(g);
  EXPECT_EQ(g.tables.PFOOTLOOP.get(g, 1), 6);
  EXPECT_EQ(g.tables.PFOOTLOOP.get(g, 3), 1);
  g.world.MAPPLAYERNO = std::numeric_limits<float>::quiet_NaN();
  STEPFOOTSTEPS(g);
  EXPECT_TRUE(events().empty());

  // A character's 16-bit counter at its largest value (a foot that never flips, slot 1 of a map
  // without characters): the counter stops there, silently, frame after frame.
  for (float live : {1.0f, 0.0f}) {
    g.world.MAPPLAYERNO = live;
    g.tables.PFOOT.set(g, 1, int16_t(live == 1 ? 7 : 0));
    g.tables.PFOOTLOOP.set(g, 1, 32766);
    for (int i = 0; i < 3; ++i) STEPFOOTSTEPS(g);
    EXPECT_EQ(g.tables.PFOOTLOOP.get(g, 1), 32767);
  }
  EXPECT_TRUE(events().empty());
}

// Space interacts with what the main player bumped into, only standing still.
TEST_F(KeysTest, SpaceRunsTheSelectionsScriptOnlyWhenStandingAndSwitchedOn) {
  struct Case {
    const char* name;
    std::string input;
    float scontrol;
    std::string selected;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"selected", "", 1, "Barrel",
       {ev("SCRIPT LAUNCHED:", "barrel"), ev("INVALID SCRIPT LINE:", "hello barrel", 1), ev("SCRIPT ENDED:", "barrel")}},
      {"no script", "", 1, "Crab", {err(423, 6604, "MISSING SCRIPT FILE - crab")}},
      {"invisible box", "", 1, "[COLLISIONONLY]", {}},
      {"nothing bumped into", "", 1, "", {}},
      {"switched off", "", 0, "Barrel", {}},
      {"while walking", "0 hold left 5\n", 1, "Barrel", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game(c.input);
    writeFile(dir / "scripts/m1/barrel.gsx", "hello barrel\r\n");
    Engine& g = e();
    g.p.wait(0.01);
    g.meta.SCONTROL = c.scontrol;
    g.script.SELECTOBJECT = c.selected;
    g.script.OBJECTTYPE = c.selected.empty() ? "" : "OBJ";
    g.loop.frameKey = " ";
    HANDLEGAMEKEYS(g);
    EXPECT_EQ(events(), c.log);
    // An interaction asks for a cleared screen and keeps the selection for another press.
    const bool interacted = c.scontrol == 1 && !c.selected.empty() && c.input.empty();
    EXPECT_EQ(g.loop.CLEARSCREEN, interacted ? 1 : 0);
    EXPECT_EQ(g.script.SELECTOBJECT, c.input.empty() ? c.selected : "");
    EXPECT_EQ(g.script.SCRIPTRUN, 0);
    TearDown();
  }
}

// "Q": the in-game menu, after which the map's own track is requested and started again.
TEST_F(KeysTest, QOpensTheMenuAndRestoresTheMapsOwnTrack) {
  game("0 key space\n");  // the menu's first choice: "playgame"
  Engine& g = e();
  writeFile(dir / "maps/m1/map1.ddf", "Test Map\r\nmarsh\r\n0\r\n2000\r\n1000\r\n");
  writeFile(dir / "mainmenu.ddf", "Play\r\n\r\n\r\n\r\n\r\n\r\nplaygame\r\n\r\n\r\n\r\n\r\n\r\n"
                                  "10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n1\r\n-1\r\nmenu\r\nfanfare\r\n");
  g.sw.DISABLEFADE = 1;  // the fades would draw the world, which this map lacks
  g.audio.PLAYMUSIC = "fanfare";  // a script started another track
  g.loop.frameKey = "Q";
  g.meta.BCONTROL = 0;
  HANDLEGAMEKEYS(g);
  EXPECT_EQ(g.boot.MENU, "");
  EXPECT_EQ(g.audio.PLAYMUSIC, "fanfare");

  g.meta.BCONTROL = 1;
  HANDLEGAMEKEYS(g);
  EXPECT_EQ(events().front(), zoned({"MENU LOADED:", "mainmenu"}));
  EXPECT_EQ(g.boot.MENU, "");  // left by "playgame"
  EXPECT_EQ(g.audio.PLAYMUSIC, "marsh");
  // The menu's missing backdrop is the only failure.
  for (const std::string& l : events())
    if (l.find("ERROR:") != std::string::npos) {
      EXPECT_NE(l.find("INVALID HANDLE"), std::string::npos) << l;
    }
}

TEST_F(KeysTest, ReadmapmusicReadsTheSecondItemAndKeepsTheTrackWhenTheFileFails) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no map file
    std::string track;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"quoted name", "\"Flats, East\",lighthouse\r\n", "lighthouse", {}},
      {"empty track", "Flats\r\n\r\n0\r\n", "", {}},
      {"only a name", "Flats\r\n", "fanfare", {err(62, 7703, "INPUT PAST END OF FILE")}},
      {"missing file", nullptr, "fanfare",
       {err(76, 7701, "INVALID METADATA FILE PATH"), err(52, 7702, "METADATA FILE DATA NOT FOUND"),
        err(52, 7703, "METADATA FILE DATA NOT FOUND")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    std::filesystem::remove_all(dir / "maps");
    if (c.file) writeFile(dir / "maps/m1/map1.ddf", c.file);
    g.audio.PLAYMUSIC = "fanfare";
    READMAPMUSIC(g);
    EXPECT_EQ(g.audio.PLAYMUSIC, c.track);
    EXPECT_EQ(events(), c.errors);
    TearDown();
  }
}

// Bad values never crash the keys: a huge or infinite PACE, a position that is not a number.
TEST_F(KeysTest, MalformedPaceAndPositionsDoNotCrash) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float pace : {3e38f, inf, nan, -5.0f}) {
    SCOPED_TRACE(pace);
    game("0 hold right 0.2\n0.3 hold left 0.2\n0.6 hold up 0.2\n0.9 hold down 0.2\n");
    Engine& g = e();
    g.meta.PACE = pace;
    for (int i = 0; i < 80; ++i) pass();
    // The map edges catch what the keys throw off the map, unless the position is lost.
    if (!std::isnan(g.world.POSX)) {
      EXPECT_GE(g.world.POSX, kR - 2000);
      EXPECT_LE(g.world.POSX, kL);
    }
    TearDown();
  }
  game("0 hold right 0.2\n");
  Engine& g = e();
  g.world.POSX = nan;
  g.world.POSY = nan;
  g.clock.CTIME = nan;
  g.world.MPWALKING = 1;
  for (int i = 0; i < 30; ++i) pass();
  EXPECT_EQ(g.world.MPWALKING, 0);
}

}  // namespace
}  // namespace gorv::test
