// The menu screen: a modal screen over a backdrop, one label redrawn per key read, the
// selection moved with the up and down arrows and confirmed with space. Only "playgame" returns
// to the caller; "endgame" and "erasesave" end in the shutdown.
#include "menus/menu.h"

#include <algorithm>
#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "display/banner.h"
#include "display/display.h"
#include "display/fonts.h"
#include "game/loop.h"
#include "menus/savedata.h"
#include "menus/settings.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "platform/gfx/image.h"
#include "updater/updater.h"
#include "world/common.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;
using world::readItem;

// What a command asks of the menu loop once it has run.
enum class After { Stay, Leave, Reopen };

void menuColours(Engine& e, bool selected) {
  const Metadata& m = e.meta;
  if (selected) {
    e.p.text.setColours(
        dataColour(m.LETMENUSELECTCOLOURR, m.LETMENUSELECTCOLOURG, m.LETMENUSELECTCOLOURB, m.LETMENUSELECTCOLOURA),
        dataColour(m.BGMENUSELECTCOLOURR, m.BGMENUSELECTCOLOURG, m.BGMENUSELECTCOLOURB, m.BGMENUSELECTCOLOURA));
  } else {
    e.p.text.setColours(
        dataColour(m.LETMENUDEFAULTCOLOURR, m.LETMENUDEFAULTCOLOURG, m.LETMENUDEFAULTCOLOURB, m.LETMENUDEFAULTCOLOURA),
        dataColour(m.BGMENUDEFAULTCOLOURR, m.BGMENUDEFAULTCOLOURG, m.BGMENUDEFAULTCOLOURB, m.BGMENUDEFAULTCOLOURA));
  }
}

void clearScreen(Engine& e) { e.p.text.clear(); }

// The backdrop stretched over the whole screen; an image that failed to load is the
// platform's recoverable invalid handle, and the menu goes on over the cleared screen.
void drawBackdrop(Engine& e) {
  e.p.images.drawScaled(e.p.screen(), platformInt(e.menu.backdropImage), 0, 0, platformInt(e.meta.RESX),
                        platformInt(e.meta.RESY));
}

void readMenuFile(Engine& e) {
  MenuDefinition& f = e.menu.file;
  files::Reader r(e.p.fail);
  at(e, step(loc::SHOWMENU, 31));
  // A name that would lead out of the menus folder is a menu file that is not there.
  r.openInside(e.boot.MENU, e.meta.MENULOC + e.boot.MENU + ".ddf");

  at(e, step(loc::SHOWMENU, 32));
  // A file that could not be opened is one failed read request, not 22.
  const auto item = [&](auto& var) { return readItem(e, r, var) || r.isOpen(); };
  bool go = true;
  for (std::string& s : f.MENUCHOICE) go = go && item(s);
  for (std::string& s : f.MENUCOMMAND) go = go && item(s);
  for (float& y : f.MCY) go = go && item(y);
  go = go && item(f.MENUNOS);
  go = go && item(f.MENUPOSX);
  go = go && item(f.MENUBACKDROP);
  go = go && item(f.menuTrack);

  at(e, step(loc::SHOWMENU, 33));
  r.close();
  at(e, step(loc::SHOWMENU, 34));
  logEvent(e, "MENU LOADED:", e.boot.MENU, 0);
}

bool hasLabel(const MenuDefinition& f) {
  return std::any_of(f.MENUCHOICE.begin(), f.MENUCHOICE.end(), [](const std::string& s) { return !s.empty(); });
}

// The scratch values as every way out leaves them.
void resetScratch(Engine& e) {
  MenuState& menu = e.menu;
  menu.drawn = 0;
  menu.selected = 0;
  menu.labelFound = true;
  menu.FINDMENU = 0;
  e.display.lastKey.clear();
  menu.command.clear();
}

// Searches the rotation for the next label to draw. Only called while some label exists, so
// the search always ends within seven passes.
void nextLabel(Engine& e) {
  MenuState& menu = e.menu;
  DisplayState& d = e.display;
  do {
    at(e, step(loc::SHOWMENU, 73));
    e.p.limit(1000);
    menu.drawn += 1;
    if (menu.drawn >= 1 && menu.drawn <= 6 && !menu.file.MENUCHOICE[size_t(menu.drawn) - 1].empty()) {
      if (menu.file.MENUPOSX == -1) {
        at(e, step(loc::SHOWMENU, 74));
        d.CENTRETEXT = menu.file.MENUCHOICE[size_t(menu.drawn) - 1];
        MEASURECENTRETEXT(e);
      }
      menu.labelFound = true;
    }
    if (menu.drawn > 6) menu.drawn = 0;
  } while (!menu.labelFound);
}

