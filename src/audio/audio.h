// Audio state: the music player's current track and requests, and the effect request.
//
// The sound handles of the two lists live in the world tables (MUSICDATA, SFXDATA), sized by
// the capacities; the handle of the music list's first item is kept apart in MENUMUSIC. The
// names are never kept: every routine reads its list again to turn a name into a handle. The
// sound mode belongs to the settings; it and the two volumes travel in the save data.
#pragma once
#include <cstdint>
#include <string>

namespace gorv {

struct AudioState {
  // Music.
  int16_t MENUMUSIC = 0;     // handle of the music list's first item (0: none)
  std::string PLAYMUSIC;     // the requested track; set by the caller, never cleared
  std::string CURRENTMUSIC;  // the current track, empty when none
  std::string OLDMUSIC;      // the track STOPMUSIC stopped last
  float MUSICPAUSE = 0;      // 1 after PAUSEMUSIC, 0 after STARTMUSIC played a track
  std::string MUSICFILE;     // the music list item just read
  float MUSICVOL = 0;        // 0 to 1, applied to every track by SETMUSICVOLUME

  // Sound effects.
  std::string PLAYSFX;       // the effect to play; set by the caller, never cleared
  std::string SFXFILE;       // the effect list item just read
  float SFXVOL = 0;          // 0 to 1, applied to every effect by SETSFXVOLUME
};

}  // namespace gorv
