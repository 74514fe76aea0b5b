// The game's three fonts. Only the default one is ever selected for drawing; the header and
// small fonts are loaded, logged and freed with it.
#include "display/fonts.h"

#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/devlogo.h"
#include "display/display.h"
#include "platform/files/names.h"

namespace gorv {

namespace {

struct FontSlot {
  const char* kind;  // "HEADER", "DEFAULT", "SMALL": the start of the slot's log titles
  std::string Metadata::*name;
  float Metadata::*size;
  std::string Metadata::*style;
  int32_t DisplayState::*handle;
};

constexpr std::array<FontSlot, 3> kSlots = {{
    {"HEADER", &Metadata::HEADERFONTNAME, &Metadata::HEADERFONTSIZE, &Metadata::HEADERFONTSTYLE,
     &DisplayState::HEADERFONT},
    {"DEFAULT", &Metadata::DEFAULTFONTNAME, &Metadata::DEFAULTFONTSIZE, &Metadata::DEFAULTFONTSTYLE,
     &DisplayState::DEFAULTFONT},
    {"SMALL", &Metadata::SMALLFONTNAME, &Metadata::SMALLFONTSIZE, &Metadata::SMALLFONTSTYLE,
     &DisplayState::SMALLFONT},
}};

// The pixel size asked of the platform: the size's whole part (cut toward zero), held within
// int range so that any metadata value reaches the platform's own range check.
int wholePart(float size) {
  if (std::isnan(size)) return 0;
  const double t = std::trunc(double(size));
  if (t <= double(INT_MIN)) return INT_MIN;
  if (t >= double(INT_MAX)) return INT_MAX;
  return int(t);
}

void atStep(Engine& e, loc::Routine r, int n) { at(e, loc::step(r, n)); }

bool startingUp(const Engine& e) { return e.boot.SETUPBOOT == 1; }

}  // namespace

void UNLOADFONTS(Engine& e) {
  KeepLocation keep(e);
  // The platform refuses to free the selected font.
  atStep(e, loc::UNLOADFONTS, 1);
  e.p.text.selectFont(gfx::FONT_BUILTIN_8);

  // A slot whose load failed (or that was freed already) is the recoverable 258; the other
  // slots are still freed and every slot is still logged.
  atStep(e, loc::UNLOADFONTS, 2);
  for (const FontSlot& s : kSlots)
    if (!(e.meta.*s.name).empty()) e.p.text.freeFont(e.display.*s.handle);

  atStep(e, loc::UNLOADFONTS, 3);
  for (const FontSlot& s : kSlots) {
    if (!(e.meta.*s.name).empty())
      logEvent(e, "FONT UNLOADED:", e.meta.*s.name, e.meta.*s.size);
    else
      logEvent(e, std::string(s.kind) + " FONT NOT SELECTED:", "no font to unload", 0);
  }
}

void LOADFONTS(Engine& e) {
  KeepLocation keep(e);
  atStep(e, loc::LOADFONTS, 1);
  if (!startingUp(e)) UNLOADFONTS(e);

  // Per slot: step 2.2 the load, 2.3 the line for an empty name, 2.4 the loading bar.
  for (const FontSlot& s : kSlots) {
    const std::string& name = e.meta.*s.name;
    const float size = e.meta.*s.size;
    if (!name.empty()) {
      // A missing file (or a name leading out of the fonts folder) gives -1 and no error; a bad
      // size or style the platform's error 5 and 0.
      atStep(e, loc::LOADFONTS, 22);
      e.display.*s.handle = e.p.text.loadFont(files::pathInside(name, e.meta.FLOC + name, files::Reach::Tree, &e.p.fail),
                                              wholePart(size), e.meta.*s.style);
      logEvent(e, std::string(s.kind) + " FONT LOADED:", name + e.meta.*s.style, size);
    } else {
      atStep(e, loc::LOADFONTS, 23);
      logEvent(e, std::string(s.kind) + " FONT NOT SELECTED:", "will use engine default", 0);
    }
    if (startingUp(e)) {
      atStep(e, loc::LOADFONTS, 24);
      e.boot.loadingPercent += 3;
      DRAWLOADBAR(e);
    }
  }

  if (startingUp(e)) {
    atStep(e, loc::LOADFONTS, 3);
    e.boot.loadingPercent = 15;
    DRAWLOADBAR(e);
  }
}

void SETDEFAULTFONT(Engine& e) {
  KeepLocation keep(e);
  DisplayState& d = e.display;
  // A default font that failed to load is the platform's recoverable 258 here; the screen
  // keeps the font it had.
  if (!e.meta.DEFAULTFONTNAME.empty()) {
    atStep(e, loc::SETDEFAULTFONT, 1);
    e.p.text.selectFont(d.DEFAULTFONT);
    logEvent(e, "DEFAULT FONT SET:", e.meta.DEFAULTFONTNAME, e.meta.DEFAULTFONTSIZE);
  } else {
    atStep(e, loc::SETDEFAULTFONT, 2);
    e.p.text.selectFont(gfx::FONT_BUILTIN_8);
    logEvent(e, "DEFAULT FONT SET:", "engine default", 8);
  }
  atStep(e, loc::SETDEFAULTFONT, 3);
  d.FONTMODE = 2;
}

// An estimate by character count, not a measurement of glyphs: menus and the pocket screen
// centre by it.
void MEASURECENTRETEXT(Engine& e) {
  DisplayState& d = e.display;
  d.CENTRENO = 0;
  const float n = float(d.CENTRETEXT.size());
  if (d.FONTMODE == 2)
    d.CENTRENO = e.meta.DEFAULTFONTNAME.empty() ? n * 8.0f : n * (e.meta.DEFAULTFONTSIZE / 2.0f);
  d.CENTRETEXT.clear();
}

}  // namespace gorv
