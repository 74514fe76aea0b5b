// The screen, the interface images, the loading bar and the fonts through the headless
// platform: what reaches the window (through a recording device), what lands on the screen
// image (read back pixel by pixel) and what the log says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "display/devlogo.h"
#include "display/display.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "engine_harness.h"
#include "forwarding_device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

// The headless device with the window calls that it does not keep (title, pointer) recorded.
// The inner device is made on attach, when the platform's failure reporting exists.
class RecordingDevice : public ForwardingDevice {
 public:
  std::string title = "(never set)";
  bool pointerShown = true;
  std::vector<bool> fullscreenCalls;

  void setTitle(const std::string& t) override { title = t; ForwardingDevice::setTitle(t); }
  void setFullscreen(bool on) override {
    fullscreenCalls.push_back(on);
    ForwardingDevice::setFullscreen(on);
  }
  void showPointer(bool show) override { pointerShown = show; ForwardingDevice::showPointer(show); }
};

constexpr gfx::Pixel BLACK = gfx::rgba(0, 0, 0, 255);

// The sixteen interface images in load order: the handle, the metadata item naming the file.
struct Row {
  const char* name;
  float DisplayState::*handle;
  std::string Metadata::*file;
};
const std::array<Row, 16> kRows = {{
    {"SCRIPTIMAGE", &DisplayState::SCRIPTIMAGE, &Metadata::SCRIPTIMAGE},
    {"POCKETHUD", &DisplayState::POCKETHUD, &Metadata::POCKETHUDIMAGE},
    {"POCKETARROWR", &DisplayState::POCKETARROWR, &Metadata::POCKETARROWRIGHT},
    {"POCKETARROWL", &DisplayState::POCKETARROWL, &Metadata::POCKETARROWLEFT},
    {"POCKETARROWRS", &DisplayState::POCKETARROWRS, &Metadata::POCKETARROWSELECTRIGHT},
    {"POCKETARROWLS", &DisplayState::POCKETARROWLS, &Metadata::POCKETARROWSELECTLEFT},
    {"POCKETBANNER", &DisplayState::POCKETBANNER, &Metadata::POCKETBANNER},
    {"TEXTBANNER", &DisplayState::TEXTBANNER, &Metadata::TEXTBANNER},
    {"POCKETSELECT", &DisplayState::POCKETSELECT, &Metadata::POCKETSELECT},
    {"POCKETARROWLU", &DisplayState::POCKETARROWLU, &Metadata::POCKETARROWUNAVAILABLELEFT},
    {"POCKETARROWRU", &DisplayState::POCKETARROWRU, &Metadata::POCKETARROWUNAVAILABLERIGHT},
    {"LOADICON", &DisplayState::LOADICON, &Metadata::LOADICON},
    {"TORCHEFFECT", &DisplayState::TORCHEFFECT, &Metadata::TORCHEFFECTFILE},
    {"LOADBAR", &DisplayState::LOADBAR, &Metadata::LOADBAR},
    {"DEVLOGO", &DisplayState::DEVLOGO, &Metadata::DEVLOGO},
    {"TEXTBANNERNAME", &DisplayState::TEXTBANNERNAME, &Metadata::TEXTBANNERNAME},
}};

// Each image's own solid colour, so a handle can be traced to its file.
gfx::Pixel colourOf(size_t row) { return gfx::rgba(int(10 + 15 * row), int(250 - 15 * row), int(7 * row), 255); }

const std::string kFonts = GORV_SOURCE_DIR "/demo/fonts/";

