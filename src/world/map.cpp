// Placeholders until the maps are built: no map is loaded.
#include "world/map.h"

namespace gorv {

void LOADMAP(Engine&) {}
void UNLOADMAP(Engine&) {}
void UNLOADMAPOBJECTS(Engine&) {}

}  // namespace gorv
