// The debug overlay: the rows of every mode at their text rows, the lists with live counts
// beyond their tables and beyond the screen, its colours, its place in the frame under the map
// effect, and no allocation in a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/tables.h"
#include "devconsole/prompt.h"
#include "engine_allocations.h"
#include "engine_harness.h"
#include "engine_loop_harness.h"
#include "game/draw.h"
#include "platform/files/numtext.h"

namespace gorv::test {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;

constexpr gfx::Pixel RED = gfx::rgba(200, 0, 0, 255);

class HudTest : public EngineTest {
 protected:
  void SetUp() override {
    start("");
    Engine& g = e();
    allocateWorld(g, {.objects = 6, .players = 4});
    std::filesystem::remove(logPath());
    // White text on an opaque red background.
    g.meta.LETPROMPTCOLOURR = g.meta.LETPROMPTCOLOURG = g.meta.LETPROMPTCOLOURB = 255;
    g.meta.LETPROMPTCOLOURA = 255;
    g.meta.BGPROMPTCOLOURR = 199.5f;  // rounds to the even 200
    g.meta.BGPROMPTCOLOURA = 255;
    // Every printed text with its row. The observer hears a print's pieces once it is done: a
    // text that ends its screen line stood on the row above the cursor.
    platform->text.printed = [this](const std::string& s) {
      if (s != "\n") {
        flush();
        pending = s;
      } else {
        rows.emplace_back(platform->text.cursorRow() - 1, pending.value_or(""));
        pending.reset();
      }
    };
  }

  void flush() {
    if (pending) rows.emplace_back(platform->text.cursorRow(), *pending);
    pending.reset();
  }

  Rows draw(float mode) {
    rows.clear();
    e().loop.HUD = mode;
    DRAWHUD(e());
    flush();
    return rows;
  }

  void object(int i, const std::string& name, int16_t layer) {
    e().tables.OBJECTNAME.set(e(), i, name);
    e().tables.OBJECTL.set(e(), i, layer);
  }
  void character(int i, const std::string& name, int16_t layer, double x = 0, double y = 0) {
    e().tables.PLAYERNAME.set(e(), i, name);
    e().tables.PLAYERLAYER.set(e(), i, layer);
    e().tables.PLAYERX.set(e(), i, x);
    e().tables.PLAYERY.set(e(), i, y);
  }

