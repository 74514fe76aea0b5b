// Text on images: FreeType fonts, the built-in 8- and 16-pixel fonts, the text cursor.
//
// Characters are bytes, with no charset decoding. A FreeType font draws byte b as the
// character of code point b (Latin-1); the built-in fonts have the printable Latin-1
// characters (32 to 126 and 160 to 255), other bytes draw as an empty cell.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace gorv::gfx {

// Built-in fonts are selected by these handles (as font numbers 8 and 16): fixed cells of
// 8 x 8 and 8 x 16 pixels.
constexpr int FONT_BUILTIN_8 = 8;
constexpr int FONT_BUILTIN_16 = 16;
// Loaded fonts get handles from this one upwards.
constexpr int FONT_FIRST_LOADED = 32;

class Text {
 public:
  Text(Failures& failures, Images& images);
  ~Text();
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // A FreeType font from a file at a pixel size with style words. The style is empty or
  // words separated by commas, each taken in upper case with blanks around it ignored:
  // "BOLD", "ITALIC", "UNDERLINE", "DONTBLEND" (no anti-aliasing), "MONOSPACE" (every
  // character in a cell as wide as the widest), "UNICODE" (accepted; bytes are always
  // Latin-1 code points). Returns:
  //  - a handle of FONT_FIRST_LOADED or above;
  //  - 0 with error 5 for a size of 0 or less, or an unknown or repeated style word;
  //  - -1 without an error for a size above 2048 or a file that is missing or not a font.
  // The font's line height is the pixel size: ascender to descender fill it exactly.
  int loadFont(const std::string& path, int pixelSize, const std::string& style);
  // Error 258 for a handle that is not a loaded font; error 5 (and the font stays) for
  // the selected font.
  void freeFont(int handle);
  // FONT_BUILTIN_8, FONT_BUILTIN_16 or a loaded font; anything else is error 258 and the
  // selection stays.
  void selectFont(int handle);
  int font() const;
  int fontHeight() const;       // line height of the selected font in pixels
  int textWidth(const std::string& text) const;

  // The image text draws on (normally the screen) and its cursor. A different image starts
  // with the cursor at its top-left; the selected font and the colours stay.
  void setTarget(int imageHandle);
  int target() const;
  void setColours(Pixel text, Pixel background);
  Pixel textColour() const;
  Pixel backgroundColour() const;

  // Each character's cell is filled with the background colour first; both colours blend.
  // (x, y) is the top-left corner of the first cell. A target that is not a live image is
  // error 258 for drawAt, print and clear.
  void drawAt(int x, int y, const std::string& text);
  // Print at the cursor; a character that would cross the right edge goes to the next row
  // first. With newline the cursor moves to the start of the next row, scrolling the image
  // up (the new bottom filled with the background colour) when it passes the bottom.
  void print(const std::string& text, bool newline = true);
  // 1-based, in cells of the selected font; outside 1..rows() or 1..columns() is error 5
  // and the cursor stays. A cell of a loaded font is its line height tall and as wide as
  // its "0" (with MONOSPACE, its fixed width).
  void locate(int row, int column);
  int cursorRow() const;
  int cursorColumn() const;
  // The cursor in pixels from the target's top-left, exactly (rows and columns are rounded to
  // cells); the line input puts it back to redraw an edited line.
  int cursorX() const;
  int cursorY() const;
  void setCursorPixels(int x, int y);
  int rows() const;
  int columns() const;
  void clear();  // the whole target to the background colour, cursor home

  // Observer of everything printed at the cursor (text, then "\n" for each new line,
  // including a row that a long text wraps to); the headless backend keeps it as a text log
  // so tests can read what a screen showed.
  std::function<void(const std::string&)> printed;

  struct Impl;
 private:
  // loadFont's work; `refused`: why the file was not read, if so
  int openFont(const std::string& path, int pixelSize, unsigned styleBits, files::Refusal& refused);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gorv::gfx
