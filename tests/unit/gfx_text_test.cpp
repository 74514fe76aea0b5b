// Text: font loading rules, built-in and FreeType glyph cells, the cursor, printing and scrolling.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fail.h"
#include "platform/gfx/builtin_fonts.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"
#include "test_support.h"

using namespace gorv;
using namespace gorv::gfx;

namespace {

// SetUp asserts this file exists, so every test stops at once on a system without the font rather
// than failing on each load.
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// BLUE is the screen's fill in SetUp, so comparing against it with at() or inkOf() shows exactly
// which pixels were drawn.
constexpr Pixel BLUE = rgba(0, 0, 255, 255);
constexpr Pixel RED = rgba(255, 0, 0, 255);
constexpr Pixel WHITE = rgba(255, 255, 255, 255);
constexpr Pixel BLACK = rgba(0, 0, 0, 255);

// Members are built in declaration order, so fail exists before images and both exist before text;
// reordering them would hand the constructors unbuilt objects.
struct TextTest : ::testing::Test {
  Failures fail;
  Images images{fail};
  Text text{fail, images};
  std::vector<int> codes;
  int screen = -1;

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(DEJAVU)) << "tests need the fonts-dejavu-core package";
    // Every raised code is appended to `codes`, so a test can compare the exact sequence of
    // errors; the hook's second argument is ignored.
    fail.hook = [this](int code, int) { codes.push_back(code); };
    screen = images.create(64, 32, BLUE);
    text.setTarget(screen);
  }
  // No bounds check here: callers keep x and y inside the current screen image.
  Pixel at(int x, int y) { return images.peek(screen)->row(y)[x]; }
  // Pixels of the screen that differ from `background`, as a bounding box.
  struct Box {
    // The starting values mark an empty box: count 0 and right below left. One differing pixel at
    // (3,5) turns it into left 3, top 5, right 3, bottom 5, count 1.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
  };
  Box inkOf(Pixel background) {
    Box b;
    const Image* i = images.peek(screen);
    for (int y = 0; y < i->height; ++y)
      for (int x = 0; x < i->width; ++x)
        if (i->row(y)[x] != background) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
          ++b.count;
        }
    return b;
  }
  // The text must be pointed at the new image, because a freed target makes printing and drawing
  // raise 258 (see the dead-target test).
  void bigScreen(int w, int h, Pixel fill) {
    images.free(screen);
    screen = images.create(w, h, fill);
    text.setTarget(screen);
  }
};

}  // namespace

