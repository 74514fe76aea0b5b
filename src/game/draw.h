// Frame drawing: one frame of the world on the screen image.
//
// The main player stands at the centre of the screen and the map scrolls under it: everything
// of the map is drawn at its map position plus the map origin POSX, POSY. Objects and
// characters are drawn in two layers, behind and in front of the main player, decided at every
// frame by comparing each one's vertical middle with the main player's feet line.
#pragma once

namespace gorv {

struct Engine;

// Draws one frame of the world and presents it (not while the animation player draws its own
// frames, EFFECTANI 1): a clear when one was requested (CLEARSCREEN), the map's background
// frame of this second, the objects and characters behind the main player, the main player,
// those in front of it, then the overlays: debug overlay, map effect, the script image while a
// script runs, the speedrun clock. What the map does not cover keeps what earlier frames left.
// Allocates nothing unless it logs a clear.
void DRAWFRAME(Engine& e);

}  // namespace gorv
