// The main player and the map's characters.
#pragma once

namespace gorv {

struct Engine;

void LOADMAINPLAYER(Engine& e);
void UNLOADMAINPLAYER(Engine& e);
void UNLOADMAPPLAYERS(Engine& e);

}  // namespace gorv
