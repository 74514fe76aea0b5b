// Failure reporting shared by every platform service.
//
// A platform operation that fails reports its numeric code here and then returns a neutral
// result, so the engine's caller simply goes on with its next step. The engine installs the
// hook (its error manager); a fatal code makes the hook throw gorv::ProgramEnd and never return.
#pragma once
#include <functional>
#include <string>

namespace gorv {

// Thrown to unwind to main (or a test harness) at one of the program's ends.
struct ProgramEnd {
  int exitCode = 0;
};

struct Failures {
  // Receives (code, location). Unset: failures are only counted (tests of a lone service).
  std::function<void(int code, int location)> hook;
  // The step the engine is at; set by the engine before a step that may fail.
  int location = 0;
  int lastCode = 0;
  int count = 0;

  // A code of 0 or below is raised as 5.
  void raise(int code);
};

}  // namespace gorv
