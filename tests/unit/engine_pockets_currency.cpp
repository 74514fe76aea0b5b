// The currency: additions and removals with their log lines, the floor at 0, the silent flags,
// and the slide of the money's picture with the amount of the change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "engine_pockets_harness.h"
#include "platform/gfx/text.h"
#include "pockets/pockets.h"

namespace gorv::test {
namespace {

constexpr gfx::Pixel SHELLS = gfx::rgba(200, 180, 40, 255);
constexpr gfx::Pixel AMOUNT = gfx::rgba(0, 255, 0, 255);

class CurrencyTest : public PocketTest {
 protected:
  void game(const std::string& input = "") {
    PocketTest::game(input);
    Metadata& m = e().meta;
    m.LETCURRENCYCOLOURG = 255;
    m.LETCURRENCYCOLOURA = 255;
    e().p.text.selectFont(gfx::FONT_BUILTIN_8);
    LOADPOCKETITEMS(e());
    std::filesystem::remove(logPath());
  }
};

TEST_F(CurrencyTest, ChangesLogTheirSignedAmountAndTheNewTotalAndRemovalsStopAtZero) {
  struct Case {
    bool add;
    float before, change, after;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {true, 0, 5, 5, {ScreenTest::ev("CURRENCY ADDED:", "+ 5", " 5 ")}},
      {true, 2, -5, -3, {ScreenTest::ev("CURRENCY ADDED:", "+-5", "-3 ")}},  // an addition may go below 0
      {false, 12, 5, 7, {ScreenTest::ev("CURRENCY REMOVED:", "- 5", " 7 ")}},
      {false, 1, -5, 6, {ScreenTest::ev("CURRENCY REMOVED:", "--5", " 6 ")}},
      {false, 7, 7, 0, {ScreenTest::ev("CURRENCY REMOVED:", "- 7")}},  // a total of 0 writes no number
      {false, 7, 10, 0,
       {ScreenTest::ev("CURRENCY REMOVED:", "- 10", "-3 "), ScreenTest::ev("CURRENCY BELOW ZERO!", "VALUE FIXED!:")}},
      {true, 4, 0.5f, 4.5f, {ScreenTest::ev("CURRENCY ADDED:", "+ .5", " 4.5 ")}},
  };
  game();
  Engine& g = e();
  PocketState& pockets = g.pockets;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    std::filesystem::remove(logPath());
    g.pockets.CURRENCY = c.before;
    pockets.CURRENCYCHANGE = c.change;
    pockets.SILENTGIVE = pockets.SILENTTAKE = 1;
    (c.add ? ADDCURRENCY : REMOVECURRENCY)(g);
    EXPECT_EQ(events(), c.lines);
    EXPECT_EQ(g.pockets.CURRENCY, c.after);
    EXPECT_EQ(pockets.CURRENCYCHANGE, 0);
    EXPECT_EQ(c.add ? pockets.SILENTGIVE : pockets.SILENTTAKE, 0);
    EXPECT_EQ(c.add ? pockets.SILENTTAKE : pockets.SILENTGIVE, 1);  // the other flag is not touched
    EXPECT_EQ(g.p.text.textColour(), 0u);
    EXPECT_EQ(g.p.text.backgroundColour(), 0u);
  }
}

TEST_F(CurrencyTest, AChangeOfZeroDoesNothingAndLeavesTheSilentFlag) {
  game();
  Engine& g = e();
  g.pockets.CURRENCY = 3;
  g.pockets.SILENTGIVE = 1;
  g.pockets.SILENTTAKE = 1;
  ADDCURRENCY(g);
  REMOVECURRENCY(g);
  EXPECT_EQ(g.pockets.CURRENCY, 3);
  EXPECT_EQ(g.pockets.SILENTGIVE, 1);
  EXPECT_EQ(g.pockets.SILENTTAKE, 1);
  EXPECT_TRUE(events().empty());
  // The catalogue entry "currency" keeps its own state whatever the money does.
  g.pockets.CURRENCYCHANGE = 9;
  ADDCURRENCY(g);
  EXPECT_EQ(g.tables.POCKETITEM.get(g, 1), 0);
}

// The slide prints the change (" 5"), not the new total (" 12"), half a picture left of the
// money's picture, in the currency colours; it ends with the picture one pixel short of rest.
TEST_F(CurrencyTest, TheGainSlideShowsTheChangeBesideTheMoneysPicture) {
  game("2.25 shot slide.png\n");
  Engine& g = e();
  g.pockets.CURRENCY = 7;
  g.pockets.CURRENCYCHANGE = 5;
  ADDCURRENCY(g);
  EXPECT_EQ(g.pockets.CURRENCY, 12);

  // Mid-slide (x = 6) the amount's text sits from x = 2 (2.5 rounded to even), over the bar.
  const gfx::Image& slide = shot("slide.png");
  EXPECT_EQ(at(slide, 6, 7), SHELLS);
  EXPECT_TRUE(rowHas(slide, 4, 0, 30, AMOUNT) || rowHas(slide, 5, 0, 30, AMOUNT));

  // The screen as the last frame left it, against the same frame drawn here with " 5".
  const gfx::Image got = screenNow();
  const int screen = g.p.screen();
  g.p.images.fillBox(screen, 0, 0, 99, 39, WORLD);
  g.p.images.drawScaled(screen, int(g.display.POCKETHUD), 0, 0, 49, 9);
  g.p.images.drawScaled(screen, picture(1), 19, 1, 26, 8);
  g.p.text.setColours(AMOUNT, 0);
  g.p.text.drawAt(16, 1, " 5");  // 19 - 3.5 rounds to the even 16
  const gfx::Image& expected = screenNow();
  ASSERT_EQ(got.pixels.size(), expected.pixels.size());
  EXPECT_TRUE(got.pixels == expected.pixels);
  EXPECT_TRUE(rowHas(got, 4, 0, 49, AMOUNT));
}

// The loss slide runs until the amount, half a picture left of the picture, has left the screen
// too, and every frame starts from the world, so neither leaves a trail.
TEST_F(CurrencyTest, TheLossSlideRunsUntilTheAmountHasLeftTheScreen) {
  game();
  Engine& g = e();
  g.pockets.CURRENCY = 7;
  g.pockets.CURRENCYCHANGE = 5;
  const double start = now();
  REMOVECURRENCY(g);
  // The unroll's 9 frames, then x = 20 ... 104 (until RESX + 7 / 2 + 1), then 0.5 s.
  EXPECT_NEAR(now() - start, (9 + 85 - 1) * 0.1 + 0.5, 0.05);
  const gfx::Image& img = screenNow();
  for (int y = 0; y < 40; ++y) {
    EXPECT_FALSE(rowHas(img, y, 0, 99, AMOUNT)) << y;
    EXPECT_FALSE(rowHas(img, y, 0, 99, SHELLS)) << y;
  }
  EXPECT_EQ(g.pockets.CURRENCY, 2);
}

// In speedrun mode every frame of the slide ticks the clock; the unroll and the wait do not.
TEST_F(CurrencyTest, ASpeedrunTicksTheClockOncePerSlideFrame) {
  game();
  Engine& g = e();
  g.sw.SPEEDRUN = 1;
  const int64_t frames = g.clock.FRAMES;
  g.pockets.CURRENCYCHANGE = 1;
  ADDCURRENCY(g);
  EXPECT_EQ(g.clock.FRAMES - frames, 27);  // x = -7 ... 19
}

}  // namespace
}  // namespace gorv::test
