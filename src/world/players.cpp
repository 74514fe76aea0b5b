// Placeholders until the characters are built: no model or character is loaded.
#include "world/players.h"

namespace gorv {

void LOADMAINPLAYER(Engine&) {}
void UNLOADMAINPLAYER(Engine&) {}
void UNLOADMAPPLAYERS(Engine&) {}

}  // namespace gorv
