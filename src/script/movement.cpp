// Script commands that place and walk the main player, characters and objects: `warp` sets a
// position at once; `move` and `sprint` walk one step per frame through the one-frame step, so
// the world goes on around the walk.
#include "script/movement.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/tables.h"
#include "game/loop.h"
#include "script/commands.h"
#include "script/scan.h"
#include "script/slots.h"

namespace gorv {

namespace {

using loc::step;

// A map coordinate as the walks compare it: a 32-bit float. Beyond the float range it is
// infinite rather than an undefined conversion.
float single(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return float(v);
}

// Counts the frames of a walk that bring it no nearer its target than it has been.
class Stall {
 public:
  explicit Stall(double distance) : nearest_(distance) {}
  // True once kWalkStallFrames frames in a row have brought no progress.
  bool after(double distance) {
    if (distance < nearest_) {
      nearest_ = distance;
      frames_ = 0;
      return false;
    }
    return ++frames_ >= kWalkStallFrames;
  }

 private:
  double nearest_;
  int frames_ = 0;
};

// The tables one kind of walker moves: objects or characters. Characters also face the way
// they walk and show their walking frames.
struct Walker {
  I16Table WorldTables::*named;     // FINDOBJECT or FINDPLAYER: where the slot's name stands
  F64Table WorldTables::*x;
  F64Table WorldTables::*y;
  I16Table WorldTables::*facing;    // nullptr for objects
  I16Table WorldTables::*walking;   // nullptr for objects
};

constexpr Walker kObjects = {&WorldTables::FINDOBJECT, &WorldTables::OBJECTX, &WorldTables::OBJECTY,
                             nullptr, nullptr};
constexpr Walker kCharacters = {&WorldTables::FINDPLAYER, &WorldTables::PLAYERX, &WorldTables::PLAYERY,
                                &WorldTables::PLAYERD, &WorldTables::PLAYERWALKING};

// Walks the coordinate `pos` of one slot to the line's number: one cycle per frame until the
// line's arrival flag is 1. The cycle that passes a smaller target also steps back, so the
// walker rests short of it. `less` and `more` are the facings of walking towards smaller and
// larger values.
bool walkSlot(Engine& e, const Walker& kind, F64Table& pos, double slot, int16_t less, int16_t more) {
  ScriptState& s = e.script;
  double* x = pos.at(e, slot);
  if (!x) return false;
  I16Table* facing = kind.facing ? &(e.tables.*kind.facing) : nullptr;
  const bool back = s.FINDBACK != 0;
  const float target = s.number;
  if (kind.walking) (e.tables.*kind.walking).set(e, slot, 1);
  Stall stall(std::fabs(*x - double(target)));
  do {
    bool stepped = false;
    if (single(*x) > target) {
      *x -= double(s.step);
      if (facing) facing->set(e, slot, back ? more : less);
      if (single(*x) <= target) s.arrived = 1;
      stepped = true;
    }
    if (single(*x) < target) {
      *x += double(s.step);
      if (facing) facing->set(e, slot, back ? less : more);
      if (single(*x) >= target) s.arrived = 1;
      stepped = true;
    }
    if (!stepped) s.arrived = 1;
    ENGINESTEP(e);
    if (stall.after(std::fabs(*x - double(target)))) break;
  } while (s.arrived != 1);
  if (kind.walking) (e.tables.*kind.walking).set(e, slot, 0);
  s.SCRIPTLINESTATUS = LineStatus::Done;
  return true;
}

// The objects or characters the line names: first every named slot along x, then along y.
void walkKind(Engine& e, const Walker& kind, float count) {
  const ScriptState& s = e.script;
  I16Table& named = e.tables.*kind.named;
  if (s.FINDX != 0) {
    eachNamed(e, named, count, [&](double slot) { return walkSlot(e, kind, e.tables.*kind.x, slot, 4, 3); });
  }
  if (s.FINDY != 0) {
    eachNamed(e, named, count, [&](double slot) { return walkSlot(e, kind, e.tables.*kind.y, slot, 1, 2); });
  }
}

// The main player walks by moving the map origin `pos` against its map coordinate
// (RES / 2 - pos), first towards a smaller coordinate, then towards a larger one. Walking
// towards the smaller one passes the target for a frame, and the second loop steps back.
// `less` and `more` are the facings of the two ways.
void walkMainPlayer(Engine& e, float& pos, float RES, float less, float more) {
  ScriptState& s = e.script;
  const bool back = s.FINDBACK != 0;
  const float target = s.number;
  auto coordinate = [&] { return RES * 0.5f - pos; };
  auto distance = [&] { return std::fabs(double(coordinate()) - double(target)); };
  if (coordinate() > target) {
    e.world.DIRECTION = back ? more : less;
    s.SCRIPTLINESTATUS = LineStatus::Done;
    e.world.MPWALKING = 1;
    Stall stall(distance());
    do {
      storeFinite(e, pos, pos + s.step);
      ENGINESTEP(e);
    } while (!(coordinate() <= target) && !stall.after(distance()));
    e.world.MPWALKING = 0;
  }
  if (coordinate() < target) {
    e.world.DIRECTION = back ? less : more;
    s.SCRIPTLINESTATUS = LineStatus::Done;
    e.world.MPWALKING = 1;
    Stall stall(distance());
    do {
      storeFinite(e, pos, pos - s.step);
      ENGINESTEP(e);
    } while (!(coordinate() >= target) && !stall.after(distance()));
    e.world.MPWALKING = 0;
  }
}

// The number and the step of a walk: for `move` the step is PACE over `divide`, for `sprint`
// PACE itself; a line holding both keywords ends with the `sprint` ones. A divisor of 0 is
// error 11 and leaves the step as it was.
void takeWalk(Engine& e, float divide) {
  ScriptState& s = e.script;
  const bool back = s.FINDBACK != 0;
  if (s.FINDMOVE != 0) {
    scriptCoordinate(e, back ? 6 : 2);
    if (divide == 0) RAISE(e, error::DivisionByZero);
    else s.step = e.meta.PACE / divide;
  }
  if (s.FINDSPRINT != 0) {
    scriptCoordinate(e, back ? 8 : 4);
    s.step = e.meta.PACE;
  }
}

// Places every slot of a kind that the line names at the line's number.
void warpKind(Engine& e, const Walker& kind, float count) {
  ScriptState& s = e.script;
  const float n = scriptCoordinate(e, 2);
  eachNamed(e, e.tables.*kind.named, count, [&](double slot) {
    if (s.FINDX != 0) {
      if (!(e.tables.*kind.x).set(e, slot, double(n))) return false;
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    if (s.FINDY != 0) {
      if (!(e.tables.*kind.y).set(e, slot, double(n))) return false;
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    return true;
  });
}

}  // namespace

float scriptCoordinate(Engine& e, float k) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  const std::string& line = s.SCRIPTLINE.text;
  at(e, step(loc::TRIMCOORDVALUE, 1));
  const size_t blank = line.find(' ');
  const float p = blank == std::string::npos ? 0 : float(blank + 1);
  s.window = p - k;
  std::string window = lastCharacters(line, s.window);
  at(e, step(loc::TRIMCOORDVALUE, 2));
  if (window.find("x ") != std::string::npos || window.find("y ") != std::string::npos) {
    window = lastCharacters(line, s.window - 2);
  }
  at(e, step(loc::TRIMCOORDVALUE, 3));
  float n = numberValue(e, window);
  at(e, step(loc::TRIMCOORDVALUE, 4));
  if (n >= 100 && s.FINDMINUS != 0) n = -n;
  s.number = n;
  return n;
}

// Three independent blocks: the main player, the named objects, the named characters. The
// main player stands at the centre of the screen, so placing it moves the map origin.
void scriptWarp(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTWARP, 1));
  if (s.FINDMAINPLAYER != 0) {
    const float n = scriptCoordinate(e, 2);
    at(e, step(loc::SCRIPTWARP, 11));
    if (s.FINDX != 0) {
      storeFinite(e, e.world.POSX, e.meta.RESX * 0.5f - n);
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    at(e, step(loc::SCRIPTWARP, 12));
    if (s.FINDY != 0) {
      storeFinite(e, e.world.POSY, e.meta.RESY * 0.5f - n);
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
  }
  at(e, step(loc::SCRIPTWARP, 2));
  if (s.FINDOBJECT != 0) warpKind(e, kObjects, e.world.MAPOBJECTNO);
  at(e, step(loc::SCRIPTWARP, 3));
  if (s.FINDPLAYER != 0) warpKind(e, kCharacters, e.world.MAPPLAYERNO);
}

// The arrival flag is the line's, cleared only after the line: the first walk of a line runs
// to its end and every later one (another slot, or the y walk after the x walk) takes one
// step. The main player's loops do not use it.
void scriptMove(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTMOVE, 1));
  takeWalk(e, e.meta.PLAYERWALKDIVIDE);
  at(e, step(loc::SCRIPTMOVE, 2));
  if (s.FINDOBJECT != 0) walkKind(e, kObjects, e.world.MAPOBJECTNO);
  at(e, step(loc::SCRIPTMOVE, 3));
  if (s.FINDPLAYER != 0) walkKind(e, kCharacters, e.world.MAPPLAYERNO);
  at(e, step(loc::SCRIPTMOVE, 4));
  if (s.FINDMAINPLAYER != 0) {
    takeWalk(e, e.meta.SCRIPTWALKDIVIDE);
    at(e, step(loc::SCRIPTMOVE, 41));
    if (s.FINDX != 0) walkMainPlayer(e, e.world.POSX, e.meta.RESX, 4, 3);
    at(e, step(loc::SCRIPTMOVE, 42));
    if (s.FINDY != 0) walkMainPlayer(e, e.world.POSY, e.meta.RESY, 1, 2);
  }
}

}  // namespace gorv
