// The pocket screen: the pocket bar at the top of the screen with the shown item's image and
// two arrows, and a banner below it with the item's name, over the dimmed world. The arrows
// step through the carried items in list order, space opens the action bar, "Q" or "I" closes.
//
// The pocket list is read anew for every step: an item's position in the list is its index.
#include "pockets/screen.h"

#include <optional>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/banner.h"
#include "display/display.h"
#include "display/fades.h"
#include "display/fonts.h"
#include "display/speedrun.h"
#include "game/loop.h"
#include "platform/files/numtext.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "pockets/pockets.h"
#include "pockets/slide.h"
#include "platform/strings/strings.h"

namespace gorv {

using loc::step;

namespace pocketparts {

void colours(Engine& e, bool select) {
  const Metadata& m = e.meta;
  if (select) {
    e.p.text.setColours(
        dataColour(m.LETPOCKETSELECTCOLOURR, m.LETPOCKETSELECTCOLOURG, m.LETPOCKETSELECTCOLOURB,
                   m.LETPOCKETSELECTCOLOURA),
        dataColour(m.BGPOCKETSELECTCOLOURR, m.BGPOCKETSELECTCOLOURG, m.BGPOCKETSELECTCOLOURB, m.BGPOCKETSELECTCOLOURA));
  } else {
    e.p.text.setColours(
        dataColour(m.LETPOCKETDEFAULTCOLOURR, m.LETPOCKETDEFAULTCOLOURG, m.LETPOCKETDEFAULTCOLOURB,
                   m.LETPOCKETDEFAULTCOLOURA),
        dataColour(m.BGPOCKETDEFAULTCOLOURR, m.BGPOCKETDEFAULTCOLOURG, m.BGPOCKETDEFAULTCOLOURB,
                   m.BGPOCKETDEFAULTCOLOURA));
  }
}

void drawBox(Engine& e, float handle, double x1, double y1, double x2, double y2) {
  e.p.images.drawScaled(e.p.screen(), platformInt(handle), platformInt(x1), platformInt(y1), platformInt(x2),
                        platformInt(y2));
}

void drawBar(Engine& e, double dy) {
  drawBox(e, e.display.POCKETHUD, 0, dy, e.meta.POCKETHUDRESX, dy + e.meta.POCKETHUDRESY);
}

namespace {

// One arrow at its place on the bar, moved down by dy.
void drawArrow(Engine& e, float handle, float x, float y, double dy) {
  const Metadata& m = e.meta;
  drawBox(e, handle, x, double(y) + dy, double(x) + m.POCKETARROWRESX, double(y) + m.POCKETARROWRESY + dy);
}

}  // namespace

void drawArrows(Engine& e, float right, float left, double dy) {
  const Metadata& m = e.meta;
  drawArrow(e, right, m.POCKETARROWRLOCX, m.POCKETARROWRLOCY, dy);
  drawArrow(e, left, m.POCKETARROWLLOCX, m.POCKETARROWLLOCY, dy);
}

void drawNameBanner(Engine& e, double dy) {
  const Metadata& m = e.meta;
  const double half = double(m.POCKETBANNERRESX) / 2, mid = double(m.RESX) / 2;
  drawBox(e, e.display.POCKETBANNER, mid - half, double(m.POCKETHUDRESY) + 1 + dy, mid + half,
          double(m.POCKETHUDRESY) + m.POCKETBANNERRESY + 1 + dy);
}

void drawItem(Engine& e, double index, double dy, bool report) {
  const Metadata& m = e.meta;
  const int16_t image = e.tables.POCKETSPRITE.get(e, index);
  // A missing image is reported once for each item shown, not at every pass of a key loop.
  if (!report && !e.p.images.live(image)) return;
  drawBox(e, image, m.POCKETSPRITEX, double(m.POCKETSPRITEY) + dy, double(m.POCKETSPRITEX) + m.POCKETSPRITERESX,
          double(m.POCKETSPRITEY) + m.POCKETSPRITERESY + dy);
}

void showEntry(Engine& e, double index) {
  PocketScreenState& s = e.pockets.screen;
  s.POCKETDISPLAYNAME = e.tables.POCKETNAME.get(e, index);
  s.POCKETDISPLAYDESCRIPTION = e.tables.POCKETDESCRIPTION.get(e, index);
  e.script.CURRENTPOCKETSHORT = e.tables.POCKETSHORT.get(e, index);
}

void printCentred(Engine& e, const std::string& text, double y) {
  e.display.CENTRETEXT = text;
  MEASURECENTRETEXT(e);
  e.p.text.drawAt(platformInt(double(e.meta.RESX) / 2 - double(e.display.CENTRENO) / 2), platformInt(y), text);
}

void speedrunPass(Engine& e, bool tick) {
  if (e.sw.SPEEDRUN <= 0) return;
  if (tick) ENGINETICK(e);
  SHOWSPEEDRUNTIMER(e);
  colours(e, false);
}

float itemState(Engine& e, double position) {
  // Only the loaded catalogue holds states, as for the conditionals.
  return liveEntry(e, position) ? float(e.tables.POCKETITEM.get(e, position)) : 0;
}

bool scriptExists(Engine& e, float kind, const std::string& name, std::string* why) {
  // The name is made from game data (item keys, look texts, object names): one that holds a
  // folder separator would name a file outside the script folder, so it counts as missing.
  if (why) why->clear();
  if (name.find_first_of("/\\") != std::string::npos) return false;
  return files::fileToRead(scriptPath(e, kind, name), why);
}

bool scriptOrFallback(Engine& e, float kind, const std::string& name) {
  std::string why;
  if (scriptExists(e, kind, name, &why)) return true;
  if (!why.empty()) e.p.fail.tellFile(scriptPath(e, kind, name), why);
  return false;
}

bool isRight(const std::string& key) { return key == INKEY_RIGHT; }
bool isLeft(const std::string& key) { return key == INKEY_LEFT; }

bool endsBrowsingPass(const std::string& key) {
  return key == "Q" || key == "I" || key == " " || isRight(key) || isLeft(key);
}

void stepOrChoose(Engine& e, void (*choose)(Engine& e)) {
  const std::string& key = e.pockets.screen.key;
  if (isRight(key)) {
    playEffect(e, "move");
    FLASHPOCKETARROWRIGHT(e);
    NEXTPOCKETITEM(e);
  } else if (isLeft(key)) {
    playEffect(e, "move");
    FLASHPOCKETARROWLEFT(e);
    PREVPOCKETITEM(e);
  } else if (key == " " && choose) {
    playEffect(e, "select");
    choose(e);
  }
}

}  // namespace pocketparts

using namespace pocketparts;

namespace {

// Steps the shown item to the nearest carried item after the shown line (`forward`) or before
// it, in the pocket list's order; with none that way, the shown item and line stay as they were.
// A reader only reads on: forward, the list is read once, on from the shown line, its last item
// can be taken, and a list read to its end without a carried item also leaves the colours at
// 0, 0; back, the list is read anew from its start for each line tried, and a line that the
// list ends at or before is never taken.
void stepPocketItem(Engine& e, bool forward) {
  const loc::Routine routine = forward ? loc::NEXTPOCKETITEM : loc::PREVPOCKETITEM;
  KeepLocation keep(e);
  PocketScreenState& s = e.pockets.screen;
  at(e, step(routine, 1));
  const float display = s.POCKETDISPLAY, line = s.POCKETLINE;
  s.POCKETDISPLAY = 0;
  const auto restore = [&] {
    s.POCKETDISPLAY = display;
    s.POCKETLINE = line;
  };
  std::optional<files::Reader> list;
  double count = 0;
  const auto openList = [&] {
    list.emplace(e.p.fail);
    list->open(pocketList(e));
    count = 0;
  };
  // Reads the next item; whether the list ended with it.
  const auto readOn = [&] {
    list->read(e.script.POCKETFILE);
    count += 1;
    return list->eof();
  };
  // Reads on until `reached` holds; false, with the shown item and line restored, when the list
  // ends first.
  const auto readUntil = [&](auto reached) {
    do {
      if (readOn()) {
        restore();
        return false;
      }
    } while (!reached());
    return true;
  };

  if (forward) {
    openList();
    at(e, step(routine, 2));
    if (line > 0 && !readUntil([&] { return count >= line; })) return;
    for (;;) {
      at(e, step(routine, 3));
      const bool ended = readOn();
      if (itemState(e, count) == 1) {
        s.POCKETDISPLAY = float(count);
        s.POCKETLINE = float(count);
        return;
      }
      if (ended) {
        restore();
        e.p.text.setColours(0, 0);
        return;
      }
    }
  }

  while (!(s.POCKETDISPLAY > 0)) {
    at(e, step(routine, 2));
    openList();
    s.POCKETLINE -= 1;
    // A line at 0 or below is never reached: the list is read to its end.
    if (!readUntil([&] { return count == s.POCKETLINE; })) return;
    if (itemState(e, count) == 1) s.POCKETDISPLAY = float(count);
  }
  at(e, step(routine, 3));
  s.POCKETLINE = float(count);
}

}  // namespace

void NEXTPOCKETITEM(Engine& e) { stepPocketItem(e, true); }
void PREVPOCKETITEM(Engine& e) { stepPocketItem(e, false); }

namespace {

void flash(Engine& e, bool right) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  const double dy = e.pockets.screen.combineFirstItem == 0 ? 0 : double(m.POCKETHUDRESY);
  at(e, step(loc::FLASHPOCKETARROW, 1));
  if (right) drawArrow(e, e.display.POCKETARROWRS, m.POCKETARROWRLOCX, m.POCKETARROWRLOCY, dy);
  else drawArrow(e, e.display.POCKETARROWLS, m.POCKETARROWLLOCX, m.POCKETARROWLLOCY, dy);
  at(e, step(loc::FLASHPOCKETARROW, 2));
  e.p.wait(0.1);
}

// One slide step: wait for the slides' frame pace.
void slidePace(Engine& e) { e.p.limit(e.meta.POCKETHUDANISPEED); }

}  // namespace

