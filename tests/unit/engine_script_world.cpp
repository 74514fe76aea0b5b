// The script commands that change the world's state: map, model, mapeffect, carryvalues, pilot,
// direction, animate and collision, run as script lines through the runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "engine_script_harness.h"
#include "platform/gfx/image.h"
#include "world/map.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

class WorldCommandTest : public ScriptTest {
 protected:
  // Runs the lines as one script from the current map's folder; returns whether the last was
  // understood. A line with blanks at its ends is quoted, so the reader keeps them.
  bool runs(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
      text += (l.front() == ' ' || l.back() == ' ' ? "\"" + l + "\"" : l) + "\r\n";
    script(e().world.MAPDIR + "test", text);
    clearLog();
    run("test");
    return count(event("SCRIPT LINE:", lines.back(), int(lines.size()))) == 1;
  }
  bool runs(const std::string& line) { return runs(std::vector<std::string>{line}); }

  // Character slots 1 to n named as given, without loading a map.
  void characters(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) e().tables.PLAYERNAME.set(e(), double(i + 1), names[i]);
    e().world.MAPPLAYERNO = float(names.size());
  }
  template <class T>
  T field(Table<T> WorldTables::*table, int slot) { return (e().tables.*table).get(e(), slot); }

  void png(const std::string& rel) {
    gfx::Image img;
    img.width = 2;
    img.height = 2;
    img.pixels.assign(4, gfx::rgba(90, 120, 60, 255));
    fs::create_directories(fs::path(dir / rel).parent_path());
    ASSERT_TRUE(gfx::savePng(img, dir / rel));
  }
  void model(const std::string& stem, const std::string& w, const std::string& h) {
    writeFile(dir / ("players/" + stem + "/" + stem + ".ddf"), stem + "\r\n" + w + "\r\n" + h + "\r\n8\r\n440\r\n0\r\n");
    for (const char* s : {"f", "b", "r", "l", "fl", "fr", "bl", "br", "rl", "rr", "ll", "lr", "fi1", "fi2", "bi1",
                          "bi2", "li1", "li2", "ri1", "ri2", "face1", "face2"})
      png("players/" + stem + "/" + stem + "-" + s + ".png");
  }
  // A map with no objects or triggers and the characters given as {model, x, y, facing}; the
  // fixture's capacities are 4 objects, 3 characters and 3 triggers.
  void map(int n, const std::string& name, const std::vector<std::vector<std::string>>& chars) {
    const std::string stem = "maps/m" + std::to_string(n) + "/map" + std::to_string(n);
    std::string t = name + "\r\n\r\n0\r\n640\r\n400\r\n0\r\n" + std::to_string(chars.size()) + "\r\n0\r\n";
    for (int i = 0; i < 4; ++i) t += "\r\n0\r\n0\r\n";
    for (size_t i = 0; i < 3; ++i) {
      const auto c = i < chars.size() ? chars[i] : std::vector<std::string>{"", "0", "0", "2"};
      t += c[0] + "\r\n" + c[1] + "\r\n" + c[2] + "\r\n0\r\n0\r\n0\r\n" + c[3] + "\r\n";
    }
    for (int i = 0; i < 3; ++i) t += "\r\n0\r\n0\r\n0\r\n0\r\n";
    writeFile(dir / (stem + ".ddf"), t);
    png(stem + "a.png");
    png(stem + "b.png");
  }
  void worldFolders() {
    e().meta.MLOC = "maps/";
    e().meta.PLOC = "players/";
    e().meta.OLOC = "objects/";
    e().meta.RESX = 320;
    e().meta.RESY = 180;
    e().settings.SOUNDMODE = 1;
    e().sw.DISABLEFADE = 1;
  }
};

