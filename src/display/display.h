// Display state: the screen mode, the sixteen interface image handles, the three fonts, the
// fades and the text banner.
//
// The interface images' file names are metadata items (Metadata::SCRIPTIMAGE, ...); the handles
// here carry the engine's names, eight of which equal their file-name items (a text and a
// number under one name). A handle is a whole number kept in a float and rounded when it is
// passed to the platform; a failed load leaves the platform's invalid handle, -1.
#pragma once
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/gfx/image.h"
#include "platform/strings/strings.h"

namespace gorv {

// The fades and dims (display/fades.h).
struct FadeState {
  // FADESTATUSCODE: 1 the picture is fully shown (after a fade-in or an undim), 0 it is faded
  // out or dimmed. 0 at start, so the first fade-in runs.
  float FADESTATUS = 0;
};

// The text banner (display/banner.h): its request and the working state of one banner, all
// back at its initial value when the banner returns.
// typingPause: whether the banner waits after each typed character.
enum class TypingPause { None = 0, EachCharacter = 1, Skipped = 2 };

struct BannerState {
  std::string TEXTSPEECH;     // the text to show; emptied at the end
  std::string SPEAKERNAME;    // the name on the name tag
  float speakerSlot = 0;      // the speaking character's entry in the character tables, 0: none
  // The banner's top edge during its slide, then the face's left edge. Wider than the engine's
  // float so that a one-pixel step still moves it at any screen size the settings name.
  double slide = 0;
  float typingX = 0;          // where the next character is typed; starts at 5
  float row = 0;              // 1 or 2
  float note = 0;             // which talk note sounds next, 1 or 2 (0 before the first)
  bool talkPlayed = false;    // the effect "talk" has played in this banner
  float wrapLimit = 0;        // typing x from which a blank ends the row
  TypingPause typingPause = TypingPause::None;  // TEMP76: EachCharacter pauses, Skipped (space) does
                                               // not; None outside a banner
  float playingNote = 0;      // TEMP125: the note of the character that sounds; 0 after
  std::string TEXTLINE;       // the character just read back from the queue
};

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

  // The fullscreen image a script shows (SHOWFULLSCREENIMAGE), while it is shown.
  float FULLSCREENIMAGE = 0;

  // Font handles of the three slots (header, default, small); meaningful only while the
  // slot's name is not empty.
  int32_t HEADERFONT = 0;
  int32_t DEFAULTFONT = 0;
  int32_t SMALLFONT = 0;
  float FONTMODE = 0;         // the slot selected last: 0 until the default font is selected, then 2

  // MEASURECENTRETEXT: request and answer (a width in pixels).
  std::string CENTRETEXT;
  float CENTRENO = 0;

  int16_t veilAlpha = 0;      // I: the black veil's alpha in the fades and the developer logo, 0 to 255
  float logoHeldSeconds = 0;  // TEMP128: seconds the developer logo has been held; 0 after

  // D: the last key read, upper-cased: the banner's and the menu screen's (the pocket screen
  // keeps its own). The banner leaves it empty.
  std::string lastKey;

  // Set while the menu (MAINMENU) or the pocket screen (POCKETON) is shown: a banner over them
  // shows no name tag or face and dims the world only while a script runs. The banner, the
  // menu, the pocket screen and the updater read them, so they stay with the display.
  float MAINMENU = 0;
  float POCKETON = 0;

  FadeState fade;
  BannerState banner;
};

// A number handed to the platform as a whole number (a size, a coordinate, a handle): the
// nearest integer, ties to even, held within int range (NaN gives 0), so that any value read
// from a game file is safe to pass on.
inline int platformInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= double(INT_MIN)) return INT_MIN;
  if (v >= double(INT_MAX)) return INT_MAX;
  return int(strings::roundHalfEven(v));
}

// A colour the game data gives as four channels (red, green, blue, alpha): each channel rounded
// as platformInt does and held within 0 to 255.
inline gfx::Pixel dataColour(double r, double g, double b, double a) {
  const auto channel = [](double v) { return std::clamp(platformInt(v), 0, 255); };
  return gfx::rgba(channel(r), channel(g), channel(b), channel(a));
}

}  // namespace gorv