// Three outcomes are checked. A usable load returns a handle of at least FONT_FIRST_LOADED with no
// error. A size of zero or below, or a bad style list, returns 0 and raises 5. A size above 2048
// or a path that is no font returns -1 silently. Style words are comma-separated, any case, blanks
// around them ignored, and an all-blank list is fine. Repeated words, unknown words, a space in
// place of a comma or an empty item raise 5.
TEST_F(TextTest, FontLoadingRules) {
  test::TempDir dir;
  test::writeFile(dir / "junk.ttf", "not a font at all, just bytes");
  test::writeFile(dir / "empty.ttf", "");
  const std::string junk = dir / "junk.ttf", empty = dir / "empty.ttf", missing = dir / "missing.ttf";
  enum Want { HANDLE, ZERO_ERROR_5, MINUS_ONE };
  struct Case {
    std::string path;
    int size;
    std::string style;
    Want want;
  } cases[] = {
      {DEJAVU, 20, "", HANDLE},
      {DEJAVU, 1, "", HANDLE},
      {DEJAVU, 2048, "", HANDLE},
      {DEJAVU, 2049, "", MINUS_ONE},
      {DEJAVU, INT_MAX, "", MINUS_ONE},
      {DEJAVU, 0, "", ZERO_ERROR_5},
      {DEJAVU, -4, "", ZERO_ERROR_5},
      {DEJAVU, 16, "bold, italic", HANDLE},
      {DEJAVU, 16, " Underline ,DONTBLEND,monospace, UNICODE", HANDLE},
      {DEJAVU, 16, "BOLD,ITALIC,UNDERLINE,DONTBLEND,MONOSPACE,UNICODE", HANDLE},
      {DEJAVU, 16, "   ", HANDLE},
      {DEJAVU, 16, "BOLD,BOLD", ZERO_ERROR_5},
      {DEJAVU, 16, "bold, Bold", ZERO_ERROR_5},
      {DEJAVU, 16, "HEAVY", ZERO_ERROR_5},
      {DEJAVU, 16, "BOLD ITALIC", ZERO_ERROR_5},
      {DEJAVU, 16, "BOLD,", ZERO_ERROR_5},
      {DEJAVU, 16, ",", ZERO_ERROR_5},
      {missing, 16, "", MINUS_ONE},
      {junk, 16, "", MINUS_ONE},
      {empty, 16, "", MINUS_ONE},
      {dir.str(), 16, "", MINUS_ONE},
      {"", 16, "", MINUS_ONE},
      {missing, 0, "", ZERO_ERROR_5},       // a bad argument is refused before the file is looked at
      {missing, 16, "SHINY", ZERO_ERROR_5},
      {missing, 3000, "", MINUS_ONE},
  };
  // The last three cases show the order of checks. Size 0 on a missing file still raises 5, so
  // arguments are checked before the file. Size 3000 gives the same silent -1 as the missing file.
  for (const Case& c : cases) {
    // Cleared per case so each expectation sees only the errors of this one load.
    codes.clear();
    const int handle = text.loadFont(c.path, c.size, c.style);
    const std::string what = c.path + " " + std::to_string(c.size) + " [" + c.style + "]";
    switch (c.want) {
      case HANDLE:
        EXPECT_GE(handle, FONT_FIRST_LOADED) << what;
        EXPECT_TRUE(codes.empty()) << what;
        break;
      case ZERO_ERROR_5:
        EXPECT_EQ(handle, 0) << what;
        EXPECT_EQ(codes, std::vector<int>{5}) << what;
        break;
      case MINUS_ONE:
        EXPECT_EQ(handle, -1) << what;
        EXPECT_TRUE(codes.empty()) << what;
        break;
    }
  }
}

// A FIFO, a link to /dev/zero or a folder at a font's name is no font: the load fails at once
// and standard error names it once.
TEST_F(TextTest, WhatIsNotARegularFileIsNoFontAndIsNamed) {
  test::TempDir dir;
  // Each path is loaded twice, yet exactly one line must reach standard error, so the message
  // appears once per path. No error code is raised for any of them.
  for (const std::string& path : test::unreadableNames(dir, ".ttf")) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(text.loadFont(path, 16, ""), -1) << path;
    EXPECT_EQ(text.loadFont(path, 16, ""), -1) << path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gorv: " + shownPath(path) + ": not a regular file, taken as missing\n");
  }
  EXPECT_TRUE(codes.empty());
}

TEST_F(TextTest, SelectingAndFreeingFonts) {
  // With nothing selected the 16-pixel built-in font is current.
  EXPECT_EQ(text.font(), FONT_BUILTIN_16);
  const int a = text.loadFont(DEJAVU, 20, "");
  const int b = text.loadFont(DEJAVU, 12, "BOLD");
  ASSERT_GE(a, FONT_FIRST_LOADED);
  ASSERT_NE(a, b);

  // Each bad handle raises 258, including 0, small numbers and a handle never issued. Reselecting
  // `a` first proves the failed select left it in place.
  for (int bad : {-1, 0, 1, 9, 17, b + 1000}) {
    codes.clear();
    text.selectFont(a);
    text.selectFont(bad);
    EXPECT_EQ(codes, std::vector<int>{258}) << bad;
    EXPECT_EQ(text.font(), a) << "a failed select keeps the font";
  }
  // A loaded font's height is the pixel size it was loaded at.
  EXPECT_EQ(text.fontHeight(), 20);

  // The selected font cannot be freed; another can, once.
  codes.clear();
  // Freeing the selected font raises 5, not 258, and keeps it selected.
  text.freeFont(a);
  EXPECT_EQ(codes, std::vector<int>{5});
  EXPECT_EQ(text.font(), a);
  text.selectFont(FONT_BUILTIN_8);
  EXPECT_EQ(text.fontHeight(), 8);
  codes.clear();
  text.freeFont(a);
  text.freeFont(b);
  EXPECT_TRUE(codes.empty());
  // A second free of `a`, handles -1 and 0, and both built-in fonts each raise 258, giving the
  // five codes checked below.
  text.freeFont(a);
  text.freeFont(-1);
  text.freeFont(0);
  text.freeFont(FONT_BUILTIN_8);
  text.freeFont(FONT_BUILTIN_16);
  EXPECT_EQ(codes, std::vector<int>(5, 258));
  // `a` is freed by now, so this select fails and the 8-pixel font stays current.
  text.selectFont(a);
  EXPECT_EQ(text.font(), FONT_BUILTIN_8);
}

