// Placeholders of the menus' routines that are not built yet: none remain.
#include "menus/menu.h"

namespace gorv {}  // namespace gorv
