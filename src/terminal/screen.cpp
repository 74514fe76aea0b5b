// The terminal screen: a modal browser over the terminal's directories. It opens over the
// faded-out world, shows six cells with a cursor, and acts on the space key: a text file opens
// in the viewer, a folder or "back" opens another directory within the same visit, "exit"
// leaves, and any other app runs the map's script of its name and leaves.
#include <array>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "display/fades.h"
#include "display/speedrun.h"
#include "game/loop.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "script/script.h"
#include "terminal/terminal.h"
#include "world/common.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;
using world::readItem;

// One cell: its type and name in the directory, and the column and row it sits at.
struct Cell {
  float TerminalState::*type;
  std::string TerminalState::*name;
  float Metadata::*x;
  float Metadata::*y;
};

// Cells 1 to 3 form the upper row, 4 to 6 the lower one.
constexpr std::array<Cell, 6> kCells = {{
    {&TerminalState::CT1, &TerminalState::CN1, &Metadata::TERMINALCOL1, &Metadata::TERMINALROW1},
    {&TerminalState::CT2, &TerminalState::CN2, &Metadata::TERMINALCOL2, &Metadata::TERMINALROW1},
    {&TerminalState::CT3, &TerminalState::CN3, &Metadata::TERMINALCOL3, &Metadata::TERMINALROW1},
    {&TerminalState::CT4, &TerminalState::CN4, &Metadata::TERMINALCOL1, &Metadata::TERMINALROW2},
    {&TerminalState::CT5, &TerminalState::CN5, &Metadata::TERMINALCOL2, &Metadata::TERMINALROW2},
    {&TerminalState::CT6, &TerminalState::CN6, &Metadata::TERMINALCOL3, &Metadata::TERMINALROW2},
}};

// What the space key leaves the visit to do.
enum class Next { Reopen, Close };

void drawAt(Engine& e, float handle, double x, double y) {
  e.p.images.draw(e.p.screen(), platformInt(handle), platformInt(x), platformInt(y));
}

void speedrunClock(Engine& e) {
  if (e.sw.SPEEDRUN > 0) {
    SHOWSPEEDRUNTIMER(e);
    ENGINETICK(e);
  }
}

std::string directoryFile(const Engine& e) {
  const std::string& name = e.terminal.RUNTERMINAL;
  return e.meta.TLOC + name + "\\" + name + ".ddf";
}

// Whether the directory file is there; `why` tells what stands there instead, if anything. A
// name that would lead out of the terminals folder counts as missing.
bool directoryExists(const Engine& e, std::string& why) {
  return files::fileToRead(files::pathInside(e.terminal.RUNTERMINAL, directoryFile(e), files::Reach::Entry, &e.p.fail),
                           &why);
}

void readDirectory(Engine& e) {
  TerminalState& t = e.terminal;
  files::Reader reader(e.p.fail);
  at(e, step(loc::OPENTERMINAL, 51));
  reader.openInside(t.RUNTERMINAL, directoryFile(e));
  at(e, step(loc::OPENTERMINAL, 52));
  if (!reader.isOpen()) {
    world::skipItem<std::string>(e, reader);  // one failed read: the directory before stays
  } else {
    for (const Cell& c : kCells) {
      readItem(e, reader, t.*c.type);
      readItem(e, reader, t.*c.name);
    }
    readItem(e, reader, t.PARENTDIR);
  }
  at(e, step(loc::OPENTERMINAL, 53));
  reader.close();
  at(e, step(loc::OPENTERMINAL, 54));
  logEvent(e, "TERMINAL LAUNCHED:", t.RUNTERMINAL, 0);
}

// A fresh launch: "terminalon" and four frames stretched over the faded screen, each held for
// TANIDELAY, the last one held once more.
void bootAnimation(Engine& e) {
  const TerminalState& t = e.terminal;
  const Metadata& m = e.meta;
  at(e, step(loc::OPENTERMINAL, 6));
  playEffect(e, "terminalon");
  const std::array<float, 4> frames = {t.TANI1, t.TANI2, t.TANI3, t.TANI4};
  for (size_t frame = 0; frame < 5; ++frame) {
    at(e, step(loc::OPENTERMINAL, 61));
    if (frame < frames.size())
      e.p.images.drawScaled(e.p.screen(), platformInt(frames[frame]), 30, 10, platformInt(double(m.RESX) - 30),
                            platformInt(double(m.RESY) - 10));
    at(e, step(loc::OPENTERMINAL, 62));
    speedrunClock(e);
    at(e, step(loc::OPENTERMINAL, 63));
    e.p.wait(double(m.TANIDELAY));
  }
}

float iconOf(const TerminalState& t, float type) {
  if (type == 0) return t.TNO;
  if (type == 1) return t.TFILE;
  if (type == 2) return t.TDIR;
  if (type == 3) return t.TAPP;
  return -1;  // no icon
}