// A built-in cell is 8 pixels wide and 8 or 16 tall. Each glyph row is one byte whose leftmost
// pixel is bit 0x80. At x = 7 the column is 2 and the mask is 0x80 >> 2 = 0x20. Pixels outside the
// cell must stay BLUE. The blank cases (space, 1, 0x85) show that the background is filled even
// where a glyph has no ink.
TEST_F(TextTest, BuiltinCellsFillTheBackgroundThenTheGlyph) {
  struct Case {
    int font;
    unsigned char c;
    bool hasInk;
  } cases[] = {{FONT_BUILTIN_8, 'A', true},    {FONT_BUILTIN_16, 'A', true},  {FONT_BUILTIN_8, 'g', true},
               {FONT_BUILTIN_16, '~', true},   {FONT_BUILTIN_16, 0xC9, true}, {FONT_BUILTIN_8, 0xFF, true},
               {FONT_BUILTIN_16, ' ', false},  {FONT_BUILTIN_8, 1, false},    {FONT_BUILTIN_16, 0x85, false}};
  for (const Case& c : cases) {
    bigScreen(24, 24, BLUE);
    text.selectFont(c.font);
    text.setColours(WHITE, RED);
    text.drawAt(5, 3, std::string(1, char(c.c)));
    const int h = c.font == FONT_BUILTIN_8 ? 8 : 16;
    // The tables are indexed by the unsigned byte, so codes above 127 such as 0xC9 and 0xFF have
    // their own rows.
    const uint8_t* rows = h == 8 ? builtin::font8[c.c] : builtin::font16[c.c];
    int ink = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        Pixel want = BLUE;
        if (x >= 5 && x < 13 && y >= 3 && y < 3 + h) {
          const bool bit = rows[y - 3] & (0x80 >> (x - 5));
          want = bit ? WHITE : RED;
          ink += bit;
        }
        ASSERT_EQ(at(x, y), want) << "font " << c.font << " char " << int(c.c) << " at " << x << "," << y;
      }
    EXPECT_EQ(ink > 0, c.hasInk) << int(c.c);
  }
  text.selectFont(FONT_BUILTIN_16);
  // Built-in widths are 8 pixels per character whatever the height: 5 × 8 = 40.
  EXPECT_EQ(text.textWidth("hello"), 40);
  EXPECT_EQ(text.textWidth(""), 0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TextTest, BothColoursBlendByTheirAlpha) {
  text.selectFont(FONT_BUILTIN_8);
  // Background alpha 0: what lies below stays; only the glyph's pixels change.
  text.setColours(WHITE, rgba(0, 255, 0, 0));
  text.drawAt(0, 0, "H");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(at(x, y), (builtin::font8[size_t('H')][y] & (0x80 >> x)) ? WHITE : BLUE) << x << "," << y;

  // Half-transparent background over blue, half-transparent text over that.
  text.setColours(rgba(255, 255, 255, 128), rgba(255, 0, 0, 128));
  text.drawAt(8, 0, "H");
  // Red at alpha 128 over opaque blue gives red 255×128/255 = 128 and blue 255×127/255 = 127.
  const Pixel cellBg = rgba(128, 0, 127, 255);
  // Over (128,0,127): red 128 + 127×128/255 ≈ 192, green 255×128/255 ≈ 128, blue 127 + 128×128/255
  // ≈ 191.
  const Pixel glyph = rgba(192, 128, 191, 255);  // white at 128 over the blended cell
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(at(8 + x, y), (builtin::font8[size_t('H')][y] & (0x80 >> x)) ? glyph : cellBg) << x << "," << y;

  // Fully transparent text over an opaque background: just the cell.
  text.setColours(rgba(255, 255, 255, 0), BLACK);
  // With alpha 0 the glyph adds nothing, so the whole cell is the opaque background.
  text.drawAt(16, 0, "H");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(at(16 + x, y), BLACK);
}

