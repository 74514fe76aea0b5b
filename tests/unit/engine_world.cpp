// Maps, objects, collision boxes, characters and the main player, on small game folders that
// the tests write: what the loaders read into the tables, which images they load and free, and
// what they log, also for missing, short and malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "core/tables.h"
#include "display/display.h"
#include "engine_harness.h"
#include "platform/files/numtext.h"
#include "platform/gfx/image.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSuffixes = {"f",   "b",   "r",   "l",   "fl",  "fr",    "bl",   "br",
                                            "rl",  "rr",  "ll",  "lr",  "fi1", "fi2",   "bi1",  "bi2",
                                            "li1", "li2", "ri1", "ri2", "face1", "face2"};

// The character tables of the 22 sprites, in the order of kSuffixes.
const std::vector<I16Table WorldTables::*> kCharacterSprites = {
    &WorldTables::PLAYERF,   &WorldTables::PLAYERB,   &WorldTables::PLAYERR,     &WorldTables::PLAYERL,
    &WorldTables::PLAYERFL,  &WorldTables::PLAYERFR,  &WorldTables::PLAYERBL,    &WorldTables::PLAYERBR,
    &WorldTables::PLAYERRL,  &WorldTables::PLAYERRR,  &WorldTables::PLAYERLL,    &WorldTables::PLAYERLR,
    &WorldTables::PLAYERFI1, &WorldTables::PLAYERFI2, &WorldTables::PLAYERBI1,   &WorldTables::PLAYERBI2,
    &WorldTables::PLAYERLI1, &WorldTables::PLAYERLI2, &WorldTables::PLAYERRI1,   &WorldTables::PLAYERRI2,
    &WorldTables::PLAYERFACE1, &WorldTables::PLAYERFACE2};

// The main player's handles, in the order of kSuffixes.
const std::vector<float WorldState::*> kMainSprites = {
    &WorldState::MPF,   &WorldState::MPB,   &WorldState::MPR,   &WorldState::MPL,     &WorldState::MPFL,
    &WorldState::MPFR,  &WorldState::MPBL,  &WorldState::MPBR,  &WorldState::MPRL,    &WorldState::MPRR,
    &WorldState::MPLL,  &WorldState::MPLR,  &WorldState::MPFI1, &WorldState::MPFI2,   &WorldState::MPBI1,
    &WorldState::MPBI2, &WorldState::MPLI1, &WorldState::MPLI2, &WorldState::MPRI1,   &WorldState::MPRI2,
    &WorldState::MPFACE1, &WorldState::MPFACE2};

// Slots of a map file, as the texts written in it.
struct ObjectSlot {
  std::string name, x = "0", y = "0";
};
struct CharacterSlot {
  std::string name, x = "0", y = "0", targetX = "0", targetY = "0", pause = "0", facing = "2";
};
struct TriggerSlot {
  std::string name, x1 = "0", y1 = "0", x2 = "0", y2 = "0";
};

struct MapFile {
  std::string name = "Test Map";
  std::string music;
  std::string effect = "0", width = "640", height = "400";
  std::vector<ObjectSlot> objects;
  std::vector<CharacterSlot> characters;
  std::vector<TriggerSlot> triggers;
  // The live counts of the header; by default the number of slots given.
  std::optional<std::string> objectCount, characterCount, triggerCount;
};

struct Capacities {
  float objects = 6, players = 4, triggers = 3;
};

class WorldTest : public EngineTest {
 protected:
  void game(Capacities c = {}) {
    start();
    Metadata& m = e().meta;
    m.MLOC = "maps/";
    m.OLOC = "objects/";
    m.PLOC = "players/";
    m.MUSELOC = "music/";
    m.TOTALOBJECTS = c.objects;
    m.TOTALPLAYERS = c.players;
    m.TOTALTRIGGERS = c.triggers;
    m.TOTALMUSICS = 4;
    m.RESX = 320;
    m.RESY = 180;
    m.ENABLEOBJECTOFFSETS = 1;
    m.ENABLEPLAYEROFFSETS = 1;
    m.COLLISIONSTEP = 2.5;  // a box's step: 2, halves to even
    e().sw.DISABLEFADE = 1;  // map changes here are about what loads, not how it fades
    e().settings.SOUNDMODE = 1;  // no music unless a test asks for it
    e().boot.SETUPBOOT = 1;
    ALLOCATEWORLDARRAYS(e());
    clearLog();
  }

  std::vector<std::string> errorLines() const {
    std::vector<std::string> out;
    for (const std::string& l : events())
      if (l.rfind("ERROR:", 0) == 0) out.push_back(l);
    return out;
  }
  static std::string ev(const std::string& title, const std::string& text, float number = 0) {
    std::string s = zoned({title, text});
    if (number != 0) s += files::numberText(number) + " ";
    return s;
  }
  size_t count(const std::string& line) const {
    auto l = events();
    return size_t(std::count(l.begin(), l.end(), line));
  }