TEST_F(WorldCommandTest, SwitchesAndEffectsFollowTheWordsInTheLine) {
  Engine& g = e();
  struct Case {
    const char* line;
    bool understood;
    float noclip, effect, direction;
    std::vector<std::string> logged;  // the "MAP EFFECT:" lines, in order
  } cases[] = {
      // The keyword holds "on": an off line switches on first, then off.
      {"collision off", true, 1, 5, 2, {}},
      {"collision on", true, 0, 5, 2, {}},
      {"collision", true, 0, 5, 2, {}},
      // "off" is logged without a number; every word found applies, the last one wins.
      {"mapeffect off", true, 0.5f, 0, 2, {event("MAP EFFECT:", "off")}},
      {"mapeffect rain storm", true, 0.5f, 3, 2, {event("MAP EFFECT:", "rain", 2), event("MAP EFFECT:", "storm", 3)}},
      {"mapeffect storm rain", true, 0.5f, 3, 2, {event("MAP EFFECT:", "rain", 2), event("MAP EFFECT:", "storm", 3)}},
      {"mapeffect sunsetleft", true, 0.5f, 6, 2, {event("MAP EFFECT:", "sunset (left)", 6)}},
      {"mapeffect sunsetup", true, 0.5f, 8, 2, {event("MAP EFFECT:", "sunset (up)", 8)}},
      {"mapeffect pitchblack", true, 0.5f, 9, 2, {event("MAP EFFECT:", "pitch black", 9)}},
      {"mapeffect  pitchblack torch", true, 0.5f, 9, 2,
       {event("MAP EFFECT:", "torch", 4), event("MAP EFFECT:", "pitch black", 9)}},
      {"mapeffect fog", false, 0.5f, 5, 2, {}},
      // The value is the line's last (first blank - 9) characters.
      {"direction mainplayer 3", true, 0.5f, 5, 3, {}},
      {"direction  mainplayer 4", true, 0.5f, 5, 4, {}},
      {"direction mainplayer 3 ", true, 0.5f, 5, 0, {}},  // the digit must end the line
      {"direction mainplayer 13", true, 0.5f, 5, 3, {}},
      {"face mainplayer 3 direction", true, 0.5f, 5, 0, {}},  // a first blank before 10: nothing
  };
  for (const Case& c : cases) {
    g.move.NOCLIP = 0.5f;
    g.world.MAPEFFECT = 5;
    g.world.DIRECTION = 2;
    EXPECT_EQ(runs(c.line), c.understood) << c.line;
    EXPECT_EQ(g.move.NOCLIP, c.noclip) << c.line;
    EXPECT_EQ(g.world.MAPEFFECT, c.effect) << c.line;
    EXPECT_EQ(g.world.DIRECTION, c.direction) << c.line;
    std::vector<std::string> logged;
    for (const std::string& l : events())
      if (l.rfind(zoned({"MAP EFFECT:", ""}), 0) == 0) logged.push_back(l);
    EXPECT_EQ(logged, c.logged) << c.line;
  }
}

TEST_F(WorldCommandTest, DirectionTurnsTheNamedCharacters) {
  Engine& g = e();
  characters({"moss", "tamsin", "edda"});
  struct Case {
    const char* line;
    float mainFacing;
    bool understood;
    std::vector<int16_t> facings;  // slots 1 to 3, from 9 each
    float direction;
  } cases[] = {
      {"direction player moss edda 3", 2, true, {3, 9, 3}, 2},
      {"direction player tamsin faceplayer", 1, true, {9, 2, 9}, 1},  // facing the main player
      {"direction player tamsin faceplayer", 2, true, {9, 1, 9}, 2},
      {"direction player tamsin faceplayer", 3, true, {9, 4, 9}, 3},
      {"direction player tamsin faceplayer", 4, true, {9, 3, 9}, 4},
      {"direction player tamsin faceplayer", 7, true, {9, 0, 9}, 7},
      {"direction player nobody 3", 2, false, {9, 9, 9}, 2},
      {"direction moss 3", 2, false, {9, 9, 9}, 2},  // " player " is needed
  };
  for (const Case& c : cases) {
    for (int s = 1; s <= 3; ++s) g.tables.PLAYERD.set(g, s, 9);
    g.world.DIRECTION = c.mainFacing;
    EXPECT_EQ(runs(c.line), c.understood) << c.line;
    EXPECT_EQ(g.world.DIRECTION, c.direction) << c.line;
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(field(&WorldTables::PLAYERD, s), c.facings[size_t(s - 1)]) << c.line << s;
  }
}

TEST_F(WorldCommandTest, PilotTakesAndReleasesCharacters) {
  Engine& g = e();
  characters({"moss", "simon", "edda"});
  g.clock.CTIME = 41.75f;
  struct Case {
    const char* line;
    bool understood;
    std::vector<int16_t> script, walking, period;  // slots 1 to 3, from 0, 1, 7
  } cases[] = {
      {"pilot moss edda on", true, {1, 0, 1}, {0, 1, 0}, {0, 7, 0}},
      // Released: the period is the whole second now, so the patrol may step at once.
      {"pilot edda off", true, {0, 0, 0}, {1, 1, 1}, {7, 7, 41}},
      // A name holding "on": taken by the first pass, released by the second, standing.
      {"pilot simon off", true, {0, 0, 0}, {1, 0, 1}, {7, 41, 7}},
      {"pilot nobody on", false, {0, 0, 0}, {1, 1, 1}, {7, 7, 7}},
      {"pilot moss", false, {0, 0, 0}, {1, 1, 1}, {7, 7, 7}},
  };
  for (const Case& c : cases) {
    for (int s = 1; s <= 3; ++s) {
      g.tables.PLAYERSCRIPT.set(g, s, 0);
      g.tables.PLAYERWALKING.set(g, s, 1);
      g.tables.PLAYERPERIOD.set(g, s, 7);
    }
    EXPECT_EQ(runs(c.line), c.understood) << c.line;
    for (int s = 1; s <= 3; ++s) {
      const size_t k = size_t(s - 1);
      EXPECT_EQ(field(&WorldTables::PLAYERSCRIPT, s), c.script[k]) << c.line << s;
      EXPECT_EQ(field(&WorldTables::PLAYERWALKING, s), c.walking[k]) << c.line << s;
      EXPECT_EQ(field(&WorldTables::PLAYERPERIOD, s), c.period[k]) << c.line << s;
    }
  }
}

