// The developer prompt: a modal command line over the last frame shown. While it waits for a
// line nothing else of the engine runs (no frame, no tick); only what a command calls draws and
// ticks as it always does.
#include "devconsole/prompt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/banner.h"
#include "display/display.h"
#include "menus/savedata.h"
#include "platform/files/numtext.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "pockets/pockets.h"
#include "script/scan.h"
#include "script/script.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;

// The state a closing prompt leaves: no line, no command, no typed values.
void clearPromptState(Engine& e) {
  PromptState& p = e.prompt;
  p.PROMPTRESULT = PromptResult::None;
  p.typedNumber = 0;
  p.typedText.clear();
  p.PROMPT.clear();
  p.ACTION.clear();
  p.VALUE.clear();
}

// `markback`: finds the item in the pocket list and makes it "not carried" again, so that an
// item marked gone for good can be given once more. The carried count stays as it is. False
// when nothing was recovered: the key is not in a list that could be read, or it is the money's.
bool markBack(Engine& e) {
  PromptState& p = e.prompt;
  std::string& found = e.script.POCKETFILE;

  at(e, step(loc::PROMPTMARKBACK, 1));
  files::Reader list(e.p.fail);
  list.open(e.meta.POCKETLOC + "pocketfiles.ddf");

  at(e, step(loc::PROMPTMARKBACK, 2));
  for (;;) {
    p.LISTPOS += 1;
    const bool read = list.read(found);
    if (!list.isOpen()) {
      // The end-of-file test of a list that never opened fails as well, and ends the search.
      e.p.fail.raise(error::FileNotOpen);
      break;
    }
    if (!read || found == p.VALUE || list.eof()) break;
  }
  // A list that could not be opened names no item, even when the argument is empty.
  const bool known = list.isOpen() && found == p.VALUE && found != "currency";

  at(e, step(loc::PROMPTMARKBACK, 3));
  list.close();

  if (!known) {
    at(e, step(loc::PROMPTMARKBACK, 4));
    logEvent(e, "INVALID ITEM:", p.VALUE, 0);
  } else {
    at(e, step(loc::PROMPTMARKBACK, 5));
    e.tables.POCKETITEM.set(e, p.LISTPOS, 0);
    logEvent(e, "ITEM RECOVERED:", p.VALUE, p.LISTPOS);
  }

  at(e, step(loc::PROMPTMARKBACK, 6));
  p.LISTPOS = 0;
  return known;
}

// `script` with a name: the current map's script folder first, then "combine/". The "image/"
// folder is not searched. A script that ran gets "OK!"; one refused because another one runs
// (the prompt was opened inside it), or one not found, says so; standard error names each file
// looked for.
void runNamedScript(Engine& e) {
  PromptState& p = e.prompt;
  ScriptState& s = e.script;
  std::string why[2];
  for (const float kind : {1.0f, 2.0f}) {
    at(e, step(loc::PROMPTSCRIPT, int(kind)));
    if (files::fileToRead(scriptPath(e, kind, p.VALUE), &why[int(kind) - 1])) {
      s.SCRIPTNAME = p.VALUE;
      s.MAPSCRIPT = kind;
      promptAnswer(e, RUNSCRIPT(e), "", "SCRIPT NOT RUN - ANOTHER SCRIPT IS RUNNING");
      return;
    }
  }
  at(e, step(loc::PROMPTSCRIPT, 3));
  for (const float kind : {1.0f, 2.0f})
    e.p.fail.tellFile(scriptPath(e, kind, p.VALUE), why[int(kind) - 1].empty() ? "missing" : why[int(kind) - 1]);
  promptAnswer(e, false, "", "SCRIPT NOT FOUND");
  // No longer "script": the prompt stays open.
  p.ACTION = "devedidudiz";
}

// `givecurrency` and `takecurrency`: the amount the argument begins with (0 when it begins with
// no number). An amount, or a sum, beyond the 32-bit range is the overflow error, and the money
// stays as it was.
void promptCurrency(Engine& e, void (*routine)(Engine&)) {
  FailureWatch watch(e);
  e.pockets.CURRENCYCHANGE = numberValue(e, e.prompt.VALUE);
  routine(e);
  setPromptColours(e);
  promptAnswer(e, !watch.raised(error::Overflow), "", "CURRENCY NOT CHANGED!");
}

// The raised code: the number the argument begins with, to the nearest whole number (halves to
// even). A number beyond the range of codes is the overflow error and is raised as 0 (then 5).
int errorCode(Engine& e, const std::string& value) {
  const double rounded = strings::roundHalfEven(double(numberValue(e, value)));
  if (!(rounded >= double(std::numeric_limits<int>::min()) && rounded <= double(std::numeric_limits<int>::max()))) {
    RAISE(e, error::Overflow);
    return 0;
  }
  return int(rounded);
}

}  // namespace