class DisplayTest : public EngineTest {
 protected:
  // An engine over the recording device, the game's folders in the temporary folder.
  void begin(const std::string& input = "1 key space\n") {
    start(input);  // the environment, the log
    engine.reset();
    platform.reset();
    auto device = std::make_unique<RecordingDevice>();
    window = device.get();
    platform = std::make_unique<Platform>(std::move(device));
    engine = std::make_unique<Engine>(*platform);
    platform->text.printed = [this](const std::string& s) { printedText += s; };
    ARMERRORMANAGER(e());
    e().boot.CONSOLELOG = logPath();
    e().meta.CONSOLELOGGING = 1;
    e().meta.TITLE = "Display Fixture";
    e().meta.RESX = 320;
    e().meta.RESY = 180;
    e().meta.UILOC = dir / "ui/";
    e().meta.FLOC = dir / "fonts/";
    e().meta.LOADICONRESX = 16;
    e().meta.LOADICONRESY = 16;
    for (size_t k = 0; k < kRows.size(); ++k) e().meta.*kRows[k].file = "img" + std::to_string(k + 1);
    e().display.SCREENMODE = 2;
    clearLog();  // the folder outlives an engine made again within a test
  }

  // Writes the sixteen files, each 4 x 4 in its own colour (or `colours` by row).
  void writeImages(const std::map<size_t, gfx::Pixel>& colours = {}) {
    fs::create_directories(dir / "ui");
    for (size_t k = 0; k < kRows.size(); ++k) {
      gfx::Image img;
      img.width = img.height = 4;
      img.pixels.assign(16, colours.count(k) ? colours.at(k) : colourOf(k));
      ASSERT_TRUE(gfx::savePng(img, uiFile(k)));
    }
  }
  std::string uiFile(size_t row) const { return e_const().meta.UILOC + e_const().meta.*kRows[row].file + ".png"; }
  const Engine& e_const() const { return *engine; }

  int handle(size_t row) { return platformInt(e().display.*kRows[row].handle); }

  const gfx::Image& screen() { return *platform->images.peek(platform->screen()); }
  gfx::Pixel pixel(int x, int y) { return screen().row(y)[x]; }

  RecordingDevice* window = nullptr;
};

// ---- SETSCREENMODE --------------------------------------------------------------------------

TEST_F(DisplayTest, ScreenModeSetsTitleScreenWindowModeAndPointer) {
  struct Case {
    float mode, devmode;
    bool startFullscreen;
    bool wantFullscreen, wantPointer;
    std::vector<bool> calls;
    std::string logged;
  };
  const Case cases[] = {
      {2, 0, true, false, false, {false}, ev("SCREEN MODE SET:", "windowed", " 2 ")},
      {1, 0, false, true, false, {true}, ev("SCREEN MODE SET:", "fullscreen", " 1 ")},
      {1, 1, false, true, true, {true}, ev("SCREEN MODE SET:", "fullscreen", " 1 ")},
      // Any other mode leaves the window as it was; any developer mode but 0 keeps the pointer.
      {3, 2, true, true, true, {}, ev("SCREEN MODE SET:", "", " 3 ")},
      {3, 0, false, false, false, {}, ev("SCREEN MODE SET:", "", " 3 ")},
      {0, 0, false, false, false, {}, ev("SCREEN MODE SET:", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " devmode " + std::to_string(c.devmode));
    begin();
    platform->setFullscreen(c.startFullscreen);
    window->fullscreenCalls.clear();
    e().display.SCREENMODE = c.mode;
    e().meta.DEVMODE = c.devmode;
    const int before = platform->screen();

    SETSCREENMODE(e());

    EXPECT_EQ(window->title, "Display Fixture");
    EXPECT_EQ(window->fullscreenCalls, c.calls);
    EXPECT_EQ(window->fullscreen(), c.wantFullscreen);
    EXPECT_EQ(window->pointerShown, c.wantPointer);
    // A fresh black screen of RESX x RESY that text and drawing go to.
    EXPECT_NE(platform->screen(), before);
    EXPECT_FALSE(platform->images.live(before)) << "the old screen is released";
    EXPECT_EQ(screen().width, 320);
    EXPECT_EQ(screen().height, 180);
    EXPECT_EQ(pixel(319, 179), BLACK);
    EXPECT_EQ(platform->text.target(), platform->screen());
    EXPECT_EQ(events(), (std::vector<std::string>{c.logged}));
    TearDown();
  }
}

TEST_F(DisplayTest, ScreenSizeRoundsTiesToEvenAndABadSizeKeepsTheOldScreen) {
  struct Case {
    float resx, resy;
    int width, height;
  };
  const Case cases[] = {{639.5f, 180, 640, 180}, {640.5f, 180, 640, 180}, {320.49f, 2.5f, 320, 2},
                        {1.5f, 3.5f, 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.resx) + " x " + std::to_string(c.resy));
    begin();
    e().meta.RESX = c.resx;
    e().meta.RESY = c.resy;
    SETSCREENMODE(e());
    EXPECT_EQ(screen().width, c.width);
    EXPECT_EQ(screen().height, c.height);
    TearDown();
  }

  // 0 (or 0.5, which rounds to it) is refused by the platform: error 5 at step 2, the default
  // text screen stays, and the mode is still applied and logged.
  begin();
  const int before = platform->screen();
  e().meta.RESX = 0.5f;
  e().display.SCREENMODE = 1;
  SETSCREENMODE(e());
  EXPECT_EQ(platform->screen(), before);
  EXPECT_EQ(screen().width, DEFAULT_SCREEN_WIDTH);
  EXPECT_TRUE(window->fullscreen());
  EXPECT_EQ(events(), (std::vector<std::string>{err(5, loc::step(loc::SETSCREENMODE, 2), "ILLEGAL FUNCTION CALL"),
                                              ev("SCREEN MODE SET:", "fullscreen", " 1 ")}));
}

