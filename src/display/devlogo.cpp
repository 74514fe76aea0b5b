// The start-up screen: the loading bar. The developer logo is still a placeholder.
#include "display/devlogo.h"

#include "core/engine.h"
#include "core/locations.h"
#include "display/display.h"

namespace gorv {

void DRAWLOADBAR(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  const DisplayState& d = e.display;
  // In 32-bit floats, as the settings are: the bar's far edge may fall on a half pixel, which
  // the platform's whole-pixel corner then rounds to even.
  const float left = m.LOADICONRESX + 5;
  const float width = m.RESX - left;
  const float length = width * e.boot.TEMP125 / 100;
  const int screen = e.p.screen();

  // A failed icon or bar image is the platform's recoverable 258 at its step; the other still draws.
  at(e, loc::step(loc::DRAWLOADBAR, 3));
  e.p.images.drawScaled(screen, platformInt(d.LOADICON), 1, 1, platformInt(m.LOADICONRESX + 1),
                        platformInt(m.LOADICONRESY + 1));

  at(e, loc::step(loc::DRAWLOADBAR, 4));
  e.p.images.drawScaled(screen, platformInt(d.LOADBAR), platformInt(left), 1, platformInt(left + length),
                        platformInt(m.LOADICONRESY + 1));
}

void SHOWDEVLOGO(Engine&) {}

}  // namespace gorv
