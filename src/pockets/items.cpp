// The pocket item catalogue and the state of each item: the pocket list and the item files,
// loaded once at start-up, and the give, take and mark-gone of one item.
//
// An item's index is its position in the pocket list. Every lookup reads the list again from
// its start; the loaded keys (POCKETSHORT) are never searched.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/devlogo.h"
#include "display/display.h"
#include "display/fades.h"
#include "display/speedrun.h"
#include "game/loop.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"
#include "pockets/pockets.h"
#include "pockets/slide.h"
#include "world/common.h"

namespace gorv {

namespace {

using loc::step;

constexpr int sub(int s, int n) { return s * 10 + n; }

// The screen as the dim left it. Every frame of the animation starts from it, so nothing of the
// frame before (a picture beyond a narrow bar, the amount's text) trails behind.
class Backdrop {
 public:
  explicit Backdrop(Engine& e) : e_(e) {
    if (const gfx::Image* img = e.p.images.peek(e.p.screen())) {
      width_ = img->width;
      height_ = img->height;
      pixels_ = img->pixels;
    }
  }
  void restore() {
    const int screen = e_.p.screen();
    if (!e_.p.images.live(screen)) return;
    gfx::Image* img = e_.p.images.get(screen);
    if (img && img->width == width_ && img->height == height_ && img->pixels.size() == pixels_.size())
      std::copy(pixels_.begin(), pixels_.end(), img->pixels.begin());
  }