void PROMPTSIMPLECOMMANDS(Engine& e) {
  KeepLocation keep(e);
  PromptState& p = e.prompt;
  const std::string& action = p.ACTION;
  const std::string& value = p.VALUE;

  if (action == "save") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 1));
    if (value == "erase") ERASESAVEDATA(e);  // ends the program through the shutdown
    // Only a save that was written, or read whole, is announced; a failed one says so (its
    // error lines are in the log) and gets no "OK!".
    if (value == "game") promptAnswer(e, SAVEGAME(e), "GAME SAVED!", "SAVE FAILED!");
    if (value == "load") promptAnswer(e, LOADSAVEDATA(e), "GAME LOADED!", "LOAD FAILED!");
    if (value == "default") promptAnswer(e, WRITEDEFAULTSAVE(e), "SAVE DEFAULT SET!", "DEFAULT SAVE FAILED!");
  }

  if (action == "say") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 2));
    e.display.banner.TEXTSPEECH = value;
    SHOWTEXTBANNER(e);
    setPromptColours(e);
    p.PROMPTRESULT = PromptResult::Done;
  }

  if (action == "markgone") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 3));
    promptPrint(e, "WARNING: this will remove the " + value + " from the gameplay FOREVER!");
    promptPrint(e, "are you sure you want to proceed? (Y/N)");
    p.CONFIRM = e.p.inputText("? ");
    // Declining changes nothing and is no failure; an item the routine did not mark (not in
    // the pocket list, or the money) is.
    p.PROMPTRESULT = PromptResult::Done;
    if (strings::upper(p.CONFIRM) == "Y") {
      e.pockets.TAKEITEM = value;
      promptAnswer(e, MARKPOCKETITEMGONE(e), value + " marked as gone forever", value + " not marked as gone");
    }
  }

  if (action == "markback") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 4));
    promptAnswer(e, markBack(e), "", value + " not recovered");
  }

  if (action == "givecurrency") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 5));
    promptCurrency(e, ADDCURRENCY);
  }

  if (action == "takecurrency") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 6));
    promptCurrency(e, REMOVECURRENCY);
  }

  if (action == "giveitem") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 7));
    e.pockets.GIVEITEM = value;
    GIVEPOCKETITEM(e);
    p.PROMPTRESULT = e.script.POCKETFILE == e.pockets.GIVEITEM ? PromptResult::Done : PromptResult::None;
  }

  if (action == "takeitem") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 8));
    e.pockets.TAKEITEM = value;
    TAKEPOCKETITEM(e);
    p.PROMPTRESULT = e.script.POCKETFILE == e.pockets.TAKEITEM ? PromptResult::Done : PromptResult::None;
  }

  if (action == "sfx") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 9));
    playEffect(e, value);
    p.PROMPTRESULT = PromptResult::Done;
  }

  if (action == "script") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 10));
    if (value == "stop") {
      // The running script ends after its current line. Without one the status stays until a
      // script line sets it again, but nothing was stopped.
      e.script.SCRIPTLINESTATUS = LineStatus::DoneAndEnd;
      promptAnswer(e, e.script.SCRIPTRUN == 1, "SCRIPT STOPPED!", "NO SCRIPT RUNNING");
    } else {
      runNamedScript(e);
    }
  }

  if (action == "error") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 11));
    const int code = errorCode(e, value);
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 11));
    RAISE(e, error::Code(code));  // any number, as typed; a fatal code does not return
    p.PROMPTRESULT = PromptResult::Done;
  }

  if (action == "shell") {
    at(e, step(loc::PROMPTSIMPLECOMMANDS, 12));
    // Running the typed line is this command's whole purpose, so it goes to the system shell;
    // an empty line runs nothing. What the line itself ends with is its own matter; a shell
    // that could not be started ran nothing.
    const bool ran = value.empty() || e.p.runShellLine(value) >= 0;
    promptAnswer(e, ran, "", "SHELL NOT STARTED!");
  }
}

