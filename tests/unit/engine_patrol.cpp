// Patrolling characters: a whole patrol traced call by call (the x axis first, the facings, the
// pauses at both ends, arrival noticed in the call after the last step), the edge cases of a
// patrol as a table, the pause across midnight and past nine hours of play, a script's hold and
// its release, bad settings, the slot bounds, and the patrols run by the loop and the step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "engine_loop_harness.h"
#include "engine_movement_harness.h"
#include "game/loop.h"
#include "game/patrol.h"

namespace gorv::test {
namespace {

// One character's patrol state after a call.
struct Pose {
  double x, y;
  int d, walking, journey, period;
  bool operator==(const Pose&) const = default;
};

void PrintTo(const Pose& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ") D " << p.d << " walking " << p.walking << " leg " << p.journey
      << " period " << p.period;
}

// Slot `slot` as the character loader leaves it: at home, on the way out, facing its rest
// facing, its first leg due `grace` seconds after the whole second of the clock.
void setPatroller(Engine& g, int slot, double homeX, double homeY, int targetX, int targetY, int grace, int rest = 2) {
  WorldTables& tables = g.tables;
  tables.PLAYERNAME.set(g, slot, "walker" + std::to_string(slot));
  tables.PLAYERX.set(g, slot, homeX);
  tables.PLAYERY.set(g, slot, homeY);
  tables.DPLAYERX.set(g, slot, int16_t(homeX));
  tables.DPLAYERY.set(g, slot, int16_t(homeY));
  tables.MPLAYERX.set(g, slot, int16_t(targetX));
  tables.MPLAYERY.set(g, slot, int16_t(targetY));
  tables.PLAYERGRACE.set(g, slot, int16_t(grace));
  tables.PLAYERDEFAULT.set(g, slot, int16_t(rest));
  tables.PLAYERD.set(g, slot, int16_t(rest));
  tables.PLAYERWALKING.set(g, slot, 0);
  tables.PLAYERJOURNEY.set(g, slot, 1);
  tables.PLAYERSCRIPT.set(g, slot, 0);
  tables.PLAYERPERIOD.set(g, slot, int32_t(std::floor(g.clock.CTIME)) + grace);
  if (g.world.MAPPLAYERNO < float(slot)) g.world.MAPPLAYERNO = float(slot);
}

class PatrolTest : public MovementTest {
 protected:
  // A world whose patrol step is 1 pixel (PACE 2 over 2), with the clock at `now`.
  void patrolWorld(float now) {
    game();
    e().meta.PACE = 2;
    e().meta.PLAYERWALKDIVIDE = 2;
    e().clock.CTIME = now;
  }

  void patroller(int slot, double homeX, double homeY, int targetX, int targetY, int grace, int rest = 2) {
    setPatroller(e(), slot, homeX, homeY, targetX, targetY, grace, rest);
  }

  Pose pose(int slot) {
    Engine& g = e();
    WorldTables& tables = g.tables;
    return {tables.PLAYERX.get(g, slot),       tables.PLAYERY.get(g, slot),       tables.PLAYERD.get(g, slot),
            tables.PLAYERWALKING.get(g, slot), tables.PLAYERJOURNEY.get(g, slot), tables.PLAYERPERIOD.get(g, slot)};
  }

