// The prompt's two commands that act on the engine as a whole: `system` (the three ends, the
// reloads of the loaded sets, the update check, the speedrun clock, the colour table, the
// console log) and `display` (the debug overlay, the fades, the console window).
#include <array>
#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/metadata.h"
#include "core/shutdown.h"
#include "devconsole/prompt.h"
#include "display/fades.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "menus/settings.h"
#include "platform/files/textfile.h"
#include "pockets/pockets.h"
#include "terminal/terminal.h"
#include "updater/updater.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv {

namespace {

using loc::step;

// A row's message in the prompt colours, on one line.
void answer(Engine& e, const char* message) {
  setPromptColours(e);
  promptPrint(e, message);
}

// A row that may fail: its message when it was done, its failure line when not.
void answer(Engine& e, bool done, const char* message, const char* failed) {
  setPromptColours(e);
  promptAnswer(e, done, message, failed);
}

// The colour table read again, as at start-up: the reading stops at the first item that cannot
// be read, which is left 0, and the later colours keep their values.
bool reloadColours(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::PROMPTCOLOURS, 1));
  files::Reader file(e.p.fail);
  file.open("data\\colours.ddf");
  at(e, step(loc::PROMPTCOLOURS, 2));
  readMetadataItems(file, e.meta, colourFields());
  at(e, step(loc::PROMPTCOLOURS, 3));
  file.close();
  at(e, step(loc::PROMPTCOLOURS, 4));
  return true;
}

// The console log emptied down to its header line, whether logging is on or not. The file is
// one of its own, so a running script's file is not touched. The header is written over the
// log's start and the rest is cut off only then: a header that cannot be written (a full disk)
// leaves the log as it was, and the log stays the same file for links and for whoever follows it.
void eraseConsoleLog(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::PROMPTERASELOG, 1));
  files::Writer log(e.p.fail);
  bool erased = log.rewrite(e.boot.CONSOLELOG);
  at(e, step(loc::PROMPTERASELOG, 2));
  if (erased) {
    files::Line header;
    header.text(e.p.dateText()).zone().text(e.p.timeText()).zone().text("Gorv CONSOLE LOG");
    erased = log.write(header) && log.cut();
  }
  at(e, step(loc::PROMPTERASELOG, 3));
  erased = log.close() && erased;
  at(e, step(loc::PROMPTERASELOG, 4));
  answer(e, erased, "CONSOLELOG.TXT ERASED", "CONSOLELOG.TXT NOT ERASED");
}

// The update check as the prompt runs it: complete only when it found the installation up to
// date; a refusal, no server and an update that did not come are not.
void updateCheck(Engine& e, bool repair, const char* message, const char* failed) {
  e.prompt.PROMPTRESULT = PromptResult::Done;
  if (repair) e.sw.FIXGORV = 1;
  const bool checked = UPDATECHECK(e);
  if (repair) e.sw.FIXGORV = 0;
  answer(e, checked, message, failed);
}

// One row of `system`: its argument and its steps. A reload row instead names what it reloads
// and its steps (false when its loader loaded nothing); it was done when it loaded and no
// failure was raised meanwhile (see FailureWatch).
struct SystemRow {
  const char* argument;
  void (*run)(Engine& e);
  bool (*reload)(Engine& e) = nullptr;
  const char* reloaded = nullptr;
  const char* notReloaded = nullptr;
};

const std::array<SystemRow, 17> kSystemRows = {{
    {"now",
     [](Engine& e) {
       e.prompt.PROMPTRESULT = PromptResult::Done;
       answer(e, "SYSTEM NOW!");
       LOGQUIT(e);
       // No shutdown, no save, no wait.
       e.p.endNow(0);
     }},
    {"hang",
     [](Engine& e) {
       e.prompt.PROMPTRESULT = PromptResult::Done;
       answer(e, "SYSTEM HUNG!");
       LOGQUIT(e);
       // No shutdown, no save: the end after a key, as the fatal report's.
       e.p.endAfterKey(0);
     }},
    {"map", nullptr,
     [](Engine& e) {
       UNLOADMAP(e);
       return LOADMAP(e);
     },
     "MAP DATA RELOADED!", "MAP DATA NOT RELOADED!"},
    {"mainplayer", nullptr,
     [](Engine& e) {
       UNLOADMAINPLAYER(e);
       return LOADMAINPLAYER(e);
     },
     "MAINPLAYER DATA RELOADED!", "MAINPLAYER DATA NOT RELOADED!"},
    {"screen", nullptr,
     [](Engine& e) {
       SETSCREENMODE(e);
       LOADFONTS(e);
       e.loop.CLEARSCREEN = 1;
       return true;
     },
     "SCREEN DATA RELOADED!", "SCREEN DATA NOT RELOADED!"},
    {"font", nullptr,
     [](Engine& e) {
       UNLOADFONTS(e);
       LOADFONTS(e);
       return true;
     },
     "FONT DATA RELOADED!", "FONT DATA NOT RELOADED!"},
    {"quit",
     [](Engine& e) {
       e.prompt.PROMPTRESULT = PromptResult::Done;
       answer(e, "SYSTEM QUIT!");
       // The orderly way out: it saves when the exit save is on and writes its own marker.
       SHUTDOWN(e);
     }},
    {"ui", nullptr,
     [](Engine& e) {
       UNLOADUIIMAGES(e);
       LOADUIIMAGES(e);
       return true;
     },
     "UI DATA RELOADED!", "UI DATA NOT RELOADED!"},
    {"pockets", nullptr,
     [](Engine& e) {
       UNLOADPOCKETITEMS(e);
       LOADPOCKETITEMS(e);
       return true;
     },
     "POCKET DATA RELOADED!", "POCKET DATA NOT RELOADED!"},
    {"music", nullptr,
     [](Engine& e) {
       UNLOADMUSIC(e);
       LOADMUSIC(e);
       return true;
     },
     "MUSIC DATA RELOADED!", "MUSIC DATA NOT RELOADED!"},
    {"sfx", nullptr,
     [](Engine& e) {
       UNLOADSOUNDEFFECTS(e);
       LOADSOUNDEFFECTS(e);
       return true;
     },
     "SOUND EFFECT DATA RELOADED!", "SOUND EFFECT DATA NOT RELOADED!"},
    {"terminal", nullptr,
     [](Engine& e) {
       UNLOADTERMINALITEMS(e);
       LOADTERMINALITEMS(e);
       return true;
     },
     "TERMINAL DATA RELOADED!", "TERMINAL DATA NOT RELOADED!"},
    {"update", [](Engine& e) { updateCheck(e, false, "UPDATE CHECK COMPLETE!", "UPDATE CHECK FAILED!"); }},
    {"speedrun",
     [](Engine& e) {
       e.prompt.PROMPTRESULT = PromptResult::Done;
       e.loop.HUD = 12;  // no overlay rows under the clock
       e.sw.SPEEDRUN = 1;
       answer(e, "SPEEDRUN ENABLED!");
     }},
    {"fix", [](Engine& e) { updateCheck(e, true, "FIXING COMPLETE!", "FIXING FAILED!"); }},
    {"colour", nullptr, reloadColours, "COLOURS RELOADED!", "COLOURS NOT RELOADED!"},
    {"consolelog", eraseConsoleLog},
}};

