// The developer prompt and the debug overlays.
#pragma once
#include <string>

namespace gorv {

struct Engine;

// The developer prompt's state.
struct PromptState {
  float PROMPTQUIT = 0;       // the prompt's `system` command ends the run
  std::string VALUE;          // the prompt's argument ("now", "hang", ...)
};

// Opens the developer prompt (developer mode, "\" or "/" during play) and returns when an empty
// line closes it.
void RUNPROMPT(Engine& e);

// The prompt's `change` and `whatis` commands: act on ACTION and VALUE, set PROMPTRESULT.
void PROMPTCHANGE(Engine& e);
void PROMPTWHATIS(Engine& e);

// Prints the rows of the current debug overlay mode at the top left of the frame.
void DRAWHUD(Engine& e);

}  // namespace gorv