// ---- LOADUIIMAGES / UNLOADUIIMAGES ----------------------------------------------------------

TEST_F(DisplayTest, InterfaceImagesLoadInOrderEachFromItsOwnFile) {
  begin();
  writeImages();
  SETSCREENMODE(e());
  clearLog();
  LOADUIIMAGES(e());

  // Fresh handles are handed out in rising order, so rising handles mean the load order.
  for (size_t k = 0; k < kRows.size(); ++k) {
    SCOPED_TRACE(kRows[k].name);
    ASSERT_TRUE(platform->images.live(handle(k)));
    if (k > 0) {
      EXPECT_GT(handle(k), handle(k - 1));
    }
    EXPECT_EQ(platform->images.peek(handle(k))->pixels[0], colourOf(k));
  }
  EXPECT_EQ(events(), (std::vector<std::string>{ev("UI ITEMS LOADED", "")}));

  clearLog();
  UNLOADUIIMAGES(e());
  for (size_t k = 0; k < kRows.size(); ++k) EXPECT_FALSE(platform->images.live(handle(k))) << kRows[k].name;
  EXPECT_GT(handle(0), 0) << "the handle variables keep their values";
  EXPECT_EQ(events(), (std::vector<std::string>{ev("UI ITEMS UNLOADED", "")}));

  // Freed and loaded again (the prompt's reload), an edited file shows its new picture.
  const gfx::Pixel edited = gfx::rgba(1, 2, 3, 255);
  writeImages({{7, edited}});
  LOADUIIMAGES(e());
  EXPECT_EQ(platform->images.peek(handle(7))->pixels[0], edited);
  EXPECT_EQ(platform->images.peek(handle(8))->pixels[0], colourOf(8));
}

