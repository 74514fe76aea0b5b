// Loading and unloading a map, the carried character values and the random animation phases.
#include "world/map.h"

#include <string>

#include "audio/music.h"
#include "core/engine.h"
#include "display/fades.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "world/common.h"
#include "world/players.h"

namespace gorv {

namespace {

using loc::step;
using world::everySlot;
using world::lastSlot;
using world::readItem;
using world::readSlotItem;

void atStep(Engine& e, int n) { at(e, step(loc::LOADMAP, n)); }

// The map file: the header, then every slot of every table, live or not, in table order. The
// slots beyond the live counts are stored too: the file's layout depends on the capacities only.
void readMapFile(Engine& e, const std::string& path) {
  WorldState& world = e.world;
  WorldTables& w = e.tables;
  files::Reader file(e.p.fail);

  atStep(e, 51);
  file.open(path);

  atStep(e, 52);
  readItem(e, file, world.MAPNAME);
  readItem(e, file, e.audio.PLAYMUSIC);
  readItem(e, file, world.MAPEFFECT);
  readItem(e, file, world.MAPX);
  readItem(e, file, world.MAPY);
  readItem(e, file, world.MAPOBJECTNO);
  readItem(e, file, world.MAPPLAYERNO);
  readItem(e, file, world.MAPTRIGGERNO);

  // A slot outside its table (a capacity below 1) is error 9 and its items are not read.
  for (int i = 1, last = everySlot(w.OBJECTNAME); i <= last; ++i) {
    atStep(e, 53);
    if (!w.OBJECTNAME.ok(e, i)) continue;
    readSlotItem(e, file, w.OBJECTNAME, i);
    readSlotItem(e, file, w.OBJECTX, i);
    readSlotItem(e, file, w.OBJECTY, i);
  }
  for (int i = 1, last = everySlot(w.PLAYERNAME); i <= last; ++i) {
    atStep(e, 54);
    if (!w.PLAYERNAME.ok(e, i)) continue;
    readSlotItem(e, file, w.PLAYERNAME, i);
    readSlotItem(e, file, w.PLAYERX, i);
    readSlotItem(e, file, w.PLAYERY, i);
    readSlotItem(e, file, w.MPLAYERX, i);
    readSlotItem(e, file, w.MPLAYERY, i);
    readSlotItem(e, file, w.PLAYERGRACE, i);
    readSlotItem(e, file, w.PLAYERDEFAULT, i);
  }
  for (int i = 1, last = everySlot(w.TRIGGERNAME); i <= last; ++i) {
    atStep(e, 55);
    if (!w.TRIGGERNAME.ok(e, i)) continue;
    readSlotItem(e, file, w.TRIGGERNAME, i);
    readSlotItem(e, file, w.TRIGGERX1, i);
    readSlotItem(e, file, w.TRIGGERY1, i);
    readSlotItem(e, file, w.TRIGGERX2, i);
    readSlotItem(e, file, w.TRIGGERY2, i);
  }

  atStep(e, 56);
  file.close();
}

// Draws a phase for slots 1, 2, ... until the slot reaches the live count or the capacity.
void drawPhases(Engine& e, F32Table& table, float count, float capacity) {
  const double bound = count < capacity ? count : capacity;
  for (int i = 1, last = lastSlot(bound, table.last()); i <= last; ++i)
    table.set(e, i, float(e.p.random.next()));
}

}  // namespace

bool LOADMAP(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  const float MAPNO = world.MAPNO;

  // After start-up: a new number frees the current map first; the same one does nothing at all.
  if (e.boot.SETUPBOOT == 0 && MAPNO != world.OLDMAPNO) {
    atStep(e, 1);
    UNLOADMAPPLAYERS(e);
    atStep(e, 1);
    UNLOADMAPOBJECTS(e);
    atStep(e, 1);
    UNLOADMAP(e);
  }
  if (e.boot.SETUPBOOT == 0 && MAPNO == world.OLDMAPNO) return false;

  atStep(e, 3);
  const std::string n = files::plainNumber(MAPNO);
  world.MAPFILE = "map" + n;
  world.MAPDIR = "m" + n + "/";

  // Images are loaded by their name as built; a missing frame leaves the invalid handle.
  atStep(e, 41);
  world.MAPA = float(e.p.images.load(e.meta.MLOC + world.MAPDIR + world.MAPFILE + "a.png"));
  atStep(e, 42);
  world.MAPB = float(e.p.images.load(e.meta.MLOC + world.MAPDIR + world.MAPFILE + "b.png"));

  // The doubled separators name the same file as single ones.
  readMapFile(e, e.meta.MLOC + "/" + world.MAPDIR + "/" + world.MAPFILE + ".ddf");

  atStep(e, 6);
  logEvent(e, "MAP LOADED: ", world.MAPNAME, MAPNO);

  atStep(e, 7);
  if (world.MAPOBJECTNO > 0) {
    LOADMAPOBJECTS(e);
  } else {
    logEvent(e, "NO OBJECTS ATTACHED TO MAP", "", 0);
  }

  // A map without characters leaves the carried values waiting for the next one that has some.
  atStep(e, 8);
  if (world.MAPPLAYERNO > 0) {
    LOADMAPPLAYERS(e);
    if (world.CARRYVALUES == 1) {
      atStep(e, 81);
      APPLYCARRYVALUES(e);
    }
  } else {
    logEvent(e, "NO PLAYERS ATTACHED TO MAP", "", 0);
  }

  atStep(e, 9);
  GENERATEOFFSETS(e);

  // STARTMUSIC itself leaves a track that already plays alone.
  atStep(e, 10);
  if (!e.audio.PLAYMUSIC.empty()) STARTMUSIC(e);

  atStep(e, 11);
  if (e.boot.SETUPBOOT == 0 && e.script.SCRIPTRUN == 0) FADEIN(e);
  return true;
}

void UNLOADMAP(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  // A frame that failed to load, or one freed already, is the recoverable 258.
  at(e, step(loc::UNLOADMAP, 11));
  e.p.images.free(platformInt(world.MAPA));
  at(e, step(loc::UNLOADMAP, 12));
  e.p.images.free(platformInt(world.MAPB));

  // During a map change the callers have already moved the current map to the OLD names.
  at(e, step(loc::UNLOADMAP, 2));
  if (e.quit.USERQUIT == 1) {
    logEvent(e, "MAP UNLOADED:", world.MAPNAME, world.MAPNO);
  } else {
    logEvent(e, "MAP UNLOADED:", world.OLDMAPNAME, world.OLDMAPNO);
  }
}

void APPLYCARRYVALUES(Engine& e) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;
  // Every slot, live or not: slots nobody carried get zeros (position 0, 0 and facing 0).
  for (int i = 1, last = everySlot(w.CARRYPLAYERX); i <= last; ++i) {
    at(e, step(loc::APPLYCARRYVALUES, 1));
    if (!w.CARRYPLAYERX.ok(e, i)) continue;
    const auto carry = [&](auto& from, auto& to) {
      if (auto* v = from.at(e, i)) {
        to.set(e, i, *v);
        *v = 0;
      }
    };
    carry(w.CARRYPLAYERX, w.PLAYERX);
    carry(w.CARRYPLAYERY, w.PLAYERY);
    carry(w.CARRYPLAYERD, w.PLAYERD);
    carry(w.CARRYPLAYERJOURNEY, w.PLAYERJOURNEY);
    carry(w.CARRYPLAYERLAYER, w.PLAYERLAYER);
    carry(w.CARRYPLAYERPERIOD, w.PLAYERPERIOD);
  }
  e.world.CARRYVALUES = 0;
  at(e, step(loc::APPLYCARRYVALUES, 2));
  logEvent(e, "PLAYER LOCATION VALUES CARRIED!", "", 0);
}

