// Warps and scripted walks: the coordinate a line carries and how long a stalled walk lasts.
#pragma once

namespace gorv {

struct Engine;

// The number of a `warp`, `move` or `sprint` line, cut from the end of SCRIPTLINE by a window
// whose width is the position of the line's first blank less `k` (2 for `warp` and `move`, 6
// for move-back, 4 for `sprint`, 8 for sprint-back): a window holding "x " or "y " is narrowed
// by two, and a value of 100 or more is negated when the line holds "-" anywhere. So a line
// carries -999 to 999. Sets the per-line window offset and number, and returns the number.
float scriptCoordinate(Engine& e, float k);

// A walk that has come no nearer its target for this many frames in a row ends there: the
// collision pass can hold the main player back for good, and a step of 0 (PACE 0, or a
// divisor of 0) or one lost in a large coordinate never arrives. Script lines cannot be
// interrupted, and the window cannot even be closed while a script runs.
constexpr int kWalkStallFrames = 120;

}  // namespace gorv
