// Pure pieces of the desktop backend, kept apart from the window so they can be tested
// without a display: the translation between SDL keys and the engine's key forms, and the
// placement of the screen image in the window (square pixels, black bars).
#pragma once
#include <SDL_keycode.h>

#include <string>

namespace gorv::desktop {

// The key buffer entry for a key that types no text: "\r", "\x1b", "\b", "\t", or "\0" and
// the scan code for a cursor or function key. Empty for a key whose entry comes as typed text
// (letters, digits, space, punctuation) or that has no entry at all (shift, ctrl ...).
std::string bufferEntryForKey(SDL_Keycode key);

// The SDL key behind an engine key code for held-key tests: a cursor or function key is its
// scan code times 256, any other key the character it puts in the buffer (letters in lower or
// upper case). SDLK_UNKNOWN when the code names no key.
SDL_Keycode keyForEngineCode(int code);

// Typed text (UTF-8) as the buffer's one-byte characters: Latin-1 where the character has one,
// "?" where it has none; malformed bytes are dropped.
std::string latin1FromUtf8(const char* text);

// Where the screen image lands in an output area of outW x outH pixels: the largest size with
// square pixels that fits, centred. `exact` when that size is a whole multiple of the image
// (drawn with nearest filtering then, smoothed otherwise).
struct View {
  int x = 0, y = 0, w = 0, h = 0;  // x, y from the top left of the output
  bool exact = false;
};
View fitImage(int imageW, int imageH, int outW, int outH);

// A point of the output area back to the image pixel under it, clamped into the image
// (a point on a black bar gives the nearest edge pixel).
void outputToImage(const View& view, int imageW, int imageH, double ox, double oy, int& ix, int& iy);

}  // namespace gorv::desktop
