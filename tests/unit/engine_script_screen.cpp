// The script commands for the screen, waits, terminals and controls, run from scripts: which
// words each needs, what it switches or draws, how many frames and how much time the waits
// take, and where a terminal request ends the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "display/display.h"
#include "engine_fades_harness.h"
#include "engine_script_harness.h"
#include "game/draw.h"
#include "game/loop.h"
#include "script/script.h"

namespace gorv::test {
namespace {

constexpr gfx::Pixel RED = gfx::rgba(255, 0, 0, 255);

// The script fixture game over the recording device: a white map covering the 320 x 180
// screen, the game clock started, and the log emptied.
class ScreenCommandTest : public ScreenTest {
 protected:
  void SetUp() override { game(); }

  void game(const std::string& input = "") {
    begin(input);
    copyTree(std::string(GORV_FIXTURES) + "/scripts", dir.str());
    Engine& g = e();
    scriptFixtureWorld(g);
    g.meta.UILOC = "ui/";
    plainWorld();
    g.clock.ITIME = clockMark(g.p.timer());
    ENGINETICK(g);
    window->presents.clear();
    std::filesystem::remove(logPath());
  }

  void run(const std::string& lines) {
    writeFile(dir / "scripts/m1/screen.gsx", lines);
    e().script.SCRIPTNAME = "screen";
    e().script.MAPSCRIPT = 1;
    RUNSCRIPT(e());
  }

  // The status each line got, in order: "ok" (understood) or "invalid".
  std::vector<std::string> statuses() {
    std::vector<std::string> out;
    for (const std::string& l : events()) {
      if (l.rfind(zoned({"SCRIPT LINE:", ""}), 0) == 0) out.push_back("ok");
      if (l.rfind(zoned({"INVALID SCRIPT LINE:", ""}), 0) == 0) out.push_back("invalid");
    }
    return out;
  }

  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const std::string& l : events())
      if (l.rfind("ERROR:", 0) == 0) out.push_back(l);
    return out;
  }
};

