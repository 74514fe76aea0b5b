// Warps and scripted walks: the number cut from the end of a line, the three kinds of walker,
// how a walk lands, the line's shared arrival flag, and walks that can never arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/locations.h"
#include "engine_script_harness.h"
#include "script/movement.h"
#include "script/scan.h"

namespace gorv::test {
namespace {

class MovementTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine& g = e();
    g.meta.RESX = 320;
    g.meta.RESY = 200;
    g.meta.PACE = 8;
    g.meta.PLAYERWALKDIVIDE = 2;   // objects and characters: 4 a frame
    g.meta.SCRIPTWALKDIVIDE = 2;   // the main player: 4 a frame
    g.move.NOCLIP = 1;             // the collision pass is not under test but where it says so
    g.tables.OBJECTNAME.set(g, 1, "crate");
    g.tables.OBJECTNAME.set(g, 2, "barrel");
    g.tables.OBJECTNAME.set(g, 3, "sea-gull");
    g.world.MAPOBJECTNO = 3;
    g.tables.PLAYERNAME.set(g, 1, "Tomas");
    g.tables.PLAYERNAME.set(g, 2, "Edda");
    g.world.MAPPLAYERNO = 2;
  }

  // Runs a script of one or more lines and returns the frames it took.
  int64_t runLines(const std::string& bytes) {
    script("m1/walk", bytes);
    e().loop.CLEARSCREEN = 0;   // what the last run left would log in the first frame
    const int64_t before = e().clock.FRAMES;
    run("walk");
    return e().clock.FRAMES - before;
  }

  // The main player's map coordinates.
  float mapX() { return e().meta.RESX * 0.5f - e().world.POSX; }
  float mapY() { return e().meta.RESY * 0.5f - e().world.POSY; }
  void placeMainPlayer(float x, float y) {
    e().world.POSX = e().meta.RESX * 0.5f - x;
    e().world.POSY = e().meta.RESY * 0.5f - y;
  }

  // The log without the frames' drawing errors: no images are loaded here.
  std::vector<std::string> scriptEvents() {
    std::vector<std::string> out;
    for (const std::string& l : events())
      if (l.find("INVALID HANDLE") == std::string::npos) out.push_back(l);
    return out;
  }

  std::vector<std::string> oneLine(const std::string& line, bool valid) {
    return {event("SCRIPT LAUNCHED:", "walk"), event(valid ? "SCRIPT LINE:" : "INVALID SCRIPT LINE:", line, 1),
            event("SCRIPT ENDED:", "walk")};
  }

  double objectX(int slot) { return e().tables.OBJECTX.get(e(), slot); }
  double objectY(int slot) { return e().tables.OBJECTY.get(e(), slot); }
  double playerX(int slot) { return e().tables.PLAYERX.get(e(), slot); }
  double playerY(int slot) { return e().tables.PLAYERY.get(e(), slot); }
};

