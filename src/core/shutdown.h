// The one orderly way out of the engine.
#pragma once

namespace gorv {

struct Engine;

// Logs the request, saves when the exit save is on, unloads everything in a fixed order,
// writes the quit marker, clears the screen and ends the process at once. Returns only to the
// updater (RUNUPDATE = 1). Entered again while it runs (a second close taken by a clock tick
// during its fades), it starts again from its beginning.
void SHUTDOWN(Engine& e);

}  // namespace gorv
