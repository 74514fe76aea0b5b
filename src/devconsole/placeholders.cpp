// Placeholders until the developer prompt is built: it closes at once, its
// `change` and `whatis` do nothing and no overlay is drawn.
#include "devconsole/prompt.h"

namespace gorv {

void RUNPROMPT(Engine&) {}
void PROMPTCHANGE(Engine&) {}
void PROMPTWHATIS(Engine&) {}
void DRAWHUD(Engine&) {}

}  // namespace gorv
