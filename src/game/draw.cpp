// Frame drawing: the map background, the two layers around the main player, the main player and
// the overlays. Runs at every pass, step and fade step, so it only reads the tables and draws:
// no allocation, no file, no log line except for a requested clear.
#include "game/draw.h"

#include <cmath>
#include <cstdint>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "devconsole/prompt.h"
#include "display/display.h"
#include "display/speedrun.h"
#include "game/effects.h"
#include "world/common.h"

namespace gorv {

namespace {

using loc::step;
using world::kCollisionOnly;

// A time is odd when its whole part leaves a remainder by 2: every two-frame animation changes
// its frame once a second of CTIME.
bool odd(float t) { return std::fmod(std::floor(double(t)), 2.0) != 0; }

// How many entries, from 1, a loop over a table's live entries visits: entry 1 always, as the
// loops test their bound after each entry, and never one beyond the table.
int entriesToVisit(float count, int lastEntry) {
  if (lastEntry < 1) return 0;
  const double n = std::floor(double(count));
  if (!(n >= 1)) return 1;  // also NaN
  return n < double(lastEntry) ? int(n) : lastEntry;
}

void drawAt(Engine& e, int screen, double handle, double x, double y) {
  e.p.images.draw(screen, platformInt(handle), platformInt(x), platformInt(y));
}

// Puts every object and character behind the main player (layer 1) when its vertical middle
// lies more than its step above the main player's feet line, in front of it (2) otherwise.
void SORTLAYERS(Engine& e) {
  const WorldState& world = e.world;
  WorldTables& w = e.tables;
  // Formed at 64-bit precision in this order and compared exactly: equality is in front.
  const double resy = e.meta.RESY, mpy = world.MPY, posy = world.POSY;
  const auto layer = [&](double h, double s, double y) -> int16_t {
    return resy / 2 - h / 2 + mpy / 2 - s - posy > y ? 1 : 2;
  };

  const int objects = entriesToVisit(world.MAPOBJECTNO, w.OBJECTL.last());
  for (int i = 1; i <= objects; ++i)
    w.OBJECTL.set(e, i, layer(w.OBJECTRESY.get(e, i), w.OBJECTS.get(e, i), w.OBJECTY.get(e, i)));
  const int players = entriesToVisit(world.MAPPLAYERNO, w.PLAYERLAYER.last());
  for (int i = 1; i <= players; ++i)
    w.PLAYERLAYER.set(e, i, layer(w.PLAYERRESY.get(e, i), w.PLAYERS.get(e, i), w.PLAYERY.get(e, i)));
}

// The background frame of this second, stretched over the map's screen corners.
void DRAWMAPANIMATION(Engine& e, int screen) {
  const WorldState& world = e.world;
  at(e, step(loc::DRAWMAPANIMATION, 1));
  const float frame = odd(e.clock.CTIME + world.MAPANIOFFSET) ? world.MAPA : world.MAPB;
  e.p.images.drawScaled(screen, platformInt(frame), platformInt(world.MAPLOC1X), platformInt(world.MAPLOC1Y),
                        platformInt(world.MAPLOC2X), platformInt(world.MAPLOC2Y));
}

// The objects of the layer being drawn: each one's frame of this second (by its own phase),
// except invisible collision boxes and an object an animation plays on.
void DRAWLAYEROBJECTS(Engine& e, int screen) {
  const WorldTables& w = e.tables;
  const int16_t layer = int16_t(e.loop.layerDrawn);
  const int n = entriesToVisit(e.world.MAPOBJECTNO, w.OBJECTNAME.last());
  for (int i = 1; i <= n; ++i) {
    at(e, step(loc::DRAWLAYEROBJECTS, 1));
    const std::string& name = *w.OBJECTNAME.at(e, i);
    if (name == e.anim.ANISPRITE || w.OBJECTL.get(e, i) != layer || name == kCollisionOnly) continue;
    const int16_t frame = odd(e.clock.CTIME + w.OBJECTOFFSET.get(e, i)) ? w.OBJECTA.get(e, i) : w.OBJECTB.get(e, i);
    drawAt(e, screen, frame, w.OBJECTX.get(e, i) + double(e.world.POSX), w.OBJECTY.get(e, i) + double(e.world.POSY));
  }
}

// A character's sprites by facing (up, down, right, left), for each of its four states.
struct CharacterSprites {
  I16Table WorldTables::*sprite[4];
};
constexpr CharacterSprites kIdleOdd = {{&WorldTables::PLAYERBI1, &WorldTables::PLAYERFI1, &WorldTables::PLAYERRI1,
                                        &WorldTables::PLAYERLI1}};
constexpr CharacterSprites kIdleEven = {{&WorldTables::PLAYERBI2, &WorldTables::PLAYERFI2, &WorldTables::PLAYERRI2,
                                         &WorldTables::PLAYERLI2}};
constexpr CharacterSprites kWalkFoot1 = {{&WorldTables::PLAYERBL, &WorldTables::PLAYERFL, &WorldTables::PLAYERRL,
                                          &WorldTables::PLAYERLL}};
constexpr CharacterSprites kWalkFoot2 = {{&WorldTables::PLAYERBR, &WorldTables::PLAYERFR, &WorldTables::PLAYERRR,
                                          &WorldTables::PLAYERLR}};

// The characters of the layer being drawn. A standing character always shows its idle pair (by
// its own phase), never its standing sprites.
void DRAWLAYERPLAYERS(Engine& e, int screen) {
  WorldTables& w = e.tables;
  const int16_t layer = int16_t(e.loop.layerDrawn);
  const int n = entriesToVisit(e.world.MAPPLAYERNO, w.PLAYERNAME.last());
  for (int i = 1; i <= n; ++i) {
    at(e, step(loc::DRAWLAYEROBJECTS, 2));
    const std::string& name = *w.PLAYERNAME.at(e, i);
    if (name == e.anim.ANISPRITE || w.PLAYERLAYER.get(e, i) != layer) continue;
    const CharacterSprites* set = nullptr;
    const int16_t walking = w.PLAYERWALKING.get(e, i), foot = w.PFOOT.get(e, i);
    if (walking == 0) {
      set = odd(e.clock.CTIME + w.PLAYEROFFSET.get(e, i)) ? &kIdleOdd : &kIdleEven;
    } else if (walking == 1 && (foot == 1 || foot == 2)) {
      set = foot == 1 ? &kWalkFoot1 : &kWalkFoot2;
    }
    const int16_t facing = w.PLAYERD.get(e, i);
    if (!set || facing < 1 || facing > 4) continue;
    const int16_t sprite = (w.*(set->sprite[facing - 1])).get(e, i);
    drawAt(e, screen, sprite, w.PLAYERX.get(e, i) + double(e.world.POSX), w.PLAYERY.get(e, i) + double(e.world.POSY));
  }
}

// The main player's sprites by facing (up, down, right, left). Its walking pairs run in the
// opposite phase to the characters': foot 1 shows its "R" frame.
struct MainSprites {
  float WorldState::*sprite[4];
};
constexpr MainSprites kMainStanding = {{&WorldState::MPB, &WorldState::MPF, &WorldState::MPR, &WorldState::MPL}};
constexpr MainSprites kMainIdleOdd = {{&WorldState::MPBI1, &WorldState::MPFI1, &WorldState::MPRI1, &WorldState::MPLI1}};
constexpr MainSprites kMainIdleEven = {{&WorldState::MPBI2, &WorldState::MPFI2, &WorldState::MPRI2, &WorldState::MPLI2}};
constexpr MainSprites kMainFoot1 = {{&WorldState::MPBR, &WorldState::MPFR, &WorldState::MPRR, &WorldState::MPLR}};
constexpr MainSprites kMainFoot2 = {{&WorldState::MPBL, &WorldState::MPFL, &WorldState::MPRL, &WorldState::MPLL}};

// The main player at its place in the centre: standing until the whole seconds of CTIME reach
// MPIDLE, then its idle pair; walking, the frame of its foot.
void DRAWMAINPLAYER(Engine& e, int screen) {
  const WorldState& world = e.world;
  if (e.anim.ANISPRITE == "mainplayer") return;
  const MainSprites* set = nullptr;
  if (world.MPWALKING == 0) {
    if (!(std::floor(e.clock.CTIME) >= world.MPIDLE)) set = &kMainStanding;
    else set = odd(e.clock.CTIME) ? &kMainIdleOdd : &kMainIdleEven;
  } else if (world.MPWALKING == 1 && (world.MPFOOT == 1 || world.MPFOOT == 2)) {
    set = world.MPFOOT == 1 ? &kMainFoot1 : &kMainFoot2;
  }
  const float facing = world.DIRECTION;
  if (!set || !(facing == 1 || facing == 2 || facing == 3 || facing == 4)) return;
  at(e, step(loc::DRAWMAINPLAYER, 1));
  drawAt(e, screen, world.*(set->sprite[int(facing) - 1]), world.MPPOSX, world.MPPOSY);
}

void drawLayer(Engine& e, int screen, float layer) {
  e.loop.layerDrawn = layer;
  if (e.world.MAPOBJECTNO > 0) DRAWLAYEROBJECTS(e, screen);
  if (e.world.MAPPLAYERNO > 0) DRAWLAYERPLAYERS(e, screen);
}

}  // namespace

void DRAWFRAME(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  LoopState& l = e.loop;
  const int screen = e.p.screen();

  at(e, step(loc::DRAWFRAME, 1));
  if (l.CLEARSCREEN == 1) {
    e.p.text.clear();
    l.CLEARSCREEN = 0;
    logEvent(e, "SCREEN CLEARED!", "FRAMES:", double(e.clock.FRAMES));
  }

  // Whole pixels, so a step of less than a pixel toward larger offsets never moves the map.
  at(e, step(loc::DRAWFRAME, 2));
  world.POSX = std::floor(world.POSX);
  world.POSY = std::floor(world.POSY);

  at(e, step(loc::DRAWFRAME, 3));
  world.MAPLOC1X = world.POSX;
  world.MAPLOC1Y = world.POSY;
  world.MAPLOC2X = world.MAPX + world.POSX;
  world.MAPLOC2Y = world.MAPY + world.POSY;

  at(e, step(loc::DRAWFRAME, 5));
  SORTLAYERS(e);

  at(e, step(loc::DRAWFRAME, 6));
  DRAWMAPANIMATION(e, screen);

  at(e, step(loc::DRAWFRAME, 7));
  drawLayer(e, screen, 1);

  at(e, step(loc::DRAWFRAME, 8));
  DRAWMAINPLAYER(e, screen);

  at(e, step(loc::DRAWFRAME, 10));
  drawLayer(e, screen, 2);

  at(e, step(loc::DRAWFRAME, 11));
  if (l.HUD != 0) DRAWHUD(e);

  at(e, step(loc::DRAWFRAME, 12));
  if (world.MAPEFFECT > 0) DRAWMAPEFFECT(e);

  at(e, step(loc::DRAWFRAME, 13));
  if (e.script.SCRIPTRUN == 1) {
    e.p.images.drawScaled(screen, platformInt(e.display.SCRIPTIMAGE), 0, 0, platformInt(e.meta.SCRIPTIMAGERESX),
                          platformInt(e.meta.SCRIPTIMAGERESY));
  }

  at(e, step(loc::DRAWFRAME, 14));
  if (e.sw.SPEEDRUN > 0) SHOWSPEEDRUNTIMER(e);

  at(e, step(loc::DRAWFRAME, 15));
  if (e.anim.EFFECTANI == 0) e.p.present();
}

}  // namespace gorv