  void png(const std::string& rel, int w = 2, int h = 2) {
    gfx::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w * h), gfx::rgba(90, 120, 60, 255));
    fs::create_directories(fs::path(dir / rel).parent_path());
    ASSERT_TRUE(gfx::savePng(img, dir / rel));
  }
  void object(const std::string& stem, const std::string& w, const std::string& h, const std::string& step) {
    writeFile(dir / ("objects/" + stem + "/" + stem + ".ddf"), stem + "\r\n" + w + "\r\n" + h + "\r\n" + step + "\r\n");
    png("objects/" + stem + "/" + stem + "a.png");
    png("objects/" + stem + "/" + stem + "b.png");
  }
  void model(const std::string& stem, const std::string& w, const std::string& h, const std::string& step = "8",
             const std::string& note1 = "440", const std::string& note2 = "0", const std::set<std::string>& missing = {}) {
    writeFile(dir / ("players/" + stem + "/" + stem + ".ddf"),
              stem + "\r\n" + w + "\r\n" + h + "\r\n" + step + "\r\n" + note1 + "\r\n" + note2 + "\r\n");
    for (const std::string& s : kSuffixes)
      if (!missing.count(s)) png("players/" + stem + "/" + stem + "-" + s + ".png");
  }

  // The map file with every slot up to the capacities (empty slots after the ones given), and
  // its two frames unless `frames` is false.
  void map(int n, const MapFile& f, bool frames = true) {
    const std::string folder = "maps/m" + std::to_string(n) + "/";
    const std::string stem = folder + "map" + std::to_string(n);
    std::vector<std::string> items = {f.name, f.music, f.effect, f.width, f.height,
                                      f.objectCount.value_or(std::to_string(f.objects.size())),
                                      f.characterCount.value_or(std::to_string(f.characters.size())),
                                      f.triggerCount.value_or(std::to_string(f.triggers.size()))};
    for (int i = 0; i < e().tables.OBJECTNAME.last(); ++i) {
      ObjectSlot s = size_t(i) < f.objects.size() ? f.objects[size_t(i)] : ObjectSlot{};
      items.insert(items.end(), {s.name, s.x, s.y});
    }
    for (int i = 0; i < e().tables.PLAYERNAME.last(); ++i) {
      CharacterSlot s = size_t(i) < f.characters.size() ? f.characters[size_t(i)] : CharacterSlot{};
      items.insert(items.end(), {s.name, s.x, s.y, s.targetX, s.targetY, s.pause, s.facing});
    }
    for (int i = 0; i < e().tables.TRIGGERNAME.last(); ++i) {
      TriggerSlot s = size_t(i) < f.triggers.size() ? f.triggers[size_t(i)] : TriggerSlot{};
      items.insert(items.end(), {s.name, s.x1, s.y1, s.x2, s.y2});
    }
    std::string text;
    for (const std::string& item : items) text += item + "\r\n";
    writeFile(dir / (stem + ".ddf"), text);
    if (frames) {
      png(stem + "a.png");
      png(stem + "b.png");
    }
  }

  // Loads map n as the start-up does.
  void loadAtStartUp(float n) {
    e().boot.SETUPBOOT = 1;
    e().world.MAPNO = n;
    LOADMAP(e());
  }
  // Changes to map n as the script command does.
  void change(float n) {
    e().boot.SETUPBOOT = 0;
    e().world.OLDMAPNO = e().world.MAPNO;
    e().world.OLDMAPNAME = e().world.MAPNAME;
    e().world.MAPNO = n;
    LOADMAP(e());
  }

  bool live(double handle) { return e().p.images.live(platformInt(handle)); }
  std::vector<int> characterHandles(int slot) {
    std::vector<int> out;
    for (auto t : kCharacterSprites) out.push_back((e().tables.*t).get(e(), slot));
    return out;
  }
  std::vector<int> mainHandles() {
    std::vector<int> out;
    for (auto m : kMainSprites) out.push_back(platformInt(e().world.*m));
    return out;
  }

  // A village with a lamp twice, a box between them, three characters and two triggers.
  MapFile village() {
    object("lamp", "16", "40", "12");
    model("moss", "16", "24");
    model("tamsin", "16", "26", "10", "330", "392");
    model("edda", "18", "24");
    MapFile f;
    f.name = "Saltmarsh Village";
    f.music = "marsh";
    f.effect = "2";
    f.width = "640";
    f.height = "400";
    f.objects = {{"lamp", "100", "60"}, {"[COLLISIONONLY]", "0.01", "640.30"}, {"lamp", "300.5", "61.25"}};
    f.characters = {{"moss", "200", "120", "0", "0", "0", "2"},
                    {"tamsin", "240", "300", "400", "300", "3", "3"},
                    {"edda", "500", "80", "0", "0", "0", "4"}};
    f.triggers = {{"tolighthouse", "500", "200", "530", "230"}, {"jetty", "-5", "390", "40000", "399"}};
    return f;
  }
};

// ---------------------------------------------------------------------------------------------