void GENERATEOFFSETS(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  // Slot 1 gets a phase even on a map without entries, but then nothing is logged.
  if (e.meta.ENABLEOBJECTOFFSETS == 1) {
    at(e, step(loc::GENERATEOFFSETS, 1));
    drawPhases(e, e.tables.OBJECTOFFSET, world.MAPOBJECTNO, e.meta.TOTALOBJECTS);
    if (world.MAPOBJECTNO != 0) logEvent(e, "OFFSETS GENERATED:", "objects", world.MAPOBJECTNO);
  }
  if (e.meta.ENABLEPLAYEROFFSETS == 1) {
    at(e, step(loc::GENERATEOFFSETS, 2));
    drawPhases(e, e.tables.PLAYEROFFSET, world.MAPPLAYERNO, e.meta.TOTALPLAYERS);
    if (world.MAPPLAYERNO != 0) logEvent(e, "OFFSETS GENERATED:", "players", world.MAPPLAYERNO);
  }
  if (e.meta.ENABLEMAPOFFSETS == 1) {
    at(e, step(loc::GENERATEOFFSETS, 3));
    world.MAPANIOFFSET = float(e.p.random.next());
    logEvent(e, "OFFSET GENERATED:", "map", world.MAPNO);
  }
}

}  // namespace gorv
