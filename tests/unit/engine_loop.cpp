// The engine loop, the one-frame step and the clock tick, in-process on a small world: the
// close request (held while a script runs), the pacing at HERTZ, what a pass runs and in which
// order compared with the step, one key per pass, frames per second, the midnight restart,
// the speedrun time and the frame counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "engine_loop_harness.h"
#include "game/draw.h"
#include "game/loop.h"
#include "platform/sys/sys.h"

namespace gorv::test {
namespace {

class LoopTest : public WorldScreenTest {
 protected:
  // Runs the engine loop until the shutdown ends the program; the exit code.
  int runLoop() {
    try {
      ENGINELOOP(e());
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
  }

  // The virtual times of the presented frames.
  std::vector<double> presentTimes() const {
    std::vector<double> out;
    for (const Present& p : window->presents) out.push_back(p.time);
    return out;
  }

  // The error lines before the shutdown (which frees what this world never loaded).
  std::vector<std::string> errorsInPlay() const {
    std::vector<std::string> out;
    for (const auto& l : events()) {
      if (l.rfind("SYSTEM QUIT REQUESTED!", 0) == 0) break;
      if (l.rfind("ERROR:", 0) == 0) out.push_back(l);
    }
    return out;
  }
};

// The close request is asked for only by a tick with no script running: while one runs it stays
// pending and the ticks go on counting; the first tick after the script has ended takes it and
// enters the shutdown instead of ticking.
TEST_F(LoopTest, ACloseWaitsForATickWithNoScriptRunning) {
  world("0.5 close\n");
  Engine& g = e();
  ASSERT_FALSE(g.p.takeCloseRequest());  // the first ask: from now on a close is reported
  g.p.wait(1);
  g.script.SCRIPTRUN = 1;
  for (int i = 0; i < 3; ++i) ENGINETICK(g);
  EXPECT_EQ(g.clock.FRAMES, 3);
  EXPECT_TRUE(linesOf("SYSTEM QUIT REQUESTED!").empty());

  g.script.SCRIPTRUN = 0;
  int exitCode = -1;
  g.p.wait(1);
  try {
    ENGINETICK(g);
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(g.quit.USERQUIT, 1);
  // Nothing of the tick ran before the shutdown: the request line holds the three ticks.
  EXPECT_EQ(linesOf("SYSTEM QUIT REQUESTED!"), std::vector<std::string>{ev("SYSTEM QUIT REQUESTED!", "FRAMES: ", number(3))});
  EXPECT_EQ(events().back(), "=== SYSTEM QUIT ===");
}

// Every pass draws and presents one frame and ticks once, paced one period of HERTZ apart on the
// shared deadline; the first pacing call only sets the deadline. The close is taken by the
// first tick after it.
TEST_F(LoopTest, PassesArePacedAtHertz) {
  world("2.5 close\n");
  EXPECT_EQ(runLoop(), 0);
  const std::vector<double> t = presentTimes();
  ASSERT_GE(t.size(), 140u);
  EXPECT_LE(t.size(), 152u);
  for (size_t i = 2; i < t.size(); ++i) ASSERT_NEAR(t[i] - t[i - 1], 1.0 / 60, 1e-9) << i;
  EXPECT_GE(t.back(), 2.5 - 1.0 / 60);
  EXPECT_LT(t.back(), 2.5);
  // One tick per pass: the request line counts the passes before the one whose tick took it.
  EXPECT_EQ(linesOf("SYSTEM QUIT REQUESTED!"),
            std::vector<std::string>{ev("SYSTEM QUIT REQUESTED!", "FRAMES: ", number(double(t.size() - 1)))});
  EXPECT_EQ(events().front(), ev("ENGINE LOOP: ", "active!"));
  EXPECT_TRUE(errorsInPlay().empty()) << errorsInPlay().front();
}

// HERTZ of 0 or below: no pacing at all, so passes follow one another as fast as the key polls
// let the virtual clock move (1 ms each). A rate whose period passes 60 seconds is refused by
// the platform in every pass (error 5, logged where the loop paces) and the pass goes on
// unpaced.
TEST_F(LoopTest, WithoutAUsableRateThePassesRunUnpaced) {
  struct Case {
    float hertz;
    bool refused;
  };
  for (const Case& c : {Case{0, false}, Case{-30, false}, Case{1.0f / 120, true}}) {
    SCOPED_TRACE(c.hertz);
    world("0.2 close\n");
    e().meta.HERTZ = c.hertz;
    EXPECT_EQ(runLoop(), 0);
    const std::vector<double> t = presentTimes();
    ASSERT_GT(t.size(), 100u);
    for (size_t i = 1; i < t.size(); ++i) ASSERT_LT(t[i] - t[i - 1], 0.005) << i;
    const std::vector<std::string> errors = errorsInPlay();
    const size_t refusals = errors.size();
    if (c.refused) {
      EXPECT_EQ(refusals, t.size());
      EXPECT_EQ(errors.front(), err(5, 1439, "ILLEGAL FUNCTION CALL"));
      EXPECT_EQ(errors.back(), errors.front());
    } else {
      EXPECT_EQ(refusals, 0u);
    }
  }
}

// A pass marks a trigger zone in its collision check, draws, and only then runs the trigger's
// script; the clear the script's end asks for is done by the next pass's frame. The one-frame
// step marks the zone too but starts no script.
TEST_F(LoopTest, APassRunsTheTriggerScriptAfterItsFrameAndTheStepNever) {
  world("0.05 close\n");
  Engine& g = e();
  std::filesystem::create_directories(dir / "scripts/m1");
  writeFile(dir / "scripts/m1/jetty.gsx", "zzz\r\n");
  // Map coordinates around the main player's feet (screen 160, 102 with the origin at -100, -50).
  g.world.MAPTRIGGERNO = 1;
  g.tables.TRIGGERNAME.set(g, 1, "jetty");
  g.tables.TRIGGERX1.set(g, 1, 200);
  g.tables.TRIGGERY1.set(g, 1, 100);
  g.tables.TRIGGERX2.set(g, 1, 300);
  g.tables.TRIGGERY2.set(g, 1, 200);

  ENGINESTEP(g);
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 1), 1);
  EXPECT_EQ(events(), std::vector<std::string>{ev("TRIGGER ACVTIVE:", "jetty")});
  EXPECT_EQ(window->presents.size(), 1u);
  EXPECT_EQ(g.clock.FRAMES, 1);

