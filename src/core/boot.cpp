// The start-up sequence: every step runs after the one before it has returned. Each step sets
// its location first, so a failure of the step itself is reported at "LINE: 1nn" (step nn);
// a routine it calls reports its own steps.
#include "core/boot.h"

#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/metadata.h"
#include "core/params.h"
#include "core/shutdown.h"
#include "core/tables.h"
#include "display/devlogo.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "game/loop.h"
#include "menus/menu.h"
#include "menus/savedata.h"
#include "platform/files/clearing.h"
#include "platform/files/paths.h"
#include "pockets/pockets.h"
#include "terminal/terminal.h"
#include "updater/updater.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv {

namespace {

void atStep(Engine& e, int n) { at(e, loc::step(loc::BOOTSEQUENCE, n)); }

// The program's own window icon (a light ring on a dark green tile; doubled coordinates so
// the ring is centred between pixels).
gfx::Image builtinIcon() {
  constexpr int kSize = 32;
  gfx::Image icon;
  icon.width = icon.height = kSize;
  icon.pixels.assign(kSize * kSize, gfx::rgba(24, 64, 40, 255));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = 2 * x - (kSize - 1), dy = 2 * y - (kSize - 1);
      const int r2 = dx * dx + dy * dy;
      if (r2 >= 14 * 14 && r2 <= 24 * 24) icon.row(y)[x] = gfx::rgba(200, 230, 170, 255);
    }
  return icon;
}

std::string osName(const std::string& ros) {
  if (ros == "win") return "Microsoft Windows";
  if (ros == "lnx") return "Linux";
  if (ros == "mac") return "Apple macOS";
  return "";
}

}  // namespace

// The last matching marker wins, so a tag naming Linux and macOS gives "mac".
std::string rosFromTag(const std::string& tag) {
  std::string ros;
  if (tag.find("[WINDOWS]") != std::string::npos) ros = "win";
  if (tag.find("[LINUX]") != std::string::npos) ros = "lnx";
  if (tag.find("[MACOSX]") != std::string::npos) ros = "mac";
  return ros;
}

void BOOTSEQUENCE(Engine& e) {
  atStep(e, 1);
  ARMERRORMANAGER(e);

  atStep(e, 2);
  e.boot.CONSOLELOG = "data\\consolelog.txt";
  // The log is written at a fixed name in the game folder, which a game could ship as a link to
  // any file of the player's (the log holds the game's own texts) or as a FIFO.
  if (const std::string removed = files::clearSpecial(files::fixPath(e.boot.CONSOLELOG)); !removed.empty())
    e.p.fail.tellFile(e.boot.CONSOLELOG, removed + ", removed: the log is written there anew");

  atStep(e, 3);
  e.p.device->setIcon(builtinIcon());

  atStep(e, 4);
  e.boot.SETUPBOOT = 1;

  atStep(e, 5);
  e.p.device->allowFullscreenShortcut(false);

  atStep(e, 6);
  e.boot.ROS = rosFromTag(e.p.tag());

  atStep(e, 7);
  LOADMETADATA(e);

  // Before the empty title becomes "Gorv" (step 12), so an empty title gives "Gorv Console".
  atStep(e, 8);
  if (e.meta.DISPLAYCONSOLE == 1) {
    e.p.consoleEnable(true);
    e.p.consoleTitle((e.meta.TITLE.empty() ? std::string("Gorv") : e.meta.TITLE) + " Console");
  } else if (e.meta.DISPLAYCONSOLE == 0) {
    e.p.consoleEnable(false);
  }

  atStep(e, 9);
  LOGBOOT(e);

  atStep(e, 10);
  logEvent(e, "OPERATING SYSTEM DETECTED:", osName(e.boot.ROS), 0);

  atStep(e, 11);
  logEvent(e, "LOADED METADATA:", e.meta.DLOC + "engine.ddf", 0);

  atStep(e, 12);
  if (e.meta.TITLE.empty()) e.meta.TITLE = "Gorv";

  atStep(e, 13);
  logEvent(e, "ENGINE VERSION NUMBER:", e.meta.ENGINEVERSIONNO, 0);
  logEvent(e, "GAME DATA FOUND:", e.meta.TITLE, 0);
  logEvent(e, "GAME VERSION NUMBER:", e.meta.VERSIONNO, 0);

  atStep(e, 14);
  CHECKDIRECTORIES(e);

  atStep(e, 15);
  ALLOCATEWORLDARRAYS(e);

  atStep(e, 16);
  READPARAMETERS(e);

  atStep(e, 17);
  CLEANUPDATERFILES(e);

  atStep(e, 18);
  REPORTINPUTCONTROLS(e);

  // The save's sound mode replaces the one "-LITE" set at step 16.
  atStep(e, 19);
  LOADSAVEDATA(e);

  atStep(e, 20);
  SETSCREENMODE(e);

  atStep(e, 21);
  LOADUIIMAGES(e);

  atStep(e, 22);
  e.boot.loadingPercent = 0;
  DRAWLOADBAR(e);

  atStep(e, 23);
  LOADFONTS(e);
  atStep(e, 23);
  SETDEFAULTFONT(e);

  atStep(e, 24);
  LOADMUSIC(e);
  atStep(e, 24);
  LOADSOUNDEFFECTS(e);

  atStep(e, 25);
  LOADPOCKETITEMS(e);

  atStep(e, 26);
  LOADTERMINALITEMS(e);

  atStep(e, 27);
  SHOWDEVLOGO(e);

  // The update or repair goes first, so with "-ERASESAVE" as well only it runs.
  atStep(e, 28);
  if (e.sw.UPDATEONLY == 1 || e.sw.FIXGORV == 1) {
    UPDATECHECK(e);
    atStep(e, 28);
    SHUTDOWN(e);
  }

  atStep(e, 29);
  if (e.sw.ERASESAVEONLY == 1) ERASESAVEDATA(e);

  atStep(e, 30);
  e.boot.MENU = "mainmenu";
  SHOWMENU(e);

  atStep(e, 31);
  LOADMAINPLAYER(e);

  atStep(e, 32);
  LOADMAP(e);

  atStep(e, 33);
  e.boot.folderCheckIndex = 0;
  e.boot.folderCheckPath.clear();
  e.boot.SETUPBOOT = 0;

  // Seeded only now: whatever the first map drew from the generator is the same at every start.
  atStep(e, 34);
  e.p.random.seed(e.p.timer());

  atStep(e, 35);
  startGameClock(e, e.p.timer());

  atStep(e, 36);
  ENGINELOOP(e);
}

}  // namespace gorv
