// The pocket item catalogue.
#pragma once

namespace gorv {

struct Engine;

void LOADPOCKETITEMS(Engine& e);
void UNLOADPOCKETITEMS(Engine& e);
// The pocket screen, opened by "I" during play; returns when it is closed.
void OPENPOCKETS(Engine& e);

}  // namespace gorv