TEST_F(WorldTest, StartUpReadsTheMapAndLoadsItsObjectsAndCharacters) {
  game();
  map(12, village());
  e().clock.CTIME = 3.5;
  loadAtStartUp(12);

  const WorldState& world = e().world;
  WorldTables& w = e().tables;
  EXPECT_EQ(world.MAPFILE, "map12");
  EXPECT_EQ(world.MAPDIR, "m12/");
  EXPECT_EQ(world.MAPNAME, "Saltmarsh Village");
  EXPECT_EQ(e().audio.PLAYMUSIC, "marsh");
  EXPECT_EQ(world.MAPEFFECT, 2);
  EXPECT_EQ(world.MAPX, 640);
  EXPECT_EQ(world.MAPY, 400);
  EXPECT_EQ(world.MAPOBJECTNO, 3);
  EXPECT_EQ(world.MAPPLAYERNO, 3);
  EXPECT_EQ(world.MAPTRIGGERNO, 2);
  EXPECT_TRUE(live(world.MAPA));
  EXPECT_TRUE(live(world.MAPB));
  EXPECT_NE(world.MAPA, world.MAPB);

  // Objects: sizes and steps from the definition file; the same stem twice loads two pairs.
  EXPECT_EQ(w.OBJECTRESX.get(e(), 1), 16);
  EXPECT_EQ(w.OBJECTRESY.get(e(), 3), 40);
  EXPECT_EQ(w.OBJECTS.get(e(), 3), 12);
  EXPECT_EQ(w.OBJECTX.get(e(), 3), 300.5);
  EXPECT_EQ(w.OBJECTY.get(e(), 3), 61.25);
  std::set<int> objectImages = {w.OBJECTA.get(e(), 1), w.OBJECTB.get(e(), 1), w.OBJECTA.get(e(), 3),
                                w.OBJECTB.get(e(), 3)};
  EXPECT_EQ(objectImages.size(), 4u);
  for (int h : objectImages) EXPECT_TRUE(live(h));
  // The box along the top: (0, 1), 640 x 30.
  EXPECT_EQ(w.OBJECTX.get(e(), 2), 0);
  EXPECT_EQ(w.OBJECTY.get(e(), 2), 1);
  EXPECT_EQ(w.OBJECTRESX.get(e(), 2), 640);
  EXPECT_EQ(w.OBJECTRESY.get(e(), 2), 30);

  // Characters: the map's slot values, the model's sizes and notes, 22 live sprites each.
  EXPECT_EQ(w.PLAYERNAME.get(e(), 2), "tamsin");
  EXPECT_EQ(w.MPLAYERX.get(e(), 2), 400);
  EXPECT_EQ(w.MPLAYERY.get(e(), 2), 300);
  EXPECT_EQ(w.PLAYERRESY.get(e(), 2), 26);
  EXPECT_EQ(w.PLAYERS.get(e(), 2), 10);
  EXPECT_EQ(w.PLAYERNOTE1.get(e(), 2), 330);
  EXPECT_EQ(w.PLAYERNOTE2.get(e(), 2), 392);
  EXPECT_EQ(w.PLAYERRESX.get(e(), 3), 18);
  std::set<int> sprites;
  for (int i = 1; i <= 3; ++i)
    for (int h : characterHandles(i)) {
      EXPECT_TRUE(live(h));
      sprites.insert(h);
    }
  EXPECT_EQ(sprites.size(), 66u);
  // A character's sprites load in the order f, b, l, r, fl, ...: l before r.
  EXPECT_LT(w.PLAYERL.get(e(), 1), w.PLAYERR.get(e(), 1));
  EXPECT_LT(w.PLAYERR.get(e(), 1), w.PLAYERFL.get(e(), 1));

  // Triggers, their numbers as 16-bit integers.
  EXPECT_EQ(w.TRIGGERNAME.get(e(), 1), "tolighthouse");
  EXPECT_EQ(w.TRIGGERX2.get(e(), 1), 530);
  EXPECT_EQ(w.TRIGGERX1.get(e(), 2), -5);
  EXPECT_EQ(w.TRIGGERX2.get(e(), 2), 0);  // 40000 is beyond 16 bits: error 6, then 0
  EXPECT_EQ(w.TRIGGERY2.get(e(), 2), 399);

  // Phases for the live slots only.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_GT(w.OBJECTOFFSET.get(e(), i), 0);
    EXPECT_LT(w.OBJECTOFFSET.get(e(), i), 1);
    EXPECT_GT(w.PLAYEROFFSET.get(e(), i), 0);
  }
  EXPECT_EQ(w.OBJECTOFFSET.get(e(), 4), 0);
  EXPECT_EQ(w.PLAYEROFFSET.get(e(), 4), 0);

  EXPECT_EQ(events(), (std::vector<std::string>{
                         err(6, 4155, "OVERFLOW"),
                         ev("MAP LOADED: ", "Saltmarsh Village", 12),
                         ev("OBJECT LOADED:", "lamp", 1),
                         ev("COLLISION MAPPED:", "x1: 0 y1: 1 x2: 640 y2: 31", 2),
                         ev("OBJECT LOADED:", "[COLLISIONONLY]", 2),
                         ev("OBJECT LOADED:", "lamp", 3),
                         ev("PLAYER LOADED:", "moss", 1),
                         ev("PLAYER LOADED:", "tamsin", 2),
                         ev("PLAYER LOADED:", "edda", 3),
                         ev("OFFSETS GENERATED:", "objects", 3),
                         ev("OFFSETS GENERATED:", "players", 3),
                     }));
}

// After start-up a new number frees the map being left (its characters, objects and frames, by
// its own names and counts) before the new map is read; the shutdown names the current map.
TEST_F(WorldTest, MapChangeFreesTheMapBeingLeftAndTheShutdownNamesTheCurrentOne) {
  game();
  map(1, village());
  object("crate", "20", "16", "4");
  MapFile inside;
  inside.name = "Lamp Room";
  inside.objects = {{"crate", "40", "40"}};
  map(2, inside);
  loadAtStartUp(1);

  std::vector<int> before = {platformInt(e().world.MAPA), platformInt(e().world.MAPB)};
  for (int i = 1; i <= 3; ++i) {
    auto h = characterHandles(i);
    before.insert(before.end(), h.begin(), h.end());
  }
  for (int i : {1, 3}) before.insert(before.end(), {e().tables.OBJECTA.get(e(), i), e().tables.OBJECTB.get(e(), i)});
  clearLog();

  change(2);
  for (int h : before) EXPECT_FALSE(live(h)) << h;
  EXPECT_TRUE(live(e().world.MAPA));
  EXPECT_TRUE(live(e().tables.OBJECTA.get(e(), 1)));
  EXPECT_EQ(events(), (std::vector<std::string>{
                         ev("PLAYER UNLOADED:", "moss", 1),
                         ev("PLAYER UNLOADED:", "tamsin", 2),
                         ev("PLAYER UNLOADED:", "edda", 3),
                         ev("OBJECT UNLOADED:", "lamp", 1),
                         ev("OBJECT UNLOADED:", "[COLLISIONONLY]", 2),
                         ev("OBJECT UNLOADED:", "lamp", 3),
                         ev("MAP UNLOADED:", "Saltmarsh Village", 1),
                         ev("MAP LOADED: ", "Lamp Room", 2),
                         ev("OBJECT LOADED:", "crate", 1),
                         ev("NO PLAYERS ATTACHED TO MAP", ""),
                         ev("OFFSETS GENERATED:", "objects", 1),
                     }));
  // A map without music stores the empty request and starts nothing: the track playing goes on.
  EXPECT_EQ(e().audio.PLAYMUSIC, "");

  // The shutdown's unloads: the characters' line of a map without any, the current map named.
  clearLog();
  e().quit.USERQUIT = 1;
  UNLOADMAPPLAYERS(e());
  UNLOADMAPOBJECTS(e());
  UNLOADMAP(e());
  EXPECT_EQ(events(), (std::vector<std::string>{ev("NO PLAYERS ATTACHED TO MAP", ""),
                                                ev("OBJECT UNLOADED:", "crate", 1),
                                                ev("MAP UNLOADED:", "Lamp Room", 2)}));
  EXPECT_EQ(e().p.images.peek(platformInt(e().world.MAPA)), nullptr);

  // A second unload of the same frames is the recoverable 258, once for each.
  clearLog();
  UNLOADMAP(e());
  EXPECT_EQ(errorLines(), (std::vector<std::string>{err(258, 4211, "INVALID HANDLE"),
                                                     err(258, 4212, "INVALID HANDLE")}));
}

