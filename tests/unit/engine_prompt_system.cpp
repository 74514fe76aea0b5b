// The prompt's `system` and `display`: the three ends and their markers, the reloads of the
// loaded sets on the demo game, the colour table, the console log, the overlay modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/metadata.h"
#include "core/params.h"
#include "core/tables.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "engine_prompt_harness.h"
#include "game/draw.h"
#include "game/loop.h"
#include "menus/savedata.h"
#include "platform/gfx/image.h"
#include "pockets/pockets.h"
#include "terminal/terminal.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

size_t countOf(const std::vector<std::string>& lines, const std::string& want) {
  size_t n = 0;
  for (const std::string& l : lines) n += l == want;
  return n;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& want) { return countOf(lines, want) > 0; }

// ---- the three ends ----

TEST_F(PromptTest, SystemNowEndsAtOnceWithTheHaltMarkerAndNoSave) {
  begin(Typing().line("System NOW"));
  e().meta.EXITSAVE = 1;
  EXPECT_EQ(promptToEnd(), 0);
  const std::vector<std::string> ev = events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back(), "=== SYSTEM HALT ===");
  EXPECT_FALSE(hasLine(ev, event("SYSTEM QUIT REQUESTED!", "FRAMES: ")));
  EXPECT_FALSE(fs::exists(dir / "save/savedata.ddf"));
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].out, std::vector<std::string>{"SYSTEM NOW!"});
  EXPECT_EQ(e().prompt.PROMPTQUIT, 1);  // the run ended inside the `system` line
}

TEST_F(PromptTest, SystemHangWritesTheHungMarkerAndWaitsForAKey) {
  begin(Typing().line("system hang").pause(5).key("x"));
  e().meta.EXITSAVE = 1;
  const double before = e().p.timer();
  EXPECT_EQ(promptToEnd(), 0);
  EXPECT_GE(e().p.timer() - before, 6.0);  // until the key, pressed at 6.5 s
  EXPECT_EQ(events().back(), "=== SYSTEM HUNG ===");
  EXPECT_FALSE(fs::exists(dir / "save/savedata.ddf"));
  bool pressAnyKey = false;
  for (const std::string& l : printed()) pressAnyKey |= l.find("Press any key to continue") != std::string::npos;
  EXPECT_TRUE(pressAnyKey);
  EXPECT_EQ(answers()[0].out.front(), "SYSTEM HUNG!");
}

TEST_F(PromptTest, SystemQuitTakesTheShutdownWithItsOwnMarker) {
  begin(Typing().line("system quit"));
  e().meta.EXITSAVE = 1;
  EXPECT_EQ(promptToEnd(), 0);
  const std::vector<std::string> ev = events();
  EXPECT_TRUE(hasLine(ev, event("SYSTEM QUIT REQUESTED!", "FRAMES: ")));
  EXPECT_EQ(ev.back(), "=== SYSTEM QUIT ===");
  EXPECT_EQ(countOf(ev, "=== SYSTEM HALT ===") + countOf(ev, "=== SYSTEM HUNG ==="), 0u);
  EXPECT_TRUE(fs::exists(dir / "save/savedata.ddf"));  // the exit save
  EXPECT_EQ(answers()[0].out.front(), "SYSTEM QUIT!");
}

// ---- the other rows ----

TEST_F(PromptTest, SystemAnswersEachKnownArgumentAndClearsPromptQuit) {
  Typing input;
  input.line("system speedrun").line("system Sideways").line("system fix");
  // A developer build's refusal may speak in the banner: space closes it, and what the banner
  // leaves unread is taken back before the next line.
  input.banner().line("script stop");
  begin(input);
  e().meta.VERSIONNO = "1.0 DEV";
  prompt();
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].out, (std::vector<std::string>{"SPEEDRUN ENABLED!", "OK!"}));
  EXPECT_EQ(got[1].out, std::vector<std::string>{"INVALID ARGUMENT - sideways"});
  // A developer build refuses to repair: nothing was fixed.
  EXPECT_EQ(got[2].out.back(), "FIXING FAILED!");
  EXPECT_EQ(e().loop.HUD, 12);
  EXPECT_EQ(e().sw.SPEEDRUN, 1);
  EXPECT_EQ(e().sw.FIXGORV, 0);
  EXPECT_EQ(e().prompt.PROMPTQUIT, 0);
  EXPECT_TRUE(hasLine(events(), report("INVALID PROMPT ARGUMENT: ", "system Sideways")));
}

TEST_F(PromptTest, SystemConsoleLogLeavesTheHeaderAndTheReport) {
  begin(Typing().line("sfx one").line("system consolelog").line(""));
  prompt();
  const std::vector<std::string> all = logBodies();
  EXPECT_EQ(all, (std::vector<std::string>{"Gorv CONSOLE LOG", ok("system consolelog")}));
  EXPECT_EQ(answers()[1].out, (std::vector<std::string>{"CONSOLELOG.TXT ERASED", "OK!"}));
}

