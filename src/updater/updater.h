// The updater and repair tool.
#pragma once

namespace gorv {

struct Engine;

void CLEANUPDATERFILES(Engine& e);
void UPDATECHECK(Engine& e);

}  // namespace gorv