// The fades, dims and the effects switch: the words that choose the routine (both may run, in
// a fixed order), the routines' own guards, and the lines without a word.
TEST_F(ScreenCommandTest, FadeDimAndEffectsRunWhatTheirWordsNameInOrder) {
  struct Case {
    const char* line;
    float status;           // FADESTATUS before
    float disable;          // DISABLEFADE before
    const char* effect;     // the fade's log text, "" none
    float statusAfter;
    float disableAfter;
    const char* result;
  } cases[] = {
      {"fade in", 0, 0, "fade in", 1, 0, "ok"},
      {"fade out", 1, 0, "fade out", 0, 0, "ok"},
      {"fade in", 1, 0, "", 1, 0, "ok"},            // the fade-in's guard: already shown
      {"fade inout", 0, 0, "fade out", 0, 0, "ok"},  // in, then out
      {"fade away", 1, 0, "", 1, 0, "invalid"},
      {"fade", 1, 0, "", 1, 0, "invalid"},
      {"dim on", 1, 0, "dim screen", 0, 0, "ok"},
      {"dim off", 0, 0, "undim screen", 1, 0, "ok"},
      {"dim offon", 0, 0, "dim screen", 0, 0, "ok"},  // off first, so the line ends dimmed
      {"dim now", 1, 0, "", 1, 0, "invalid"},
      {"fade in", 0, 1, "", 0, 1, "ok"},             // effects off: nothing runs
      {"effects on", 0, 1, "", 0, 0, "ok"},
      {"effects off", 0, 0, "", 0, 1, "ok"},
      {"effects onoff", 0, 0, "", 0, 1, "ok"},
      {"effects please", 0, 1, "", 0, 1, "invalid"},
      {"slowfade out", 1, 1, "", 1, 1, "ok"},         // effects off keeps it quick
      {"slowfade now", 1, 0, "", 1, 0, "invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    game();
    e().display.fade.FADESTATUS = c.status;
    e().sw.DISABLEFADE = c.disable;
    run(std::string(c.line) + "\r\n");
    EXPECT_EQ(statuses(), std::vector<std::string>{c.result});
    EXPECT_EQ(e().display.fade.FADESTATUS, c.statusAfter);
    EXPECT_EQ(e().sw.DISABLEFADE, c.disableAfter);
    const size_t effects = countLogPrefix(zoned({"DISPLAY EFFECT:", ""}));
    if (*c.effect) {
      EXPECT_EQ(effects, std::string(c.line) == "fade inout" || std::string(c.line) == "dim offon" ? 2u : 1u);
      EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", c.effect)), 1u);
    } else {
      EXPECT_EQ(effects, 0u);
    }
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
}

// A slow fade waits half a second after each of its 52 steps.
TEST_F(ScreenCommandTest, SlowFadeTakesItsPausedSteps) {
  e().display.fade.FADESTATUS = 0;
  const double t0 = now();
  run("slowfade in\r\n");
  EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
  EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", "slow fade in")), 1u);
  EXPECT_EQ(e().display.fade.FADESTATUS, 1);
  EXPECT_GE(now() - t0, 52 * 0.5);
}

// `wait`: one-frame steps until CTIME reaches CTIME + seconds, at least one; each step draws and
// presents a frame and ticks once.
TEST_F(ScreenCommandTest, WaitStepsTheWorldUntilItsDeadline) {
  struct Case {
    const char* line;
    double seconds;     // the least time it takes
    int minFrames, maxFrames;
  } cases[] = {
      {"wait 0", 0, 1, 1},
      {"wait -3", 0, 1, 1},
      {"wait", 0, 1, 1},          // no number: 0
      {"wait 0.5", 0.5, 25, 36},  // 60 Hz, clock readings 1/18.2 s apart
      {"wait 2", 2, 115, 126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    game();
    const int64_t frames = e().clock.FRAMES;
    const float start = e().clock.CTIME;
    run(std::string(c.line) + "\r\nhello there\r\n");
    const int64_t steps = e().clock.FRAMES - frames;
    EXPECT_GE(steps, c.minFrames);
    EXPECT_LE(steps, c.maxFrames);
    EXPECT_EQ(window->presents.size(), size_t(steps));
    EXPECT_GE(e().clock.CTIME, start + float(c.seconds));
    EXPECT_LT(e().clock.CTIME, start + float(c.seconds) + 0.2f);
    // The script goes on after the wait.
    EXPECT_EQ(statuses(), (std::vector<std::string>{"ok", "invalid"}));
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
}

// Across midnight the platform clock falls back to 0 and the game clock restarts from 0: a wait
// begun 2 s before still waits its whole 5 s, not until midnight.
TEST_F(ScreenCommandTest, AWaitAcrossMidnightWaitsItsWholeTime) {
  clockStartAt = 23 * 3600 + 59 * 60 + 58;
  game();
  const double t0 = now();
  run("wait 5\r\n");
  EXPECT_EQ(countLogPrefix(zoned({"COUNTER RESET:", ""})), 1u);
  EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
  EXPECT_GE(now() - t0, 4.95);
  EXPECT_LT(now() - t0, 5.2);
}

// `halt`: the platform's wait; no step, frame or tick, and the next tick's clock includes it.
TEST_F(ScreenCommandTest, HaltFreezesEverythingForItsSeconds) {
  for (const double seconds : {2.0, 0.0, -1.0}) {
    SCOPED_TRACE(seconds);
    game();
    const int64_t frames = e().clock.FRAMES;
    const float ctime = e().clock.CTIME;
    const double t0 = now();
    run("halt " + std::to_string(seconds) + "\r\n");
    EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
    EXPECT_EQ(e().clock.FRAMES, frames);
    EXPECT_EQ(e().clock.CTIME, ctime);
    EXPECT_TRUE(window->presents.empty());
    EXPECT_GE(now() - t0, std::max(seconds, 0.0));
    EXPECT_LT(now() - t0, std::max(seconds, 0.0) + 0.1);
    ENGINETICK(e());
    EXPECT_GE(e().clock.CTIME, ctime + float(std::max(seconds, 0.0)) - 0.06f);
  }
}

// `loading` draws the icon stretched from (1, 1) over its size plus one and presents nothing;
// `clear` redraws the world from a cleared screen and presents it, which removes the icon.
TEST_F(ScreenCommandTest, LoadingDrawsTheIconAndClearRedrawsTheWorldOverIt) {
  Engine& g = e();
  g.display.LOADICON = float(solid(2, 2, RED));
  g.meta.LOADICONRESX = 20;
  g.meta.LOADICONRESY = 10;
  const int black = solid(4, 4, BLACK);
  g.world.MAPA = float(black);
  g.world.MAPB = float(black);
  window->probeX = 5;
  window->probeY = 5;
  DRAWFRAME(g);
  window->presents.clear();

  run("loading\r\n");
  EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
  EXPECT_TRUE(window->presents.empty());
  EXPECT_EQ(pixel(0, 0), BLACK);
  EXPECT_EQ(pixel(1, 1), RED);
  EXPECT_EQ(pixel(21, 11), RED);
  EXPECT_EQ(pixel(22, 11), BLACK);
  EXPECT_EQ(pixel(21, 12), BLACK);

  std::filesystem::remove(logPath());
  const int64_t frames = g.clock.FRAMES;
  run("clear\r\n");
  EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
  EXPECT_EQ(countLogPrefix(zoned({"SCREEN CLEARED!", ""})), 1u);
  ASSERT_EQ(window->presents.size(), 1u);
  EXPECT_EQ(window->presents[0].probe, BLACK);
  EXPECT_EQ(pixel(1, 1), BLACK);
  EXPECT_EQ(g.clock.FRAMES, frames);  // a frame, not a tick

  // A failed icon is the platform's invalid handle, logged at the command's step.
  std::filesystem::remove(logPath());
  g.display.LOADICON = -1;
  run("loading\r\n");
  EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
  EXPECT_EQ(errors(), std::vector<std::string>{err(258, 14401, "INVALID HANDLE")});
}

// `showimage` needs the interface image file; the name is the rest of the line, case kept.
TEST_F(ScreenCommandTest, ShowImageNeedsItsImageFile) {
  game("1 key space\n");  // the picture shown waits for space
  writeFile(dir / "ui/Tide Chart.png", "");
  struct Case {
    const char* line;
    const char* request;
    const char* result;
  } cases[] = {
      {"showimage Tide Chart", "Tide Chart", "ok"},
      {"showimage tide chart", "", "invalid"},
      {"showimage nothing", "", "invalid"},
      {"showimage ", "", "invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    e().script.SHOWIMAGE.clear();
    std::filesystem::remove(logPath());
    run(std::string(c.line) + "\r\n");
    EXPECT_EQ(statuses(), std::vector<std::string>{c.result});
    EXPECT_EQ(e().script.SHOWIMAGE, c.request);
  }
}

// `terminal` asks for the terminal and ends the script after its line.
TEST_F(ScreenCommandTest, TerminalRequestsTheTerminalAndEndsTheScript) {
  run("terminal harbour office\r\neffects off\r\n");
  EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
  EXPECT_EQ(e().terminal.RUNTERMINAL, "harbour office");
  EXPECT_TRUE(e().script.terminalRequested);
  EXPECT_EQ(e().sw.DISABLEFADE, 0);
  EXPECT_EQ(e().script.SCRIPTRUN, 0);
}

// `control`: each control word found is switched on (the keyword holds "on"), then off when
// the line holds "off"; the log names the last switch set.
TEST_F(ScreenCommandTest, ControlSwitchesEachNamedControlAndLogsTheLast) {
  struct Case {
    const char* line;
    const char* on;       // the switches that end at 1, in the order U D L R S P B
    const char* logText;  // "" for an invalid line
  } cases[] = {
      {"control up off", "0111111", "up control disabled"},
      {"control up left on", "1111111", "left control enabled"},
      {"control pockets off", "1111101", "pocket control disabled"},
      {"control back off", "1111110", "back control disabled"},
      {"control select now", "1111111", "select control enabled"},  // no "on" needed
      {"control down right off", "1010111", "right control disabled"},
      {"control up down left right select pockets back off", "0000000", "back control disabled"},
      {"control off", "1111111", ""},
      {"control up", "1111111", ""},  // " up " needs its blank after it
  };
  float Metadata::*const controls[] = {&Metadata::UCONTROL, &Metadata::DCONTROL, &Metadata::LCONTROL,
                                       &Metadata::RCONTROL, &Metadata::SCONTROL, &Metadata::PCONTROL,
                                       &Metadata::BCONTROL};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(logPath());
    for (auto control : controls) e().meta.*control = 1;
    run(std::string(c.line) + "\r\n");
    std::string on;
    for (auto control : controls) on += e().meta.*control == 1 ? '1' : '0';
    EXPECT_EQ(on, c.on);
    if (*c.logText) {
      EXPECT_EQ(statuses(), std::vector<std::string>{"ok"});
      EXPECT_EQ(countLogPrefix(zoned({"INPUT CONTROL:", ""})), 1u);
      EXPECT_EQ(countLog(ev("INPUT CONTROL:", c.logText)), 1u);
    } else {
      EXPECT_EQ(statuses(), std::vector<std::string>{"invalid"});
      EXPECT_EQ(countLogPrefix(zoned({"INPUT CONTROL:", ""})), 0u);
    }
  }
}

// A music control line is the music command's, not this one's.
TEST_F(ScreenCommandTest, AMusicControlLineLeavesTheSwitchesAlone) {
  e().meta.UCONTROL = 1;
  run("music control up off\r\n");
  EXPECT_EQ(e().meta.UCONTROL, 1);
  EXPECT_EQ(countLogPrefix(zoned({"INPUT CONTROL:", ""})), 0u);
}

}  // namespace
}  // namespace gorv::test