void drawLabel(Engine& e) {
  MenuState& menu = e.menu;
  const int n = int(menu.drawn);
  if (n < 1 || n > 6) return;
  at(e, step(loc::SHOWMENU, 75));
  menuColours(e, menu.drawn == menu.selected);
  const double x = menu.file.MENUPOSX == -1 ? double(e.meta.RESX) / 2 - double(e.display.CENTRENO) / 2
                                         : double(menu.file.MENUPOSX);
  e.p.text.drawAt(platformInt(x), platformInt(menu.file.MCY[size_t(n) - 1]), menu.file.MENUCHOICE[size_t(n) - 1]);
}

// The menu screen to black, ticking the clock on every step so a close request gets through.
void fadeToBlack(Engine& e) {
  struct AutoPresentAgain {
    Platform& p;
    ~AutoPresentAgain() { p.autoPresent(true); }
  } again{e.p};
  e.p.autoPresent(false);
  for (int alpha = 0; alpha <= 255; alpha += 5) {
    at(e, step(loc::MENUCOMMAND, 41));
    e.p.limit(e.meta.FADESPEED);
    at(e, step(loc::MENUCOMMAND, 42));
    e.p.images.fillBox(e.p.screen(), 0, 0, platformInt(e.meta.RESX), platformInt(e.meta.RESY),
                       gfx::rgba(0, 0, 0, alpha));
    at(e, step(loc::MENUCOMMAND, 43));
    ENGINETICK(e);
    at(e, step(loc::MENUCOMMAND, 44));
    e.p.present();
  }
  at(e, step(loc::MENUCOMMAND, 45));
}

// A volume step or a switch between two clears, followed by the backdrop.
void settingAndBackdrop(Engine& e, int s, void (*routine)(Engine&), bool clearAfter) {
  at(e, step(loc::MENUCOMMAND, s));
  clearScreen(e);
  routine(e);
  at(e, step(loc::MENUCOMMAND, s));
  if (clearAfter) clearScreen(e);
  at(e, step(loc::MENUCOMMAND, 15));
  drawBackdrop(e);
}

// Leaving by "playgame" or "menu": the backdrop freed, the scratch reset.
void leave(Engine& e) {
  clearScreen(e);
  e.p.images.free(platformInt(e.menu.backdropImage));
  e.menu.backdropImage = 0;
}

After runCommand(Engine& e) {
  MenuState& menu = e.menu;
  const std::string& c = menu.command;

  // "menu " anywhere in the command opens another menu; every other command is matched whole.
  const size_t found = c.find("menu ");
  menu.FINDMENU = found == std::string::npos ? 0 : int16_t(std::min<size_t>(found + 1, 32767));
  if (menu.FINDMENU > 0) {
    at(e, step(loc::MENUCOMMAND, 2));
    const size_t blank = c.find(' ');
    const std::string name = strings::lower(files::ltrim(c.substr(blank + 1)));
    leave(e);
    e.boot.MENU = name;
    e.display.MAINMENU = 0;
    resetScratch(e);
    return After::Reopen;
  }
  if (c == "playgame") {
    at(e, step(loc::MENUCOMMAND, 1));
    leave(e);
    e.boot.MENU.clear();
    e.p.text.setColours(0, 0);
    e.display.MAINMENU = 0;
    resetScratch(e);
    return After::Leave;
  }
  if (c == "updategame") {
    at(e, step(loc::MENUCOMMAND, 3));
    UPDATECHECK(e);
  } else if (c == "endgame") {
    fadeToBlack(e);
    at(e, step(loc::MENUCOMMAND, 46));
    SHUTDOWN(e);
    e.p.endNow(0);  // the shutdown returns only to the updater
  } else if (c == "erasesave") {
    at(e, step(loc::MENUCOMMAND, 5));
    clearScreen(e);
    ERASESAVEDATA(e);
  } else if (c == "musictoggle") {
    settingAndBackdrop(e, 6, TOGGLEMUSIC, true);
  } else if (c == "sfxtoggle") {
    settingAndBackdrop(e, 7, TOGGLESFX, true);
  } else if (c == "screentoggle") {
    settingAndBackdrop(e, 8, TOGGLESCREENMODE, true);
  } else if (c == "displaycontrols") {
    at(e, step(loc::MENUCOMMAND, 9));
    DESCRIBECONTROLS(e);
    at(e, step(loc::MENUCOMMAND, 9));
    clearScreen(e);
    SHOWTEXTBANNER(e);
    at(e, step(loc::MENUCOMMAND, 9));
    clearScreen(e);
    at(e, step(loc::MENUCOMMAND, 15));
    drawBackdrop(e);
  } else if (c == "musicup") {
    settingAndBackdrop(e, 10, MUSICVOLUMEUP, false);
  } else if (c == "musicdown") {
    settingAndBackdrop(e, 11, MUSICVOLUMEDOWN, false);
  } else if (c == "sfxup") {
    settingAndBackdrop(e, 12, SFXVOLUMEUP, false);
  } else if (c == "sfxdown") {
    settingAndBackdrop(e, 13, SFXVOLUMEDOWN, false);
  } else if (c == "displayconsole") {
    settingAndBackdrop(e, 14, TOGGLECONSOLE, true);
  }
  return After::Stay;
}

