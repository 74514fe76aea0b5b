// Frame drawing: one frame of the world on the screen image.
#pragma once

namespace gorv {

struct Engine;

// Draws one frame of the world and presents it.
void DRAWFRAME(Engine& e);

}  // namespace gorv
