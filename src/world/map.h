// Maps: background frames, objects, characters and triggers.
#pragma once

namespace gorv {

struct Engine;

void LOADMAP(Engine& e);
void UNLOADMAP(Engine& e);
void UNLOADMAPOBJECTS(Engine& e);

}  // namespace gorv
