// The settings switches. Each applies its change at once, logs it with the new value and tells
// the user in the banner; a value none of the switches knows (a hand-edited save) is left as
// it is, silently.
#include "menus/settings.h"

#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/banner.h"

namespace gorv {

namespace {

using loc::step;

void banner(Engine& e, const char* text) {
  e.display.banner.TEXTSPEECH = text;
  SHOWTEXTBANNER(e);
}

// Sound modes: 1 all off, 2 all on, 3 music only, 4 effects only. 0: a mode neither switch knows.
float sfxSwitched(float mode) {
  if (mode == 1) return 4;
  if (mode == 2) return 3;
  if (mode == 3) return 2;
  if (mode == 4) return 1;
  return 0;
}

float musicSwitched(float mode) {
  if (mode == 1) return 3;
  if (mode == 2) return 4;
  if (mode == 3) return 1;
  if (mode == 4) return 2;
  return 0;
}

// One volume step in 64-bit arithmetic, stored as a 32-bit float and kept within 0.1 and 1.
void stepVolume(Engine& e, float& volume, double by, void (*apply)(Engine&), int s) {
  KeepLocation keep(e);
  at(e, step(loc::VOLUMESTEP, s));
  float v = float(double(volume) + by);
  if (by > 0 && v > 1) v = 1;
  if (by < 0 && v < 0.1f) v = 0.1f;
  volume = v;
  at(e, step(loc::VOLUMESTEP, s));
  apply(e);
}

}  // namespace

void TOGGLECONSOLE(Engine& e) {
  KeepLocation keep(e);
  float& shown = e.meta.DISPLAYCONSOLE;
  if (shown == 0) {
    at(e, step(loc::TOGGLECONSOLE, 1));
    e.p.consoleEnable(true);
    e.p.consoleTitle(e.meta.TITLE + " Console");
    shown = 1;
    banner(e, "Console Switched On!");
  } else if (shown == 1) {
    at(e, step(loc::TOGGLECONSOLE, 2));
    e.p.consoleEnable(false);
    shown = 0;
    banner(e, "Console Switched Off!");
  }
}

void TOGGLESFX(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::TOGGLESFX, 1));
  if (e.sw.LITELOAD == 1) return;

  at(e, step(loc::TOGGLESFX, 2));
  const float next = sfxSwitched(e.settings.SOUNDMODE);
  if (next == 0) return;
  e.settings.SOUNDMODE = next;
  const bool on = next == 2 || next == 4;

  at(e, step(loc::TOGGLESFX, 3));
  logEvent(e, "SOUND MODE SET:", on ? "sfx on" : "sfx off", next);
  at(e, step(loc::TOGGLESFX, 4));
  banner(e, on ? "Sound Effects On!" : "Sound Effects Off!");
}

void TOGGLEMUSIC(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::TOGGLEMUSIC, 1));
  if (e.sw.LITELOAD == 1) return;

  const float next = musicSwitched(e.settings.SOUNDMODE);
  if (next == 0) return;
  if (next == 2 || next == 3) {
    // On: the mode first, so the player lets the track (PLAYMUSIC) through.
    at(e, step(loc::TOGGLEMUSIC, 2));
    e.settings.SOUNDMODE = next;
    STARTMUSIC(e);
    at(e, step(loc::TOGGLEMUSIC, 2));
    logEvent(e, "SOUND MODE SET:", "music on", next);
    banner(e, "Music On!");
  } else {
    // Off: the track is stopped while the mode still lets the player act.
    at(e, step(loc::TOGGLEMUSIC, 3));
    STOPMUSIC(e);
    at(e, step(loc::TOGGLEMUSIC, 3));
    e.settings.SOUNDMODE = next;
    logEvent(e, "SOUND MODE SET:", "music off", next);
    banner(e, "Music Off!");
  }
}

void TOGGLESCREENMODE(Engine& e) {
  KeepLocation keep(e);
  float& mode = e.display.SCREENMODE;
  // Only the window changes: the screen image keeps its size and contents.
  if (mode == 1) {
    at(e, step(loc::TOGGLESCREENMODE, 1));
    e.p.setFullscreen(false);
    mode = 2;
    logEvent(e, "SCREEN MODE SET:", "windowed", 2);
    banner(e, "Windowed Mode Set!");
  } else if (mode == 2) {
    at(e, step(loc::TOGGLESCREENMODE, 2));
    e.p.setFullscreen(true);
    mode = 1;
    logEvent(e, "SCREEN MODE SET:", "fullscreen", 1);
    banner(e, "Fullscreen Mode Set!");
  }
}

void MUSICVOLUMEUP(Engine& e) { stepVolume(e, e.audio.MUSICVOL, 0.1, SETMUSICVOLUME, 1); }
void MUSICVOLUMEDOWN(Engine& e) { stepVolume(e, e.audio.MUSICVOL, -0.1, SETMUSICVOLUME, 2); }
void SFXVOLUMEUP(Engine& e) { stepVolume(e, e.audio.SFXVOL, 0.1, SETSFXVOLUME, 3); }
void SFXVOLUMEDOWN(Engine& e) { stepVolume(e, e.audio.SFXVOL, -0.1, SETSFXVOLUME, 4); }

}  // namespace gorv
