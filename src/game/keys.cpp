// The play keys, the map's own music and the walking-frame counters.
//
// The main player stays at the centre of the screen: a step moves the map origin POSX, POSY
// one PACE against the walking direction, and the collision pass that follows in the same
// frame may move it back.
#include "game/keys.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "audio/music.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "devconsole/prompt.h"
#include "display/fades.h"
#include "game/slots.h"
#include "menus/menu.h"
#include "platform/files/textfile.h"
#include "pockets/pockets.h"
#include "script/dispatch.h"

namespace gorv {

namespace {

using loc::step;

struct Arrows {
  bool up, down, right, left;
  int count() const { return int(up) + int(down) + int(right) + int(left); }
};

Arrows heldArrows(Engine& e) {
  return {e.p.keyHeld(KEY_UP), e.p.keyHeld(KEY_DOWN), e.p.keyHeld(KEY_RIGHT), e.p.keyHeld(KEY_LEFT)};
}

// One key step: the origin moves against the walking direction, the facing follows it, and
// the target is emptied until the collision pass finds something again.
void keyStep(Engine& e, float& position, float& old, float delta, float facing) {
  old = position;
  storeFinite(e, position, position + delta);  // beyond the 32-bit range: no step (error 6)
  e.world.DIRECTION = facing;
  e.script.SELECTOBJECT.clear();
  e.script.OBJECTTYPE.clear();
  e.world.MPWALKING = 1;
}

// One walking frame's counter: +1, and a flip of the foot between 1 and 2 once it reaches
// FOOTPACE. A foot outside 1 and 2 stays as it is and its counter keeps growing.
template <class Foot, class Loop>
void advanceFoot(Foot& foot, Loop& loop, float FOOTPACE) {
  if (float(loop) >= FOOTPACE) {
    if (foot == 1) {
      foot = 2;
      loop = 0;
    } else if (foot == 2) {
      foot = 1;
      loop = 0;
    }
  }
}

}  // namespace

void HANDLEGAMEKEYS(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  WorldState& world = e.world;
  MovementState& move = e.move;
  // The key of the frame as it came in. A script run from here steps the world and takes keys
  // of its own, whose prompt key its steps have served already: only this frame's key counts.
  const std::string key = e.loop.frameKey;

  if (e.script.SCRIPTRUN == 0) {
    at(e, step(loc::HANDLEGAMEKEYS, 11));
    const Arrows held = heldArrows(e);
    // Any two arrows together stop the main player; the control switches play no part here.
    if (held.count() >= 2) move.DIAGONALMOVE = 1;

    at(e, step(loc::HANDLEGAMEKEYS, 12));
    float& POSX = world.POSX;
    float& POSY = world.POSY;
    if (move.DIAGONALMOVE == 0) {
      if (held.up && m.UCONTROL == 1) {
        keyStep(e, POSY, world.OPOSY, m.PACE, 1);
      } else if (held.down && m.DCONTROL == 1) {
        keyStep(e, POSY, world.OPOSY, -m.PACE, 2);
      } else if (held.right && m.RCONTROL == 1) {
        keyStep(e, POSX, world.OPOSX, -m.PACE, 3);
      } else if (held.left && m.LCONTROL == 1) {
        keyStep(e, POSX, world.OPOSX, m.PACE, 4);
      }
    } else if (move.DIAGONALMOVE == 1) {
      world.MPFOOTLOOP = 0;
      world.MPWALKING = 0;
    }
    at(e, step(loc::HANDLEGAMEKEYS, 13));
    move.DIAGONALMOVE = 0;

    // Each of these returns when its screen or script has ended.
    if (key == "Q" && m.BCONTROL == 1) {
      at(e, step(loc::HANDLEGAMEKEYS, 14));
      FADEOUT(e);
      at(e, step(loc::HANDLEGAMEKEYS, 14));
      e.boot.MENU = "mainmenu";
      SHOWMENU(e);
      // A script may have started another track: the menu gives the map its own back.
      at(e, step(loc::HANDLEGAMEKEYS, 14));
      READMAPMUSIC(e);
      at(e, step(loc::HANDLEGAMEKEYS, 14));
      STARTMUSIC(e);
      at(e, step(loc::HANDLEGAMEKEYS, 14));
      FADEIN(e);
    }
    if (key == "I" && m.PCONTROL == 1) {
      at(e, step(loc::HANDLEGAMEKEYS, 15));
      OPENPOCKETS(e);
    }
    if (key == " " && m.SCONTROL == 1) {
      at(e, step(loc::HANDLEGAMEKEYS, 16));
      INTERACTOBJECT(e);
    }
  }

  // The prompt key acts also while a script runs (from a one-frame step inside its waits).
  if (m.DEVMODE == 1 && (key == "\\" || key == "/")) {
    at(e, step(loc::HANDLEGAMEKEYS, 2));
    RUNPROMPT(e);
  }

  if (e.script.SCRIPTRUN == 0) {
    at(e, step(loc::HANDLEGAMEKEYS, 3));
    if (heldArrows(e).count() == 0) {
      if (world.MPWALKING == 1) world.MPIDLE = std::floor(e.clock.CTIME) + m.PLAYERIDLE;
      world.MPWALKING = 0;
    }
  }
}

void STEPFOOTSTEPS(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  WorldTables& w = e.tables;
  const float FOOTPACE = e.meta.FOOTPACE;
  auto forEachCharacter = [&](auto&& visit) { forEachSlot(world.MAPPLAYERNO, e.meta.TOTALPLAYERS, visit); };

  at(e, step(loc::STEPFOOTSTEPS, 1));
  world.MPFOOTLOOP = world.MPFOOTLOOP + 1;
  forEachCharacter([&](int i) {
    at(e, step(loc::STEPFOOTSTEPS, 11));
    // A 16-bit counter stops at its largest value: it only grows that far where no foot flips
    // (slot 1 on a map without characters, a foot outside 1 and 2, a FOOTPACE beyond it), and
    // there its value no longer matters.
    if (int16_t* loop = w.PFOOTLOOP.at(e, i); loop && *loop < INT16_MAX) *loop = int16_t(*loop + 1);
  });

  at(e, step(loc::STEPFOOTSTEPS, 2));
  advanceFoot(world.MPFOOT, world.MPFOOTLOOP, FOOTPACE);

  forEachCharacter([&](int i) {
    at(e, step(loc::STEPFOOTSTEPS, 3));
    int16_t* foot = w.PFOOT.at(e, i);
    int16_t* loop = foot ? w.PFOOTLOOP.at(e, i) : nullptr;
    if (foot && loop) advanceFoot(*foot, *loop, FOOTPACE);
  });
}

void READMAPMUSIC(Engine& e) {
  KeepLocation keep(e);
  const WorldState& world = e.world;
  files::Reader file(e.p.fail);
  // The same file the map loader reads; the doubled separators name it all the same.
  at(e, step(loc::READMAPMUSIC, 1));
  file.open(e.meta.MLOC + "/" + world.MAPDIR + "/" + world.MAPFILE + ".ddf");
  at(e, step(loc::READMAPMUSIC, 2));
  std::string name, track;
  file.read(name);  // the map's name, not needed here
  at(e, step(loc::READMAPMUSIC, 3));
  if (file.read(track)) e.audio.PLAYMUSIC = track;
  at(e, step(loc::READMAPMUSIC, 4));
  file.close();
}

}  // namespace gorv