TEST_F(TextTest, FreeTypeLineIsThePixelSizeAndGlyphsStayInIt) {
  bigScreen(200, 80, BLUE);
  const int font = text.loadFont(DEJAVU, 30, "");
  ASSERT_GE(font, FONT_FIRST_LOADED);
  text.selectFont(font);
  EXPECT_EQ(text.fontHeight(), 30);

  // Only the cells: width textWidth, height the size, at the point given.
  text.setColours(rgba(0, 0, 0, 0), RED);
  text.drawAt(10, 20, "Hgj");
  Box cells = inkOf(BLUE);
  EXPECT_EQ(cells.left, 10);
  EXPECT_EQ(cells.top, 20);
  EXPECT_EQ(cells.right, 10 + text.textWidth("Hgj") - 1);
  EXPECT_EQ(cells.bottom, 20 + 30 - 1);
  EXPECT_EQ(cells.count, text.textWidth("Hgj") * 30);

  // The ink of a tall letter and a descender spans nearly the whole line and stays inside it.
  bigScreen(200, 80, BLACK);
  text.setColours(WHITE, rgba(0, 0, 0, 0));
  text.drawAt(10, 20, "Hg");
  // The ink top lies within 8 pixels of the line top, and the bottom lies in rows 45 to 49, so the
  // descender of g ends inside the 30-pixel line.
  Box ink = inkOf(BLACK);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.top, 20 + 8);
  EXPECT_LE(ink.bottom, 20 + 29);
  EXPECT_GE(ink.bottom, 20 + 25);

  // Anti-aliased: some ink pixels lie between the two colours.
  int between = 0;
  // Counting pixels that are neither colour shows smoothing; a font loaded with DONTBLEND gives
  // none (see below).
  for (Pixel p : images.peek(screen)->pixels) between += p != BLACK && p != WHITE;
  EXPECT_GT(between, 0);
}

