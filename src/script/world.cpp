// Script commands that change the world's state: the map, the main player's model, the map
// effect, the characters carried to the next map, the characters taken from their patrols, the
// facings, frame animations and the collision pass.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/log.h"
#include "core/tables.h"
#include "script/commands.h"
#include "script/scan.h"
#include "display/animation.h"
#include "script/slots.h"
#include "world/common.h"
#include "world/map.h"
#include "world/players.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

// The line from position `from` (from 1) to its end; empty beyond the end.
std::string fromPosition(const std::string& line, long from) {
  if (from < 1) from = 1;
  const size_t start = size_t(from - 1);
  return start >= line.size() ? std::string() : line.substr(start);
}

// A coordinate kept in a 16-bit field: the nearest whole number (halves to even) of its 32-bit
// value, of which only the low 16 bits are kept.
int16_t low16(double value) {
  const double r = strings::roundHalfEven(double(float(value)));
  if (!std::isfinite(r)) return 0;
  const double wrapped = std::fmod(r, 65536.0);  // exact for whole numbers
  return int16_t(uint16_t(int64_t(wrapped) & 0xFFFF));
}

// The opposite facing: up and down, right and left; 0 for any other.
float opposite(float direction) {
  if (direction == 1) return 2;
  if (direction == 2) return 1;
  if (direction == 3) return 4;
  if (direction == 4) return 3;
  return 0;
}

// The first slot of `names` (1 to `count`, slot 1 always) whose name occurs in the line plays
// the animation named after it. The name ends one character after the sprite's name.
bool animateNamed(Engine& e, const TextTable& names, I16Table& found, double count) {
  ScriptState& s = e.script;
  bool started = false;
  eachSlot(count, [&](double slot) {
    const int16_t* at = found.at(e, slot);
    if (!at) return false;
    if (*at <= 0) return true;
    const std::string name = names.get(e, slot);
    e.anim.ANISPRITE = name;
    e.anim.ANIFILE = fromPosition(s.SCRIPTLINE.text, long(*at) + long(name.size()) + 1);
    PLAYANIMATION(e);
    started = true;
    return false;
  });
  return started;
}

}  // namespace

