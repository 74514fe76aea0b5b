// Fullscreen images shown by scripts.
#pragma once

namespace gorv {

struct Engine;

// Shows the fullscreen image that the script line names and returns when it has gone.
void SHOWFULLSCREENIMAGE(Engine& e);

}  // namespace gorv
