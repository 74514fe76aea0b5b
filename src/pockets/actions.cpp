// The pocket actions: the action bar of the shown item (look and one second action chosen by
// what the main player faces), use and give, and combining with a second carried item. Each
// completed action closes the pocket screen; "Q" in the action bar goes back to browsing.
//
// Scripts are tested for before the runner is asked, so a missing use or combine script costs
// no error: the main player says a refusal instead.
#include <algorithm>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "display/banner.h"
#include "display/display.h"
#include "platform/files/numtext.h"
#include "pockets/pockets.h"
#include "pockets/screen.h"
#include "script/script.h"
#include "platform/strings/strings.h"

namespace gorv {

using loc::step;
using namespace pocketparts;

namespace {

constexpr const char* kRunScript = "[RUNSCRIPT]";

void say(Engine& e, const std::string& text) {
  e.display.banner.TEXTSPEECH = text;
  SHOWTEXTBANNER(e);
}

void run(Engine& e, const std::string& name, float kind) {
  e.script.SCRIPTNAME = name;
  e.script.MAPSCRIPT = kind;
  RUNSCRIPT(e);
}

// The second label of the action bar: use facing an object, give facing a character, combine
// facing nothing; none for any other kind.
bool secondLabel(const Engine& e, std::string& label, float& x) {
  const std::string& kind = e.script.OBJECTTYPE;
  const Metadata& m = e.meta;
  if (kind == "OBJ") {
    label = m.USEACTION;
    x = m.USEX;
  } else if (kind == "NPC") {
    label = m.GIVEACTION;
    x = m.GIVEX;
  } else if (kind.empty()) {
    label = m.COMBINEACTION;
    x = m.COMBINEX;
  } else {
    return false;
  }
  return true;
}

void printLabel(Engine& e, const std::string& label, float x, bool select) {
  colours(e, select);
  e.p.text.drawAt(platformInt(x), platformInt(e.meta.POCKETHUDRESY), label);
}

// Look: say the look text, or run the look script that "[RUNSCRIPT] name" names.
void look(Engine& e) {
  PocketScreenState& s = e.pockets.screen;
  const std::string& text = s.POCKETDISPLAYDESCRIPTION;
  at(e, step(loc::POCKETACTIONMENU, 61));
  const size_t found = text.find(kRunScript);
  s.LOOKSCRIPT = found == std::string::npos ? 0 : int16_t(std::min<size_t>(found + 1, 32767));
  if (s.LOOKSCRIPT != 0) {
    // The name follows the text's first blank. A text that holds the mark elsewhere or has no
    // blank names no script there, and is reported as a missing look script.
    const size_t blank = text.find(' ');
    s.lookName = blank == std::string::npos ? std::string() : files::ltrim(text.substr(blank + 1));
    at(e, step(loc::POCKETACTIONMENU, 62));
    if (std::string why; scriptExists(e, 3, s.lookName, &why)) {
      run(e, s.lookName, 3);
      s.POCKETDIVERT = 1;
    } else {
      at(e, step(loc::POCKETACTIONMENU, 63));
      e.script.SCRIPTNAME = s.lookName;
      RAISE(e, error::MissingScript, scriptPath(e, 3, s.lookName), why);
    }
  } else {
    at(e, step(loc::POCKETACTIONMENU, 64));
    say(e, text);
    s.POCKETDIVERT = 1;
  }
  s.key = "Q";
  s.LOOKSCRIPT = 0;
  s.lookName.clear();
}

}  // namespace

void POCKETACTIONMENU(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  DisplayState& d = e.display;
  PocketScreenState& s = e.pockets.screen;

  at(e, step(loc::POCKETACTIONMENU, 1));
  drawBox(e, d.POCKETSELECT, m.POCKETSELECTX, m.POCKETSELECTY, double(m.POCKETSELECTX) + m.POCKETSELECTRESX,
          double(m.POCKETSELECTY) + m.POCKETSELECTRESY);
  drawNameBanner(e, 0);
  drawArrows(e, d.POCKETARROWRU, d.POCKETARROWLU, 0);

  at(e, step(loc::POCKETACTIONMENU, 2));
  s.action = 1;
  e.p.clearKeys();

  std::string second;
  float secondX = 0;
  const bool hasSecond = secondLabel(e, second, secondX);
  for (;;) {
    at(e, step(loc::POCKETACTIONMENU, 3));
    e.p.limit(1000);
    s.key = strings::upper(e.p.inkey());
    printLabel(e, m.LOOKACTION, m.LOOKX, s.action == 1);
    if (hasSecond) printLabel(e, second, secondX, s.action == 2);
    speedrunPass(e, true);
    if (isRight(s.key)) {
      playEffect(e, "move");
      s.action = 2;
    } else if (isLeft(s.key)) {
      playEffect(e, "move");
      s.action = 1;
    }
    if (s.key == " " || s.key == "Q") break;
  }

  const bool chosen = s.key == " ";
  s.key.clear();  // "Q" in the bar only leaves the bar; an action below sets "Q" to close the screen
  if (chosen) {
    at(e, step(loc::POCKETACTIONMENU, 5));
    playEffect(e, "select");
    const bool lookChosen = s.action == 1;
    if (lookChosen || hasSecond) {
      const std::string& label = lookChosen ? m.LOOKACTION : second;
      const float x = lookChosen ? m.LOOKX : secondX;
      printLabel(e, label, x, false);
      e.p.wait(0.1);
      printLabel(e, label, x, true);
    }
    const std::string& kind = e.script.OBJECTTYPE;
    if (lookChosen) {
      look(e);
    } else if (s.action == 2 && (kind == "NPC" || kind == "OBJ")) {
      USEPOCKETITEM(e);
    } else if (s.action == 2 && kind.empty()) {
      CHOOSECOMBINEITEM(e);
    }
  }

  at(e, step(loc::POCKETACTIONMENU, 6));
  colours(e, false);
  s.action = 0;
}

void USEPOCKETITEM(Engine& e) {
  KeepLocation keep(e);
  PocketScreenState& s = e.pockets.screen;
  ScriptState& sc = e.script;

  at(e, step(loc::USEPOCKETITEM, 1));
  e.display.POCKETON = 2;
  sc.SCRIPTNAME = strings::lower(sc.SELECTOBJECT) + strings::lower(sc.CURRENTPOCKETSHORT);

  at(e, step(loc::USEPOCKETITEM, 2));
  if (scriptOrFallback(e, 1, sc.SCRIPTNAME)) {
    run(e, sc.SCRIPTNAME, 1);
    sc.TERMINALHOLD = sc.CURRENTPOCKETSHORT;
  } else if (sc.OBJECTTYPE == "OBJ") {
    at(e, step(loc::USEPOCKETITEM, 31));
    say(e, "I can't " + strings::lower(e.meta.USEACTION) + " my " + s.POCKETDISPLAYNAME + " with that!");
  } else if (sc.OBJECTTYPE == "NPC") {
    at(e, step(loc::USEPOCKETITEM, 32));
    sc.SCRIPTNAME = strings::lower(sc.SELECTOBJECT) + "nope";
    if (std::string why; scriptExists(e, 1, sc.SCRIPTNAME, &why)) {
      run(e, sc.SCRIPTNAME, 1);
    } else {
      at(e, step(loc::USEPOCKETITEM, 33));
      RAISE(e, error::MissingScript, scriptPath(e, 1, sc.SCRIPTNAME), why);
    }
  }

  at(e, step(loc::USEPOCKETITEM, 4));
  s.POCKETDIVERT = 1;
  s.key = "Q";
}

void CHOOSECOMBINEITEM(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  DisplayState& d = e.display;
  PocketScreenState& s = e.pockets.screen;
  ScriptState& sc = e.script;

  at(e, step(loc::CHOOSECOMBINEITEM, 1));
  if (e.pockets.POCKETCARRY <= 1) {
    say(e, "I have no pocket items to " + m.COMBINEACTION + "!");
    s.POCKETDIVERT = 1;
    s.key = "Q";
    return;
  }

  at(e, step(loc::CHOOSECOMBINEITEM, 2));
  s.combineFirstItem = s.POCKETDISPLAY;
  s.firstName = s.POCKETDISPLAYNAME;
  s.firstDescription = s.POCKETDISPLAYDESCRIPTION;
  s.firstShort = sc.CURRENTPOCKETSHORT;
  s.POCKETDISPLAYNAME.clear();
  s.POCKETDISPLAYDESCRIPTION.clear();
  sc.CURRENTPOCKETSHORT.clear();
  s.POCKETDISPLAY = 0;
  s.POCKETLINE = 0;
  colours(e, false);

  at(e, step(loc::CHOOSECOMBINEITEM, 3));
  drawBar(e, 0);
  drawItem(e, s.combineFirstItem, 0, true);
  drawBox(e, d.POCKETSELECT, m.POCKETSELECTX, m.POCKETSELECTY, double(m.POCKETSELECTX) + m.POCKETSELECTRESX,
          double(m.POCKETSELECTY) + m.POCKETSELECTRESY);

  const double row = m.POCKETHUDRESY;
  s.passes = 0;
  bool none = false;
  do {
    s.passes += 1;
    at(e, step(loc::CHOOSECOMBINEITEM, 41));
    if (s.POCKETDISPLAY == 0) NEXTPOCKETITEM(e);

    // The first item is never offered: step on in the same direction, and turn back after four
    // attempts at an end of the list. The carried count is a tally, so it can promise a second
    // item that is not there: once both directions have been tried, there is nothing to
    // combine with.
    at(e, step(loc::CHOOSECOMBINEITEM, 42));
    for (int attempt = 1; s.POCKETDISPLAY == s.combineFirstItem || s.POCKETDISPLAY == 0; ++attempt) {
      if (attempt > 8) {
        none = true;
        break;
      }
      const bool forward = s.passes == 1 || (isRight(s.key) && attempt <= 4) || (isLeft(s.key) && attempt >= 5);
      if (forward) NEXTPOCKETITEM(e);
      else PREVPOCKETITEM(e);
    }
    if (none) break;

    at(e, step(loc::CHOOSECOMBINEITEM, 43));
    drawBar(e, row);
    drawArrows(e, d.POCKETARROWR, d.POCKETARROWL, row);
    drawNameBanner(e, row);
    e.p.clearKeys();

    bool first = true;
    for (;;) {
      at(e, step(loc::CHOOSECOMBINEITEM, 44));
      s.key = strings::upper(e.p.inkey());
      drawItem(e, s.POCKETDISPLAY, row, first);
      first = false;
      showEntry(e, s.POCKETDISPLAY);
      e.p.text.drawAt(1, 1, m.COMBINEACTION);
      e.p.text.drawAt(1, platformInt(2 * double(m.DEFAULTFONTSIZE) + 1), "WITH");
      printCentred(e, s.POCKETDISPLAYNAME, 2 * row);
      speedrunPass(e, true);
      if (endsBrowsingPass(s.key)) break;
    }

    at(e, step(loc::CHOOSECOMBINEITEM, 45));
    speedrunPass(e, false);

    at(e, step(loc::CHOOSECOMBINEITEM, 46));
    stepOrChoose(e, COMBINEPOCKETITEMS);
  } while (s.key != "Q" && s.key != "I");

  if (none) {
    at(e, step(loc::CHOOSECOMBINEITEM, 47));
    say(e, "I have no pocket items to " + m.COMBINEACTION + "!");
    s.POCKETDIVERT = 1;
  }

  at(e, step(loc::CHOOSECOMBINEITEM, 5));
  s.key = "Q";
  s.POCKETDISPLAY = s.combineFirstItem;
  s.combineFirstItem = 0;
  s.passes = 0;
  s.firstName.clear();
  s.firstDescription.clear();
  s.firstShort.clear();
}

void COMBINEPOCKETITEMS(Engine& e) {
  KeepLocation keep(e);
  PocketScreenState& s = e.pockets.screen;
  ScriptState& sc = e.script;

  at(e, step(loc::COMBINEPOCKETITEMS, 1));
  e.display.POCKETON = 2;

  at(e, step(loc::COMBINEPOCKETITEMS, 2));
  const std::string first = strings::lower(s.firstShort), second = strings::lower(sc.CURRENTPOCKETSHORT);
  sc.SCRIPTNAME = second + first;
  bool ran = false;
  if (scriptOrFallback(e, 2, sc.SCRIPTNAME)) {
    run(e, sc.SCRIPTNAME, 2);
    ran = true;
  } else {
    at(e, step(loc::COMBINEPOCKETITEMS, 3));
    sc.SCRIPTNAME = first + second;
    if (scriptOrFallback(e, 2, sc.SCRIPTNAME)) {
      run(e, sc.SCRIPTNAME, 2);
      ran = true;
    }
  }
  if (ran) {
    sc.SELECTOBJECT.clear();
  } else {
    at(e, step(loc::COMBINEPOCKETITEMS, 4));
    sc.OBJECTTYPE = "OBJ";
    say(e, "I can't " + strings::lower(e.meta.COMBINEACTION) + " my " + s.firstName + " with the " +
               s.POCKETDISPLAYNAME + "!");
    sc.OBJECTTYPE.clear();
    sc.SELECTOBJECT.clear();
  }

  at(e, step(loc::COMBINEPOCKETITEMS, 5));
  s.POCKETDIVERT = 1;
  s.key = "Q";
}

}  // namespace gorv
