// Names that would lead out of their folders, given to the real binary by every way a name
// reaches a path: script lines, the developer prompt, the save, the map file and menu files.
// Beside the program folder lies a folder of bait (tests/fixtures/hostile-names/outside) that
// each name would reach if it were joined to its folder unchecked: a program that leaves a
// marker when run, a script that sets a checkpoint, a model, an object, an animation, a
// terminal, a menu and a picture. Each case first checks that its name really leads to its bait,
// then that the engine treated it as the missing file of its kind and never touched the bait.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/gfx/image.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::copyTree;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// The bait picture's colour, which nothing else in the minimal game shows.
constexpr gorv::gfx::Pixel kBaitColour = gorv::gfx::rgba(1, 254, 3, 255);

// The minimal game in developer mode with the bait beside it. Its folders are those of the
// folder list: data/, players/, scripts/, ui/, menus/ ... directly in the program folder.
class Hostile : public GameCopy {
 public:
  Hostile() : GameCopy(GORV_FIXTURES "/minimal") {
    copyTree(GORV_FIXTURES "/hostile-names/outside", beside("outside"));
    fs::permissions(bait("evil_linux"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
    fs::create_directories(path("scripts/m1"));
    fs::create_directories(path("data/utility"));
  }

  std::string bait(const std::string& name) const { return beside("outside/" + name); }

  // Runs the game in developer mode; gives the bodies of the console log's lines.
  std::vector<std::string> play(const std::string& events) {
    return runToLog(events, {"-DEVMODE"}, datedAndPrinted(40));
  }

  std::vector<std::string> saveLines() const { return splitLines(readFile(path("save/savedata.ddf")), "\r\n"); }

  // Nothing of the bait was run, made executable or read: no marker, the program as it was,
  // the bait script's checkpoint never set.
  void expectBaitUntouched(const std::vector<std::string>& log) const {
    EXPECT_FALSE(fs::exists(bait("marker")));
    EXPECT_EQ(fs::status(bait("evil_linux")).permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const std::string& l : log) EXPECT_EQ(l.find("checkpoint 2 on"), std::string::npos) << l;
    const auto save = saveLines();
    ASSERT_GE(save.size(), 6u);
    EXPECT_EQ(save[4], "0");  // checkpoint 2
    EXPECT_EQ(save[5].find("outside"), std::string::npos) << save[5];
  }
};

// Prompt lines typed from 6 s on, once the game plays, and the close at 9 s.
std::string typed(const std::vector<std::string>& lines) {
  return (lines.empty() ? "" : promptLines(lines)) + "9 close\n";
}

// The prompt's `script probe` runs scripts/m1/probe.gsx; the prompt closes after it.
const std::vector<std::string> kRunProbe = {"script probe"};

struct NameCase {
  const char* what;
  std::string probe;                // the lines of the script `probe`, if any
  std::vector<std::string> typed;   // the prompt's lines
  std::string savedModel;           // a model name the save holds, if any
  std::string hole;                 // the bait the name leads to, relative to the program folder
  std::vector<std::string> log;     // what the log shows, in this order
  std::vector<std::string> printed; // what the screen shows, in this order
  std::string modelLine = "\"wren\"";
};

TEST(HostileNames, ScriptLinesThePromptAndTheSaveNeverReachOutside) {
  const std::string model = "../../outside/m";
  const std::string esc = "../../../outside/esc";
  const std::string missingModel = error("53", "5003", "METADATA FILE NOT FOUND");
  const NameCase cases[] = {
      {"run", "run ../../../outside/evil\r\n", kRunProbe, "", "data/utility/../../../outside/evil_linux",
       {event("EXTERNAL APP:", "Attempting to run ../../../outside/evil..."),
        event("EXTERNAL APP:", "../../../outside/evil closed!")},
       {}},
      {"follow-up script", "script " + esc + "\r\n", kRunProbe, "", "scripts/m1/" + esc + ".gsx",
       {event("SPOOF TRIGGER ACTIVE:", esc), error("53", "6102", "METADATA FILE NOT FOUND"),
        event("SCRIPT LAUNCHED:", esc), event("BLANK SCRIPT LINE:", "LINE:", " 1 "), event("SCRIPT ENDED:", esc)},
       {}},
      {"prompt script", "", {"script " + esc}, "", "scripts/m1/" + esc + ".gsx",
       {zoned({"PROMPT COMMAND: ", "script " + esc})},
       {">? script " + esc, "SCRIPT NOT FOUND", ">? "}},
      {"model", "model mainplayer " + model + "\r\n", kRunProbe, "", "players/" + model + "/" + model + ".ddf",
       {event("MAIN PLAYER UNLOADED:", "wren"), missingModel, event("MAIN PLAYER LOADED: ", model)},
       {},
       "\"\""},
      {"prompt change mainplayer", "", {"change mainplayer", model, "system mainplayer", "save game"}, "",
       "players/" + model + "/" + model + ".ddf",
       {missingModel, event("MAIN PLAYER LOADED: ", model), event("SAVEDATA SAVED:", "save/savedata.ddf")},
       {">? change mainplayer", "INSERT VALUE>", "? " + model, "OK!", ">? system mainplayer",
        "MAINPLAYER DATA NOT RELOADED!", ">? save game", "GAME SAVED!", "OK!"},
       "\"\""},
      {"the save's model", "", {}, model, "players/" + model + "/" + model + ".ddf",
       {missingModel, event("MAIN PLAYER LOADED: ", model)},
       {},
       "\"\""},
      {"animation", "animate mainplayer ../../outside/anim\r\n", kRunProbe, "",
       "animations/../../outside/anim/../../outside/anim.ddf",
       {error("424", "22001", "MISSING ANIMATION FILE - ../../outside/anim")},
       {}},
      {"picture", "showimage ../../outside/bd\r\n", kRunProbe, "", "ui/../../outside/bd.png",
       {event("INVALID SCRIPT LINE:", "showimage ../../outside/bd", " 1 ")},
       {}},
      {"terminal", "terminal ../../outside/t\r\n", kRunProbe, "", "terminals/../../outside/t/../../outside/t.ddf",
       {error("425", "23302", "MISSING TERMINAL FILE - ../../outside/t")},
       {}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Hostile g;
    ASSERT_TRUE(fs::exists(g.path(c.hole))) << "the name must lead to its bait: " << c.hole;
    if (!c.probe.empty()) writeFile(g.path("scripts/m1/probe.gsx"), c.probe);
    if (!c.savedModel.empty()) g.setLine("save/savedata.ddf", 6, "\"" + c.savedModel + "\"");

    const auto log = g.play(typed(c.typed));
    EXPECT_TRUE(inOrder(log, c.log));
    EXPECT_TRUE(inOrder(g.printed(), c.printed));
    g.expectBaitUntouched(log);
    EXPECT_EQ(g.saveLines().at(5), c.modelLine);
  }
}

// The same bait, given by names that stay in their folders, is reached: the checks above would
// see it.
TEST(HostileNames, TheBaitIsSeenWhenANameReachesIt) {
  Hostile g;
  fs::copy_file(g.bait("evil_linux"), g.path("data/utility/evil_linux"));
  fs::copy_file(g.bait("esc.gsx"), g.path("scripts/m1/esc.gsx"));
  writeFile(g.path("scripts/m1/probe.gsx"), "run evil\r\nscript esc\r\n");
  const auto log = g.play(typed(kRunProbe));
  EXPECT_TRUE(fs::exists(g.path("data/utility/marker")));
  EXPECT_TRUE(inOrder(log, {event("SCRIPT LAUNCHED:", "esc"), event("SCRIPT LINE:", "checkpoint 2 on", " 1 ")}));
  EXPECT_EQ(g.saveLines().at(4), "1");
}

// A map whose object, character and trigger are named out of their folders: each is the
// missing file of its kind.
TEST(HostileNames, MapNamesNeverReachOutside) {
  struct Slot {
    const char* what;
    std::string name;
    std::string hole;
    std::vector<std::string> log;
  };
  const std::string esc = "../../../outside/esc";
  const Slot object{"object", "../../outside/o", "objects/../../outside/o/../../outside/o.ddf",
                    {error("53", "4511", "METADATA FILE NOT FOUND"),
                     event("OBJECT LOADED:", "../../outside/o", " 1 ")}};
  const Slot character{"character", "../../outside/m", "players/../../outside/m/../../outside/m.ddf",
                       {error("53", "4801", "METADATA FILE NOT FOUND"),
                        event("PLAYER LOADED:", "../../outside/m", " 1 ")}};
  const Slot trigger{"trigger", esc, "scripts/m1/" + esc + ".gsx",
                     {error("423", "6332", "MISSING SCRIPT FILE - " + esc)}};

  Hostile g;
  // Capacities 4, 4 and 4: one live slot of each kind, the others empty. The trigger's zone
  // covers the whole map, so it fires at the first pass.
  std::string map = "Bait Map\r\n\r\n0\r\n320\r\n180\r\n1\r\n1\r\n1\r\n";
  map += object.name + "\r\n10\r\n10\r\n";
  for (int i = 0; i < 3; ++i) map += "\r\n0\r\n0\r\n";
  map += character.name + "\r\n40\r\n40\r\n0\r\n0\r\n0\r\n2\r\n";
  for (int i = 0; i < 3; ++i) map += "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n2\r\n";
  map += trigger.name + "\r\n-1000\r\n-1000\r\n1000\r\n1000\r\n";
  for (int i = 0; i < 3; ++i) map += "\r\n0\r\n0\r\n0\r\n0\r\n";
  fs::create_directories(g.path("maps/m1"));
  writeFile(g.path("maps/m1/map1.ddf"), map);

  const auto log = g.play("7 close\n");
  for (const Slot& s : {object, character, trigger}) {
    SCOPED_TRACE(s.what);
    EXPECT_TRUE(fs::exists(g.path(s.hole))) << "the name must lead to its bait: " << s.hole;
    EXPECT_TRUE(inOrder(log, s.log));
  }
  g.expectBaitUntouched(log);
}

size_t baitPixels(const gorv::gfx::Image& img) {
  size_t n = 0;
  for (gorv::gfx::Pixel p : img.pixels) n += p == kBaitColour;
  return n;
}

// The title menu's own 22 items: two choices, a backdrop and no track.
std::string menuFile(const std::string& first, const std::string& backdrop) {
  std::string m = "Away\r\nQuit\r\n\r\n\r\n\r\n\r\n" + first + "\r\nendgame\r\n\r\n\r\n\r\n\r\n";
  m += "40\r\n60\r\n80\r\n100\r\n120\r\n140\r\n2\r\n-1\r\n" + backdrop + "\r\n\r\n";
  return m;
}

// A menu command naming a menu out of the menus folder, and a backdrop out of it: the menu
// file and the picture are missing ones. The title menu is shown at 6 s (shot), its first
// choice taken, then its second ("endgame"), unless the first ended the game already.
TEST(HostileNames, MenuNamesAndBackdropsNeverReachOutside) {
  struct MenuCase {
    const char* what;
    std::string first;     // the first choice's command
    std::string backdrop;
    std::string hole;
    std::vector<std::string> log;
    bool baitShown;
  };
  const MenuCase cases[] = {
      {"menu", "menu ../../outside/mn", "", "menus/../../outside/mn.ddf",
       {error("53", "20031", "METADATA FILE NOT FOUND"), error("52", "20032", "METADATA FILE DATA NOT FOUND"),
        event("MENU LOADED:", "../../outside/mn")},
       false},
      {"backdrop", "endgame", "../../outside/bd", "menus/../../outside/bd.png",
       {event("MENU LOADED:", "mainmenu"), error("258", "20052", "INVALID HANDLE")}, false},
      // The same picture in the menus folder is shown: the shot would see it.
      {"backdrop in its folder", "endgame", "bd", "menus/bd.png", {event("MENU LOADED:", "mainmenu")}, true},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    Hostile g;
    g.pressPlayAtTitle(false);
    if (c.baitShown) fs::copy_file(g.bait("bd.png"), g.path("menus/bd.png"));
    writeFile(g.path("menus/mainmenu.ddf"), menuFile(c.first, c.backdrop));
    ASSERT_TRUE(fs::exists(g.path(c.hole))) << c.hole;

    const auto log = g.play("6 shot menu.png\n6.5 key space\n7.5 key down\n8 key space\n");
    EXPECT_TRUE(inOrder(log, c.log));
    EXPECT_EQ(log.back(), "=== SYSTEM QUIT ===");
    for (const std::string& l : g.printed()) EXPECT_NE(l, "BAIT");
    ASSERT_TRUE(fs::exists(g.path("menu.png")));
    EXPECT_EQ(baitPixels(decodeShot(g.path("menu.png"))) > 0, c.baitShown);
    g.expectBaitUntouched(log);
  }
}

}  // namespace
