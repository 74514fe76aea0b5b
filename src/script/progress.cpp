// Script commands that touch the game's progress and the world outside the engine: saving and
// loading, the story flags (checkpoints), the game's utility programs and the end of a speedrun.
#include <cmath>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "menus/savedata.h"
#include "platform/files/clearing.h"
#include "platform/files/exclusive.h"
#include "platform/files/numtext.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "script/commands.h"
#include "script/scan.h"
#include "world/map.h"
#include "world/players.h"

namespace gorv {

namespace {

using loc::step;

// The copy and the deletion of the program's save copy are direct file operations. Like a
// system command, a failure is not the engine's: the program simply finds no copy. The copy is
// made anew at its fixed name, never through a link a game could ship there (which would have
// the save written over any file the player may write).
void copyQuietly(const std::string& from, const std::string& to) {
  const std::string copy = files::fixPath(to);
  files::clearName(copy);
  files::copyToNew(files::fixPath(from), copy);
}

}  // namespace

void scriptSaveGame(Engine& e) {
  SAVEGAME(e);
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
}

// The main player and the map are reloaded from what the save holds, in this fixed order.
//
// The loaders do nothing when the saved model or map equals the "old" one they compare with. Here
// that would leave the main player or the map freed by the unloads just before them (a save made
// on the map the player came from is the usual case), so the comparison is pointed at what is
// really shown, or at nothing, whenever it would stop the reload.
void scriptLoadGame(Engine& e) {
  KeepLocation keep(e);
  WorldState& world = e.world;
  const float shownMap = world.MAPNO;
  const std::string shownMapName = world.MAPNAME;
  at(e, step(loc::SCRIPTLOADGAME, 1));
  LOADSAVEDATA(e);
  at(e, step(loc::SCRIPTLOADGAME, 2));
  UNLOADMAINPLAYER(e);
  if (world.MPLAYERMODEL == world.OLDMPLAYERMODEL) world.OLDMPLAYERMODEL.clear();
  at(e, step(loc::SCRIPTLOADGAME, 3));
  LOADMAINPLAYER(e);
  at(e, step(loc::SCRIPTLOADGAME, 4));
  UNLOADMAP(e);
  if (world.MAPNO == world.OLDMAPNO) {
    world.OLDMAPNO = shownMap != world.MAPNO ? shownMap : -1;
    world.OLDMAPNAME = shownMapName;
  }
  at(e, step(loc::SCRIPTLOADGAME, 5));
  LOADMAP(e);
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
}

// "on" and "off" are tested one after the other, so a line holding both sets and then clears.
// A number outside the table raises error 9 and changes nothing, but the line still counts.
void scriptCheckpoint(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTCHECKPOINT, 1));
  s.number = numberArgument(e, s.SCRIPTLINE.text);
  if (s.FINDON != 0) {
    at(e, step(loc::SCRIPTCHECKPOINT, 2));
    e.tables.CHECKPOINT.set(e, s.number, 1);
    s.SCRIPTLINESTATUS = LineStatus::Done;
    logEvent(e, "CHECKPOINT CHANGE:", "on", s.number);
  }
  if (s.FINDOFF != 0) {
    at(e, step(loc::SCRIPTCHECKPOINT, 3));
    e.tables.CHECKPOINT.set(e, s.number, 0);
    s.SCRIPTLINESTATUS = LineStatus::Done;
    logEvent(e, "CHECKPOINT CHANGE:", "off", s.number);
  }
  s.number = 0;
}

