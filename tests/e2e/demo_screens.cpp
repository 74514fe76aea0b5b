// The demo as a player sees it, through the real binary on a copy of the demo: the view
// stays on the map at every edge and corner the main player can walk to, the pocket screen's
// labels stay readable while they are printed over and over, the great lantern stays lit once
// relit, the pause menu asks before it erases the save, and Tamsin's patrol leaves a player on
// the boardwalk alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace gorv::test::e2e;
using gorv::gfx::Image;
using gorv::gfx::Pixel;

const std::string kDemo = GORV_SOURCE_DIR "/demo";

int red(Pixel p) { return int((p >> 16) & 255); }
int green(Pixel p) { return int((p >> 8) & 255); }
int blue(Pixel p) { return int(p & 255); }

// Save lines: the first line, then TOTALPOCKETS (16) pocket states, then the checkpoints.
constexpr size_t kPocketLine = 1, kCheckpointLine = 1 + 16;
// Pocket list positions of the items used here.
constexpr size_t kTwine = 1, kWick = 5, kMatches = 6;

class DemoScreens : public ::testing::Test, protected GameCopy {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kDemo + "/data/engine.ddf")) << "no demo in the source tree";
    fresh();
  }
  void fresh() {
    copyFresh(kDemo);
    fs::copy_file(path("save/defaultsave.ddf"), path("save/savedata.ddf"), fs::copy_options::overwrite_existing);
  }
  // The save's first line: the map, no currency, windowed, the map origin that puts the
  // screen's centre (the main player) at map (x, y), the facing, sound off, the volumes and
  // the number of carried items (Wren's lantern, which the default save holds, and `more`).
  void startAt(int map, int x, int y, int facing = 2, int more = 0) {
    setLine("save/savedata.ddf", 1,
            std::to_string(map) + ",0,2," + std::to_string(160 - x) + "," + std::to_string(90 - y) + "," +
                std::to_string(facing) + ",1,.8,.8," + std::to_string(1 + more));
  }
  void carry(size_t item) { setLine("save/savedata.ddf", kPocketLine + item, "1"); }
  void checkpoint(size_t n) { setLine("save/savedata.ddf", kCheckpointLine + n, "1"); }

  std::vector<std::string> play(const std::string& events, const std::vector<std::string>& args = {}) {
    return runToLog(events, args, {"GORV_MAX_SECONDS=120", "GORV_DATE=06-15-2024", "GORV_CLOCK_START=21:30:00"});
  }
  // The screen's centre in map pixels as the exit save left it.
  std::pair<int, int> savedCentre() const {
    const std::string save = gorv::test::readFile(path("save/savedata.ddf"));
    const std::vector<std::string> first = splitLines(save.substr(0, save.find("\r\n")), ",");
    EXPECT_GE(first.size(), 5u);
    if (first.size() < 5) return {0, 0};
    return {160 - std::stoi(first[3]), 90 - std::stoi(first[4])};
  }
};

// A walk to an edge or a corner: from map (x, y), the first arrow held, then the second (if
// any), each until the main player stands at the farthest place it can reach that way, map
// (toX, toY). These are the places at the edges and corners of each map that
// tools/gen_demo_world.py finds when it checks every reachable place the same way; no walk
// passes a trigger zone.
struct EdgeWalk {
  int map, x, y;
  const char* first;
  const char* second;
  int toX, toY;
};

const EdgeWalk kEdgeWalks[] = {
    // The flats: the reed beds west and south, the dune fence, the end of the jetty.
    {1, 268, 437, "left", nullptr, 168, 437},
    {1, 747, 369, "right", nullptr, 792, 369},
    {1, 748, 195, "up", nullptr, 748, 95},
    {1, 367, 360, "down", nullptr, 367, 460},
    {1, 268, 195, "left", "up", 168, 95},
    {1, 649, 195, "right", "up", 749, 95},
    {1, 268, 360, "left", "down", 168, 460},
    // The keeper's room: its walls (the way out below is the trigger to the flats).
    {2, 261, 124, "left", nullptr, 161, 124},
    {2, 343, 211, "right", nullptr, 443, 211},
    {2, 346, 106, "up", nullptr, 346, 91},
    {2, 261, 171, "left", "up", 161, 91},
    {2, 343, 212, "right", "up", 443, 112},
    {2, 261, 197, "left", "down", 161, 242},
    {2, 343, 142, "right", "down", 443, 242},
    // The gallery: its rail.
    {3, 241, 177, "left", nullptr, 161, 177},
    {3, 303, 188, "right", nullptr, 383, 188},
    {3, 245, 140, "up", nullptr, 245, 90},
    {3, 327, 156, "down", nullptr, 327, 256},
    {3, 261, 216, "left", "up", 161, 116},
    {3, 283, 216, "right", "up", 383, 116},
    {3, 261, 129, "left", "down", 161, 229},
    {3, 283, 129, "right", "down", 383, 229},
};

