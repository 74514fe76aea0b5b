// The fullscreen picture a script shows. Its own fades always run (they are not the world's
// fades, which the fade switches and state may skip), and the clock ticks only where the
// speedrun needs it, so outside speedrun mode a close request waits until the picture is gone.
#include "display/fullscreen.h"

#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "display/fades.h"
#include "display/speedrun.h"
#include "game/loop.h"
#include "platform/files/names.h"
#include "platform/gfx/image.h"

namespace gorv {

namespace {

using loc::step;

// If a clock tick's shutdown unwinds through the picture, the picture is freed and the screen
// presents itself again for whatever the shutdown shows.
class PictureUnwind {
 public:
  explicit PictureUnwind(Engine& e) : e_(e) {}
  ~PictureUnwind() {
    if (!armed_) return;
    const int h = platformInt(e_.display.FULLSCREENIMAGE);
    if (e_.p.images.live(h)) e_.p.images.free(h);
    e_.p.autoPresent(true);
  }
  PictureUnwind(const PictureUnwind&) = delete;
  PictureUnwind& operator=(const PictureUnwind&) = delete;
  void disarm() { armed_ = false; }

 private:
  Engine& e_;
  bool armed_ = true;
};

void drawPicture(Engine& e) {
  e.p.images.drawScaled(e.p.screen(), platformInt(e.display.FULLSCREENIMAGE), 0, 0, platformInt(e.meta.RESX),
                        platformInt(e.meta.RESY));
}

void drawVeil(Engine& e) {
  e.p.images.fillBox(e.p.screen(), 0, 0, platformInt(e.meta.RESX), platformInt(e.meta.RESY),
                     gfx::rgba(0, 0, 0, e.display.veilAlpha));
}

// In speedrun mode the clock runs on while the picture is up and is drawn over it.
void speedrunTick(Engine& e) {
  if (e.sw.SPEEDRUN > 0) {
    ENGINETICK(e);
    SHOWSPEEDRUNTIMER(e);
  }
}

}  // namespace

void SHOWFULLSCREENIMAGE(Engine& e) {
  KeepLocation keep(e);
  DisplayState& d = e.display;
  const std::string name = e.script.SHOWIMAGE;
  PictureUnwind unwind(e);

  at(e, step(loc::SHOWFULLSCREENIMAGE, 1));
  d.FULLSCREENIMAGE = float(e.p.images.load(files::pathInside(name, e.meta.UILOC + name + ".png", files::Reach::Tree, &e.p.fail)));
  logEvent(e, "FULLSCREEN IMAGE LOADED:", name, 0);

  at(e, step(loc::SHOWFULLSCREENIMAGE, 2));
  FADEOUT(e);

  // The picture comes in from black, the clock ticking once per step (twice in speedrun mode).
  e.p.autoPresent(false);
  for (d.veilAlpha = 255; d.veilAlpha >= 0; d.veilAlpha = int16_t(d.veilAlpha - 5)) {
    at(e, step(loc::SHOWFULLSCREENIMAGE, 31));
    e.p.limit(e.meta.FADESPEED);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 32));
    drawPicture(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 33));
    drawVeil(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 34));
    ENGINETICK(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 35));
    speedrunTick(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 36));
    e.p.present();
  }

  at(e, step(loc::SHOWFULLSCREENIMAGE, 4));
  e.p.autoPresent(true);
  drawPicture(e);
  speedrunTick(e);

  at(e, step(loc::SHOWFULLSCREENIMAGE, 5));
  logEvent(e, "FULLSCREEN IMAGE DISPLAYED:", name, 0);

  // Until space; every other key is taken and dropped.
  for (;;) {
    at(e, step(loc::SHOWFULLSCREENIMAGE, 61));
    speedrunTick(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 62));
    if (e.meta.HERTZ > 0) e.p.limit(e.meta.HERTZ);  // no frame rate: unpaced, as in the loop
    at(e, step(loc::SHOWFULLSCREENIMAGE, 63));
    if (e.p.inkey() == " ") break;
  }

  // Back to black; the clock ticks only in speedrun mode.
  e.p.autoPresent(false);
  for (d.veilAlpha = 0; d.veilAlpha <= 255; d.veilAlpha = int16_t(d.veilAlpha + 5)) {
    at(e, step(loc::SHOWFULLSCREENIMAGE, 71));
    e.p.limit(e.meta.FADESPEED);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 72));
    drawPicture(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 73));
    drawVeil(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 74));
    speedrunTick(e);
    at(e, step(loc::SHOWFULLSCREENIMAGE, 75));
    e.p.present();
  }

  at(e, step(loc::SHOWFULLSCREENIMAGE, 8));
  e.p.autoPresent(true);

  at(e, step(loc::SHOWFULLSCREENIMAGE, 9));
  FADEIN(e);

  at(e, step(loc::SHOWFULLSCREENIMAGE, 10));
  unwind.disarm();
  e.p.images.free(platformInt(d.FULLSCREENIMAGE));
  logEvent(e, "FULLSCREEN IMAGE UNLOADED:", name, 0);
}

}  // namespace gorv
