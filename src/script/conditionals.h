// The conditionals' test routines. Each reads its operand variable and writes its result
// (ScriptState); the conditional lines and `script` themselves are chain commands
// (script/commands.h).
//
// The script language has no branches inside a file: a true conditional ends the script and
// queues the follow-up named after the running script with the conditional's suffix
// ("-ifpocket", ...), in the running script's folder; a false one lets the script go on.
#pragma once

namespace gorv {

struct Engine;

// IFCURRENCYRESULT = 1 when CURRENCY >= IFCURRENCYAMOUNT, else 0.
void TESTIFCURRENCY(Engine& e);
// The state (POCKETITEM) of the item named IFPOCKET (text) into IFPOCKET (number); an item the
// pocket list does not hold logs "INVALID ITEM:" and leaves the result 0.
void TESTIFPOCKET(Engine& e);
// The same for IFGONE.
void TESTIFGONE(Engine& e);
// IFHOLDING (number) = 1 when IFHOLDING (text) is the item in hand: TERMINALHOLD while a
// terminal runs, else CURRENTPOCKETSHORT. Never sets it to 0 (the caller clears it first).
void TESTIFHOLDING(Engine& e);
// IFMODEL (number) = 1 when IFMODEL (text) equals MPLAYERMODEL, else 0.
void TESTIFMODEL(Engine& e);
// IFMAPNORESULT = 1 when IFMAPNO equals MAPNO, else 0.
void TESTIFMAPNO(Engine& e);

}  // namespace gorv
