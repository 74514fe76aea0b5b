// Placeholders until the developer prompt is built: it closes at once and no overlay is drawn.
#include "devconsole/prompt.h"

namespace gorv {

void RUNPROMPT(Engine&) {}
void DRAWHUD(Engine&) {}

}  // namespace gorv
