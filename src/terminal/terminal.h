// The in-game terminal: a pretend computer made of data. Its fourteen images are loaded at
// start-up; a directory file fills six cells (text files, folders, apps); a text file shows six
// lines and a status face. The screen (OPENTERMINAL) browses them with the arrow keys and space.
//
// Every terminal file lies in the terminals folder TLOC: a directory NAME is the file
// TLOC + NAME + "\" + NAME + ".ddf", and a text file FILE of it TLOC + NAME + "\" + FILE + ".ddf".
#pragma once
#include <string>

namespace gorv {

struct Engine;

struct TerminalState {
  // The directory of the terminal, as the script command `terminal` names it and the folder
  // and "back" cells change it. The request flag of the same name is ScriptState's terminalRequested.
  std::string RUNTERMINAL;

  // The fourteen image handles, in load order (-1 for an image that failed to load).
  float TANI1 = 0, TANI2 = 0, TANI3 = 0, TANI4 = 0;  // boot animation frames
  float TFILE = 0, TDIR = 0, TNO = 0, TAPP = 0;      // cell icons: text file, folder, empty, app
  float TSELECTN = 0, TSELECTD = 0, TSELECTF = 0;    // cursor frames: empty, folder, file or app
  float SYSOK = 0, SYSBUSY = 0, SYSERR = 0;          // status faces

  // The directory read last: the six cells' types (TERMINALCELLTYPE: 0 empty, 1 text file,
  // 2 folder, 3 app) and names, and the directory that "back" opens.
  float CT1 = 0, CT2 = 0, CT3 = 0, CT4 = 0, CT5 = 0, CT6 = 0;
  std::string CN1, CN2, CN3, CN4, CN5, CN6;
  std::string PARENTDIR;

  // The text file read last: its six lines and its status face (SYSSTATCODE: 1 ok, 2 busy,
  // 3 error).
  std::string TXTFILE1, TXTFILE2, TXTFILE3, TXTFILE4, TXTFILE5, TXTFILE6;
  float SYSSTAT = 0;

  // The screen.
  float TERMINALDIR = 0;      // TERMINALDIRMODE: 0 a fresh launch, 1 a folder entered, 2 "back" taken
  float TTYPE = 0;            // the type of the cell under the cursor, found by the last drawing
  std::string TSELECT;        // its name; the text file the viewer shows
  float TERMINALDIVERT = 0;   // 1: the terminal is left for an app script (no "terminaloff")
  float cursorX = 0, cursorY = 0;  // the cursor, in pixels
  float cellDelay = 0;        // seconds waited after the next cell drawn; halves after each
  float lineDelay = 0;        // seconds waited after the next line of a text file
  bool firstDrawn = false;    // once the screen has been drawn in this visit
  std::string key;            // the last key read, upper-cased
};

// Loads the fourteen images from TLOC; the last loader of the start-up, so it fills the
// loading bar then.
void LOADTERMINALITEMS(Engine& e);
// Frees the fourteen images.
void UNLOADTERMINALITEMS(Engine& e);
// Shows the text file TSELECT of the directory RUNTERMINAL and returns after the space key,
// with TSELECT emptied and the screen cleared.
void SHOWTERMINALFILE(Engine& e);
// Runs the terminal that a script asked for (RUNTERMINAL and terminalRequested) and
// returns when it is left; returns at once when none is asked for.
void OPENTERMINAL(Engine& e);

// The terminal colour pair as the current text and background colours.
void setTerminalColours(Engine& e);

}  // namespace gorv