TEST_F(WorldTest, SameMapNumberAfterStartUpDoesNothingButIsReadAgainDuringStartUp) {
  game();
  map(1, village());
  loadAtStartUp(1);
  const std::vector<int> sprites = characterHandles(1);
  const float frame = e().world.MAPA;

  // After start-up: nothing unloaded, read, logged, played or faded.
  e().boot.SETUPBOOT = 0;
  e().world.OLDMAPNO = 1;
  e().audio.PLAYMUSIC = "elsewhere";
  clearLog();
  LOADMAP(e());
  EXPECT_FALSE(fs::exists(logPath()));
  EXPECT_EQ(characterHandles(1), sprites);
  EXPECT_EQ(e().world.MAPA, frame);
  EXPECT_TRUE(live(frame));
  EXPECT_EQ(e().audio.PLAYMUSIC, "elsewhere");

  // During start-up the same number is read again, and nothing is freed first.
  loadAtStartUp(1);
  EXPECT_EQ(count(ev("MAP LOADED: ", "Saltmarsh Village", 1)), 1u);
  EXPECT_EQ(count(ev("PLAYER LOADED:", "moss", 1)), 1u);
  EXPECT_EQ(count(ev("NO PLAYERS ATTACHED TO MAP", "")), 0u);
  EXPECT_TRUE(live(frame));
  EXPECT_NE(e().world.MAPA, frame);
}

TEST_F(WorldTest, MapWithoutObjectsOrCharactersLogsBothAndStillRequestsItsMusic) {
  game();
  e().meta.ENABLEMAPOFFSETS = 1;
  e().settings.SOUNDMODE = 2;
  writeFile(dir / "music/musicfiles.ddf", "title\r\nshore\r\n");
  MapFile empty;
  empty.name = "Open Water";
  empty.music = "shore";
  map(3, empty);
  loadAtStartUp(3);

  EXPECT_EQ(events(), (std::vector<std::string>{
                         ev("MAP LOADED: ", "Open Water", 3),
                         ev("NO OBJECTS ATTACHED TO MAP", ""),
                         ev("NO PLAYERS ATTACHED TO MAP", ""),
                         ev("OFFSET GENERATED:", "map", 3),
                         ev("MUSIC PLAYING:", "shore"),
                     }));
  EXPECT_EQ(e().audio.CURRENTMUSIC, "shore");
  // Slot 1 still gets a phase; the map's phase is drawn too.
  EXPECT_GT(e().tables.OBJECTOFFSET.get(e(), 1), 0);
  EXPECT_GT(e().tables.PLAYEROFFSET.get(e(), 1), 0);
  EXPECT_EQ(e().tables.OBJECTOFFSET.get(e(), 2), 0);
  EXPECT_GT(e().world.MAPANIOFFSET, 0);
  EXPECT_LT(e().world.MAPANIOFFSET, 1);

  // Its unloaders: the two lines again, and no image of an object or character is touched.
  clearLog();
  UNLOADMAPPLAYERS(e());
  UNLOADMAPOBJECTS(e());
  EXPECT_EQ(events(), (std::vector<std::string>{ev("NO PLAYERS ATTACHED TO MAP", ""),
                                                ev("NO OBJECTS ATTACHED TO MAP", "")}));
}

// The fades of a map change: out before anything is freed, in as the very last step; none at
// start-up, none while a script runs. The music: a map naming the track that plays keeps it
// playing, and a map without a track leaves it playing.
TEST_F(WorldTest, MapChangeFadesOutFirstAndInLastAndKeepsTheTrackPlaying) {
  game();
  e().sw.DISABLEFADE = 0;
  e().meta.FADESPEED = 1000;
  e().p.newScreen(320, 180);
  e().settings.SOUNDMODE = 2;
  writeFile(dir / "music/musicfiles.ddf", "title\r\nmarsh\r\n");
  MapFile marsh = village();
  marsh.triggers.resize(1);
  map(1, marsh);
  marsh.name = "Marsh Path";
  marsh.characters.resize(1);
  map(2, marsh);
  MapFile silent;
  silent.name = "Quiet Room";
  map(3, silent);
  const std::string fadeOut = ev("DISPLAY EFFECT:", "fade out"), fadeIn = ev("DISPLAY EFFECT:", "fade in");

  loadAtStartUp(1);
  EXPECT_EQ(count(fadeIn), 0u);
  EXPECT_EQ(count(ev("MUSIC PLAYING:", "marsh")), 1u);
  e().display.fade.FADESTATUS = 1;  // the engine loop has shown the map
  e().clock.ITIME = float(e().p.timer());  // and the game clock counts from 0

  struct Case {
    float map;
    float scriptRun;
  };
  const Case cases[] = {{2, 0}, {3, 0}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    clearLog();
    e().script.SCRIPTRUN = c.scriptRun;
    change(c.map);
    const auto l = events();
    ASSERT_FALSE(l.empty());
    if (c.scriptRun == 0) {
      EXPECT_EQ(l.front(), fadeOut);
      EXPECT_EQ(l[1], ev("PLAYER UNLOADED:", "moss", 1));  // both maps left start with moss
      EXPECT_EQ(l.back(), fadeIn);
      EXPECT_EQ(count(fadeOut) + count(fadeIn), 2u);
    } else {
      EXPECT_EQ(count(fadeOut) + count(fadeIn), 0u);
    }
    // The track goes on: never stopped, never started again.
    EXPECT_EQ(e().audio.CURRENTMUSIC, "marsh");
    EXPECT_EQ(count(ev("MUSIC STOPPED:", "marsh")), 0u);
    EXPECT_EQ(count(ev("MUSIC PLAYING:", "marsh")), 0u);
    EXPECT_TRUE(errorLines().empty());
  }
}

