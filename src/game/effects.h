// Map effects: the one weather or light effect of the current map (MAPEFFECT), drawn over the
// finished world in screen coordinates: a dark sky, rain, a storm with lightning and thunder, a
// torch-light image, a sunset that darkens as the main player crosses the map, or pitch black.
#pragma once

namespace gorv {

struct Engine;

// RAINDROP and the storm's clock. Kept for the whole run: a change of map or of effect leaves
// the drops where they are and a scheduled flash keeps its time.
struct EffectState {
  static constexpr int kDrops = 20;  // rain uses drops 1 to 10, the storm 1 to 20
  // Screen place of each drop, index 1 to 20 (0 unused). An x of 0 means not placed.
  float RAINX[kDrops + 1] = {};
  float RAINY[kDrops + 1] = {};
  float RAINSPREAD = 0;  // width of the band drops are placed in: RESX + RESY / 2
  float nextFlash = 0;   // CTIME of the next lightning flash; 0 = none scheduled
  float flashFrames = 0; // frames of the current flash so far; 0 outside a flash
};

// Draws the effect of MAPEFFECT on the screen image (nothing for 0 or an unknown code, and
// nothing at all while fades are disabled or the animation player redraws the world under its
// image). Allocates nothing, except for the thunder's sound-effect call at the end of a flash.
void DRAWMAPEFFECT(Engine& e);

}  // namespace gorv
