// The collision pass. Everything is tested in screen pixels: the main player stands fixed at
// the centre of the screen and the map lies at its map position plus the map origin POSX,
// POSY, so keeping the main player out of something means moving the map origin back.
#include "game/collision.h"

#include <cmath>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/tables.h"
#include "game/slots.h"
#include "platform/files/numtext.h"

namespace gorv {

namespace {

using loc::step;

// The main player's sprite rectangle on the screen, narrowed by nothing yet.
struct PlayerBox {
  float L, R, T, B;
};

PlayerBox playerBox(const Engine& e) {
  const float RESX = e.meta.RESX, RESY = e.meta.RESY;
  const float MPX = e.world.MPX, MPY = e.world.MPY;
  return {RESX / 2 - MPX / 2, RESX / 2 + MPX / 2, RESY / 2 - MPY / 2, RESY / 2 + MPY / 2};
}

void LOGCOLLISIONCONFLICT(Engine& e) {
  KeepLocation keep(e);
  MovementState& move = e.move;
  at(e, step(loc::LOGCOLLISIONCONFLICT, 1));
  logEvent(e, "COLLISION CONFLICT:",
           move.conflictAxis + move.conflictBefore + " TO " + move.conflictAxis + move.conflictAfter, 0);
}

// One clamp of KEEPINSIDEMAP: moves the coordinate to the edge and logs the move unless the
// last clamp on that axis ended at the same place.
void clamp(Engine& e, float& coordinate, float edge, char axis, float& remembered) {
  MovementState& move = e.move;
  move.conflictBefore = files::numberText(coordinate);
  coordinate = edge;
  move.conflictAfter = files::numberText(coordinate);
  move.conflictAxis.assign(1, axis);
  if (coordinate != remembered) {
    LOGCOLLISIONCONFLICT(e);
    remembered = coordinate;
  }
}

// Equality counts as reaching an edge. A map narrower or lower than the sprite is clamped to
// its right or bottom edge last, and that clamp wins.
void KEEPINSIDEMAP(Engine& e, const PlayerBox& box) {
  MovementState& move = e.move;
  float& POSX = e.world.POSX;
  float& POSY = e.world.POSY;
  at(e, step(loc::KEEPINSIDEMAP, 1));
  if (POSX >= box.L) clamp(e, POSX, box.L, 'X', move.edgeX);
  at(e, step(loc::KEEPINSIDEMAP, 2));
  if (POSY >= box.T) clamp(e, POSY, box.T, 'Y', move.edgeY);
  at(e, step(loc::KEEPINSIDEMAP, 3));
  if (box.R - e.world.MAPX >= POSX) clamp(e, POSX, box.R - e.world.MAPX, 'X', move.edgeX);
  at(e, step(loc::KEEPINSIDEMAP, 4));
  if (box.B - e.world.MAPY >= POSY) clamp(e, POSY, box.B - e.world.MAPY, 'Y', move.edgeY);
  move.conflictAxis.clear();
  move.conflictBefore.clear();
  move.conflictAfter.clear();
}

// What the object and character tests share: the kind's tables and what it remembers.
struct Kind {
  loc::Routine routine;
  TextTable WorldTables::*name;
  F64Table WorldTables::*x;
  F64Table WorldTables::*y;
  I16Table WorldTables::*w;
  I16Table WorldTables::*h;
  I16Table WorldTables::*step;
  const char* type;  // OBJECTTYPE of a blocking entry
  float MovementState::*rememberedX;
  float MovementState::*rememberedY;
};

const Kind kObjects = {loc::CHECKOBJECTCOLLISIONS, &WorldTables::OBJECTNAME, &WorldTables::OBJECTX,
                       &WorldTables::OBJECTY, &WorldTables::OBJECTRESX, &WorldTables::OBJECTRESY,
                       &WorldTables::OBJECTS, "OBJ", &MovementState::objectX, &MovementState::objectY};
const Kind kPlayers = {loc::CHECKPLAYERCOLLISIONS, &WorldTables::PLAYERNAME, &WorldTables::PLAYERX,
                       &WorldTables::PLAYERY, &WorldTables::PLAYERRESX, &WorldTables::PLAYERRESY,
                       &WorldTables::PLAYERS, "NPC", &MovementState::playerX, &MovementState::playerY};

// RESOLVEOBJECTCOLLISION and RESOLVEPLAYERCOLLISION: when both axes counted, moves the map
// origin back one PACE against the facing, whether or not a step was taken, and makes the
// entry the interaction target. A facing outside 1 to 4 has no way back: nothing is undone.
void resolve(Engine& e, const Kind& kind) {
  MovementState& move = e.move;
  float& POSX = e.world.POSX;
  float& POSY = e.world.POSY;
  const float PACE = e.meta.PACE;
  const float DIRECTION = e.world.DIRECTION;
  if (move.axes == 2) {
    at(e, step(kind.routine, 41));
    const bool known = DIRECTION == 1 || DIRECTION == 2 || DIRECTION == 3 || DIRECTION == 4;
    // Up and down undo on Y, right and left on X; up and left toward smaller values.
    const bool vertical = DIRECTION == 1 || DIRECTION == 2;
    float& coordinate = vertical ? POSY : POSX;
    const float after = DIRECTION == 1 || DIRECTION == 4 ? coordinate - PACE : coordinate + PACE;
    // A way back beyond the 32-bit range is the overflow error: nothing is undone.
    if (known && !std::isfinite(after)) {
      RAISE(e, error::Overflow);
    } else if (known) {
      // The letter is stored as a character: g++ 12 at -O2 takes the assignment of a literal
      // here for an overlapping copy (-Wrestrict).
      move.conflictAxis.assign(1, vertical ? 'Y' : 'X');
      move.conflictBefore = files::numberText(coordinate);
      move.conflictAfter = files::numberText(after);
      at(e, step(kind.routine, 42));
      if (after != (vertical ? move.*kind.rememberedY : move.*kind.rememberedX)) LOGCOLLISIONCONFLICT(e);
      at(e, step(kind.routine, 43));
      coordinate = after;
    }
    at(e, step(kind.routine, 44));
    e.script.SELECTOBJECT = move.PROPOSEDOBJECT;
    e.script.OBJECTTYPE = kind.type;
    at(e, step(kind.routine, 45));
    move.conflictBefore.clear();
    move.conflictAfter.clear();
    move.*kind.rememberedX = POSX;
    move.*kind.rememberedY = POSY;
  }
  move.axes = 0;
}

// CHECKOBJECTCOLLISIONS and CHECKPLAYERCOLLISIONS. The entry blocks when it overlaps the main
// player's box narrowed by s on the right and 2s on the left, its top lies at most its step
// below the main player's top and its bottom at or below the feet line; touching counts.
void checkKind(Engine& e, const Kind& kind, float count, float capacity, const PlayerBox& box) {
  MovementState& move = e.move;
  WorldTables& w = e.tables;
  const float s = e.meta.OBJECTSTEP;
  forEachSlot(count, capacity, [&](int i) {
    at(e, step(kind.routine, 1));
    if (!(w.*kind.name).ok(e, i)) return;
    const double POSX = e.world.POSX, POSY = e.world.POSY;
    const double x = (w.*kind.x).get(e, i), y = (w.*kind.y).get(e, i);
    const double x1 = x + POSX, x2 = x + (w.*kind.w).get(e, i) + POSX;
    const double y1 = y + POSY, y2 = y + (w.*kind.h).get(e, i) + POSY;
    const float S = (w.*kind.step).get(e, i);
    if (x1 <= double(box.R - s) && x2 >= double(box.L + 2 * s)) move.axes += 1;
    at(e, step(kind.routine, 2));
    if (y1 <= double(box.T + S) && y2 >= double(box.B)) move.axes += 1;
    at(e, step(kind.routine, 3));
    move.PROPOSEDOBJECT = (w.*kind.name).get(e, i);
    resolve(e, kind);
  });
}

// The zone must hold the main player's box narrowed by s on the left and 2s on the right
// (the opposite sides from the collision test) and the feet line must lie within it.
void CHECKTRIGGERZONES(Engine& e, const PlayerBox& box) {
  MovementState& move = e.move;
  WorldTables& w = e.tables;
  const float s = e.meta.OBJECTSTEP;
  forEachSlot(e.world.MAPTRIGGERNO, e.meta.TOTALTRIGGERS, [&](int i) {
    at(e, step(loc::CHECKTRIGGERZONES, 1));
    if (!w.TRIGGERNAME.ok(e, i)) return;
    const float POSX = e.world.POSX, POSY = e.world.POSY;
    const float X1 = w.TRIGGERX1.get(e, i) + POSX, X2 = w.TRIGGERX2.get(e, i) + POSX;
    const float Y1 = w.TRIGGERY1.get(e, i) + POSY, Y2 = w.TRIGGERY2.get(e, i) + POSY;
    if (X1 <= box.L + s && X2 >= box.R - 2 * s) move.axes += 1;
    at(e, step(loc::CHECKTRIGGERZONES, 2));
    if (Y1 <= box.B && Y2 >= box.B) move.axes += 1;
    // ACTIVATETRIGGER: marked and logged again in every pass spent in the zone.
    at(e, step(loc::CHECKTRIGGERZONES, 3));
    if (move.axes == 2) {
      w.TRIGGERA.set(e, i, 1);
      at(e, step(loc::CHECKTRIGGERZONES, 31));
      logEvent(e, "TRIGGER ACVTIVE:", w.TRIGGERNAME.get(e, i), 0);
    }
    move.axes = 0;
  });
}

}  // namespace

void CHECKCOLLISIONS(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::CHECKCOLLISIONS, 1));
  if (e.move.NOCLIP == 1) return;
  const PlayerBox box = playerBox(e);
  at(e, step(loc::CHECKCOLLISIONS, 2));
  KEEPINSIDEMAP(e, box);
  at(e, step(loc::CHECKCOLLISIONS, 3));
  if (e.world.MAPOBJECTNO != 0) checkKind(e, kObjects, e.world.MAPOBJECTNO, e.meta.TOTALOBJECTS, box);
  at(e, step(loc::CHECKCOLLISIONS, 4));
  if (e.world.MAPPLAYERNO != 0) checkKind(e, kPlayers, e.world.MAPPLAYERNO, e.meta.TOTALPLAYERS, box);
  at(e, step(loc::CHECKCOLLISIONS, 5));
  if (e.world.MAPTRIGGERNO != 0) CHECKTRIGGERZONES(e, box);
}

}  // namespace gorv