  clearLog();
  EXPECT_EQ(runLoop(), 0);
  const std::vector<std::string> b = events();
  const std::vector<std::string> firstPasses(b.begin() + 1, b.begin() + 9);
  EXPECT_EQ(firstPasses, (std::vector<std::string>{
                             ev("TRIGGER ACVTIVE:", "jetty"),
                             ev("SCRIPT LAUNCHED:", "jetty"),
                             ev("INVALID SCRIPT LINE:", "zzz", number(1)),
                             ev("SCRIPT ENDED:", "jetty"),
                             ev("TRIGGER ACVTIVE:", "jetty"),
                             ev("SCREEN CLEARED!", "FRAMES:", number(2)),  // the loop's first tick
                             ev("SCRIPT LAUNCHED:", "jetty"),
                             ev("INVALID SCRIPT LINE:", "zzz", number(1)),
                         }));
}

// The step paces, takes its key, checks the collisions, ticks, and only then draws, and it
// handles the play keys last: its frame shows the count of its own tick and the map where it
// stood before the step's key step. A pass of the loop handles the play keys first and draws
// before its tick.
TEST_F(LoopTest, TheStepTicksBeforeItsFrameAndHandlesThePlayKeysLast) {
  world("0 hold right 5\n0.1 close\n");
  Engine& g = e();
  g.p.wait(0.01);
  g.loop.CLEARSCREEN = 1;
  ENGINESTEP(g);
  EXPECT_EQ(events(), std::vector<std::string>{ev("SCREEN CLEARED!", "FRAMES:", number(1))});
  EXPECT_EQ(g.world.MAPLOC1X, -100);
  EXPECT_EQ(g.world.POSX, -101);
  EXPECT_EQ(g.world.DIRECTION, 3);

  clearLog();
  g.loop.CLEARSCREEN = 1;
  EXPECT_EQ(runLoop(), 0);
  EXPECT_EQ(linesOf("SCREEN CLEARED!"), std::vector<std::string>{ev("SCREEN CLEARED!", "FRAMES:", number(1))});
  EXPECT_LT(g.world.POSX, -102);
  EXPECT_EQ(g.world.MAPLOC1X, g.world.POSX);  // the last pass drew after its key step
}

// One key is taken per pass or step, upper-cased, in the order typed; a cursor key keeps its
// two characters. With the buffer empty the key of the frame is "".
TEST_F(LoopTest, OneKeyIsTakenPerStepUpperCased) {
  world("0 text aZ/\n0 key up\n0 key f1\n");
  Engine& g = e();
  std::vector<std::string> keys;
  for (int i = 0; i < 6; ++i) {
    ENGINESTEP(g);
    keys.push_back(g.loop.frameKey);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "Z", "/", std::string("\0H", 2), std::string("\0;", 2), ""}));
  EXPECT_EQ(g.clock.FRAMES, 6);
  EXPECT_EQ(window->presents.size(), 6u);
}

