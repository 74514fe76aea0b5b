// The script runner: the state of the running script and the routines that start and step it.
//
// A script (".gsx") is read item by item; each item is one script line. Every line is searched
// for the 80 keywords of the scan table (script/scan.h), and the first row of the 44-row chain
// whose condition holds runs its command. A run happens inside one call of RUNSCRIPT: the
// commands that last across frames drive the world themselves through the one-frame step.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/textfile.h"

namespace gorv {

struct Engine;

// An engine name that denotes a text variable and a number variable at once (the script line
// and the line counter; a conditional's operand and its result). They are different variables.
struct TextAndNumber {
  std::string text;
  float number = 0;
};

// SCRIPTLINESTATUS: what a command made of its line.
enum class LineStatus { NotRecognised = 0, Done = 1, DoneAndEnd = 2 };

struct ScriptState {
  // The request and the run.
  float SCRIPTRUN = 0;        // 1 from the start of a run to its end
  std::string SCRIPTNAME;     // the script to run (and, during a run, the running one)
  float MAPSCRIPT = 0;        // MAPSCRIPTKIND: 1 the map's folder, 2 "combine/", 3 "image/"
  std::string OLDSCRIPT;      // the script started last; kept after the run
  TextAndNumber SCRIPTLINE;   // text: the line as read; number: lines read in this run
  LineStatus SCRIPTLINESTATUS = LineStatus::NotRecognised;  // TEMP26: the line's status; DoneAndEnd
                                                           // ends the script after the line
  // The run's file, open from the start of a run to its end. The reader holds the whole file.
  std::optional<files::Reader> file;
  float runningKind = 0;      // MAPSCRIPT of the running script, put back after a refused start

  // SCRIPTKEYWORDHITS: the position (from 1) of each keyword in the current line, 0 when
  // absent; all 0 between lines. FINDPLAYER and FINDOBJECT here are the plain variables of
  // " player " and " object "; the per-slot positions are the world tables of the same names.
  int16_t FINDFADE = 0, FINDWAIT = 0, FINDMAP = 0, FINDWARP = 0, FINDMAINPLAYER = 0, FINDX = 0,
          FINDY = 0, FINDIN = 0, FINDOUT = 0, FINDDIRECTION = 0, FINDMOVE = 0, FINDMODEL = 0,
          FINDON = 0, FINDOFF = 0, FINDCOLLISION = 0, FINDSCRIPT = 0, FINDMUSIC = 0,
          FINDCONTROL = 0, FINDPLAY = 0, FINDSTOP = 0, FINDFILE = 0, FINDPAUSE = 0, FINDSFX = 0,
          FINDHALT = 0, FINDPLAYER = 0, FINDPILOT = 0, FINDDIM = 0, FINDGIVE = 0, FINDTAKE = 0,
          FINDSAY = 0, FINDSPEAKER = 0, FINDCLEAR = 0, FINDEFFECTS = 0, FINDIFPOCKET = 0,
          FINDTERMINAL = 0, FINDGIVECURRENCY = 0, FINDTAKECURRENCY = 0, FINDIFHOLDING = 0,
          FINDIFCURRENCY = 0, FINDMARKGONE = 0, FINDLOADING = 0, FINDMAPEFFECT = 0, FINDDARK = 0,
          FINDRAIN = 0, FINDSTORM = 0, FINDTORCH = 0, FINDSUNSETLEFT = 0, FINDSUNSETRIGHT = 0,
          FINDSUNSETDOWN = 0, FINDSUNSETUP = 0, FINDANIMATE = 0, FINDSAVEGAME = 0,
          FINDIFGONE = 0, FINDSPRINT = 0, FINDSHOWIMAGE = 0, FINDSLOWFADE = 0,
          FINDSILENTTAKE = 0, FINDSILENTGIVE = 0, FINDSILENTGIVECURRENCY = 0,
          FINDSILENTTAKECURRENCY = 0, FINDIFMAPNO = 0, FINDIFMODEL = 0, FINDFACEPLAYER = 0,
          FINDBACK = 0, FINDRUN = 0, FINDMINUS = 0, FINDIFDIRECTION = 0, FINDCARRYVALUES = 0,
          FINDPITCHBLACK = 0, FINDLOADGAME = 0, FINDOBJECT = 0, FINDCHECKPOINT = 0,
          FINDIFCHECKPOINT = 0, FINDPOCKETS = 0, FINDUP = 0, FINDDOWN = 0, FINDLEFT = 0,
          FINDRIGHT = 0, FINDSELECT = 0, FINDCOMPLETESPEEDRUN = 0;

