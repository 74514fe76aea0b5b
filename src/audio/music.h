// Music: the tracks of the music list, loaded once at start-up and played by name.
#pragma once

namespace gorv {

struct Engine;

// Loops the track named by PLAYMUSIC after stopping the current one; nothing when it is
// already the current track (also while paused) or when the sound mode has no music.
void STARTMUSIC(Engine& e);
// Stops the current track and remembers it in OLDMUSIC.
void STOPMUSIC(Engine& e);
// Pauses the current track (in every sound mode).
void PAUSEMUSIC(Engine& e);
// Opens every listed track; returns at once after "-LITE".
void LOADMUSIC(Engine& e);
// Applies MUSICVOL to every listed track.
void SETMUSICVOLUME(Engine& e);
// Closes every listed track (in every sound mode, also after "-LITE").
void UNLOADMUSIC(Engine& e);

}  // namespace gorv
