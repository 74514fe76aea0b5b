// The state of the engine loop, the clock tick and the frame renderer: the key of the frame,
// the frames-per-second window, the speedrun time, the clear request and the layer being drawn.
//
// The clock itself (ITIME, CTIME, FRAMES) is ClockState in core/engine.h, which the start-up
// and the shutdown read as well; the map's screen corners (MAPLOC1X ...) are WorldState's.
#pragma once
#include <string>

namespace gorv {

struct LoopState {
  // A: the key of the current pass or step, upper-cased: "" when the buffer was empty, one
  // character for an ordinary key, a zero character and the scan code for a cursor or
  // function key. The play keys act on it.
  std::string frameKey;

  // Frames per second: the ticks counted in the last completed window of a little over one
  // second, the ticks counted so far in the current one and the CTIME at which it began.
  float FPS = 0;
  float fpsTicks = 0;
  float fpsSince = 0;

  // The speedrun time in whole hours, minutes and seconds of CTIME; kept while SPEEDRUN is 1,
  // frozen when the run is completed (2).
  float SPEEDRUNHOUR = 0;
  float SPEEDRUNMIN = 0;
  float SPEEDRUNSEC = 0;

  // 1 = the next frame starts from a cleared screen (the end of a script, an interaction,
  // closing the pocket screen, the script command `clear`, the prompt); the frame sets it
  // back to 0.
  float CLEARSCREEN = 0;
  // OBJECTL (the scalar): the layer DRAWLAYER is drawing, 1 behind the main player, 2 in
  // front. The per-entry layers are the world tables OBJECTL and PLAYERLAYER.
  float layerDrawn = 0;

  // The debug overlay mode (HUDMODE: 0 off, 1 to 11 the overlays, 12 no rows), set by the
  // prompt's `display` and `system` and read by every frame, which calls DRAWHUD when it is not
  // 0. The animation's sprite and flag are AnimationState's.
  float HUD = 0;
};

}  // namespace gorv