void FLASHPOCKETARROWRIGHT(Engine& e) { flash(e, true); }
void FLASHPOCKETARROWLEFT(Engine& e) { flash(e, false); }

void OPENPOCKETS(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  PocketScreenState& s = e.pockets.screen;
  DisplayState& d = e.display;

  at(e, step(loc::OPENPOCKETS, 1));
  if (e.pockets.POCKETCARRY == 0) {
    d.banner.TEXTSPEECH = "I have nothing in my pocket!";
    SHOWTEXTBANNER(e);
    return;
  }

  at(e, step(loc::OPENPOCKETS, 2));
  DIMSCREEN(e);
  colours(e, false);
  s.POCKETLINE = 0;
  s.POCKETDISPLAY = 0;

  at(e, step(loc::OPENPOCKETS, 3));
  playEffect(e, "openpocket");

  // The bar unrolls down from the top edge, one pixel a frame; the name banner then slides
  // down below it. A limit that is not a number ends a slide at once.
  double t = 0;
  do {
    at(e, step(loc::OPENPOCKETS, 4));
    slidePace(e);
    drawBox(e, d.POCKETHUD, 0, -t, m.POCKETHUDRESX, t);
    t += 1;
  } while (t < double(m.POCKETHUDRESY));
  if (d.MAINMENU == 0) {
    const double half = double(m.POCKETBANNERRESX) / 2, mid = double(m.RESX) / 2;
    do {
      at(e, step(loc::OPENPOCKETS, 5));
      slidePace(e);
      drawBox(e, d.POCKETBANNER, mid - half, m.POCKETHUDRESY, mid + half, t + 1);
      t += 1;
    } while (t < double(m.POCKETHUDRESY) + m.POCKETBANNERRESY + 1);
  }

  at(e, step(loc::OPENPOCKETS, 6));
  d.POCKETON = 1;
  logEvent(e, "POCKETS:", "ACTIVE!", 0);

  do {
    at(e, step(loc::OPENPOCKETS, 71));
    if (s.POCKETDISPLAY == 0) NEXTPOCKETITEM(e);

    at(e, step(loc::OPENPOCKETS, 72));
    drawBar(e, 0);
    drawArrows(e, d.POCKETARROWR, d.POCKETARROWL, 0);
    drawNameBanner(e, 0);

    at(e, step(loc::OPENPOCKETS, 73));
    e.p.clearKeys();

    // With no carried item found (the carried count is a tally and can be above 0 with none
    // in state 1), nothing is shown: entry 0 holds no item.
    bool first = true;
    for (;;) {
      at(e, step(loc::OPENPOCKETS, 74));
      e.p.limit(1000);
      s.key = strings::upper(e.p.inkey());
      if (s.POCKETDISPLAY != 0) drawItem(e, s.POCKETDISPLAY, 0, first);
      first = false;
      showEntry(e, s.POCKETDISPLAY);
      std::string name = s.POCKETDISPLAYNAME;
      if (e.script.CURRENTPOCKETSHORT == "currency") name += " " + files::numberText(e.pockets.CURRENCY);
      colours(e, false);
      printCentred(e, name, m.POCKETHUDRESY);
      speedrunPass(e, true);
      if (endsBrowsingPass(s.key)) break;
    }

    at(e, step(loc::OPENPOCKETS, 75));
    speedrunPass(e, true);

    at(e, step(loc::OPENPOCKETS, 76));
    // Nothing shown, nothing to act on: the actions would run the target's own script under an
    // empty item key.
    stepOrChoose(e, s.POCKETDISPLAY != 0 ? POCKETACTIONMENU : nullptr);
  } while (s.key != "Q" && s.key != "I");

  at(e, step(loc::OPENPOCKETS, 8));
  if (s.POCKETDIVERT == 0) playEffect(e, "closepocket");
  UNDIMSCREEN(e);
  e.loop.CLEARSCREEN = 1;
  s.POCKETDIVERT = 0;
  e.p.text.setColours(0, 0);
  d.POCKETON = 0;
  s.POCKETDISPLAYNAME.clear();
  s.POCKETDISPLAYDESCRIPTION.clear();
  s.key.clear();
}

}  // namespace gorv