// The window is the last (first blank - k) characters, two fewer when it holds "x " or "y ";
// 100 or more is negated by a "-" anywhere in the line.
TEST_F(MovementTest, TheNumberIsCutFromTheEndOfTheLineByAWindowTheKeywordSizes) {
  struct Case {
    const char* line;
    float k;
    float number;
    float window;
  } cases[] = {
      {"warp mainplayer x 5", 2, 5, 3},            // "x 5" is narrowed to "5"
      {"warp mainplayer x 50", 2, 50, 3},
      {"warp mainplayer x 500", 2, 500, 3},
      {"warp mainplayer x -50", 2, -50, 3},        // the sign is inside the window
      {"warp mainplayer x -500", 2, -500, 3},      // "500", then negated by the "-"
      {"warp mainplayer x -5", 2, -5, 3},
      {"warp mainplayer x 1500", 2, 500, 3},       // four digits keep their last three
      {"warp mainplayer x 1000", 2, 0, 3},
      {"warp mainplayer y 7.5", 2, 7.5f, 3},
      {"warp object sea-gull x 150", 2, -150, 3},  // a "-" in a name negates 100 and more
      {"warp object sea-gull x 99", 2, 99, 3},     // but nothing below 100
      {"warp mainplayer", 2, 0, 3},                // "yer"
      {"warp", 2, 0, -2},                          // no blank: no window
      {"move player Tomas x 40", 2, 40, 3},
      {"moveback player Tomas x 40", 6, 40, 3},
      {"sprint player Tomas y 7", 4, 7, 3},
      {"sprintback player Tomas y 70", 8, 70, 3},
      {"move player backus x 40", 6, 0, -1},       // a name holding "back" empties the window
      {"move back player Tomas x 40", 6, 0, -1},   // and so does "back" as a word of its own
      {"warpy 4", 2, 4, 4},                        // a window longer than the line is the line
      {"moveback x 5", 6, 5, 3},
  };
  Engine& g = e();
  for (const Case& c : cases) {
    g.script.SCRIPTLINE.text = c.line;
    scanScriptLine(g);
    EXPECT_EQ(scriptCoordinate(g, c.k), c.number) << c.line;
    EXPECT_EQ(g.script.number, c.number) << c.line;
    EXPECT_EQ(g.script.window, c.window) << c.line;
    clearScriptLine(g);
  }
}

TEST_F(MovementTest, ANumberBeyondTheFloatRangeIsAnOverflowAndReadsAsZero) {
  // A six-letter first word widens the window to five characters: " 9e39".
  placeMainPlayer(10, 10);
  runLines("warpab mainplayer x 9e39\r\n");
  EXPECT_EQ(mapX(), 0);
  EXPECT_EQ(scriptEvents(), (std::vector<std::string>{
                                event("SCRIPT LAUNCHED:", "walk"),
                                errorLine(6, loc::step(loc::TRIMCOORDVALUE, 3), "OVERFLOW"),
                                event("SCRIPT LINE:", "warpab mainplayer x 9e39", 1),
                                event("SCRIPT ENDED:", "walk"),
                            }));
}

// Three independent blocks: the main player (through the map origin), every named object,
// every named character; x and y each need their word.
TEST_F(MovementTest, WarpPlacesWhatTheLineNamesAtOnceWithoutAFrame) {
  struct Case {
    const char* line;
    bool valid;
    float mainX, mainY;            // the main player's map position after the line
    double crateX, crateY, barrelX, tomasX, tomasY, eddaY;
  } cases[] = {
      {"warp mainplayer x 50", true, 50, 20, 0, 0, 0, 0, 0, 0},
      {"warp mainplayer y 50", true, 10, 50, 0, 0, 0, 0, 0, 0},
      {"warp mainplayer 50", false, 10, 20, 0, 0, 0, 0, 0, 0},   // neither x nor y
      {"warp object crate x 64", true, 10, 20, 64, 0, 0, 0, 0, 0},
      {"warp object crate y -64", true, 10, 20, 0, -64, 0, 0, 0, 0},
      {"warp object crate barrel x 8", true, 10, 20, 8, 0, 8, 0, 0, 0},
      {"warp object anchor x 8", false, 10, 20, 0, 0, 0, 0, 0, 0},      // no object of that name
      {"warp player Tomas y 120", true, 10, 20, 0, 0, 0, 0, 120, 0},
      {"warp player Tomas Edda y 120", true, 10, 20, 0, 0, 0, 0, 120, 120},
      {"warp crate x 8", false, 10, 20, 0, 0, 0, 0, 0, 0},              // " object " is needed
      {"warp mainplayer object crate player Tomas x 30", true, 30, 20, 30, 0, 0, 30, 0, 0},
  };
  for (const Case& c : cases) {
    Engine& g = e();
    placeMainPlayer(10, 20);
    for (int slot = 1; slot <= 3; ++slot) {
      g.tables.OBJECTX.set(g, slot, 0);
      g.tables.OBJECTY.set(g, slot, 0);
      g.tables.PLAYERX.set(g, slot, 0);
      g.tables.PLAYERY.set(g, slot, 0);
    }
    clearLog();
    EXPECT_EQ(runLines(std::string(c.line) + "\r\n"), 0) << c.line;
    EXPECT_EQ(scriptEvents(), oneLine(c.line, c.valid)) << c.line;
    EXPECT_EQ(mapX(), c.mainX) << c.line;
    EXPECT_EQ(mapY(), c.mainY) << c.line;
    EXPECT_EQ(objectX(1), c.crateX) << c.line;
    EXPECT_EQ(objectY(1), c.crateY) << c.line;
    EXPECT_EQ(objectX(2), c.barrelX) << c.line;
    EXPECT_EQ(playerX(1), c.tomasX) << c.line;
    EXPECT_EQ(playerY(1), c.tomasY) << c.line;
    EXPECT_EQ(playerY(2), c.eddaY) << c.line;
  }
}

