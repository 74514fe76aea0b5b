// The developer prompt's `change` and `whatis`: every name reaches its own variable, the typed
// value is read in its form, the log line carries the last number or text typed, unknown names
// and values that do not fit, and the four name lists with live counts beyond their tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "core/tables.h"
#include "devconsole/prompt.h"
#include "engine_harness.h"
#include "engine_script_harness.h"
#include "platform/strings/strings.h"

namespace gorv::test {
namespace {

class PromptChangeTest : public EngineTest {
 protected:
  // `typed`: what the user types, one entry per element, each ended with Enter.
  void begin(const std::vector<std::string>& typed = {}) {
    std::string input;
    double t = 0.1;
    for (const std::string& s : typed) {
      if (!s.empty()) input += std::to_string(t) + " text " + s + "\n";
      input += std::to_string(t + 0.01) + " key enter\n";
      t += 0.1;
    }
    start(input);
    Engine& g = e();
    allocateWorld(g, {.objects = 4, .players = 3, .triggers = 3, .pockets = 4});
    std::filesystem::remove(logPath());
    printedText.clear();
  }

  void change(const std::string& value) { command("change", value, PROMPTCHANGE); }
  void whatis(const std::string& value) { command("whatis", value, PROMPTWHATIS); }
  void command(const std::string& action, const std::string& value, void (*routine)(Engine&)) {
    e().prompt.ACTION = action;
    e().prompt.VALUE = value;
    e().prompt.PROMPTRESULT = PromptResult::None;
    routine(e());
  }
};

using Number = std::function<float&(Engine&)>;
using Text = std::function<std::string&(Engine&)>;

// Every numeric name sets its own variable from the typed number and logs the name and the
// number; nothing else of the engine's variables that these names reach changes.
TEST_F(PromptChangeTest, EachNumericNameSetsItsVariableAndLogsTheNumber) {
  struct Row {
    const char* name;
    Number var;
  };
  const Row rows[] = {
      {"pace", [](Engine& g) -> float& { return g.meta.PACE; }},
      {"mapno", [](Engine& g) -> float& { return g.world.MAPNO; }},
      {"direction", [](Engine& g) -> float& { return g.world.DIRECTION; }},
      {"posx", [](Engine& g) -> float& { return g.world.POSX; }},
      {"posy", [](Engine& g) -> float& { return g.world.POSY; }},
      {"resx", [](Engine& g) -> float& { return g.meta.RESX; }},
      {"resy", [](Engine& g) -> float& { return g.meta.RESY; }},
      {"defaultfontsize", [](Engine& g) -> float& { return g.meta.DEFAULTFONTSIZE; }},
      {"headerfontsize", [](Engine& g) -> float& { return g.meta.HEADERFONTSIZE; }},
      {"smallfontsize", [](Engine& g) -> float& { return g.meta.SMALLFONTSIZE; }},
      {"noclip", [](Engine& g) -> float& { return g.move.NOCLIP; }},
      {"devmode", [](Engine& g) -> float& { return g.meta.DEVMODE; }},
      {"soundmode", [](Engine& g) -> float& { return g.settings.SOUNDMODE; }},
      {"disablefade", [](Engine& g) -> float& { return g.sw.DISABLEFADE; }},
      {"currency", [](Engine& g) -> float& { return g.pockets.CURRENCY; }},
      {"mapeffect", [](Engine& g) -> float& { return g.world.MAPEFFECT; }},
      {"musicvol", [](Engine& g) -> float& { return g.audio.MUSICVOL; }},
      {"sfxvol", [](Engine& g) -> float& { return g.audio.SFXVOL; }},
      {"displayconsole", [](Engine& g) -> float& { return g.meta.DISPLAYCONSOLE; }},
  };
  std::vector<std::string> typed;
  for (size_t i = 0; i < std::size(rows); ++i) typed.push_back(std::to_string(i + 2) + ".5");
  begin(typed);
  Engine& g = e();
  g.meta.DLOC = "data/";
  g.meta.DISPLAYCONSOLE = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    // Every variable of the table starts apart from the value typed for it.
    for (const Row& other : rows) other.var(g) = -1;
    std::filesystem::remove(logPath());
    printedText.clear();
    change(r.name);
    const float expected = float(i + 2) + 0.5f;
    EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
    EXPECT_EQ(g.prompt.typedNumber, expected);
    for (const Row& other : rows) EXPECT_EQ(other.var(g), &other == &r ? expected : -1) << other.name;
    // "INSERT VALUE> " and "? " on one line, the entry echoed after them.
    const std::vector<std::string> shown = printed();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "INSERT VALUE> ? " + typed[i]);
    // The volumes are applied at once (here to a game without a music or effect list).
    std::vector<std::string> ev = events();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back(), zoned({"VALUE CHANGE: ", std::string(r.name) + " = "}) + files::numberText(expected) + " ");
    ev.pop_back();
    if (std::string(r.name) == "musicvol") EXPECT_EQ(ev.back(), event("MUSIC VOLUME SET:", "") + files::numberText(expected) + " ");
    else if (std::string(r.name) == "sfxvol") EXPECT_EQ(ev.back(), event("SOUND EFFECT VOLUME SET:", "") + files::numberText(expected) + " ");
    else EXPECT_EQ(ev, std::vector<std::string>{});
  }
}

