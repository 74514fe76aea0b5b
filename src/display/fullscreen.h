// Fullscreen images shown by scripts.
#pragma once

namespace gorv {

struct Engine;

// Shows the fullscreen image SHOWIMAGE (UILOC + SHOWIMAGE + ".png"): the world fades out, the
// picture fades in, stays until space is pressed and fades out, and the world fades in again.
void SHOWFULLSCREENIMAGE(Engine& e);

}  // namespace gorv
