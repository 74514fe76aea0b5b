// The shutdown, the command-line parameters, the input-control report and the system tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/boot.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/params.h"
#include "core/shutdown.h"
#include "engine_harness.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

// Counts the lines whose text after the first 28 characters equals want; shorter lines are
// skipped, because substr throws std::out_of_range when the start is past the end.
size_t count(const std::vector<std::string>& lines, const std::string& want) {
  size_t n = 0;
  for (const auto& l : lines) n += l.size() >= 28 && l.substr(28) == want;
  return n;
}

// SHUTDOWN must end by throwing ProgramEnd with exit code 0, so a normal return is a failure; the
// frame count and the printed text give the log line and the screen something to check.
TEST_F(EngineTest, ShutdownLogsClearsTheScreenAndEndsAtOnce) {
  start();
  e().clock.FRAMES = 42;
  platform->text.print("something on the screen");
  try {
    SHUTDOWN(e());
    ADD_FAILURE() << "the shutdown returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_EQ(e().quit.USERQUIT, 1);
  auto b = logBodies();
  ASSERT_GE(b.size(), 3u);
  // The frame count follows the zoned title, with a space before and after it.
  EXPECT_EQ(b[1], zoned({"SYSTEM QUIT REQUESTED!", "FRAMES: "}) + " 42 ");  // after the header
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");

  const gfx::Image* screen = platform->images.peek(platform->screen());
  ASSERT_NE(screen, nullptr);
  const gfx::Pixel bg = platform->text.backgroundColour();
  // Every pixel of the screen image must equal the text background colour, so the printed text was
  // wiped.
  EXPECT_TRUE(std::all_of(screen->pixels.begin(), screen->pixels.end(), [&](gfx::Pixel p) { return p == bg; }));
  EXPECT_EQ(printedText.find("Press any key"), std::string::npos);  // no key wait
}

// The exit save runs only after the start-up, with the exit save on (only 1 counts), and
// neither for the updater (which saved just before) nor after an erase; the start-up's list
// leaves out the map and the main player, which are not loaded yet.
TEST_F(EngineTest, ShutdownExitSaveAndUnloadList) {
  // The first four fields are copied into the engine before the call; saves is the expected
  // outcome, and only the first row expects a save.
  struct Case {
    const char* what;
    float SETUPBOOT, EXITSAVE, RUNUPDATE;
    bool saveErased;
    bool saves;
  };
  const Case cases[] = {
      {"after the start-up, exit save on", 0, 1, 0, 0, true},
      {"exit save off", 0, 0, 0, 0, false},
      {"exit save 2", 0, 2, 0, 0, false},
      {"the updater's call", 0, 1, 1, 0, false},
      {"the save just erased", 0, 1, 0, 1, false},
      {"during the start-up", 1, 1, 0, 0, false},
  };
  // Each case starts a fresh engine, then tears it down and deletes the log, so logBodies sees
  // only that case's lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    e().boot.SETUPBOOT = c.SETUPBOOT;
    e().meta.EXITSAVE = c.EXITSAVE;
    e().quit.RUNUPDATE = c.RUNUPDATE;
    e().quit.saveErased = c.saveErased;
    try {
      SHUTDOWN(e());
    } catch (const ProgramEnd&) {
    }
    const auto b = logBodies();
    // rfind from position 0 is a prefix test: true when any log body starts with title.
    const auto has = [&](const std::string& title) {
      return std::any_of(b.begin(), b.end(), [&](const std::string& l) { return l.rfind(title, 0) == 0; });
    };
    EXPECT_EQ(has("SAVEDATA SAVED:"), c.saves);
    EXPECT_EQ(has("MAP UNLOADED:"), c.SETUPBOOT != 1);
    EXPECT_EQ(has("MAIN PLAYER UNLOADED:"), c.SETUPBOOT != 1);
    EXPECT_TRUE(has("MUSIC STOPPED:"));
    EXPECT_TRUE(has("UI ITEMS UNLOADED"));
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
    TearDown();
    fs::remove(logPath());
  }
}

