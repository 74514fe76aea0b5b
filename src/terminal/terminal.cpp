// Placeholders until the terminal is built: no image is loaded.
#include "terminal/terminal.h"

namespace gorv {

void LOADTERMINALITEMS(Engine&) {}
void UNLOADTERMINALITEMS(Engine&) {}

}  // namespace gorv
