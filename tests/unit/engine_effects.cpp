// Map effects: the veil of each effect, the rain and storm drops (placed by the seeded
// generator, falling, starting again at the top), the storm's flash and its thunder, the torch
// image, the sunsets across the map and beyond its edges, the switches that suppress the
// effect, and its place among the frame's overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/engine.h"
#include "engine_loop_harness.h"
#include "game/draw.h"
#include "game/effects.h"
#include "platform/sys/sys.h"

namespace gorv::test {
namespace {

constexpr gfx::Pixel GREY = gfx::rgba(100, 150, 200, 255);

gfx::Pixel veiled(gfx::Pixel under, int alpha) {
  gfx::blendPixel(under, gfx::rgba(0, 0, 0, alpha));
  return under;
}

gfx::Pixel dropOver(gfx::Pixel under, int alpha) {
  gfx::blendPixel(under, gfx::rgba(0, 89, 255, alpha));
  return under;
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class EffectsTest : public WorldScreenTest {
 protected:
  // A world whose effects are allowed (the harness disables fades) and a grey screen.
  void setUp(float effect) {
    world();
    e().sw.DISABLEFADE = 0;
    e().world.MAPEFFECT = effect;
    grey();
  }
  void grey() { e().p.images.fillBox(e().p.screen(), 0, 0, 319, 179, GREY); }
  // Every drop placed out of sight, so that no random number is drawn and no drop is seen.
  void dropsAway() {
    for (int i = 1; i <= EffectState::kDrops; ++i) {
      e().effects.RAINX[i] = 10000;
      e().effects.RAINY[i] = 0;
    }
  }
  void drop(int i, float x, float y) {
    e().effects.RAINX[i] = x;
    e().effects.RAINY[i] = y;
  }
  void frame() {
    grey();
    DRAWMAPEFFECT(e());
  }
};

// The veil of every code over the whole screen, corners included; codes outside the table draw
// nothing.
TEST_F(EffectsTest, EachEffectDrawsItsVeilOverTheWholeScreen) {
  struct Case {
    float code;
    int alpha;  // 0: nothing drawn
  };
  const Case cases[] = {{1, 128}, {2, 20}, {3, 128}, {9, 255}, {0, 0}, {10, 0}, {-1, 0}, {1.5f, 0}, {NAN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.code));
    setUp(c.code);
    dropsAway();
    e().effects.nextFlash = 1000;  // a storm without a flash
    DRAWMAPEFFECT(e());
    const gfx::Pixel want = c.alpha ? veiled(GREY, c.alpha) : GREY;
    for (auto [x, y] : {std::pair{0, 0}, {319, 179}, {160, 90}, {0, 179}}) EXPECT_EQ(pixel(x, y), want);
  }
}

// Neither switch lets any effect through, not even pitch black, and the drops stand still.
TEST_F(EffectsTest, DisabledFadesAndTheAnimationPlayersRedrawDrawNothing) {
  for (bool disabled : {true, false}) {
    for (float code : {1.f, 2.f, 3.f, 9.f}) {
      setUp(code);
      drop(1, 100, 100);
      if (disabled) e().sw.DISABLEFADE = 1;
      else e().anim.EFFECTANI = 1;
      DRAWMAPEFFECT(e());
      EXPECT_EQ(pixel(0, 0), GREY);
      EXPECT_EQ(pixel(100, 100), GREY);
      EXPECT_EQ(e().effects.RAINY[1], 100);
      EXPECT_EQ(e().effects.nextFlash, 0);
    }
  }
}

// Each drop is a stroke from its place to 2 left and 3 down, blended in blue; then it falls 4
// down and 2 left in the top quarter of the screen (y below 45), 8 down and 4 left below it.
TEST_F(EffectsTest, DropsAreDrawnAndFallByTheQuarterOfTheScreen) {
  struct Case {
    float code;
    int alpha, drops;
  };
  for (const Case& c : {Case{2, 128, 10}, Case{3, 255, 20}}) {
    SCOPED_TRACE("effect " + std::to_string(c.code));
    setUp(c.code);
    e().effects.nextFlash = 1000;
    for (int i = 1; i <= EffectState::kDrops; ++i) drop(i, float(10 + 15 * i), i % 2 ? 44 : 45);
    DRAWMAPEFFECT(e());
    const gfx::Pixel sky = veiled(GREY, c.code == 2 ? 20 : 128);
    for (int i = 1; i <= EffectState::kDrops; ++i) {
      SCOPED_TRACE("drop " + std::to_string(i));
      const int x = 10 + 15 * i, y = i % 2 ? 44 : 45;
      const bool drawn = i <= c.drops;
      EXPECT_EQ(pixel(x, y), drawn ? dropOver(sky, c.alpha) : sky);
      EXPECT_EQ(pixel(x - 2, y + 3), drawn ? dropOver(sky, c.alpha) : sky);
      EXPECT_EQ(pixel(x + 1, y), sky);
      EXPECT_EQ(e().effects.RAINX[i], drawn ? float(x - (y < 45 ? 2 : 4)) : float(x));
      EXPECT_EQ(e().effects.RAINY[i], drawn ? float(y + (y < 45 ? 4 : 8)) : float(y));
    }
    EXPECT_EQ(e().effects.RAINSPREAD, 410);
  }
}

// Unplaced drops (x 0) take x then y from the generator, in drop order; a drop that falls past
// the bottom starts again at the top at a new x; one that reaches x 0 is placed anew at the next
// frame.
TEST_F(EffectsTest, TheGeneratorPlacesAndReplacesDropsInOrder) {
  setUp(2);
  dropsAway();
  drop(3, 0, 0);
  drop(5, 0, 77);
  drop(7, 50, 180);  // falls to 188, beyond the bottom
  drop(8, 4, 100);   // reaches x 0
  e().p.random.seed(1234);
  sys::Random same;
  same.seed(1234);
  DRAWMAPEFFECT(e());
  const float x3 = std::floor(float(same.next() * 410.0)), y3 = std::floor(float(same.next() * 180.0));
  const float x5 = std::floor(float(same.next() * 410.0)), y5 = std::floor(float(same.next() * 180.0));
  const float x7 = std::floor(float(same.next() * 410.0));
  const EffectState& effects = e().effects;
  EXPECT_EQ(effects.RAINX[3], x3 - (y3 < 45 ? 2 : 4));
  EXPECT_EQ(effects.RAINY[3], y3 + (y3 < 45 ? 4 : 8));
  EXPECT_EQ(effects.RAINX[5], x5 - (y5 < 45 ? 2 : 4));
  EXPECT_EQ(effects.RAINX[7], x7);
  EXPECT_EQ(effects.RAINY[7], 0);
  EXPECT_EQ(effects.RAINX[8], 0);
  EXPECT_EQ(effects.RAINY[8], 108);

  // Drop 8 is placed again; the others only fall (none leaves the bottom).
  const float x8 = std::floor(float(same.next() * 410.0)), y8 = std::floor(float(same.next() * 180.0));
  DRAWMAPEFFECT(e());
  EXPECT_EQ(effects.RAINX[8], x8 - (y8 < 45 ? 2 : 4));
  EXPECT_EQ(effects.RAINY[8], y8 + (y8 < 45 ? 4 : 8));
  EXPECT_EQ(e().p.random.next(), same.next());  // no other number was drawn
}

// A change from storm to rain keeps drops 1 to 10 where the storm left them and freezes 11 to 20
// until the next storm; the drops outlive a change of effect.
TEST_F(EffectsTest, RainTakesOverTheStormsFirstTenDrops) {
  setUp(3);
  e().effects.nextFlash = 1000;
  for (int i = 1; i <= 20; ++i) drop(i, float(20 * i), 60);
  DRAWMAPEFFECT(e());
  e().world.MAPEFFECT = 0;
  DRAWFRAME(e());
  e().world.MAPEFFECT = 2;
  DRAWMAPEFFECT(e());
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE("drop " + std::to_string(i));
    EXPECT_EQ(e().effects.RAINY[i], i <= 10 ? 76 : 68);
    EXPECT_EQ(e().effects.RAINX[i], float(20 * i - (i <= 10 ? 8 : 4)));
  }
  e().world.MAPEFFECT = 3;
  DRAWMAPEFFECT(e());
  EXPECT_EQ(e().effects.RAINY[11], 76);
}

// With no flash scheduled the storm picks a whole second 0 to 59 from now; the sky is dark until
// then, and from then on light for HERTZ + 1 frames; the thunder sounds once, on the last one.
TEST_F(EffectsTest, AStormFlashLastsHertzPlusOneFramesAndThundersAtItsEnd) {
  setUp(3);
  e().settings.SOUNDMODE = 2;
  dropsAway();
  e().clock.CTIME = 5.25f;
  e().p.random.seed(99);
  sys::Random same;
  same.seed(99);
  const float when = std::floor(float(same.next() * 60)) + 5.25f;
  DRAWMAPEFFECT(e());
  EXPECT_EQ(e().effects.nextFlash, when);
  if (when > 5.25f) {
    EXPECT_EQ(pixel(0, 0), veiled(GREY, 128));
  }

  e().clock.CTIME = when;
  for (int f = 1; f <= 61; ++f) {
    SCOPED_TRACE("flash frame " + std::to_string(f));
    frame();
    EXPECT_EQ(pixel(0, 0), veiled(GREY, 20));
    EXPECT_EQ(countOf(log(), "SOUND EFFECT"), f == 61 ? 1 : 0);
    EXPECT_EQ(e().effects.flashFrames, f == 61 ? 0 : float(f));
  }
  EXPECT_EQ(e().effects.nextFlash, 0);
  EXPECT_EQ(e().audio.PLAYSFX, "lightning");

  // The next frame schedules the next flash from the present.
  e().clock.CTIME = when + 1;
  frame();
  EXPECT_GE(e().effects.nextFlash, when + 1);
  EXPECT_LE(e().effects.nextFlash, when + 60);
  EXPECT_EQ(countOf(log(), "SOUND EFFECT"), 1);
}

// The torch image is stretched over the whole screen, both corners included.
TEST_F(EffectsTest, TheTorchImageIsStretchedOverTheScreen) {
  setUp(4);
  const int torch = e().p.images.create(2, 2, gfx::rgba(0, 0, 0, 0));
  gfx::Image* t = e().p.images.get(torch);
  t->row(0)[0] = gfx::rgba(255, 0, 0, 255);
  t->row(0)[1] = gfx::rgba(0, 0, 0, 128);
  t->row(1)[1] = gfx::rgba(0, 255, 0, 255);
  e().display.TORCHEFFECT = float(torch);
  DRAWMAPEFFECT(e());
  EXPECT_EQ(pixel(0, 0), gfx::rgba(255, 0, 0, 255));
  EXPECT_EQ(pixel(319, 0), veiled(GREY, 128));
  EXPECT_EQ(pixel(0, 179), GREY);
  EXPECT_EQ(pixel(319, 179), gfx::rgba(0, 255, 0, 255));

  // A torch image that failed to load is refused as an invalid handle, at the torch's step.
  setUp(4);
  e().display.TORCHEFFECT = -1;
  DRAWMAPEFFECT(e());
  EXPECT_EQ(pixel(0, 0), GREY);
  EXPECT_NE(log().find("258"), std::string::npos);
  EXPECT_NE(log().find("10004"), std::string::npos);
}

// The screen centre's map position as a share of the map's size sets the veil: clear at the
// near edge, 128 at the far one, and beyond the edges growing or falling within 0 to 255.
TEST_F(EffectsTest, SunsetsDarkenAcrossTheMapInTheirDirection) {
  struct Case {
    float code, posx, posy;
    int alpha;  // 0: clear
  };
  // The map is 400 x 300; the screen centre is (160, 90), so POSX 160 puts it on map x 0.
  const Case cases[] = {
      {5, 160, 0, 0},      {5, -240, 0, 128},   {5, -40, 0, 64},     {5, -840, 0, 255},  {5, 400, 0, 0},
      {6, 160, 0, 128},    {6, -240, 0, 0},     {6, 1000, 0, 255},   {6, -1000, 0, 0},   {6, 60, 0, 96},
      {7, 0, 90, 0},       {7, 0, -210, 128},   {7, 0, 30, 26},      {7, 0, -800, 255},  {8, 0, 90, 128},
      {8, 0, -210, 0},     {8, 0, 30, 102},     {8, 0, 900, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.code) + " at " + std::to_string(c.posx) + ", " + std::to_string(c.posy));
    setUp(c.code);
    e().world.POSX = c.posx;
    e().world.POSY = c.posy;
    DRAWMAPEFFECT(e());
    const gfx::Pixel want = c.alpha ? veiled(GREY, c.alpha) : GREY;
    EXPECT_EQ(pixel(0, 0), want);
    EXPECT_EQ(pixel(319, 179), want);
  }
  // A map without width or height has no way across: no veil.
  for (float code : {5.f, 6.f, 7.f, 8.f}) {
    setUp(code);
    e().world.MAPX = 0;
    e().world.MAPY = 0;
    DRAWMAPEFFECT(e());
    EXPECT_EQ(pixel(0, 0), GREY);
  }
}

// In the frame the effect covers the world (and the debug overlay), and the script image lies
// above it; while the animation player redraws the world under its image the frame leaves the
// effect out (the player draws it over its own image).
TEST_F(EffectsTest, TheFrameDrawsTheEffectBetweenTheWorldAndTheScriptImage) {
  setUp(9);
  Engine& g = e();
  g.script.SCRIPTRUN = 1;
  g.display.SCRIPTIMAGE = float(solid(8, 8, gfx::rgba(1, 2, 3, 255)));
  g.meta.SCRIPTIMAGERESX = 15;
  g.meta.SCRIPTIMAGERESY = 15;
  DRAWFRAME(g);
  EXPECT_EQ(pixel(5, 5), gfx::rgba(1, 2, 3, 255));
  EXPECT_EQ(pixel(160, 90), gfx::rgba(0, 0, 0, 255));
  EXPECT_EQ(pixel(300, 170), gfx::rgba(0, 0, 0, 255));

  g.world.MAPEFFECT = 1;
  g.anim.EFFECTANI = 1;
  DRAWFRAME(g);
  EXPECT_EQ(pixel(300, 170), MAP_B);
}

}  // namespace
}  // namespace gorv::test
