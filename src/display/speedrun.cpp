// The speedrun clock: the run's time at the top left, or "RUN COMPLETE!" over the final time.
#include "display/speedrun.h"

#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "display/display.h"
#include "platform/files/numtext.h"
#include "platform/gfx/image.h"

namespace gorv {

namespace {

using loc::step;

}  // namespace

void SHOWSPEEDRUNTIMER(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  const LoopState& l = e.loop;

  at(e, step(loc::SHOWSPEEDRUNTIMER, 1));
  // Letters and background take the prompt colours from the metadata; dataColour rounds each
  // channel and holds it within 0 to 255, so any game-file value is usable.
  e.p.text.setColours(dataColour(m.LETPROMPTCOLOURR, m.LETPROMPTCOLOURG, m.LETPROMPTCOLOURB, m.LETPROMPTCOLOURA),
                      dataColour(m.BGPROMPTCOLOURR, m.BGPROMPTCOLOURG, m.BGPROMPTCOLOURB, m.BGPROMPTCOLOURA));

  const std::string time = files::numberText(l.SPEEDRUNHOUR) + ":" + files::numberText(l.SPEEDRUNMIN) + ":" +
                           files::numberText(l.SPEEDRUNSEC);
  // SPEEDRUN 1 is a running clock; any other value (callers pass only values above 0) shows the
  // completed run.
  if (e.sw.SPEEDRUN == 1) {
    at(e, step(loc::SHOWSPEEDRUNTIMER, 2));
    e.p.text.drawAt(0, 0, time);
  } else {
    at(e, step(loc::SHOWSPEEDRUNTIMER, 3));
    e.p.text.drawAt(0, 0, "RUN COMPLETE!");
    // The time goes on a second row, 10 pixels below the heading.
    e.p.text.drawAt(0, 10, time);
  }

  at(e, step(loc::SHOWSPEEDRUNTIMER, 4));
  // Both colours go back to 0, so later text does not keep the prompt colours.
  e.p.text.setColours(0, 0);
}

}  // namespace gorv
