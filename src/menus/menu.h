// The menu screen (title menu and pause menu) and the controls help.
//
// A menu is a small data file, MENULOC + MENU + ".ddf": six labels, their six commands, their
// six y positions, the number of selectable choices, the labels' x (or -1 to centre each), the
// backdrop image's name (MENULOC + name + ".png") and the name of the track to play. The
// request MENU is BootState::MENU; the flag MAINMENU (1 while a menu is shown) is kept with the
// display state, which the banner reads.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace gorv {

struct Engine;

// The 22 items of the menu file read last, under their engine names but the track's (entry i of an array is
// choice i + 1). They keep their values until the next menu file is read, so a file that is
// missing or short leaves the earlier menu's values in place.
struct MenuDefinition {
  std::array<std::string, 6> MENUCHOICE;   // labels; an empty label draws nothing
  std::array<std::string, 6> MENUCOMMAND;  // the command each choice runs
  std::array<float, 6> MCY{};              // the y pixel position of each label
  float MENUNOS = 0;                       // the selection moves within 1 to MENUNOS
  float MENUPOSX = 0;                      // the labels' x, or -1 to centre each label
  std::string MENUBACKDROP;                // backdrop image name (the handle is MenuState's backdropImage)
  std::string menuTrack;                   // MENUMUSIC: the track to play (AudioState's MENUMUSIC is the
                                           // music list's first handle)
};

struct MenuState {
  MenuDefinition file;
  float backdropImage = 0;  // MENUBACKDROP: the backdrop image's handle, from the load until the menu is left

  // Scratch of the running menu, reset whenever a menu is left.
  float selected = 0;       // the selected choice: 1 when a menu opens
  float drawn = 0;          // the label drawn last, 0 to 7 in rotation
  bool labelFound = false;  // TEMP76: the label search has found a label to draw
  std::string command;      // the command being run
  int16_t FINDMENU = 0;     // where "menu " stands in that command (1-based; 0: absent)
};

// Shows the menu named by MENU until its "playgame" command leaves it; returns at once when
// MENU is empty, and also when the menu has no label to show. "endgame" and "erasesave" end
// the program through the shutdown and never return.
void SHOWMENU(Engine& e);

// Sets TEXTSPEECH to the controls help, built from the control switches of the metadata.
void DESCRIBECONTROLS(Engine& e);

}  // namespace gorv