// A slot with an empty name is named by every line: on a map without objects or characters,
// slot 1 moves with any warp or walk of its kind.
TEST_F(MovementTest, AnEmptySlotOneMovesWithEveryLineOfItsKind) {
  Engine& g = e();
  for (int slot = 1; slot <= 3; ++slot) {
    g.tables.OBJECTNAME.set(g, slot, "");
    g.tables.PLAYERNAME.set(g, slot, "");
  }
  g.world.MAPOBJECTNO = 0;
  g.world.MAPPLAYERNO = 0;
  runLines("warp object anything x 40\r\nmove player anyone y 8\r\n");
  EXPECT_EQ(objectX(1), 40);
  EXPECT_EQ(objectX(2), 0);
  EXPECT_EQ(playerY(1), 8);
  EXPECT_EQ(playerY(2), 0);
}

// Objects and characters: a step of PACE / PLAYERWALKDIVIDE (move) or PACE (sprint) a frame.
// Walking towards smaller values, the cycle that passes the target steps back in the same
// cycle, so the walker rests one step short; towards larger values it rests on the first
// position at or past the target. A character faces each step it takes ("back": the other way).
TEST_F(MovementTest, ObjectsAndCharactersWalkOneStepAFrameAndLandOnTheLargerSide) {
  struct Case {
    const char* line;
    double from;
    double to;         // where it rests
    int frames;
    int facing;        // Tomas's, 0 for the crate
  } cases[] = {
      {"move object crate x 90", 100, 92, 3, 0},          // 96, 92, 88 and back to 92
      {"move object crate x 92", 100, 92, 2, 0},          // lands exactly
      {"move object crate x 100", 90, 102, 3, 0},         // 94, 98, 102
      {"move object crate y 90", 100, 92, 3, 0},
      {"sprint object crate x 90", 100, 92, 2, 0},        // 92, 84 and back to 92
      {"move object crate x 50", 50, 50, 1, 0},           // already there: one frame
      {"move object crate x -50", 0, -48, 13, 0},
      {"move player Tomas x 92", 100, 92, 2, 4},          // left
      {"moveback player Tomas x 92", 100, 92, 2, 3},
      {"move player Tomas x 108", 100, 108, 2, 3},        // right
      {"moveback player Tomas x 108", 100, 108, 2, 4},
      {"move player Tomas y 92", 100, 92, 2, 1},          // up
      {"moveback player Tomas y 92", 100, 92, 2, 2},
      {"move player Tomas y 108", 100, 108, 2, 2},        // down
      {"moveback player Tomas y 108", 100, 108, 2, 1},
      {"move player Tomas x 90", 100, 92, 3, 3},          // the step back faces right
      {"sprint player Tomas x 116", 100, 116, 2, 3},
      {"move player Tomas x 100", 100, 100, 1, 0},        // no step: the facing stays
  };
  for (const Case& c : cases) {
    Engine& g = e();
    const bool y = std::string(c.line).find(" y ") != std::string::npos;
    const bool crate = std::string(c.line).find("crate") != std::string::npos;
    F64Table& pos = crate ? (y ? g.tables.OBJECTY : g.tables.OBJECTX) : (y ? g.tables.PLAYERY : g.tables.PLAYERX);
    pos.set(g, 1, c.from);
    g.tables.PLAYERD.set(g, 1, 0);
    clearLog();
    EXPECT_EQ(runLines(std::string(c.line) + "\r\n"), c.frames) << c.line;
    EXPECT_EQ(pos.get(g, 1), c.to) << c.line;
    EXPECT_EQ(g.tables.PLAYERD.get(g, 1), c.facing) << c.line;
    EXPECT_EQ(g.tables.PLAYERWALKING.get(g, 1), 0) << c.line;
    EXPECT_EQ(scriptEvents(), oneLine(c.line, true)) << c.line;
  }
}