TEST_F(WorldCommandTest, AnimateChoosesTheSpriteAndCutsTheAnimationName) {
  Engine& g = e();
  characters({"moss", "edda"});
  g.tables.OBJECTNAME.set(g, 1, "lamp");
  g.tables.OBJECTNAME.set(g, 2, "moss");
  g.world.MAPOBJECTNO = 2;
  struct Case {
    const char* line;
    bool understood;
    const char* sprite;
    const char* file;
  } cases[] = {
      {"animate mainplayer wave", true, "mainplayer", "wave"},
      {"animate mainplayer wave twice", true, "mainplayer", "wave twice"},
      {"animate player edda bow", true, "edda", "bow"},
      // Only the lower slot of two named characters.
      {"animate player edda moss nod", true, "moss", "nod"},
      {"animate object lamp glow", true, "lamp", "glow"},
      // A character beats an object, and the main player beats both.
      {"animate player object moss hop", true, "moss", "hop"},
      {"animate object nothing glow", false, "", ""},
      {"animate player nobody glow", false, "", ""},
  };
  // Every animation named exists (one frame), so the player keeps ANIFILE; the sprite it
  // played on shows in the slots it drew on, and as neither for the main player.
  g.meta.ALOC = "animations/";
  for (const char* name : {"wave", "wave twice", "bow", "nod", "glow", "hop", "player ate shrug", "player nobody shrug"})
    writeFile(dir / ("animations/" + std::string(name) + "/" + name + ".ddf"), "1\r\n0\r\n");
  const auto playedOn = [&]() -> std::string {
    if (g.anim.ANIPLAYER > 0) return g.tables.PLAYERNAME.get(g, g.anim.ANIPLAYER);
    if (g.anim.ANIOBJECT > 0) return g.tables.OBJECTNAME.get(g, g.anim.ANIOBJECT);
    return count(event("ANIMATION LOADED:", g.anim.ANIFILE, 1)) == 1 ? "mainplayer" : "";
  };
  for (const Case& c : cases) {
    g.anim.ANIFILE.clear();
    g.anim.ANIPLAYER = g.anim.ANIOBJECT = 0;
    EXPECT_EQ(runs(c.line), c.understood) << c.line;
    EXPECT_EQ(playedOn(), c.sprite) << c.line;
    EXPECT_EQ(g.anim.ANIFILE, c.file) << c.line;
    EXPECT_EQ(g.anim.ANISPRITE, "") << c.line;
  }
  // A name that also occurs inside "animate" is named by every animate line, and the cut
  // follows that first occurrence.
  characters({"moss", "edda", "ate"});
  for (const char* line : {"animate player ate shrug", "animate player nobody shrug"}) {
    g.anim.ANIPLAYER = g.anim.ANIOBJECT = 0;
    EXPECT_TRUE(runs(line)) << line;
    EXPECT_EQ(playedOn(), "ate") << line;
    EXPECT_EQ(g.anim.ANIFILE, std::string(line).substr(8)) << line;
  }
}

TEST_F(WorldCommandTest, CarryValuesCopiesTheLiveSlotsAsWholeSixteenBitNumbers) {
  Engine& g = e();
  characters({"moss", "tamsin"});
  WorldTables& w = g.tables;
  const double xs[] = {100.5, 101.5, 5}, ys[] = {-40000, 40000.4, 6};
  for (int s = 1; s <= 3; ++s) {
    w.PLAYERX.set(g, s, xs[s - 1]);
    w.PLAYERY.set(g, s, ys[s - 1]);
    w.PLAYERD.set(g, s, int16_t(s));
    w.PLAYERJOURNEY.set(g, s, int16_t(10 + s));
    w.PLAYERLAYER.set(g, s, int16_t(20 + s));
    w.PLAYERPERIOD.set(g, s, int16_t(30 + s));
  }
  EXPECT_TRUE(runs("carryvalues"));
  EXPECT_EQ(g.world.CARRYVALUES, 1);
  EXPECT_EQ(count(event("PLAYER LOCATION VALUES COPIED!", "")), 1u);
  // Halves to even; only the low 16 bits of a coordinate out of range survive.
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERX, 1), 100);
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERX, 2), 102);
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERY, 1), -40000 + 65536);
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERY, 2), 40000 - 65536);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(field(&WorldTables::CARRYPLAYERD, s), s);
    EXPECT_EQ(field(&WorldTables::CARRYPLAYERJOURNEY, s), 10 + s);
    EXPECT_EQ(field(&WorldTables::CARRYPLAYERLAYER, s), 20 + s);
    EXPECT_EQ(field(&WorldTables::CARRYPLAYERPERIOD, s), 30 + s);
  }
  // Slot 3 is beyond the live count.
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERX, 3), 0);
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERPERIOD, 3), 0);

  // A map without characters still carries slot 1.
  characters({});
  w.PLAYERX.set(g, 1, 7);
  EXPECT_TRUE(runs("carryvalues"));
  EXPECT_EQ(field(&WorldTables::CARRYPLAYERX, 1), 7);
}

