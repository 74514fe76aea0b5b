// Character models: the map's characters and the main player.
#include "world/players.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "display/fades.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "platform/files/textfile.h"
#include "world/common.h"

namespace gorv {

namespace {

using loc::step;
using world::kSprites;
using world::lastSlot;
using world::readItem;
using world::readSlotItem;
using world::setWhole16;
using world::skipItem;

// Orders of the sets, as indexes into kSprites: a character's loads and frees and the main
// player's loads (its frees follow kSprites itself).
constexpr std::array<int, 22> kCharacterLoad = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10,
                                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr std::array<int, 22> kCharacterFree = {0, 1, 2, 3, 5, 4, 7, 6, 11, 10, 9,
                                                8, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr std::array<int, 22> kMainLoad = {0, 4, 5, 1, 6, 7, 2, 8, 9, 3, 10,
                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// The starting state of character slot i (a new map, before any carried values).
void startCharacter(Engine& e, int i) {
  WorldTables& w = e.tables;
  w.PLAYERWALKING.set(e, i, 0);
  w.PLAYERD.set(e, i, w.PLAYERDEFAULT.get(e, i));
  // The first leg of the patrol waits the pause from the whole second the map came in. The
  // game clock starts only when the start-up ends (at 0, or later under the test seam); until
  // then CTIME counts from midnight, so the first map counts from where its clock is about to
  // start.
  const double now = e.boot.SETUPBOOT == 1 ? std::floor(e.p.device->lateStart().gameClock)
                                           : std::floor(double(e.clock.CTIME));
  if (int32_t* period = w.PLAYERPERIOD.at(e, i))
    world::setWhole(e, *period, double(w.PLAYERGRACE.get(e, i)) + now);
  // The home point is the start position in whole pixels.
  if (int16_t* home = w.DPLAYERX.at(e, i)) setWhole16(e, *home, w.PLAYERX.get(e, i));
  if (int16_t* home = w.DPLAYERY.at(e, i)) setWhole16(e, *home, w.PLAYERY.get(e, i));
  w.PLAYERJOURNEY.set(e, i, 1);
  w.PLAYERSCRIPT.set(e, i, 0);
  w.PFOOT.set(e, i, 1);
}

}  // namespace

void LOADMAPPLAYERS(Engine& e) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;
  for (int i = 1, last = lastSlot(e.world.MAPPLAYERNO, w.PLAYERNAME.last()); i <= last; ++i) {
    at(e, step(loc::LOADMAPPLAYERS, 1));
    if (!w.PLAYERNAME.ok(e, i)) continue;
    const std::string name = w.PLAYERNAME.get(e, i);

    // A missing model file keeps the size, step and notes the slot had. A name that would lead
    // out of the characters folder is a model whose files are missing.
    files::Reader file(e.p.fail);
    file.openInside(name, e.meta.PLOC + name + "/" + name + ".ddf");
    skipItem<std::string>(e, file);
    readSlotItem(e, file, w.PLAYERRESX, i);
    readSlotItem(e, file, w.PLAYERRESY, i);
    readSlotItem(e, file, w.PLAYERS, i);
    readSlotItem(e, file, w.PLAYERNOTE1, i);
    readSlotItem(e, file, w.PLAYERNOTE2, i);

    // A missing sprite leaves the invalid handle; drawing or freeing it later is reported.
    at(e, step(loc::LOADMAPPLAYERS, 2));
    const std::string stem = e.meta.PLOC + "/" + name + "/" + name + "-";
    for (int k : kCharacterLoad)
      (w.*kSprites[size_t(k)].npc)
          .set(e, i, int16_t(e.p.images.load(files::pathInside(name, stem + kSprites[size_t(k)].suffix + ".png", files::Reach::Entry, &e.p.fail))));

    at(e, step(loc::LOADMAPPLAYERS, 3));
    file.close();

    at(e, step(loc::LOADMAPPLAYERS, 4));
    startCharacter(e, i);

    at(e, step(loc::LOADMAPPLAYERS, 5));
    logEvent(e, "PLAYER LOADED:", name, i);
  }
}

void UNLOADMAPPLAYERS(Engine& e) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;
  // Every map change outside a script, and the shutdown, fade out before anything is freed.
  if (e.script.SCRIPTRUN == 0) {
    at(e, step(loc::UNLOADMAPPLAYERS, 1));
    FADEOUT(e);
  }
  if (!(e.world.MAPPLAYERNO > 0)) {
    at(e, step(loc::UNLOADMAPPLAYERS, 3));
    logEvent(e, "NO PLAYERS ATTACHED TO MAP", "", 0);
    return;
  }
  for (int i = 1, last = lastSlot(e.world.MAPPLAYERNO, w.PLAYERNAME.last()); i <= last; ++i) {
    at(e, step(loc::UNLOADMAPPLAYERS, 21));
    if (!w.PLAYERNAME.ok(e, i)) continue;
    for (int k : kCharacterFree) e.p.images.free((w.*kSprites[size_t(k)].npc).get(e, i));
    at(e, step(loc::UNLOADMAPPLAYERS, 22));
    logEvent(e, "PLAYER UNLOADED:", w.PLAYERNAME.get(e, i), i);
  }
}

bool LOADMAINPLAYER(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  const std::string& model = world.MPLAYERMODEL;

  if (e.boot.SETUPBOOT == 0 && model != world.OLDMPLAYERMODEL) {
    at(e, step(loc::LOADMAINPLAYER, 1));
    UNLOADMAINPLAYER(e);
  }
  // Also at start-up: an empty model in the save leaves the main player without sprites, which
  // standard error says.
  if (world.OLDMPLAYERMODEL == model) {
    if (model.empty() && e.boot.SETUPBOOT == 1)
      e.p.fail.tellFile(e.meta.SLOC + "savedata.ddf", "names no model: the main player has no sprite");
    return false;
  }

  // A model whose name would lead out of the characters folder is a model whose files are
  // missing (and the save never keeps that name).
  at(e, step(loc::LOADMAINPLAYER, 3));
  const std::string stem = e.meta.PLOC + model + "/" + model;
  {
    files::Reader file(e.p.fail);
    file.openInside(model, stem + ".ddf");
    skipItem<std::string>(e, file);
    readItem(e, file, world.MPX);
    readItem(e, file, world.MPY);
    skipItem<float>(e, file);  // the step: the main player has none
    readItem(e, file, world.MPNOTE1);
    readItem(e, file, world.MPNOTE2);
    file.close();
  }

  at(e, step(loc::LOADMAINPLAYER, 4));
  for (int k : kMainLoad)
    world.*kSprites[size_t(k)].main =
        float(e.p.images.load(files::pathInside(model, stem + "-" + kSprites[size_t(k)].suffix + ".png", files::Reach::Entry, &e.p.fail)));

  // The screen's centre less half the sprite, halves of a pixel included.
  at(e, step(loc::LOADMAINPLAYER, 5));
  world.MPPOSX = e.meta.RESX / 2 - world.MPX / 2;
  world.MPPOSY = e.meta.RESY / 2 - world.MPY / 2;

  at(e, step(loc::LOADMAINPLAYER, 6));
  world.MPFOOT = 1;

  // The facing, the map origin and the walking state stay: a new model keeps its place.
  at(e, step(loc::LOADMAINPLAYER, 7));
  logEvent(e, "MAIN PLAYER LOADED: ", model, 0);
  return true;
}

void UNLOADMAINPLAYER(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  at(e, step(loc::UNLOADMAINPLAYER, 1));
  for (const world::Sprite& s : kSprites) e.p.images.free(platformInt(world.*s.main));

  // During a model change the callers have already moved the current model to the OLD name.
  at(e, step(loc::UNLOADMAINPLAYER, 2));
  logEvent(e, "MAIN PLAYER UNLOADED:", e.quit.USERQUIT == 1 ? world.MPLAYERMODEL : world.OLDMPLAYERMODEL, 0);
}

}  // namespace gorv
