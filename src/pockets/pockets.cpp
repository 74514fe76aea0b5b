// Placeholders until the pockets are built: no item is loaded and the pocket screen returns
// at once.
#include "pockets/pockets.h"

namespace gorv {

void LOADPOCKETITEMS(Engine&) {}
void UNLOADPOCKETITEMS(Engine&) {}
void OPENPOCKETS(Engine&) {}

}  // namespace gorv