// FPS is the number of ticks in a window that closes at the first tick whose CTIME lies more
// than one second (strictly) after the window opened: a count, not a rate. The clock moves in
// steps of 1/18.2 s, so a window lasts 19 steps (1.044 s) and at 60 ticks a second holds 62 to
// 64 ticks.
TEST_F(LoopTest, FramesPerSecondCountsTheTicksOfEachWindow) {
  world();
  Engine& g = e();
  float since = 0, counted = 0, expected = 0;
  int refreshes = 0;
  for (int i = 0; i < 400; ++i) {
    g.p.limit(60);
    ENGINETICK(g);
    counted += 1;
    if (g.clock.CTIME > since + 1) {
      expected = counted;
      counted = 0;
      since = g.clock.CTIME;
      ++refreshes;
      EXPECT_GE(expected, 62) << i;
      EXPECT_LE(expected, 64) << i;
    }
    ASSERT_EQ(g.loop.FPS, expected) << i;
  }
  EXPECT_GE(refreshes, 5);

  // Exactly one second after the window opened does not close it.
  g.loop.fpsSince = g.clock.CTIME - 1;
  ASSERT_EQ(g.loop.fpsSince + 1, g.clock.CTIME);
  const float before = g.loop.FPS;
  g.loop.fpsTicks = 10;
  ENGINETICK(g);  // the clock has not moved
  EXPECT_EQ(g.loop.FPS, before);
  g.p.wait(0.1);
  ENGINETICK(g);
  EXPECT_EQ(g.loop.FPS, 12);
  EXPECT_EQ(g.loop.fpsTicks, 0);
}

// Across midnight the platform clock falls back to 0: for one frame CTIME is negative, then the
// tick re-seeds the random generator with the clock, starts the game clock again from it and
// logs "COUNTER RESET:" with the time and the frame count. FRAMES keeps counting, the speedrun
// time starts again, and the frames-per-second window carries over: the first refresh after
// midnight comes a second after the last one before it, counting that second's ticks.
TEST_F(LoopTest, MidnightRestartsTheClockOnceAndFramesKeepCounting) {
  world("", 23 * 3600 + 59 * 60 + 57);
  Engine& g = e();
  g.sw.SPEEDRUN = 1;
  std::vector<float> ctimes;
  int negative = 0, resets = 0;
  int64_t resetTick = -1;
  float counted = 0, fpsAfterMidnight = 0;
  for (int i = 0; i < 6.5 * 60; ++i) {
    g.p.limit(60);
    const double reading = g.p.timer();
    const int64_t frames = g.clock.FRAMES;
    const size_t lines = linesOf("COUNTER RESET:").size();
    ENGINETICK(g);
    ASSERT_EQ(g.clock.FRAMES, frames + 1);
    counted += 1;
    if (g.loop.fpsTicks == 0) {
      if (resets == 1 && fpsAfterMidnight == 0) {
        fpsAfterMidnight = g.loop.FPS;
        EXPECT_EQ(g.loop.FPS, counted);
      }
      counted = 0;
    }
    if (g.clock.CTIME < 0) ++negative;
    if (linesOf("COUNTER RESET:").size() > lines) {
      ++resets;
      resetTick = frames;
      EXPECT_EQ(linesOf("COUNTER RESET:").back(), ev("COUNTER RESET:", "00:00:00", number(double(frames))));
      EXPECT_EQ(g.clock.ITIME, clockMark(reading));
      EXPECT_LT(g.clock.CTIME, 0.01f);
      EXPECT_GE(g.clock.CTIME, 0);
      EXPECT_EQ(g.loop.SPEEDRUNSEC, 0);
      sys::Random fresh;
      fresh.seed(reading);
      EXPECT_EQ(g.p.random.next(), fresh.next());
    }
  }
  EXPECT_EQ(negative, 1);
  EXPECT_EQ(resets, 1);
  EXPECT_GT(resetTick, 100);
  EXPECT_GE(fpsAfterMidnight, 60);  // one window of a little over a second at 60 Hz
  EXPECT_LE(fpsAfterMidnight, 64);
  EXPECT_EQ(g.loop.SPEEDRUNSEC, 3);
  EXPECT_TRUE(linesOf("TIMER RESET:").empty());
}