TEST_F(WorldTest, CarriedValuesForTwoCharactersAppliedToAMapWithThree) {
  game();
  map(1, village());
  MapFile empty;
  empty.name = "Open Water";
  map(2, empty);
  loadAtStartUp(2);

  // What the script command leaves: two characters' values.
  WorldTables& w = e().tables;
  const int16_t carried[2][6] = {{31, 42, 4, 2, 1, 90}, {-7, 300, 1, 1, 2, 95}};
  for (int i = 1; i <= 2; ++i) {
    const int16_t* v = carried[i - 1];
    w.CARRYPLAYERX.set(e(), i, v[0]);
    w.CARRYPLAYERY.set(e(), i, v[1]);
    w.CARRYPLAYERD.set(e(), i, v[2]);
    w.CARRYPLAYERJOURNEY.set(e(), i, v[3]);
    w.CARRYPLAYERLAYER.set(e(), i, v[4]);
    w.CARRYPLAYERPERIOD.set(e(), i, v[5]);
  }
  e().world.CARRYVALUES = 1;

  // A map without characters keeps them waiting.
  change(2 + 0.5f);  // no such map: nothing read, but still no characters
  EXPECT_EQ(e().world.CARRYVALUES, 1);
  EXPECT_EQ(w.CARRYPLAYERX.get(e(), 1), 31);

  clearLog();
  change(1);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const int16_t* v = carried[i - 1];
    EXPECT_EQ(w.PLAYERX.get(e(), i), v[0]);
    EXPECT_EQ(w.PLAYERY.get(e(), i), v[1]);
    EXPECT_EQ(w.PLAYERD.get(e(), i), v[2]);
    EXPECT_EQ(w.PLAYERJOURNEY.get(e(), i), v[3]);
    EXPECT_EQ(w.PLAYERLAYER.get(e(), i), v[4]);
    EXPECT_EQ(w.PLAYERPERIOD.get(e(), i), v[5]);
  }
  // The third got no values: it stands at (0, 0) facing none of the four.
  EXPECT_EQ(w.PLAYERX.get(e(), 3), 0);
  EXPECT_EQ(w.PLAYERY.get(e(), 3), 0);
  EXPECT_EQ(w.PLAYERD.get(e(), 3), 0);
  EXPECT_EQ(w.PLAYERJOURNEY.get(e(), 3), 0);
  EXPECT_EQ(w.PLAYERPERIOD.get(e(), 3), 0);
  // The home points keep the map's start positions.
  EXPECT_EQ(w.DPLAYERX.get(e(), 1), 200);
  EXPECT_EQ(w.DPLAYERY.get(e(), 3), 80);
  // Every carried value is cleared, and the flag.
  for (int i = 1; i <= 4; ++i)
    for (I16Table* t : {&w.CARRYPLAYERX, &w.CARRYPLAYERY, &w.CARRYPLAYERD, &w.CARRYPLAYERJOURNEY,
                        &w.CARRYPLAYERLAYER}) {
      EXPECT_EQ(t->get(e(), i), 0);
      EXPECT_EQ(w.CARRYPLAYERPERIOD.get(e(), i), 0);
    }
  EXPECT_EQ(e().world.CARRYVALUES, 0);

  const auto l = events();
  const auto at = std::find(l.begin(), l.end(), ev("PLAYER LOCATION VALUES CARRIED!", ""));
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at - 1), ev("PLAYER LOADED:", "edda", 3));
  EXPECT_EQ(*(at + 1), ev("OFFSETS GENERATED:", "objects", 3));
}

// Every slot up to the capacity is read, live or not: the slots after the live ones are stored
// and never loaded, and the triggers after them are read from the right place.
TEST_F(WorldTest, AllTwentyFourCharacterSlotsAreReadFromAMapOfThree) {
  game({48, 24, 24});
  MapFile f = village();
  for (int i = 4; i <= 24; ++i) {
    const std::string n = std::to_string(i);
    f.characters.push_back({"ghost" + n, n + "0", n + "1", n, n, "1", "1"});
  }
  f.characterCount = "3";
  map(1, f);
  loadAtStartUp(1);

  WorldTables& w = e().tables;
  EXPECT_EQ(w.PLAYERNAME.get(e(), 24), "ghost24");
  EXPECT_EQ(w.PLAYERX.get(e(), 24), 240);
  EXPECT_EQ(w.PLAYERY.get(e(), 4), 41);
  EXPECT_EQ(w.MPLAYERY.get(e(), 17), 17);
  EXPECT_EQ(w.TRIGGERNAME.get(e(), 1), "tolighthouse");
  EXPECT_EQ(w.TRIGGERY1.get(e(), 1), 200);
  // Slots beyond the live count are not loaded: no model of theirs is opened.
  EXPECT_EQ(w.PLAYERF.get(e(), 4), 0);
  EXPECT_EQ(count(ev("PLAYER LOADED:", "edda", 3)), 1u);
  for (const std::string& l : events()) EXPECT_EQ(l.find("ghost"), std::string::npos) << l;
  EXPECT_EQ(errorLines(), (std::vector<std::string>{err(6, 4155, "OVERFLOW")}));
}

