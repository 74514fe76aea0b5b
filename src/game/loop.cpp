// The engine loop, kept minimal until the game loop is built: the engine loop issue fills each
// pass with the play keys, collisions, footsteps, patrols, the frame, trigger scripts and the
// terminal, and the tick with the midnight restart, frames per second and the speedrun clock.
// Until then a pass takes a key, paces and ticks, so a close request still reaches the
// shutdown.
#include "game/loop.h"

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/shutdown.h"

namespace gorv {

using loc::step;

void ENGINELOOP(Engine& e) {
  at(e, step(loc::ENGINELOOP, 1));
  logEvent(e, "ENGINE LOOP: ", "active!", 0);
  for (;;) {
    at(e, step(loc::ENGINELOOP, 31));
    (void)e.p.inkey();
    at(e, step(loc::ENGINELOOP, 39));
    if (e.meta.HERTZ > 0) e.p.limit(e.meta.HERTZ);
    ENGINETICK(e);
  }
}

void ENGINETICK(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::ENGINETICK, 1));
  // Asking for the close request clears it, so it is asked for only when it can be served.
  if (e.script.SCRIPTRUN == 0 && e.p.takeCloseRequest()) {
    SHUTDOWN(e);
    return;
  }
  at(e, step(loc::ENGINETICK, 3));
  e.clock.CTIME = float(e.p.timer() - double(e.clock.ITIME));
  at(e, step(loc::ENGINETICK, 4));
  e.clock.FRAMES += 1;
}

}  // namespace gorv
