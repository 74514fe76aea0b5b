// The developer prompt's `change` and `whatis`: set or print one engine value by its name. Each
// command keeps one table of its names in test order, so that a name and the variable it
// reaches are written in one place.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "devconsole/prompt.h"
#include "game/loop.h"
#include "platform/files/numtext.h"

namespace gorv {

namespace {

using loc::step;

// A number as the screen shows it: its number text and one trailing blank.
template <class T>
std::string shown(T v) {
  return files::numberText(v) + ' ';
}

// A linear search in table order with an exact, case-sensitive comparison; the first row whose
// name equals the typed text wins, and nullptr means no row matched.
template <class Row>
const Row* findRow(std::span<const Row> rows, const std::string& name) {
  for (const Row& r : rows)
    if (name == r.name) return &r;
  return nullptr;
}

// ---- change -------------------------------------------------------------------------------

enum class Input { Number, TextOwnLine, TextSameLine, None };

// One name that `change` accepts. input says how the value is read; number or text (at most one is
// set in each row) returns the variable to assign; first and then are optional hooks run before
// and after the assignment.
struct ChangeRow {
  const char* name;
  Input input;
  float* (*number)(Engine&);        // set from the typed number (typedNumber)
  std::string* (*text)(Engine&);    // set from the typed text (typedText)
  void (*first)(Engine&);           // before the variable is set
  void (*then)(Engine&);            // after it
};

// Captureless lambdas that convert to the row's plain function pointers; for example,
// NUM(meta.PACE) returns &e.meta.PACE.
#define NUM(member) [](Engine& e) -> float* { return &e.member; }
#define TXT(member) [](Engine& e) -> std::string* { return &e.member; }

// The map loader sees a change of map by the old number and name.
void keepOldMap(Engine& e) {
  // Runs as the `first` hook, before the new map number is stored, so the OLD fields get the
  // values being replaced; MAPNAME itself is not changed here.
  e.world.OLDMAPNAME = e.world.MAPNAME;
  e.world.OLDMAPNO = e.world.MAPNO;
}

// Also a `first` hook: it copies the model name before the typed text overwrites MPLAYERMODEL.
void keepOldModel(Engine& e) { e.world.OLDMPLAYERMODEL = e.world.MPLAYERMODEL; }

void resolutionNote(Engine& e) {
  promptPrint(e, "Gorv requires reolution to be set in " + e.meta.DLOC + "engine.ddf for object collsion to function.");
}

void resetTimer(Engine& e) {
  // The clock is read once and used both to reseed the random generator and as the new ITIME mark;
  // CTIME restarts at 0.
  const double clock = e.p.timer();
  e.p.random.seed(clock);
  e.clock.ITIME = clockMark(clock);
  e.clock.CTIME = 0;
  promptPrint(e, "TIMER RESET");
}

void applyMusicVolume(Engine& e) { SETMUSICVOLUME(e); }
void applySfxVolume(Engine& e) { SETSFXVOLUME(e); }

// Rows are tested in this order. mapno and mainplayer save the old value first. resx and resy
// print a note after the value is set. The two volumes take effect at once through their then
// hooks. timer reads no value and only runs its hook.
const ChangeRow kChange[] = {
    {"pace", Input::Number, NUM(meta.PACE), nullptr, nullptr, nullptr},
    {"mapno", Input::Number, NUM(world.MAPNO), nullptr, keepOldMap, nullptr},
    {"direction", Input::Number, NUM(world.DIRECTION), nullptr, nullptr, nullptr},
    {"mainplayer", Input::TextOwnLine, nullptr, TXT(world.MPLAYERMODEL), keepOldModel, nullptr},
    {"posx", Input::Number, NUM(world.POSX), nullptr, nullptr, nullptr},
    {"posy", Input::Number, NUM(world.POSY), nullptr, nullptr, nullptr},
    {"resx", Input::Number, NUM(meta.RESX), nullptr, nullptr, resolutionNote},
    {"resy", Input::Number, NUM(meta.RESY), nullptr, nullptr, resolutionNote},
    {"defaultfontsize", Input::Number, NUM(meta.DEFAULTFONTSIZE), nullptr, nullptr, nullptr},
    {"defaultfontname", Input::TextOwnLine, nullptr, TXT(meta.DEFAULTFONTNAME), nullptr, nullptr},
    {"defaultfontstyle", Input::TextOwnLine, nullptr, TXT(meta.DEFAULTFONTSTYLE), nullptr, nullptr},
    {"headerfontsize", Input::Number, NUM(meta.HEADERFONTSIZE), nullptr, nullptr, nullptr},
    {"headerfontname", Input::TextOwnLine, nullptr, TXT(meta.HEADERFONTNAME), nullptr, nullptr},
    {"headerfontstyle", Input::TextOwnLine, nullptr, TXT(meta.HEADERFONTSTYLE), nullptr, nullptr},
    {"smallfontsize", Input::Number, NUM(meta.SMALLFONTSIZE), nullptr, nullptr, nullptr},
    {"smallfontname", Input::TextOwnLine, nullptr, TXT(meta.SMALLFONTNAME), nullptr, nullptr},
    {"smallfontstyle", Input::TextOwnLine, nullptr, TXT(meta.SMALLFONTSTYLE), nullptr, nullptr},
    {"noclip", Input::Number, NUM(move.NOCLIP), nullptr, nullptr, nullptr},
    {"devmode", Input::Number, NUM(meta.DEVMODE), nullptr, nullptr, nullptr},
    {"playmusic", Input::TextSameLine, nullptr, TXT(audio.PLAYMUSIC), nullptr, nullptr},
    {"soundmode", Input::Number, NUM(settings.SOUNDMODE), nullptr, nullptr, nullptr},
    {"ros", Input::TextSameLine, nullptr, TXT(boot.ROS), nullptr, nullptr},
    {"disablefade", Input::Number, NUM(sw.DISABLEFADE), nullptr, nullptr, nullptr},
    {"currency", Input::Number, NUM(pockets.CURRENCY), nullptr, nullptr, nullptr},
    {"mapeffect", Input::Number, NUM(world.MAPEFFECT), nullptr, nullptr, nullptr},
    {"versionno", Input::TextSameLine, nullptr, TXT(meta.VERSIONNO), nullptr, nullptr},
    {"musicvol", Input::Number, NUM(audio.MUSICVOL), nullptr, nullptr, applyMusicVolume},
    {"sfxvol", Input::Number, NUM(audio.SFXVOL), nullptr, nullptr, applySfxVolume},
    {"displayconsole", Input::Number, NUM(meta.DISPLAYCONSOLE), nullptr, nullptr, nullptr},
    {"timer", Input::None, nullptr, nullptr, nullptr, resetTimer},
};
// Keeps the row count fixed; adding or removing a row means updating this number.
static_assert(std::size(kChange) == 30);

#undef NUM
#undef TXT

// Reads the typed value; false when it could not be taken as typed.
bool readValue(Engine& e, Input input) {
  PromptState& p = e.prompt;
  switch (input) {
    case Input::Number: {
      double v = e.p.inputNumber("INSERT VALUE> ? ");
      // A number beyond the engine's 32-bit range overflows, as a number item does, and
      // reads as 0 rather than storing an infinity.
      if (!(std::fabs(v) <= double(FLT_MAX))) {
        // The negated test also catches NaN, because comparisons with NaN are false. Typing 1e39
        // stores 0 here and returns false, so PROMPTCHANGE still sets the variable to 0 and warns.
        RAISE(e, error::Overflow);
        p.typedNumber = 0;
        return false;
      }
      // Within the float range, the narrowing rounds to the nearest float instead of overflowing.
      p.typedNumber = float(v);
      break;
    }
    case Input::TextOwnLine:
      // The label goes on a line of its own, and the text is then read after "? ".
      promptPrint(e, "INSERT VALUE>");
      p.typedText = e.p.inputText("? ");
      break;
    case Input::TextSameLine:
      p.typedText = e.p.inputText("INSERT VALUE> ? ");
      break;
    // Reads nothing, so typedNumber and typedText keep whatever earlier commands left in them.
    case Input::None:
      break;
  }
  return true;
}

// ---- whatis -------------------------------------------------------------------------------

struct WhatisRow {
  // Exactly one of number, text and print is set in each row, through the macros below;
  // PROMPTWHATIS tests them in that order.
  const char* name;
  float (*number)(const Engine&);               // printed as number text
  const std::string* (*text)(const Engine&);    // printed as it is
  void (*print)(Engine&);                       // rows that print in a form of their own
};

// Each macro fills all three pointer fields, so a row is written as {name, MACRO(...)}.
#define NUM(member) [](const Engine& e) -> float { return e.member; }, nullptr, nullptr
#define TXT(member) nullptr, [](const Engine& e) -> const std::string* { return &e.member; }, nullptr
#define OWN(fn) nullptr, nullptr, fn

void printLocation(Engine& e) {
  // Prints two lines, one for each coordinate, each ending in the blank added by shown.
  promptPrint(e, "X: " + shown(e.world.POSX));
  promptPrint(e, "Y: " + shown(e.world.POSY));
}

void printOldLocation(Engine& e) {
  promptPrint(e, "oX: " + shown(e.world.OPOSX));
  promptPrint(e, "oY :" + shown(e.world.OPOSY));
}

void printFrames(Engine& e) { promptPrint(e, shown(double(e.clock.FRAMES))); }

// The code of the error being handled: none is while the prompt reads a line.
void printErr(Engine& e) {
  // A code left over from an error that has finished prints as 0 unless handling or reporting is
  // set.
  const bool handling = e.err.handling || e.err.reporting;
  promptPrint(e, shown(int32_t(handling ? e.err.code : 0)));
}

// The last failing step, which the manager keeps after it resumes.
void printErrorLine(Engine& e) { promptPrint(e, shown(int32_t(e.err.location))); }

void printDate(Engine& e) { promptPrint(e, e.p.dateText()); }
void printTime(Engine& e) { promptPrint(e, e.p.timeText()); }
// The timer is narrowed to float before it is formatted, like the other numbers shown here.
void printTimer(Engine& e) { promptPrint(e, shown(float(e.p.timer()))); }

// Entries 1 upward until the counter reaches or passes the live count, never past the
// table's last entry.
void printList(Engine& e, const TextTable& table, float count, const char* none) {
  at(e, step(loc::PROMPTWHATIS, 3));
  // A negated test, so a NaN count is also treated as empty.
  if (!(count > 0)) {
    promptPrint(e, none);
    return;
  }
  // Entry 0 is never printed, and the loop stops at the table's last entry even when the count is
  // larger. The count is compared as a number: with a count of 2.5, entries 1, 2 and 3 print,
  // because the loop only stops once i reaches or passes 2.5.
  for (int i = 1; table.has(i); ++i) {
    at(e, step(loc::PROMPTWHATIS, 31));
    // has(i) has just passed, so at() cannot return nullptr here.
    promptPrint(e, *table.at(e, i));
    if (double(i) >= double(count)) break;
  }
}

void printObjects(Engine& e) {
  // The live count of map objects decides how many names print, not the size of the table.
  printList(e, e.tables.OBJECTNAME, e.world.MAPOBJECTNO, "NO OBJECTS ATTACHED TO MAP");
}
void printPockets(Engine& e) {
  printList(e, e.tables.POCKETNAME, e.script.POCKETNOS, "NO POCKET ITEMS LOADED");
}
void printTriggers(Engine& e) {
  printList(e, e.tables.TRIGGERNAME, e.world.MAPTRIGGERNO, "NO TRIGGERS ATTACHED TO MAP");
}
void printPlayers(Engine& e) {
  printList(e, e.tables.PLAYERNAME, e.world.MAPPLAYERNO, "NO PLAYERS ATTACHED TO MAP");
}

// The 71 value names, then the four list names, in test order.
const WhatisRow kWhatis[] = {
    {"noclip", NUM(move.NOCLIP)},
    {"resx", NUM(meta.RESX)},
    {"resy", NUM(meta.RESY)},
    {"mapno", NUM(world.MAPNO)},
    {"frames", OWN(printFrames)},
    {"ros", TXT(boot.ROS)},
    {"mplayermodel", TXT(world.MPLAYERMODEL)},
    {"pace", NUM(meta.PACE)},
    {"ctime", NUM(clock.CTIME)},
    {"itime", NUM(clock.ITIME)},
    {"location", OWN(printLocation)},
    {"oldlocation", OWN(printOldLocation)},
    {"direction", NUM(world.DIRECTION)},
    {"posx", NUM(world.POSX)},
    {"posy", NUM(world.POSY)},
    {"oposx", NUM(world.OPOSX)},
    {"oposy", NUM(world.OPOSY)},
    {"mapname", TXT(world.MAPNAME)},
    {"mpx", NUM(world.MPX)},
    {"mpy", NUM(world.MPY)},
    {"mpposx", NUM(world.MPPOSX)},
    {"mpposy", NUM(world.MPPOSY)},
    {"mapx", NUM(world.MAPX)},
    {"mapy", NUM(world.MAPY)},
    {"mpwalking", NUM(world.MPWALKING)},
    {"mpfoot", NUM(world.MPFOOT)},
    {"mpfootloop", NUM(world.MPFOOTLOOP)},
    {"footpace", NUM(meta.FOOTPACE)},
    {"hud", NUM(loop.HUD)},
    {"clearscreen", NUM(loop.CLEARSCREEN)},
    {"errdescription", TXT(err.ERRDESCRIPTION)},
    {"err", OWN(printErr)},
    {"errorline", OWN(printErrorLine)},
    {"date", OWN(printDate)},
    {"time", OWN(printTime)},
    {"fps", NUM(loop.FPS)},
    {"oldmapno", NUM(world.OLDMAPNO)},
    {"oldmapname", TXT(world.OLDMAPNAME)},
    {"oldmplayermodel", TXT(world.OLDMPLAYERMODEL)},
    {"headerfontname", TXT(meta.HEADERFONTNAME)},
    {"headerfontstyle", TXT(meta.HEADERFONTSTYLE)},
    {"headerfontsize", NUM(meta.HEADERFONTSIZE)},
    {"defaultfontname", TXT(meta.DEFAULTFONTNAME)},
    {"defaultfontstyle", TXT(meta.DEFAULTFONTSTYLE)},
    {"defaultfontsize", NUM(meta.DEFAULTFONTSIZE)},
    {"smallfontname", TXT(meta.SMALLFONTNAME)},
    {"smallfontstyle", TXT(meta.SMALLFONTSTYLE)},
    {"smallfontsize", NUM(meta.SMALLFONTSIZE)},
    {"devmode", NUM(meta.DEVMODE)},
    {"mapobjectno", NUM(world.MAPOBJECTNO)},
    {"maptriggerno", NUM(world.MAPTRIGGERNO)},
    {"mapplayerno", NUM(world.MAPPLAYERNO)},
    {"playmusic", TXT(audio.PLAYMUSIC)},
    {"currentmusic", TXT(audio.CURRENTMUSIC)},
    {"oldmusic", TXT(audio.OLDMUSIC)},
    {"soundmode", NUM(settings.SOUNDMODE)},
    {"mpidle", NUM(world.MPIDLE)},
    {"playeridle", NUM(meta.PLAYERIDLE)},
    {"pocketnos", NUM(script.POCKETNOS)},
    {"disablefade", NUM(sw.DISABLEFADE)},
    {"currency", NUM(pockets.CURRENCY)},
    {"mapeffect", NUM(world.MAPEFFECT)},
    {"pocketcarry", NUM(pockets.POCKETCARRY)},
    {"versionno", TXT(meta.VERSIONNO)},
    {"timer", OWN(printTimer)},
    {"scriptline", TXT(script.SCRIPTLINE.text)},
    {"musicvol", NUM(audio.MUSICVOL)},
    {"sfxvol", NUM(audio.SFXVOL)},
    {"engineversionno", TXT(meta.ENGINEVERSIONNO)},
    {"exitsave", NUM(meta.EXITSAVE)},
    {"collisionstep", NUM(meta.COLLISIONSTEP)},
    // The lists.
    {"objectname", OWN(printObjects)},
    {"pocketname", OWN(printPockets)},
    {"triggername", OWN(printTriggers)},
    {"playername", OWN(printPlayers)},
};
// 71 value rows plus the four list rows.
static_assert(std::size(kWhatis) == 71 + 4);

#undef NUM
#undef TXT
#undef OWN

}  // namespace

void PROMPTCHANGE(Engine& e) {
  KeepLocation keep(e);
  PromptState& p = e.prompt;
  // For any other action it returns at once and changes no prompt state.
  if (p.ACTION != "change") return;

  at(e, step(loc::PROMPTCHANGE, 1));
  // Starts true, so an unknown name never triggers the "too large" warning.
  bool taken = true;
  if (const ChangeRow* row = findRow<ChangeRow>(kChange, p.VALUE)) {
    at(e, step(loc::PROMPTCHANGE, 21));
    taken = readValue(e, row->input);
    at(e, step(loc::PROMPTCHANGE, 22));
    // The order is: value read, first hook, assignment, then hook. The `first` hooks must run
    // before the assignment so they can copy the old value.
    if (row->first) row->first(e);
    if (row->number) *row->number(e) = p.typedNumber;
    if (row->text) *row->text(e) = p.typedText;
    at(e, step(loc::PROMPTCHANGE, 23));
    if (row->then) row->then(e);
    // Set to Done even when readValue failed, because the variable was still assigned (to 0).
    p.PROMPTRESULT = PromptResult::Done;
  }

  // The last number and text typed at this prompt tell what was set: a number when there is
  // one, else the text.
  at(e, step(loc::PROMPTCHANGE, 3));
  if (p.PROMPTRESULT == PromptResult::Done) {
    // A typed number of 0 counts as no number: setting pace to 0 logs through the text branch,
    // with whatever text was typed last.
    if (p.typedNumber != 0) logEvent(e, "VALUE CHANGE: ", p.VALUE + " = ", p.typedNumber);
    else logEvent(e, "VALUE CHANGE: ", p.VALUE + " = " + p.typedText);
    // The value was set, but not to what was typed.
    if (!taken) promptAnswer(e, false, "", "VALUE TOO LARGE - SET TO 0");
  }

  at(e, step(loc::PROMPTCHANGE, 4));
  // A result already set before this call is kept; only None becomes BadArgument, which is the
  // case when the name matched no row.
  if (p.PROMPTRESULT == PromptResult::None) p.PROMPTRESULT = PromptResult::BadArgument;
}

void PROMPTWHATIS(Engine& e) {
  KeepLocation keep(e);
  PromptState& p = e.prompt;
  // Like PROMPTCHANGE, it returns at once for any other action.
  if (p.ACTION != "whatis") return;

  at(e, step(loc::PROMPTWHATIS, 1));
  if (const WhatisRow* row = findRow<WhatisRow>(kWhatis, p.VALUE)) {
    at(e, step(loc::PROMPTWHATIS, 2));
    // Set before printing, so a print hook that raises an error still leaves the result as Done.
    p.PROMPTRESULT = PromptResult::Done;
    if (row->number) promptPrint(e, shown(row->number(e)));
    else if (row->text) promptPrint(e, *row->text(e));
    else row->print(e);
  }

  at(e, step(loc::PROMPTWHATIS, 4));
  // An unknown name with no earlier result becomes BadArgument.
  if (p.PROMPTRESULT == PromptResult::None) p.PROMPTRESULT = PromptResult::BadArgument;
}

}  // namespace gorv
