// The terminal's images and its text viewer.
#include <array>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/devlogo.h"
#include "display/display.h"
#include "display/speedrun.h"
#include "game/loop.h"
#include "platform/files/textfile.h"
#include "terminal/terminal.h"
#include "world/common.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;
using world::readItem;

struct TerminalImage {
  float TerminalState::*handle;
  const char* file;
};

// Load order, which is also the unload order.
constexpr std::array<TerminalImage, 14> kImages = {{
    {&TerminalState::TANI1, "tani1.png"},
    {&TerminalState::TANI2, "tani2.png"},
    {&TerminalState::TANI3, "tani3.png"},
    {&TerminalState::TANI4, "tani4.png"},
    {&TerminalState::TFILE, "file.png"},
    {&TerminalState::TDIR, "dir.png"},
    {&TerminalState::TNO, "nodata.png"},
    {&TerminalState::TAPP, "app.png"},
    {&TerminalState::TSELECTN, "selectn.png"},
    {&TerminalState::TSELECTD, "selectd.png"},
    {&TerminalState::TSELECTF, "selectf.png"},
    {&TerminalState::SYSOK, "sysok.png"},
    {&TerminalState::SYSBUSY, "sysbusy.png"},
    {&TerminalState::SYSERR, "syserr.png"},
}};

constexpr std::array<std::string TerminalState::*, 6> kLines = {
    &TerminalState::TXTFILE1, &TerminalState::TXTFILE2, &TerminalState::TXTFILE3,
    &TerminalState::TXTFILE4, &TerminalState::TXTFILE5, &TerminalState::TXTFILE6,
};

void drawFace(Engine& e, float handle) {
  e.p.images.draw(e.p.screen(), platformInt(handle), platformInt(e.meta.TERMINALFACEX),
                  platformInt(e.meta.TERMINALFACEY));
}

// Reads the seven items of the text file. A file that did not open is one failed read: the
// earlier file's lines and status stay.
void readTextFile(Engine& e) {
  TerminalState& t = e.terminal;
  files::Reader reader(e.p.fail);
  at(e, step(loc::SHOWTERMINALFILE, 41));
  // A name that would lead out of the terminals folder is a file that is not there.
  if (files::staysInFolder(t.RUNTERMINAL))
    reader.openInside(t.TSELECT, e.meta.TLOC + t.RUNTERMINAL + "\\" + t.TSELECT + ".ddf");
  else
    RAISE(e, error::FileNotFound);
  at(e, step(loc::SHOWTERMINALFILE, 42));
  if (!reader.isOpen()) {
    world::skipItem<std::string>(e, reader);
  } else {
    for (auto line : kLines) readItem(e, reader, t.*line);
    readItem(e, reader, t.SYSSTAT);
  }
  at(e, step(loc::SHOWTERMINALFILE, 43));
  reader.close();
}

}  // namespace

void setTerminalColours(Engine& e) {
  const Metadata& m = e.meta;
  e.p.text.setColours(
      dataColour(m.LETTERMINALCOLOURR, m.LETTERMINALCOLOURG, m.LETTERMINALCOLOURB, m.LETTERMINALCOLOURA),
      dataColour(m.BGTERMINALCOLOURR, m.BGTERMINALCOLOURG, m.BGTERMINALCOLOURB, m.BGTERMINALCOLOURA));
}

void LOADTERMINALITEMS(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::LOADTERMINALITEMS, 1));
  for (const TerminalImage& img : kImages)
    e.terminal.*img.handle = float(e.p.images.load(e.meta.TLOC + img.file));

  at(e, step(loc::LOADTERMINALITEMS, 2));
  logEvent(e, "TERMINAL ITEMS LOADED", "", 0);

  // The last loader of the start-up fills the bar.
  at(e, step(loc::LOADTERMINALITEMS, 3));
  if (e.boot.SETUPBOOT == 1) {
    e.boot.loadingPercent = 100;
    DRAWLOADBAR(e);
  }
}

void UNLOADTERMINALITEMS(Engine& e) {
  KeepLocation keep(e);
  // A handle that is not live (a failed load, a second unload) is the platform's recoverable
  // 258; the others are still freed.
  at(e, step(loc::UNLOADTERMINALITEMS, 1));
  for (const TerminalImage& img : kImages) e.p.images.free(platformInt(e.terminal.*img.handle));

  at(e, step(loc::UNLOADTERMINALITEMS, 2));
  logEvent(e, "TERMINAL ITEMS UNLOADED", "", 0);
}

void SHOWTERMINALFILE(Engine& e) {
  KeepLocation keep(e);
  TerminalState& t = e.terminal;

  at(e, step(loc::SHOWTERMINALFILE, 1));
  e.p.text.clear();
  setTerminalColours(e);

  at(e, step(loc::SHOWTERMINALFILE, 2));
  t.lineDelay = e.meta.TDELAY;

  at(e, step(loc::SHOWTERMINALFILE, 3));
  drawFace(e, t.SYSBUSY);

  readTextFile(e);

  // The lines appear one by one, each sooner than the one before.
  at(e, step(loc::SHOWTERMINALFILE, 51));
  e.p.text.print(e.meta.TOS);
  e.p.text.print("");
  for (size_t i = 0; i < 5; ++i) {
    at(e, step(loc::SHOWTERMINALFILE, 52));
    e.p.text.print(t.*kLines[i]);
    e.p.wait(double(t.lineDelay));
    t.lineDelay /= 2;
  }
  at(e, step(loc::SHOWTERMINALFILE, 53));
  e.p.text.print(t.TXTFILE6);
  at(e, step(loc::SHOWTERMINALFILE, 54));
  e.p.text.print("");
  e.p.text.print("");
  e.p.text.print("...");

  at(e, step(loc::SHOWTERMINALFILE, 6));
  logEvent(e, "TERMINAL FILE OPEN:", t.TSELECT, 0);

  // Any other status leaves the busy face drawn at the start.
  at(e, step(loc::SHOWTERMINALFILE, 7));
  if (t.SYSSTAT == 1) drawFace(e, t.SYSOK);
  if (t.SYSSTAT == 2) drawFace(e, t.SYSBUSY);
  if (t.SYSSTAT == 3) drawFace(e, t.SYSERR);

  at(e, step(loc::SHOWTERMINALFILE, 8));
  e.p.clearKeys();
  for (;;) {
    at(e, step(loc::SHOWTERMINALFILE, 81));
    e.p.limit(1000);
    at(e, step(loc::SHOWTERMINALFILE, 82));
    if (e.sw.SPEEDRUN > 0) {
      SHOWSPEEDRUNTIMER(e);
      ENGINETICK(e);
      setTerminalColours(e);
    }
    at(e, step(loc::SHOWTERMINALFILE, 83));
    t.key = strings::upper(e.p.inkey());
    if (t.key == " ") break;
  }

  at(e, step(loc::SHOWTERMINALFILE, 9));
  playEffect(e, "select");
  t.TSELECT.clear();
  t.lineDelay = 0;
  e.p.text.clear();
}

}  // namespace gorv
