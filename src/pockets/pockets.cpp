// Placeholders until the pockets are built: no item is loaded.
#include "pockets/pockets.h"

namespace gorv {

void LOADPOCKETITEMS(Engine&) {}
void UNLOADPOCKETITEMS(Engine&) {}

}  // namespace gorv