TEST_F(TextTest, StyleWordsChangeTheGlyphs) {
  bigScreen(300, 60, BLACK);
  // Each call repaints the screen black and loads a fresh 32-pixel font in the given style. It
  // draws at (4,4) and returns a copy of the pixels. The fonts are never freed.
  auto render = [&](const std::string& style, const std::string& s) {
    std::fill(images.get(screen)->pixels.begin(), images.get(screen)->pixels.end(), BLACK);
    const int f = text.loadFont(DEJAVU, 32, style);
    EXPECT_GE(f, FONT_FIRST_LOADED) << style;
    text.selectFont(f);
    text.setColours(WHITE, rgba(0, 0, 0, 0));
    text.drawAt(4, 4, s);
    return images.peek(screen)->pixels;
  };
  auto inkCount = [](const std::vector<Pixel>& px) {
    int n = 0;
    for (Pixel p : px) n += p != BLACK;
    return n;
  };
  const auto plain = render("", "Illum");
  const int plainWidth = text.textWidth("Illum");

  const auto bold = render("BOLD", "Illum");
  // Integer arithmetic: bold must have more than 110% of plain's ink, for example above 1100
  // pixels if plain has 1000.
  EXPECT_GT(inkCount(bold), inkCount(plain) * 11 / 10);
  EXPECT_GE(text.textWidth("Illum"), plainWidth);

  const auto italic = render("ITALIC", "Illum");
  EXPECT_NE(italic, plain);

  const auto sharp = render("DONTBLEND", "Illum");
  for (Pixel p : sharp) ASSERT_TRUE(p == BLACK || p == WHITE);

  // Under MONOSPACE every advance equals that of "W", and columns() is the image width divided by
  // that advance.
  render("MONOSPACE", "i");
  EXPECT_EQ(text.textWidth("i"), text.textWidth("W"));
  EXPECT_EQ(text.textWidth("iiii"), 4 * text.textWidth("W"));
  EXPECT_EQ(text.columns(), 300 / text.textWidth("W"));

  // An underlined blank draws a full-width bar below the baseline and nothing else.
  const auto under = render("UNDERLINE", "  ");
  const Image* i = images.peek(screen);
  const int width = text.textWidth("  ");
  int barRows = 0;
  for (int y = 0; y < i->height; ++y) {
    int lit = 0;
    // Pixels are stored row by row, so (x,y) sits at y × width + x. The size_t casts keep the
    // product from overflowing int.
    for (int x = 0; x < i->width; ++x) lit += under[size_t(y) * size_t(i->width) + size_t(x)] != BLACK;
    if (lit == 0) continue;
    EXPECT_EQ(lit, width) << "row " << y;
    // The line starts at y = 4 and is 32 tall, so each bar row must lie in rows 21 to 35, below
    // its middle.
    EXPECT_GT(y, 4 + 32 / 2);
    EXPECT_LT(y, 4 + 32);
    ++barRows;
  }
  EXPECT_GE(barRows, 1);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TextTest, BytesAreLatin1CodePoints) {
  bigScreen(100, 50, BLACK);
  const int f = text.loadFont(DEJAVU, 32, "");
  text.selectFont(f);
  text.setColours(WHITE, rgba(0, 0, 0, 0));
  text.drawAt(4, 4, "e");
  const Box plain = inkOf(BLACK);
  std::fill(images.get(screen)->pixels.begin(), images.get(screen)->pixels.end(), BLACK);
  // The byte 0xE9 is drawn as the code point U+00E9: its accent raises the top by more than 3
  // pixels while the bottom stays on the baseline of e.
  text.drawAt(4, 4, "\xE9");  // e with acute accent
  const Box accented = inkOf(BLACK);
  EXPECT_LT(accented.top, plain.top - 3);
  EXPECT_EQ(accented.bottom, plain.bottom);
}

