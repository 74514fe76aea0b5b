// The developer prompt.
#pragma once

namespace gorv {

struct Engine;

// Opens the developer prompt (developer mode, "\" or "/" during play) and returns when an empty
// line closes it.
void RUNPROMPT(Engine& e);

}  // namespace gorv
