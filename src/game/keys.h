// The play keys: walking by the held arrow keys, the idle state, the menu, pocket, interaction
// and prompt keys, the map's own music after the menu, and the walking-frame counters.
#pragma once

namespace gorv {

struct Engine;

// Acts on the held arrow keys and on the key of the frame (LoopState's frameKey). May open the
// in-game menu, the pocket screen or the developer prompt, or run an interaction script, and
// returns when that has ended. While a script runs only the developer prompt key acts.
void HANDLEGAMEKEYS(Engine& e);
// Advances the walking-frame counters of the main player and of every character.
void STEPFOOTSTEPS(Engine& e);
// Reads the current map's track name from its map file into PLAYMUSIC.
void READMAPMUSIC(Engine& e);

}  // namespace gorv
