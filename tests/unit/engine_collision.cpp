// The collision pass on the small map of the movement harness: the map edges, blocking objects,
// invisible boxes and characters with the selection of what was bumped into, trigger zones,
// what is logged once and what in every pass, and bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_movement_harness.h"
#include "game/collision.h"

namespace gorv::test {
namespace {

class CollisionTest : public MovementTest {};

// The main player's box is L 152, R 168, T 78, B 102; the map is 2000 x 1000, so the origin
// may range from 168 - 2000 = -1832 to 152 across and from 102 - 1000 = -898 to 78 down.
TEST_F(CollisionTest, TheMapEdgesClampTheOriginAndLogEachNewPlaceOnce) {
  struct Case {
    const char* name;
    float x, y, mapX, mapY;
    float wantX, wantY;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"inside", -100, -50, 2000, 1000, -100, -50, {}},
      {"left edge", 153.5f, -50, 2000, 1000, 152, -50, {conflict("X 153.5 TO X 152")}},
      {"left edge reached exactly", 152, -50, 2000, 1000, 152, -50, {conflict("X 152 TO X 152")}},
      {"top edge", -100, 90, 2000, 1000, -100, 78, {conflict("Y 90 TO Y 78")}},
      {"right edge", -1900, -50, 2000, 1000, -1832, -50, {conflict("X-1900 TO X-1832")}},
      {"bottom edge", -100, -898, 2000, 1000, -100, -898, {conflict("Y-898 TO Y-898")}},
      {"corner", 200, 100, 2000, 1000, 152, 78, {conflict("X 200 TO X 152"), conflict("Y 100 TO Y 78")}},
      // Narrower and lower than the sprite: the right and bottom clamps come last and win.
      {"tiny map", 0, 0, 10, 20, 158, 82,
       {conflict("X 0 TO X 158"), conflict("Y 0 TO Y 82")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    g.world.POSX = c.x;
    g.world.POSY = c.y;
    g.world.MAPX = c.mapX;
    g.world.MAPY = c.mapY;
    CHECKCOLLISIONS(g);
    EXPECT_EQ(g.world.POSX, c.wantX);
    EXPECT_EQ(g.world.POSY, c.wantY);
    EXPECT_EQ(events(), c.log);
    // Held against the edge: no new line. The pending line's texts are emptied.
    CHECKCOLLISIONS(g);
    if (std::string(c.name) != "tiny map") {
      EXPECT_EQ(events(), c.log);
    }
    EXPECT_EQ(g.move.conflictAxis, "");
    EXPECT_EQ(g.move.conflictBefore, "");
    TearDown();
  }
}

// Walking left into the left edge: clamped in every frame, logged once; a later clamp to the
// same place (also on another map) is not logged again, one to a new place is.
TEST_F(CollisionTest, WalkingToTheEdgeStopsThereAndLogsOnce) {
  game("0 hold left 3\n");
  Engine& g = e();
  g.world.POSX = 141;
  for (int i = 0; i < 30; ++i) pass();
  EXPECT_EQ(g.world.POSX, kL);
  EXPECT_EQ(g.world.DIRECTION, 4);
  EXPECT_EQ(g.world.MPWALKING, 1);  // still pushing
  EXPECT_EQ(events(), std::vector<std::string>{conflict("X 153 TO X 152")});

  g.world.POSX = 160;
  CHECKCOLLISIONS(g);
  EXPECT_EQ(countTitle("COLLISION CONFLICT:"), 1u);
  g.world.MPX = 20;  // another model: the edge moves to 150
  CHECKCOLLISIONS(g);
  EXPECT_EQ(events().back(), conflict("X 152 TO X 150"));
}

// One object at screen x1..x2, y1..y2 with step S, tested with the main player facing down:
// a block moves the origin one PACE up (the undo of a step down) and selects the object.
TEST_F(CollisionTest, AnObjectBlocksWhenTheNarrowedBoxesOverlapTouchingIncluded) {
  struct Case {
    const char* name;
    double x1, y1;
    int w, h, step;
    bool blocks;
  };
  // Horizontal: x1 <= R - s (164) and x2 >= L + 2s (160). Vertical: y1 <= T + S and y2 >= B.
  const Case cases[] = {
      {"overlapping", 150, 60, 20, 50, 10, true},
      {"right edge at L + 2s", 140, 60, 20, 50, 10, true},
      {"right edge at L + 2s - 1", 139, 60, 20, 50, 10, false},
      {"left edge at R - s", 164, 60, 20, 50, 10, true},
      {"left edge at R - s + 1", 165, 60, 20, 50, 10, false},
      {"bottom at the feet line", 150, 60, 20, 42, 10, true},
      {"bottom above the feet line", 150, 60, 20, 41, 10, false},
      {"top at T + S", 150, 88, 20, 40, 10, true},
      {"top below T + S", 150, 89, 20, 40, 10, false},
      // The feet may enter the upper MPY - S pixels: an object lower than that never blocks.
      {"low object", 150, 95, 20, 13, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    g.world.MAPOBJECTNO = 1;
    object(1, "Barrel", c.x1, c.y1, c.w, c.h, c.step);
    CHECKCOLLISIONS(g);
    EXPECT_EQ(g.world.POSY, c.blocks ? -50 + 2 : -50);
    EXPECT_EQ(g.world.POSX, -100);
    EXPECT_EQ(g.script.SELECTOBJECT, c.blocks ? "Barrel" : "");
    EXPECT_EQ(g.script.OBJECTTYPE, c.blocks ? "OBJ" : "");
    EXPECT_EQ(g.move.PROPOSEDOBJECT, "Barrel");
    EXPECT_EQ(g.move.axes, 0);
    TearDown();
  }
}

// Walking up against an object's base: the key step is undone in the same frame, so the origin
// never moves; the conflict is logged once, not in every frame of pushing, and the object is
// the target; space then runs its script.
TEST_F(CollisionTest, WalkingIntoAnObjectStaysBlockedAndSelectsItForSpace) {
  game("0 hold up 1\n1.2 key space\n");
  writeFile(dir / "scripts/m1/barrel.gsx", "hello barrel\r\n");
  Engine& g = e();
  g.world.MAPOBJECTNO = 1;
  object(1, "Barrel", 150, 60, 20, 40, 10);  // its bottom 2 pixels above the feet line
  std::vector<float> posy;
  for (int i = 0; i < 90; ++i) {
    pass();
    posy.push_back(g.world.POSY);
  }
  for (float y : posy) EXPECT_EQ(y, -50);
  EXPECT_EQ(g.world.DIRECTION, 1);
  const std::vector<std::string> want = {conflict("Y-48 TO Y-50"), ev("SCRIPT LAUNCHED:", "barrel"),
                                         ev("INVALID SCRIPT LINE:", "hello barrel", 1), ev("SCRIPT ENDED:", "barrel")};
  EXPECT_EQ(events(), want);
  EXPECT_EQ(g.script.SELECTOBJECT, "Barrel");
  EXPECT_EQ(g.script.OBJECTTYPE, "OBJ");
}

// Objects are undone before characters, each entry that still overlaps undoes again, and the
// last one that blocked is the target; an invisible box blocks like an object.
TEST_F(CollisionTest, EveryOverlappingEntryUndoesAndTheLastOneIsTheTarget) {
  game();
  Engine& g = e();
  g.world.DIRECTION = 3;  // facing right: each undo moves the origin one PACE right
  g.world.MAPOBJECTNO = 2;
  g.world.MAPPLAYERNO = 2;
  object(1, "[COLLISIONONLY]", 150, 60, 30, 50, 2);
  object(2, "Crate", 150, 60, 30, 50, 10);
  character(1, "Moss", 100, 60, 20, 50, 10);  // never overlaps
  character(2, "Tamsin", 150, 60, 30, 50, 10);
  CHECKCOLLISIONS(g);
  // Three undoes: each entry still overlaps after the undoes before it.
  EXPECT_EQ(g.world.POSX, -100 + 6);
  EXPECT_EQ(g.script.SELECTOBJECT, "Tamsin");
  EXPECT_EQ(g.script.OBJECTTYPE, "NPC");
  // One line per kind: the objects' second undo is the first one's place plus PACE.
  EXPECT_EQ(events(), (std::vector<std::string>{conflict("X-100 TO X-98"), conflict("X-98 TO X-96"),
                                                conflict("X-96 TO X-94")}));

  // A live count of 0 skips the kind, whatever its slots hold; the invisible box alone selects
  // with "OBJ".
  TearDown();
  game();
  e().world.MAPOBJECTNO = 1;
  e().world.MAPPLAYERNO = 0;
  object(1, "[COLLISIONONLY]", 150, 60, 30, 50, 2);
  character(1, "Tamsin", 150, 60, 30, 50, 10);
  CHECKCOLLISIONS(e());
  EXPECT_EQ(e().script.SELECTOBJECT, "[COLLISIONONLY]");
  EXPECT_EQ(e().script.OBJECTTYPE, "OBJ");
  EXPECT_EQ(e().world.POSY, -48);
}

// A character that walks into the standing main player pushes it back one PACE per frame
// against its facing, until the overlap ends.
TEST_F(CollisionTest, ACharacterWalkingIntoTheMainPlayerPushesItBack) {
  game();
  Engine& g = e();
  g.world.DIRECTION = 4;  // facing left: pushed back left, the origin moves one PACE left
  g.world.MAPPLAYERNO = 1;
  character(1, "Gull", 120, 60, 20, 50, 10);  // right edge at 140: short of L + 2s
  const double mapX = g.tables.PLAYERX.get(g, 1);
  std::vector<float> posx;
  for (int frame = 0; frame < 12; ++frame) {
    g.tables.PLAYERX.set(g, 1, mapX + 2 * frame);  // the character walks right 2 pixels a frame
    CHECKCOLLISIONS(g);
    posx.push_back(g.world.POSX);
  }
  // It reaches L + 2s in frame 10 and pushes from then on, one PACE per frame.
  const std::vector<float> want = {-100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -102, -104};
  EXPECT_EQ(posx, want);
  EXPECT_EQ(g.script.SELECTOBJECT, "Gull");
  EXPECT_EQ(g.script.OBJECTTYPE, "NPC");
}

// A facing outside 1 to 4 (a bad save) has no way back: nothing is undone and nothing logged,
// but the entry is still the target.
TEST_F(CollisionTest, AnUnknownFacingUndoesNothing) {
  for (float facing : {0.0f, 5.0f, 2.5f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(facing);
    game();
    Engine& g = e();
    g.world.DIRECTION = facing;
    g.world.MAPOBJECTNO = 1;
    object(1, "Barrel", 150, 60, 20, 50, 10);
    CHECKCOLLISIONS(g);
    EXPECT_EQ(g.world.POSX, -100);
    EXPECT_EQ(g.world.POSY, -50);
    EXPECT_EQ(g.script.SELECTOBJECT, "Barrel");
    EXPECT_TRUE(events().empty());
    TearDown();
  }
}

// The zone must hold the main player's box narrowed by s on the left and 2s on the right and
// the feet line: X1 <= L + s (156), X2 >= R - 2s (160), Y1 <= B (102) <= Y2.
TEST_F(CollisionTest, ATriggerZoneIsMarkedAndLoggedWhileTheFeetStandInIt) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;  // on the screen
    bool fires;
  };
  const Case cases[] = {
      {"around", 100, 80, 200, 120, true},
      {"left at L + s", 156, 80, 200, 120, true},
      {"left at L + s + 1", 157, 80, 200, 120, false},
      {"right at R - 2s", 100, 80, 160, 120, true},
      {"right at R - 2s - 1", 100, 80, 159, 120, false},
      {"top at the feet line", 100, 102, 200, 120, true},
      {"top below the feet line", 100, 103, 200, 120, false},
      {"bottom at the feet line", 100, 80, 200, 102, true},
      {"bottom above the feet line", 100, 80, 200, 101, false},
      {"narrower than the narrowed box", 156, 80, 159, 120, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    g.world.MAPTRIGGERNO = 2;
    trigger(1, "far", 0, 0, 10, 10);
    trigger(2, "gate", c.x1 + 100, c.y1 + 50, c.x2 + 100, c.y2 + 50);
    CHECKCOLLISIONS(g);
    CHECKCOLLISIONS(g);
    EXPECT_EQ(g.tables.TRIGGERA.get(g, 1), 0);
    EXPECT_EQ(g.tables.TRIGGERA.get(g, 2), c.fires ? 1 : 0);
    // Marked and logged again in every pass spent in the zone.
    EXPECT_EQ(count(ev("TRIGGER ACVTIVE:", "gate")), c.fires ? 2u : 0u);
    EXPECT_EQ(events().size(), c.fires ? 2u : 0u);
    EXPECT_EQ(g.world.POSX, -100);  // a zone never blocks
    TearDown();
  }
}

// Walking down into a zone at the bottom of the map: the trigger is marked, logged and its
// script runs after the frame; standing in it, the script runs again in every later pass.
TEST_F(CollisionTest, WalkingIntoATriggerZoneRunsItsScript) {
  game("0 hold down 2\n");
  writeFile(dir / "scripts/m1/dock.gsx", "hello dock\r\n");
  Engine& g = e();
  g.world.POSY = -880;  // 18 pixels above the map's bottom edge
  g.world.MAPTRIGGERNO = 1;
  trigger(1, "dock", 0, 990, 2000, 1000);  // its top reaches the feet line at an origin of -888
  for (int i = 0; i < 20; ++i) pass();
  EXPECT_EQ(g.world.POSY, -898);  // stopped by the bottom edge, inside the zone
  const auto b = events();
  const std::vector<std::string> first = {ev("TRIGGER ACVTIVE:", "dock"), ev("SCRIPT LAUNCHED:", "dock"),
                                          ev("INVALID SCRIPT LINE:", "hello dock", 1), ev("SCRIPT ENDED:", "dock")};
  ASSERT_GE(b.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 4), first);
  EXPECT_GE(countTitle("SCRIPT LAUNCHED:"), 5u);
  EXPECT_EQ(countTitle("TRIGGER ACVTIVE:"), countTitle("SCRIPT LAUNCHED:"));
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 1), 0);  // cleared by the run
}

TEST_F(CollisionTest, NoclipSwitchesTheWholePassOff) {
  game();
  Engine& g = e();
  g.move.NOCLIP = 1;
  g.world.POSX = 500;  // off the map
  g.world.MAPOBJECTNO = 1;
  g.world.MAPTRIGGERNO = 1;
  object(1, "Barrel", 150, 60, 20, 50, 10);
  trigger(1, "gate", -1000, -1000, 1000, 1000);
  CHECKCOLLISIONS(g);
  EXPECT_EQ(g.world.POSX, 500);
  EXPECT_EQ(g.script.SELECTOBJECT, "");
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 1), 0);
  EXPECT_TRUE(events().empty());
  g.move.NOCLIP = 0;
  CHECKCOLLISIONS(g);
  EXPECT_EQ(g.world.POSX, kL);
}