TEST_F(TextTest, PrintMovesTheCursorScrollsAndTellsTheObserver) {
  // 64 x 32 with the 8-pixel font: 4 rows of 8 columns.
  std::string seen;
  // print reports each written segment and then each line break as a separate "\n" call.
  text.printed = [&](const std::string& s) { seen += "[" + s + "]"; };
  text.selectFont(FONT_BUILTIN_8);
  text.setColours(WHITE, BLACK);
  // Rows are the height over the font height (32/8 = 4, 32/16 = 2). Columns are the width over the
  // 8-pixel advance (64/8 = 8).
  EXPECT_EQ(text.rows(), 4);
  EXPECT_EQ(text.columns(), 8);
  text.selectFont(FONT_BUILTIN_16);
  EXPECT_EQ(text.rows(), 2);
  EXPECT_EQ(text.columns(), 8);
  text.selectFont(FONT_BUILTIN_8);

  text.print("AB");
  EXPECT_EQ(seen, "[AB][\n]");
  EXPECT_EQ(text.cursorRow(), 2);
  EXPECT_EQ(text.cursorColumn(), 1);
  text.print("C", false);
  EXPECT_EQ(text.cursorRow(), 2);
  EXPECT_EQ(text.cursorColumn(), 2);
  text.print("D");
  EXPECT_EQ(seen, "[AB][\n][C][D][\n]");
  // Row 1 holds "AB", row 2 "CD".
  auto cellIs = [&](int row, int col, unsigned char c) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const Pixel want = (builtin::font8[c][y] & (0x80 >> x)) ? WHITE : BLACK;
        if (at((col - 1) * 8 + x, (row - 1) * 8 + y) != want) return false;
      }
    return true;
  };
  EXPECT_TRUE(cellIs(1, 1, 'A'));
  EXPECT_TRUE(cellIs(1, 2, 'B'));
  EXPECT_TRUE(cellIs(2, 1, 'C'));
  EXPECT_TRUE(cellIs(2, 2, 'D'));

  // By now rows 1 to 3 hold AB, CD and E, with the cursor on row 4. F's newline scrolls the image
  // up one row, so CD moves to row 1 and the cursor stays on row 4.
  text.print("E");
  text.print("F");  // the newline after F passes the bottom: everything moves up one row
  EXPECT_EQ(text.cursorRow(), 4);
  EXPECT_TRUE(cellIs(1, 1, 'C'));
  EXPECT_TRUE(cellIs(2, 1, 'E'));
  EXPECT_TRUE(cellIs(3, 1, 'F'));
  for (int y = 24; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(at(x, y), BLACK) << "new bottom row in the background colour";

  // A text that reaches past the right edge continues on the next row.
  seen.clear();
  // X and Y fill columns 7 and 8, and Z wraps. That wrap from row 4 scrolls once more, so X and Y
  // end on row 3 and Z on row 4.
  text.locate(4, 7);
  text.print("XYZ", false);
  EXPECT_EQ(seen, "[XY][\n][Z]");
  EXPECT_TRUE(cellIs(3, 7, 'X'));
  EXPECT_TRUE(cellIs(3, 8, 'Y'));
  EXPECT_TRUE(cellIs(4, 1, 'Z'));
  EXPECT_EQ(text.cursorRow(), 4);
  EXPECT_EQ(text.cursorColumn(), 2);

  // Exactly a full row: no empty row in between.
  seen.clear();
  // Eight characters fill the row exactly, and only the explicit newline moves on, so the cursor
  // lands on row 2 and not row 3.
  text.locate(1, 1);
  text.print("12345678");
  EXPECT_EQ(seen, "[12345678][\n]");
  EXPECT_EQ(text.cursorRow(), 2);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TextTest, LocateIsOneBasedAndChecked) {
  text.selectFont(FONT_BUILTIN_8);
  text.setColours(WHITE, BLACK);
  text.locate(3, 5);
  EXPECT_EQ(text.cursorRow(), 3);
  EXPECT_EQ(text.cursorColumn(), 5);
  text.print("Q", false);
  // Row 3, column 5 starts at pixel (32,16). (34,19) lies inside that cell, and (31,19) is the
  // last pixel of column 4, which must stay untouched.
  EXPECT_NE(at(4 * 8 + 2, 2 * 8 + 3), BLUE);  // the cell at row 3, column 5
  EXPECT_EQ(at(3 * 8 + 7, 2 * 8 + 3), BLUE);
  // Row 0 or column 0, row 5 or column 9 (past the 4×8 grid), negatives and INT_MAX each raise 5.
  // The cursor stays at 3,6, just after the Q.
  for (auto [row, col] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {5, 1}, {1, 9}, {-1, -1}, {INT_MAX, 1}}) {
    codes.clear();
    text.locate(row, col);
    EXPECT_EQ(codes, std::vector<int>{5}) << row << "," << col;
    EXPECT_EQ(text.cursorRow(), 3);
    EXPECT_EQ(text.cursorColumn(), 6);
  }
  text.locate(4, 8);
  EXPECT_EQ(text.cursorRow(), 4);
  EXPECT_EQ(text.cursorColumn(), 8);
}

TEST_F(TextTest, ClearFillsWithTheBackgroundAndHomesTheCursor) {
  text.selectFont(FONT_BUILTIN_8);
  text.locate(3, 3);
  text.setColours(WHITE, rgba(10, 20, 30, 0));
  text.clear();
  // Clearing writes the background as it is, alpha 0 included, instead of blending it over the
  // blue.
  for (Pixel p : images.peek(screen)->pixels) ASSERT_EQ(p, rgba(10, 20, 30, 0));
  EXPECT_EQ(text.cursorRow(), 1);
  EXPECT_EQ(text.cursorColumn(), 1);
}

