// The fades and dims: one body over a table of the six routines.
#include "display/fades.h"

#include <cstdint>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "display/speedrun.h"
#include "game/draw.h"
#include "game/loop.h"
#include "platform/gfx/image.h"

namespace gorv {

namespace {

using loc::step;

struct Fade {
  float skipWhen;        // FADESTATUS at which the routine does nothing
  int16_t from, to, by;  // the veil's alpha: first, last (where the steps reach it), step
  double pause;          // seconds after every step
  float after;           // FADESTATUS at the end
  const char* logText;
};

// The dim stops at 125 and the undim starts from 128: both step by 5 toward or from half of
// 255 rounded to the even 128, so an undim ends on a veil of alpha 3 that the next frame drawn
// by anything else clears.
constexpr Fade kFadeIn{1, 255, 0, -5, 0, 1, "fade in"};
constexpr Fade kSlowFadeIn{1, 255, 0, -5, 0.5, 1, "slow fade in"};
constexpr Fade kUndim{1, 128, 3, -5, 0, 1, "undim screen"};
constexpr Fade kFadeOut{0, 0, 255, 5, 0, 0, "fade out"};
constexpr Fade kSlowFadeOut{0, 0, 255, 5, 0.5, 0, "slow fade out"};
constexpr Fade kDim{0, 0, 125, 5, 0, 0, "dim screen"};

// Puts the screen back to automatic presenting when a clock tick's shutdown unwinds through a
// fade, so whatever the shutdown draws after it is still shown.
class AutoPresentOnUnwind {
 public:
  explicit AutoPresentOnUnwind(Platform& p) : p_(p) {}
  ~AutoPresentOnUnwind() {
    if (armed_) p_.autoPresent(true);
  }
  AutoPresentOnUnwind(const AutoPresentOnUnwind&) = delete;
  AutoPresentOnUnwind& operator=(const AutoPresentOnUnwind&) = delete;
  void disarm() { armed_ = false; }
 private:
  Platform& p_;
  bool armed_ = true;
};

void fade(Engine& e, const Fade& f) {
  KeepLocation keep(e);
  DisplayState& d = e.display;

  at(e, step(loc::FADE, 1));
  if (d.fade.FADESTATUS == f.skipWhen) {
    e.p.autoPresent(true);
    return;
  }
  at(e, step(loc::FADE, 2));
  if (e.sw.DISABLEFADE == 1) {
    e.p.autoPresent(true);
    return;
  }

  AutoPresentOnUnwind unwind(e.p);
  e.p.autoPresent(false);
  for (d.veilAlpha = f.from; f.by > 0 ? d.veilAlpha <= f.to : d.veilAlpha >= f.to; d.veilAlpha = int16_t(d.veilAlpha + f.by)) {
    at(e, step(loc::FADE, 31));
    e.p.limit(e.meta.FADESPEED);  // 0 or less: the platform's error 5, no pacing
    at(e, step(loc::FADE, 32));
    DRAWFRAME(e);
    at(e, step(loc::FADE, 33));
    e.p.images.fillBox(e.p.screen(), 0, 0, platformInt(e.meta.RESX), platformInt(e.meta.RESY),
                       gfx::rgba(0, 0, 0, d.veilAlpha));
    at(e, step(loc::FADE, 34));
    ENGINETICK(e);
    at(e, step(loc::FADE, 35));
    if (e.sw.SPEEDRUN > 0) SHOWSPEEDRUNTIMER(e);  // over the veil, so it stays readable
    at(e, step(loc::FADE, 36));
    e.p.present();
    at(e, step(loc::FADE, 37));
    if (f.pause > 0) e.p.wait(f.pause);
  }

  at(e, step(loc::FADE, 4));
  unwind.disarm();
  e.p.autoPresent(true);
  at(e, step(loc::FADE, 5));
  logEvent(e, "DISPLAY EFFECT:", f.logText, 0);
  at(e, step(loc::FADE, 6));
  d.fade.FADESTATUS = f.after;
}

}  // namespace

void FADEIN(Engine& e) { fade(e, kFadeIn); }
void SLOWFADEIN(Engine& e) { fade(e, kSlowFadeIn); }
void UNDIMSCREEN(Engine& e) { fade(e, kUndim); }
void FADEOUT(Engine& e) { fade(e, kFadeOut); }
void SLOWFADEOUT(Engine& e) { fade(e, kSlowFadeOut); }
void DIMSCREEN(Engine& e) { fade(e, kDim); }

}  // namespace gorv
