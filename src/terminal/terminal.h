// The in-game terminal: its files and images, and its screen.
#pragma once
#include <string>

namespace gorv {

struct Engine;

// The terminal's request and state.
struct TerminalState {
  std::string RUNTERMINAL;  // the terminal's directory name (the request flag lives in ScriptState)
};

void LOADTERMINALITEMS(Engine& e);
void UNLOADTERMINALITEMS(Engine& e);
// Runs the terminal that a script asked for and returns when it is left.
void OPENTERMINAL(Engine& e);

}  // namespace gorv