TEST_F(PromptTest, SystemConsoleLogErasesAlsoWithLoggingOff) {
  begin(Typing().line("system consolelog").line(""));
  writeFile(logPath(), "old lines\r\n");
  e().meta.CONSOLELOGGING = 0;
  prompt();
  EXPECT_EQ(logBodies(), std::vector<std::string>{"Gorv CONSOLE LOG"});
}

// A log that cannot be made anew (a folder stands in its place) keeps what it held: it is not
// announced as erased, and no "OK!" follows.
TEST_F(PromptTest, SystemConsoleLogThatCannotBeErasedSaysSo) {
  begin(Typing().line("system consolelog").line(""));
  e().meta.CONSOLELOGGING = 0;
  fs::create_directories(logPath());
  writeFile(logPath() + "/kept", "x");
  prompt();
  EXPECT_EQ(answers()[0].out, std::vector<std::string>{"CONSOLELOG.TXT NOT ERASED"});
  EXPECT_TRUE(fs::exists(logPath() + "/kept"));
}

// The colour table with the prompt pair given (items 17 to 24), all others 1.
std::string colourTable(const std::vector<int>& prompt, int items = 64) {
  std::string out;
  for (int i = 1; i <= items; ++i) {
    const int v = i >= 17 && i <= 24 ? prompt[size_t(i - 17)] : 1;
    out += std::to_string(v) + (i % 8 == 0 || i == items ? "\r\n" : ",");
  }
  return out;
}

TEST_F(PromptTest, SystemColourPrintsInTheNewPromptColours) {
  begin(Typing().line("system colour").line("script stop"));
  writeFile(dir / "data/colours.ddf", colourTable({10, 20, 30, 255, 40, 50, 60, 255}));
  e().meta.LETTERMINALCOLOURR = 99;
  prompt();
  EXPECT_EQ(answers()[0].out, (std::vector<std::string>{"COLOURS RELOADED!", "OK!"}));
  EXPECT_EQ(e().p.text.textColour(), gfx::rgba(10, 20, 30, 255));
  EXPECT_EQ(e().p.text.backgroundColour(), gfx::rgba(40, 50, 60, 255));
  EXPECT_EQ(e().meta.LETTERMINALCOLOURR, 1);
}

TEST_F(PromptTest, AShortColourTableStopsAtTheFirstMissingItem) {
  begin(Typing().line("system colour").line(""));
  writeFile(dir / "data/colours.ddf", colourTable({10, 20, 30, 255, 40, 50, 60, 255}, 18));
  e().meta.LETPROMPTCOLOURB = 77;
  e().meta.LETPROMPTCOLOURA = 88;
  prompt();
  EXPECT_EQ(e().meta.LETPROMPTCOLOURG, 20);
  EXPECT_EQ(e().meta.LETPROMPTCOLOURB, 0);   // the item that could not be read
  EXPECT_EQ(e().meta.LETPROMPTCOLOURA, 88);  // the later ones keep their values
  const std::vector<std::string> ev = events();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[0], errorLine(62, 25802, "INPUT PAST END OF FILE"));
  EXPECT_EQ(ev[1], ok("system colour"));
}

TEST_F(PromptTest, DisplayChoosesTheOverlayMode) {
  const std::vector<std::pair<std::string, float>> modes = {
      {"location", 1},   {"olocation", 2},       {"time", 3},          {"frames", 4},
      {"maplocation", 5}, {"techspecs", 6},      {"layers", 7},        {"mplayerlocation", 8},
      {"selectobject", 9}, {"playerlocation", 10}, {"mouselocation", 11}};
  // One prompt per mode, each closed by `script stop`, so that the mode is seen after each.
  Typing input;
  for (const auto& m : modes) input.line("display " + m.first).line("script stop");
  input.line("display off").line("display speedrun").line("display console").banner().line("");
  begin(input);
  for (const auto& [name, mode] : modes) {
    prompt();
    EXPECT_EQ(e().loop.HUD, mode) << name;
    EXPECT_EQ(e().loop.CLEARSCREEN, 0) << name;  // only "off" clears
    ASSERT_EQ(answers().size(), 2u) << name;
    EXPECT_EQ(answers()[0].out, std::vector<std::string>{"OK!"}) << name;
  }
  prompt();
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].out, std::vector<std::string>{"OK!"});
  EXPECT_EQ(got[1].out, std::vector<std::string>{"INVALID ARGUMENT - speedrun"});
  EXPECT_EQ(got[2].out, std::vector<std::string>{"OK!"});
  EXPECT_EQ(e().loop.HUD, 0);
  EXPECT_EQ(e().loop.CLEARSCREEN, 1);
}

// ---- the reloads, on the demo game ----