// The arrival flag belongs to the line: the first walk of a line runs to its end, every later
// one takes a single step; a line with both " x " and " y " walks both to the same number.
// The main player's walks do not use the flag.
TEST_F(MovementTest, OnlyTheFirstWalkOfALineRunsToItsEnd) {
  Engine& g = e();
  g.tables.OBJECTX.set(g, 1, 100);
  g.tables.OBJECTX.set(g, 2, 100);
  EXPECT_EQ(runLines("move object crate barrel x 80\r\n"), 5 + 1);
  EXPECT_EQ(objectX(1), 80);
  EXPECT_EQ(objectX(2), 96);

  g.tables.PLAYERX.set(g, 1, 0);
  g.tables.PLAYERY.set(g, 1, 0);
  EXPECT_EQ(runLines("move player Tomas x y 20\r\n"), 5 + 1);
  EXPECT_EQ(playerX(1), 20);
  EXPECT_EQ(playerY(1), 4);
  EXPECT_EQ(g.tables.PLAYERD.get(g, 1), 2);

  // The flag is cleared after every line: the next line walks to its end again.
  EXPECT_EQ(runLines("move player Tomas y 20\r\nmove object barrel x 80\r\n"), 4 + 4);
  EXPECT_EQ(playerY(1), 20);
  EXPECT_EQ(objectX(2), 80);

  placeMainPlayer(0, 0);
  EXPECT_EQ(runLines("move mainplayer x y 20\r\n"), 5 + 5);
  EXPECT_EQ(mapX(), 20);
  EXPECT_EQ(mapY(), 20);
}

// The main player walks by moving the map origin, with a step of PACE / SCRIPTWALKDIVIDE
// (move) or PACE (sprint). Walking left or up it passes the target for a frame and the second
// loop walks it back; already at the target, nothing happens and the line is not recognised.
TEST_F(MovementTest, TheMainPlayerWalksTheMapOriginAndFacesItsLastWalk) {
  struct Case {
    const char* line;
    float from;
    float to;
    int frames;
    float direction;   // 2 (down) at the start
  } cases[] = {
      {"move mainplayer x 90", 100, 92, 4, 3},       // 96, 92, 88, then back right to 92
      {"moveback mainplayer x 90", 100, 92, 4, 4},
      {"move mainplayer x 92", 100, 92, 2, 4},
      {"moveback mainplayer x 92", 100, 92, 2, 3},
      {"move mainplayer x 100", 90, 102, 3, 3},
      {"moveback mainplayer x 100", 90, 102, 3, 4},
      {"sprint mainplayer x 100", 90, 106, 2, 3},
      {"move mainplayer y 92", 100, 92, 2, 1},
      {"moveback mainplayer y 92", 100, 92, 2, 2},
      {"move mainplayer y 108", 100, 108, 2, 2},
      {"moveback mainplayer y 108", 100, 108, 2, 1},
      {"move mainplayer y 90", 100, 92, 4, 2},
      {"move mainplayer x 100", 100, 100, 0, 2},     // already there
      {"move back mainplayer x 4", 8, 0, 2, 3},      // two words: the window is empty, target 0
  };
  for (const Case& c : cases) {
    Engine& g = e();
    const bool y = std::string(c.line).find(" y ") != std::string::npos;
    placeMainPlayer(y ? 0 : c.from, y ? c.from : 0);
    g.world.DIRECTION = 2;
    clearLog();
    EXPECT_EQ(runLines(std::string(c.line) + "\r\n"), c.frames) << c.line;
    EXPECT_EQ(y ? mapY() : mapX(), c.to) << c.line;
    EXPECT_EQ(g.world.DIRECTION, c.direction) << c.line;
    EXPECT_EQ(g.world.MPWALKING, 0) << c.line;
    EXPECT_EQ(scriptEvents(), oneLine(c.line, c.frames != 0)) << c.line;
  }
}

