// The error manager: every failing step reaches it with a code.
#pragma once
#include <string>
#include <string_view>

namespace gorv {

struct Engine;

// Raises one of the engine's own codes (or any code) as a failing step: recoverable codes are
// logged and return; fatal ones print the report and never return. A code of 0 or below is
// raised as 5. `path`: the file or folder the failure is about (a missing one), if any.
void RAISE(Engine& e, int code, std::string_view path = {});

// Stores the result of a step of 32-bit arithmetic. A result beyond the 32-bit range (an
// infinity, or no number at all) is the overflow error 6, as a number item beyond the range
// is: the step fails, `var` keeps its value and false is returned. Values the engine writes to
// its files (the save's, the log's) are stored this way wherever a sum can grow without bound.
bool storeFinite(Engine& e, float& var, float result);

// Installs the engine's failure handling as the platform's failure hook: ERRORMANAGER, or
// SUPERGURU while a fatal report is being produced.
void ARMERRORMANAGER(Engine& e);

// Handles one failure. Recoverable: describes it, writes the error line and returns, and the
// failing routine goes on with its next step. Fatal: the report, then the end after a key.
void ERRORMANAGER(Engine& e, int code, int location);

// The second-level report for a failure during the fatal report. Never returns.
[[noreturn]] void SUPERGURU(Engine& e, int code, int location);

// The line that standard error gets, besides the report and the log, for a fatal failure and
// for a missing file or folder during the start-up, so that a game maker sees which file is
// wrong: "gorv: PATH: missing (error CODE)" for a missing file or folder, "gorv: PATH:
// DESCRIPTION (error CODE)" for another failure about a file, "gorv: DESCRIPTION (error
// CODE)" for one about none, and "gorv: PATH: missing" (code 0) for an image, sound or font
// that a load found missing, which raises no error. With `outside` (code 0), a name that the
// containment rule refused: "gorv: PATH: leads outside its folder, taken as missing". Empty when
// the failure gets no line.
std::string standardErrorLine(int code, bool fatal, bool startingUp, const std::string& path, bool outside = false);

// The description of a recoverable code, or nullptr when the code is fatal.
const char* recoverableDescription(int code);
// The description of a fatal code ("UNKNOWN ERROR" for a code in neither table).
const char* fatalDescription(int code);

}  // namespace gorv