// The resolution names print the note after the entry, before the prompt's report.
TEST_F(PromptChangeTest, TheResolutionNamesPrintTheNote) {
  begin({"640", "400"});
  e().p.newScreen(1280, 400);  // the note on one screen line
  e().meta.DLOC = "data/";
  change("resx");
  change("resy");
  const std::string note = "Gorv requires reolution to be set in data/engine.ddf for object collsion to function.";
  EXPECT_EQ(printed(), (std::vector<std::string>{"INSERT VALUE> ? 640", note, "INSERT VALUE> ? 400", note}));
}

// Text names: own line ("INSERT VALUE>" alone, then "? ") or the same line.
TEST_F(PromptChangeTest, EachTextNameSetsItsVariableInItsInputForm) {
  struct Row {
    const char* name;
    bool ownLine;
    Text var;
  };
  const Row rows[] = {
      {"mainplayer", true, [](Engine& g) -> std::string& { return g.world.MPLAYERMODEL; }},
      {"defaultfontname", true, [](Engine& g) -> std::string& { return g.meta.DEFAULTFONTNAME; }},
      {"defaultfontstyle", true, [](Engine& g) -> std::string& { return g.meta.DEFAULTFONTSTYLE; }},
      {"headerfontname", true, [](Engine& g) -> std::string& { return g.meta.HEADERFONTNAME; }},
      {"headerfontstyle", true, [](Engine& g) -> std::string& { return g.meta.HEADERFONTSTYLE; }},
      {"smallfontname", true, [](Engine& g) -> std::string& { return g.meta.SMALLFONTNAME; }},
      {"smallfontstyle", true, [](Engine& g) -> std::string& { return g.meta.SMALLFONTSTYLE; }},
      {"playmusic", false, [](Engine& g) -> std::string& { return g.audio.PLAYMUSIC; }},
      {"ros", false, [](Engine& g) -> std::string& { return g.boot.ROS; }},
      {"versionno", false, [](Engine& g) -> std::string& { return g.meta.VERSIONNO; }},
  };
  std::vector<std::string> typed;
  for (size_t i = 0; i < std::size(rows); ++i) typed.push_back("Value " + std::to_string(i));
  begin(typed);
  Engine& g = e();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    for (const Row& other : rows) other.var(g) = "before";
    std::filesystem::remove(logPath());
    printedText.clear();
    change(r.name);
    EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
    for (const Row& other : rows) EXPECT_EQ(other.var(g), &other == &r ? typed[i] : "before") << other.name;
    const std::vector<std::string> expected =
        r.ownLine ? std::vector<std::string>{"INSERT VALUE>", "? " + typed[i]}
                  : std::vector<std::string>{"INSERT VALUE> ? " + typed[i]};
    EXPECT_EQ(printed(), expected);
    // No number typed yet at this prompt: the text is logged, without a number.
    EXPECT_EQ(events(), std::vector<std::string>{zoned({"VALUE CHANGE: ", std::string(r.name) + " = " + typed[i]})});
  }
}

