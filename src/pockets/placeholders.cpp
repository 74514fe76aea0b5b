// Placeholders until the pockets are built: no item is loaded, nothing changes hands and the
// pocket screen returns at once.
#include "pockets/pockets.h"

namespace gorv {

void LOADPOCKETITEMS(Engine&) {}
void UNLOADPOCKETITEMS(Engine&) {}
void GIVEPOCKETITEM(Engine&) {}
void TAKEPOCKETITEM(Engine&) {}
void MARKPOCKETITEMGONE(Engine&) {}
void ADDCURRENCY(Engine&) {}
void REMOVECURRENCY(Engine&) {}
void OPENPOCKETS(Engine&) {}

}  // namespace gorv
