// The six fades and dims: which run, what they log and leave in FADESTATUS, how many clock
// ticks and presented frames they take at which pace, and the veil of every presented step
// over the redrawn world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "display/display.h"
#include "display/fades.h"
#include "engine_fades_harness.h"
#include "game/draw.h"
#include "game/loop.h"

namespace gorv::test {
namespace {

struct Routine {
  const char* name;
  void (*run)(Engine&);
  float runsFrom;    // FADESTATUS at which it runs (the other value skips it)
  int from, to, by;  // the veil's alpha per step
  double pause;      // seconds after every step
  const char* logText;
};

const Routine kRoutines[] = {
    {"FADEIN", FADEIN, 0, 255, 0, -5, 0, "fade in"},
    {"SLOWFADEIN", SLOWFADEIN, 0, 255, 0, -5, 0.5, "slow fade in"},
    {"UNDIMSCREEN", UNDIMSCREEN, 0, 128, 3, -5, 0, "undim screen"},
    {"FADEOUT", FADEOUT, 1, 0, 255, 5, 0, "fade out"},
    {"SLOWFADEOUT", SLOWFADEOUT, 1, 0, 255, 5, 0.5, "slow fade out"},
    {"DIMSCREEN", DIMSCREEN, 1, 0, 125, 5, 0, "dim screen"},
};

std::vector<int> alphas(const Routine& r) {
  std::vector<int> out;
  for (int a = r.from; r.by > 0 ? a <= r.to : a >= r.to; a += r.by) out.push_back(a);
  return out;
}

class FadeTest : public ScreenTest {
 protected:
  // A world the frame renderer draws white over the whole screen (a white map as large as the
  // screen at the origin, no main player: its facing draws nothing); `world` is the pixel a
  // frame leaves at the probe point.
  void game(const std::string& input = "") {
    begin(input);
    const int white = solid(4, 4, WHITE);
    e().world.MAPA = float(white);
    e().world.MAPB = float(white);
    e().world.MAPX = 320;
    e().world.MAPY = 180;
    e().world.DIRECTION = 0;
    e().world.MPF = float(white);  // the main player, standing at the top left corner
    DRAWFRAME(e());
    world = pixel(window->probeX, window->probeY);
    ASSERT_EQ(world, WHITE) << "the frame renderer draws the map";
    window->presents.clear();
    std::filesystem::remove(logPath());
  }

