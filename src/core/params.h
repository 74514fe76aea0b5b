// The command-line parameters and the input-control report of the start-up.
#pragma once

namespace gorv {

struct Engine;

// Turns the arguments into switches; logs one line per argument.
void READPARAMETERS(Engine& e);
// Logs whether the metadata enabled each of the seven input controls.
void REPORTINPUTCONTROLS(Engine& e);

}  // namespace gorv
