// Sound effects: the effects of the effect list, loaded once at start-up and played by name.
// An effect's index is its place in the list, which is read again for every request.
#include "audio/sfx.h"

#include <cstdint>
#include <string>

#include "audio/list.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/devlogo.h"
#include "platform/files/names.h"

namespace gorv {

namespace {

using audio::subStep;
using audio::walkList;

std::string effectList(Engine& e) { return e.meta.SFXLOC + "sfxfiles.ddf"; }

bool effectsOff(const Engine& e) { return e.settings.SOUNDMODE == 1 || e.settings.SOUNDMODE == 3; }

bool startingUp(const Engine& e) { return e.boot.SETUPBOOT == 1; }

}  // namespace

void PLAYSOUNDEFFECT(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (effectsOff(e)) return;

  // Every entry of the name plays, not only the first; the comparison is case-sensitive.
  bool found = false;
  walkList(e, effectList(e), a.SFXFILE, loc::PLAYSOUNDEFFECT, 2, [&](int k) {
    if (a.SFXFILE != a.PLAYSFX) return;
    at(e, subStep(loc::PLAYSOUNDEFFECT, 2, 3));
    if (int16_t* h = e.tables.SFXDATA.at(e, k)) e.p.sound.play(*h);
    found = true;
  });

  at(e, loc::step(loc::PLAYSOUNDEFFECT, 3));
  if (found) {
    logEvent(e, "SOUND EFFECT PLAYING:", a.PLAYSFX, 0);
  } else {
    logEvent(e, "SOUND EFFECT NOT PLAYING:", "file not loaded", 0);
  }
}

void playEffect(Engine& e, std::string_view name) {
  e.audio.PLAYSFX = name;
  PLAYSOUNDEFFECT(e);
}

void LOADSOUNDEFFECTS(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (e.sw.LITELOAD == 1) return;

  walkList(e, effectList(e), a.SFXFILE, loc::LOADSOUNDEFFECTS, 2, [&](int k) {
    // An effect that cannot be opened keeps handle 0, which plays nothing; it is still listed.
    at(e, subStep(loc::LOADSOUNDEFFECTS, 2, 3));
    if (int16_t* h = e.tables.SFXDATA.at(e, k))
      *h = static_cast<int16_t>(
          e.p.sound.load(files::pathInside(a.SFXFILE, e.meta.SFXLOC + a.SFXFILE + ".ogg", files::Reach::Tree, &e.p.fail)));
    at(e, subStep(loc::LOADSOUNDEFFECTS, 2, 4));
    logEvent(e, "SOUND EFFECT LOADED:", a.SFXFILE, k);
    if (startingUp(e)) {
      at(e, subStep(loc::LOADSOUNDEFFECTS, 2, 5));
      e.boot.loadingPercent += 1;
      DRAWLOADBAR(e);
    }
  });

  if (startingUp(e)) {
    at(e, loc::step(loc::LOADSOUNDEFFECTS, 3));
    e.boot.loadingPercent = 85;
    DRAWLOADBAR(e);
  }

  at(e, loc::step(loc::LOADSOUNDEFFECTS, 4));
  SETSFXVOLUME(e);
}

void SETSFXVOLUME(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (effectsOff(e)) return;

  walkList(e, effectList(e), a.SFXFILE, loc::SETSFXVOLUME, 2, [&](int k) {
    at(e, subStep(loc::SETSFXVOLUME, 2, 3));
    if (int16_t* h = e.tables.SFXDATA.at(e, k)) e.p.sound.setVolume(*h, a.SFXVOL);
  });

  at(e, loc::step(loc::SETSFXVOLUME, 3));
  logEvent(e, "SOUND EFFECT VOLUME SET:", "", a.SFXVOL);
}

void UNLOADSOUNDEFFECTS(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  walkList(e, effectList(e), a.SFXFILE, loc::UNLOADSOUNDEFFECTS, 1, [&](int k) {
    at(e, subStep(loc::UNLOADSOUNDEFFECTS, 1, 3));
    if (int16_t* h = e.tables.SFXDATA.at(e, k)) e.p.sound.free(*h);
    at(e, subStep(loc::UNLOADSOUNDEFFECTS, 1, 4));
    logEvent(e, "SOUND EFFECT UNLOADED:", a.SFXFILE, k);
  });
}

}  // namespace gorv