// The log carries the last number typed unless it is 0, else the last text typed: a text
// change after a numeric one logs the number, a numeric change to 0 logs the earlier text.
TEST_F(PromptChangeTest, TheLogLineCarriesTheLastNumberOrTheLastTextTyped) {
  begin({"", "4", "moss", "0", "", "wren"});
  Engine& g = e();
  g.world.MPLAYERMODEL = "wren";
  change("noclip");       // empty entry: 0, and no text typed yet
  change("pace");         // 4
  change("mainplayer");   // "moss", logged with the earlier 4
  change("noclip");       // 0: logged with "moss"
  change("playmusic");    // empty text
  change("mainplayer");   // "wren"
  EXPECT_EQ(g.meta.PACE, 4);
  EXPECT_EQ(g.move.NOCLIP, 0);
  EXPECT_EQ(g.audio.PLAYMUSIC, "");
  EXPECT_EQ(g.world.MPLAYERMODEL, "wren");
  EXPECT_EQ(g.world.OLDMPLAYERMODEL, "moss");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          zoned({"VALUE CHANGE: ", "noclip = "}),
                          event("VALUE CHANGE: ", "pace = ", 4),
                          event("VALUE CHANGE: ", "mainplayer = ", 4),
                          zoned({"VALUE CHANGE: ", "noclip = moss"}),
                          zoned({"VALUE CHANGE: ", "playmusic = "}),
                          zoned({"VALUE CHANGE: ", "mainplayer = wren"}),
                      }));
}

// The map number keeps the old number and name for the map loader; the model the old model.
TEST_F(PromptChangeTest, MapnoAndMainplayerKeepTheOldValues) {
  begin({"3", "edda"});
  Engine& g = e();
  g.world.MAPNO = 1;
  g.world.MAPNAME = "Saltmarsh Flats";
  g.world.OLDMAPNO = 0;
  g.world.MPLAYERMODEL = "wren";
  change("mapno");
  change("mainplayer");
  EXPECT_EQ(g.world.MAPNO, 3);
  EXPECT_EQ(g.world.OLDMAPNO, 1);
  EXPECT_EQ(g.world.OLDMAPNAME, "Saltmarsh Flats");
  EXPECT_EQ(g.world.MAPNAME, "Saltmarsh Flats");  // nothing is reloaded
  EXPECT_EQ(g.world.MPLAYERMODEL, "edda");
  EXPECT_EQ(g.world.OLDMPLAYERMODEL, "wren");
}

// "timer" asks for nothing: the game clock starts again from the platform clock.
TEST_F(PromptChangeTest, TimerRestartsTheGameClockWithoutAskingForAValue) {
  begin();
  Engine& g = e();
  g.clock.ITIME = 5;
  g.clock.CTIME = 1234.5f;
  g.prompt.typedNumber = 7;
  change("timer");
  EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
  EXPECT_EQ(g.clock.CTIME, 0);
  EXPECT_NEAR(g.clock.ITIME, 9.5 * 3600, 2);
  EXPECT_LE(double(g.clock.ITIME), g.p.timer());
  EXPECT_EQ(printed(), std::vector<std::string>{"TIMER RESET"});
  EXPECT_EQ(events(), std::vector<std::string>{event("VALUE CHANGE: ", "timer = ", 7)});
}

// Unknown names ask for nothing, set nothing and log nothing; `change` leaves other command
// words alone.
TEST_F(PromptChangeTest, UnknownNamesAreBadArguments) {
  begin({"9"});
  Engine& g = e();
  g.meta.PACE = 1;
  for (const char* name : {"pace ", " pace", "PACE", "", "speed", "hud"}) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    change(name);
    EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::BadArgument);
  }
  command("whatis", "pace", PROMPTCHANGE);
  EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::None);
  EXPECT_EQ(g.meta.PACE, 1);
  EXPECT_EQ(printedText, "");
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

// A typed number beyond the 32-bit range overflows (error 6) and stores 0; a negative or
// fractional one is stored as typed, unchecked.
TEST_F(PromptChangeTest, ANumberBeyondTheFloatRangeOverflowsToZero) {
  begin({"1E39", "-7.25", "-1E39"});
  Engine& g = e();
  g.meta.PACE = 3;
  change("pace");
  EXPECT_EQ(g.meta.PACE, 0);
  EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Failed);  // not what was typed: no "OK!"
  change("direction");
  EXPECT_EQ(g.world.DIRECTION, -7.25f);
  EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
  change("posx");
  EXPECT_EQ(g.world.POSX, 0);
  const std::vector<std::string> ev = events();
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0], errorLine(6, loc::step(loc::PROMPTCHANGE, 21), "OVERFLOW"));
  EXPECT_EQ(ev[1], zoned({"VALUE CHANGE: ", "pace = "}));
  EXPECT_EQ(ev[2], zoned({"VALUE CHANGE: ", "direction = "}) + "-7.25 ");
  EXPECT_EQ(ev[3], errorLine(6, loc::step(loc::PROMPTCHANGE, 21), "OVERFLOW"));
}

