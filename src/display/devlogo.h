// The loading bar and the developer logo of the start-up screen.
#pragma once

namespace gorv {

struct Engine;

// Draws the loading icon at the top left and, right of it, the bar over loadingPercent percent of the
// remaining width. Erases nothing: the start-up's percentages only grow, so each bar covers the
// one before. Presents nothing (the screen presents itself during start-up).
void DRAWLOADBAR(Engine& e);
void SHOWDEVLOGO(Engine& e);

}  // namespace gorv
