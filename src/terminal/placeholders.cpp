// Placeholders until the terminal is built: no image is loaded and no terminal opens.
#include "terminal/terminal.h"

namespace gorv {

void LOADTERMINALITEMS(Engine&) {}
void UNLOADTERMINALITEMS(Engine&) {}
void OPENTERMINAL(Engine&) {}

}  // namespace gorv