// ---- whatis -------------------------------------------------------------------------------

// Each of the 71 value names prints its own variable: a number as its number text (a leading
// blank unless negative, one trailing blank), a text as it is.
TEST_F(PromptChangeTest, EachValueNamePrintsItsOwnVariable) {
  begin();
  Engine& g = e();
  struct Row {
    const char* name;
    std::function<void(Engine&, float)> set;  // gives the variable a value made of the row's number
    std::string expected;
  };
  auto num = [](auto member) { return [member](Engine& g, float v) { member(g) = v; }; };
  auto txt = [](auto member) {
    return [member](Engine& g, float v) { member(g) = "text " + std::to_string(int(v)); };
  };
  std::vector<Row> rows;
  int k = 0;
  auto N = [&](const char* name, auto member) {
    ++k;
    rows.push_back({name, num(member), files::numberText(float(k) + 0.25f) + " "});
  };
  auto T = [&](const char* name, auto member) {
    ++k;
    rows.push_back({name, txt(member), "text " + std::to_string(k)});
  };
#define M(path) [](Engine& g) -> auto& { return g.path; }
  N("noclip", M(move.NOCLIP));
  N("resx", M(meta.RESX));
  N("resy", M(meta.RESY));
  N("mapno", M(world.MAPNO));
  T("ros", M(boot.ROS));
  T("mplayermodel", M(world.MPLAYERMODEL));
  N("pace", M(meta.PACE));
  N("ctime", M(clock.CTIME));
  N("itime", M(clock.ITIME));
  N("direction", M(world.DIRECTION));
  N("posx", M(world.POSX));
  N("posy", M(world.POSY));
  N("oposx", M(world.OPOSX));
  N("oposy", M(world.OPOSY));
  T("mapname", M(world.MAPNAME));
  N("mpx", M(world.MPX));
  N("mpy", M(world.MPY));
  N("mpposx", M(world.MPPOSX));
  N("mpposy", M(world.MPPOSY));
  N("mapx", M(world.MAPX));
  N("mapy", M(world.MAPY));
  N("mpwalking", M(world.MPWALKING));
  N("mpfoot", M(world.MPFOOT));
  N("mpfootloop", M(world.MPFOOTLOOP));
  N("footpace", M(meta.FOOTPACE));
  N("hud", M(loop.HUD));
  N("clearscreen", M(loop.CLEARSCREEN));
  T("errdescription", M(err.ERRDESCRIPTION));
  N("fps", M(loop.FPS));
  N("oldmapno", M(world.OLDMAPNO));
  T("oldmapname", M(world.OLDMAPNAME));
  T("oldmplayermodel", M(world.OLDMPLAYERMODEL));
  T("headerfontname", M(meta.HEADERFONTNAME));
  T("headerfontstyle", M(meta.HEADERFONTSTYLE));
  N("headerfontsize", M(meta.HEADERFONTSIZE));
  T("defaultfontname", M(meta.DEFAULTFONTNAME));
  T("defaultfontstyle", M(meta.DEFAULTFONTSTYLE));
  N("defaultfontsize", M(meta.DEFAULTFONTSIZE));
  T("smallfontname", M(meta.SMALLFONTNAME));
  T("smallfontstyle", M(meta.SMALLFONTSTYLE));
  N("smallfontsize", M(meta.SMALLFONTSIZE));
  N("devmode", M(meta.DEVMODE));
  N("mapobjectno", M(world.MAPOBJECTNO));
  N("maptriggerno", M(world.MAPTRIGGERNO));
  N("mapplayerno", M(world.MAPPLAYERNO));
  T("playmusic", M(audio.PLAYMUSIC));
  T("currentmusic", M(audio.CURRENTMUSIC));
  T("oldmusic", M(audio.OLDMUSIC));
  N("soundmode", M(settings.SOUNDMODE));
  N("mpidle", M(world.MPIDLE));
  N("playeridle", M(meta.PLAYERIDLE));
  N("pocketnos", M(script.POCKETNOS));
  N("disablefade", M(sw.DISABLEFADE));
  N("currency", M(pockets.CURRENCY));
  N("mapeffect", M(world.MAPEFFECT));
  N("pocketcarry", M(pockets.POCKETCARRY));
  T("versionno", M(meta.VERSIONNO));
  T("scriptline", M(script.SCRIPTLINE.text));
  N("musicvol", M(audio.MUSICVOL));
  N("sfxvol", M(audio.SFXVOL));
  T("engineversionno", M(meta.ENGINEVERSIONNO));
  N("exitsave", M(meta.EXITSAVE));
  N("collisionstep", M(meta.COLLISIONSTEP));
#undef M
  // With the seven names of their own (frames, location, oldlocation, err, errorline, date,
  // time, timer: below) the 71.
  ASSERT_EQ(rows.size() + 8, 71u);

  for (size_t i = 0; i < rows.size(); ++i) rows[i].set(g, float(i + 1) + 0.25f);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    printedText.clear();
    whatis(r.name);
    EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
    EXPECT_EQ(printed(), std::vector<std::string>{r.expected});
  }
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