// With RUNUPDATE at 1, SHUTDOWN returns instead of throwing, still writes the quit marker and
// leaves the nesting depth at 0.
TEST_F(EngineTest, ShutdownReturnsToTheUpdater) {
  start();
  e().quit.RUNUPDATE = 1;
  EXPECT_NO_THROW(SHUTDOWN(e()));
  EXPECT_EQ(logBodies().back(), "=== SYSTEM QUIT ===");
  EXPECT_EQ(e().quit.depth, 0);
}

// A second close taken by a tick inside the shutdown enters it again: the running shutdown
// starts over from its first step and the interrupted step does not go on. Here the nested
// entry comes from the failure hook while the quit marker is being written.
TEST_F(EngineTest, ShutdownEnteredAgainStartsOver) {
  start();
  // A directory in the log file's place makes each file write fail, which triggers the failure
  // hook.
  fs::create_directories(logPath());  // every line to the file fails; the console still shows them
  e().meta.DISPLAYCONSOLE = 1;
  platform->consoleEnable(true);
  e().quit.RUNUPDATE = 1;
  int entered = 0;
  // Only the first failure at step 2 of LOGQUIT re-enters; without the counter, the nested
  // shutdown would fail at the same step and re-enter again without end.
  platform->fail.hook = [&](int, int location) {
    if (location == loc::step(loc::LOGQUIT, 2) && entered++ == 0) SHUTDOWN(e());
  };
  ::testing::internal::CaptureStdout();
  EXPECT_NO_THROW(SHUTDOWN(e()));
  auto lines = splitLines(::testing::internal::GetCapturedStdout(), "\n");
  // Two quit requests (the outer one and the nested one) but only one quit marker, from the nested
  // run.
  EXPECT_EQ(count(lines, zoned({"SYSTEM QUIT REQUESTED!", "FRAMES: "})), 2u);
  EXPECT_EQ(count(lines, "=== SYSTEM QUIT ==="), 1u);
  EXPECT_EQ(e().quit.depth, 0);
}

// Case does not matter ("-lite", "-Update"), but the name must match exactly: "LITE", "-LITE " and
// "--NOFX" are invalid. The repeated "-NOSAVE" is logged as loaded again.
TEST_F(EngineTest, ParametersSetTheirSwitches) {
  start();
  platform->args = {"-lite", "-Update", "-DEVMODE", "-console", "-ERASESAVE",
                    "-NOSAVE", "-nofx", "-FIX", "-SPEEDRUN", "LITE", "-LITE ", "--NOFX", "-NOSAVE"};
  READPARAMETERS(e());
  EXPECT_EQ(e().sw.LITELOAD, 1);
  EXPECT_EQ(e().settings.SOUNDMODE, 1);
  EXPECT_EQ(e().sw.UPDATEONLY, 1);
  EXPECT_EQ(e().sw.DISABLEFADE, 1);
  EXPECT_EQ(e().meta.DEVMODE, 1);
  EXPECT_EQ(e().meta.DISPLAYCONSOLE, 1);
  EXPECT_EQ(e().sw.ERASESAVEONLY, 1);
  EXPECT_EQ(e().sw.NOSAVE, 1);
  EXPECT_EQ(e().sw.FIXGORV, 1);
  EXPECT_EQ(e().sw.SPEEDRUN, 1);
  // After the loop the parse cursor is back at 0 and no match is left pending.
  EXPECT_EQ(e().sw.argumentIndex, 0);
  EXPECT_FALSE(e().sw.argumentMatched);

  auto b = logBodies();
  // One header line, then one line per argument in the given order.
  ASSERT_EQ(b.size(), 1 + platform->args.size());
  for (size_t i = 0; i < platform->args.size(); ++i) {
    const bool valid = i < 9 || i == 12;
    EXPECT_EQ(b[i + 1], zoned({valid ? "PARAMETER LOADED:" : "INVALID PARAMETER:", platform->args[i]}));
  }
}

