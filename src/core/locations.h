// Location numbers printed after "LINE: " in error lines and reports: routine number times 100
// plus the step number within that routine, so a reader can go from a log line to the step.
// A sub-step's digits are appended to its step's (step 3.1 is 31). docs/architecture.md lists
// the routines, their numbers and the steps of each.
#pragma once

namespace gorv::loc {

enum Routine : int {
  BOOTSEQUENCE = 1,
  LOADMETADATA = 2,
  CHECKDIRECTORIES = 3,
  ALLOCATEWORLDARRAYS = 4,
  WRITECONSOLELOG = 5,
  SHUTDOWN = 6,
  WRITEERRORLOG = 7,
  LOGBOOT = 8,
  LOGQUIT = 9,
  ERRORMANAGER = 10,
  SUPERGURU = 11,
  READPARAMETERS = 12,
  REPORTINPUTCONTROLS = 13,
  ENGINELOOP = 14,
  ENGINETICK = 15,
  DRAWLOADBAR = 16,
  SHOWDEVLOGO = 17,
  // Display.
  SETSCREENMODE = 21,
  LOADUIIMAGES = 22,
  UNLOADUIIMAGES = 23,
  LOADFONTS = 24,
  UNLOADFONTS = 25,
  SETDEFAULTFONT = 26,
  FADE = 27,              // the six fades and dims share one body, and so their steps
  SHOWTEXTBANNER = 28,
  TYPEBANNERTEXT = 29,
  PLAYTALKSOUND = 30,
  // Audio.
  STARTMUSIC = 31,
  STOPMUSIC = 32,
  PAUSEMUSIC = 33,
  LOADMUSIC = 34,
  SETMUSICVOLUME = 35,
  UNLOADMUSIC = 36,
  PLAYSOUNDEFFECT = 37,
  LOADSOUNDEFFECTS = 38,
  SETSFXVOLUME = 39,
  UNLOADSOUNDEFFECTS = 40,
  // World: maps, objects, characters and the main player.
  LOADMAP = 41,
  UNLOADMAP = 42,
  APPLYCARRYVALUES = 43,
  GENERATEOFFSETS = 44,
  LOADMAPOBJECTS = 45,
  UNLOADMAPOBJECTS = 46,
  MAPCOLLISIONBOX = 47,
  LOADMAPPLAYERS = 48,
  UNLOADMAPPLAYERS = 49,
  LOADMAINPLAYER = 50,
  UNLOADMAINPLAYER = 51,
  // Script engine.
  RUNSCRIPT = 61,
  SCRIPTNEXTLINE = 62,
  RUNTRIGGERSCRIPTS = 63,
  TESTIFPOCKET = 64,
  TESTIFGONE = 65,
  INTERACTOBJECT = 66,
  // The one-frame step and frame drawing (ENGINELOOP and ENGINETICK are 14 and 15).
  ENGINESTEP = 71,
  DRAWFRAME = 72,
  DRAWMAPANIMATION = 73,
  DRAWLAYEROBJECTS = 74,        // with DRAWLAYERPLAYERS
  DRAWMAINPLAYER = 75,
  // Play keys, footsteps and collision.
  HANDLEGAMEKEYS = 76,
  READMAPMUSIC = 77,
  STEPFOOTSTEPS = 78,
  CHECKCOLLISIONS = 79,
  // Map effects.
  DRAWMAPEFFECT = 100,
  // Save data.
  LOADSAVEDATA = 81,
  SAVEGAME = 82,
  WRITEDEFAULTSAVE = 83,
  ERASESAVEDATA = 84,
  // The parts of the collision pass (CHECKCOLLISIONS is 79).
  KEEPINSIDEMAP = 85,
  CHECKOBJECTCOLLISIONS = 86,   // with RESOLVEOBJECTCOLLISION
  CHECKPLAYERCOLLISIONS = 87,   // with RESOLVEPLAYERCOLLISION
  CHECKTRIGGERZONES = 88,       // with ACTIVATETRIGGER
  LOGCOLLISIONCONFLICT = 89,
  // Patrolling characters.
  PILOTPLAYERS = 90,
  PILOTPLAYERSTEP = 91,
  // Script commands for the screen, waits, terminals and controls.
  SCRIPTFADE = 140,             // with SCRIPTSLOWFADE, SCRIPTDIM, SCRIPTEFFECTS
  SCRIPTWAIT = 141,
  SCRIPTHALT = 142,
  SCRIPTCLEAR = 143,
  SCRIPTLOADING = 144,
  SCRIPTSHOWIMAGE = 145,
  SCRIPTTERMINAL = 146,
  SCRIPTCONTROL = 147,
  // Script commands for saving, checkpoints, utility programs and the speedrun.
  SCRIPTLOADGAME = 150,
  SCRIPTCHECKPOINT = 151,
  SCRIPTRUN = 152,
  SCRIPTCOMPLETESPEEDRUN = 153,
  // Script commands for warps and scripted movement.
  SCRIPTWARP = 120,
  SCRIPTMOVE = 121,             // move, sprint
  TRIMCOORDVALUE = 122,         // the number a warp or walk line carries
  // Pocket item catalogue and item state, currency: 160 to 169. Script commands for dialogue,
  // items, currency and sound: 170 to 179.
  LOADPOCKETITEMS = 160,
  UNLOADPOCKETITEMS = 161,
  GIVEPOCKETITEM = 162,
  TAKEPOCKETITEM = 163,
  MARKPOCKETITEMGONE = 164,
  ADDCURRENCY = 165,
  REMOVECURRENCY = 166,
  SCRIPTSPEAKER = 171,
  SCRIPTGIVE = 172,             // give, silentgive
  SCRIPTTAKE = 173,             // take, silenttake
  SCRIPTMARKGONE = 174,
  SCRIPTGIVECURRENCY = 175,     // givecurrency, silentgivecurrency
  SCRIPTTAKECURRENCY = 176,     // takecurrency, silenttakecurrency
  SCRIPTSFX = 177,
  SCRIPTMUSIC = 178,
  // Pocket screen and pocket actions: 180 to 199.
  OPENPOCKETS = 180,
  NEXTPOCKETITEM = 181,
  PREVPOCKETITEM = 182,
  FLASHPOCKETARROW = 183,       // FLASHPOCKETARROWRIGHT and FLASHPOCKETARROWLEFT
  POCKETACTIONMENU = 184,
  USEPOCKETITEM = 185,
  CHOOSECOMBINEITEM = 186,
  COMBINEPOCKETITEMS = 187,
  // Menu screen and settings switches: 200 to 219.
  SHOWMENU = 200,
  MENUCOMMAND = 201,            // the fourteen menu commands
  DESCRIBECONTROLS = 202,
  TOGGLECONSOLE = 205,
  TOGGLESFX = 206,
  TOGGLEMUSIC = 207,
  TOGGLESCREENMODE = 208,
  VOLUMESTEP = 209,             // MUSICVOLUMEUP, MUSICVOLUMEDOWN, SFXVOLUMEUP, SFXVOLUMEDOWN
  // Frame animations, fullscreen images and the speedrun clock: 220 to 229.
  PLAYANIMATION = 220,
  SHOWFULLSCREENIMAGE = 221,
  SHOWSPEEDRUNTIMER = 222,
  // Terminal files, images and screen: 230 to 249.
  LOADTERMINALITEMS = 230,
  UNLOADTERMINALITEMS = 231,
  SHOWTERMINALFILE = 232,
  OPENTERMINAL = 233,
  DRAWTERMINALSCREEN = 234,     // drawing the terminal screen
  TERMINALINPUT = 235,          // the terminal's keys
  CLOSETERMINAL = 236,          // leaving the terminal
  // Developer prompt, simple commands, system and display: 250 to 264.
  RUNPROMPT = 250,              // with PROMPTLOOP
  PROMPTSIMPLECOMMANDS = 251,
  PROMPTREPORT = 252,
  PROMPTMARKBACK = 253,         // `markback`'s search of the pocket list
  PROMPTSCRIPT = 254,           // `script`'s search of the two script folders
  PROMPTSYSTEM = 255,
  PROMPTSYSTEMROW = 256,        // the rows of `system`, by their place in its table
  PROMPTDISPLAY = 257,
  PROMPTCOLOURS = 258,          // `system` with "colour": the colour table read again
  PROMPTERASELOG = 259,         // `system` with "consolelog"
  // Prompt change and whatis, debug overlays: 265 to 279.
  PROMPTCHANGE = 265,
  PROMPTWHATIS = 266,
  DRAWHUD = 267,
  // Update check, repair and clean-up: 280 to 289.
  UPDATECHECK = 280,
  CLEANUPDATERFILES = 281,
  UPDATEHANDOVER = 282,         // UPDATECHECK's hand-over (its step 8.6)
  UPDATERDIGEST = 283,          // UPDATECHECK's check of the downloaded updater program
};

constexpr int step(Routine r, int n) { return int(r) * 100 + n; }

}  // namespace gorv::loc