// A line naming several kinds runs them in order: objects, characters, the main player; one
// holding both keywords takes the number and the step of `sprint`.
TEST_F(MovementTest, ALineNamingSeveralKindsWalksEachInTurn) {
  Engine& g = e();
  g.tables.OBJECTX.set(g, 1, 0);
  g.tables.PLAYERX.set(g, 1, 0);
  placeMainPlayer(0, 0);
  EXPECT_EQ(runLines("move object crate player Tomas mainplayer x 16\r\n"), 4 + 1 + 4);
  EXPECT_EQ(objectX(1), 16);
  EXPECT_EQ(playerX(1), 4);    // the character is a later walk of the line: one step
  EXPECT_EQ(mapX(), 16);

  g.tables.OBJECTNAME.set(g, 3, "mover");
  g.tables.OBJECTX.set(g, 3, 0);
  EXPECT_EQ(runLines("sprint object mover x 16\r\n"), 2);   // steps of 8, not 4
  EXPECT_EQ(objectX(3), 16);
}

// Walks that can never arrive end once they have come no nearer for a while: the map edge
// holds the main player, and a divisor of 0 (error 11) leaves a step of 0.
TEST_F(MovementTest, AWalkThatCannotArriveEndsAfterItStalls) {
  Engine& g = e();
  g.move.NOCLIP = 0;
  g.world.MAPX = 1000;
  g.world.MAPY = 1000;
  placeMainPlayer(10, 500);
  EXPECT_EQ(runLines("move mainplayer x -50\r\nwarp mainplayer y 400\r\n"), 3 + kWalkStallFrames);
  EXPECT_EQ(mapX(), 0);      // the left edge
  EXPECT_EQ(mapY(), 400);    // the script went on
  EXPECT_EQ(g.world.MPWALKING, 0);
  EXPECT_EQ(scriptEvents(), (std::vector<std::string>{
                                event("SCRIPT LAUNCHED:", "walk"),
                                event("COLLISION CONFLICT:", "X 162 TO X 160"),
                                event("SCRIPT LINE:", "move mainplayer x -50", 1),
                                event("SCRIPT LINE:", "warp mainplayer y 400", 2),
                                event("SCRIPT ENDED:", "walk"),
                            }));

  g.move.NOCLIP = 1;
  g.meta.PLAYERWALKDIVIDE = 0;
  g.tables.OBJECTX.set(g, 1, 100);
  clearLog();
  EXPECT_EQ(runLines("move object crate x 50\r\n"), kWalkStallFrames);
  EXPECT_EQ(objectX(1), 100);
  EXPECT_EQ(scriptEvents(), (std::vector<std::string>{
                                event("SCRIPT LAUNCHED:", "walk"),
                                errorLine(11, loc::step(loc::SCRIPTMOVE, 1), "DIVISION BY ZERO"),
                                event("SCRIPT LINE:", "move object crate x 50", 1),
                                event("SCRIPT ENDED:", "walk"),
                            }));
}

}  // namespace
}  // namespace gorv::test
