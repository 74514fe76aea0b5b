/*
 * Turns one script line into flags and then into a command. scanScriptLine stores, for each
 * keyword, the 1-based position of its first occurrence, or 0 if it is absent, in a ScriptState
 * field. In the same pass it marks which map characters and objects the line names in the
 * FINDPLAYER and FINDOBJECT tables. chooseScriptCommand reads those fields to pick a chain row,
 * and clearScriptLine zeroes them and the per-line values before the next line is scanned. The
 * other helpers cut the first word, the argument, a tail or a number out of the line text.
 */
#include "script/scan.h"

#include <cmath>
#include <limits>

#include "core/engine.h"
#include "core/errors.h"
#include "script/commands.h"
#include "script/slots.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using S = ScriptState;

// Positions are 16-bit engine integers.
constexpr size_t kMaxPosition = 32767;

}  // namespace

// Matching is a plain substring search, so a short entry also hits inside longer words: "on" is
// found in "control" and "collision", "in" in "mainplayer", and "-" anywhere on the line. Entries
// padded with blanks only hit where the word stands between blanks or at a word boundary. The
// order matters for the two name scans that run after entries kCharacterScanAfter and
// kObjectScanAfter.
const std::array<ScriptKeyword, 80> kScriptKeywords = {{
    {"fade", &S::FINDFADE},
    {"wait", &S::FINDWAIT},
    {"map ", &S::FINDMAP},
    {"warp", &S::FINDWARP},
    {"mainplayer", &S::FINDMAINPLAYER},
    {" x ", &S::FINDX},
    {" y ", &S::FINDY},
    {"in", &S::FINDIN},
    {"out", &S::FINDOUT},
    {"direction", &S::FINDDIRECTION},
    {"move", &S::FINDMOVE},
    {"model", &S::FINDMODEL},
    {"on", &S::FINDON},
    {"off", &S::FINDOFF},
    {"collision", &S::FINDCOLLISION},
    {"script", &S::FINDSCRIPT},
    {"music", &S::FINDMUSIC},
    {"control ", &S::FINDCONTROL},
    {" play", &S::FINDPLAY},
    {" stop", &S::FINDSTOP},
    {" file ", &S::FINDFILE},
    {" pause", &S::FINDPAUSE},
    {"sfx", &S::FINDSFX},
    {"halt", &S::FINDHALT},
    {" player ", &S::FINDPLAYER},
    {"pilot ", &S::FINDPILOT},
    {"dim ", &S::FINDDIM},
    {"give ", &S::FINDGIVE},
    {"take ", &S::FINDTAKE},
    {"say ", &S::FINDSAY},
    {"speaker ", &S::FINDSPEAKER},
    {"clear", &S::FINDCLEAR},
    {"effects ", &S::FINDEFFECTS},
    {"ifpocket ", &S::FINDIFPOCKET},
    {"terminal ", &S::FINDTERMINAL},
    {"givecurrency ", &S::FINDGIVECURRENCY},
    {"takecurrency ", &S::FINDTAKECURRENCY},
    {"ifholding ", &S::FINDIFHOLDING},
    {"ifcurrency ", &S::FINDIFCURRENCY},
    {"markgone ", &S::FINDMARKGONE},
    {"loading", &S::FINDLOADING},
    {"mapeffect ", &S::FINDMAPEFFECT},
    {"dark", &S::FINDDARK},
    {"rain", &S::FINDRAIN},
    {"storm", &S::FINDSTORM},
    {"torch", &S::FINDTORCH},
    {"sunsetleft", &S::FINDSUNSETLEFT},
    {"sunsetright", &S::FINDSUNSETRIGHT},
    {"sunsetdown", &S::FINDSUNSETDOWN},
    {"sunsetup", &S::FINDSUNSETUP},
    {"animate ", &S::FINDANIMATE},
    {"savegame", &S::FINDSAVEGAME},
    {"ifgone ", &S::FINDIFGONE},
    {"sprint ", &S::FINDSPRINT},
    {"showimage ", &S::FINDSHOWIMAGE},
    {"slowfade ", &S::FINDSLOWFADE},
    {"silenttake ", &S::FINDSILENTTAKE},
    {"silentgive ", &S::FINDSILENTGIVE},
    {"silentgivecurrency ", &S::FINDSILENTGIVECURRENCY},
    {"silenttakecurrency ", &S::FINDSILENTTAKECURRENCY},
    {"ifmapno ", &S::FINDIFMAPNO},
    {"ifmodel ", &S::FINDIFMODEL},
    {"faceplayer", &S::FINDFACEPLAYER},
    {"back", &S::FINDBACK},
    {"run ", &S::FINDRUN},
    {"-", &S::FINDMINUS},
    {"ifdirection ", &S::FINDIFDIRECTION},
    {"carryvalues", &S::FINDCARRYVALUES},
    {" pitchblack", &S::FINDPITCHBLACK},
    {"loadgame", &S::FINDLOADGAME},
    {" object ", &S::FINDOBJECT},
    {"checkpoint ", &S::FINDCHECKPOINT},
    {"ifcheckpoint ", &S::FINDIFCHECKPOINT},
    {" pockets ", &S::FINDPOCKETS},
    {" up ", &S::FINDUP},
    {" down ", &S::FINDDOWN},
    {" left ", &S::FINDLEFT},
    {" right ", &S::FINDRIGHT},
    {" select ", &S::FINDSELECT},
    {"complete speedrun", &S::FINDCOMPLETESPEEDRUN},
}};

