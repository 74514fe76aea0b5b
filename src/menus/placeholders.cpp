// Placeholder until the menus are built: the title menu returns at once, as if "playgame"
// had been chosen.
#include "menus/menu.h"

namespace gorv {

void SHOWMENU(Engine&) {}

}  // namespace gorv
