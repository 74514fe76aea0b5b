// The updater and repair tool.
#pragma once

namespace gorv {

struct Engine;

// The updater's state.
struct UpdaterState {};

void CLEANUPDATERFILES(Engine& e);
void UPDATECHECK(Engine& e);

}  // namespace gorv