// The loader does not test for the file: the open and every read are recoverable errors, and
// every value keeps what the previous map left, so that map comes back under the new number.
TEST_F(WorldTest, MissingMapFileReloadsThePreviousMapsValuesUnderTheNewNumber) {
  game();
  map(1, village());
  loadAtStartUp(1);
  fs::create_directories(dir / "maps/m7");
  clearLog();

  change(7);
  const WorldState& world = e().world;
  EXPECT_EQ(world.MAPNAME, "Saltmarsh Village");
  EXPECT_EQ(world.MAPFILE, "map7");
  EXPECT_EQ(world.MAPX, 640);
  EXPECT_EQ(world.MAPOBJECTNO, 3);
  EXPECT_EQ(e().audio.PLAYMUSIC, "marsh");
  EXPECT_EQ(e().tables.PLAYERNAME.get(e(), 3), "edda");
  EXPECT_EQ(e().tables.TRIGGERNAME.get(e(), 1), "tolighthouse");
  // The frames are missing: invalid handles, which the shutdown's unload reports.
  EXPECT_EQ(world.MAPA, -1);
  EXPECT_EQ(world.MAPB, -1);
  // The old map's objects and characters are loaded afresh.
  EXPECT_TRUE(live(e().tables.OBJECTA.get(e(), 3)));
  EXPECT_TRUE(live(e().tables.PLAYERFACE2.get(e(), 2)));

  const auto l = events();
  const auto loaded = std::find(l.begin(), l.end(), ev("MAP LOADED: ", "Saltmarsh Village", 7));
  ASSERT_NE(loaded, l.end());
  const std::vector<std::string> errors(std::find(l.begin(), l.end(), ev("MAP UNLOADED:", "Saltmarsh Village", 1)) + 1,
                                        loaded);
  // The open, the header's 8 items, 6 x 3 object items, 4 x 7 character items, 3 x 5 trigger items.
  std::vector<std::string> want = {err(53, 4151, "METADATA FILE NOT FOUND")};
  want.insert(want.end(), 8, err(52, 4152, "METADATA FILE DATA NOT FOUND"));
  want.insert(want.end(), 18, err(52, 4153, "METADATA FILE DATA NOT FOUND"));
  want.insert(want.end(), 28, err(52, 4154, "METADATA FILE DATA NOT FOUND"));
  want.insert(want.end(), 15, err(52, 4155, "METADATA FILE DATA NOT FOUND"));
  EXPECT_EQ(errors, want);
  EXPECT_EQ(count(ev("PLAYER LOADED:", "tamsin", 2)), 1u);
}

// The packed numbers of an invisible box, as written in the map file: the fraction digits of
// the number's shortest text, one or two of them hundredths, three or more thousandths.
TEST_F(WorldTest, CollisionBoxNumbersUnpackToTheirRectangle) {
  struct Case {
    const char* x;
    const char* y;
    double left, top;
    int16_t width, height;
    const char* logged;
  };
  const Case cases[] = {
      {"250.125", "64.32", 250, 125, 64, 32, "x1: 250 y1: 125 x2: 314 y2: 157"},
      {"12.5", "30.05", 12, 50, 30, 5, "x1: 12 y1: 50 x2: 42 y2: 55"},
      {"0.25", "16.16", 0, 25, 16, 16, "x1: 0 y1: 25 x2: 16 y2: 41"},
      {"250.120", "8.8", 250, 12, 8, 80, "x1: 250 y1: 12 x2: 258 y2: 92"},   // the trailing 0 is lost
      {"40", "16.5", 40, 0, 16, 50, "x1: 40 y1: 0 x2: 56 y2: 50"},           // no fraction: a top edge of 0
      {"-3.07", "900.999", -3, 7, 900, 999, "x1:-3 y1: 7 x2: 897 y2: 1006"},
  };
  game({6, 1, 1});
  MapFile f;
  for (const Case& c : cases) f.objects.push_back({"[COLLISIONONLY]", c.x, c.y});
  map(1, f);
  e().tables.OBJECTA.set(e(), 2, 77);  // a box's image fields are not touched
  loadAtStartUp(1);

  WorldTables& w = e().tables;
  for (int i = 1; i <= 6; ++i) {
    const Case& c = cases[i - 1];
    SCOPED_TRACE(c.x);
    EXPECT_EQ(w.OBJECTX.get(e(), i), c.left);
    EXPECT_EQ(w.OBJECTY.get(e(), i), c.top);
    EXPECT_EQ(w.OBJECTRESX.get(e(), i), c.width);
    EXPECT_EQ(w.OBJECTRESY.get(e(), i), c.height);
    EXPECT_EQ(w.OBJECTS.get(e(), i), 2);  // COLLISIONSTEP 2.5, halves to even
    EXPECT_EQ(count(ev("COLLISION MAPPED:", c.logged, float(i))), 1u);
  }
  EXPECT_EQ(w.OBJECTA.get(e(), 2), 77);
  EXPECT_EQ(count(ev("OBJECT LOADED:", "[COLLISIONONLY]", 6)), 1u);
  EXPECT_TRUE(errorLines().empty());

  // Boxes have no images: unloading them frees nothing and reports nothing.
  clearLog();
  UNLOADMAPOBJECTS(e());
  EXPECT_EQ(count(ev("OBJECT UNLOADED:", "[COLLISIONONLY]", 1)), 1u);
  EXPECT_TRUE(errorLines().empty());
}

// A sprite that is not there leaves the invalid handle: loading goes on, and drawing it or
// freeing it later is the recoverable 258, the others unaffected.
TEST_F(WorldTest, MissingSpriteLeavesAnInvalidHandleWhoseDrawIsLogged) {
  game();
  model("wren", "16", "24", "8", "523", "659", {"fi2", "face1"});
  e().world.MPLAYERMODEL = "wren";
  LOADMAINPLAYER(e());
  EXPECT_EQ(e().world.MPFI2, -1);
  EXPECT_EQ(e().world.MPFACE1, -1);
  EXPECT_TRUE(live(e().world.MPFI1));
  EXPECT_TRUE(errorLines().empty());

  MapFile f;
  f.characters = {{"moss", "10", "10"}};
  model("moss", "16", "24", "8", "220", "0", {"li1"});
  map(1, f);
  loadAtStartUp(1);
  EXPECT_EQ(e().tables.PLAYERLI1.get(e(), 1), -1);
  EXPECT_TRUE(live(e().tables.PLAYERLI2.get(e(), 1)));

  clearLog();
  const int screen = e().p.screen();
  at(e(), 5555);
  e().p.images.draw(screen, platformInt(e().world.MPFI2), 0, 0);
  e().p.images.draw(screen, e().tables.PLAYERLI1.get(e(), 1), 0, 0);
  e().p.images.draw(screen, platformInt(e().world.MPFI1), 0, 0);
  EXPECT_EQ(errorLines(), std::vector<std::string>(2, err(258, 5555, "INVALID HANDLE")));

  clearLog();
  e().boot.SETUPBOOT = 0;
  UNLOADMAPPLAYERS(e());
  e().quit.USERQUIT = 1;
  UNLOADMAINPLAYER(e());
  EXPECT_EQ(events(), (std::vector<std::string>{err(258, 4921, "INVALID HANDLE"), ev("PLAYER UNLOADED:", "moss", 1),
                                                err(258, 5101, "INVALID HANDLE"), err(258, 5101, "INVALID HANDLE"),
                                                ev("MAIN PLAYER UNLOADED:", "wren")}));
  for (int h : mainHandles()) EXPECT_FALSE(live(h));
}

