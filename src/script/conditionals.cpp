// The eight conditionals and the `script` command: the rows of the chain that end the script and
// queue a follow-up for the trigger dispatch.
#include "script/conditionals.h"

#include <string>
#include <type_traits>
#include <utility>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/textfile.h"
#include "script/commands.h"
#include "script/scan.h"

namespace gorv {

namespace {

using loc::step;

// Queues a follow-up in the running script's folder. A later request overwrites an earlier
// one: the queue holds one script.
void queueFollowUp(ScriptState& s, std::string name, float kind) {
  s.TRIGGERSPOOFA = 1;
  s.NEXTMAPSCRIPT = s.MAPSCRIPT;
  s.TRIGGERSPOOFNAME = std::move(name);
  s.SPOOFKIND = kind;
}

// A conditional line is always understood; a true one also ends the script and queues the
// running script's name followed by the suffix.
void settle(ScriptState& s, bool holds, const char* suffix) {
  s.SCRIPTLINESTATUS = LineStatus::Done;
  if (!holds) return;
  s.SCRIPTLINESTATUS = LineStatus::DoneAndEnd;
  queueFollowUp(s, s.SCRIPTNAME + suffix, 2);
}

// The state of a pocket item by its key: its position in the pocket list is its slot. An item
// the list does not hold logs "INVALID ITEM:" and gives 0, as does a slot beyond the loaded
// catalogue (POCKETNOS; slot 1 always counts).
float itemState(Engine& e, const std::string& name, loc::Routine routine) {
  ScriptState& s = e.script;
  at(e, step(routine, 1));
  double count = 0;
  {
    files::Reader list(e.p.fail);
    list.open(e.meta.POCKETLOC + "pocketfiles.ddf");
    do {
      count += 1;
      list.read(s.POCKETFILE);
    } while (s.POCKETFILE != name && !list.eof());
  }
  at(e, step(routine, 2));
  if (s.POCKETFILE != name) {
    logEvent(e, "INVALID ITEM:", name, 0);
    return 0;
  }
  at(e, step(routine, 3));
  if (count == 1 || count <= s.POCKETNOS) return float(e.tables.POCKETITEM.get(e, count));
  return 0;
}

// The checkpoint test: 1 when the checkpoint numbered by the line is on. A number outside the
// table raises error 9 and the test is false.
void testCheckpoint(Engine& e) {
  ScriptState& s = e.script;
  if (const int16_t* flag = e.tables.CHECKPOINT.at(e, s.number); flag && *flag == 1) s.IFCHECKPOINTRESULT = 1;
}

bool isOne(float result) { return result == 1; }
bool carriedOrGone(float state) { return state == 1 || state == 2; }
bool goneForGood(float state) { return state == 2; }

// The shape of the conditionals: the line's argument into the operand (a text or a number), the
// result cleared, the test run, and the line settled by whether the result holds.
template <class Operand>
void conditional(Engine& e, Operand& operand, float& result, void (*test)(Engine&), bool (*holds)(float),
                 const char* suffix) {
  ScriptState& s = e.script;
  if constexpr (std::is_same_v<Operand, std::string>) operand = argumentText(s.SCRIPTLINE.text);
  else operand = numberArgument(e, s.SCRIPTLINE.text);
  result = 0;
  test(e);
  settle(s, holds(result), suffix);
}

}  // namespace

void TESTIFCURRENCY(Engine& e) {
  ScriptState& s = e.script;
  s.IFCURRENCYRESULT = e.pockets.CURRENCY >= s.IFCURRENCYAMOUNT ? 1 : 0;
}

void TESTIFPOCKET(Engine& e) {
  KeepLocation keep(e);
  e.script.IFPOCKET.number = itemState(e, e.script.IFPOCKET.text, loc::TESTIFPOCKET);
}

void TESTIFGONE(Engine& e) {
  KeepLocation keep(e);
  e.script.IFGONE.number = itemState(e, e.script.IFGONE.text, loc::TESTIFGONE);
}

void TESTIFHOLDING(Engine& e) {
  ScriptState& s = e.script;
  const std::string& inHand = s.terminalRequested ? s.TERMINALHOLD : s.CURRENTPOCKETSHORT;
  if (s.IFHOLDING.text == inHand) s.IFHOLDING.number = 1;
}

void TESTIFMODEL(Engine& e) {
  ScriptState& s = e.script;
  s.IFMODEL.number = s.IFMODEL.text == e.world.MPLAYERMODEL ? 1 : 0;
}

void TESTIFMAPNO(Engine& e) {
  ScriptState& s = e.script;
  s.IFMAPNORESULT = s.IFMAPNO == e.world.MAPNO ? 1 : 0;
}

void scriptIfCheckpoint(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.number, s.IFCHECKPOINTRESULT, testCheckpoint, isOne, "-ifcheckpoint");
}

void scriptIfCurrency(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.IFCURRENCYAMOUNT, s.IFCURRENCYRESULT, TESTIFCURRENCY, isOne, "-ifcurrency");
}

void scriptIfDirection(Engine& e) {
  ScriptState& s = e.script;
  s.number = numberArgument(e, s.SCRIPTLINE.text);
  settle(s, e.world.DIRECTION == s.number, "-ifdirection");
}

void scriptIfPocket(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.IFPOCKET.text, s.IFPOCKET.number, TESTIFPOCKET, carriedOrGone, "-ifpocket");
}

void scriptIfHolding(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.IFHOLDING.text, s.IFHOLDING.number, TESTIFHOLDING, isOne, "-ifholding");
}

void scriptIfModel(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.IFMODEL.text, s.IFMODEL.number, TESTIFMODEL, isOne, "-ifmodel");
}

void scriptIfMapNo(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.IFMAPNO, s.IFMAPNORESULT, TESTIFMAPNO, isOne, "-ifmapno");
}

void scriptIfGone(Engine& e) {
  ScriptState& s = e.script;
  conditional(e, s.IFGONE.text, s.IFGONE.number, TESTIFGONE, goneForGood, "-ifgone");
}

void scriptScript(Engine& e) {
  ScriptState& s = e.script;
  s.argument = argumentText(s.SCRIPTLINE.text);
  s.SCRIPTLINESTATUS = LineStatus::DoneAndEnd;
  queueFollowUp(s, s.argument, 1);
}

}  // namespace gorv
