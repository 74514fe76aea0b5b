// Hostile numbers: every number a game holds that feeds the engine's arithmetic (the engine
// metadata's number items, the save's first line, the map's header and records, the object and
// model files) is set in turn to values far outside what a game would hold, and the real binary
// plays the hostile-numbers fixture with it: walking, the pocket screen, then the script `probe`
// (every map effect, a fade, a dim, a speech, the pocket slides, scripted moves, a warp).
//
// The values are the maker's own, and what they do to the game stays theirs (a fatal error, a
// slide that takes for ever); what they may never do is crash the engine or reach undefined
// behaviour. So each run must end as the engine ends (0, 1 after a fatal report, or 124 at the
// time limit) with no sanitizer report on standard error: on the sanitizer build (build-asan)
// every overflow, out-of-range float conversion and bad shift is a report.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "../e2e_harness.h"

namespace {

using namespace gorv::test::e2e;

// The values each number takes in turn: zero and the signs, a fraction, beyond 32-bit integers
// both ways and near the ends of the float range. (A large screen that is only slow, such as
// 65536 rows, is the maker's own and not tried: every frame would fill it.)
// GORV_HOSTILE_VALUES (comma-separated) takes a shorter list instead: the sanitizer build's run
// in scripts/test.sh keeps to the values beyond the integer range, where overflows live.
std::vector<std::string> values() {
  const char* chosen = std::getenv("GORV_HOSTILE_VALUES");
  if (chosen && *chosen) return splitLines(chosen, ",");
  return {"0", "-1", "0.5", "3E9", "-3E9", "1E38", "-1E38"};
}

struct Target {
  const char* file;  // relative to the game folder
  int line;          // from 1
  const char* name;
};

// The number items of data/engine.ddf, by line.
const Target kTargets[] = {
    {"data/engine.ddf", 1, "DEVMODE"}, {"data/engine.ddf", 2, "CONSOLELOGGING"},
    {"data/engine.ddf", 3, "DISPLAYCONSOLE"}, {"data/engine.ddf", 5, "TOTALOBJECTS"},
    {"data/engine.ddf", 6, "TOTALPLAYERS"}, {"data/engine.ddf", 7, "TOTALTRIGGERS"},
    {"data/engine.ddf", 8, "TOTALPOCKETS"}, {"data/engine.ddf", 9, "TOTALCHECKPOINTS"},
    {"data/engine.ddf", 10, "TOTALFRAMES"}, {"data/engine.ddf", 11, "TOTALSFXS"},
    {"data/engine.ddf", 12, "TOTALMUSICS"}, {"data/engine.ddf", 13, "RESX"},
    {"data/engine.ddf", 14, "RESY"}, {"data/engine.ddf", 15, "HERTZ"},
    {"data/engine.ddf", 16, "EXITSAVE"}, {"data/engine.ddf", 17, "AUTOTXTSFX"},
    {"data/engine.ddf", 18, "UCONTROL"}, {"data/engine.ddf", 19, "DCONTROL"},
    {"data/engine.ddf", 20, "LCONTROL"}, {"data/engine.ddf", 21, "RCONTROL"},
    {"data/engine.ddf", 22, "SCONTROL"}, {"data/engine.ddf", 23, "PCONTROL"},
    {"data/engine.ddf", 24, "BCONTROL"}, {"data/engine.ddf", 25, "ENABLEOBJECTOFFSETS"},
    {"data/engine.ddf", 26, "ENABLEPLAYEROFFSETS"}, {"data/engine.ddf", 27, "ENABLEMAPOFFSETS"},
    {"data/engine.ddf", 28, "FADESPEED"}, {"data/engine.ddf", 29, "PACE"},
    {"data/engine.ddf", 30, "OBJECTSTEP"}, {"data/engine.ddf", 31, "COLLISIONSTEP"},
    {"data/engine.ddf", 32, "PLAYERIDLE"}, {"data/engine.ddf", 33, "FOOTPACE"},
    {"data/engine.ddf", 35, "HEADERFONTSIZE"}, {"data/engine.ddf", 38, "DEFAULTFONTSIZE"},
    {"data/engine.ddf", 41, "SMALLFONTSIZE"}, {"data/engine.ddf", 43, "PLAYERWALKDIVIDE"},
    {"data/engine.ddf", 44, "SCRIPTWALKDIVIDE"}, {"data/engine.ddf", 46, "SCRIPTIMAGERESX"},
    {"data/engine.ddf", 47, "SCRIPTIMAGERESY"}, {"data/engine.ddf", 49, "POCKETHUDRESX"},
    {"data/engine.ddf", 50, "POCKETHUDRESY"}, {"data/engine.ddf", 57, "POCKETARROWRESX"},
    {"data/engine.ddf", 58, "POCKETARROWRESY"}, {"data/engine.ddf", 59, "POCKETHUDANISPEED"},
    {"data/engine.ddf", 60, "POCKETARROWRLOCX"}, {"data/engine.ddf", 61, "POCKETARROWRLOCY"},
    {"data/engine.ddf", 62, "POCKETARROWLLOCX"}, {"data/engine.ddf", 63, "POCKETARROWLLOCY"},
    {"data/engine.ddf", 64, "POCKETSPRITEX"}, {"data/engine.ddf", 65, "POCKETSPRITEY"},
    {"data/engine.ddf", 66, "POCKETSPRITERESX"}, {"data/engine.ddf", 67, "POCKETSPRITERESY"},
    {"data/engine.ddf", 69, "POCKETBANNERRESX"}, {"data/engine.ddf", 70, "POCKETBANNERRESY"},
    {"data/engine.ddf", 71, "TEXTBANNERSOUND"}, {"data/engine.ddf", 74, "TEXTBANNERRESX"},
    {"data/engine.ddf", 75, "TEXTBANNERRESY"}, {"data/engine.ddf", 77, "POCKETSELECTX"},
    {"data/engine.ddf", 78, "POCKETSELECTY"}, {"data/engine.ddf", 79, "POCKETSELECTRESX"},
    {"data/engine.ddf", 80, "POCKETSELECTRESY"}, {"data/engine.ddf", 82, "LOOKX"},
    {"data/engine.ddf", 86, "USEX"}, {"data/engine.ddf", 87, "GIVEX"},
    {"data/engine.ddf", 88, "COMBINEX"}, {"data/engine.ddf", 89, "TEXTBANNERFACEY"},
    {"data/engine.ddf", 90, "TEXTBANNERFACERESX"}, {"data/engine.ddf", 91, "TEXTBANNERFACERESY"},
    {"data/engine.ddf", 93, "TDELAY"}, {"data/engine.ddf", 94, "STPOSX"},
    {"data/engine.ddf", 95, "STPOSY"}, {"data/engine.ddf", 96, "TANIDELAY"},
    {"data/engine.ddf", 97, "TERMINALCOL1"}, {"data/engine.ddf", 98, "TERMINALCOL2"},
    {"data/engine.ddf", 99, "TERMINALCOL3"}, {"data/engine.ddf", 100, "TERMINALROW1"},
    {"data/engine.ddf", 101, "TERMINALROW2"}, {"data/engine.ddf", 102, "TERMINALFACEX"},
    {"data/engine.ddf", 103, "TERMINALFACEY"}, {"data/engine.ddf", 106, "LOADICONRESX"},
    {"data/engine.ddf", 107, "LOADICONRESY"}, {"data/engine.ddf", 111, "DEVLOGOMODE"},
    // The colours meet the drawing of every text.
    {"data/colours.ddf", 1, "LETMENUSELECTCOLOURR"}, {"data/colours.ddf", 24, "BGPROMPTCOLOURA"},
    // The save: the map number, the currency, the screen mode, the place, the facing, the sound
    // mode, the volumes; a pocket line and a checkpoint line.
    {"save/savedata.ddf", 0, "MAPNO"}, {"save/savedata.ddf", -1, "CURRENCY"},
    {"save/savedata.ddf", -2, "SCREENMODE"}, {"save/savedata.ddf", -3, "POSX"},
    {"save/savedata.ddf", -4, "POSY"}, {"save/savedata.ddf", -5, "DIRECTION"},
    {"save/savedata.ddf", -6, "SOUNDMODE"}, {"save/savedata.ddf", -7, "MUSICVOL"},
    {"save/savedata.ddf", -8, "SFXVOL"}, {"save/savedata.ddf", -9, "POCKETCARRY"},
    {"save/savedata.ddf", 2, "POCKETITEM 1"}, {"save/savedata.ddf", 4, "CHECKPOINT 1"},
    // The map: its effect, width, height and live counts; the crate's place; the character's
    // place, patrol target, pause and layer; the trigger zone.
    {"maps/m1/map1.ddf", 3, "MAPEFFECT"}, {"maps/m1/map1.ddf", 4, "MAPX"},
    {"maps/m1/map1.ddf", 5, "MAPY"}, {"maps/m1/map1.ddf", 6, "MAPOBJECTNO"},
    {"maps/m1/map1.ddf", 7, "MAPPLAYERNO"}, {"maps/m1/map1.ddf", 8, "MAPTRIGGERNO"},
    {"maps/m1/map1.ddf", 10, "OBJECTX"}, {"maps/m1/map1.ddf", 11, "OBJECTY"},
    {"maps/m1/map1.ddf", 22, "PLAYERX"}, {"maps/m1/map1.ddf", 23, "PLAYERY"},
    {"maps/m1/map1.ddf", 24, "DPLAYERX"}, {"maps/m1/map1.ddf", 25, "DPLAYERY"},
    {"maps/m1/map1.ddf", 26, "PLAYERPERIOD"}, {"maps/m1/map1.ddf", 27, "PLAYERLAYER"},
    {"maps/m1/map1.ddf", 50, "TRIGGERX1"}, {"maps/m1/map1.ddf", 53, "TRIGGERY2"},
    // The crate's size and step; the model's size and notes.
    {"objects/crate/crate.ddf", 2, "OBJECTRESX"}, {"objects/crate/crate.ddf", 3, "OBJECTRESY"},
    {"objects/crate/crate.ddf", 4, "OBJECTSTEP"}, {"players/Wren/Wren.ddf", 2, "MPX"},
    {"players/Wren/Wren.ddf", 3, "MPY"}, {"players/Wren/Wren.ddf", 4, "MODELNOTE1"},
};

// Walks, opens and browses the pocket screen, then runs `probe` from the developer prompt and
// presses space through its speech and slides; the close waits for the script's end.
const char* kPlay =
    "4.5 hold right 0.3\n"
    "4.9 hold down 0.3\n"
    "5.3 key i\n"
    "5.6 key right\n"
    "6.2 key i\n"
    "7 key \\\n"
    "7.1 text script probe\n"
    "7.15 key enter\n"
    "7.3 key enter\n"
    "9 key space\n"
    "9.5 key space\n"
    "10 key space\n"
    "11 key space\n"
    "12 key space\n"
    "13 close\n";

void PrintTo(const Target& t, std::ostream* os) { *os << t.file << " " << t.name; }

class HostileNumbers : public ::testing::TestWithParam<Target> {};

// A negative line stands for a field of the save's first line (0: the first, -1: the second ...).
void setNumber(GameCopy& game, const Target& t, const std::string& value) {
  if (t.line > 0) {
    game.setLine(t.file, size_t(t.line), value);
    return;
  }
  auto lines = splitLines(gorv::test::readFile(game.path(t.file)), "\r\n");
  auto fields = splitLines(lines.at(0), ",");
  fields.at(size_t(-t.line)) = value;
  std::string first;
  for (size_t i = 0; i < fields.size(); ++i) first += (i ? "," : "") + fields[i];
  game.setLine(t.file, 1, first);
}

TEST_P(HostileNumbers, PlayEndsAsTheEngineEndsWithNoUndefinedBehaviour) {
  const Target& t = GetParam();
  for (const std::string& value : values()) {
    SCOPED_TRACE(std::string(t.name) + " = " + value);
    GameCopy game(GORV_FIXTURES "/hostile-numbers");
    setNumber(game, t, value);
    // A sanitizer report ends the run at once; leaks are not what this table looks for.
    const auto r = game.run(kPlay, {"-DEVMODE"},
                            {"GORV_MAX_SECONDS=40", "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1",
                             "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 124) << "exit " << r.exitCode << "\n" << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  }
}

std::string targetName(const ::testing::TestParamInfo<Target>& info) {
  std::string n = std::string(info.param.file) + "_" + info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryNumber, HostileNumbers, ::testing::ValuesIn(kTargets), targetName);

}  // namespace
