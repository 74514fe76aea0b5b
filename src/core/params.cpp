/*
 * Turns the command-line arguments into engine switches and reports which of the seven input
 * controls the metadata enabled, writing one log line per argument and one per control. Both
 * functions hold the engine's location with KeepLocation and mark each step with at(). They use
 * loop fields in e.sw (argumentIndex and argumentMatched, or controlIndex) and clear them after
 * the loop.
 */
#include "core/params.h"

#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/strings/strings.h"

namespace gorv {

using loc::step;

void READPARAMETERS(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::READPARAMETERS, 1));
  // With no arguments the function returns before step 3, so argumentIndex and argumentMatched are
  // left as they were found.
  if (e.p.args.empty()) return;

  for (size_t i = 0; i < e.p.args.size(); ++i) {
    // The index counts from 1: the third argument sets it to 3.
    e.sw.argumentIndex = float(i + 1);
    at(e, step(loc::READPARAMETERS, 21));
    e.sw.PARAMETER = e.p.args[i];

    // Matched upper-cased against the whole text, so "-lite" counts and "-LITE " does not.
    at(e, step(loc::READPARAMETERS, 22));
    const std::string u = strings::upper(e.sw.PARAMETER);
    // These are separate ifs, not else-ifs, but the texts differ, so at most one can match;
    // -UPDATE and -NOFX both set DISABLEFADE.
    if (u == "-LITE") {
      e.sw.LITELOAD = 1;
      e.settings.SOUNDMODE = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-UPDATE") {
      e.sw.UPDATEONLY = 1;
      e.sw.DISABLEFADE = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-DEVMODE") {
      e.meta.DEVMODE = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-CONSOLE") {
      e.meta.DISPLAYCONSOLE = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-ERASESAVE") {
      e.sw.ERASESAVEONLY = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-NOSAVE") {
      e.sw.NOSAVE = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-NOFX") {
      e.sw.DISABLEFADE = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-FIX") {
      e.sw.FIXGORV = 1;
      e.sw.argumentMatched = true;
    }
    if (u == "-SPEEDRUN") {
      e.sw.SPEEDRUN = 1;
      e.sw.argumentMatched = true;
    }

    at(e, step(loc::READPARAMETERS, 23));
    logEvent(e, e.sw.argumentMatched ? "PARAMETER LOADED:" : "INVALID PARAMETER:", e.sw.PARAMETER, 0);
    at(e, step(loc::READPARAMETERS, 24));
    // Cleared after each log line, so a match on one argument does not log the next one as loaded.
    e.sw.argumentMatched = false;
  }

  at(e, step(loc::READPARAMETERS, 3));
  e.sw.argumentIndex = 0;
  e.sw.argumentMatched = false;
}

void REPORTINPUTCONTROLS(Engine& e) {
  KeepLocation keep(e);
  struct Control {
    float Metadata::*sw;
    const char* name;
  };
  static constexpr Control kControls[] = {
      {&Metadata::UCONTROL, "up"},     {&Metadata::DCONTROL, "down"},
      {&Metadata::LCONTROL, "left"},   {&Metadata::RCONTROL, "right"},
      {&Metadata::SCONTROL, "select"}, {&Metadata::PCONTROL, "pocket"},
      {&Metadata::BCONTROL, "back"},
  };
  // k runs from 1 to 7, picks kControls[k - 1] and is passed to the log line as its number.
  for (int k = 1; k <= 7; ++k) {
    e.sw.controlIndex = float(k);
    at(e, step(loc::REPORTINPUTCONTROLS, 1));
    const Control& c = kControls[k - 1];
    // Only 1 counts as enabled.
    const bool enabled = e.meta.*c.sw == 1;
    logEvent(e, "INPUT CONRTOL:",
             std::string(c.name) + (enabled ? " control enabled" : " control disabled"), k);
  }
  e.sw.controlIndex = 0;
}

}  // namespace gorv
