// The settings switches: the console window, the sound effects, the music and the screen mode,
// and the four volume steps of the menu. Each switch moves its setting to the next state,
// applies it at once, logs the change and tells the user in the text banner.
#pragma once

namespace gorv {

struct Engine;

// Shows or hides the console window (DISPLAYCONSOLE 0 <-> 1); any other value changes nothing.
// Not kept in the save data: the next run starts from the engine metadata again.
void TOGGLECONSOLE(Engine& e);

// Switches the sound effects half of SOUNDMODE (1 <-> 4, 2 <-> 3). Nothing with "-LITE" or an
// unknown mode.
void TOGGLESFX(Engine& e);

// Switches the music half of SOUNDMODE (1 <-> 3, 2 <-> 4), starting the track named by
// PLAYMUSIC or stopping the current one. Nothing with "-LITE" or an unknown mode.
void TOGGLEMUSIC(Engine& e);

// Switches the window between fullscreen (SCREENMODE 1) and windowed (2); any other value
// changes nothing.
void TOGGLESCREENMODE(Engine& e);

// The menu's volume steps: MUSICVOL or SFXVOL up or down by 0.1, kept within 0.1 and 1, then
// applied with SETMUSICVOLUME or SETSFXVOLUME.
void MUSICVOLUMEUP(Engine& e);
void MUSICVOLUMEDOWN(Engine& e);
void SFXVOLUMEUP(Engine& e);
void SFXVOLUMEDOWN(Engine& e);

}  // namespace gorv
