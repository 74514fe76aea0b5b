// Fuzzes font files through FreeType and the text service's loading rules, and what a loaded
// font then draws and measures.
//
// Input layout: byte 0 the pixel size (0 is the illegal size, 255 stands for 2049, one above
// the largest), byte 1 the style words (bits 0-5 BOLD, ITALIC, UNDERLINE, DONTBLEND, MONOSPACE,
// UNICODE; bit 6 writes them in lower case with blanks around them; bit 7 repeats the first
// one, which is illegal), the rest the font file. The rules: an illegal size or style gives 0
// with error 5; a size above the largest, or a file that is not a font, -1 without an error; a
// font, a handle from 32 up whose line height is the size. A loaded font draws every byte,
// prints and wraps on a small image, measures, and frees without an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"
#include "platform/strings/strings.h"

namespace {

using namespace gorv;
using fuzz::check;

struct Harness {
  Harness() : images(fail), text(fail, images), dir("font", {}) {
    screen = images.create(64, 32, gfx::rgba(0, 0, 0, 255));
    text.setTarget(screen);
    text.setColours(gfx::rgba(250, 240, 10, 255), gfx::rgba(0, 0, 90, 128));
  }
  Failures fail;
  gfx::Images images;
  gfx::Text text;
  fuzz::WorkFolder dir;
  int screen = -1;
};

std::string styleOf(unsigned bits) {
  static const char* const kWords[] = {"BOLD", "ITALIC", "UNDERLINE", "DONTBLEND", "MONOSPACE", "UNICODE"};
  std::string style, first;
  for (int i = 0; i < 6; ++i) {
    if (!(bits >> i & 1)) continue;
    std::string word = kWords[i];
    if (bits & 64) word = " " + strings::lower(word) + "  ";
    if (first.empty()) first = word;
    style += (style.empty() ? "" : ",") + word;
  }
  if ((bits & 128) && !first.empty()) style += "," + first;
  return style;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size < 2) return 0;
  const int pixelSize = data[0] == 255 ? 2049 : data[0];
  const unsigned bits = data[1];
  const std::string style = styleOf(bits);
  const bool illegal = pixelSize == 0 || ((bits & 128) && (bits & 63));
  const std::string file = (h.dir / "font.ttf").string();
  fuzz::put(file, {reinterpret_cast<const char*>(data + 2), size - 2});

  const int before = h.fail.count;
  const int handle = h.text.loadFont(file, pixelSize, style);
  if (illegal) {
    check(handle == 0 && h.fail.count == before + 1 && h.fail.lastCode == 5);
    return 0;
  }
  check(h.fail.count == before);
  if (pixelSize > 2048) check(handle == -1);
  if (handle == -1) return 0;
  check(handle >= gfx::FONT_FIRST_LOADED);

  h.text.selectFont(handle);
  check(h.text.font() == handle && h.text.fontHeight() == pixelSize);
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  check(h.text.textWidth(every) >= 0);
  check(h.text.textWidth("") == 0);
  h.text.drawAt(-3, 2, every);
  h.text.drawAt(60, 30, "0Wg_,\"");
  h.text.clear();
  h.text.print(every.substr(31, 60), false);
  h.text.print(every);  // wraps, then scrolls at the bottom
  // A cell larger than the image leaves no whole row or column.
  if (h.text.rows() >= 1 && h.text.columns() >= 1) h.text.locate(h.text.rows(), h.text.columns());
  h.text.print("|");
  check(h.fail.count == before);

  h.text.selectFont(gfx::FONT_BUILTIN_8);
  h.text.freeFont(handle);
  check(h.fail.count == before);
  h.text.freeFont(handle);  // gone: an invalid handle
  check(h.fail.count == before + 1 && h.fail.lastCode == 258);
  return 0;
}