class DemoPromptTest : public PromptTest {
 protected:
  // The demo's sets loaded as the start-up loads them, then the world running.
  void boot(const Typing& input) {
    start(input.str());
    copyTree(std::string(GORV_SOURCE_DIR) + "/demo", dir.str());
    fs::remove(dir / "data/consolelog.txt");
    // A one-item pocket list where the demo has none of its own.
    if (!fs::exists(dir / "pockets/pocketfiles.ddf")) {
      writeFile(dir / "pockets/pocketfiles.ddf", "lamp\r\n");
      writeFile(dir / "pockets/lamp/lamp.ddf", "Lamp\r\nA storm lamp.\r\n");
      fs::copy_file(dir / "ui/loadicon.png", dir / "pockets/lamp/lamp.png");
    }
    Engine& g = e();
    g.boot.ROS = "lnx";
    g.boot.SETUPBOOT = 1;
    LOADMETADATA(g);
    g.meta.DEVMODE = 1;
    g.meta.HERTZ = 0;
    ALLOCATEWORLDARRAYS(g);
    LOADSAVEDATA(g);
    SETSCREENMODE(g);
    LOADUIIMAGES(g);
    LOADFONTS(g);
    SETDEFAULTFONT(g);
    LOADMUSIC(g);
    LOADSOUNDEFFECTS(g);
    LOADPOCKETITEMS(g);
    LOADTERMINALITEMS(g);
    LOADMAINPLAYER(g);
    LOADMAP(g);
    g.boot.SETUPBOOT = 0;
    g.clock.ITIME = clockMark(g.p.timer());
    g.clock.CTIME = 0;
    g.display.fade.FADESTATUS = 1;
    fs::remove(logPath());
  }

  std::vector<std::string> errorLines() const {
    std::vector<std::string> out;
    for (const std::string& l : logBodies())
      if (l.rfind("ERROR:", 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(DemoPromptTest, ReloadsLeaveAWorkingEngine) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"system map", "MAP DATA RELOADED!"},
      {"system mainplayer", "MAINPLAYER DATA RELOADED!"},
      {"system screen", "SCREEN DATA RELOADED!"},
      {"system font", "FONT DATA RELOADED!"},
      {"system ui", "UI DATA RELOADED!"},
      {"system pockets", "POCKET DATA RELOADED!"},
      {"system music", "MUSIC DATA RELOADED!"},
      {"system sfx", "SOUND EFFECT DATA RELOADED!"},
      {"system terminal", "TERMINAL DATA RELOADED!"},
      {"display fadeout", "OK!"},
      {"display fadein", "OK!"},
  };
  Typing input;
  for (const auto& r : rows) input.line(r.first);
  input.line("");
  boot(input);
  prompt();

  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), rows.size() + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(got[i].out.front(), rows[i].second) << rows[i].first;
    EXPECT_EQ(got[i].out.back(), "OK!") << rows[i].first;
  }

  // The only failures were the second frees the reloads are known to make ("INVALID HANDLE").
  for (const std::string& l : errorLines()) EXPECT_NE(l.find("INVALID HANDLE"), std::string::npos) << l;

  // Everything drawn and played afterwards is live.
  Engine& g = e();
  EXPECT_TRUE(g.p.images.live(int(g.world.MAPA)));
  EXPECT_TRUE(g.p.images.live(int(g.world.MPF)));
  EXPECT_TRUE(g.p.images.live(int(g.display.TEXTBANNER)));
  EXPECT_TRUE(g.p.images.live(g.tables.POCKETSPRITE.get(g, 1)));
  EXPECT_EQ(g.p.images.peek(g.p.screen())->width, 320);
  fs::remove(logPath());
  DRAWFRAME(g);
  g.audio.PLAYSFX = "select";
  PLAYSOUNDEFFECT(g);
  g.audio.PLAYMUSIC = "marsh";
  STARTMUSIC(g);
  EXPECT_TRUE(errorLines().empty());
  // The frame shows the map again (the first map's ground is not black).
  EXPECT_NE(g.p.images.peek(g.p.screen())->row(10)[10] & 0xFFFFFFu, 0u);
}

// A map number changed at the prompt (as `change` leaves it: the old number kept) is loaded by
// `system` with "map", and again by every "map" while the two numbers differ.
TEST_F(DemoPromptTest, SystemMapLoadsTheMapNumberSetBefore) {
  boot(Typing().line("system map").line("system map").line(""));
  Engine& g = e();
  g.world.OLDMAPNAME = g.world.MAPNAME;
  g.world.OLDMAPNO = g.world.MAPNO;
  g.world.MAPNO = 2;
  prompt();
  EXPECT_EQ(g.world.MAPNAME, "Lighthouse Keep");
  EXPECT_EQ(countOf(logBodies(), event("MAP LOADED:", "Lighthouse Keep", 2)), 2u);
  EXPECT_EQ(answers()[0].out, (std::vector<std::string>{"MAP DATA RELOADED!", "OK!"}));
}

}  // namespace
}  // namespace gorv::test