  gfx::Pixel world = BLACK;
};

// Each routine in its running state: one log line, its final FADESTATUS, one clock tick and
// two presented frames per step (the redrawn world, then the world under the veil), paced at
// FADESPEED, and automatic presenting again at the end.
TEST_F(FadeTest, EachRoutineStepsItsVeilOverTheRedrawnWorldAndLogsOnce) {
  for (const Routine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    game();
    e().display.fade.FADESTATUS = r.runsFrom;
    const std::vector<int> steps = alphas(r);
    const int64_t frames = e().clock.FRAMES;
    const double t0 = now();

    r.run(e());

    EXPECT_EQ(e().clock.FRAMES - frames, int64_t(steps.size()));
    EXPECT_EQ(e().display.fade.FADESTATUS, 1 - r.runsFrom);
    EXPECT_EQ(events(), (std::vector<std::string>{ev("DISPLAY EFFECT:", r.logText)}));
    EXPECT_TRUE(e().p.autoPresenting());
    EXPECT_TRUE(window->autoPresenting);

    ASSERT_EQ(window->presents.size(), 2 * steps.size());
    for (size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(window->presents[2 * k].probe, world) << "step " << k;
      EXPECT_EQ(window->presents[2 * k + 1].probe, veiled(world, steps[k])) << "step " << k << ", alpha " << steps[k];
    }
    // The first pacing only sets the deadline; every later step waits one period (or, after a
    // slow fade's half second, starts the deadline afresh).
    const double pace = double(steps.size() - 1) / 60;
    const double expected = r.pause > 0 ? r.pause * double(steps.size()) : pace;
    EXPECT_NEAR(now() - t0, expected, 0.02);
    EXPECT_EQ(pixel(window->probeX, window->probeY), veiled(world, steps.back()));
  }
}

// A routine whose guard skips it logs nothing, ticks nothing, draws nothing and keeps
// FADESTATUS; it still switches to automatic presenting.
TEST_F(FadeTest, SkippedRoutinesOnlySwitchToAutomaticPresenting) {
  struct Guard {
    const char* name;
    float status;
    float disable;
  };
  for (const Routine& r : kRoutines) {
    const Guard guards[] = {{"same way again", 1 - r.runsFrom, 0},
                            {"effects off", r.runsFrom, 1},
                            {"effects off, same way", 1 - r.runsFrom, 1}};
    for (const Guard& g : guards) {
      SCOPED_TRACE(std::string(r.name) + ": " + g.name);
      game();
      e().display.fade.FADESTATUS = g.status;
      e().sw.DISABLEFADE = g.disable;
      e().p.autoPresent(false);
      const int64_t frames = e().clock.FRAMES;
      const double t0 = now();

      r.run(e());

      EXPECT_TRUE(e().p.autoPresenting());
      EXPECT_EQ(e().display.fade.FADESTATUS, g.status);
      EXPECT_EQ(e().clock.FRAMES, frames);
      EXPECT_EQ(now(), t0);
      EXPECT_TRUE(window->presents.empty());
      EXPECT_TRUE(events().empty());
    }
  }
}

TEST_F(FadeTest, FadeInTwiceLogsOnceAndTheSecondOnlySwitchesToAutomaticPresenting) {
  game();
  FADEIN(e());
  const int64_t frames = e().clock.FRAMES;
  e().p.autoPresent(false);
  FADEIN(e());
  EXPECT_EQ(e().clock.FRAMES, frames);
  EXPECT_TRUE(e().p.autoPresenting());
  EXPECT_EQ(events(), (std::vector<std::string>{ev("DISPLAY EFFECT:", "fade in")}));
  EXPECT_EQ(e().display.fade.FADESTATUS, 1);
}

// The status is kept while effects are off, so whether a later fade runs depends on the value
// from before: here the fade-out done before the switch lets a fade-in run after it.
TEST_F(FadeTest, WithEffectsOffNothingRunsAndTheStatusFromBeforeDecidesLater) {
  game();
  e().display.fade.FADESTATUS = 1;
  FADEOUT(e());
  e().sw.DISABLEFADE = 1;
  FADEIN(e());
  DIMSCREEN(e());
  EXPECT_EQ(e().display.fade.FADESTATUS, 0);
  e().sw.DISABLEFADE = 0;
  FADEOUT(e());  // skipped: the picture is still counted as hidden
  FADEIN(e());
  EXPECT_EQ(events(), (std::vector<std::string>{ev("DISPLAY EFFECT:", "fade out"), ev("DISPLAY EFFECT:", "fade in")}));
  EXPECT_EQ(e().display.fade.FADESTATUS, 1);
}

// The banner's pair: the veil rises to 125 and falls from 128 to 3, so the screen after the
// undim still lies under a veil of alpha 3 until something else draws a frame.
TEST_F(FadeTest, DimThenUndimEndsOnAVeilOfAlpha3) {
  game();
  e().display.fade.FADESTATUS = 1;
  DIMSCREEN(e());
  UNDIMSCREEN(e());
  EXPECT_EQ(e().clock.FRAMES, 52);
  ASSERT_EQ(window->presents.size(), 104u);
  EXPECT_EQ(window->presents[51].probe, veiled(world, 125));   // the dim's last step
  EXPECT_EQ(window->presents[53].probe, veiled(world, 128));   // the undim's first
  for (int x : {0, 160, 319})
    for (int y : {0, 90, 179}) EXPECT_EQ(pixel(x, y), veiled(world, 3)) << x << "," << y;
  EXPECT_EQ(e().display.fade.FADESTATUS, 1);
  EXPECT_EQ(events(), (std::vector<std::string>{ev("DISPLAY EFFECT:", "dim screen"), ev("DISPLAY EFFECT:", "undim screen")}));
}

// A fade speed of 0 cannot be paced: every step's pacing is the recoverable error 5 at the
// pacing step, and the fade runs through without waiting.
TEST_F(FadeTest, ZeroFadeSpeedLogsEachPacingStepAndDoesNotWait) {
  game();
  e().meta.FADESPEED = 0;
  const double t0 = now();
  FADEIN(e());
  EXPECT_EQ(now(), t0);
  const std::string pacing = err(5, loc::step(loc::FADE, 31), "ILLEGAL FUNCTION CALL");
  EXPECT_EQ(countLog(pacing), 52u);
  EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", "fade in")), 1u);
  EXPECT_EQ(e().display.fade.FADESTATUS, 1);
}

// A close request taken by a step's clock tick ends in the shutdown; the screen is left
// presenting automatically, and the interrupted fade never logs: the one "fade out" line is the
// shutdown's own, made when it frees the map's characters, and that one ends the fade status.
TEST_F(FadeTest, CloseTakenDuringAFadeLeavesAutomaticPresenting) {
  game("0.3 close\n");
  ENGINETICK(e());  // the first ask: from now on a close waits for a tick
  e().display.fade.FADESTATUS = 1;
  int code = -1;
  try {
    FADEOUT(e());
  } catch (const ProgramEnd& end) {
    code = end.exitCode;
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(e().p.autoPresenting());
  EXPECT_EQ(countLogPrefix("SYSTEM QUIT REQUESTED!"), 1u);
  EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", "fade out")), 1u);
  EXPECT_EQ(e().display.fade.FADESTATUS, 0);
}

}  // namespace
}  // namespace gorv::test
