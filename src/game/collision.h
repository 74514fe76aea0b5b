// Collision and trigger zones: keeps the main player on the map, undoes a step into an object,
// an invisible collision box or a character, selects what was bumped into, and marks every
// trigger zone the main player stands in.
#pragma once

namespace gorv {

struct Engine;

// One collision pass over the current map; does nothing while NOCLIP is 1.
void CHECKCOLLISIONS(Engine& e);

}  // namespace gorv