// ITIME never lies above the clock reading it holds: rounded to the nearest 32-bit float it
// could, and the first tick would find CTIME below 0 and take it for midnight.
TEST_F(LoopTest, TheGameClockNeverStartsAheadOfTheClock) {
  for (int k = 0; k < 2000; ++k) {
    const double reading = 43200 + k / 18.2;
    const float mark = clockMark(reading);
    ASSERT_LE(double(mark), reading) << k;
    ASSERT_GT(double(mark), reading - 0.004) << k;
  }
  world();
  Engine& g = e();
  for (int i = 0; i < 120; ++i) {
    g.p.limit(60);
    ENGINETICK(g);
    ASSERT_GE(g.clock.CTIME, 0) << i;
  }
  EXPECT_TRUE(linesOf("COUNTER RESET:").empty());
}

// The speedrun time is CTIME's whole seconds in hours, minutes and seconds, quotients truncated
// toward 0; it is kept only while SPEEDRUN is 1 and stands still once the run is completed.
TEST_F(LoopTest, TheSpeedrunTimeFollowsCTimeWhileTheRunIsOn) {
  struct Case {
    double ctime;
    float speedrun;
    float hours, minutes, seconds;  // -7: left as it was
  };
  const Case cases[] = {
      {3725.5, 1, 1, 2, 5},   {59.5, 1, 0, 0, 59},     {86399.5, 1, 23, 59, 59},
      {-0.5, 1, 0, 0, -1},    {-3725.5, 1, -1, -2, -6}, {3725.5, 2, -7, -7, -7},
      {3725.5, 0, -7, -7, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ctime) + ", SPEEDRUN " + std::to_string(c.speedrun));
    world();
    Engine& g = e();
    g.sw.SPEEDRUN = c.speedrun;
    g.loop.SPEEDRUNHOUR = g.loop.SPEEDRUNMIN = g.loop.SPEEDRUNSEC = -7;
    g.clock.ITIME = float(g.p.timer() - c.ctime);
    g.clock.CTIME = 1;  // not negative: no restart
    ENGINETICK(g);
    ASSERT_NEAR(g.clock.CTIME, c.ctime, 0.01);
    EXPECT_EQ(g.loop.SPEEDRUNHOUR, c.hours);
    EXPECT_EQ(g.loop.SPEEDRUNMIN, c.minutes);
    EXPECT_EQ(g.loop.SPEEDRUNSEC, c.seconds);
  }
}

// The frame counter keeps counting past 2^24 ticks (about 78 hours at 60 Hz), where a 32-bit
// float would stop and every frame-counted wait would never end.
TEST_F(LoopTest, TheFrameCounterNeverStopsCounting) {
  world();
  Engine& g = e();
  g.clock.FRAMES = int64_t(1) << 24;
  ENGINETICK(g);
  ENGINESTEP(g);
  EXPECT_EQ(g.clock.FRAMES, (int64_t(1) << 24) + 2);
}

}  // namespace
}  // namespace gorv::test
