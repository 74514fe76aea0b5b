// Failure reporting shared by every platform service.
//
// A platform operation that fails reports its numeric code here and then returns a neutral
// result, so the engine's caller simply goes on with its next step. The engine installs the
// hook (its error manager); a fatal code makes the hook throw gorv::ProgramEnd and never return.
#pragma once
#include <functional>
#include <string>
#include <string_view>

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
  // The file or folder the failure being handled is about (the path that could not be opened,
  // the file found missing), for the hook to name; empty when it is about none. Set for the
  // hook's call only.
  std::string path;

  // A code of 0 or below is raised as 5. `path`: the file or folder the failure is about.
  void raise(int code, std::string_view path = {});

  // Told when a load finds nothing at all at its path: an image, a sound or a font that is
  // missing is no failure until it is used, but a game maker wants to know. Unset: not told.
  // `outside`: the path was never tried, since the name it was built from leads out of its
  // folder; the engine treats it as missing all the same.
  std::function<void(const std::string& path, bool outside)> missingHook;
  // Tells the hook when nothing at all stands at `path` (not even a broken link); a load that
  // failed on a file that is there is no missing file.
  void missingIfAbsent(const std::string& path);
  void refused(const std::string& path) {
    if (missingHook) missingHook(path, true);
  }
};

}  // namespace gorv