// Steps 1 to 6 and the loop of one menu file. Reopen: "menu" named another one.
After showOne(Engine& e) {
  MenuState& menu = e.menu;
  DisplayState& d = e.display;

  at(e, step(loc::SHOWMENU, 1));
  if (e.boot.MENU.empty()) {
    logEvent(e, "NO MENU NAME SPECIFIED", "MENU NOT LOADED", 0);
    return After::Leave;
  }

  at(e, step(loc::SHOWMENU, 2));
  d.MAINMENU = 1;
  clearScreen(e);

  readMenuFile(e);

  // Nothing to draw or select (the first menu of a run whose file is missing): the label
  // search would never end, so the menu is left as if "playgame" had been chosen.
  if (!hasLabel(menu.file)) {
    at(e, step(loc::SHOWMENU, 35));
    logEvent(e, "MENU HAS NO CHOICES:", e.boot.MENU, 0);
    e.boot.MENU.clear();
    d.MAINMENU = 0;
    resetScratch(e);
    return After::Leave;
  }

  at(e, step(loc::SHOWMENU, 4));
  e.audio.PLAYMUSIC = menu.file.menuTrack;
  STARTMUSIC(e);

  // A backdrop whose name would lead out of the menus folder is a picture that is not there.
  at(e, step(loc::SHOWMENU, 51));
  const std::string& backdrop = menu.file.MENUBACKDROP;
  menu.backdropImage = float(e.p.images.load(
      files::pathInside(backdrop, e.meta.MENULOC + backdrop + ".png", files::Reach::Tree, &e.p.fail)));
  at(e, step(loc::SHOWMENU, 52));
  drawBackdrop(e);

  at(e, step(loc::SHOWMENU, 6));
  menu.selected = 1;
  menu.labelFound = false;

  for (;;) {
    at(e, step(loc::SHOWMENU, 71));
    if (e.meta.HERTZ > 0) e.p.limit(e.meta.HERTZ);  // no pacing at 0 or below, as in the loop

    do {
      at(e, step(loc::SHOWMENU, 72));
      d.lastKey = strings::upper(e.p.inkey());
      nextLabel(e);
      drawLabel(e);
      menu.labelFound = false;
      at(e, step(loc::SHOWMENU, 76));
      if (d.lastKey == INKEY_DOWN && menu.selected + 1 <= menu.file.MENUNOS) {
        playEffect(e, "move");
        menu.selected += 1;
      }
      at(e, step(loc::SHOWMENU, 77));
      if (d.lastKey == INKEY_UP && menu.selected - 1 >= 1) {
        playEffect(e, "move");
        menu.selected -= 1;
      }
    } while (d.lastKey != " ");

    at(e, step(loc::SHOWMENU, 8));
    playEffect(e, "select");

    at(e, step(loc::SHOWMENU, 9));
    const bool inRange = menu.selected >= 1 && menu.selected <= 6;
    menu.command = inRange ? menu.file.MENUCOMMAND[size_t(menu.selected) - 1] : std::string();
    const After next = runCommand(e);
    if (next != After::Stay) return next;
    menu.command.clear();
  }
}

}  // namespace

void SHOWMENU(Engine& e) {
  KeepLocation keep(e);
  // "menu" starts the screen again from its first step on another file, without returning.
  while (showOne(e) == After::Reopen) {
  }
}

void DESCRIBECONTROLS(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  at(e, step(loc::DESCRIBECONTROLS, 1));
  std::string text;
  if (m.UCONTROL == 1 && m.DCONTROL == 1 && m.LCONTROL == 1 && m.RCONTROL == 1) {
    text = "ARROW KEYS - MOVE. ";
  } else {
    if (m.UCONTROL == 1) text += "UP KEY - MOVE UP. ";
    if (m.DCONTROL == 1) text += "DOWN KEY - MOVE DOWN. ";
    if (m.LCONTROL == 1) text += "LEFT KEY - MOVE LEFT. ";
    if (m.RCONTROL == 1) text += "RIGHT KEY - MOVE RIGHT. ";
  }
  if (m.SCONTROL == 1) text += "SELECT - SPACE. ";
  if (m.PCONTROL == 1) text += "POCKETS - I. ";
  if (m.BCONTROL == 1) text += "PAUSE/BACK - Q.";
  e.display.banner.TEXTSPEECH = text;
}

}  // namespace gorv
