// The script runner: a run opens the script, steps it line by line until its end or a line of
// status 2, and ends by restoring the run state.
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/textfile.h"
#include "script/scan.h"
#include "script/script.h"
#include "script/slots.h"

namespace gorv {

namespace {

using loc::step;

// The end-of-file test of the run's file. Asked of a file that is not open (a missing script,
// a folder kind outside 1 to 3) it fails with the bad-file-number error and counts as the end.
bool endOfFile(Engine& e) {
  ScriptState& s = e.script;
  if (!s.file || !s.file->isOpen()) {
    e.p.fail.raise(error::FileNotOpen);
    return true;
  }
  return s.file->eof();
}

// An end of the program that unwinds through a run (a fatal error, the prompt's quit from a
// wait) leaves no open file and no running flag behind.
class RunGuard {
 public:
  explicit RunGuard(ScriptState& s) : s_(s) {}
  ~RunGuard() {
    if (!armed_) return;
    s_.file.reset();
    s_.SCRIPTRUN = 0;
    s_.runningKind = 0;
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  void release() { armed_ = false; }
 private:
  ScriptState& s_;
  bool armed_ = true;
};

void endRun(Engine& e) {
  ScriptState& s = e.script;
  at(e, step(loc::RUNSCRIPT, 61));
  s.file.reset();
  at(e, step(loc::RUNSCRIPT, 62));
  logEvent(e, "SCRIPT ENDED:", s.SCRIPTNAME, 0);
  at(e, step(loc::RUNSCRIPT, 63));
  if (s.speakerRestore) {
    s.SELECTOBJECT = s.speakerSaved;
    s.speakerRestore = false;
    s.speakerSaved.clear();
  }
  at(e, step(loc::RUNSCRIPT, 64));
  e.loop.CLEARSCREEN = 1;
  at(e, step(loc::RUNSCRIPT, 65));
  s.SCRIPTLINESTATUS = LineStatus::NotRecognised;
  s.SCRIPTRUN = 0;
  s.MAPSCRIPT = 0;
  s.runningKind = 0;
  s.SCRIPTLINE.number = 0;
  s.SCRIPTLINE.text.clear();
  // A trigger that is still stood in waits for the next collision pass to mark it again.
  at(e, step(loc::RUNSCRIPT, 66));
  eachSlot(e.world.MAPTRIGGERNO, [&](double slot) { return e.tables.TRIGGERA.set(e, slot, 0); });
}

}  // namespace

std::string scriptFolder(const Engine& e, float kind) {
  if (kind == 1) return e.meta.SCRIPTLOC + e.world.MAPDIR;
  if (kind == 2) return e.meta.SCRIPTLOC + "combine/";
  if (kind == 3) return e.meta.SCRIPTLOC + "image/";
  return {};
}

std::string scriptPath(const Engine& e, float kind, const std::string& name) {
  const std::string folder = scriptFolder(e, kind);
  return folder.empty() ? folder : files::pathInside(name, folder + name + ".gsx", files::Reach::Entry, &e.p.fail);
}

bool RUNSCRIPT(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::RUNSCRIPT, 1));
  if (s.file) {
    // One script at a time: its file stays open and is read line by line, so a nested run
    // would read on in the running script's file. The request is refused and the running
    // script keeps its name and folder kind, which its follow-ups are queued under.
    const std::string refused = s.SCRIPTNAME;
    s.SCRIPTNAME = s.OLDSCRIPT;
    s.MAPSCRIPT = s.runningKind;
    logEvent(e, "SCRIPT REFUSED:", refused, 0);
    return false;
  }
  s.SCRIPTRUN = 1;
  s.runningKind = s.MAPSCRIPT;
  s.file.emplace(e.p.fail);
  RunGuard guard(s);

  at(e, step(loc::RUNSCRIPT, 2));
  // A name that would leave its folder is a script that is not there.
  const std::string folder = scriptFolder(e, s.MAPSCRIPT);
  if (!folder.empty()) s.file->openInside(s.SCRIPTNAME, folder + s.SCRIPTNAME + ".gsx");

  at(e, step(loc::RUNSCRIPT, 3));
  s.OLDSCRIPT = s.SCRIPTNAME;
  if (s.TRIGGERSPOOFA == 1) s.TRIGGERSPOOFA = 0;  // any script that starts drops a queued one

  at(e, step(loc::RUNSCRIPT, 4));
  logEvent(e, "SCRIPT LAUNCHED:", s.SCRIPTNAME, 0);

  for (;;) {
    SCRIPTNEXTLINE(e);
    at(e, step(loc::RUNSCRIPT, 5));
    const bool atEnd = endOfFile(e);
    if (atEnd || s.SCRIPTLINESTATUS == LineStatus::DoneAndEnd) break;
  }

  endRun(e);
  guard.release();
  return true;
}

void SCRIPTNEXTLINE(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTNEXTLINE, 1));
  s.SCRIPTLINE.number += 1;

  at(e, step(loc::SCRIPTNEXTLINE, 2));
  if (s.file) {
    s.file->read(s.SCRIPTLINE.text);
  } else {
    s.SCRIPTLINE.text.clear();
    e.p.fail.raise(error::FileNotOpen);
  }

  at(e, step(loc::SCRIPTNEXTLINE, 3));
  scanScriptLine(e);

  at(e, step(loc::SCRIPTNEXTLINE, 4));
  if (const int row = chooseScriptCommand(s)) kScriptChain[size_t(row - 1)].run(e);

  at(e, step(loc::SCRIPTNEXTLINE, 5));
  if (s.SCRIPTLINESTATUS == LineStatus::Done || s.SCRIPTLINESTATUS == LineStatus::DoneAndEnd)
    logEvent(e, "SCRIPT LINE:", s.SCRIPTLINE.text, s.SCRIPTLINE.number);
  else if (!s.SCRIPTLINE.text.empty())
    logEvent(e, "INVALID SCRIPT LINE:", s.SCRIPTLINE.text, s.SCRIPTLINE.number);
  else
    logEvent(e, "BLANK SCRIPT LINE:", "LINE:", s.SCRIPTLINE.number);

  at(e, step(loc::SCRIPTNEXTLINE, 6));
  if (s.SCRIPTLINESTATUS == LineStatus::Done) s.SCRIPTLINESTATUS = LineStatus::NotRecognised;

  at(e, step(loc::SCRIPTNEXTLINE, 7));
  clearScriptLine(e);
}

}  // namespace gorv
