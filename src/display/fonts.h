// The three fonts (header, default, small) and the width estimate for centring text.
#pragma once

namespace gorv {

struct Engine;

// Loads the three slots from FLOC (an empty name loads nothing); after start-up it first
// unloads the fonts it finds loaded. During start-up it moves the loading bar.
void LOADFONTS(Engine& e);
// Selects the default font, or the built-in 8-pixel font when the game names none.
void SETDEFAULTFONT(Engine& e);
// Selects the built-in 8-pixel font, then frees the loaded slots.
void UNLOADFONTS(Engine& e);
// CENTRENO = the estimated pixel width of CENTRETEXT in the default font; empties CENTRETEXT.
void MEASURECENTRETEXT(Engine& e);

}  // namespace gorv
