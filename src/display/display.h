// Display state: the screen mode, the sixteen interface image handles and the three fonts.
//
// The interface images' file names are metadata items (Metadata::SCRIPTIMAGE, ...); the handles
// here carry the engine's names, eight of which equal their file-name items (a text and a
// number under one name). A handle is a whole number kept in a float and rounded when it is
// passed to the platform; a failed load leaves the platform's invalid handle, -1.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace gorv {

struct DisplayState {
  // SCREENMODECODE: 1 fullscreen, 2 windowed. Restored from the save data before the screen
  // is set; switched by the menu.
  float SCREENMODE = 0;

  // Interface image handles, in load order.
  float SCRIPTIMAGE = 0;      // overlay while a script runs
  float POCKETHUD = 0;        // pocket bar
  float POCKETARROWR = 0;     // pocket arrows: right, left, pressed right, pressed left
  float POCKETARROWL = 0;
  float POCKETARROWRS = 0;
  float POCKETARROWLS = 0;
  float POCKETBANNER = 0;
  float TEXTBANNER = 0;       // speech banner
  float POCKETSELECT = 0;     // action selection frame
  float POCKETARROWLU = 0;    // greyed arrows: left, right
  float POCKETARROWRU = 0;
  float LOADICON = 0;
  float TORCHEFFECT = 0;      // torch overlay, stretched to the screen
  float LOADBAR = 0;          // stretched by the loading bar
  float DEVLOGO = 0;
  float TEXTBANNERNAME = 0;   // speaker name tag

  // Font handles of the three slots (header, default, small); meaningful only while the
  // slot's name is not empty.
  int32_t HEADERFONT = 0;
  int32_t DEFAULTFONT = 0;
  int32_t SMALLFONT = 0;
  float FONTMODE = 0;         // the slot selected last: 0 until the default font is selected, then 2

  // MEASURECENTRETEXT: request and answer (a width in pixels).
  std::string CENTRETEXT;
  float CENTRENO = 0;
};

// A number handed to the platform as a whole number (a size, a coordinate, a handle): the
// nearest integer, ties to even, held within int range (NaN gives 0), so that any value read
// from a game file is safe to pass on.
inline int platformInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= double(INT_MIN)) return INT_MIN;
  if (v >= double(INT_MAX)) return INT_MAX;
  double r = std::floor(v + 0.5);
  if (r - v == 0.5 && std::fmod(r, 2.0) != 0) r -= 1;  // a tie goes to the even neighbour
  return int(r);
}

}  // namespace gorv