  Rows rows;
  std::optional<std::string> pending;
};

std::string n(float v) { return files::numberText(v); }

// The values modes 1 to 6, 8 and 9 print, on their rows, each number with its leading and
// trailing blank directly after its label.
TEST_F(HudTest, EachModePrintsItsRows) {
  Engine& g = e();
  g.world.POSX = 200;
  g.world.POSY = -37.5f;
  g.world.DIRECTION = 3;
  g.world.OPOSX = 201;
  g.world.OPOSY = -36;
  g.clock.CTIME = 65.75f;
  g.clock.FRAMES = 3946;
  g.loop.FPS = 59;
  g.world.MAPLOC1X = -100;
  g.world.MAPLOC1Y = -50;
  g.world.MAPLOC2X = 300;
  g.world.MAPLOC2Y = 250;
  g.meta.TITLE = "Saltmarsh Lantern";
  g.meta.VERSIONNO = "0.1 DEV";
  g.meta.ENGINEVERSIONNO = "0.1.0";
  g.meta.RESX = 640;
  g.meta.RESY = 360;
  g.script.SELECTOBJECT = "Moss";

  struct Case {
    float mode;
    Rows expected;
  };
  const Case cases[] = {
      {1, {{1, "X:  200 "}, {2, "Y: -37.5 "}, {3, "D:  3 "}}},
      {2, {{1, "oX:  201 "}, {2, "oY: -36 "}}},
      {4, {{1, "frame:  3946 "}, {2, "fps:  59 "}}},
      {5, {{1, "MX1: -100  MY1: -50 "}, {2, "MX2:  300  MY2:  250 "}}},
      // The main player's place on the map: 640 / 2 - 200 and 360 / 2 + 37.5.
      {8, {{1, "X:  120 "}, {2, "Y:  217.5 "}, {3, "D:  3 "}}},
      {9, {{1, "Moss"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(draw(c.mode), c.expected);
    // The cursor is left on the row below the last one.
    EXPECT_EQ(g.p.text.cursorRow(), int(c.expected.size()) + 1);
    EXPECT_EQ(g.p.text.cursorColumn(), 1);
  }

  // Mode 3: the game clock and the time of day.
  const std::string before = g.p.timeText();
  const Rows time = draw(3);
  ASSERT_EQ(time.size(), 2u);
  EXPECT_EQ(time[0], (std::pair<int, std::string>{1, "ctime:  65.75 "}));
  EXPECT_EQ(time[1].first, 2);
  EXPECT_EQ(time[1].second.substr(0, 6), "time: ");
  EXPECT_GE(time[1].second.substr(6), before);
  EXPECT_EQ(time[1].second.size(), 14u);

  // Mode 6: the whole seconds of CTIME, the rows run together after each number's blank.
  const Rows tech = draw(6);
  ASSERT_EQ(tech.size(), 5u);
  EXPECT_EQ(tech[0], (std::pair<int, std::string>{1, "Saltmarsh Lantern 0.1 DEV"}));
  EXPECT_EQ(tech[1], (std::pair<int, std::string>{2, "Gorv 0.1.0"}));
  EXPECT_EQ(tech[2].first, 3);
  EXPECT_EQ(tech[2].second, "TIMER: " + n(float(g.p.timer())) + "  CTIME:  65 ");
  EXPECT_EQ(tech[3], (std::pair<int, std::string>{4, "FPS:  59 FRAMES:  3946 "}));
  EXPECT_EQ(tech[4], (std::pair<int, std::string>{5, "RES:  640 x 360 "}));
}

// An empty selection prints an empty row; mode 12 and modes without rows print nothing.
TEST_F(HudTest, EmptyRowsAndModesWithoutRows) {
  Engine& g = e();
  g.script.SELECTOBJECT = "";
  EXPECT_EQ(draw(9), (Rows{{1, ""}}));
  EXPECT_EQ(g.p.text.cursorRow(), 2);
  for (float mode : {12.0f, 13.0f, 1.5f, -1.0f}) {
    SCOPED_TRACE(mode);
    g.p.text.locate(5, 3);
    EXPECT_EQ(draw(mode), Rows{});
    EXPECT_EQ(g.p.text.cursorRow(), 5);
  }
}

// Mode 7: the objects with their layers, then the characters on the rows after them.
TEST_F(HudTest, TheLayerList) {
  Engine& g = e();
  object(1, "crate", 1);
  object(2, "[COLLISIONONLY]", 2);
  object(3, "", 2);
  character(1, "Moss", 2);
  character(2, "Tamsin", 1);

  g.world.MAPOBJECTNO = 3;
  g.world.MAPPLAYERNO = 2;
  EXPECT_EQ(draw(7), (Rows{{1, "crate  1"}, {2, "[COLLISIONONLY]  2"}, {3, "  2"}, {4, "Moss  2"}, {5, "Tamsin  1"}}));

  g.world.MAPPLAYERNO = 0;
  EXPECT_EQ(draw(7), (Rows{{1, "crate  1"}, {2, "[COLLISIONONLY]  2"}, {3, "  2"},
                           {4, "No players attached to map."}}));

  g.world.MAPOBJECTNO = 0;
  EXPECT_EQ(draw(7), (Rows{{1, "No objects attached to map."}, {2, "No players attached to map."}}));

  // Counts beyond the tables stop at their last entries; a fraction stops below it.
  g.world.MAPOBJECTNO = 1.5f;
  g.world.MAPPLAYERNO = 99;
  const Rows beyond = draw(7);
  ASSERT_EQ(beyond.size(), 5u);
  EXPECT_EQ(beyond[0], (std::pair<int, std::string>{1, "crate  1"}));
  EXPECT_EQ(beyond[1], (std::pair<int, std::string>{2, "Moss  2"}));
  EXPECT_EQ(beyond[4], (std::pair<int, std::string>{5, "  0"}));
  g.world.MAPOBJECTNO = NAN;
  g.world.MAPPLAYERNO = INFINITY;
  const Rows odd = draw(7);
  ASSERT_EQ(odd.size(), 5u);
  EXPECT_EQ(odd[0], (std::pair<int, std::string>{1, "No objects attached to map."}));
  EXPECT_EQ(odd[4], (std::pair<int, std::string>{5, "  0"}));
  EXPECT_FALSE(std::filesystem::exists(logPath())) << log();
}

// Mode 10: each character's map position, 64-bit number text without the trailing blank.
TEST_F(HudTest, TheCharacterList) {
  Engine& g = e();
  character(1, "Moss", 1, 30, 100);
  character(2, "Tamsin", 1, 360.5, -12.25);
  character(3, "Edda", 1, 1.0 / 3, 0);
  g.world.MAPPLAYERNO = 3;
  EXPECT_EQ(draw(10), (Rows{{1, "Moss X: 30 Y: 100"},
                            {2, "Tamsin X: 360.5 Y:-12.25"},
                            {3, "Edda X:" + files::numberText(1.0 / 3) + " Y: 0"}}));
  g.world.MAPPLAYERNO = 0;
  EXPECT_EQ(draw(10), (Rows{{1, "No players attached to map."}}));
  g.world.MAPPLAYERNO = 40;
  EXPECT_EQ(draw(10).size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(logPath())) << log();
}

// Mode 11: the headless platform has no mouse: no event, the pointer at 0, 0.
TEST_F(HudTest, TheMouseRows) {
  Engine& g = e();
  g.prompt.MOUSE = 5;
  EXPECT_EQ(draw(11), (Rows{{1, " 0 "}, {2, " 0 "}}));
  EXPECT_EQ(g.prompt.MOUSE, 0);
}

// The rows are printed in the prompt colours over the frame, and both colours are 0 afterwards.
TEST_F(HudTest, PrintsInThePromptColoursAndLeavesThemTransparent) {
  Engine& g = e();
  g.p.newScreen(320, 180);
  g.p.images.fillBox(g.p.screen(), 0, 0, 319, 179, gfx::rgba(0, 0, 255, 255));
  g.world.POSX = 1;
  draw(1);
  const gfx::Image* screen = g.p.images.get(g.p.screen());
  ASSERT_NE(screen, nullptr);
  // The background of the first cell is the prompt's, the end of the row shows the frame.
  EXPECT_EQ(screen->row(0)[0], RED);
  EXPECT_EQ(screen->row(0)[300], gfx::rgba(0, 0, 255, 255));
  EXPECT_EQ(g.p.text.textColour(), 0u);
  EXPECT_EQ(g.p.text.backgroundColour(), 0u);
}

// A list longer than the screen prints the rows that fit and never scrolls the frame: the
// bottom row ends no screen line, and the rows below it are left out without an error.
TEST_F(HudTest, AListLongerThanTheScreenKeepsTheFrameInPlace) {
  Engine& g = e();
  g.p.newScreen(64, 40);  // two rows of the built-in 16-pixel font
  gfx::Image* screen = g.p.images.get(g.p.screen());
  ASSERT_NE(screen, nullptr);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) screen->row(y)[x] = gfx::rgba(0, 0, uint8_t(y), 255);
  for (int i = 1; i <= 6; ++i) object(i, "o" + std::to_string(i), 1);
  g.world.MAPOBJECTNO = 6;
  EXPECT_EQ(draw(7), (Rows{{1, "o1  1"}, {2, "o2  1"}}));
  // Below the text and right of it the frame is where it was.
  screen = g.p.images.get(g.p.screen());
  EXPECT_EQ(screen->row(36)[60], gfx::rgba(0, 0, 36, 255));
  EXPECT_EQ(screen->row(5)[60], gfx::rgba(0, 0, 5, 255));
  EXPECT_FALSE(std::filesystem::exists(logPath())) << log();
}

// Drawing the overlay in every frame allocates nothing once its row buffer has grown (with no
// observer of the printed text, as in a game).
TEST_F(HudTest, DrawingTheOverlayAllocatesNothing) {
  Engine& g = e();
  g.p.newScreen(320, 180);
  platform->text.printed = nullptr;
  g.meta.TITLE = "Saltmarsh Lantern, the tidewatch edition";
  g.meta.VERSIONNO = "0.1 DEV";
  for (int i = 1; i <= 6; ++i) object(i, "object number " + std::to_string(i), 1);
  for (int i = 1; i <= 4; ++i) character(i, "character number " + std::to_string(i), 2, 30.0 * i, 12.5);
  g.world.MAPOBJECTNO = 6;
  g.world.MAPPLAYERNO = 4;
  g.script.SELECTOBJECT = "a selection long enough to need the heap";
  for (float mode = 1; mode <= 12; ++mode) {
    SCOPED_TRACE(mode);
    g.loop.HUD = mode;
    DRAWHUD(g);  // the first frame may grow the buffer and load glyphs
    startCountingAllocations();
    for (int frame = 0; frame < 30; ++frame) {
      g.clock.CTIME = float(frame) / 60;
      g.clock.FRAMES = frame;
      DRAWHUD(g);
    }
    EXPECT_EQ(stopCountingAllocations(), 0);
  }
}

// In the frame the overlay lies over the world and under the map effect.
class HudFrameTest : public WorldScreenTest {};

TEST_F(HudFrameTest, TheFrameDrawsTheOverlayUnderTheMapEffect) {
  world();
  Engine& g = e();
  g.meta.LETPROMPTCOLOURA = 255;
  g.meta.BGPROMPTCOLOURR = 200;
  g.meta.BGPROMPTCOLOURA = 255;
  g.loop.HUD = 1;
  DRAWFRAME(g);
  EXPECT_EQ(pixel(0, 0), RED);
  EXPECT_EQ(g.p.text.backgroundColour(), 0u);

  g.sw.DISABLEFADE = 0;
  g.world.MAPEFFECT = 1;  // the dark veil
  DRAWFRAME(g);
  const gfx::Pixel covered = pixel(0, 0);
  EXPECT_NE(covered, RED);
  EXPECT_LT(int((covered >> 16) & 0xff), 200);

  g.world.MAPEFFECT = 0;
  g.loop.HUD = 0;
  g.loop.CLEARSCREEN = 1;
  DRAWFRAME(g);
  EXPECT_NE(pixel(0, 0), RED);
}

}  // namespace
}  // namespace gorv::test
