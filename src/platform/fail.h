// Failure reporting shared by every platform service.
//
// A platform operation that fails reports its numeric code here and then returns a neutral
// result, so the engine's caller simply goes on with its next step. The engine installs the
// hook (its error manager); a fatal code makes the hook throw gorv::ProgramEnd and never return.
//
// Besides the log, standard error tells the game maker which file went wrong: the lines go
// through tellFile and tell, which keep them short and keep a failure that repeats every frame
// from flooding the terminal.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/errorcodes.h"
#include "platform/files/infile.h"

namespace gorv {

// Thrown to unwind to main (or a test harness) at one of the program's ends.
struct ProgramEnd {
  int exitCode = 0;
};

// A path as standard error shows it: "/" between the parts, no doubled or "." parts, a control
// character as "?"; a name longer than kShownNameLength characters (one read from a broken file
// can be megabytes long) as its first and last kShownNameLength / 2, "..." between them.
constexpr size_t kShownNameLength = 200;
std::string shownPath(std::string_view path);

struct Failures {
  // Receives (code, location). Unset: failures are only counted (tests of a lone service).
  std::function<void(int code, int location)> hook;
  // The step the engine is at; set by the engine before a step that may fail.
  int location = 0;
  int lastCode = 0;
  int count = 0;
  // The file or folder the failure being handled is about (the path that could not be opened,
  // the file found missing), for the hook to name, and what happened to it when the code alone
  // does not say ("ends before its item 14"); both empty when it is about no file. Set for the
  // hook's call only.
  std::string path;
  std::string what;

  // A code of 0 or below is raised as 5. `path`: the file or folder the failure is about;
  // `what`: what happened to it, when the code's description does not say it.
  void raise(error::Code code, std::string_view path = {}, std::string_view what = {});

  // One line on standard error about the file at `path`: "gorv: PATH: WHAT". Each distinct
  // line is written once a run, so a file that fails every frame is named once.
  void tellFile(std::string_view path, std::string_view what);
  // One line on standard error about no file: "gorv: MESSAGE". Each distinct message is written
  // at most kTellRepeats times a run; the next repeat writes one line saying that further
  // repeats are not shown.
  static constexpr int kTellRepeats = 3;
  void tell(std::string_view message);
  // After this many distinct lines, one line says that further lines are not shown.
  static constexpr size_t kToldLines = 1000;
  // Where the lines go; unset: standard error.
  std::function<void(const std::string& line)> lineSink;

  // An image, a sound or a font that a load could not take is no failure until it is used, but
  // a game maker wants to know: names the file, as the read's refusal says ("not a regular
  // file, taken as missing" for a folder, FIFO, socket or device), as "missing" when nothing at
  // all stands at `path` (not even a broken link), else as `what` ("cannot be read as a
  // picture").
  void loadFailed(const std::string& path, std::string_view what, files::Refusal refused);
  // A path built from a name that leads out of its folder: never tried, taken as missing. It
  // is named as the data built it, so that its ".." or absolute part shows.
  void refused(const std::string& path);

 private:
  // Writes `line` unless it was written `limit` times already. `name`: the whole name the line
  // shows cut short, if any, so that lines about two names that differ only in the middle the
  // cut leaves out are each written.
  void writeLine(const std::string& line, int limit, std::string_view name = {});
  // Each line written (with a digest of the whole name it cut short), and how often.
  std::map<std::string, int, std::less<>> told_;
};

}  // namespace gorv