// Hands the save data to one of the game's utility programs and waits for it. The program
// gets a copy of the save file beside it, which is removed again afterwards; the engine reads
// nothing back, so whatever the program changes is seen at the next load of the save data.
void scriptRun(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  const std::string name = argumentText(s.SCRIPTLINE.text);
  const std::string& os = e.boot.ROS;
  const bool windows = os == "win";
  const std::string folder = e.meta.DLOC + (windows ? "utility\\" : "utility/");
  const std::string copy = folder + "savedata.ddf";
  const bool fullscreen = e.display.SCREENMODE == 1;

  at(e, step(loc::SCRIPTRUN, 2));
  e.p.text.clear();
  at(e, step(loc::SCRIPTRUN, 3));
  logEvent(e, "EXTERNAL APP:", "Attempting to run " + name + "...", 0);

  at(e, step(loc::SCRIPTRUN, 4));
  if (e.meta.EXITSAVE == 1) SAVEGAME(e);

  at(e, step(loc::SCRIPTRUN, 5));
  copyQuietly(e.meta.SLOC + "savedata.ddf", copy);

  at(e, step(loc::SCRIPTRUN, 6));
  if (fullscreen) {
    e.p.setFullscreen(false);
  } else {
    e.p.device->setVisible(false);
  }

  // A program that is missing fails inside the system; the engine goes on as usual. A name
  // that would lead out of the utility folder is such a program: nothing is made executable
  // or run.
  std::string program;
  at(e, step(loc::SCRIPTRUN, 7));
  if (os == "mac") {
    program = files::pathInside(name, folder + name + "_macos", files::Reach::Entry, &e.p.fail);
    if (!program.empty()) e.p.runLeavingFullscreen({"chmod", "755", program});
  } else if (os == "lnx") {
    program = files::pathInside(name, folder + name + "_linux", files::Reach::Entry, &e.p.fail);
    if (!program.empty()) e.p.runLeavingFullscreen({"chmod", "+x", program});
  } else if (windows) {
    program = files::pathInside(name, folder + name + "_win.exe", files::Reach::Entry, &e.p.fail);
  }
  at(e, step(loc::SCRIPTRUN, 8));
  if (!program.empty()) e.p.runLeavingFullscreen({program});

  at(e, step(loc::SCRIPTRUN, 9));
  files::removeQuietly(copy);

  at(e, step(loc::SCRIPTRUN, 10));
  if (fullscreen) {
    e.p.setFullscreen(true);
  } else {
    e.p.device->setVisible(true);
  }

  at(e, step(loc::SCRIPTRUN, 11));
  logEvent(e, "EXTERNAL APP:", name + " closed!", 0);
  at(e, step(loc::SCRIPTRUN, 12));
  s.SCRIPTLINESTATUS = LineStatus::Done;
  e.p.text.setColours(0, 0);
}

// Stops the speedrun clock at the game clock's reading and writes the result file into the
// program's folder. A file that cannot be made (a system refusing ":" in names) is the error
// manager's; the run still counts as completed.
void scriptCompleteSpeedrun(Engine& e) {
  KeepLocation keep(e);
  LoopState& l = e.loop;
  if (e.sw.SPEEDRUN != 1) {
    at(e, step(loc::SCRIPTCOMPLETESPEEDRUN, 2));
    e.script.SCRIPTLINESTATUS = LineStatus::Done;
    logEvent(e, "SPEEDRUN MODE NOT ACTIVE!", "", 0);
    return;
  }
  at(e, step(loc::SCRIPTCOMPLETESPEEDRUN, 11));
  e.sw.SPEEDRUN = 2;
  // Whole hours and minutes of the whole seconds, as the clock tick counts them; the seconds
  // keep the clock's fraction and are never negative.
  const double ctime = double(e.clock.CTIME);
  const double hours = std::trunc(std::floor(ctime) / 3600);
  const double minutes = std::trunc(std::floor(ctime - hours * 3600) / 60);
  l.SPEEDRUNHOUR = float(hours);
  l.SPEEDRUNMIN = float(minutes);
  l.SPEEDRUNSEC = float(ctime - hours * 3600 - minutes * 60);

  at(e, step(loc::SCRIPTCOMPLETESPEEDRUN, 15));
  {
    const std::string file = e.p.home() + "speedrun - " + e.p.dateText() + "-" + e.p.timeText() + ".txt";
    // Written anew, never through a link that a game could ship at the name.
    files::clearName(files::fixPath(file));
    files::Writer out(e.p.fail);
    out.createNew(file);
    out.write(files::Line().text(files::plainNumber(l.SPEEDRUNHOUR) + "," + files::plainNumber(l.SPEEDRUNMIN) + "," +
                               files::plainNumber(l.SPEEDRUNSEC)));
    out.close();
  }

  at(e, step(loc::SCRIPTCOMPLETESPEEDRUN, 16));
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
  logEvent(e, "SPEEDRUN COMPLETE:",
           files::numberText(l.SPEEDRUNHOUR) + ":" + files::numberText(l.SPEEDRUNMIN) + ":" +
               files::numberText(l.SPEEDRUNSEC),
           0);
}

}  // namespace gorv