void drawScreen(Engine& e) {
  KeepLocation keep(e);
  TerminalState& t = e.terminal;
  const Metadata& m = e.meta;

  at(e, step(loc::DRAWTERMINALSCREEN, 1));
  e.p.text.clear();

  at(e, step(loc::DRAWTERMINALSCREEN, 2));
  if (!t.firstDrawn) drawAt(e, t.SYSBUSY, m.TERMINALFACEX, m.TERMINALFACEY);

  // The cells appear one by one, each sooner than the one before; the delay keeps halving
  // from one drawing to the next until a directory is opened again.
  for (size_t k = 0; k < kCells.size(); ++k) {
    const Cell& c = kCells[k];
    at(e, step(loc::DRAWTERMINALSCREEN, 31));
    const float type = t.*c.type;
    if (type == 0 || type == 1 || type == 2 || type == 3) drawAt(e, iconOf(t, type), m.*c.x, m.*c.y);
    at(e, step(loc::DRAWTERMINALSCREEN, 32));
    e.p.wait(double(t.cellDelay));
    if (k + 1 < kCells.size()) t.cellDelay /= 2;
  }

  at(e, step(loc::DRAWTERMINALSCREEN, 4));
  drawAt(e, t.SYSOK, m.TERMINALFACEX, m.TERMINALFACEY);

  // The cell under the cursor; when none is, the earlier one stays.
  at(e, step(loc::DRAWTERMINALSCREEN, 5));
  for (const Cell& c : kCells) {
    if (t.cursorX == m.*c.x && t.cursorY == m.*c.y) {
      t.TTYPE = t.*c.type;
      t.TSELECT = t.*c.name;
    }
  }

  at(e, step(loc::DRAWTERMINALSCREEN, 6));
  setTerminalColours(e);
  e.p.text.print(m.TOS);

  at(e, step(loc::DRAWTERMINALSCREEN, 7));
  const double frameX = double(t.cursorX) - 1, frameY = double(t.cursorY) - 1;
  if (t.TTYPE == 1) {
    e.p.text.print("file - " + t.TSELECT);
    drawAt(e, t.TSELECTF, frameX, frameY);
  } else if (t.TTYPE == 2) {
    e.p.text.print("folder - " + t.TSELECT);
    drawAt(e, t.TSELECTD, frameX, frameY);
  } else if (t.TTYPE == 3) {
    e.p.text.print("app - " + t.TSELECT);
    drawAt(e, t.TSELECTF, frameX, frameY);
  } else if (t.TTYPE == 0) {
    e.p.text.print("no data");
    drawAt(e, t.TSELECTN, frameX, frameY);
  }

  at(e, step(loc::DRAWTERMINALSCREEN, 8));
  t.firstDrawn = true;
  e.p.clearKeys();
}

// Space on the cell under the cursor.
bool act(Engine& e, Next& next) {
  TerminalState& t = e.terminal;
  ScriptState& s = e.script;
  if (t.TTYPE == 1) {
    at(e, step(loc::TERMINALINPUT, 51));
    playEffect(e, "select");
    SHOWTERMINALFILE(e);
    drawScreen(e);
    return false;
  }
  if (t.TTYPE == 2) {
    at(e, step(loc::TERMINALINPUT, 52));
    playEffect(e, "select");
    e.p.text.clear();
    t.RUNTERMINAL = t.TSELECT;
    t.TERMINALDIR = 1;
    next = Next::Reopen;
    return true;
  }
  if (t.TTYPE != 3) return false;

  at(e, step(loc::TERMINALINPUT, 53));
  playEffect(e, "select");
  if (t.TSELECT == "exit") {
    next = Next::Close;
    return true;
  }
  if (t.TSELECT == "back") {
    at(e, step(loc::TERMINALINPUT, 54));
    e.p.text.clear();
    t.RUNTERMINAL = t.PARENTDIR;
    t.TERMINALDIR = 2;
    next = Next::Reopen;
    return true;
  }
  // An app runs the current map's script of its name over the terminal's screen, unchecked:
  // a missing one (or one whose name would lead out of the map's script folder) runs as one
  // blank line.
  at(e, step(loc::TERMINALINPUT, 55));
  s.SCRIPTNAME = t.TSELECT;
  s.MAPSCRIPT = 1;
  RUNSCRIPT(e);
  at(e, step(loc::TERMINALINPUT, 55));
  t.TERMINALDIVERT = 1;
  next = Next::Close;
  return true;
}

