// The keyword scan and the priority chain of script lines, and the argument forms the commands
// cut from a line.
//
// Keywords match anywhere in a line (a plain byte search, case counts, a blank in a keyword must
// be there), so one line often holds several; the fixed order of the chain decides which
// command runs: "say " beats everything, row 17 leaves an `ifcheckpoint` line to row 18, row 4
// leaves a music control line to row 36, and so on.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/script.h"

namespace gorv {

struct Engine;

struct ScriptKeyword {
  const char* text;
  int16_t ScriptState::*hit;
};

// The 80 keywords in scan order. The character scan runs after the 25th (" player "), the
// object scan after the 71st (" object ").
extern const std::array<ScriptKeyword, 80> kScriptKeywords;
constexpr int kCharacterScanAfter = 25;
constexpr int kObjectScanAfter = 71;

// One row of the chain: the command runs when `when` or `orWhen` is hit and `unless` is not.
struct ScriptChainRow {
  const char* command;
  int16_t ScriptState::*when;
  int16_t ScriptState::*orWhen;   // nullptr: no second keyword
  int16_t ScriptState::*unless;   // nullptr: no exclusion
  void (*run)(Engine&);
};

extern const std::array<ScriptChainRow, 44> kScriptChain;

// The position (from 1) of the first occurrence of `what` in `line`; 0 when absent or when
// the line is empty (an empty `what` is found at 1 in any other line). Positions are 16-bit:
// one beyond 32767 raises error 6 ("OVERFLOW") and gives 0.
int16_t scriptPosition(Engine& e, std::string_view line, std::string_view what);

// Fills every keyword hit and FINDPLAYER(1 to MAPPLAYERNO), FINDOBJECT(1 to MAPOBJECTNO) (slot 1
// always) for the line in SCRIPTLINE.
void scanScriptLine(Engine& e);

// The chain row (1 to 44) whose condition holds first for the current hits; 0 for none.
int chooseScriptCommand(const ScriptState& s);

// Clears every keyword hit, FINDPLAYER(1 to TOTALPLAYERS), FINDOBJECT(1 to TOTALOBJECTS) and
// the per-line scratch.
void clearScriptLine(Engine& e);

// The argument forms.
// The line up to its first blank.
std::string firstWord(const std::string& line);
// The line from its first blank to its end, leading blanks removed; without a blank, the
// whole line. Nothing else is trimmed and letter case is kept.
std::string argumentText(const std::string& line);
// The last `n` characters of the line: none below 1, the whole line beyond its length.
std::string lastCharacters(const std::string& line, double n);
// The number a text begins with (text-to-number: blanks and tabs skipped anywhere, sign,
// digits, point, exponent, &H &O &B; 0 when it begins with none), as a 32-bit float; a value
// beyond the float range raises error 6 and gives 0.
float numberValue(Engine& e, const std::string& text);
// The number the argument text begins with, as numberValue reads it.
float numberArgument(Engine& e, const std::string& line);

}  // namespace gorv
