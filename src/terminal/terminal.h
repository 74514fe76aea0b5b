// The in-game terminal's images.
#pragma once

namespace gorv {

struct Engine;

void LOADTERMINALITEMS(Engine& e);
void UNLOADTERMINALITEMS(Engine& e);

}  // namespace gorv