// The engine keeps what a map does not cover as earlier frames left it. After each walk the
// developer prompt is opened and closed, which makes the next frame start from a cleared
// screen: whatever the map leaves uncovered then stays black (0, 0, 0), a colour the demo's
// art never uses.
TEST_F(DemoScreens, TheViewStaysOnTheMapAtEveryEdgeAndCorner) {
  for (const EdgeWalk& w : kEdgeWalks) {
    SCOPED_TRACE("map " + std::to_string(w.map) + " from (" + std::to_string(w.x) + ", " + std::to_string(w.y) +
                 ") " + w.first + (w.second ? std::string(" and ") + w.second : std::string()));
    fresh();
    startAt(w.map, w.x, w.y);
    // Up to 100 pixels a leg, at a pixel a frame and 60 frames a second.
    std::string events = std::string("6 hold ") + w.first + " 2.5\n";
    if (w.second) events += std::string("8.7 hold ") + w.second + " 2.5\n";
    events += "11.6 key \\\n12 key enter\n13 shot view.png\n13.5 close\n";
    play(events, {"-DEVMODE"});
    EXPECT_EQ(savedCentre(), std::make_pair(w.toX, w.toY));
    const Image shot = decodeShot(path("view.png"));
    ASSERT_EQ(shot.width, 320);
    int uncovered = 0;
    for (const Pixel p : shot.pixels) uncovered += (p & 0xFFFFFF) == 0;
    EXPECT_EQ(uncovered, 0) << "pixels off the map";
  }
}

// A text colour of the demo's colour table: line `pair` of data/colours.ddf, its first three
// numbers.
std::vector<int> textColour(const GameCopy& game, size_t pair) {
  const std::vector<std::string> lines = splitLines(gorv::test::readFile(game.path("data/colours.ddf")), "\r\n");
  std::vector<int> out;
  if (lines.size() < pair) return {0, 0, 0};
  for (const std::string& v : splitLines(lines[pair - 1], ",")) out.push_back(std::stoi(v));
  out.resize(3);
  return out;
}

// A label printed in a region of a shot (the rows of the pocket banner's text): the pixels
// its ink covers (green well above the dark banner's) and how many of them are the text colour
// itself. Printed once, the letters' anti-aliased edges blend into the banner and only a few
// pixels, if any, reach the full text colour; printed over itself without a background,
// every inked pixel builds up to it and the letters merge into a block.
struct Ink {
  int pixels = 0, full = 0;
};

Ink ink(const Image& img, int x1, int x2, const std::vector<int>& colour) {
  Ink out;
  for (int y = 41; y <= 48; ++y)
    for (int x = x1; x <= x2; ++x) {
      const Pixel p = img.row(y)[x];
      if (green(p) <= 90) continue;
      ++out.pixels;
      out.full += std::abs(red(p) - colour[0]) <= 8 && std::abs(green(p) - colour[1]) <= 8 &&
                  std::abs(blue(p) - colour[2]) <= 8;
    }
  return out;
}

// The pocket screen prints the shown item's name, and the action bar its two labels, up to a
// thousand times a second without drawing anything under them first; each print fills the
// letters' cells with the pocket colours' opaque background, so after seconds of it they read
// as on the first print.
TEST_F(DemoScreens, PocketLabelsStayReadableWhilePrintedOverAndOver) {
  carry(kTwine);
  startAt(1, 320, 162, 2, 1);
  play("6 key i\n10 shot name.png\n10.5 key space\n14 shot actions.png\n14.5 key q\n15 key q\n16 close\n");
  // Pairs 4 and 5 of the colour table: the chosen action, every other pocket text.
  const std::vector<int> chosen = textColour(*this, 4), other = textColour(*this, 5);
  // "Net Twine" centred under the pocket bar; "LOOK", chosen as the bar opens, at x 96;
  // "COMBINE" (Wren faces nothing) at x 184.
  const Image name = decodeShot(path("name.png"));
  const Image actions = decodeShot(path("actions.png"));
  const struct {
    const char* label;
    const Image& shot;
    int x1, x2;
    const std::vector<int>& colour;
  } labels[] = {{"Net Twine", name, 110, 210, other}, {"LOOK", actions, 92, 130, chosen},
                {"COMBINE", actions, 182, 230, other}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.label);
    const Ink got = ink(l.shot, l.x1, l.x2, l.colour);
    EXPECT_GE(got.pixels, 15) << "the label is there";
    EXPECT_LT(got.full * 2, got.pixels) << got.full << " of " << got.pixels << " pixels at the full text colour";
  }
}