  // Per-line scratch the commands share; cleared after every line.
  std::string word;           // the line up to its first blank
  std::string argument;       // the argument text
  float number = 0;           // the number argument
  float step = 0;             // a walk's step size
  float window = 0;           // the coordinate window's offset
  float arrived = 0;          // a walk's arrival flag

  // The speaker restore: set by `speaker`, applied and cleared at the end of the run.
  bool speakerRestore = false;  // a `speaker` line ran in this run
  std::string speakerSaved;   // the selection the last `speaker` line saved

  // The follow-up queue, served by RUNTRIGGERSCRIPTS.
  float TRIGGERSPOOFA = 0;    // 1 = a follow-up script is queued
  std::string TRIGGERSPOOFNAME;  // its name (never cleared)
  float NEXTMAPSCRIPT = 0;    // its folder kind (MAPSCRIPTKIND)
  float SPOOFKIND = 0;        // TEMP33: the latest request's: 1 `script`, 2 a conditional

  // Operands and results of the conditionals.
  float IFCHECKPOINTRESULT = 0;
  float IFCURRENCYAMOUNT = 0;
  float IFCURRENCYRESULT = 0;
  TextAndNumber IFPOCKET;     // text: the item; number: its state
  TextAndNumber IFHOLDING;    // text: the item; number: 1 when it is the one in hand
  TextAndNumber IFMODEL;      // text: the model; number: 1 when it is the main player's
  float IFMAPNO = 0;
  float IFMAPNORESULT = 0;
  TextAndNumber IFGONE;       // text: the item; number: its state

  // What scripts test and set and other subsystems set too: the interaction target (the play
  // keys and the collision pass set it), the pocket list's last reads and the item in hand (the
  // pockets), the terminal request (the terminal) and the image request (the fullscreen
  // images). The runner, the commands and the conditionals read and write them under these
  // names. The clear request the runner leaves is the frame's (LoopState::CLEARSCREEN).
  std::string SELECTOBJECT;   // the interaction target's name
  std::string OBJECTTYPE;     // TARGETKIND: "OBJ", "NPC" or ""
  float POCKETNOS = 0;        // names read from the pocket list at its last load
  std::string POCKETFILE;     // the pocket-list name read last by any scan of the list
  std::string CURRENTPOCKETSHORT;  // the key of the item shown last on the pocket screen
  std::string TERMINALHOLD;   // the key of the item last used with a script, for the terminal
  bool terminalRequested = false;  // RUNTERMINAL (the number): a terminal is requested or runs
  std::string SHOWIMAGE;      // the fullscreen image `showimage` asks for (an interface image name)
};

// Runs the script SCRIPTNAME from the folder MAPSCRIPT chooses, to its end. On return
// SCRIPTRUN, MAPSCRIPT, SCRIPTLINESTATUS and the line counter are 0, OLDSCRIPT holds the name, the
// frame's CLEARSCREEN is 1 and every trigger mark is 0; a queued follow-up (TRIGGERSPOOFA) and
// a terminal request are left for the engine loop.
//
// A start request while a script runs (the developer prompt, opened from a one-frame step
// inside a waiting command) is refused: it is logged as "SCRIPT REFUSED:" with the requested
// name, and SCRIPTNAME and MAPSCRIPT get the running script's values back, so the running
// script reads on in its own file and queues its follow-ups under its own name. False for a
// refused request, true once the script has run.
bool RUNSCRIPT(Engine& e);

// One line of the running script: read, scan, run the chain's command, log, clear.
void SCRIPTNEXTLINE(Engine& e);

// The folder of the scripts of a kind (MAPSCRIPTKIND): the current map's folder for 1,
// "combine/" for 2, "image/" for 3; empty for any other kind, which opens nothing.
std::string scriptFolder(const Engine& e, float kind);
// The file of the script `name` in the folder of its kind; empty for any other kind and for a
// name that would leave the folder (a separator, "..", an absolute name), which exists nowhere.
std::string scriptPath(const Engine& e, float kind, const std::string& name);

}  // namespace gorv
