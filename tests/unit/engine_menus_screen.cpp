// The menu screen: opening and leaving, the selection's bounds (it never wraps), the label
// rotation and its colours, the fourteen commands, "menu" chains, and menu files that are
// missing, short or empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/locations.h"
#include "engine_menus_harness.h"
#include "menus/menu.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;
using loc::step;

class MenuScreenTest : public MenuTest {
 protected:
  // A menu "pickN" for each choice N, whose only choice is "playgame": which of them loads shows
  // which command the space key ran.
  void picks() {
    for (int k = 1; k <= 6; ++k) menu("pick" + std::to_string(k), {{"Go"}, {"playgame"}});
  }
};

TEST_F(MenuScreenTest, AnEmptyNameLogsAndReturnsAtOnce) {
  game();
  EXPECT_TRUE(show(""));
  EXPECT_EQ(events(), (std::vector<std::string>{ev("NO MENU NAME SPECIFIED", "MENU NOT LOADED")}));
  EXPECT_EQ(e().display.MAINMENU, 0);
}

// "playgame": the menu's track keeps playing; the backdrop is freed, the colours cleared and the
// scratch values reset.
TEST_F(MenuScreenTest, PlaygameLeavesTheMenuAndResetsItsState) {
  game("0.5 shot open.png\n1 key space\n");
  backdrop("back");
  menu("mainmenu", {{"Play", "Quit"}, {"playgame", "endgame"}});
  EXPECT_TRUE(show("mainmenu"));

  EXPECT_EQ(events(), (std::vector<std::string>{ev("MENU LOADED:", "mainmenu"), ev("MUSIC PLAYING:", "title"),
                                                ev("SOUND EFFECT PLAYING:", "select")}));
  Engine& g = e();
  EXPECT_EQ(shotPixel("open.png", 300, 170), BACKDROP);  // stretched over the whole screen
  EXPECT_EQ(g.audio.CURRENTMUSIC, "title");
  EXPECT_FALSE(g.p.images.live(int(g.menu.backdropImage)));
  EXPECT_EQ(g.boot.MENU, "");
  EXPECT_EQ(g.display.MAINMENU, 0);
  EXPECT_EQ(g.p.text.textColour(), 0u);
  EXPECT_EQ(g.p.text.backgroundColour(), 0u);
  EXPECT_EQ(g.menu.selected, 0);
  EXPECT_EQ(g.menu.drawn, 0);
  EXPECT_TRUE(g.menu.labelFound);
  EXPECT_EQ(g.menu.FINDMENU, 0);
  EXPECT_EQ(g.display.lastKey, "");
  EXPECT_EQ(g.menu.command, "");
  // The screen is cleared on the way out.
  EXPECT_NE(pixel(300, 170), BACKDROP);
}