// The keys, until space leaves the directory.
Next input(Engine& e) {
  KeepLocation keep(e);
  TerminalState& t = e.terminal;
  const Metadata& m = e.meta;
  for (;;) {
    at(e, step(loc::TERMINALINPUT, 1));
    e.p.limit(1000);
    at(e, step(loc::TERMINALINPUT, 2));
    speedrunClock(e);
    at(e, step(loc::TERMINALINPUT, 3));
    t.key = strings::upper(e.p.inkey());

    if (t.key == INKEY_UP) {
      at(e, step(loc::TERMINALINPUT, 41));
      if (t.cursorY != m.TERMINALROW1) {
        t.cursorY = m.TERMINALROW1;
        playEffect(e, "move");
        drawScreen(e);
      }
    } else if (t.key == INKEY_DOWN) {
      at(e, step(loc::TERMINALINPUT, 42));
      if (t.cursorY != m.TERMINALROW2) {
        t.cursorY = m.TERMINALROW2;
        playEffect(e, "move");
        drawScreen(e);
      }
    } else if (t.key == INKEY_LEFT) {
      // In the first column the screen is redrawn without a sound; off every column the key
      // sounds and changes nothing.
      at(e, step(loc::TERMINALINPUT, 43));
      if (t.cursorX != m.TERMINALCOL1) playEffect(e, "move");
      if (t.cursorX == m.TERMINALCOL1) {
        drawScreen(e);
      } else if (t.cursorX == m.TERMINALCOL2) {
        t.cursorX = m.TERMINALCOL1;
        drawScreen(e);
      } else if (t.cursorX == m.TERMINALCOL3) {
        t.cursorX = m.TERMINALCOL2;
        drawScreen(e);
      }
    } else if (t.key == INKEY_RIGHT) {
      at(e, step(loc::TERMINALINPUT, 44));
      if (t.cursorX != m.TERMINALCOL3) playEffect(e, "move");
      if (t.cursorX == m.TERMINALCOL1) {
        t.cursorX = m.TERMINALCOL2;
        drawScreen(e);
      } else if (t.cursorX == m.TERMINALCOL2) {
        t.cursorX = m.TERMINALCOL3;
        drawScreen(e);
      } else if (t.cursorX == m.TERMINALCOL3) {
        drawScreen(e);
      }
    } else if (t.key == " ") {
      at(e, step(loc::TERMINALINPUT, 5));
      Next next = Next::Close;
      if (act(e, next)) return next;
    }
  }
}

void closeTerminal(Engine& e) {
  KeepLocation keep(e);
  TerminalState& t = e.terminal;

  at(e, step(loc::CLOSETERMINAL, 1));
  if (t.TERMINALDIVERT == 0) playEffect(e, "terminaloff");
  else if (t.TERMINALDIVERT == 1) t.TERMINALDIVERT = 0;

  at(e, step(loc::CLOSETERMINAL, 2));
  e.p.text.setColours(0, 0);

  at(e, step(loc::CLOSETERMINAL, 3));
  logEvent(e, "TERMINAL STOPPED:", t.RUNTERMINAL, 0);

  at(e, step(loc::CLOSETERMINAL, 4));
  FADEIN(e);

  // The cell under the cursor stays for the next visit.
  at(e, step(loc::CLOSETERMINAL, 5));
  e.script.terminalRequested = false;
  t.cellDelay = 0;
  t.cursorX = 0;
  t.cursorY = 0;
  t.firstDrawn = false;
  t.TERMINALDIR = 0;
  e.script.TERMINALHOLD.clear();
}

}  // namespace

void OPENTERMINAL(Engine& e) {
  KeepLocation keep(e);
  TerminalState& t = e.terminal;
  const Metadata& m = e.meta;
  for (;;) {
    at(e, step(loc::OPENTERMINAL, 1));
    if (!e.script.terminalRequested) return;

    at(e, step(loc::OPENTERMINAL, 2));
    if (std::string why; !directoryExists(e, why)) {
      RAISE(e, error::MissingTerminalFile, files::pathInside(t.RUNTERMINAL, directoryFile(e)), why);
      // A request that cannot be served is dropped, or the loop would raise the error again
      // every frame; a directory missing during a visit ends the visit as "exit" does, so the
      // world comes back from behind the terminal.
      if (t.TERMINALDIR == 0) e.script.terminalRequested = false;
      else closeTerminal(e);
      return;
    }

    at(e, step(loc::OPENTERMINAL, 3));
    FADEOUT(e);

    at(e, step(loc::OPENTERMINAL, 4));
    t.cellDelay = m.TDELAY;
    t.cursorX = m.STPOSX;
    t.cursorY = m.STPOSY;

    readDirectory(e);

    if (t.TERMINALDIR == 0) bootAnimation(e);

    at(e, step(loc::OPENTERMINAL, 7));
    drawScreen(e);

    if (input(e) == Next::Close) {
      closeTerminal(e);
      return;
    }
  }
}

}  // namespace gorv
