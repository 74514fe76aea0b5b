// An engine over the recording headless device with the pocket-screen fixture game
// (tests/fixtures/pockets-screen) in its program folder: the pocket screen's layout and images
// (solid colours), six catalogue entries filled in directly, the built-in 8-pixel font, the
// fades switched off so that only the screen itself takes virtual time.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/tables.h"
#include "engine_fades_harness.h"
#include "platform/files/numtext.h"
#include "platform/gfx/text.h"
#include "pockets/pockets.h"
#include "pockets/screen.h"

namespace gorv::test {

// Colours of the interface images and the texts.
constexpr gfx::Pixel HUD = gfx::rgba(40, 40, 40, 255);
// The arrow image in its usual, pressed and greyed-out forms; the pressed and greyed images are
// set below for both the left and the right arrow.
constexpr gfx::Pixel ARROW = gfx::rgba(0, 0, 200, 255), ARROWPRESSED = gfx::rgba(200, 0, 0, 255);
constexpr gfx::Pixel ARROWGREY = gfx::rgba(90, 90, 90, 255);
constexpr gfx::Pixel NAMEBANNER = gfx::rgba(0, 80, 0, 255);
constexpr gfx::Pixel SELECTFRAME = gfx::rgba(250, 250, 250, 255);
// Yellow: the red, green and alpha channels at 255, the same three channels game() sets for the
// default pocket text colour.
constexpr gfx::Pixel DEFAULTTEXT = gfx::rgba(255, 255, 0, 255);
constexpr gfx::Pixel SELECTTEXT = gfx::rgba(0, 255, 255, 255);

// The fixture's list, in order, with each item's image colour.
struct FixtureItem {
  // key goes into POCKETSHORT, name into POCKETNAME, look into POCKETDESCRIPTION, and colour
  // becomes a 32x32 solid image in POCKETSPRITE.
  const char* key;
  const char* name;
  const char* look;
  gfx::Pixel colour;
};
// Built once on first call; an item's place in this list, counted from 1, is its row in every
// pocket table.
inline const std::vector<FixtureItem>& fixtureItems() {
  static const std::vector<FixtureItem> items = {
      {"lantern", "Lantern", "A little brass lantern.", gfx::rgba(250, 200, 0, 255)},
      {"rope", "Rope", "A coil of tarred rope.", gfx::rgba(150, 100, 50, 255)},
      {"hook", "Hook", "A rusty iron hook.", gfx::rgba(120, 120, 160, 255)},
      {"chart", "Tide Chart", "[RUNSCRIPT] oldchart", gfx::rgba(230, 230, 200, 255)},
      {"currency", "Shells", "A handful of shells.", gfx::rgba(250, 150, 200, 255)},
      {"shell", "Conch", "A conch shell.", gfx::rgba(200, 60, 160, 255)},
  };
  return items;
}

// Call game() before any other helper: it starts the engine and fills in the state that shot(),
// effects() and screen() read.
class PocketScreenTest : public ScreenTest {
 protected:
  // `states`: the state of each of the six items, in list order.
  void game(const std::string& input, const std::vector<int>& states, float carry = -1) {
    // begin(input) comes first; the fixture is then copied into dir, and the settings below
    // overwrite whatever the engine holds.
    begin(input);
    copyTree(std::string(GORV_FIXTURES) + "/pockets-screen", dir.str());
    Engine& g = e();
    Metadata& m = g.meta;
    m.SCRIPTLOC = "scripts/";
    m.POCKETLOC = "pockets/";
    m.SFXLOC = "sfx/";
    m.DLOC = "data/";
    // Six pocket rows, one for each fixture item, so the rows 1 to 6 written below all exist.
    allocateWorld(g, {.objects = 2, .players = 2, .pockets = 6, .checkpoints = 8, .sfxs = 4});
    g.world.MAPDIR = "m1/";
    g.settings.SOUNDMODE = 2;
    g.sw.DISABLEFADE = 1;

    m.POCKETHUDRESX = 320;
    m.POCKETHUDRESY = 40;
    m.POCKETARROWRESX = 16;
    m.POCKETARROWRESY = 24;
    m.POCKETARROWRLOCX = 296;
    m.POCKETARROWRLOCY = 8;
    m.POCKETARROWLLOCX = 8;
    m.POCKETARROWLLOCY = 8;
    m.POCKETHUDANISPEED = 240;
    // The 32x32 item image covers x 144 to 175 and y 4 to 35; its centre, 144+16=160 and 4+16=20,
    // is the pixel itemAt() reads.
    m.POCKETSPRITEX = 144;
    m.POCKETSPRITEY = 4;
    m.POCKETSPRITERESX = 32;
    m.POCKETSPRITERESY = 32;
    m.POCKETBANNERRESX = 320;
    m.POCKETBANNERRESY = 16;
    // The 40x40 select frame at x 140 to 179 surrounds the item image with a 4-pixel border.
    m.POCKETSELECTX = 140;
    m.POCKETSELECTY = 0;
    m.POCKETSELECTRESX = 40;
    m.POCKETSELECTRESY = 40;
    m.LOOKACTION = "LOOK";
    m.LOOKX = 96;
    m.USEACTION = "Use";
    m.GIVEACTION = "GIVE";
    m.COMBINEACTION = "COMBINE";
    m.USEX = 192;
    m.GIVEX = 192;
    m.COMBINEX = 184;
    m.DEFAULTFONTSIZE = 8;
    m.LETPOCKETDEFAULTCOLOURR = 255;
    m.LETPOCKETDEFAULTCOLOURG = 255;
    m.LETPOCKETDEFAULTCOLOURA = 255;
    m.LETPOCKETSELECTCOLOURG = 255;
    m.LETPOCKETSELECTCOLOURB = 255;
    m.LETPOCKETSELECTCOLOURA = 255;
    // The text banner of the refusals and look texts.
    m.TEXTBANNERRESX = 320;
    m.TEXTBANNERRESY = 64;
    m.TEXTBANNERFACEY = 68;
    m.TEXTBANNERFACERESX = 48;
    m.TEXTBANNERFACERESY = 48;
    m.LETSPEECHCOLOURR = 255;
    m.LETSPEECHCOLOURA = 255;
    g.p.text.selectFont(gfx::FONT_BUILTIN_8);
    g.display.FONTMODE = 2;

    DisplayState& d = g.display;
    d.POCKETHUD = float(solid(8, 8, HUD));
    d.POCKETARROWR = d.POCKETARROWL = float(solid(4, 4, ARROW));
    d.POCKETARROWRS = d.POCKETARROWLS = float(solid(4, 4, ARROWPRESSED));
    d.POCKETARROWRU = d.POCKETARROWLU = float(solid(4, 4, ARROWGREY));
    d.POCKETBANNER = float(solid(8, 8, NAMEBANNER));
    d.POCKETSELECT = float(solid(8, 8, SELECTFRAME));
    d.TEXTBANNER = float(solid(8, 8, gfx::rgba(20, 30, 90, 255)));
    d.TEXTBANNERNAME = float(solid(8, 8, gfx::rgba(200, 120, 40, 255)));
    g.world.MPLAYERMODEL = "wren";
    g.world.MPFACE1 = g.world.MPFACE2 = float(solid(4, 4, WHITE));

    WorldTables& w = g.tables;
    const auto& items = fixtureItems();
    float carried = 0;
    // Rows are 1-based (n = k+1). A missing state counts as 0, and only state 1 counts as carried:
    // states {1,0,1} give carried = 2.
    for (size_t k = 0; k < items.size(); ++k) {
      const double n = double(k + 1);
      w.POCKETSHORT.set(g, n, items[k].key);
      w.POCKETNAME.set(g, n, items[k].name);
      w.POCKETDESCRIPTION.set(g, n, items[k].look);
      w.POCKETSPRITE.set(g, n, int16_t(solid(32, 32, items[k].colour)));
      const int state = k < states.size() ? states[k] : 0;
      w.POCKETITEM.set(g, n, int16_t(state));
      carried += state == 1 ? 1.0f : 0.0f;
    }
    g.script.POCKETNOS = float(items.size());
    // The default carry of -1 keeps the counted number; any value of 0 or more overrides it, which
    // lets a test set a count that differs from the states.
    g.pockets.POCKETCARRY = carry >= 0 ? carry : carried;
    // Removed so that effects() and said() count only what happens after set-up.
    std::filesystem::remove(logPath());
  }