TEST_F(WorldTest, MainPlayerIsCentredAndAModelChangeReplacesAllTwentyTwoSprites) {
  struct Case {
    float resx, resy;
    const char* w;
    const char* h;
    float x, y;
  };
  const Case cases[] = {{1280, 720, "32", "48", 624, 336}, {1280, 720, "33", "48", 623.5f, 336}, {320, 180, "16", "25", 152, 77.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    game();
    e().meta.RESX = c.resx;
    e().meta.RESY = c.resy;
    model("wren", c.w, c.h, "8", "523", "659");
    e().world.MPLAYERMODEL = "wren";
    LOADMAINPLAYER(e());
    EXPECT_EQ(e().world.MPPOSX, c.x);
    EXPECT_EQ(e().world.MPPOSY, c.y);
    EXPECT_EQ(e().world.MPNOTE1, 523);
    EXPECT_EQ(e().world.MPNOTE2, 659);
    EXPECT_EQ(e().world.MPFOOT, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{ev("MAIN PLAYER LOADED: ", "wren")}));
    TearDown();
  }

  game();
  model("wren", "16", "24");
  model("gull", "12", "12", "4", "880", "988");
  e().world.MPLAYERMODEL = "wren";
  LOADMAINPLAYER(e());
  const std::vector<int> old = mainHandles();
  for (int h : old) EXPECT_TRUE(live(h));
  // The main player's sprites load in the order f, fl, fr, b, ...
  EXPECT_LT(e().world.MPFR, e().world.MPB);
  EXPECT_LT(e().world.MPLR, e().world.MPFI1);

  // The same name again does nothing at all, at start-up or after it.
  e().world.OLDMPLAYERMODEL = "wren";
  clearLog();
  LOADMAINPLAYER(e());
  e().boot.SETUPBOOT = 0;
  LOADMAINPLAYER(e());
  EXPECT_FALSE(fs::exists(logPath()));
  EXPECT_EQ(mainHandles(), old);

  // A change after start-up frees the old set first; the facing and the map origin stay.
  e().world.DIRECTION = 3;
  e().world.POSX = -40;
  e().world.MPLAYERMODEL = "gull";
  LOADMAINPLAYER(e());
  for (int h : old) EXPECT_FALSE(live(h));
  for (int h : mainHandles()) EXPECT_TRUE(live(h));
  EXPECT_EQ(e().world.MPX, 12);
  EXPECT_EQ(e().world.MPPOSX, 154);
  EXPECT_EQ(e().world.DIRECTION, 3);
  EXPECT_EQ(e().world.POSX, -40);
  EXPECT_EQ(events(), (std::vector<std::string>{ev("MAIN PLAYER UNLOADED:", "wren"), ev("MAIN PLAYER LOADED: ", "gull")}));
}

// A save whose model name is empty: OLDMPLAYERMODEL starts empty too, so nothing is loaded.
TEST_F(WorldTest, EmptyModelAtStartUpLoadsNothing) {
  game();
  LOADMAINPLAYER(e());
  EXPECT_FALSE(fs::exists(logPath()));
  EXPECT_EQ(mainHandles(), std::vector<int>(22, 0));
}

TEST_F(WorldTest, CharactersStartFromTheMapsValuesAndTheClock) {
  game();
  model("moss", "16", "24");
  MapFile f;
  f.characters = {{"moss", "100.5", "200.5", "0", "0", "5", "3"}};
  map(1, f);
  map(2, f);
  WorldTables& w = e().tables;

  // At start-up the game clock has not started (it counts from midnight until then, here 9:30,
  // beyond 16 bits): the pause counts from 0, where the clock is about to start.
  e().clock.CTIME = 34200;
  loadAtStartUp(1);
  EXPECT_EQ(w.PLAYERPERIOD.get(e(), 1), 5);
  EXPECT_TRUE(errorLines().empty());

  w.PLAYERSCRIPT.set(e(), 1, 1);
  w.PLAYERWALKING.set(e(), 1, 1);
  w.PFOOTLOOP.set(e(), 1, 6);
  w.PLAYERLAYER.set(e(), 1, 2);
  e().clock.CTIME = 12.7f;
  change(2);
  EXPECT_EQ(w.PLAYERPERIOD.get(e(), 1), 17);
  EXPECT_EQ(w.PLAYERX.get(e(), 1), 100.5);
  EXPECT_EQ(w.PLAYERY.get(e(), 1), 200.5);
  EXPECT_EQ(w.DPLAYERX.get(e(), 1), 100);  // halves to even
  EXPECT_EQ(w.DPLAYERY.get(e(), 1), 200);
  EXPECT_EQ(w.PLAYERD.get(e(), 1), 3);
  EXPECT_EQ(w.PLAYERJOURNEY.get(e(), 1), 1);
  EXPECT_EQ(w.PFOOT.get(e(), 1), 1);
  EXPECT_EQ(w.PLAYERSCRIPT.get(e(), 1), 0);
  EXPECT_EQ(w.PLAYERWALKING.get(e(), 1), 0);
  EXPECT_EQ(w.PFOOTLOOP.get(e(), 1), 6);   // left to the footsteps
  EXPECT_EQ(w.PLAYERLAYER.get(e(), 1), 2);  // and to the renderer

  // Nine hours into a game, and at the end of a day, the pause is held in full.
  e().clock.CTIME = 32765;
  change(1);
  EXPECT_EQ(w.PLAYERPERIOD.get(e(), 1), 32770);
  e().clock.CTIME = 86399.5f;
  change(2);
  EXPECT_EQ(w.PLAYERPERIOD.get(e(), 1), 86404);
  EXPECT_TRUE(errorLines().empty());
}