// The order is the priority: the first row whose keyword hit wins. For example, "ifcheckpoint 3"
// also sets FINDCHECKPOINT through "checkpoint ", but that row is skipped because FINDIFCHECKPOINT
// is set, so the "ifcheckpoint" row is taken. The third column lets a second keyword pick the same
// row, so `sprint` lines reach scriptMove.
const std::array<ScriptChainRow, 44> kScriptChain = {{
    {"say", &S::FINDSAY, nullptr, nullptr, scriptSay},
    {"complete speedrun", &S::FINDCOMPLETESPEEDRUN, nullptr, nullptr, scriptCompleteSpeedrun},
    {"carryvalues", &S::FINDCARRYVALUES, nullptr, nullptr, scriptCarryValues},
    {"control", &S::FINDCONTROL, nullptr, &S::FINDMUSIC, scriptControl},
    {"run", &S::FINDRUN, nullptr, nullptr, scriptRun},
    {"pilot", &S::FINDPILOT, nullptr, nullptr, scriptPilot},
    {"savegame", &S::FINDSAVEGAME, nullptr, nullptr, scriptSaveGame},
    {"loadgame", &S::FINDLOADGAME, nullptr, nullptr, scriptLoadGame},
    {"mapeffect", &S::FINDMAPEFFECT, nullptr, nullptr, scriptMapEffect},
    {"givecurrency", &S::FINDGIVECURRENCY, &S::FINDSILENTGIVECURRENCY, nullptr, scriptGiveCurrency},
    {"takecurrency", &S::FINDTAKECURRENCY, &S::FINDSILENTTAKECURRENCY, nullptr, scriptTakeCurrency},
    {"sfx", &S::FINDSFX, nullptr, nullptr, scriptSfx},
    {"effects", &S::FINDEFFECTS, nullptr, nullptr, scriptEffects},
    {"clear", &S::FINDCLEAR, nullptr, nullptr, scriptClear},
    {"loading", &S::FINDLOADING, nullptr, nullptr, scriptLoading},
    {"speaker", &S::FINDSPEAKER, nullptr, nullptr, scriptSpeaker},
    {"checkpoint", &S::FINDCHECKPOINT, nullptr, &S::FINDIFCHECKPOINT, scriptCheckpoint},
    {"ifcheckpoint", &S::FINDIFCHECKPOINT, nullptr, nullptr, scriptIfCheckpoint},
    {"ifcurrency", &S::FINDIFCURRENCY, nullptr, nullptr, scriptIfCurrency},
    {"ifdirection", &S::FINDIFDIRECTION, nullptr, nullptr, scriptIfDirection},
    {"ifpocket", &S::FINDIFPOCKET, nullptr, nullptr, scriptIfPocket},
    {"ifholding", &S::FINDIFHOLDING, nullptr, nullptr, scriptIfHolding},
    {"ifmodel", &S::FINDIFMODEL, nullptr, nullptr, scriptIfModel},
    {"ifmapno", &S::FINDIFMAPNO, nullptr, nullptr, scriptIfMapNo},
    {"ifgone", &S::FINDIFGONE, nullptr, nullptr, scriptIfGone},
    {"give", &S::FINDGIVE, &S::FINDSILENTGIVE, nullptr, scriptGive},
    {"take", &S::FINDTAKE, &S::FINDSILENTTAKE, nullptr, scriptTake},
    {"markgone", &S::FINDMARKGONE, nullptr, nullptr, scriptMarkGone},
    {"slowfade", &S::FINDSLOWFADE, nullptr, nullptr, scriptSlowFade},
    {"dim", &S::FINDDIM, nullptr, nullptr, scriptDim},
    {"fade", &S::FINDFADE, nullptr, nullptr, scriptFade},
    {"wait", &S::FINDWAIT, nullptr, nullptr, scriptWait},
    {"halt", &S::FINDHALT, nullptr, nullptr, scriptHalt},
    {"map", &S::FINDMAP, nullptr, nullptr, scriptMap},
    {"warp", &S::FINDWARP, nullptr, nullptr, scriptWarp},
    {"music", &S::FINDMUSIC, nullptr, nullptr, scriptMusic},
    {"model", &S::FINDMODEL, nullptr, nullptr, scriptModel},
    {"showimage", &S::FINDSHOWIMAGE, nullptr, nullptr, scriptShowImage},
    {"collision", &S::FINDCOLLISION, nullptr, nullptr, scriptCollision},
    {"script", &S::FINDSCRIPT, nullptr, nullptr, scriptScript},
    {"terminal", &S::FINDTERMINAL, nullptr, nullptr, scriptTerminal},
    {"animate", &S::FINDANIMATE, nullptr, nullptr, scriptAnimate},
    {"move", &S::FINDMOVE, &S::FINDSPRINT, nullptr, scriptMove},
    {"direction", &S::FINDDIRECTION, nullptr, nullptr, scriptDirection},
}};

