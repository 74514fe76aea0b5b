// Sound effects: the effects of the effect list, loaded once at start-up and played by name.
#pragma once
#include <string_view>

namespace gorv {

struct Engine;

// Plays every list entry named PLAYSFX once, unless the sound mode has effects off.
void PLAYSOUNDEFFECT(Engine& e);
// Sets PLAYSFX to `name` and plays it (PLAYSOUNDEFFECT).
void playEffect(Engine& e, std::string_view name);
// Opens every listed effect; returns at once after "-LITE".
void LOADSOUNDEFFECTS(Engine& e);
// Applies SFXVOL to every listed effect.
void SETSFXVOLUME(Engine& e);
// Closes every listed effect (in every sound mode, also after "-LITE").
void UNLOADSOUNDEFFECTS(Engine& e);

}  // namespace gorv
