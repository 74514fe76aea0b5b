// Placeholders until the animation player, fullscreen images and the speedrun clock are built:
// an animation ends at once, no image is shown and the clock draws nothing. Their callers
// already call them in their places.
#include "display/animation.h"
#include "display/fullscreen.h"
#include "display/speedrun.h"

namespace gorv {

void PLAYANIMATION(Engine&) {}
void SHOWFULLSCREENIMAGE(Engine&) {}
void SHOWSPEEDRUNTIMER(Engine&) {}

}  // namespace gorv
