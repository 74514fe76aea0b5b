// The start-up screen: the loading bar and the developer logo.
#include "display/devlogo.h"

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "game/loop.h"
#include "platform/gfx/image.h"

namespace gorv {

void DRAWLOADBAR(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  const DisplayState& d = e.display;
  // In 32-bit floats, as the settings are: the bar's far edge may fall on a half pixel, which
  // the platform's whole-pixel corner then rounds to even.
  const float left = m.LOADICONRESX + 5;
  const float width = m.RESX - left;
  const float length = width * e.boot.loadingPercent / 100;
  const int screen = e.p.screen();

  // A failed icon or bar image is the platform's recoverable 258 at its step; the other still draws.
  at(e, loc::step(loc::DRAWLOADBAR, 3));
  e.p.images.drawScaled(screen, platformInt(d.LOADICON), 1, 1, platformInt(m.LOADICONRESX + 1),
                        platformInt(m.LOADICONRESY + 1));

  at(e, loc::step(loc::DRAWLOADBAR, 4));
  e.p.images.drawScaled(screen, platformInt(d.LOADBAR), platformInt(left), 1, platformInt(left + length),
                        platformInt(m.LOADICONRESY + 1));
}

namespace {

// One step of the logo's fades: the logo over the whole screen under a black veil of alpha veilAlpha.
void logoStep(Engine& e, int drawStep, int veilStep) {
  const int screen = e.p.screen();
  const int right = platformInt(e.meta.RESX), bottom = platformInt(e.meta.RESY);
  at(e, loc::step(loc::SHOWDEVLOGO, drawStep));
  e.p.images.drawScaled(screen, platformInt(e.display.DEVLOGO), 0, 0, right, bottom);
  at(e, loc::step(loc::SHOWDEVLOGO, veilStep));
  e.p.images.fillBox(screen, 0, 0, right, bottom, gfx::rgba(0, 0, 0, e.display.veilAlpha));
}

void logoSound(Engine& e) {
  playEffect(e, "devlogo");
}

}  // namespace

void SHOWDEVLOGO(Engine& e) {
  KeepLocation keep(e);
  DisplayState& d = e.display;

  at(e, loc::step(loc::SHOWDEVLOGO, 1));
  if (e.meta.DEVLOGOMODE == 1) logoSound(e);

  // The fade-in ticks the clock: its first tick is the run's first, after which a close
  // request waits for a tick instead of ending the process at once.
  e.p.autoPresent(false);
  for (d.veilAlpha = 255; d.veilAlpha >= 0; d.veilAlpha = int16_t(d.veilAlpha - 5)) {
    at(e, loc::step(loc::SHOWDEVLOGO, 21));
    e.p.limit(e.meta.FADESPEED);
    logoStep(e, 22, 23);
    at(e, loc::step(loc::SHOWDEVLOGO, 24));
    ENGINETICK(e);
    at(e, loc::step(loc::SHOWDEVLOGO, 25));
    e.p.present();
  }

  at(e, loc::step(loc::SHOWDEVLOGO, 3));
  e.p.autoPresent(true);
  e.p.images.drawScaled(e.p.screen(), platformInt(d.DEVLOGO), 0, 0, platformInt(e.meta.RESX),
                        platformInt(e.meta.RESY));

  at(e, loc::step(loc::SHOWDEVLOGO, 4));
  if (e.meta.DEVLOGOMODE == 2) logoSound(e);

  // One key is taken after each second, so every other key pressed first delays a space by a
  // second; three seconds at most.
  at(e, loc::step(loc::SHOWDEVLOGO, 5));
  for (;;) {
    d.logoHeldSeconds += 1;
    e.p.wait(1);
    const bool space = e.p.inkey() == " ";
    if (space || d.logoHeldSeconds == 3) break;
  }

  at(e, loc::step(loc::SHOWDEVLOGO, 6));
  logEvent(e, "DEVELOPER LOGO DISPLAYED", "", 0);

  // No clock tick on the way out.
  e.p.autoPresent(false);
  for (d.veilAlpha = 0; d.veilAlpha <= 255; d.veilAlpha = int16_t(d.veilAlpha + 5)) {
    at(e, loc::step(loc::SHOWDEVLOGO, 71));
    e.p.limit(e.meta.FADESPEED);
    logoStep(e, 72, 73);
    at(e, loc::step(loc::SHOWDEVLOGO, 74));
    e.p.present();
  }

  at(e, loc::step(loc::SHOWDEVLOGO, 8));
  e.p.autoPresent(true);
  d.logoHeldSeconds = 0;
}

}  // namespace gorv
