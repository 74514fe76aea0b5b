/*
 * Draws text onto images held by Images, using either the built-in bitmap fonts (8 pixels wide, 8
 * or 16 tall) or fonts loaded through FreeType. Text keeps its state in Impl: the selected font,
 * the handle of the target image, the two colours and a pixel cursor. openFont builds a Font with
 * its line metrics, and glyphOf renders each byte's glyph only on first use, caching it in a
 * 256-entry table. drawAt draws at a given point and leaves the cursor alone, while print draws at
 * the cursor, wraps before a character that would cross the right edge, and scrolls the target up
 * when a line runs off the bottom. Calls that draw need setTarget to name a live image, otherwise
 * Images::get reports the bad handle and nothing is drawn.
 */
#include "platform/gfx/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>

#include "platform/fail.h"
#include "platform/files/infile.h"
#include "platform/gfx/builtin_fonts.h"

namespace gorv::gfx {

namespace {

// Largest pixel size loadFont accepts (bigger gives -1 without an error), and also the margin
// drawAt uses when it decides whether a row or pen position can still show anything.
constexpr int MAX_FONT_SIZE = 2048;

// Each style word in parseStyle sets exactly one of these bits.
enum StyleBit : unsigned {
  STYLE_BOLD = 1,
  STYLE_ITALIC = 2,
  STYLE_UNDERLINE = 4,
  STYLE_DONTBLEND = 8,
  STYLE_MONOSPACE = 16,
  STYLE_UNICODE = 32,
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs from both ends and uppercases ASCII letters only, so " bold\t" becomes
// "BOLD".
std::string trimUpper(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isBlank(s[a])) ++a;
  while (b > a && isBlank(s[b - 1])) --b;
  std::string out = s.substr(a, b - a);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// The style words, comma-separated; false for an unknown, empty or repeated word.
bool parseStyle(const std::string& style, unsigned& bits) {
  bits = 0;
  // An empty or all-blank style means no bits and is accepted.
  if (trimUpper(style).empty()) return true;
  static constexpr std::pair<const char*, unsigned> words[] = {
      {"BOLD", STYLE_BOLD},           {"ITALIC", STYLE_ITALIC},       {"UNDERLINE", STYLE_UNDERLINE},
      {"DONTBLEND", STYLE_DONTBLEND}, {"MONOSPACE", STYLE_MONOSPACE}, {"UNICODE", STYLE_UNICODE},
  };
  size_t start = 0;
  while (true) {
    const size_t comma = style.find(',', start);
    // Example: "bold, Italic" yields "BOLD", then "ITALIC", giving bits 3. "bold,,italic" fails on
    // its empty word and "bold,bold" fails on the repeat.
    const std::string word = trimUpper(style.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    unsigned bit = 0;
    for (const auto& [name, value] : words)
      if (word == name) bit = value;
    if (bit == 0 || (bits & bit)) return false;
    bits |= bit;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// round(x / 255) for 0 <= x <= 255 * 255.
inline unsigned div255(unsigned x) {
  // Rounds rather than truncates. For x = 128: 256, then (256 + 1) >> 8 = 1, which is
  // round(0.502). For 255 * 255 the result is exactly 255.
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// A corner beyond an edge becomes -1 or the image size, one step outside the image, so narrowing a
// wide coordinate to int cannot overflow.
inline int clampCoord(int64_t v, int limit) { return int(std::clamp<int64_t>(v, -1, limit)); }

// Fills a rectangle given with wide coordinates (both corners included), blended.
void fillCell(Image& img, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Pixel colour) {
  // Nothing to do for an inverted rectangle or a fully transparent colour, so a background of
  // alpha 0 leaves the image untouched.
  if (x2 < x1 || y2 < y1 || (colour >> 24) == 0) return;
  if (x2 < 0 || y2 < 0 || x1 >= img.width || y1 >= img.height) return;
  fillRect(img, clampCoord(x1, img.width), clampCoord(y1, img.height), clampCoord(x2, img.width),
           clampCoord(y2, img.height), colour);
}

// Cached per byte value. ready is set on the first attempt even when loading or rendering fails,
// so a failing character is not retried on every draw.
struct Glyph {
  bool ready = false;
  int advance = 0;
  int left = 0, top = 0, width = 0, height = 0;  // bitmap placement from the pen on the baseline
  std::vector<uint8_t> coverage;                // width * height, 0 to 255
};

struct FaceDeleter {
  void operator()(FT_Face face) const {
    if (face) FT_Done_Face(face);
  }
};

struct Font {
  // The face is declared after data and is therefore destroyed first, so data outlives every read
  // the face makes from it.
  std::vector<FT_Byte> data;  // the face reads from it for its whole life
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face;
  int size = 0;       // line height in pixels
  int ascent = 0;     // baseline below the top of the line
  unsigned style = 0;
  int cellWidth = 1;  // a column: the fixed width with MONOSPACE, else the width of "0"
  int underlineY = 0, underlineHeight = 1;
  // Indexed by the byte value of the character, since text is handled as single bytes.
  std::array<Glyph, 256> glyphs;
};

// With DONTBLEND the glyph is hinted for monochrome output, and glyphOf then renders it in mono
// mode to match.
FT_Int32 loadFlags(unsigned style) {
  return FT_LOAD_DEFAULT | ((style & STYLE_DONTBLEND) ? FT_LOAD_TARGET_MONO : 0);
}

// Advance of a character without rendering it; 0 when the font lacks it.
int measureAdvance(Font& font, unsigned char c) {
  FT_Face face = font.face.get();
  // Index 0 is the font's missing-glyph slot, so a character the font lacks measures 0.
  if (FT_Get_Char_Index(face, c) == 0) return 0;
  if (FT_Load_Char(face, c, loadFlags(font.style))) return 0;
  if (font.style & STYLE_BOLD) FT_GlyphSlot_Embolden(face->glyph);
  // Advances are 26.6 fixed point, so +32 >> 6 rounds to whole pixels: 600 becomes 632 >> 6 = 9.
  return int((face->glyph->advance.x + 32) >> 6);
}

// How far a glyph may reach, in lines of the font (8 pixels at the least): far beyond any real
// glyph. A broken or hostile font (a line of one font unit, say, which scales every glyph a
// thousandfold) can make a glyph tens of thousands of pixels tall, whose rendering would take
// seconds and gigabytes; such a glyph keeps its advance and draws nothing.
constexpr int64_t GLYPH_REACH_LINES = 8;

bool oversized(const FT_GlyphSlot slot, int lineHeight) {
  // For a 16-pixel font the limit is 128 pixels. For a 4-pixel font the 8-pixel floor gives 64.
  const int64_t limit = GLYPH_REACH_LINES * std::max(lineHeight, 8);
  int64_t width = 0, height = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The outline box is in 26.6 units, while a bitmap glyph's size is already in pixels. Any
    // other format measures 0 and passes.
    width = (int64_t(box.xMax) - box.xMin) / 64;
    height = (int64_t(box.yMax) - box.yMin) / 64;
  } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
    width = slot->bitmap.width;
    height = slot->bitmap.rows;
  }
  return width > limit || height > limit;
}

const Glyph& glyphOf(Font& font, unsigned char c) {
  Glyph& g = font.glyphs[c];
  if (g.ready) return g;
  // Marked before any step that can fail, so every early return below leaves a cached glyph that
  // has whatever advance was reached and no pixels.
  g.ready = true;
  FT_Face face = font.face.get();
  const bool mono = font.style & STYLE_DONTBLEND;
  if (FT_Load_Char(face, c, loadFlags(font.style))) return g;
  FT_GlyphSlot slot = face->glyph;
  if (font.style & STYLE_BOLD) FT_GlyphSlot_Embolden(slot);
  if (font.style & STYLE_ITALIC) FT_GlyphSlot_Oblique(slot);
  // Read after emboldening and slanting, so the advance includes what those steps changed. It is
  // kept even when the glyph turns out too large to render.
  g.advance = int((slot->advance.x + 32) >> 6);
  if (oversized(slot, font.size)) return g;
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return g;
  const int w = int(bm.width), h = int(bm.rows);
  try {
    g.coverage.assign(size_t(w) * size_t(h), 0);
  } catch (const std::bad_alloc&) {
    g.coverage.clear();
    return g;
  }
  for (int y = 0; y < h; ++y) {
    // Pitch can be negative for bottom-up bitmaps; the signed product steps backwards correctly.
    const unsigned char* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
    uint8_t* dst = g.coverage.data() + size_t(y) * size_t(w);
    switch (bm.pixel_mode) {
      case FT_PIXEL_MODE_MONO:
        // One bit per pixel, most significant first: x = 10 reads byte 1 with mask 0x20.
        for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        break;
      case FT_PIXEL_MODE_GRAY: {
        // Stretches num_grays levels to 0..255: with 4 levels, value 2 becomes 2 * 255 / 3 = 170.
        const unsigned top = bm.num_grays > 1 ? unsigned(bm.num_grays - 1) : 255u;
        for (int x = 0; x < w; ++x) dst[x] = uint8_t(top == 255 ? src[x] : std::min(255u, src[x] * 255u / top));
        break;
      }
      case FT_PIXEL_MODE_BGRA:
        // A colour glyph keeps only its alpha as coverage, so it is drawn in the text colour.
        for (int x = 0; x < w; ++x) dst[x] = src[x * 4 + 3];
        break;
      // Any other pixel mode leaves the glyph with an advance and no pixels.
      default:
        g.coverage.clear();
        return g;
    }
  }
  // Placement is set only once coverage is complete, so an empty glyph keeps zeros.
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = w;
  g.height = h;
  return g;
}

}  // namespace

struct Text::Impl {
  Impl(Failures& f, Images& i) : fail(f), images(i) {
    // With no library, loadFont returns -1 for every file.
    if (FT_Init_FreeType(&library)) library = nullptr;
  }
  ~Impl() {
    // Faces belong to the library and must be released before it.
    fonts.clear();  // faces before their library
    if (library) FT_Done_FreeType(library);
  }

  Failures& fail;
  Images& images;
  FT_Library library = nullptr;
  std::map<int, std::unique_ptr<Font>> fonts;
  int nextHandle = FONT_FIRST_LOADED;
  int selected = FONT_BUILTIN_16;
  // -1 until setTarget names an image.
  int target = -1;
  Pixel fg = rgba(255, 255, 255, 255);
  Pixel bg = rgba(0, 0, 0, 255);
  // 64-bit so long runs of text cannot overflow the cursor arithmetic.
  int64_t cx = 0, cy = 0;  // cursor, pixels from the target's top-left

  // Null for either built-in font, which the helpers below treat as an 8-pixel-wide cell.
  Font* loaded() {
    if (selected == FONT_BUILTIN_8 || selected == FONT_BUILTIN_16) return nullptr;
    auto it = fonts.find(selected);
    return it == fonts.end() ? nullptr : it->second.get();
  }
  int cellHeight() {
    if (Font* f = loaded()) return f->size;
    return selected == FONT_BUILTIN_8 ? 8 : 16;
  }
  int cellWidth() {
    if (Font* f = loaded()) return f->cellWidth;
    return 8;
  }
  // A loaded proportional font renders the glyph on first measurement, since the advance is taken
  // from the cached glyph.
  int advance(unsigned char c) {
    Font* f = loaded();
    if (!f) return 8;
    if (f->style & STYLE_MONOSPACE) return f->cellWidth;
    return glyphOf(*f, c).advance;
  }

  // Draws one character with its cell's top-left at (x, y); returns its advance.
  int drawChar(Image& img, int64_t x, int64_t y, unsigned char c) {
    // Built-in path: the cell is always 8 pixels wide, and each glyph row is one byte with bit 7
    // as the leftmost pixel.
    Font* f = loaded();
    if (!f) {
      const int h = selected == FONT_BUILTIN_8 ? 8 : 16;
      fillCell(img, x, y, x + 7, y + h - 1, bg);
      // A transparent foreground still advances the pen over the background cell.
      if ((fg >> 24) == 0) return 8;
      const uint8_t* rows = h == 8 ? builtin::font8[c] : builtin::font16[c];
      for (int r = 0; r < h; ++r) {
        const int64_t py = y + r;
        if (!rows[r] || py < 0 || py >= img.height) continue;
        Pixel* line = img.row(int(py));
        for (int b = 0; b < 8; ++b) {
          const int64_t px = x + b;
          if ((rows[r] & (0x80 >> b)) && px >= 0 && px < img.width) blendPixel(line[px], fg);
        }
      }
      return 8;
    }
    const Glyph& g = glyphOf(*f, c);
    const bool mono = f->style & STYLE_MONOSPACE;
    // The background cell spans the glyph's advance, or the fixed column width with MONOSPACE.
    const int cell = mono ? f->cellWidth : g.advance;
    fillCell(img, x, y, x + cell - 1, y + f->size - 1, bg);
    const unsigned fgAlpha = fg >> 24;
    if (fgAlpha == 0) return cell;
    if (!g.coverage.empty()) {
      // With MONOSPACE the glyph's own advance is centred in the column: a cell of 10 and an
      // advance of 6 shift it right by 2.
      const int64_t gx = x + (mono ? (cell - g.advance) / 2 : 0) + g.left;
      // bitmap_top is measured up from the baseline: with ascent 12 and top 10 the bitmap starts 2
      // rows below the cell top.
      const int64_t gy = y + f->ascent - g.top;
      // Clipped to the image, so the loops index only pixels inside both the image and the bitmap.
      const int64_t x0 = std::max<int64_t>(gx, 0), x1 = std::min<int64_t>(gx + g.width, img.width);
      const int64_t y0 = std::max<int64_t>(gy, 0), y1 = std::min<int64_t>(gy + g.height, img.height);
      for (int64_t py = y0; py < y1; ++py) {
        const uint8_t* cov = g.coverage.data() + size_t(py - gy) * size_t(g.width);
        Pixel* line = img.row(int(py));
        for (int64_t px = x0; px < x1; ++px) {
          const unsigned k = cov[px - gx];
          // Partial coverage scales the text alpha: alpha 255 and coverage 128 blend at
          // div255(32640) = 128.
          if (k) blendPixel(line[px], fg, k == 255 ? fgAlpha : div255(fgAlpha * k));
        }
      }
    }
    // The underline is drawn after the glyph in the text colour, over anything the glyph left.
    if (f->style & STYLE_UNDERLINE)
      fillCell(img, x, y + f->underlineY, x + cell - 1, y + f->underlineY + f->underlineHeight - 1, fg);
    return cell;
  }

  void scroll(Image& img, int64_t amount) {
    if (amount <= 0) return;
    if (amount >= img.height) {
      std::fill(img.pixels.begin(), img.pixels.end(), bg);
      return;
    }
    const size_t rowPixels = size_t(img.width);
    // memmove because the source and destination rows overlap.
    std::memmove(img.pixels.data(), img.row(int(amount)), size_t(img.height - amount) * rowPixels * sizeof(Pixel));
    std::fill(img.row(int(img.height - amount)), img.pixels.data() + img.pixels.size(), bg);
  }

  // Example: image height 100, cell 16, cy 80 becomes 96; 96 + 16 exceeds 100 by 12, so the image
  // scrolls 12 rows and cy becomes 84. When a cell is taller than the image, cy stays at 0.
  void newLine(Image& img) {
    const int h = cellHeight();
    cx = 0;
    cy += h;
    if (cy + h > img.height) {
      const int64_t over = cy + h - img.height;
      scroll(img, over);
      cy = std::max<int64_t>(cy - over, 0);
    }
  }
};

Text::Text(Failures& failures, Images& images) : impl_(std::make_unique<Impl>(failures, images)) {}
Text::~Text() = default;

int Text::loadFont(const std::string& path, int pixelSize, const std::string& style) {
  unsigned bits = 0;
  // A bad size or style raises an error and returns 0, whereas a size over the limit, no library
  // or an empty path returns -1 silently.
  if (pixelSize <= 0 || !parseStyle(style, bits)) {
    impl_->fail.raise(error::IllegalFunctionCall);
    return 0;
  }
  if (pixelSize > MAX_FONT_SIZE || !impl_->library || path.empty()) return -1;
  files::Refusal refused = files::Refusal::None;
  const int handle = openFont(path, pixelSize, bits, refused);
  if (handle < 0) impl_->fail.loadFailed(path, "cannot be read as a font", refused);
  return handle;
}

int Text::openFont(const std::string& path, int pixelSize, unsigned bits, files::Refusal& refused) {
  try {
    // Until the font is placed in the map, any early return frees it along with its face.
    auto font = std::make_unique<Font>();
    if (!files::readAsset(path, font->data, &refused)) return -1;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(impl_->library, font->data.data(), FT_Long(font->data.size()), 0, &face)) return -1;
    font->face.reset(face);
    // Prefers a Unicode map, so bytes 128–255 are looked up as U+0080–U+00FF. Otherwise the first
    // charmap is used.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) && face->num_charmaps > 0)
      FT_Set_Charmap(face, face->charmaps[0]);

    font->size = pixelSize;
    font->style = bits;
    // A font that claims to be scalable but has no positive ascender-to-descender span is sized as
    // a bitmap font.
    const bool scalable = FT_IS_SCALABLE(face) && face->ascender - face->descender > 0;
    if (scalable) {
      // The whole line (ascender to descender) is the asked height.
      FT_Size_RequestRec request{};
      request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      request.height = FT_Long(pixelSize) * 64;
      if (FT_Request_Size(face, &request)) return -1;
      const int64_t span = int64_t(face->ascender) - face->descender;
      // Rounded ascender * size / span: ascender 800, descender -200 and size 20 give 16.
      font->ascent = int((int64_t(face->ascender) * pixelSize * 2 + span) / (span * 2));
    } else {
      if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) return -1;
      // The strike's ascender is 26.6 and is truncated to pixels.
      font->ascent = int(face->size->metrics.ascender >> 6);
    }
    font->ascent = std::clamp(font->ascent, 0, pixelSize);

    if (bits & STYLE_UNDERLINE) {
      int thickness = 1, position = 1;  // below the baseline, in pixels
      if (scalable) {
        const FT_Fixed scale = face->size->metrics.y_scale;
        thickness = int((FT_MulFix(face->underline_thickness, scale) + 32) >> 6);
        // Font units are negative below the baseline; negation turns the position into pixels
        // downward.
        position = int((-FT_MulFix(face->underline_position, scale) + 32) >> 6);
      }
      thickness = std::clamp(thickness, 1, pixelSize);
      font->underlineHeight = thickness;
      // Centred on the position and kept inside the line: ascent 16, position 2 and thickness 2
      // give 17.
      font->underlineY = std::clamp(font->ascent + position - thickness / 2, 0, pixelSize - thickness);
    }

    if (bits & STYLE_MONOSPACE) {
      int widest = 0;
      // Measures printable bytes only, skipping 0–31 and 127–159. Bold widens the result because
      // measureAdvance emboldens too.
      for (int c = 32; c < 256; ++c)
        if (c < 127 || c >= 160) widest = std::max(widest, measureAdvance(*font, (unsigned char)c));
      font->cellWidth = std::max(widest, 1);
    } else {
      const int zero = measureAdvance(*font, '0');
      font->cellWidth = zero > 0 ? zero : std::max(pixelSize / 2, 1);
    }

    // Handles only rise, so a freed font's handle is never given out again.
    const int handle = impl_->nextHandle++;
    impl_->fonts.emplace(handle, std::move(font));
    return handle;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

void Text::freeFont(int handle) {
  auto it = impl_->fonts.find(handle);
  if (it == impl_->fonts.end()) {
    impl_->fail.raise(error::InvalidHandle);
    return;
  }
  // The selected font cannot be freed; select another one first.
  if (handle == impl_->selected) {  // the target still draws with it
    impl_->fail.raise(error::IllegalFunctionCall);
    return;
  }
  impl_->fonts.erase(it);
}

void Text::selectFont(int handle) {
  if (handle != FONT_BUILTIN_8 && handle != FONT_BUILTIN_16 && !impl_->fonts.count(handle)) {
    impl_->fail.raise(error::InvalidHandle);
    return;
  }
  impl_->selected = handle;
}

int Text::font() const { return impl_->selected; }
int Text::fontHeight() const { return impl_->cellHeight(); }

// Clamped so that a huge string still returns a valid int.
int Text::textWidth(const std::string& text) const {
  int64_t width = 0;
  for (char c : text) width += impl_->advance((unsigned char)c);
  return int(std::min<int64_t>(width, INT32_MAX));
}

void Text::setTarget(int imageHandle) {
  // Only a change of target sends the cursor home; re-setting the same handle keeps it.
  if (imageHandle != impl_->target) impl_->cx = impl_->cy = 0;
  impl_->target = imageHandle;
}
int Text::target() const { return impl_->target; }

void Text::setColours(Pixel text, Pixel background) {
  impl_->fg = text;
  impl_->bg = background;
}
Pixel Text::textColour() const { return impl_->fg; }
Pixel Text::backgroundColour() const { return impl_->bg; }

void Text::drawAt(int x, int y, const std::string& text) {
  Image* img = impl_->images.get(impl_->target);
  if (!img) return;
  const int h = impl_->cellHeight();
  int64_t px = x;
  // A row this far above or below the image skips drawing, and its characters only advance the
  // pen.
  const bool rowVisible = int64_t(y) + h + MAX_FONT_SIZE > 0 && int64_t(y) - MAX_FONT_SIZE < img->height;
  for (char c : text) {
    if (px >= img->width + int64_t(MAX_FONT_SIZE)) break;  // nothing further can show
    if (rowVisible)
      px += impl_->drawChar(*img, px, y, (unsigned char)c);
    else
      px += impl_->advance((unsigned char)c);
  }
}

void Text::print(const std::string& text, bool newline) {
  Image* img = impl_->images.get(impl_->target);
  if (!img) return;
  // The pieces are gathered only for an observer, so that printing (the debug overlay does on
  // every frame) allocates nothing otherwise.
  const bool observed = bool(printed);
  std::string line;
  std::vector<std::string> pieces;
  for (char c : text) {
    const int adv = impl_->advance((unsigned char)c);
    // Wraps only when the cursor has left column 0, so a character wider than the image is drawn
    // clipped rather than wrapping forever.
    if (impl_->cx > 0 && impl_->cx + adv > img->width) {
      if (observed) {
        pieces.push_back(std::move(line));
        line.clear();
        pieces.emplace_back("\n");
      }
      impl_->newLine(*img);
    }
    impl_->cx += impl_->drawChar(*img, impl_->cx, impl_->cy, (unsigned char)c);
    if (observed) line.push_back(c);
  }
  if (observed) pieces.push_back(std::move(line));
  if (newline) {
    impl_->newLine(*img);
    if (observed) pieces.emplace_back("\n");
  }
  // The observer gets each line's text and a "\n" for every wrap or newline, with empty pieces
  // left out.
  if (observed)
    for (const std::string& piece : pieces)
      if (!piece.empty()) printed(piece);
}

void Text::locate(int row, int column) {
  // With no live target, rows and columns are 0, so every call raises.
  if (row < 1 || column < 1 || row > rows() || column > columns()) {
    impl_->fail.raise(error::IllegalFunctionCall);
    return;
  }
  impl_->cx = int64_t(column - 1) * impl_->cellWidth();
  impl_->cy = int64_t(row - 1) * impl_->cellHeight();
}

// Pixel positions from setCursorPixels may fall between rows: cy 20 with a 16-pixel font reports
// row 2.
int Text::cursorRow() const { return int(impl_->cy / impl_->cellHeight() + 1); }
int Text::cursorColumn() const { return int(impl_->cx / impl_->cellWidth() + 1); }
int Text::cursorX() const { return int(impl_->cx); }
int Text::cursorY() const { return int(impl_->cy); }
void Text::setCursorPixels(int x, int y) {
  impl_->cx = std::max(x, 0);
  impl_->cy = std::max(y, 0);
}

int Text::rows() const {
  // peek reports no error for a dead target; the result is simply 0.
  const Image* img = impl_->images.peek(impl_->target);
  return img ? img->height / impl_->cellHeight() : 0;
}

int Text::columns() const {
  const Image* img = impl_->images.peek(impl_->target);
  return img ? img->width / impl_->cellWidth() : 0;
}

void Text::clear() {
  Image* img = impl_->images.get(impl_->target);
  if (!img) return;
  // Filled with the background colour, its alpha included, and the cursor returns home.
  std::fill(img->pixels.begin(), img->pixels.end(), impl_->bg);
  impl_->cx = impl_->cy = 0;
}

}  // namespace gorv::gfx
