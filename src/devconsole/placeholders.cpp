// Placeholders until the developer prompt is built: it closes at once, its
// `change` and `whatis` do nothing and no overlay is drawn.
#include "devconsole/prompt.h"

namespace gorv {


}  // namespace gorv