// The unload order, seen from inside: with one handle dead, the error it raises finds the
// images freed before it already gone and those freed after it still live.
TEST_F(DisplayTest, InterfaceImagesUnloadInOrderWithTheGreyedArrowsExchanged) {
  std::vector<size_t> order(kRows.size());
  for (size_t dead = 0; dead < kRows.size(); ++dead) {
    SCOPED_TRACE(kRows[dead].name);
    begin();
    writeImages();
    SETSCREENMODE(e());
    LOADUIIMAGES(e());
    platform->images.free(handle(dead));
    size_t freedBefore = 99;
    auto manager = platform->fail.hook;
    platform->fail.hook = [&](int code, int location) {
      freedBefore = 0;
      for (size_t k = 0; k < kRows.size(); ++k) freedBefore += k != dead && !platform->images.live(handle(k));
      manager(code, location);
    };
    clearLog();
    UNLOADUIIMAGES(e());
    EXPECT_EQ(events(), (std::vector<std::string>{err(258, loc::step(loc::UNLOADUIIMAGES, 1), "INVALID HANDLE"),
                                                ev("UI ITEMS UNLOADED", "")}));
    ASSERT_LT(freedBefore, kRows.size());
    order[freedBefore] = dead;
    TearDown();
  }
  std::vector<std::string> names;
  for (size_t k : order) names.push_back(kRows[k].name);
  EXPECT_EQ(names, (std::vector<std::string>{"SCRIPTIMAGE", "POCKETHUD", "POCKETARROWR", "POCKETARROWL",
                                             "POCKETARROWRS", "POCKETARROWLS", "POCKETBANNER", "TEXTBANNER",
                                             "POCKETSELECT", "POCKETARROWRU", "POCKETARROWLU", "LOADICON",
                                             "TORCHEFFECT", "LOADBAR", "DEVLOGO", "TEXTBANNERNAME"}));
}

// A file that is missing or no image loads silently as -1; only drawing and freeing it are
// reported (258, recoverable), and everything else keeps working.
TEST_F(DisplayTest, MissingInterfaceImageIsReportedOnlyWhenDrawnOrFreed) {
  for (const char* damage : {"missing", "not a picture"}) {
    SCOPED_TRACE(damage);
    begin();
    writeImages();
    const size_t bar = 13;  // LOADBAR
    if (std::string(damage) == "missing") fs::remove(uiFile(bar));
    else writeFile(uiFile(bar), "GIF89a? no, just bytes");
    e().meta.RESX = 64;
    SETSCREENMODE(e());
    clearLog();

    LOADUIIMAGES(e());
    EXPECT_EQ(e().display.LOADBAR, -1);
    for (size_t k = 0; k < kRows.size(); ++k) {
      if (k == bar) continue;
      EXPECT_TRUE(platform->images.live(handle(k))) << kRows[k].name;
    }
    EXPECT_EQ(events(), (std::vector<std::string>{ev("UI ITEMS LOADED", "")}));

    clearLog();
    e().boot.loadingPercent = 50;
    DRAWLOADBAR(e());
    DRAWLOADBAR(e());
    EXPECT_EQ(pixel(1, 1), colourOf(11)) << "the icon is still drawn";
    EXPECT_EQ(pixel(30, 5), BLACK) << "no bar";
    UNLOADUIIMAGES(e());
    const std::string bad = err(258, loc::step(loc::DRAWLOADBAR, 4), "INVALID HANDLE");
    EXPECT_EQ(events(), (std::vector<std::string>{bad, bad, err(258, loc::step(loc::UNLOADUIIMAGES, 1), "INVALID HANDLE"),
                                                ev("UI ITEMS UNLOADED", "")}));
    TearDown();
  }
}

// ---- DRAWLOADBAR ----------------------------------------------------------------------------

