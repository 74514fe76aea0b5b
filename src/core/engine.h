// The shared engine state: one plain struct per subsystem, composed in Engine. Members carry
// the engine's own upper-case names. Routines are free functions taking Engine&.
//
// Types follow the engine's own: a number is a 32-bit float unless its owner says otherwise,
// because rounding, overflow and the number text written to files depend on it.
#pragma once
#include <cstdint>
#include <string>

#include "audio/audio.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "devconsole/prompt.h"
#include "display/animation.h"
#include "display/display.h"
#include "game/effects.h"
#include "game/loopstate.h"
#include "game/movement.h"
#include "menus/menu.h"
#include "menus/savedata.h"
#include "platform/platform.h"
#include "pockets/pockets.h"
#include "script/script.h"
#include "terminal/terminal.h"
#include "updater/updater.h"
#include "world/world.h"

namespace gorv {

// Start-up (BOOTSEQUENCE) and the state flag it keeps for the whole start-up.
struct BootState {
  float SETUPBOOT = 0;        // 1 from the arming of start-up to the hand-over to the loop
  std::string ROS;            // "win", "lnx", "mac" or empty
  std::string CONSOLELOG;     // the console log's path
  std::string MENU;           // the menu SHOWMENU shows
  float loadingPercent = 0;   // TEMP125: the loading bar's percentage, 0 to 100
  float folderCheckIndex = 0; // TEMP6: the folder being checked, 1 to 14; 0 after
  std::string folderCheckPath;  // TEMP3: that folder's path; empty after
};

// The game clock. ITIME and CTIME are started by the start-up; the clock tick keeps them.
struct ClockState {
  float ITIME = 0;            // the platform clock when the game clock started
  float CTIME = 0;            // seconds since ITIME
  // Ticks since the process started. Wider than a float so that it keeps counting for as
  // long as the engine runs (a float stops at 2^24 ticks, about 78 hours at 60 Hz).
  int64_t FRAMES = 0;
  // The platform clock's reading at the last tick (or the clock's start): a reading more than
  // half a day below it belongs to the next day.
  double reading = 0;
  // The seconds by which the deadlines taken from the game clock have been moved so far (at
  // midnight and at the clock's restart), so that a deadline a routine holds in a variable of
  // its own (a script's wait) can move with them.
  double carried = 0;
};

// The log request (LOGEVENT) and the quit marker being written.
struct LogState {
  std::string EVENTTITLE;
  std::string EVENTDATA;
  float EVENTNUMBER = 0;
  std::string quitMarker;     // TEMP2: the quit marker, empty outside LOGQUIT
};

// The error being handled.
struct ErrorState {
  int code = 0;               // the current error's code
  int location = 0;           // where it struck (see core/locations.h)
  std::string ERRDESCRIPTION; // kept after the error has been handled
  float ERRORCRASH = 0;       // 1 from the start of a fatal report
  // Guards of the manager: a recoverable error is being logged (a second failure meanwhile is
  // not handed on), a fatal report is running (a failure meanwhile goes to SUPERGURU), and
  // SUPERGURU itself is running (nothing further is reported).
  bool handling = false;
  bool reporting = false;
  bool superguru = false;
};

// Switches set by the command line (a few also by the metadata, which Metadata holds:
// DEVMODE, DISPLAYCONSOLE).
struct Switches {
  float LITELOAD = 0;
  float UPDATEONLY = 0;
  float DISABLEFADE = 0;
  float ERASESAVEONLY = 0;
  float NOSAVE = 0;
  float FIXGORV = 0;
  float SPEEDRUN = 0;         // SPEEDRUNSTATE: 1 running, 2 completed
  std::string PARAMETER;      // the argument being examined, as typed
  float argumentIndex = 0;    // TEMP129: the argument being examined, from 1; 0 after
  bool argumentMatched = false;  // TEMP130: that argument matched a parameter
  float controlIndex = 0;     // TEMP139: the control being reported, 1 to 7; 0 after
};

// The user's settings, carried in the save data.
struct Settings {
  float SOUNDMODE = 0;        // SOUNDMODECODE: 1 all off, 2 all on, 3 music only, 4 effects only
};

// The ways out of the engine.
struct QuitState {
  float USERQUIT = 0;         // the orderly shutdown has started
  float RUNUPDATE = 0;        // the updater called the shutdown and gets control back
  bool saveErased = false;    // TEMP82: the save data has just been erased: no exit save
  int depth = 0;              // shutdowns running (a second close re-enters it)
};

struct Engine {
  explicit Engine(Platform& platform) : p(platform) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  Platform& p;

  Metadata meta;        // engine.ddf, the folder list, the colour table
  WorldTables tables;   // world: the tables sized from the capacities

  BootState boot;
  ClockState clock;
  LogState log;
  ErrorState err;
  Switches sw;
  Settings settings;
  QuitState quit;
  ScriptState script;
  AnimationState anim;
  TerminalState terminal;
  PromptState prompt;
  AudioState audio;
  DisplayState display;
  SaveState save;
  WorldState world;     // scene: the current map, the carried values and the main player
  MovementState move;   // the play keys' and the collision pass's state
  LoopState loop;       // the key of the frame, frames per second, speedrun time, the frame's layer
  EffectState effects;  // the map effect's rain drops and lightning clock
  PocketState pockets;  // the currency, the carried tally, the requests, the pocket screen
  MenuState menu;       // the menu screen and the settings
  UpdaterState updater; // the update check
};

// The step the engine is at, printed after "LINE: " when it fails (see core/locations.h).
inline void at(Engine& e, int location) { e.p.fail.location = location; }

// Restores the caller's location when a called routine returns, so that a failure later in
// the caller's step is reported at that step and not at the callee's last one.
class KeepLocation {
 public:
  explicit KeepLocation(Engine& e) : e_(e), saved_(e.p.fail.location) {}
  ~KeepLocation() { e_.p.fail.location = saved_; }
  KeepLocation(const KeepLocation&) = delete;
  KeepLocation& operator=(const KeepLocation&) = delete;
 private:
  Engine& e_;
  int saved_;
};

}  // namespace gorv
