// Placeholder until the developer prompt is built: it closes at once.
#include "devconsole/prompt.h"

namespace gorv {

void RUNPROMPT(Engine&) {}

}  // namespace gorv
