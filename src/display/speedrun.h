// The speedrun clock drawn over the screens that keep drawing in speedrun mode.
#pragma once

namespace gorv {

struct Engine;

// Writes the speedrun time (or "RUN COMPLETE!" and the time) at the top left of the screen.
// Callers call it only while SPEEDRUN is above 0.
void SHOWSPEEDRUNTIMER(Engine& e);

}  // namespace gorv