// The position is 1-based so that 0 can mean absent. For example, "warp" in "warp x 10" is found
// at index 0 and returned as 1. Both an empty line and a missing text give 0.
int16_t scriptPosition(Engine& e, std::string_view line, std::string_view what) {
  if (line.empty()) return 0;
  const size_t p = line.find(what);
  if (p == std::string_view::npos) return 0;
  // The position must fit the 16-bit result. A larger one raises the overflow error and then reads
  // as absent.
  if (p + 1 > kMaxPosition) {
    RAISE(e, error::Overflow);
    return 0;
  }
  return int16_t(p + 1);
}

// Every keyword field is overwritten on each line, so flags from the last line never linger even
// before clearScriptLine runs.
void scanScriptLine(Engine& e) {
  ScriptState& s = e.script;
  const std::string& line = s.SCRIPTLINE.text;
  for (size_t k = 0; k < kScriptKeywords.size(); ++k) {
    s.*kScriptKeywords[k].hit = scriptPosition(e, line, kScriptKeywords[k].text);
    // k + 1 is the number of keywords scanned so far. The character names are searched right after
    // entry kCharacterScanAfter, and the object names after kObjectScanAfter.
    if (k + 1 == kCharacterScanAfter) {
      // The lambda gives false for a slot without a name or whose table write fails.
      eachSlot(e.world.MAPPLAYERNO, [&](double slot) {
        const std::string* name = e.tables.PLAYERNAME.at(e, slot);
        return name && e.tables.FINDPLAYER.set(e, slot, scriptPosition(e, line, *name));
      });
    } else if (k + 1 == kObjectScanAfter) {
      eachSlot(e.world.MAPOBJECTNO, [&](double slot) {
        const std::string* name = e.tables.OBJECTNAME.at(e, slot);
        return name && e.tables.FINDOBJECT.set(e, slot, scriptPosition(e, line, *name));
      });
    }
  }
}

// Returns the 1-based row number, or 0 when no row matches. The runner calls kScriptChain[row -
// 1].
int chooseScriptCommand(const ScriptState& s) {
  for (size_t r = 0; r < kScriptChain.size(); ++r) {
    const ScriptChainRow& row = kScriptChain[r];
    // A row hits on its own keyword or on its alternate, and is then dropped if its blocking
    // keyword also hit.
    const bool hit = s.*row.when != 0 || (row.orWhen && s.*row.orWhen != 0);
    if (hit && !(row.unless && s.*row.unless != 0)) return int(r) + 1;
  }
  return 0;
}

// The slot marks are cleared over TOTALPLAYERS and TOTALOBJECTS, while the scan sets them over the
// map counts MAPPLAYERNO and MAPOBJECTNO. Resetting arrived here is why a walk's arrival flag
// lasts for the whole line.
void clearScriptLine(Engine& e) {
  ScriptState& s = e.script;
  for (const ScriptKeyword& k : kScriptKeywords) s.*k.hit = 0;
  eachSlot(e.meta.TOTALPLAYERS, [&](double slot) { return e.tables.FINDPLAYER.set(e, slot, 0); });
  eachSlot(e.meta.TOTALOBJECTS, [&](double slot) { return e.tables.FINDOBJECT.set(e, slot, 0); });
  s.word.clear();
  s.argument.clear();
  s.number = 0;
  s.step = 0;
  s.window = 0;
  s.arrived = 0;
}

// With no blank, find gives npos and substr returns the whole line.
std::string firstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

// Skips the whole run of blanks after the first word: "run   tool" gives "tool". A line without a
// blank is returned whole, and a line ending in blanks gives an empty string.
std::string argumentText(const std::string& line) {
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return line;
  const size_t start = line.find_first_not_of(' ', blank);
  return start == std::string::npos ? std::string() : line.substr(start);
}

// The !(n >= 1) test also catches NaN. A fractional n is truncated, and an n at or beyond the
// length returns the whole line. For example, n = 3 on "move x 50" gives " 50".
std::string lastCharacters(const std::string& line, double n) {
  if (!(n >= 1)) return {};
  if (n >= double(line.size())) return line;
  return line.substr(line.size() - size_t(n));
}

// A value outside the float range raises the overflow error and yields 0 instead of an infinite or
// undefined conversion.
float numberValue(Engine& e, const std::string& text) {
  const double v = strings::toNumber(text);
  if (std::fabs(v) > double(std::numeric_limits<float>::max())) {
    RAISE(e, error::Overflow);
    return 0;
  }
  return float(v);
}

// Converts everything after the first word, such as the "12" of "checkpoint 12".
float numberArgument(Engine& e, const std::string& line) { return numberValue(e, argumentText(line)); }

}  // namespace gorv