TEST_F(WorldCommandTest, MapChangesTheWorldUnderTheRunningScript) {
  Engine& g = e();
  worldFolders();
  model("moss", "16", "24");
  model("heron", "16", "24");
  model("kite", "16", "24");
  map(1, "Jetty", {{"moss", "200", "120", "2"}, {"heron", "50", "60", "2"}});
  map(2, "Lighthouse", {{"heron", "300", "310", "1"}, {"kite", "10", "20", "1"}});
  g.boot.SETUPBOOT = 1;
  g.world.MAPNO = 1;
  LOADMAP(g);
  g.boot.SETUPBOOT = 0;
  g.tables.PLAYERD.set(g, 1, 3);

  // The lines after `map` run on the new map: its characters are the ones named.
  EXPECT_TRUE(runs({"carryvalues", "map 2", "direction player kite 4", "animate player moss wave"}) == false);
  EXPECT_EQ(count(event("SCRIPT LINE:", "map 2", 2)), 1u);
  EXPECT_EQ(count(event("SCRIPT LINE:", "direction player kite 4", 3)), 1u);
  EXPECT_EQ(count(event("INVALID SCRIPT LINE:", "animate player moss wave", 4)), 1u);
  EXPECT_EQ(g.world.MAPNO, 2);
  EXPECT_EQ(g.world.OLDMAPNO, 1);
  EXPECT_EQ(g.world.OLDMAPNAME, "Jetty");
  EXPECT_EQ(g.world.MAPNAME, "Lighthouse");
  EXPECT_EQ(g.world.MAPDIR, "m2/");
  // The carried values of map 1's slots are taken over by map 2's slots of the same index.
  EXPECT_EQ(g.tables.PLAYERNAME.get(g, 1), "heron");
  EXPECT_EQ(g.tables.PLAYERX.get(g, 1), 200);
  EXPECT_EQ(g.tables.PLAYERY.get(g, 1), 120);
  EXPECT_EQ(field(&WorldTables::PLAYERD, 1), 3);
  EXPECT_EQ(g.tables.PLAYERX.get(g, 2), 50);
  EXPECT_EQ(field(&WorldTables::PLAYERD, 2), 4);
  EXPECT_EQ(g.world.CARRYVALUES, 0);
  EXPECT_EQ(count(event("MAP LOADED: ", "Lighthouse", 2)), 1u);

  // The same map again changes nothing.
  EXPECT_TRUE(runs("map 2"));
  EXPECT_EQ(g.world.OLDMAPNO, 2);
  EXPECT_EQ(count(event("MAP LOADED: ", "Lighthouse", 2)), 0u);
}

TEST_F(WorldCommandTest, ModelTakesTheNameAfterMainplayerAsWritten) {
  Engine& g = e();
  worldFolders();
  model("gull", "12", "20");
  struct Case {
    const char* line;
    bool understood;
    const char* model;
  } cases[] = {
      {"model gull", false, "wren"},
      {"model mainplayer gull", true, "gull"},
      {"model mainplayer  gull", true, " gull"},  // not trimmed
      {"model mainplayer gull ", true, "gull "},
  };
  for (const Case& c : cases) {
    g.world.MPLAYERMODEL = "wren";
    g.world.OLDMPLAYERMODEL = "";
    EXPECT_EQ(runs(c.line), c.understood) << c.line;
    EXPECT_EQ(g.world.MPLAYERMODEL, c.model) << c.line;
    EXPECT_EQ(g.world.OLDMPLAYERMODEL, c.understood ? "wren" : "") << c.line;
  }
  // The model was loaded.
  g.world.MPLAYERMODEL = "wren";
  g.world.MPX = g.world.MPY = 0;
  EXPECT_TRUE(runs("model mainplayer gull"));
  EXPECT_EQ(g.world.MPX, 12);
  EXPECT_EQ(g.world.MPY, 20);
}

}  // namespace
}  // namespace gorv::test
