// An engine on a small walkable map, in-process over the headless platform, for the play keys
// and the collision pass: a 320 x 180 screen, a 16 x 24 main player at its centre (so its box
// is L 152, R 168, T 78, B 102), a map of 2000 x 1000 pixels whose origin starts at (-100, -50),
// and the world tables filled directly by the tests. Held keys come from the headless input
// script; pass() runs the parts of one engine-loop pass that move the world.
#pragma once
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/tables.h"
#include "engine_harness.h"
#include "game/collision.h"
#include "game/keys.h"
#include "game/loop.h"
#include "platform/files/numtext.h"
#include "script/dispatch.h"
#include "platform/strings/strings.h"

namespace gorv::test {

class MovementTest : public EngineTest {
 protected:
  static constexpr float kL = 152, kR = 168, kT = 78, kB = 102;

  // `input`: the headless input script (held arrows, keys).
  void game(const std::string& input = "") {
    start(input);
    Engine& g = e();
    Metadata& m = g.meta;
    m.RESX = 320;
    m.RESY = 180;
    m.HERTZ = 60;
    m.PACE = 2;
    m.FOOTPACE = 5;
    m.PLAYERIDLE = 3;
    m.OBJECTSTEP = 4;
    m.UCONTROL = m.DCONTROL = m.RCONTROL = m.LCONTROL = 1;
    m.SCONTROL = m.PCONTROL = m.BCONTROL = 1;
    m.MLOC = "maps/";
    m.SCRIPTLOC = "scripts/";
    m.MUSELOC = "music/";
    allocateWorld(g, {.objects = 4, .players = 3, .triggers = 3});
    WorldState& world = g.world;
    world.MAPX = 2000;
    world.MAPY = 1000;
    world.MPX = 16;
    world.MPY = 24;
    world.MPFOOT = 1;
    world.MAPFILE = "map1";
    world.MAPDIR = "m1/";
    g.world.MAPNO = 1;
    g.world.POSX = -100;
    g.world.POSY = -50;
    g.world.DIRECTION = 2;
    g.settings.SOUNDMODE = 1;  // no music output
    g.clock.ITIME = float(g.p.timer());
    clearLog();
  }

  // One pass of the engine loop without the drawing: the key of the frame, the play keys, the
  // collisions, the footsteps, the trigger scripts, the frame pacing and the clock tick.
  void pass() {
    Engine& g = e();
    g.loop.frameKey = strings::upper(g.p.inkey());
    HANDLEGAMEKEYS(g);
    CHECKCOLLISIONS(g);
    STEPFOOTSTEPS(g);
    RUNTRIGGERSCRIPTS(g);
    g.p.limit(g.meta.HERTZ);
    ENGINETICK(g);
  }

  // Entries of the current map, in screen terms: with the origin at (-100, -50) an entry at
  // screen (x, y) lies at map (x + 100, y + 50).
  void object(int slot, const std::string& name, double screenX, double screenY, int w, int h, int step) {
    WorldTables& tables = e().tables;
    tables.OBJECTNAME.set(e(), slot, name);
    tables.OBJECTX.set(e(), slot, screenX - e().world.POSX);
    tables.OBJECTY.set(e(), slot, screenY - e().world.POSY);
    tables.OBJECTRESX.set(e(), slot, int16_t(w));
    tables.OBJECTRESY.set(e(), slot, int16_t(h));
    tables.OBJECTS.set(e(), slot, int16_t(step));
  }
  void character(int slot, const std::string& name, double screenX, double screenY, int w, int h, int step) {
    WorldTables& tables = e().tables;
    tables.PLAYERNAME.set(e(), slot, name);
    tables.PLAYERX.set(e(), slot, screenX - e().world.POSX);
    tables.PLAYERY.set(e(), slot, screenY - e().world.POSY);
    tables.PLAYERRESX.set(e(), slot, int16_t(w));
    tables.PLAYERRESY.set(e(), slot, int16_t(h));
    tables.PLAYERS.set(e(), slot, int16_t(step));
  }
  void trigger(int slot, const std::string& name, int x1, int y1, int x2, int y2) {
    WorldTables& tables = e().tables;
    tables.TRIGGERNAME.set(e(), slot, name);
    tables.TRIGGERX1.set(e(), slot, int16_t(x1));
    tables.TRIGGERY1.set(e(), slot, int16_t(y1));
    tables.TRIGGERX2.set(e(), slot, int16_t(x2));
    tables.TRIGGERY2.set(e(), slot, int16_t(y2));
  }

  size_t count(const std::string& line) const {
    const auto b = events();
    return size_t(std::count(b.begin(), b.end(), line));
  }
  size_t countTitle(const std::string& title) const {
    const auto b = events();
    return size_t(std::count_if(b.begin(), b.end(), [&](const std::string& l) { return l.rfind(title, 0) == 0; }));
  }
  static std::string ev(const std::string& title, const std::string& text, float number = 0) {
    std::string s = zoned({title, text});
    if (number != 0) s += files::numberText(number) + " ";
    return s;
  }
  static std::string conflict(const std::string& text) { return ev("COLLISION CONFLICT:", text); }
};

}  // namespace gorv::test