 private:
  Engine& e_;
  int width_ = 0, height_ = 0;
  std::vector<gfx::Pixel> pixels_;
};

}  // namespace

std::string pocketList(const Engine& e) { return e.meta.POCKETLOC + "pocketfiles.ddf"; }

bool liveEntry(const Engine& e, double position) {
  return position == 1 || (position >= 1 && position <= e.script.POCKETNOS);
}

void currencyColours(Engine& e) {
  const Metadata& m = e.meta;
  e.p.text.setColours(
      dataColour(m.LETCURRENCYCOLOURR, m.LETCURRENCYCOLOURG, m.LETCURRENCYCOLOURB, m.LETCURRENCYCOLOURA),
      dataColour(m.BGCURRENCYCOLOURR, m.BGCURRENCYCOLOURG, m.BGCURRENCYCOLOURB, m.BGCURRENCYCOLOURA));
}

float findPocketItemAt(Engine& e, const std::string& key, loc::Routine routine, int s) {
  ScriptState& st = e.script;
  PocketState& pockets = e.pockets;
  files::Reader list(e.p.fail);
  at(e, step(routine, sub(s, 1)));
  list.open(pocketList(e));
  pockets.lookupPosition = 0;
  do {
    pockets.lookupPosition += 1;
    at(e, step(routine, sub(s, 2)));
    list.read(st.POCKETFILE);
  } while (st.POCKETFILE != key && !list.eof());
  return pockets.lookupPosition;
}

int pocketPicture(Engine& e, float position) {
  if (!liveEntry(e, position)) return 0;
  return e.tables.POCKETSPRITE.get(e, position);
}

void runPocketSlide(Engine& e, const PocketSlide& s) {
  const Metadata& m = e.meta;
  PocketState& pockets = e.pockets;
  const int screen = e.p.screen();
  const auto here = [&](int n) { at(e, step(s.routine, sub(s.step, n))); };
  const int hud = platformInt(e.display.POCKETHUD);
  const int hudRight = platformInt(m.POCKETHUDRESX), hudBottom = platformInt(m.POCKETHUDRESY);

  here(1);
  DIMSCREEN(e);
  Backdrop backdrop(e);

  // A missing bar or picture is reported on the first frame that draws it, not on every frame
  // of the slide (hundreds of identical error lines otherwise).
  const bool hudLive = e.p.images.live(hud);
  const bool pictureLive = e.p.images.live(s.picture);

  // The bar grows down from the top edge, one pixel a frame. A position that one more step no
  // longer moves (far beyond any screen) ends a loop, so no setting can hold it forever.
  for (double t = 0;;) {
    here(2);
    e.p.limit(m.POCKETHUDANISPEED);
    backdrop.restore();
    if (t == 0 || hudLive) e.p.images.drawScaled(screen, hud, 0, platformInt(-t), hudRight, platformInt(t));
    const double next = t + 1;
    if (next == t || !(next < m.POCKETHUDRESY)) break;
    t = next;
  }

  // The picture slides one pixel a frame; the clock ticks only in speedrun mode.
  const std::string amount = s.amount ? files::numberText(pockets.CURRENCYCHANGE) : std::string();
  // The dim's frames may have drawn the speedrun clock or the debug overlay, which leave the
  // colours cleared: the amount would print invisibly until the first tick of the slide.
  if (s.amount) currencyColours(e);
  for (pockets.slidePosition = s.from;;) {
    const double x = pockets.slidePosition;
    here(3);
    e.p.limit(m.POCKETHUDANISPEED);
    backdrop.restore();
    const bool first = x == s.from;
    if (first || hudLive) e.p.images.drawScaled(screen, hud, 0, 0, hudRight, hudBottom);
    if (s.picture != 0 && (first || pictureLive))
      e.p.images.drawScaled(screen, s.picture, platformInt(x), platformInt(m.POCKETSPRITEY),
                            platformInt(x + m.POCKETSPRITERESX),
                            platformInt(double(m.POCKETSPRITEY) + m.POCKETSPRITERESY));
    if (s.amount) e.p.text.drawAt(platformInt(x - m.POCKETSPRITERESX / 2.0), platformInt(m.POCKETSPRITEY), amount);
    const double next = x + 1;
    pockets.slidePosition = next;
    if (e.sw.SPEEDRUN > 0) {
      here(4);
      ENGINETICK(e);
      SHOWSPEEDRUNTIMER(e);
      if (s.amount) currencyColours(e);  // the clock leaves the colours cleared
    }
    if (next == x || !(next < s.until)) break;
  }

  here(5);
  playEffect(e, s.sound);
  e.p.wait(0.5);

  here(6);
  UNDIMSCREEN(e);
}

void LOADPOCKETITEMS(Engine& e) {
  KeepLocation keep(e);
  ScriptState& st = e.script;
  WorldTables& w = e.tables;
  const bool startingUp = e.boot.SETUPBOOT == 1;

  files::Reader list(e.p.fail);
  at(e, step(loc::LOADPOCKETITEMS, 1));
  // A list that is missing or holds nothing loads nothing: there is no key to read.
  const bool any = list.open(pocketList(e)) && !list.eof();
  float count = 0;
  while (any) {
    count += 1;
    at(e, step(loc::LOADPOCKETITEMS, 11));
    list.read(st.POCKETFILE);
    const std::string key = st.POCKETFILE;

    // A key is both the item's folder and its files' stem: one that would lead out of the
    // pocket folder is an item whose files are missing.
    at(e, step(loc::LOADPOCKETITEMS, 12));
    {
      const std::string base = e.meta.POCKETLOC + key + "/" + key;
      files::Reader item(e.p.fail);
      item.openInside(key, base + ".ddf");
      at(e, step(loc::LOADPOCKETITEMS, 13));
      world::readSlotItem(e, item, w.POCKETNAME, int(count));
      world::readSlotItem(e, item, w.POCKETDESCRIPTION, int(count));
      at(e, step(loc::LOADPOCKETITEMS, 14));
      const int picture = e.p.images.load(files::pathInside(key, base + ".png", files::Reach::Entry, &e.p.fail));
      if (!w.POCKETSPRITE.set(e, count, int16_t(picture))) {
        if (picture > 0) e.p.images.free(picture);  // no entry to keep it in
      }
    }
    at(e, step(loc::LOADPOCKETITEMS, 15));
    w.POCKETSHORT.set(e, count, key);

    at(e, step(loc::LOADPOCKETITEMS, 16));
    logEvent(e, "POCKET ITEM LOADED:", key, count);
    if (startingUp) {
      at(e, step(loc::LOADPOCKETITEMS, 17));
      e.boot.loadingPercent += 1;
      DRAWLOADBAR(e);
    }
    if (list.eof() || !(count < e.meta.TOTALPOCKETS)) break;
  }

  at(e, step(loc::LOADPOCKETITEMS, 2));
  st.POCKETNOS = count;
  if (startingUp) {
    at(e, step(loc::LOADPOCKETITEMS, 3));
    e.boot.loadingPercent = 90;
    DRAWLOADBAR(e);
  }
  at(e, step(loc::LOADPOCKETITEMS, 4));
  list.close();
}

void UNLOADPOCKETITEMS(Engine& e) {
  KeepLocation keep(e);
  ScriptState& st = e.script;
  files::Reader list(e.p.fail);
  at(e, step(loc::UNLOADPOCKETITEMS, 1));
  // As for the load: a list that is missing or holds nothing names no image to free.
  if (!list.open(pocketList(e)) || list.eof()) return;
  for (float count = 1;; count += 1) {
    at(e, step(loc::UNLOADPOCKETITEMS, 2));
    list.read(st.POCKETFILE);
    at(e, step(loc::UNLOADPOCKETITEMS, 3));
    if (int16_t* picture = e.tables.POCKETSPRITE.at(e, count)) {
      e.p.images.free(*picture);
      // The handle is no longer this entry's: a later free must not reach an image that has
      // been given the same handle since.
      *picture = -1;
    }
    at(e, step(loc::UNLOADPOCKETITEMS, 4));
    logEvent(e, "POCKET ITEM UNLOADED:", st.POCKETFILE, count);
    if (list.eof() || !(count < e.meta.TOTALPOCKETS)) break;
  }
}

namespace {

struct Change {
  loc::Routine routine;
  std::string PocketState::*request;
  float PocketState::*silent;
  int16_t state;
  const char* title;
  float carry;          // added to POCKETCARRY
  bool slidesIn;        // in from the left, or out to the right
  const char* sound;
};

constexpr Change kGive{loc::GIVEPOCKETITEM, &PocketState::GIVEITEM, &PocketState::SILENTGIVE, 1,
                       "ITEM GIVEN:", 1, true, "pickup"};
constexpr Change kTake{loc::TAKEPOCKETITEM, &PocketState::TAKEITEM, &PocketState::SILENTTAKE, 0,
                       "ITEM TAKEN:", -1, false, "drop"};

void changeItem(Engine& e, const Change& c) {
  KeepLocation keep(e);
  PocketState& pockets = e.pockets;
  const Metadata& m = e.meta;
  const std::string key = pockets.*c.request;

  const float index = findPocketItemAt(e, key, c.routine, 1);
  at(e, step(c.routine, 2));
  if (e.script.POCKETFILE != key) {
    logEvent(e, "INVALID ITEM:", key, 0);
    pockets.lookupPosition = 0;
    return;
  }
  at(e, step(c.routine, 3));
  if (liveEntry(e, index)) e.tables.POCKETITEM.set(e, index, c.state);
  at(e, step(c.routine, 4));
  logEvent(e, c.title, key, index);
  at(e, step(c.routine, 5));
  pockets.POCKETCARRY += c.carry;

  if (pockets.*c.silent == 0) {
    const double rest = m.POCKETSPRITEX;
    PocketSlide s{c.routine, 6, pocketPicture(e, index),
                  c.slidesIn ? -double(m.POCKETSPRITERESX) : rest,
                  c.slidesIn ? rest : double(m.RESX) + 1, c.sound, false};
    runPocketSlide(e, s);
  }

  at(e, step(c.routine, 7));
  pockets.lookupPosition = 0;
  pockets.slidePosition = 0;
  pockets.*c.silent = 0;
}

}  // namespace

void GIVEPOCKETITEM(Engine& e) { changeItem(e, kGive); }
void TAKEPOCKETITEM(Engine& e) { changeItem(e, kTake); }

bool MARKPOCKETITEMGONE(Engine& e) {
  KeepLocation keep(e);
  PocketState& pockets = e.pockets;
  const std::string key = pockets.TAKEITEM;
  const float index = findPocketItemAt(e, key, loc::MARKPOCKETITEMGONE, 1);
  at(e, step(loc::MARKPOCKETITEMGONE, 2));
  if (e.script.POCKETFILE != key || key == "currency") {
    logEvent(e, "INVALID ITEM:", key, 0);
    pockets.lookupPosition = 0;
    return false;
  }
  at(e, step(loc::MARKPOCKETITEMGONE, 3));
  if (liveEntry(e, index)) e.tables.POCKETITEM.set(e, index, int16_t(2));
  at(e, step(loc::MARKPOCKETITEMGONE, 4));
  logEvent(e, "ITEM FULLY TAKEN:", key, index);
  at(e, step(loc::MARKPOCKETITEMGONE, 5));
  pockets.lookupPosition = 0;
  return true;
}

}  // namespace gorv
