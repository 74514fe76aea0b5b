// The error manager: every failing step reaches it with a code.
#pragma once
#include <string>
#include <string_view>

#include "platform/errorcodes.h"

namespace gorv {

struct Engine;

// Raises one of the engine's own codes (or any code) as a failing step: recoverable codes are
// logged and return; fatal ones print the report and never return. A code of 0 or below is
// raised as 5. `path`: the file or folder the failure is about (a missing one), if any;
// `what`: what happened to it, when the code does not say it (a file taken as missing).
void RAISE(Engine& e, error::Code code, std::string_view path = {}, std::string_view what = {});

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

// What standard error says of a failure, besides the report and the log, so that a game maker
// sees which file is wrong: for a failure about a file (any failure raised with a path) "missing
// (error CODE)" when it is not there, else what happened to it, as the raiser said it or as the
// code's description ("ends before its item 14 (error 62)", "DISK FULL (error 61)"), written
// after "gorv: PATH: " once a run; for a fatal failure about no file "DESCRIPTION (error CODE)".
// Empty for a recoverable failure about no file, which only the log tells.
std::string failureText(int code, bool fatal, const std::string& path, const std::string& what);

// The description of a recoverable code, or nullptr when the code is fatal.
const char* recoverableDescription(int code);
// The description of a fatal code ("UNKNOWN ERROR" for a code in neither table).
const char* fatalDescription(int code);

}  // namespace gorv
