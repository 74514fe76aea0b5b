// Placeholder until the animation player is built: the animation ends at once.
#include "display/animation.h"

namespace gorv {

void PLAYANIMATION(Engine&) {}

}  // namespace gorv