void PROMPTREPORT(Engine& e) {
  KeepLocation keep(e);
  const PromptState& p = e.prompt;
  const char* title = "INVALID PROMPT COMMAND: ";
  std::string screen = "INVALID COMMAND - " + p.PROMPT;
  if (p.PROMPTRESULT == PromptResult::Done) {
    title = "PROMPT COMMAND: ";
    screen = "OK!";
  } else if (p.PROMPTRESULT == PromptResult::Failed) {
    // A command that failed has printed so itself; no "OK!" follows it.
    title = "PROMPT COMMAND: ";
    screen.clear();
  } else if (p.PROMPTRESULT == PromptResult::BadArgument) {
    title = "INVALID PROMPT ARGUMENT: ";
    screen = "INVALID ARGUMENT - " + p.VALUE;
  }

  files::Line line;
  line.text(e.p.dateText()).zone().text(e.p.timeText()).zone().text(title).zone().text(p.PROMPT);

  if (e.meta.CONSOLELOGGING == 1) {
    at(e, step(loc::PROMPTREPORT, 1));
    files::Writer log(e.p.fail);
    if (log.append(e.boot.CONSOLELOG)) {
      log.write(line);
      log.close();
    }
  }

  at(e, step(loc::PROMPTREPORT, 2));
  if (!screen.empty()) promptPrint(e, screen);

  if (e.meta.DISPLAYCONSOLE == 1) {
    at(e, step(loc::PROMPTREPORT, 3));
    e.p.consoleWrite(line.str());
  }
}

void setPromptColours(Engine& e) {
  const Metadata& m = e.meta;
  e.p.text.setColours(dataColour(m.LETPROMPTCOLOURR, m.LETPROMPTCOLOURG, m.LETPROMPTCOLOURB, m.LETPROMPTCOLOURA),
                      dataColour(m.BGPROMPTCOLOURR, m.BGPROMPTCOLOURG, m.BGPROMPTCOLOURB, m.BGPROMPTCOLOURA));
}

void promptPrint(Engine& e, const std::string& text) { e.p.text.print(text, true); }

void promptAnswer(Engine& e, bool done, const std::string& doneText, const std::string& failedText) {
  const std::string& text = done ? doneText : failedText;
  if (!text.empty()) promptPrint(e, text);
  e.prompt.PROMPTRESULT = done ? PromptResult::Done : PromptResult::Failed;
}

FailureWatch::FailureWatch(Engine& e) : fail_(e.p.fail), handOn_(fail_.hook) {
  fail_.hook = [this](int code, int location) {
    codes_.push_back(code);
    if (handOn_) handOn_(code, location);
  };
}

FailureWatch::~FailureWatch() { fail_.hook = std::move(handOn_); }

bool FailureWatch::failed() const {
  return std::any_of(codes_.begin(), codes_.end(), [](int code) { return code != error::InvalidHandle; });
}

bool FailureWatch::raised(int code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }

void RUNPROMPT(Engine& e) {
  KeepLocation keep(e);
  PromptState& p = e.prompt;

  // Nothing is logged and the screen is neither cleared nor positioned: the prompt writes at
  // the text cursor, over the frame on screen.
  at(e, step(loc::RUNPROMPT, 1));
  setPromptColours(e);

  for (;;) {
    at(e, step(loc::RUNPROMPT, 2));
    p.PROMPTRESULT = PromptResult::None;

    at(e, step(loc::RUNPROMPT, 3));
    e.p.text.print(">", false);
    p.PROMPT = e.p.inputText("? ");

    if (p.PROMPT.empty()) {
      at(e, step(loc::RUNPROMPT, 4));
      e.p.text.setColours(0, 0);
      e.p.text.clear();
      clearPromptState(e);
      return;
    }

    // The command word is the text before the first blank (empty without one, or when the line
    // begins with one); the argument the rest, its leading blanks dropped.
    at(e, step(loc::RUNPROMPT, 5));
    const size_t blank = p.PROMPT.find(' ');
    p.ACTION = blank == std::string::npos ? std::string() : p.PROMPT.substr(0, blank);
    p.VALUE = files::ltrim(std::string_view(p.PROMPT).substr(p.ACTION.size()));
    p.ACTION = strings::lower(p.ACTION);
    p.VALUE = strings::lower(p.VALUE);

    // Each test stands on its own: a command may change ACTION for the ones after it.
    at(e, step(loc::RUNPROMPT, 6));
    PROMPTSIMPLECOMMANDS(e);
    at(e, step(loc::RUNPROMPT, 6));
    if (p.ACTION == "change") PROMPTCHANGE(e);
    at(e, step(loc::RUNPROMPT, 6));
    if (p.ACTION == "whatis") PROMPTWHATIS(e);
    at(e, step(loc::RUNPROMPT, 6));
    if (p.ACTION == "system") PROMPTSYSTEM(e);
    at(e, step(loc::RUNPROMPT, 6));
    if (p.ACTION == "display") PROMPTDISPLAY(e);

    at(e, step(loc::RUNPROMPT, 7));
    PROMPTREPORT(e);

    if (p.ACTION == "script") {
      // The script has run (or was stopped): back to the world, screen and colours as they are.
      at(e, step(loc::RUNPROMPT, 8));
      clearPromptState(e);
      return;
    }
  }
}

}  // namespace gorv
