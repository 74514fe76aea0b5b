// The orderly shutdown.
#include "core/shutdown.h"

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "menus/savedata.h"
#include "pockets/pockets.h"
#include "terminal/terminal.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv {

namespace {

using loc::step;

// Thrown by a shutdown entered while one runs; the running one catches it and starts again
// from its beginning, so neither the tick that took the second close nor the unloader that
// ticked goes on.
struct RestartShutdown {};

class Running {
 public:
  explicit Running(Engine& e) : e_(e) { ++e_.quit.depth; }
  ~Running() { --e_.quit.depth; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
 private:
  Engine& e_;
};

// The sets the start-up loads, in their unload order.
void unloadStartupSets(Engine& e, int where) {
  at(e, where);
  STOPMUSIC(e);
  at(e, where);
  UNLOADSOUNDEFFECTS(e);
  at(e, where);
  UNLOADMUSIC(e);
  at(e, where);
  UNLOADPOCKETITEMS(e);
  at(e, where);
  UNLOADTERMINALITEMS(e);
  at(e, where);
  UNLOADUIIMAGES(e);
  at(e, where);
  UNLOADFONTS(e);
}

// Steps 1 to 6; the end (step 7) belongs to the caller.
void shutdownSteps(Engine& e) {
  at(e, step(loc::SHUTDOWN, 1));
  e.quit.USERQUIT = 1;

  at(e, step(loc::SHUTDOWN, 2));
  logEvent(e, "SYSTEM QUIT REQUESTED!", "FRAMES: ", double(e.clock.FRAMES));

  if (e.boot.SETUPBOOT != 1) {
    at(e, step(loc::SHUTDOWN, 31));
    // The updater saved just before it called, and an erased save must stay erased.
    if (e.meta.EXITSAVE == 1 && e.quit.RUNUPDATE != 1 && !e.quit.saveErased) SAVEGAME(e);

    const int where = step(loc::SHUTDOWN, 32);
    at(e, where);
    UNLOADMAPPLAYERS(e);
    at(e, where);
    UNLOADMAPOBJECTS(e);
    at(e, where);
    UNLOADMAP(e);
    at(e, where);
    UNLOADMAINPLAYER(e);
    unloadStartupSets(e, where);
  } else {
    // During the start-up no map or main player is loaded yet, and nothing is saved.
    unloadStartupSets(e, step(loc::SHUTDOWN, 4));
  }

  at(e, step(loc::SHUTDOWN, 5));
  LOGQUIT(e);

  at(e, step(loc::SHUTDOWN, 6));
  e.p.text.clear();
}

}  // namespace

void SHUTDOWN(Engine& e) {
  if (e.quit.depth > 0) throw RestartShutdown{};
  Running running(e);
  for (;;) {
    try {
      shutdownSteps(e);
      break;
    } catch (const RestartShutdown&) {
      // A second close arrived during the shutdown: start again from the beginning.
    }
  }

  at(e, step(loc::SHUTDOWN, 7));
  if (e.quit.RUNUPDATE == 1) return;
  e.p.endNow(0);
}

}  // namespace gorv