// The screen read back after one bar: the icon from (1, 1) to (LOADICONRESX + 1, LOADICONRESY
// + 1), the bar from x = LOADICONRESX + 5 over loadingPercent % of the rest, its far edge on the
// nearest whole pixel (a half pixel to even), and nothing else touched.
TEST_F(DisplayTest, LoadingBarCoversExactlyItsShareOfTheScreen) {
  const gfx::Pixel ICON = gfx::rgba(255, 0, 0, 255), BAR = gfx::rgba(0, 255, 0, 255);
  struct Case {
    float percent;
    int lastBarX;  // the bar's rightmost pixel
  };
  // RESX 640, icon 32: the bar has 603 pixels to grow in from x = 37.
  const Case cases[] = {{50, 338},    // 37 + 301.5: the example's bar from 37 to 338.5
                        {25, 188},    // 37 + 150.75
                        {100, 639},   // its right edge is RESX, one past the screen
                        {10, 97}};    // 37 + 60.3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    begin();
    writeImages({{11, ICON}, {13, BAR}});
    e().meta.RESX = 640;
    e().meta.RESY = 48;
    e().meta.LOADICONRESX = 32;
    e().meta.LOADICONRESY = 32;
    SETSCREENMODE(e());
    LOADUIIMAGES(e());
    clearLog();

    e().boot.loadingPercent = c.percent;
    DRAWLOADBAR(e());
    EXPECT_EQ(e().boot.loadingPercent, c.percent) << "left as it was found";

    int wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 640; ++x) {
        gfx::Pixel want = BLACK;
        if (y >= 1 && y <= 33 && x >= 1 && x <= 33) want = ICON;
        if (y >= 1 && y <= 33 && x >= 37 && x <= c.lastBarX) want = BAR;
        if (pixel(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(events().empty()) << "the bar logs nothing";
    TearDown();
  }
}

// ---- Fonts ----------------------------------------------------------------------------------

class FontTest : public DisplayTest {
 protected:
  void game() {
    begin();
    writeImages();
    fs::create_directories(dir / "fonts");
    for (const char* f : {"DejaVuSansMono.ttf", "DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"})
      fs::copy_file(kFonts + f, dir / ("fonts/" + std::string(f)));
    SETSCREENMODE(e());
    LOADUIIMAGES(e());
    clearLog();
  }
  void fonts(const std::string& header, const std::string& normal, const std::string& small) {
    Metadata& m = e().meta;
    m.HEADERFONTNAME = header;
    m.HEADERFONTSIZE = 16;
    m.DEFAULTFONTNAME = normal;
    m.DEFAULTFONTSIZE = 12;
    m.SMALLFONTNAME = small;
    m.SMALLFONTSIZE = 7;
  }
  // The bar's rightmost pixel on the 320-wide screen with the 16-pixel icon, -1 for none.
  int barEnd() {
    int last = -1;
    for (int x = 21; x < 320; ++x)
      if (pixel(x, 5) == colourOf(13)) last = x;
    return last;
  }
};

TEST_F(FontTest, EmptyNamesUseTheBuiltInFont) {
  game();
  fonts("", "", "");
  e().boot.SETUPBOOT = 1;
  LOADFONTS(e());
  SETDEFAULTFONT(e());
  EXPECT_EQ(platform->text.font(), gfx::FONT_BUILTIN_8);
  EXPECT_EQ(e().display.FONTMODE, 2);
  UNLOADFONTS(e());
  EXPECT_EQ(platform->text.font(), gfx::FONT_BUILTIN_8);
  EXPECT_EQ(events(), (std::vector<std::string>{
                        ev("HEADER FONT NOT SELECTED:", "will use engine default"),
                        ev("DEFAULT FONT NOT SELECTED:", "will use engine default"),
                        ev("SMALL FONT NOT SELECTED:", "will use engine default"),
                        ev("DEFAULT FONT SET:", "engine default", " 8 "),
                        ev("HEADER FONT NOT SELECTED:", "no font to unload"),
                        ev("DEFAULT FONT NOT SELECTED:", "no font to unload"),
                        ev("SMALL FONT NOT SELECTED:", "no font to unload"),
                    }));
}

TEST_F(FontTest, FontFilesLoadWithTheirStylesAndUnloadAfterTheBuiltInFontIsSelected) {
  game();
  fonts("DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSans.ttf");
  e().meta.HEADERFONTSTYLE = "bold, italic";  // lower case, a comma and a blank: taken as BOLD, ITALIC
  e().meta.SMALLFONTSTYLE = "monospace";
  e().meta.DEFAULTFONTSIZE = 12.9f;  // its whole part is asked for
  e().boot.SETUPBOOT = 1;
  LOADFONTS(e());
  const DisplayState& d = e().display;
  for (int h : {d.HEADERFONT, d.DEFAULTFONT, d.SMALLFONT}) EXPECT_GE(h, gfx::FONT_FIRST_LOADED);
  EXPECT_EQ(e().display.FONTMODE, 0) << "nothing selected yet";

  SETDEFAULTFONT(e());
  EXPECT_EQ(platform->text.font(), d.DEFAULTFONT);
  EXPECT_EQ(platform->text.fontHeight(), 12);
  EXPECT_EQ(e().display.FONTMODE, 2);

  UNLOADFONTS(e());
  EXPECT_EQ(platform->text.font(), gfx::FONT_BUILTIN_8);
  EXPECT_EQ(e().display.FONTMODE, 2) << "kept";
  EXPECT_EQ(events(), (std::vector<std::string>{
                        ev("HEADER FONT LOADED:", "DejaVuSerif-Bold.ttfbold, italic", " 16 "),
                        ev("DEFAULT FONT LOADED:", "DejaVuSansMono.ttf", " 12.9 "),
                        ev("SMALL FONT LOADED:", "DejaVuSans.ttfmonospace", " 7 "),
                        ev("DEFAULT FONT SET:", "DejaVuSansMono.ttf", " 12.9 "),
                        ev("FONT UNLOADED:", "DejaVuSerif-Bold.ttf", " 16 "),
                        ev("FONT UNLOADED:", "DejaVuSansMono.ttf", " 12.9 "),
                        ev("FONT UNLOADED:", "DejaVuSans.ttf", " 7 "),
                    }));
  // Freed for good: a second unload finds no font behind any of the three handles.
  clearLog();
  UNLOADFONTS(e());
  const std::string bad = err(258, loc::step(loc::UNLOADFONTS, 2), "INVALID HANDLE");
  EXPECT_EQ(events(), (std::vector<std::string>{bad, bad, bad, ev("FONT UNLOADED:", "DejaVuSerif-Bold.ttf", " 16 "),
                                              ev("FONT UNLOADED:", "DejaVuSansMono.ttf", " 12.9 "),
                                              ev("FONT UNLOADED:", "DejaVuSans.ttf", " 7 ")}));
}

// During start-up every slot moves the bar 3 % on from wherever it stood, then it is set to 15;
// after start-up the loaded fonts are unloaded first and the bar is left alone.
TEST_F(FontTest, LoadingBarDuringStartUpAndUnloadFirstAfterIt) {
  game();
  fonts("DejaVuSerif-Bold.ttf", "", "DejaVuSans.ttf");
  e().boot.SETUPBOOT = 1;
  e().boot.loadingPercent = 20;
  LOADFONTS(e());
  EXPECT_EQ(e().boot.loadingPercent, 15);
  // The longest bar drawn was at 29 %: 21 + 299 x 0.29 = 107.71.
  EXPECT_EQ(barEnd(), 108);

  // After start-up: nothing is drawn, the percentage stays, the unload comes first.
  SETDEFAULTFONT(e());
  const int header = e().display.HEADERFONT;
  e().boot.SETUPBOOT = 0;
  e().boot.loadingPercent = 90;
  clearLog();
  LOADFONTS(e());
  EXPECT_EQ(e().boot.loadingPercent, 90);
  EXPECT_EQ(barEnd(), 108);
  EXPECT_FALSE(platform->text.font() == header);
  EXPECT_EQ(events(), (std::vector<std::string>{
                        ev("FONT UNLOADED:", "DejaVuSerif-Bold.ttf", " 16 "),
                        ev("DEFAULT FONT NOT SELECTED:", "no font to unload"),
                        ev("FONT UNLOADED:", "DejaVuSans.ttf", " 7 "),
                        ev("HEADER FONT LOADED:", "DejaVuSerif-Bold.ttf", " 16 "),
                        ev("DEFAULT FONT NOT SELECTED:", "will use engine default"),
                        ev("SMALL FONT LOADED:", "DejaVuSans.ttf", " 7 "),
                    }));
}

// A missing file loads as -1 without a word and is still logged as loaded; selecting it and
// freeing it are the recoverable 258. A bad size or style is the platform's error 5 at the load.
TEST_F(FontTest, FontsThatFailToLoad) {
  game();
  fonts("DejaVuSerif-Bold.ttf", "nothere.ttf", "DejaVuSans.ttf");
  e().meta.HEADERFONTSIZE = 0;
  e().meta.SMALLFONTSTYLE = "BOLD, SHINY";
  e().boot.SETUPBOOT = 1;
  const int before = platform->text.font();
  LOADFONTS(e());
  EXPECT_EQ(e().display.HEADERFONT, 0);
  EXPECT_EQ(e().display.DEFAULTFONT, -1);
  EXPECT_EQ(e().display.SMALLFONT, 0);
  SETDEFAULTFONT(e());
  EXPECT_EQ(platform->text.font(), before) << "the screen keeps its font";
  EXPECT_EQ(e().display.FONTMODE, 2);
  UNLOADFONTS(e());

  const std::string badSize = err(5, loc::step(loc::LOADFONTS, 22), "ILLEGAL FUNCTION CALL");
  const std::string badFree = err(258, loc::step(loc::UNLOADFONTS, 2), "INVALID HANDLE");
  EXPECT_EQ(events(), (std::vector<std::string>{
                        badSize,
                        ev("HEADER FONT LOADED:", "DejaVuSerif-Bold.ttf", ""),
                        ev("DEFAULT FONT LOADED:", "nothere.ttf", " 12 "),
                        badSize,
                        ev("SMALL FONT LOADED:", "DejaVuSans.ttfBOLD, SHINY", " 7 "),
                        err(258, loc::step(loc::SETDEFAULTFONT, 1), "INVALID HANDLE"),
                        ev("DEFAULT FONT SET:", "nothere.ttf", " 12 "),
                        badFree, badFree, badFree,
                        ev("FONT UNLOADED:", "DejaVuSerif-Bold.ttf", ""),
                        ev("FONT UNLOADED:", "nothere.ttf", " 12 "),
                        ev("FONT UNLOADED:", "DejaVuSans.ttf", " 7 "),
                    }));
}

// ---- MEASURECENTRETEXT ----------------------------------------------------------------------

TEST_F(DisplayTest, MeasureCentreTextEstimatesByCharacterCount) {
  struct Case {
    float fontmode;
    std::string font;
    float size;
    std::string text;
    float want;
  };
  const Case cases[] = {
      {2, "DejaVuSans.ttf", 20, "Options", 70},  // 7 characters of half the size
      {2, "", 20, "Options", 56},                // the built-in font: 8 a character
      {0, "DejaVuSans.ttf", 20, "Options", 0},   // no font selected yet
      {0, "", 20, "Options", 0},
      {2, "DejaVuSans.ttf", 7, "abc", 10.5f},
      {2, "DejaVuSans.ttf", 20, "", 0},
      {1, "", 20, "Options", 0},
  };
  begin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.font);
    e().display.FONTMODE = c.fontmode;
    e().meta.DEFAULTFONTNAME = c.font;
    e().meta.DEFAULTFONTSIZE = c.size;
    e().display.CENTRENO = 123;
    e().display.CENTRETEXT = c.text;
    MEASURECENTRETEXT(e());
    EXPECT_EQ(e().display.CENTRENO, c.want);
    EXPECT_EQ(e().display.CENTRETEXT, "");
  }
  EXPECT_TRUE(events().empty());
}

TEST(PlatformInt, NearestWithTiesToEvenAndAnyValueSafe) {
  struct Case {
    double v;
    int want;
  };
  const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {-0.5, 0},       {-1.5, -2},     {-2.5, -2},
                        {2.49, 2},  {2.51, 3},  {338.5, 338}, {639.5, 640},    {1e30, INT_MAX}, {-1e30, INT_MIN},
                        {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(platformInt(c.v), c.want) << c.v;
}

}  // namespace
}  // namespace gorv::test
