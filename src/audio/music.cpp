// Music: the tracks of the music list, loaded once at start-up (opened as streams: checked then,
// decoded as they play) and played by name. At most one track is current; the list is read
// again every time a name has to become a handle.
#include "audio/music.h"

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

std::string musicList(Engine& e) { return e.meta.MUSELOC + "musicfiles.ddf"; }

// The handle of list item k: the first one's apart, the others in MUSICDATA(k - 1). Null
// after error 9 when the list is longer than the table.
int16_t* trackHandle(Engine& e, int k) {
  if (k == 1) return &e.audio.MENUMUSIC;
  return e.tables.MUSICDATA.at(e, k - 1);
}

bool musicOff(const Engine& e) { return e.settings.SOUNDMODE == 1 || e.settings.SOUNDMODE == 4; }

// The start-up moves the loading bar; afterwards (a reload from the prompt) it stays hidden.
bool startingUp(const Engine& e) { return e.boot.SETUPBOOT == 1; }

}  // namespace

void STARTMUSIC(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (musicOff(e)) return;
  // Requesting the current track, even a paused one, changes nothing.
  if (a.PLAYMUSIC == a.CURRENTMUSIC) return;

  // A paused track is left paused, and current, until a listed track replaces it.
  at(e, loc::step(loc::STARTMUSIC, 3));
  if (!a.CURRENTMUSIC.empty() && a.MUSICPAUSE == 0) STOPMUSIC(e);

  const bool listed = walkList(e, musicList(e), a.MUSICFILE, loc::STARTMUSIC, 4, [&](int k) {
    if (a.MUSICFILE != a.PLAYMUSIC) return;
    a.CURRENTMUSIC = a.MUSICFILE;
    at(e, subStep(loc::STARTMUSIC, 4, 3));
    if (int16_t* h = trackHandle(e, k)) e.p.sound.loop(*h);
  });

  at(e, loc::step(loc::STARTMUSIC, 5));
  // A track a list that could be read does not hold plays nothing: standard error names the
  // file it would be. (A list that could not be read is named itself.)
  if (listed && a.CURRENTMUSIC != a.PLAYMUSIC && !a.PLAYMUSIC.empty())
    e.p.fail.tellFile(files::pathInside(a.PLAYMUSIC, e.meta.MUSELOC + a.PLAYMUSIC + ".ogg", files::Reach::Tree, &e.p.fail),
                      "not in the music list");
  if (a.CURRENTMUSIC.empty()) return;
  if (a.CURRENTMUSIC == a.PLAYMUSIC) {
    logEvent(e, "MUSIC PLAYING:", a.CURRENTMUSIC, 0);
    a.MUSICPAUSE = 0;
  } else {
    logEvent(e, "MUSIC NOT PLAYING:", "FILE NOT LOADED", 0);
  }
}

void STOPMUSIC(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (musicOff(e)) return;

  // Once the first match has emptied CURRENTMUSIC, only empty items match any more.
  walkList(e, musicList(e), a.MUSICFILE, loc::STOPMUSIC, 2, [&](int k) {
    if (a.MUSICFILE != a.CURRENTMUSIC) return;
    a.OLDMUSIC = a.CURRENTMUSIC;
    a.CURRENTMUSIC.clear();
    at(e, subStep(loc::STOPMUSIC, 2, 3));
    if (int16_t* h = trackHandle(e, k)) e.p.sound.stop(*h);
  });

  at(e, loc::step(loc::STOPMUSIC, 3));
  if (a.CURRENTMUSIC.empty()) {
    logEvent(e, "MUSIC STOPPED:", a.OLDMUSIC, 0);
  } else {
    logEvent(e, "MUSIC NOT STOPPED:", "FILE NOT LOADED", 0);
  }
}

void PAUSEMUSIC(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  walkList(e, musicList(e), a.MUSICFILE, loc::PAUSEMUSIC, 1, [&](int k) {
    if (a.MUSICFILE != a.CURRENTMUSIC) return;
    at(e, subStep(loc::PAUSEMUSIC, 1, 3));
    if (int16_t* h = trackHandle(e, k)) e.p.sound.pause(*h);
    a.MUSICPAUSE = 1;
  });

  at(e, loc::step(loc::PAUSEMUSIC, 2));
  if (a.MUSICPAUSE == 1) logEvent(e, "MUSIC PAUSED:", a.CURRENTMUSIC, 0);
}

void LOADMUSIC(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (e.sw.LITELOAD == 1) return;

  walkList(e, musicList(e), a.MUSICFILE, loc::LOADMUSIC, 2, [&](int k) {
    // A track that cannot be opened keeps handle 0, which plays nothing; it is still listed.
    at(e, subStep(loc::LOADMUSIC, 2, 3));
    if (int16_t* h = trackHandle(e, k))
      *h = static_cast<int16_t>(e.p.sound.loadStreamed(
          files::pathInside(a.MUSICFILE, e.meta.MUSELOC + a.MUSICFILE + ".ogg", files::Reach::Tree, &e.p.fail)));
    at(e, subStep(loc::LOADMUSIC, 2, 4));
    logEvent(e, "MUSIC LOADED:", a.MUSICFILE, k);
    if (startingUp(e)) {
      at(e, subStep(loc::LOADMUSIC, 2, 5));
      e.boot.loadingPercent += 5;
      DRAWLOADBAR(e);
    }
  });

  at(e, loc::step(loc::LOADMUSIC, 3));
  SETMUSICVOLUME(e);

  if (startingUp(e)) {
    at(e, loc::step(loc::LOADMUSIC, 4));
    e.boot.loadingPercent = 70;
    DRAWLOADBAR(e);
  }
}

void SETMUSICVOLUME(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  if (musicOff(e)) return;

  walkList(e, musicList(e), a.MUSICFILE, loc::SETMUSICVOLUME, 2, [&](int k) {
    at(e, subStep(loc::SETMUSICVOLUME, 2, 3));
    if (int16_t* h = trackHandle(e, k)) e.p.sound.setVolume(*h, a.MUSICVOL);
  });

  at(e, loc::step(loc::SETMUSICVOLUME, 3));
  logEvent(e, "MUSIC VOLUME SET:", "", a.MUSICVOL);
}

void UNLOADMUSIC(Engine& e) {
  KeepLocation keep(e);
  AudioState& a = e.audio;
  walkList(e, musicList(e), a.MUSICFILE, loc::UNLOADMUSIC, 1, [&](int k) {
    at(e, subStep(loc::UNLOADMUSIC, 1, 3));
    if (int16_t* h = trackHandle(e, k)) e.p.sound.free(*h);
    at(e, subStep(loc::UNLOADMUSIC, 1, 4));
    logEvent(e, "MUSIC UNLOADED:", a.MUSICFILE, k);
  });
}

}  // namespace gorv