void runReload(Engine& e, const SystemRow& row) {
  e.prompt.PROMPTRESULT = PromptResult::Done;
  FailureWatch watch(e);
  const bool loaded = row.reload(e);
  answer(e, loaded && !watch.failed(), row.reloaded, row.notReloaded);
}

// The arguments of `display` that choose an overlay mode, with the mode.
struct HudRow {
  const char* argument;
  float mode;
};

constexpr std::array<HudRow, 11> kHudRows = {{
    {"location", 1},
    {"olocation", 2},
    {"time", 3},
    {"frames", 4},
    {"maplocation", 5},
    {"techspecs", 6},
    {"layers", 7},
    {"mplayerlocation", 8},
    {"selectobject", 9},
    {"playerlocation", 10},
    {"mouselocation", 11},
}};

}  // namespace

void PROMPTSYSTEM(Engine& e) {
  KeepLocation keep(e);
  PromptState& p = e.prompt;

  at(e, step(loc::PROMPTSYSTEM, 1));
  p.PROMPTQUIT = 1;

  at(e, step(loc::PROMPTSYSTEM, 2));
  for (size_t row = 0; row < kSystemRows.size(); ++row) {
    if (p.VALUE != kSystemRows[row].argument) continue;
    at(e, step(loc::PROMPTSYSTEMROW, int(row) + 1));
    if (kSystemRows[row].reload) runReload(e, kSystemRows[row]);
    else kSystemRows[row].run(e);
    break;  // the arguments differ: at most one row matches
  }

  at(e, step(loc::PROMPTSYSTEM, 3));
  if (p.PROMPTRESULT == PromptResult::None) p.PROMPTRESULT = PromptResult::BadArgument;

  at(e, step(loc::PROMPTSYSTEM, 4));
  p.PROMPTQUIT = 0;
}

void PROMPTDISPLAY(Engine& e) {
  KeepLocation keep(e);
  PromptState& p = e.prompt;
  const std::string& v = p.VALUE;

  // Steps by the row's place in the table: 1 "off", 2 to 6 the first five modes, 7 and 8 the
  // fades, 9 to 14 the other modes, 15 the console window, 16 an unknown argument.
  if (v == "off") {
    at(e, step(loc::PROMPTDISPLAY, 1));
    e.loop.HUD = 0;
    e.loop.CLEARSCREEN = 1;  // no overlay text stays behind
    p.PROMPTRESULT = PromptResult::Done;
  }
  for (size_t row = 0; row < kHudRows.size(); ++row) {
    if (v != kHudRows[row].argument) continue;
    at(e, step(loc::PROMPTDISPLAY, row < 5 ? int(row) + 2 : int(row) + 4));
    e.loop.HUD = kHudRows[row].mode;
    p.PROMPTRESULT = PromptResult::Done;
  }
  if (v == "fadein") {
    at(e, step(loc::PROMPTDISPLAY, 7));
    FADEIN(e);
    p.PROMPTRESULT = PromptResult::Done;
  }
  if (v == "fadeout") {
    at(e, step(loc::PROMPTDISPLAY, 8));
    FADEOUT(e);
    p.PROMPTRESULT = PromptResult::Done;
  }
  if (v == "console") {
    at(e, step(loc::PROMPTDISPLAY, 15));
    TOGGLECONSOLE(e);
    p.PROMPTRESULT = PromptResult::Done;
  }

  if (p.PROMPTRESULT == PromptResult::None) {
    at(e, step(loc::PROMPTDISPLAY, 16));
    p.PROMPTRESULT = PromptResult::BadArgument;
  }
}

}  // namespace gorv