void scriptMap(Engine& e) {
  ScriptState& s = e.script;
  e.world.OLDMAPNO = e.world.MAPNO;
  e.world.OLDMAPNAME = e.world.MAPNAME;
  e.world.MAPNO = numberArgument(e, s.SCRIPTLINE.text);
  LOADMAP(e);
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

void scriptModel(Engine& e) {
  ScriptState& s = e.script;
  if (s.FINDMAINPLAYER == 0) return;
  // "model mainplayer " is 17 characters: the name starts twelve after the first blank.
  const long blank = scriptPosition(e, s.SCRIPTLINE.text, " ");
  e.world.OLDMPLAYERMODEL = e.world.MPLAYERMODEL;
  e.world.MPLAYERMODEL = fromPosition(s.SCRIPTLINE.text, blank + 12);
  LOADMAINPLAYER(e);
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

void scriptMapEffect(Engine& e) {
  ScriptState& s = e.script;
  if (s.FINDMAPEFFECT == 0) return;
  struct Effect {
    int16_t ScriptState::*hit;
    float code;
    const char* text;
  };
  // Each word found applies in turn, so the last one in this order wins.
  static constexpr Effect kEffects[] = {
      {&ScriptState::FINDOFF, 0, "off"},
      {&ScriptState::FINDDARK, 1, "dark"},
      {&ScriptState::FINDRAIN, 2, "rain"},
      {&ScriptState::FINDSTORM, 3, "storm"},
      {&ScriptState::FINDTORCH, 4, "torch"},
      {&ScriptState::FINDSUNSETRIGHT, 5, "sunset (right)"},
      {&ScriptState::FINDSUNSETLEFT, 6, "sunset (left)"},
      {&ScriptState::FINDSUNSETDOWN, 7, "sunset (down)"},
      {&ScriptState::FINDSUNSETUP, 8, "sunset (up)"},
      {&ScriptState::FINDPITCHBLACK, 9, "pitch black"},
  };
  for (const Effect& fx : kEffects) {
    if (s.*fx.hit == 0) continue;
    e.world.MAPEFFECT = fx.code;
    s.SCRIPTLINESTATUS = LineStatus::Done;
    logEvent(e, "MAP EFFECT:", fx.text, e.world.MAPEFFECT);
  }
}

void scriptCarryValues(Engine& e) {
  WorldTables& w = e.tables;
  eachSlot(e.world.MAPPLAYERNO, [&](double slot) {
    if (!w.PLAYERX.ok(e, slot)) return false;
    w.CARRYPLAYERX.set(e, slot, low16(w.PLAYERX.get(e, slot)));
    w.CARRYPLAYERY.set(e, slot, low16(w.PLAYERY.get(e, slot)));
    w.CARRYPLAYERD.set(e, slot, w.PLAYERD.get(e, slot));
    w.CARRYPLAYERJOURNEY.set(e, slot, w.PLAYERJOURNEY.get(e, slot));
    w.CARRYPLAYERLAYER.set(e, slot, w.PLAYERLAYER.get(e, slot));
    w.CARRYPLAYERPERIOD.set(e, slot, w.PLAYERPERIOD.get(e, slot));
    return true;
  });
  e.world.CARRYVALUES = 1;
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
  logEvent(e, "PLAYER LOCATION VALUES COPIED!", "", 0);
}

void scriptPilot(Engine& e) {
  ScriptState& s = e.script;
  WorldTables& w = e.tables;
  // Two independent passes: a name holding "on" makes an off line take the character first
  // and release it after, so it ends standing.
  if (s.FINDON != 0) {
    eachNamed(e, w.FINDPLAYER, e.world.MAPPLAYERNO, [&](double slot) {
      w.PLAYERSCRIPT.set(e, slot, 1);
      w.PLAYERWALKING.set(e, slot, 0);
      w.PLAYERPERIOD.set(e, slot, 0);
      s.SCRIPTLINESTATUS = LineStatus::Done;
      return true;
    });
  }
  if (s.FINDOFF != 0) {
    eachNamed(e, w.FINDPLAYER, e.world.MAPPLAYERNO, [&](double slot) {
      w.PLAYERSCRIPT.set(e, slot, 0);
      // The patrol waits for the clock to reach its period: now, so it may step at once.
      if (int32_t* period = w.PLAYERPERIOD.at(e, slot)) world::setWhole(e, *period, std::floor(e.clock.CTIME));
      s.SCRIPTLINESTATUS = LineStatus::Done;
      return true;
    });
  }
}

void scriptDirection(Engine& e) {
  ScriptState& s = e.script;
  const std::string& line = s.SCRIPTLINE.text;
  // With the keyword written "direction" the count is 1: the digit ending the line.
  const long count = long(scriptPosition(e, line, " ")) - 9;
  if (s.FINDMAINPLAYER != 0) {
    e.world.DIRECTION = numberValue(e, lastCharacters(line, count));
    s.SCRIPTLINESTATUS = LineStatus::Done;
  }
  if (s.FINDPLAYER != 0) {
    const float value =
        s.FINDFACEPLAYER != 0 ? opposite(e.world.DIRECTION) : numberValue(e, lastCharacters(line, count));
    eachNamed(e, e.tables.FINDPLAYER, e.world.MAPPLAYERNO, [&](double slot) {
      if (int16_t* facing = e.tables.PLAYERD.at(e, slot)) world::setWhole16(e, *facing, value);
      s.SCRIPTLINESTATUS = LineStatus::Done;
      return true;
    });
  }
}

void scriptAnimate(Engine& e) {
  ScriptState& s = e.script;
  const std::string& line = s.SCRIPTLINE.text;
  if (s.FINDMAINPLAYER != 0) {
    // The first "r" is the last letter of "mainplayer"; the name starts after the blank.
    e.anim.ANISPRITE = "mainplayer";
    e.anim.ANIFILE = fromPosition(line, long(scriptPosition(e, line, "r")) + 2);
    PLAYANIMATION(e);
    s.SCRIPTLINESTATUS = LineStatus::Done;
    return;
  }
  if (s.FINDPLAYER != 0 && animateNamed(e, e.tables.PLAYERNAME, e.tables.FINDPLAYER, e.world.MAPPLAYERNO)) {
    s.SCRIPTLINESTATUS = LineStatus::Done;
    return;
  }
  if (s.FINDOBJECT != 0 && animateNamed(e, e.tables.OBJECTNAME, e.tables.FINDOBJECT, e.world.MAPOBJECTNO)) {
    s.SCRIPTLINESTATUS = LineStatus::Done;
  }
}

void scriptCollision(Engine& e) {
  ScriptState& s = e.script;
  // The keyword itself holds "on", so "collision off" switches on and then off.
  if (s.FINDON != 0) e.move.NOCLIP = 0;
  if (s.FINDOFF != 0) e.move.NOCLIP = 1;
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

}  // namespace gorv