// Counts beyond the capacities stop at the capacities; bad numbers never crash.
TEST_F(CollisionTest, BadCountsAndPositionsNeverCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float count, x, y, mpx, pace;
  };
  const Case cases[] = {
      {"huge counts", 1e9f, -100, -50, 16, 2},
      {"negative counts", -3, -100, -50, 16, 2},
      {"counts not a number", nan, -100, -50, 16, 2},
      {"position not a number", 3, nan, nan, 16, 2},
      {"infinite position", 3, -inf, inf, 16, 2},
      {"sprite not a number", 3, -100, -50, nan, 2},
      {"huge pace", 3, -100, -50, 16, 3e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    g.world.MAPOBJECTNO = g.world.MAPPLAYERNO = g.world.MAPTRIGGERNO = c.count;
    g.world.POSX = c.x;
    g.world.POSY = c.y;
    g.world.MPX = c.mpx;
    g.meta.PACE = c.pace;
    g.tables.OBJECTY.set(g, 4, std::numeric_limits<double>::max());
    for (int i = 1; i <= 3; ++i) {
      object(i, "Barrel", 150, 60, 20, 50, 10);
      character(i, "Moss", 150, 60, 20, 50, 10);
      trigger(i, "gate", -1000, -1000, 1000, 1000);
    }
    for (int i = 0; i < 3; ++i) CHECKCOLLISIONS(g);
    for (const std::string& l : events()) EXPECT_EQ(l.find("ERROR:"), std::string::npos) << l;
    TearDown();
  }
}

}  // namespace
}  // namespace gorv::test