// Bright warm light on the screen: the relit lantern's flame and its prisms ablaze.
int lanternLight(const Image& img) {
  int n = 0;
  for (const Pixel p : img.pixels) n += red(p) > 170 && green(p) > 140 && red(p) > blue(p) + 60;
  return n;
}

// Relit, the great lantern burns on: the relighting changes to the lit gallery (map 4), whose
// state the script saves, so a later start finds the lantern burning; and once it burns, the
// stair up from the keeper's room leads there too.
TEST_F(DemoScreens, TheGreatLanternStaysLitOnceRelit) {
  // Below the lantern, with the wick and the last match, after Edda's talk and the wick crate.
  carry(kWick);
  carry(kMatches);
  checkpoint(1);
  checkpoint(3);
  startAt(3, 274, 226, 1, 2);
  const std::vector<std::string> relit =
      play("6 shot dark.png\n6.2 hold up 1.5\n8 key space\n42 close\n" + spacePresses(9, 60, 0.5));
  EXPECT_TRUE(inOrder(relit, {event("ANIMATION UNLOADED:", "lantern-light", " 8 "),
                              event("MAP LOADED: ", "Lantern Gallery", " 4 "), event("CHECKPOINT CHANGE:", "on", " 2 "),
                              event("SAVEDATA SAVED:", "save/savedata.ddf")}));

  // The next start: the save holds the lit gallery.
  fs::remove(logPath());
  const std::vector<std::string> again = play("7 shot lit.png\n8 close\n");
  EXPECT_TRUE(inOrder(again, {event("MAP LOADED: ", "Lantern Gallery", " 4 "), event("OBJECT LOADED:", "greatlanternlit", " 1 ")}));
  const int dark = lanternLight(decodeShot(path("dark.png")));
  const int lit = lanternLight(decodeShot(path("lit.png")));
  // The cold lantern's brass catches a little of it too.
  EXPECT_GT(lit, 300);
  EXPECT_GT(lit, 4 * dark) << "dark " << dark << ", lit " << lit;

  // Up the stair from the keep once the lantern burns (checkpoint 2).
  fresh();
  checkpoint(1);
  checkpoint(2);
  startAt(2, 426, 153, 1);
  const std::vector<std::string> up = play("6 hold up 1\n9 close\n");
  EXPECT_TRUE(inOrder(up, {event("SCRIPT LAUNCHED:", "upstairs-ifcheckpoint-ifcheckpoint"),
                           event("MAP LOADED: ", "Lantern Gallery", " 4 ")}));
}

// The pause menu is the title menu (both open "mainmenu"); its Erase Save asks on a menu of its
// own whose first choice, selected as it opens, keeps the save and goes back.
TEST_F(DemoScreens, ErasingTheSaveFromThePauseMenuAsksFirst) {
  // "Q", Erase Save (the fourth choice), Keep My Save, then Play.
  const std::string toErase = "6 key q\n8 key down\n8.1 key down\n8.2 key down\n8.4 key space\n";
  const std::vector<std::string> kept = play(toErase + "10 key space\n12 key space\n14 close\n");
  EXPECT_TRUE(inOrder(kept, {event("ENGINE LOOP: ", "active!"), event("MENU LOADED:", "mainmenu"),
                             event("MENU LOADED:", "erase"), event("MENU LOADED:", "mainmenu"),
                             event("SAVEDATA SAVED:", "save/savedata.ddf"), "=== SYSTEM QUIT ==="}));
  for (const std::string& l : kept) EXPECT_EQ(l.rfind("SAVEDATA ERASED:", 0), std::string::npos) << l;

  // The same, then Erase And Quit: the save is backed up and erased, and the game ends.
  fresh();
  const std::vector<std::string> erased = play(toErase + "10 key down\n10.2 key space\n" + spacePresses(11, 20, 0.5));
  EXPECT_TRUE(inOrder(erased, {event("MENU LOADED:", "erase"), event("SAVEDATA ERASED:", "save/savedata.ddf"),
                               "=== SYSTEM QUIT ==="}));
  EXPECT_TRUE(fs::exists(path("save/savedata06-15-2024.old")));
}

// Tamsin cuts reeds south of the boardwalk: a player standing on the boardwalk, where her
// patrol once ran, through two rounds of it is neither pushed nor bumped.
TEST_F(DemoScreens, TamsinsPatrolLeavesTheBoardwalkFree) {
  startAt(1, 580, 196, 3);
  const std::vector<std::string> log = play("28 close\n");
  for (const std::string& l : log) EXPECT_EQ(l.rfind("COLLISION CONFLICT:", 0), std::string::npos) << l;
  EXPECT_EQ(savedCentre(), std::make_pair(580, 196));
}

}  // namespace
