// The speedrun clock. Its callers already call it in their places; it draws nothing until the
// speedrun clock is built.
#include "display/speedrun.h"

namespace gorv {

void SHOWSPEEDRUNTIMER(Engine&) {}

}  // namespace gorv