TEST_F(TextTest, ANewTargetStartsAtTheTopLeftAndADeadOneRaises258) {
  std::string seen;
  text.printed = [&](const std::string& s) { seen += s; };
  text.selectFont(FONT_BUILTIN_8);
  text.locate(3, 3);
  const int other = images.create(16, 16, BLUE);
  // A new target homes the cursor but keeps the selected font.
  text.setTarget(other);
  EXPECT_EQ(text.cursorRow(), 1);
  EXPECT_EQ(text.cursorColumn(), 1);
  EXPECT_EQ(text.font(), FONT_BUILTIN_8);

  images.free(other);
  const std::vector<Pixel> before = images.peek(screen)->pixels;
  codes.clear();
  // With the target freed, print, drawAt and clear each raise 258 once. The observer is never
  // called and the old screen is left as it was.
  text.print("lost");
  text.drawAt(0, 0, "lost");
  text.clear();
  EXPECT_EQ(codes, (std::vector<int>{258, 258, 258}));
  EXPECT_EQ(seen, "");
  EXPECT_EQ(text.rows(), 0);
  EXPECT_EQ(text.columns(), 0);
  EXPECT_EQ(images.peek(screen)->pixels, before);
}

TEST_F(TextTest, DrawingFarOutsideTheImageIsSafe) {
  const int f = text.loadFont(DEJAVU, 40, "UNDERLINE,ITALIC");
  for (int font : {FONT_BUILTIN_8, FONT_BUILTIN_16, f}) {
    text.selectFont(font);
    text.setColours(WHITE, RED);
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX - 3, 0}, {-30, -30}}) {
      // Every font must return from these extreme positions without raising any code. The string
      // mixes a high byte and a control byte with plain letters.
      text.drawAt(x, y, "Wide text \xFF\x01");
    }
  }
  EXPECT_TRUE(codes.empty());
}

// A font whose line is one font unit tall (ascender 1, descender 0: tests/fixtures/fonts/
// one-unit-line.ttf, a subset of DejaVu Sans Mono with those two values) scales every glyph a
// thousandfold to fill the line: at 12 pixels a "0" would be some 15,000 pixels tall, and
// rendering one took hundreds of megabytes (seconds in a fuzzing build). Such glyphs keep their
// advance and draw nothing.
TEST_F(TextTest, GlyphsFarBeyondTheirLineDrawNothing) {
  const int odd = text.loadFont(GORV_FIXTURES "/fonts/one-unit-line.ttf", 12, "BOLD");
  const int usual = text.loadFont(DEJAVU, 12, "BOLD");
  ASSERT_GE(odd, FONT_FIRST_LOADED);
  ASSERT_GE(usual, FONT_FIRST_LOADED);
  text.setColours(WHITE, rgba(0, 0, 0, 0));
  text.selectFont(odd);
  EXPECT_EQ(text.fontHeight(), 12);
  // Peak virtual memory is in kilobytes, so the limit below is 64 × 1024 KB, that is 64 MiB of
  // growth.
  const long before = test::peakVirtualKb();
  // The advance still reflects the huge scale, over 1000 pixels for one "0", yet drawing must
  // leave every pixel blue.
  EXPECT_GT(text.textWidth("0"), 1000);
  text.drawAt(0, 0, "0W_i");
  EXPECT_LT(test::peakVirtualKb() - before, 64 * 1024);
  EXPECT_EQ(inkOf(BLUE).count, 0);
  // The same text in a font with a usual line draws.
  text.selectFont(usual);
  text.drawAt(0, 0, "0W_i");
  EXPECT_GT(inkOf(BLUE).count, 0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TextTest, PixelCursorCanBeReadAndPutBack) {
  const int f = text.loadFont(DEJAVU, 14, "");
  text.selectFont(f);
  text.setColours(WHITE, BLACK);
  text.locate(2, 1);
  text.print("ab", false);
  // Right after "ab" on row 2, x is its width and y is (2 − 1) × 14, the top of that row in
  // pixels.
  const int x = text.cursorX(), y = text.cursorY();
  EXPECT_EQ(x, text.textWidth("ab"));
  EXPECT_EQ(y, 14);
  text.print("cd", false);
  // Putting the saved pixel position back makes the next print continue from there, so "e" ends
  // one advance further.
  text.setCursorPixels(x, y);
  EXPECT_EQ(text.cursorX(), x);
  EXPECT_EQ(text.cursorY(), y);
  text.print("e", false);
  EXPECT_EQ(text.cursorX(), x + text.textWidth("e"));
  text.setCursorPixels(-5, -9);  // never above or left of the image
  EXPECT_EQ(text.cursorX(), 0);
  EXPECT_EQ(text.cursorY(), 0);
}
