// The real binary through the headless backend: the main player and the first map in the
// start-up, their unloads in the shutdown, on the demo (each of its maps in turn) and on
// the minimal fixture, which has no world files at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

class WorldStartup : public ::testing::Test, protected GameCopy {
 protected:
  void game(const std::string& source) { copyFresh(source); }

  // Sets the map number, the save's first number.
  void saveMap(const std::string& number) {
    std::string save = readFile(home() + "/save/savedata.ddf");
    writeFile(home() + "/save/savedata.ddf", number + save.substr(save.find(',')));
  }

  std::vector<std::string> run(const std::string& events) {
    return runToLog(events, {}, {"GORV_MAX_SECONDS=60", "GORV_CLOCK_START=21:30:00"});
  }
};

TEST_F(WorldStartup, DemoLoadsTheSavedMapAndModelAndFreesThemBeforeTheStartUpSets) {
  game(GORV_SOURCE_DIR "/demo");
  const std::vector<std::string> b = run("2 close\n");

  EXPECT_TRUE(inOrder(b, {
                             event("DEVELOPER LOGO DISPLAYED", ""),
                             event("MAIN PLAYER LOADED: ", "Wren"),
                             event("MAP LOADED: ", "Saltmarsh Flats", " 1 "),
                             event("OBJECT LOADED:", "cottage", " 1 "),
                             event("OBJECT LOADED:", "lighthouse", " 9 "),
                             event("COLLISION MAPPED:", "x1: 160 y1: 73 x2: 800 y2: 106", " 36 "),
                             event("OBJECT LOADED:", "[COLLISIONONLY]", " 36 "),
                             event("PLAYER LOADED:", "Moss", " 1 "),
                             event("PLAYER LOADED:", "Tamsin", " 2 "),
                             event("OFFSETS GENERATED:", "objects", " 47 "),
                             event("OFFSETS GENERATED:", "players", " 2 "),
                             event("MUSIC PLAYING:", "marsh"),
                             event("ENGINE LOOP: ", "active!"),
                             // The shutdown: characters, objects, the map and the main player,
                             // before the music stops.
                             event("PLAYER UNLOADED:", "Moss", " 1 "),
                             event("PLAYER UNLOADED:", "Tamsin", " 2 "),
                             event("OBJECT UNLOADED:", "cottage", " 1 "),
                             event("OBJECT UNLOADED:", "[COLLISIONONLY]", " 47 "),
                             event("MAP UNLOADED:", "Saltmarsh Flats", " 1 "),
                             event("MAIN PLAYER UNLOADED:", "Wren"),
                             event("MUSIC STOPPED:", "marsh"),
                         }));
  // Every world file was there and in range: nothing failed to load, free or read.
  for (const auto& l : b) EXPECT_EQ(l.find("ERROR: "), std::string::npos) << l;
}

// Each map of the demo as the first map: its files are complete for the demo's capacities.
TEST_F(WorldStartup, EveryDemoMapLoadsWithoutAnError) {
  struct Case {
    const char* number;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"2",
       {event("MAP LOADED: ", "Lighthouse Keep", " 2 "), event("OBJECT LOADED:", "stairs", " 1 "),
        event("PLAYER LOADED:", "Edda", " 1 "), event("MUSIC PLAYING:", "lighthouse")}},
      {"3",
       {event("MAP LOADED: ", "Lantern Gallery", " 3 "), event("OBJECT LOADED:", "greatlantern", " 1 "),
        event("PLAYER LOADED:", "Gull", " 1 "), event("ENGINE LOOP: ", "active!")}},
      // The gallery once the great lantern burns again.
      {"4",
       {event("MAP LOADED: ", "Lantern Gallery", " 4 "), event("OBJECT LOADED:", "greatlanternlit", " 1 "),
        event("PLAYER LOADED:", "Gull", " 1 "), event("ENGINE LOOP: ", "active!")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    game(GORV_SOURCE_DIR "/demo");
    saveMap(c.number);
    const std::vector<std::string> b = run("1 close\n");
    EXPECT_TRUE(inOrder(b, c.lines));
    for (const auto& l : b) EXPECT_EQ(l.find("ERROR: "), std::string::npos) << l;
  }
  // The (lit) gallery has no music of its own: nothing is requested, and nothing starts after
  // the map (the title menu's track before it keeps playing).
  const std::vector<std::string> gallery = logBodies(readFile(home() + "/data/consolelog.txt"));
  const auto loaded = std::find_if(gallery.begin(), gallery.end(), [](const std::string& l) { return l.rfind("MAP LOADED:", 0) == 0; });
  ASSERT_NE(loaded, gallery.end());
  EXPECT_EQ(std::count_if(loaded, gallery.end(), [](const std::string& l) { return l.rfind("MUSIC PLAYING:", 0) == 0; }), 0);
}

// No map, object or model file: every open and read is a recoverable error, and the game still
// starts, runs and ends; the shutdown frees what never loaded, each free a recoverable 258.
TEST_F(WorldStartup, GameWithoutWorldFilesStillStartsAndEnds) {
  game(GORV_FIXTURES "/minimal");
  const std::vector<std::string> b = run("1 close\n");

  const std::string noFolder = "INVALID METADATA FILE PATH", noData = "METADATA FILE DATA NOT FOUND";
  EXPECT_TRUE(inOrder(b, {
                             error("76", "5003", noFolder),
                             event("MAIN PLAYER LOADED: ", "wren"),
                             error("76", "4151", noFolder),
                             error("52", "4152", noData),
                             error("52", "4155", noData),
                             event("MAP LOADED: ", "", " 1 "),
                             event("NO OBJECTS ATTACHED TO MAP", ""),
                             event("NO PLAYERS ATTACHED TO MAP", ""),
                             event("ENGINE LOOP: ", "active!"),
                             event("NO PLAYERS ATTACHED TO MAP", ""),
                             event("NO OBJECTS ATTACHED TO MAP", ""),
                             error("258", "4211", "INVALID HANDLE"),
                             error("258", "4212", "INVALID HANDLE"),
                             event("MAP UNLOADED:", "", " 1 "),
                             event("MAIN PLAYER UNLOADED:", "wren"),
                         }));
  // The model's six items, and every item of the map file at the fixture's capacities (4, 4, 4).
  EXPECT_EQ(count(b, error("52", "5003", noData)), 6u);
  EXPECT_EQ(count(b, error("52", "4152", noData)), 8u);
  EXPECT_EQ(count(b, error("52", "4153", noData)), 12u);
  EXPECT_EQ(count(b, error("52", "4154", noData)), 28u);
  EXPECT_EQ(count(b, error("52", "4155", noData)), 20u);
  EXPECT_EQ(count(b, error("258", "5101", "INVALID HANDLE")), 22u);
}

}  // namespace
