// Patrolling characters.
#include "game/patrol.h"

#include <cmath>
#include <cstdint>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "game/slots.h"
#include "world/common.h"

namespace gorv {

namespace {

using loc::step;

// One leg of slot i towards (toX, toY), taken when the leg is `leg` and its pause is over.
// A character that stood at the end of the leg has now arrived: the other leg is then set up
// with its pause from `now`.
void walkLeg(Engine& e, int i, int leg, double now, double toX, double toY, int base) {
  WorldTables& w = e.tables;
  if (w.PLAYERJOURNEY.get(e, i) != leg || !(now >= double(w.PLAYERPERIOD.get(e, i)))) return;
  at(e, step(loc::PILOTPLAYERSTEP, base + 1));
  w.PLAYERWALKING.set(e, i, 1);

  // One axis per call, x first. The step is formed in 32 bits, as the walks of scripts are.
  at(e, step(loc::PILOTPLAYERSTEP, base + 2));
  const double x = w.PLAYERX.get(e, i), y = w.PLAYERY.get(e, i);
  F64Table* axis = nullptr;
  double sign = 0;
  int16_t facing = 0;
  if (toX > x) axis = &w.PLAYERX, sign = 1, facing = 3;
  else if (toX < x) axis = &w.PLAYERX, sign = -1, facing = 4;
  else if (toY > y) axis = &w.PLAYERY, sign = 1, facing = 2;
  else if (toY < y) axis = &w.PLAYERY, sign = -1, facing = 1;
  if (axis) {
    w.PLAYERD.set(e, i, facing);
    const float divide = e.meta.PLAYERWALKDIVIDE;
    if (divide == 0) {
      RAISE(e, error::DivisionByZero);
      return;
    }
    const float d = e.meta.PACE / divide;
    if (!std::isfinite(d)) {
      RAISE(e, error::Overflow);
      return;
    }
    if (double* v = axis->at(e, i)) *v += sign * double(d);
    return;
  }

  // Exactly at the end on both axes: turn to the resting facing and wait the pause here.
  at(e, step(loc::PILOTPLAYERSTEP, base + 3));
  w.PLAYERJOURNEY.set(e, i, int16_t(leg == 1 ? 2 : 1));
  if (int32_t* period = w.PLAYERPERIOD.at(e, i))
    world::setWhole(e, *period, double(w.PLAYERGRACE.get(e, i)) + now);
  w.PLAYERD.set(e, i, w.PLAYERDEFAULT.get(e, i));
  w.PLAYERWALKING.set(e, i, 0);
}

}  // namespace

void PILOTPLAYERS(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::PILOTPLAYERS, 1));
  if (e.world.MAPPLAYERNO == 0) return;
  WorldTables& w = e.tables;
  forEachSlot(e.world.MAPPLAYERNO, e.meta.TOTALPLAYERS, [&](int i) {
    at(e, step(loc::PILOTPLAYERS, 2));
    if (!w.MPLAYERX.ok(e, i)) return;
    if (w.MPLAYERX.get(e, i) != 0 && w.MPLAYERY.get(e, i) != 0) PILOTPLAYERSTEP(e, i);
  });
}

void PILOTPLAYERSTEP(Engine& e, int i) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;
  at(e, step(loc::PILOTPLAYERSTEP, 1));
  if (!w.PLAYERSCRIPT.ok(e, i) || w.PLAYERSCRIPT.get(e, i) == 1) return;
  const double now = std::floor(double(e.clock.CTIME));

  // The way out; on arrival the way home may start in the same call.
  walkLeg(e, i, 1, now, w.MPLAYERX.get(e, i), w.MPLAYERY.get(e, i), 20);
  // The way home; arrival ends the call either way.
  walkLeg(e, i, 2, now, w.DPLAYERX.get(e, i), w.DPLAYERY.get(e, i), 30);
}

}  // namespace gorv