// The names that print in a form of their own.
TEST_F(PromptChangeTest, TheNamesOfTheirOwnForm) {
  begin();
  Engine& g = e();
  g.world.POSX = -12.5f;
  g.world.POSY = 30;
  g.world.OPOSX = 7;
  g.world.OPOSY = -8;
  g.clock.FRAMES = 123456789012LL;  // beyond a 32-bit float's whole numbers

  struct Row {
    const char* name;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"location", {"X: -12.5 ", "Y:  30 "}},
      // The blank stands before the colon here (the overlay's second mode prints "oY: ").
      {"oldlocation", {"oX:  7 ", "oY :-8 "}},
      {"posx", {"-12.5 "}},
      {"posy", {" 30 "}},
      {"frames", {" 123456789012 "}},
      {"date", {"06-15-2024"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    printedText.clear();
    whatis(r.name);
    EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
    EXPECT_EQ(printed(), r.expected);
  }

  // The time of day and the clock.
  printedText.clear();
  const std::string before = g.p.timeText();
  whatis("time");
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_GE(printed()[0], before);
  EXPECT_EQ(printed()[0].size(), 8u);
  EXPECT_EQ(printed()[0].substr(0, 3), "09:");

  printedText.clear();
  const double clock = g.p.timer();
  whatis("timer");
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_NEAR(strings::toNumber(printed()[0]), clock, 1);
  EXPECT_EQ(printed()[0].back(), ' ');
}

// `err` is the error being handled, which none is at the prompt; `errorline` is where the last
// failing step was, kept after the manager resumed.
TEST_F(PromptChangeTest, ErrAndErrorline) {
  begin();
  Engine& g = e();
  at(g, 12345);
  RAISE(g, error::Code(97));
  at(g, 0);
  printedText.clear();
  whatis("err");
  whatis("errorline");
  whatis("errdescription");
  EXPECT_EQ(printed(), (std::vector<std::string>{" 0 ", " 12345 ", "FALSE FLAG"}));
}

// The lists print entries 1 upward until the counter reaches the live count, never past the
// table's last entry (no error 9), and the list's message when the count is not above 0.
TEST_F(PromptChangeTest, TheNameListsStopAtTheLiveCountAndTheTable) {
  begin();
  Engine& g = e();
  for (int i = 1; i <= 4; ++i) {
    g.tables.OBJECTNAME.set(g, i, "object" + std::to_string(i));
    g.tables.POCKETNAME.set(g, i, "Pocket Item " + std::to_string(i));
  }
  for (int i = 1; i <= 3; ++i) {
    g.tables.TRIGGERNAME.set(g, i, "trigger" + std::to_string(i));
    g.tables.PLAYERNAME.set(g, i, "Player" + std::to_string(i));
  }
  g.tables.OBJECTNAME.set(g, 2, "[COLLISIONONLY]");
  g.tables.PLAYERNAME.set(g, 2, "");

  struct Row {
    const char* name;
    std::function<void(Engine&, float)> count;
    float live;
    std::vector<std::string> expected;
  };
  auto objects = [](Engine& g, float n) { g.world.MAPOBJECTNO = n; };
  auto pockets = [](Engine& g, float n) { g.script.POCKETNOS = n; };
  auto triggers = [](Engine& g, float n) { g.world.MAPTRIGGERNO = n; };
  auto players = [](Engine& g, float n) { g.world.MAPPLAYERNO = n; };
  const Row rows[] = {
      {"objectname", objects, 3, {"object1", "[COLLISIONONLY]", "object3"}},
      {"objectname", objects, 0, {"NO OBJECTS ATTACHED TO MAP"}},
      {"objectname", objects, -2, {"NO OBJECTS ATTACHED TO MAP"}},
      {"objectname", objects, NAN, {"NO OBJECTS ATTACHED TO MAP"}},
      {"objectname", objects, 0.5f, {"object1"}},
      {"objectname", objects, 2.5f, {"object1", "[COLLISIONONLY]", "object3"}},
      {"objectname", objects, 99, {"object1", "[COLLISIONONLY]", "object3", "object4"}},
      {"objectname", objects, INFINITY, {"object1", "[COLLISIONONLY]", "object3", "object4"}},
      {"pocketname", pockets, 4, {"Pocket Item 1", "Pocket Item 2", "Pocket Item 3", "Pocket Item 4"}},
      {"pocketname", pockets, 0, {"NO POCKET ITEMS LOADED"}},
      {"triggername", triggers, 1, {"trigger1"}},
      {"triggername", triggers, 7, {"trigger1", "trigger2", "trigger3"}},
      {"triggername", triggers, 0, {"NO TRIGGERS ATTACHED TO MAP"}},
      {"playername", players, 3, {"Player1", "", "Player3"}},
      {"playername", players, 0, {"NO PLAYERS ATTACHED TO MAP"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.live));
    r.count(g, r.live);
    printedText.clear();
    whatis(r.name);
    EXPECT_EQ(g.prompt.PROMPTRESULT, PromptResult::Done);
    EXPECT_EQ(printed(), r.expected);
  }
  EXPECT_FALSE(std::filesystem::exists(logPath())) << log();
}

// Lists of tables that were never made (a game whose start-up stopped early) print nothing.
TEST_F(PromptChangeTest, AListOfATableThatDoesNotExistPrintsNothing) {
  start("");
  e().world.MAPOBJECTNO = 3;
  e().prompt.ACTION = "whatis";
  e().prompt.VALUE = "objectname";
  PROMPTWHATIS(e());
  EXPECT_EQ(e().prompt.PROMPTRESULT, PromptResult::Done);
  EXPECT_EQ(printedText, "");
  EXPECT_FALSE(std::filesystem::exists(logPath())) << log();
}

TEST_F(PromptChangeTest, WhatisOfAnUnknownNamePrintsNothing) {
  begin();
  for (const char* name : {"nothing", "pace ", "change", "", "objectnames", "location "}) {
    SCOPED_TRACE(name);
    whatis(name);
    EXPECT_EQ(e().prompt.PROMPTRESULT, PromptResult::BadArgument);
  }
  command("change", "pace", PROMPTWHATIS);
  EXPECT_EQ(e().prompt.PROMPTRESULT, PromptResult::None);
  EXPECT_EQ(printedText, "");
}

// Through the prompt: the typed line, the entry, the report; `whatis` of the changed value;
// an unknown argument reported with the argument; case is dropped from the command line.
TEST_F(PromptChangeTest, ThroughThePrompt) {
  begin({"CHANGE Headerfontstyle", "BOLD", "whatis headerfontstyle", "change pace", "4", "whatis pace",
         "whatis nothing", "change nothing", ""});
  Engine& g = e();
  g.meta.CONSOLELOGGING = 1;
  RUNPROMPT(g);
  EXPECT_EQ(g.meta.HEADERFONTSTYLE, "BOLD");
  EXPECT_EQ(g.meta.PACE, 4);
  const std::vector<std::string> expected = {
      ">? CHANGE Headerfontstyle",
      "INSERT VALUE>",
      "? BOLD",
      "OK!",
      ">? whatis headerfontstyle",
      "BOLD",
      "OK!",
      ">? change pace",
      "INSERT VALUE> ? 4",
      "OK!",
      ">? whatis pace",
      " 4 ",
      "OK!",
      ">? whatis nothing",
      "INVALID ARGUMENT - nothing",
      ">? change nothing",
      "INVALID ARGUMENT - nothing",
      ">? ",
  };
  EXPECT_EQ(printed(), expected);
  const std::vector<std::string> ev = events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0], zoned({"VALUE CHANGE: ", "headerfontstyle = BOLD"}));
  EXPECT_EQ(ev[1], zoned({"PROMPT COMMAND: ", "CHANGE Headerfontstyle"}));
}

}  // namespace
}  // namespace gorv::test
