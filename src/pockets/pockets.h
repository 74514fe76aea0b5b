// The pocket item catalogue.
#pragma once

namespace gorv {

struct Engine;

void LOADPOCKETITEMS(Engine& e);
void UNLOADPOCKETITEMS(Engine& e);

}  // namespace gorv