// -LITE also sets SOUNDMODE, and -UPDATE also sets DISABLEFADE. None of these parameters turns on
// the console.
TEST_F(EngineTest, EachParameterAloneSetsOnlyItsOwnSwitches) {
  struct Case {
    const char* arg;
    float LITELOAD, SOUNDMODE, UPDATEONLY, DISABLEFADE, DEVMODE, ERASESAVEONLY, NOSAVE, FIXGORV, SPEEDRUN;
  };
  const Case cases[] = {
      {"-LITE", 1, 1, 0, 0, 0, 0, 0, 0, 0},   {"-UPDATE", 0, 0, 1, 1, 0, 0, 0, 0, 0},
      {"-NOFX", 0, 0, 0, 1, 0, 0, 0, 0, 0},   {"-DEVMODE", 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"-ERASESAVE", 0, 0, 0, 0, 0, 1, 0, 0, 0}, {"-NOSAVE", 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"-FIX", 0, 0, 0, 0, 0, 0, 0, 1, 0},    {"-SPEEDRUN", 0, 0, 0, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    start();
    platform->args = {c.arg};
    READPARAMETERS(e());
    EXPECT_EQ(e().sw.LITELOAD, c.LITELOAD);
    EXPECT_EQ(e().settings.SOUNDMODE, c.SOUNDMODE);
    EXPECT_EQ(e().sw.UPDATEONLY, c.UPDATEONLY);
    EXPECT_EQ(e().sw.DISABLEFADE, c.DISABLEFADE);
    EXPECT_EQ(e().meta.DEVMODE, c.DEVMODE);
    EXPECT_EQ(e().sw.ERASESAVEONLY, c.ERASESAVEONLY);
    EXPECT_EQ(e().sw.NOSAVE, c.NOSAVE);
    EXPECT_EQ(e().sw.FIXGORV, c.FIXGORV);
    EXPECT_EQ(e().sw.SPEEDRUN, c.SPEEDRUN);
    EXPECT_EQ(e().meta.DISPLAYCONSOLE, 0);
    TearDown();
    fs::remove(logPath());
  }
}

// With no arguments, the log file is never even created.
TEST_F(EngineTest, NoArgumentsLogNothing) {
  start();
  READPARAMETERS(e());
  EXPECT_FALSE(fs::exists(logPath()));
}

// Only 1 counts as enabled.
TEST_F(EngineTest, InputControlReport) {
  start();
  e().meta.UCONTROL = 1;
  e().meta.DCONTROL = 2;
  e().meta.LCONTROL = 0;
  e().meta.RCONTROL = 1;
  e().meta.SCONTROL = -1;
  e().meta.PCONTROL = 1;
  e().meta.BCONTROL = 0.5f;
  REPORTINPUTCONTROLS(e());
  EXPECT_EQ(e().sw.controlIndex, 0);
  auto b = logBodies();
  const std::vector<std::string> want = {
      "up control enabled",     "down control disabled",  "left control disabled", "right control enabled",
      "select control disabled", "pocket control enabled", "back control disabled"};
  // One header line plus one line for each of the seven controls.
  ASSERT_EQ(b.size(), 8u);
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(b[k + 1], zoned({"INPUT CONRTOL:", want[k]}) + " " + std::to_string(k + 1) + " ");
}

// The cases show mac winning over lnx, and lnx over win, wherever the tags sit in the string.
// Lowercase or unbracketed names and an empty tag give an empty result.
TEST(Boot, SystemTagLastMatchWins) {
  struct Case {
    const char* tag;
    const char* ros;
  };
  const Case cases[] = {
      {"[WINDOWS]", "win"},          {"x86_64 [LINUX]", "lnx"},      {"[MACOSX]", "mac"},
      {"[MACOSX] [LINUX]", "mac"},   {"[LINUX][WINDOWS]", "lnx"},   {"", ""},
      {"[linux]", ""},               {"LINUX", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rosFromTag(c.tag), c.ros) << c.tag;
}

}  // namespace
}  // namespace gorv::test