// The selection moves within 1 to MENUNOS and stops at both ends; "move" sounds only when it
// moves. Space runs the selected choice's command, also of a choice without a label, and none
// beyond the sixth.
TEST_F(MenuScreenTest, TheSelectionStaysWithinItsBounds) {
  struct Case {
    const char* name;
    float nos;
    std::vector<std::string> labels;
    std::string keys;  // before the space
    int picked;
    size_t moves;
  };
  const Case cases[] = {
      {"none selectable", 0, {"A", "B", "C"}, "down down", 1, 0},
      {"one selectable", 1, {"A", "B", "C"}, "down up", 1, 0},
      {"rests on an empty label", 3, {"A", "", "C"}, "down", 2, 1},
      {"stops at the last", 3, {"A", "", "C"}, "down down down down", 3, 2},
      {"stops at the first", 3, {"A", "B", "C"}, "up up", 1, 0},
      {"down and back", 3, {"A", "B", "C"}, "down down up", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input;
    double t = 0.5;
    for (size_t p = 0; p < c.keys.size();) {
      const size_t q = c.keys.find(' ', p);
      input += std::to_string(t) + " key " + c.keys.substr(p, q - p) + "\n";
      t += 0.1;
      p = q == std::string::npos ? c.keys.size() : q + 1;
    }
    input += std::to_string(t) + " key space\n" + std::to_string(t + 0.5) + " key space\n";
    game(input);
    picks();
    MenuFile f{c.labels, {"menu pick1", "menu pick2", "menu pick3", "menu pick4", "menu pick5", "menu pick6"}};
    f.nos = c.nos;
    menu("mainmenu", f);
    EXPECT_TRUE(show("mainmenu"));
    EXPECT_EQ(linesOf("MENU LOADED:"),
              (std::vector<std::string>{ev("MENU LOADED:", "mainmenu"), ev("MENU LOADED:", "pick" + std::to_string(c.picked))}));
    EXPECT_EQ(linesOf("SOUND EFFECT PLAYING:").size(), c.moves + 2);  // and two "select"
    TearDown();
  }
}

// Beyond the sixth choice the selection still moves, and space there runs nothing.
TEST_F(MenuScreenTest, ASelectionBeyondTheSixthRunsNoCommand) {
  game("0.5 key down\n0.6 key down\n0.7 key down\n0.8 key down\n0.9 key down\n1.0 key down\n1.1 key down\n"
       "1.2 key space\n1.5 key up\n1.6 key up\n1.7 key space\n2.2 key space\n");
  picks();
  MenuFile f{{"A", "B", "C", "D", "E", "F"}, {"menu pick1", "menu pick2", "menu pick3", "menu pick4", "menu pick5", "menu pick6"}};
  f.nos = 9;
  menu("mainmenu", f);
  EXPECT_TRUE(show("mainmenu"));
  // 8 then 6: only the second space ran a command.
  EXPECT_EQ(linesOf("MENU LOADED:"),
            (std::vector<std::string>{ev("MENU LOADED:", "mainmenu"), ev("MENU LOADED:", "pick6")}));
}

// One label is drawn per key read, in turn: a centred label sits on its measured width, a
// fixed x holds for all six; the selected label has the selected pair's colours at its next
// redraw, and the others the default pair's.
TEST_F(MenuScreenTest, LabelsAreDrawnInTheirPlacesAndColours) {
  struct Case {
    float posx;
    int x;  // the left edge of "AB" (16 pixels of the built-in font)
  };
  for (const Case& c : {Case{-1, 152}, Case{0, 0}, Case{40, 40}}) {
    SCOPED_TRACE(c.posx);
    game("0.5 shot first.png\n0.6 key down\n1.0 shot second.png\n1.5 key up\n1.6 key space\n");
    backdrop("back");
    MenuFile f{{"AB", "AB", "", "", "", "AB"}, {"playgame", "playgame"}};
    f.posx = c.posx;
    menu("mainmenu", f);
    EXPECT_TRUE(show("mainmenu"));

    const int y1 = 10, y2 = 30, y6 = 110;
    EXPECT_EQ(shotPixel("first.png", c.x, y1), SELECT_BG);     // the selected box's corner
    EXPECT_EQ(shotPixel("first.png", c.x + 15, y1 + 7), SELECT_BG);
    EXPECT_EQ(shotPixel("first.png", c.x, y2), BACKDROP);      // no box for the others
    EXPECT_EQ(shotPixel("first.png", c.x, y6), BACKDROP);
    if (c.x > 0) {
      EXPECT_EQ(shotPixel("first.png", c.x - 1, y1), BACKDROP);
    }
    EXPECT_EQ(shotPixel("first.png", c.x + 16, y1), BACKDROP);
    // Some pixel of label 6 is drawn in the default text colour.
    bool drawn = false;
    for (int x = c.x; x < c.x + 16; ++x)
      for (int y = y6; y < y6 + 8; ++y) drawn = drawn || shotPixel("first.png", x, y) == DEFAULT_TEXT;
    EXPECT_TRUE(drawn);
    // After the move, label 2 has the selected box; label 1 keeps its old box below its new
    // colours (labels are drawn over the screen without clearing it).
    EXPECT_EQ(shotPixel("second.png", c.x, y2), SELECT_BG);
    TearDown();
  }
}

// "menu" with a name opens that menu file (the name lower-cased, leading blanks dropped); the
// word itself must be lower case. A name that is empty empties MENU: the restarted screen
// returns to the first caller.
TEST_F(MenuScreenTest, MenuCommandsChainMenus) {
  struct Case {
    std::string command;
    std::vector<std::string> loaded;  // after "mainmenu"
    bool noName;
  };
  const Case cases[] = {
      {"menu   Cellar", {"cellar"}, false},
      {"menu Cellar Door", {"cellar door"}, false},
      {"MENU cellar", {}, false},  // not a command: the menu goes on
      {"\"menu   \"", {}, true},  // quoted, so its blanks stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    game("0.5 key space\n1 key down\n1.1 key space\n1.5 key space\n");
    backdrop("back");
    menu("mainmenu", {{"Here", "Play"}, {c.command, "playgame"}});
    MenuFile go{{"Go"}, {"playgame"}};
    go.nos = 1;  // the down key stays on "Go"
    menu("cellar", go);
    menu("cellar door", go);
    EXPECT_TRUE(show("mainmenu"));
    std::vector<std::string> want{ev("MENU LOADED:", "mainmenu")};
    for (const auto& name : c.loaded) want.push_back(ev("MENU LOADED:", name));
    EXPECT_EQ(linesOf("MENU LOADED:"), want);
    EXPECT_EQ(linesOf("NO MENU NAME SPECIFIED").size(), c.noName ? 1u : 0u);
    EXPECT_EQ(e().boot.MENU, "");
    EXPECT_EQ(e().display.MAINMENU, 0);
    EXPECT_FALSE(e().p.images.live(int(e().menu.backdropImage)));
    for (const auto& l : events()) EXPECT_EQ(l.find("ERROR:"), std::string::npos) << l;
    TearDown();
  }
}

// The commands that change a setting run it between two clears and redraw the backdrop; the
// ones with a banner wait for space there. An unknown command or one in other letters does
// nothing.
TEST_F(MenuScreenTest, EachSettingsCommandRunsItsSwitch) {
  struct Case {
    std::string command;
    bool banner;
    std::vector<std::string> logged;  // in order, between the select and the next select
  };
  const Case cases[] = {
      {"musictoggle", true,
       {ev("MUSIC STOPPED:", "title"), ev("SOUND MODE SET:", "music off", " 4 "), ev("TEXT BANNER:", "Music Off!", " 10 ")}},
      {"sfxtoggle", true, {ev("SOUND MODE SET:", "sfx off", " 3 "), ev("TEXT BANNER:", "Sound Effects Off!", " 18 ")}},
      {"screentoggle", true,
       {ev("SCREEN MODE SET:", "windowed", " 2 "), ev("TEXT BANNER:", "Windowed Mode Set!", " 18 ")}},
      {"displaycontrols", true, {ev("TEXT BANNER:", "SELECT - SPACE. ", " 16 ")}},
      {"musicup", false, {ev("MUSIC VOLUME SET:", "", " .6 ")}},
      {"musicdown", false, {ev("MUSIC VOLUME SET:", "", " .4 ")}},
      {"sfxup", false, {ev("SOUND EFFECT VOLUME SET:", "", " .6 ")}},
      {"sfxdown", false, {ev("SOUND EFFECT VOLUME SET:", "", " .4 ")}},
      {"displayconsole", true, {ev("TEXT BANNER:", "Console Switched On!", " 20 ")}},
      {"Playgame", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Space on the command; space for the banner; down and space on "playgame".
    game(std::string("0.5 key space\n") + (c.banner ? "4 key space\n" : "") +
         "5 shot after.png\n5.5 key down\n5.6 key space\n");
    backdrop("back");
    e().display.SCREENMODE = 1;
    e().meta.SCONTROL = 1;
    menu("mainmenu", {{"Do", "Play"}, {c.command, "playgame"}});
    EXPECT_TRUE(show("mainmenu"));

    std::vector<std::string> between;
    bool in = false;
    for (const auto& l : events()) {
      if (l == ev("SOUND EFFECT PLAYING:", "select") || l == ev("SOUND EFFECT PLAYING:", "move")) {
        in = !in && l == ev("SOUND EFFECT PLAYING:", "select");
        continue;
      }
      if (in) between.push_back(l);
    }
    EXPECT_EQ(between, c.logged);
    EXPECT_EQ(shotPixel("after.png", 300, 170), BACKDROP);  // the backdrop is back
    TearDown();
  }
}

// "endgame" fades the menu to black, ticking the clock, and ends in the shutdown; a close
// request meanwhile waits until then: the menu itself never ticks.
TEST_F(MenuScreenTest, EndgameFadesOutAndShutsDownAndACloseWaits) {
  game("0.2 close\n1 key space\n");
  backdrop("back");
  menu("mainmenu", {{"Quit"}, {"endgame"}});
  const int64_t before = e().clock.FRAMES;
  EXPECT_FALSE(show("mainmenu"));
  EXPECT_GE(now(), 1.0);  // the close at 0.2 did not end the menu
  EXPECT_GT(e().clock.FRAMES, before);
  EXPECT_EQ(linesOf("SYSTEM QUIT REQUESTED!").size(), 1u);
  EXPECT_EQ(window->autoPresenting, true);
  // The first tick of the fade took the pending close; the screen went black on the way.
  ASSERT_FALSE(window->presents.empty());
}

TEST_F(MenuScreenTest, ACloseDuringTheMenuStaysPendingUntilItIsLeft) {
  game("0.2 close\n1 key space\n");
  menu("mainmenu", {{"Play"}, {"playgame"}});
  EXPECT_TRUE(show("mainmenu"));
  EXPECT_TRUE(e().p.takeCloseRequest());
}

TEST_F(MenuScreenTest, EndgameFadeReachesBlack) {
  game("0.5 key space\n");
  backdrop("back");
  menu("mainmenu", {{"Quit"}, {"endgame"}});
  EXPECT_FALSE(show("mainmenu"));
  EXPECT_EQ(linesOf("SYSTEM QUIT REQUESTED!").size(), 1u);
  // 52 steps of alpha 0 to 255, each presented.
  ASSERT_GE(window->presents.size(), 52u);
  EXPECT_EQ(window->presents[51].probe, BLACK);
}

// "erasesave" clears the screen and runs the erase, which ends in the shutdown.
TEST_F(MenuScreenTest, ErasesaveErasesAndEnds) {
  game("0.5 key space\n5 key space\n");
  e().boot.ROS = "lnx";
  writeFile(dir / "save/defaultsave.ddf", "1,0,2,0,0,2,2,.5,.5,0\r\n0\r\n0\r\n\"hero\"\r\n");
  writeFile(dir / "save/savedata.ddf", "3,0,2,0,0,2,2,.5,.5,0\r\n0\r\n0\r\n\"hero\"\r\n");
  menu("mainmenu", {{"Erase"}, {"erasesave"}});
  EXPECT_FALSE(show("mainmenu"));
  EXPECT_EQ(readFile(dir / "save/savedata.ddf"), readFile(dir / "save/defaultsave.ddf"));
  EXPECT_EQ(linesOf("SAVEDATA ERASED:").size(), 1u);
  EXPECT_EQ(linesOf("SYSTEM QUIT REQUESTED!").size(), 1u);
}

// A missing file: 53 at the open, 52 once at the read, and "MENU LOADED:" all the same. The
// first menu of a run then has nothing to show and returns; a later one shows the menu read
// before under the new name. A short file keeps the earlier values of its missing items, each
// missing one a 62. A missing backdrop is an invalid handle at each draw and at the free.
TEST_F(MenuScreenTest, MissingAndShortMenuFiles) {
  game("1 key space\n2 key space\n");
  EXPECT_TRUE(show("gone"));
  EXPECT_EQ(events(), (std::vector<std::string>{err(53, step(loc::SHOWMENU, 31), "METADATA FILE NOT FOUND"),
                                                err(52, step(loc::SHOWMENU, 32), "METADATA FILE DATA NOT FOUND"),
                                                ev("MENU LOADED:", "gone"), ev("MENU HAS NO CHOICES:", "gone")}));
  EXPECT_EQ(e().boot.MENU, "");
  EXPECT_EQ(e().display.MAINMENU, 0);

  // The earlier menu under a new name; its backdrop is missing.
  menu("first", {{"Play"}, {"playgame"}});
  EXPECT_TRUE(show("first"));
  fs::remove(logPath());
  EXPECT_TRUE(show("gone"));
  EXPECT_EQ(events(), (std::vector<std::string>{err(53, step(loc::SHOWMENU, 31), "METADATA FILE NOT FOUND"),
                                                err(52, step(loc::SHOWMENU, 32), "METADATA FILE DATA NOT FOUND"),
                                                ev("MENU LOADED:", "gone"),
                                                err(258, step(loc::SHOWMENU, 52), "INVALID HANDLE"),
                                                ev("SOUND EFFECT PLAYING:", "select"),
                                                err(258, step(loc::MENUCOMMAND, 1), "INVALID HANDLE")}));
}

TEST_F(MenuScreenTest, AShortFileKeepsTheEarlierValuesOfItsMissingItems) {
  game("1 key space\n2 key down\n2.1 key space\n");
  menu("first", {{"Play", "Again"}, {"playgame", "playgame"}});
  writeFile(dir / "menus/short.ddf", "Short\r\nB\r\nC\r\n");
  EXPECT_TRUE(show("first"));
  fs::remove(logPath());
  EXPECT_TRUE(show("short"));
  size_t past = 0;
  for (const auto& l : events()) past += l == err(62, step(loc::SHOWMENU, 32), "INPUT PAST END OF FILE");
  EXPECT_EQ(past, 19u);
  const MenuDefinition& f = e().menu.file;
  EXPECT_EQ(f.MENUCHOICE[0], "Short");
  EXPECT_EQ(f.MENUCHOICE[2], "C");
  EXPECT_EQ(f.MENUCOMMAND[1], "playgame");  // kept: the down and space ran it
  EXPECT_EQ(f.MENUNOS, 2);
}

// A file whose six labels are all empty has nothing to select: it is left at once.
TEST_F(MenuScreenTest, AMenuWithoutLabelsIsLeftAtOnce) {
  game();
  menu("blank", {{"", "", "", "", "", ""}, {"endgame"}});
  EXPECT_TRUE(show("blank"));
  EXPECT_EQ(events(), (std::vector<std::string>{ev("MENU LOADED:", "blank"), ev("MENU HAS NO CHOICES:", "blank")}));
  EXPECT_EQ(e().display.MAINMENU, 0);
}

TEST_F(MenuScreenTest, DescribeControlsFollowsTheSwitches) {
  struct Case {
    int u, d, l, r, s, p, b;
    std::string text;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1, 1, 1, "ARROW KEYS - MOVE. SELECT - SPACE. POCKETS - I. PAUSE/BACK - Q."},
      {1, 0, 1, 1, 0, 1, 0, "UP KEY - MOVE UP. LEFT KEY - MOVE LEFT. RIGHT KEY - MOVE RIGHT. POCKETS - I. "},
      {0, 1, 0, 0, 1, 0, 1, "DOWN KEY - MOVE DOWN. SELECT - SPACE. PAUSE/BACK - Q."},
      {0, 0, 0, 0, 0, 0, 0, ""},
      {2, 1, 1, 1, 1, 1, 1, "DOWN KEY - MOVE DOWN. LEFT KEY - MOVE LEFT. RIGHT KEY - MOVE RIGHT. SELECT - SPACE. "
                            "POCKETS - I. PAUSE/BACK - Q."},
  };
  game();
  for (const Case& c : cases) {
    Metadata& m = e().meta;
    m.UCONTROL = float(c.u), m.DCONTROL = float(c.d), m.LCONTROL = float(c.l), m.RCONTROL = float(c.r);
    m.SCONTROL = float(c.s), m.PCONTROL = float(c.p), m.BCONTROL = float(c.b);
    DESCRIBECONTROLS(e());
    EXPECT_EQ(e().display.banner.TEXTSPEECH, c.text);
  }
}

}  // namespace
}  // namespace gorv::test
