// The currency: one amount of money, raised and lowered by scripts and the developer prompt.
// Its picture and name are those of the catalogue entry "currency"; giving or taking money
// leaves that entry's own state alone.
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/numtext.h"
#include "pockets/pockets.h"
#include "pockets/slide.h"

namespace gorv {

namespace {

using loc::step;

struct Change {
  loc::Routine routine;
  float PocketState::*silent;
  float sign;            // the change is added (1) or removed (-1)
  const char* title;
  const char* prefix;    // before the change's number text in the log
  bool slidesIn;
  const char* sound;
};

constexpr Change kAdd{loc::ADDCURRENCY, &PocketState::SILENTGIVE, 1, "CURRENCY ADDED:", "+", true, "pickup"};
constexpr Change kRemove{loc::REMOVECURRENCY, &PocketState::SILENTTAKE, -1, "CURRENCY REMOVED:", "-", false,
                         "drop"};

void changeCurrency(Engine& e, const Change& c) {
  KeepLocation keep(e);
  PocketState& pockets = e.pockets;
  const Metadata& m = e.meta;

  at(e, step(c.routine, 1));
  if (pockets.CURRENCYCHANGE == 0) return;
  // An amount beyond the 32-bit range is the overflow error: the amount stays as it was and
  // the change goes on to its animation and log line.
  at(e, step(c.routine, 2));
  storeFinite(e, pockets.CURRENCY,
              c.sign > 0 ? pockets.CURRENCY + pockets.CURRENCYCHANGE : pockets.CURRENCY - pockets.CURRENCYCHANGE);
  at(e, step(c.routine, 3));
  currencyColours(e);

  // The money's picture: the position the lookup of "currency" reached, which is the list's
  // last key when the list has no such key.
  const float position = findPocketItemAt(e, "currency", c.routine, 4);

  if (pockets.*c.silent == 0) {
    const double rest = m.POCKETSPRITEX;
    PocketSlide s{c.routine, 5, pocketPicture(e, position),
                  c.slidesIn ? -double(m.POCKETSPRITERESX) : rest,
                  // Out far enough that the amount, half a picture left of it, leaves too.
                  c.slidesIn ? rest : double(m.RESX) + m.POCKETSPRITERESX / 2.0 + 1, c.sound, true};
    runPocketSlide(e, s);
  }

  at(e, step(c.routine, 6));
  logEvent(e, c.title, c.prefix + files::numberText(pockets.CURRENCYCHANGE), pockets.CURRENCY);
  if (c.sign < 0 && pockets.CURRENCY < 0) {
    at(e, step(c.routine, 61));
    pockets.CURRENCY = 0;
    logEvent(e, "CURRENCY BELOW ZERO!", "VALUE FIXED!:", pockets.CURRENCY);
  }

  at(e, step(c.routine, 7));
  e.p.text.setColours(0, 0);
  at(e, step(c.routine, 8));
  pockets.CURRENCYCHANGE = 0;
  pockets.lookupPosition = 0;
  pockets.slidePosition = 0;
  pockets.*c.silent = 0;
}

}  // namespace

void ADDCURRENCY(Engine& e) { changeCurrency(e, kAdd); }
void REMOVECURRENCY(Engine& e) { changeCurrency(e, kRemove); }

}  // namespace gorv