// Short, out-of-range and oversized map files: each is reported item by item as a recoverable
// error, keeps what it cannot read, and stays in step after a bad item.
TEST_F(WorldTest, MalformedMapFilesAreReportedAndNeverOverrunTheTables) {
  game();
  map(1, village());
  loadAtStartUp(1);

  // Cut after the map width: the height and the counts keep the village's.
  writeFile(dir / "maps/m1/map1.ddf", "Short\r\nmarsh\r\n0\r\n320\r\n");
  clearLog();
  loadAtStartUp(1);
  EXPECT_EQ(e().world.MAPNAME, "Short");
  EXPECT_EQ(e().world.MAPX, 320);
  EXPECT_EQ(e().world.MAPY, 400);
  EXPECT_EQ(e().world.MAPOBJECTNO, 3);
  EXPECT_EQ(e().tables.PLAYERNAME.get(e(), 2), "tamsin");
  EXPECT_EQ(errorLines().front(), err(62, 4152, "INPUT PAST END OF FILE"));
  EXPECT_EQ(count(err(62, 4153, "INPUT PAST END OF FILE")), 18u);

  // Numbers out of range: a float too large and a 16-bit item are 0 with error 6; the next
  // items are read from their own places.
  MapFile f = village();
  f.height = "1E+39";
  f.characters[0].targetX = "32768";
  f.characters[0].targetY = "-32768";
  f.characters[1].pause = "-40000.5";
  map(1, f);
  clearLog();
  loadAtStartUp(1);
  EXPECT_EQ(e().world.MAPY, 0);
  EXPECT_EQ(e().world.MAPOBJECTNO, 3);
  EXPECT_EQ(e().tables.MPLAYERX.get(e(), 1), 0);
  EXPECT_EQ(e().tables.MPLAYERY.get(e(), 1), -32768);
  EXPECT_EQ(e().tables.PLAYERGRACE.get(e(), 2), 0);
  EXPECT_EQ(e().tables.PLAYERDEFAULT.get(e(), 2), 3);
  EXPECT_EQ(errorLines(), (std::vector<std::string>{err(6, 4152, "OVERFLOW"), err(6, 4154, "OVERFLOW"),
                                                     err(6, 4154, "OVERFLOW"), err(6, 4155, "OVERFLOW")}));

  // Live counts far beyond the tables: the loops stop one slot past the last entry, reported
  // once; the shutdown's unloaders do the same.
  f = village();
  f.objectCount = "1E+30";
  f.characterCount = "32767";
  map(1, f);
  clearLog();
  loadAtStartUp(1);
  EXPECT_EQ(count(err(9, 4511, "SUBSCRIPT OUT OF RANGE")), 1u);
  EXPECT_EQ(count(err(9, 4801, "SUBSCRIPT OUT OF RANGE")), 1u);
  EXPECT_EQ(count(ev("OBJECT LOADED:", "lamp", 3)), 1u);
  EXPECT_EQ(count(ev("PLAYER LOADED:", "edda", 3)), 1u);
  clearLog();
  e().quit.USERQUIT = 1;
  UNLOADMAPPLAYERS(e());
  UNLOADMAPOBJECTS(e());
  EXPECT_EQ(count(err(9, 4921, "SUBSCRIPT OUT OF RANGE")), 1u);
  EXPECT_EQ(count(err(9, 4611, "SUBSCRIPT OUT OF RANGE")), 1u);

  // Bytes that are no map file at all.
  std::string junk;
  for (int i = 0; i < 4000; ++i) junk += char((i * 131 + 7) % 256);
  writeFile(dir / "maps/m1/map1.ddf", junk);
  loadAtStartUp(1);
  EXPECT_EQ(e().world.MAPFILE, "map1");
}

// A capacity below 1: the slot loops still visit slot 1, which is error 9, and its items are
// not read, so the following records are read from the right place.
TEST_F(WorldTest, CapacityOfNoObjectsSkipsTheMissingSlotAndStaysInStep) {
  game({0, 2, 1});
  model("moss", "16", "24");
  MapFile f;
  f.characters = {{"moss", "64", "32"}};
  f.triggers = {{"door", "1", "2", "3", "4"}};
  map(1, f);
  loadAtStartUp(1);
  EXPECT_EQ(e().tables.PLAYERNAME.get(e(), 1), "moss");
  EXPECT_EQ(e().tables.PLAYERX.get(e(), 1), 64);
  EXPECT_EQ(e().tables.TRIGGERY2.get(e(), 1), 4);
  EXPECT_EQ(errorLines(), (std::vector<std::string>{err(9, 4153, "SUBSCRIPT OUT OF RANGE"),
                                                     err(9, 4401, "SUBSCRIPT OUT OF RANGE")}));
}

// A definition file with a size beyond 16 bits, and one that is missing: the bad item is 0,
// the rest read; the missing one keeps what the slot had.
TEST_F(WorldTest, MalformedAndMissingDefinitionFiles) {
  game();
  object("post", "99999", "40", "8");
  model("heron", "16", "70000", "8", "1E+40", "330");
  MapFile f;
  f.objects = {{"post", "5", "5"}, {"nothing", "9", "9"}};
  f.characters = {{"heron", "0", "0"}};
  map(1, f);
  e().tables.OBJECTRESX.set(e(), 2, 21);
  e().tables.OBJECTS.set(e(), 2, 3);
  loadAtStartUp(1);

  WorldTables& w = e().tables;
  EXPECT_EQ(w.OBJECTRESX.get(e(), 1), 0);
  EXPECT_EQ(w.OBJECTRESY.get(e(), 1), 40);
  EXPECT_EQ(w.PLAYERRESY.get(e(), 1), 0);
  EXPECT_EQ(w.PLAYERNOTE1.get(e(), 1), 0);
  EXPECT_EQ(w.PLAYERNOTE2.get(e(), 1), 330);
  EXPECT_EQ(w.OBJECTRESX.get(e(), 2), 21);
  EXPECT_EQ(w.OBJECTS.get(e(), 2), 3);
  EXPECT_EQ(w.OBJECTA.get(e(), 2), -1);
  EXPECT_EQ(count(ev("OBJECT LOADED:", "nothing", 2)), 1u);
  const auto errors = errorLines();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), err(6, 4512, "OVERFLOW")), 1);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), err(6, 4801, "OVERFLOW")), 2);
}

}  // namespace
}  // namespace gorv::test