  // The colour of the item image on the bar (or on the combine row) in a shot.
  static gfx::Pixel itemAt(const gfx::Image& img, int row = 0) { return img.row(20 + row)[160]; }
  // A key not in the list gives pixel 0.
  static gfx::Pixel colourOf(const char* key) {
    for (const auto& it : fixtureItems())
      if (std::string(it.key) == key) return it.colour;
    return 0;
  }

  // A failed decode records a failing expectation, naming the file; an image of zero width is then
  // replaced by a 1x1 image with pixel 0.
  gfx::Image shot(const std::string& name) {
    const std::string bytes = readFile(dir / name);
    gfx::Image img;
    EXPECT_TRUE(gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)) << name;
    if (img.width == 0) img = gfx::Image{1, 1, {0}};
    return img;
  }

  // Counts pixels in the half-open rectangle [x0,x1) x [y0,y1), clipped to the image, so an
  // out-of-range box counts only its visible part.
  static size_t countColour(const gfx::Image& img, int x0, int y0, int x1, int y1, gfx::Pixel colour) {
    size_t n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += img.row(y)[x] == colour;
    return n;
  }

  // Space every half second over a stretch of virtual time (the banner's waits).
  static std::string spaces(double from, double to = -1) { return spacePresses(from, to < 0 ? from + 12 : to); }

  size_t effects(const std::string& name) const { return countLog(ev("SOUND EFFECT PLAYING:", name)); }
  // The banner's log line carries the text and then its length as number text: "Rope" is logged
  // with numberText(4).
  size_t said(const std::string& text) const {
    return countLog(ev("TEXT BANNER:", text, files::numberText(float(text.size())) + " "));
  }
  // Reads row n of the CHECKPOINT table.
  int checkpoint(int n) { return e().tables.CHECKPOINT.get(e(), n); }
  PocketScreenState& screen() { return e().pockets.screen; }
};

}  // namespace gorv::test
