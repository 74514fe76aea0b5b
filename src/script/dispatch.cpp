#include "script/dispatch.h"

#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/paths.h"
#include "script/script.h"
#include "script/slots.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;

}  // namespace

void RUNTRIGGERSCRIPTS(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;

  at(e, step(loc::RUNTRIGGERSCRIPTS, 1));
  if (s.TRIGGERSPOOFA == 1) {
    s.SCRIPTNAME = s.TRIGGERSPOOFNAME;
    s.MAPSCRIPT = s.NEXTMAPSCRIPT;
    s.NEXTMAPSCRIPT = 0;
    // A follow-up is not looked for first: a missing one runs as one blank line.
    if (s.SCRIPTNAME != s.OLDSCRIPT) {
      logEvent(e, "SPOOF TRIGGER ACTIVE:", s.TRIGGERSPOOFNAME, 0);
      RUNSCRIPT(e);
    } else {
      s.TRIGGERSPOOFA = 0;  // a script cannot queue itself
    }
    // A `script` request is served once; a conditional's branch may queue the next branch.
    at(e, step(loc::RUNTRIGGERSCRIPTS, 14));
    if (s.SPOOFKIND == 1) s.TRIGGERSPOOFA = 0;
    else if (s.SPOOFKIND != 2) s.TRIGGERSPOOFA = 1;
    s.SPOOFKIND = 0;
  }

  at(e, step(loc::RUNTRIGGERSCRIPTS, 2));
  if (e.world.MAPTRIGGERNO == 0) return;

  // The bound is taken once, as the scan starts. A run clears every mark of the (possibly
  // new) map, so at most one trigger script runs per call.
  eachSlot(e.world.MAPTRIGGERNO, [&](double slot) {
    at(e, step(loc::RUNTRIGGERSCRIPTS, 3));
    const int16_t* mark = e.tables.TRIGGERA.at(e, slot);
    if (!mark) return false;
    if (*mark == 1) {
      at(e, step(loc::RUNTRIGGERSCRIPTS, 31));
      s.SCRIPTNAME = e.tables.TRIGGERNAME.get(e, slot);
      at(e, step(loc::RUNTRIGGERSCRIPTS, 32));
      if (std::string why; files::fileToRead(scriptPath(e, 1, s.SCRIPTNAME), &why)) {
        s.MAPSCRIPT = 1;
        RUNSCRIPT(e);
      } else {
        RAISE(e, error::MissingScript, scriptPath(e, 1, s.SCRIPTNAME), why);
      }
      at(e, step(loc::RUNTRIGGERSCRIPTS, 33));
      e.tables.TRIGGERA.set(e, slot, 0);
    }
    return true;
  });
}

void INTERACTOBJECT(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::INTERACTOBJECT, 1));
  if (s.SELECTOBJECT.empty()) return;
  at(e, step(loc::INTERACTOBJECT, 2));
  s.SCRIPTNAME = strings::lower(s.SELECTOBJECT);
  at(e, step(loc::INTERACTOBJECT, 3));
  std::string why;
  if (files::fileToRead(scriptPath(e, 1, s.SCRIPTNAME), &why)) {
    s.MAPSCRIPT = 1;
    RUNSCRIPT(e);
  } else if (s.SELECTOBJECT != "[COLLISIONONLY]") {
    at(e, step(loc::INTERACTOBJECT, 4));
    RAISE(e, error::MissingScript, scriptPath(e, 1, s.SCRIPTNAME), why);
  }
  at(e, step(loc::INTERACTOBJECT, 5));
  e.loop.CLEARSCREEN = 1;
}

}  // namespace gorv
