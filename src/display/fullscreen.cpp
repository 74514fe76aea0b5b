// Placeholder until fullscreen images are built: nothing is shown.
#include "display/fullscreen.h"

namespace gorv {

void SHOWFULLSCREENIMAGE(Engine&) {}

}  // namespace gorv