  // Calls the patrols once at clock time `t`; the pose of slot 1 after it.
  Pose at(float t) {
    e().clock.CTIME = t;
    PILOTPLAYERS(e());
    return pose(1);
  }
};

// Home (10, 20), target (12, 22), a pause of 2 s resting facing up: the pause at home, two steps
// right, two down, arrival one call later, the pause at the target counted from the second of
// arrival, two steps left, two up, arrival at home and the next pause.
TEST_F(PatrolTest, AWholePatrolTracedCallByCall) {
  patrolWorld(100.3f);
  patroller(1, 10, 20, 12, 22, 2, 1);
  ASSERT_EQ(pose(1), (Pose{10, 20, 1, 0, 1, 102}));
  struct Call {
    float t;
    Pose want;
  };
  const Call calls[] = {
      {100.5f, {10, 20, 1, 0, 1, 102}},   // the pause at home
      {101.99f, {10, 20, 1, 0, 1, 102}},  // whole seconds count, not the fraction
      {102.0f, {11, 20, 3, 1, 1, 102}},   // right
      {102.1f, {12, 20, 3, 1, 1, 102}},
      {102.2f, {12, 21, 2, 1, 1, 102}},   // x done: down
      {102.3f, {12, 22, 2, 1, 1, 102}},
      {103.4f, {12, 22, 1, 0, 2, 105}},   // arrival: rest facing, pause from second 103
      {104.9f, {12, 22, 1, 0, 2, 105}},
      {105.0f, {11, 22, 4, 1, 2, 105}},   // left
      {105.1f, {10, 22, 4, 1, 2, 105}},
      {105.2f, {10, 21, 1, 1, 2, 105}},   // up
      {105.3f, {10, 20, 1, 1, 2, 105}},
      {105.4f, {10, 20, 1, 0, 1, 107}},   // home: the way out waits again
      {106.0f, {10, 20, 1, 0, 1, 107}},
      {107.0f, {11, 20, 3, 1, 1, 107}},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(at(c.t), c.want);
  }
  EXPECT_EQ(events(), std::vector<std::string>{});
}

// Each case starts a character at home (10, 20), its leg due now (clock 50.5), and makes `calls`
// calls in the same second.
TEST_F(PatrolTest, EdgeCases) {
  struct Case {
    const char* name;
    int targetX, targetY, grace;
    double startX, startY;  // where it stands (home stays (10, 20))
    int journey, script;
    float pace, divide;
    int calls;
    Pose want;
  };
  const Case cases[] = {
      {"target x 0: never patrols", 0, 30, 0, 10, 20, 1, 0, 2, 2, 5, {10, 20, 2, 0, 1, 50}},
      {"target y 0: never patrols", 30, 0, 0, 10, 20, 1, 0, 2, 2, 5, {10, 20, 2, 0, 1, 50}},
      {"negative target patrols", -2, 20, 0, 10, 20, 1, 0, 2, 2, 3, {7, 20, 4, 1, 1, 50}},
      {"held by a script", 30, 20, 0, 10, 20, 1, 1, 2, 2, 5, {10, 20, 2, 0, 1, 50}},
      // Distance 5, step 2: 12, 14, 16, then back and forth across 15, never arriving.
      {"step that does not fit: x", 15, 20, 0, 10, 20, 1, 0, 4, 2, 3, {16, 20, 3, 1, 1, 50}},
      {"step that does not fit: x, one more", 15, 20, 0, 10, 20, 1, 0, 4, 2, 4, {14, 20, 4, 1, 1, 50}},
      // The y distance is never reached while x overshoots.
      {"step that does not fit stays on x", 15, 40, 0, 10, 20, 1, 0, 4, 2, 9, {16, 20, 3, 1, 1, 50}},
      // Pause 0 at the target: arrival and the first step home in one call.
      {"pause 0 at the target", 12, 20, 0, 12, 20, 1, 0, 2, 2, 1, {11, 20, 4, 1, 2, 50}},
      {"negative pause at the target", 12, 20, -3, 12, 20, 1, 0, 2, 2, 1, {11, 20, 4, 1, 2, 47}},
      // Pause 0 at home: one call standing, the next steps out.
      {"pause 0 at home", 12, 20, 0, 10, 20, 2, 0, 2, 2, 1, {10, 20, 2, 0, 1, 50}},
      {"pause 0 at home, next call", 12, 20, 0, 10, 20, 2, 0, 2, 2, 2, {11, 20, 3, 1, 1, 50}},
      // A pause at the target ends the call standing.
      {"pause 1 at the target", 12, 20, 1, 12, 20, 1, 0, 2, 2, 3, {12, 20, 2, 0, 2, 51}},
      // A leg that is neither out nor home (a carried value): it stands.
      {"leg 3", 30, 20, 0, 10, 20, 3, 0, 2, 2, 5, {10, 20, 2, 0, 3, 50}},
      {"leg 0", 30, 20, 0, 10, 20, 0, 0, 2, 2, 5, {10, 20, 2, 0, 0, 50}},
      // The step is formed in 32 bits: 1 / 3 as a float, added to a 64-bit position.
      {"fractional step", 30, 20, 0, 10, 20, 1, 0, 1, 3, 3, {10 + double(1.0f / 3.0f) + double(1.0f / 3.0f) + double(1.0f / 3.0f), 20, 3, 1, 1, 50}},
      // Up: a target above home.
      {"up", 10, 17, 0, 10, 20, 1, 0, 2, 2, 2, {10, 18, 1, 1, 1, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    patrolWorld(50.5f);
    e().meta.PACE = c.pace;
    e().meta.PLAYERWALKDIVIDE = c.divide;
    patroller(1, 10, 20, c.targetX, c.targetY, c.grace);
    WorldTables& tables = e().tables;
    tables.PLAYERX.set(e(), 1, c.startX);
    tables.PLAYERY.set(e(), 1, c.startY);
    tables.PLAYERJOURNEY.set(e(), 1, int16_t(c.journey));
    tables.PLAYERSCRIPT.set(e(), 1, int16_t(c.script));
    tables.PLAYERPERIOD.set(e(), 1, 50);
    for (int k = 0; k < c.calls; ++k) PILOTPLAYERS(e());
    EXPECT_EQ(pose(1), c.want);
    EXPECT_EQ(events(), std::vector<std::string>{});
    TearDown();
  }
}

// A deadline past 32767 s of game clock (nine hours of play) is held in full: no overflow, and
// the pause lasts as set.
TEST_F(PatrolTest, ADeadlinePastTheSixteenBitClockIsHeld) {
  patrolWorld(32000.0f);
  patroller(1, 10, 20, 11, 20, 5);
  e().tables.PLAYERPERIOD.set(e(), 1, 32000);
  EXPECT_EQ(at(32765.5f), (Pose{11, 20, 3, 1, 1, 32000}));
  EXPECT_EQ(at(32765.6f), (Pose{11, 20, 2, 0, 2, 32770}));  // arrived: pausing until 32770
  EXPECT_EQ(at(32769.9f).x, 11);
  EXPECT_EQ(at(32770.0f), (Pose{10, 20, 4, 1, 2, 32770}));
  // A day of play and the longest pause still fit.
  patroller(1, 10, 20, 11, 20, 32767);
  e().tables.PLAYERX.set(e(), 1, 11);
  EXPECT_EQ(at(86399.0f).period, 86399 + 32767);
  EXPECT_EQ(events(), std::vector<std::string>{});
}

// A script takes the character mid-walk (`pilot` on: held, standing, period 0) and lets go
// (`pilot` off: period the clock's second); the patrol resumes from where it stands, even where
// the script moved it.
TEST_F(PatrolTest, APatrolResumesFromWhereTheScriptLeftTheCharacter) {
  patrolWorld(10.0f);
  patroller(1, 10, 20, 14, 20, 0);
  at(10.0f);
  at(10.1f);
  WorldTables& tables = e().tables;
  tables.PLAYERSCRIPT.set(e(), 1, 1);
  tables.PLAYERWALKING.set(e(), 1, 0);
  tables.PLAYERPERIOD.set(e(), 1, 0);
  EXPECT_EQ(at(10.2f), (Pose{12, 20, 3, 0, 1, 0}));
  EXPECT_EQ(at(11.0f), (Pose{12, 20, 3, 0, 1, 0}));
  tables.PLAYERX.set(e(), 1, 13);
  tables.PLAYERY.set(e(), 1, 25);
  tables.PLAYERSCRIPT.set(e(), 1, 0);
  tables.PLAYERPERIOD.set(e(), 1, 11);
  EXPECT_EQ(at(11.5f), (Pose{14, 25, 3, 1, 1, 11}));
  EXPECT_EQ(at(11.6f), (Pose{14, 24, 1, 1, 1, 11}));
}

// A divisor of 0 is error 11 at each step: the character turns but does not move. A step too
// large for a float is error 6.
TEST_F(PatrolTest, AStepThatCannotBeFormedIsAnErrorAndNoMove) {
  struct Case {
    const char* name;
    float pace, divide;
    int code;
    const char* description;
  };
  const Case cases[] = {
      {"divisor 0", 2, 0, 11, "DIVISION BY ZERO"},
      {"step beyond a float", 3e38f, 0.001f, 6, "OVERFLOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    patrolWorld(5.0f);
    e().meta.PACE = c.pace;
    e().meta.PLAYERWALKDIVIDE = c.divide;
    patroller(1, 10, 20, 5, 20, 0);
    at(5.0f);
    EXPECT_EQ(at(5.1f), (Pose{10, 20, 4, 1, 1, 5}));
    const std::string line = err(c.code, loc::step(loc::PILOTPLAYERSTEP, 22), c.description);
    EXPECT_EQ(events(), (std::vector<std::string>{line, line}));
    TearDown();
  }
}

// Every live slot patrols, each by its own target; none when the live count is 0; the slots
// stop at the capacity (3 here) whatever the count says, without an error.
TEST_F(PatrolTest, TheLiveSlotsPatrolWithinTheCapacity) {
  struct Case {
    const char* name;
    float count;
    std::vector<double> wantX;  // slots 1 to 3
  };
  const Case cases[] = {
      {"none live", 0, {10, 10, 10}},
      {"two live", 2, {11, 9, 10}},
      {"count past the capacity", 500, {11, 9, 11}},
      {"fractional count: slot 1", 1.5f, {11, 10, 10}},
      {"negative count: slot 1", -4, {11, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    patrolWorld(0.0f);
    patroller(1, 10, 20, 30, 20, 0);
    patroller(2, 10, 20, 5, 20, 0);
    patroller(3, 10, 20, 30, 20, 0);
    e().world.MAPPLAYERNO = c.count;
    PILOTPLAYERS(e());
    std::vector<double> x;
    for (int slot = 1; slot <= 3; ++slot) x.push_back(pose(slot).x);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(events(), std::vector<std::string>{});
    TearDown();
  }
}

// The loop and the one-frame step each move a patrolling character one step: objects do not
// stop it, and the location is the caller's again afterwards.
class PatrolLoopTest : public WorldScreenTest {};

TEST_F(PatrolLoopTest, TheStepAndEveryPassOfTheLoopMoveThePatrols) {
  world("0.5 close\n");
  Engine& g = e();
  g.meta.PLAYERWALKDIVIDE = 1;
  character(1, "walker", 200, 120);
  object(1, "crate", 203, 120);
  WorldTables& tables = g.tables;
  // Screen (200, 120) is map (300, 170): right of the main player, walking away from it.
  tables.MPLAYERX.set(g, 1, 390);
  tables.MPLAYERY.set(g, 1, 170);
  tables.DPLAYERX.set(g, 1, 300);
  tables.DPLAYERY.set(g, 1, 170);
  tables.PLAYERJOURNEY.set(g, 1, 1);
  tables.PLAYERPERIOD.set(g, 1, 0);
  g.world.MAPPLAYERNO = 1;
  g.world.MAPOBJECTNO = 1;

  ENGINESTEP(g);
  EXPECT_EQ(tables.PLAYERX.get(g, 1), 301);
  EXPECT_EQ(tables.PLAYERD.get(g, 1), 3);
  EXPECT_EQ(tables.PLAYERWALKING.get(g, 1), 1);
  ENGINESTEP(g);
  ENGINESTEP(g);
  ENGINESTEP(g);
  EXPECT_EQ(tables.PLAYERX.get(g, 1), 304);  // through the crate

  const int64_t framesBefore = g.clock.FRAMES;
  try {
    ENGINELOOP(g);
  } catch (const ProgramEnd&) {
  }
  // One step per pass: every pass that ticked, and the last, whose tick took the close.
  const double passes = double(g.clock.FRAMES - framesBefore);
  EXPECT_GT(passes, 10);
  EXPECT_EQ(tables.PLAYERX.get(g, 1), 304 + passes + 1);
}

// Across midnight the clock's ticks carry a running pause over: the platform clock falls back a
// day, then the game clock restarts from 0, and the pause ends when it was due, 3 s after the
// arrival, not when the new clock reaches the old deadline's second.
TEST_F(PatrolLoopTest, APauseAcrossMidnightLastsAsLongAsItWasSet) {
  world("", 23 * 3600 + 59 * 60 + 58);
  Engine& g = e();
  g.meta.PACE = 2;
  g.meta.PLAYERWALKDIVIDE = 2;
  g.clock.ITIME = clockMark(12 * 3600);  // the game clock started at 12:00:00
  ENGINETICK(g);
  ASSERT_NEAR(g.clock.CTIME, 43198, 0.1);
  WorldTables& w = g.tables;
  setPatroller(g, 1, 10, 20, 11, 20, 3);
  w.PLAYERPERIOD.set(g, 1, 0);  // on its way at once
  PILOTPLAYERS(g);  // the step to the target
  PILOTPLAYERS(g);  // arrived: the pause runs 3 s from the whole second, past midnight
  const int32_t due = int32_t(std::floor(g.clock.CTIME)) + 3;
  ASSERT_EQ(w.PLAYERPERIOD.get(g, 1), due);
  const double moment = 12 * 3600 + due - 86400;  // after midnight, by the platform clock
  double leftAt = -1;
  for (int i = 0; i < 6 * 60 && leftAt < 0; ++i) {
    g.p.limit(60);
    ENGINETICK(g);
    PILOTPLAYERS(g);
    if (w.PLAYERX.get(g, 1) != 11) leftAt = g.p.timer();
  }
  // Then, plus at most the part of a second by which the new clock starts past midnight.
  EXPECT_GE(leftAt, moment);
  EXPECT_LT(leftAt, moment + 0.2);
  EXPECT_TRUE(linesOf("ERROR:").empty());
}

}  // namespace
}  // namespace gorv::test
