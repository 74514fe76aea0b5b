// The frame animation player on the world harness: 320 x 180, the main player's sprite at
// (152, 78), the map origin at (-100, -50), every image a solid colour, so that a presented
// pixel tells which image lies on top at every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/tables.h"
#include "display/animation.h"
#include "engine_loop_harness.h"
#include "game/draw.h"
#include "platform/gfx/image.h"

namespace gorv::test {
namespace {

constexpr gfx::Pixel frameColour(int n) { return gfx::rgba(250, 20 * n, 30, 255); }

class AnimationTest : public WorldScreenTest {
 protected:
  void SetUp() override {
    world();
    Engine& g = e();
    g.meta.ALOC = "animations/";
    frameTables(8);
    g.script.SCRIPTRUN = 1;  // an animation is a script's: no close request is taken meanwhile
    g.display.SCRIPTIMAGE = float(solid(1, 1, 0));  // the script image, invisible
  }

  // The two frame tables made anew with this capacity.
  void frameTables(float capacity) {
    Engine& g = e();
    g.meta.TOTALFRAMES = capacity;
    g.tables.FRAME = I16Table{};
    g.tables.ANIFRAME = I16Table{};
    g.tables.FRAME.create(g, capacity);
    g.tables.ANIFRAME.create(g, capacity);
  }

  // An animation folder: its file, and frames 1 to `images` as 8 x 8 solid images.
  void animation(const std::string& name, const std::string& file, int images) {
    writeFile(dir / ("animations/" + name + "/" + name + ".ddf"), file);
    for (int n = 1; n <= images; ++n) {
      gfx::Image img;
      img.width = img.height = 8;
      img.pixels.assign(64, frameColour(n));
      ASSERT_TRUE(gfx::savePng(img, dir / ("animations/" + name + "/frame" + std::to_string(n) + ".png")));
    }
  }

  // Plays and gives the probe pixel of every frame presented meanwhile.
  std::vector<gfx::Pixel> play(const std::string& name, const std::string& sprite, int probeX, int probeY) {
    window->probeX = probeX;
    window->probeY = probeY;
    window->presents.clear();
    e().anim.ANIFILE = name;
    e().anim.ANISPRITE = sprite;
    PLAYANIMATION(e());
    std::vector<gfx::Pixel> seen;
    for (const Present& p : window->presents) seen.push_back(p.probe);
    return seen;
  }

  // The colours frames 1, 2 ... show for these holds, one per engine frame.
  static std::vector<gfx::Pixel> shown(const std::vector<int>& holds) {
    std::vector<gfx::Pixel> out;
    for (size_t n = 0; n < holds.size(); ++n)
      for (int k = 0; k < std::max(1, holds[n]); ++k) out.push_back(frameColour(int(n) + 1));
    return out;
  }
};

TEST_F(AnimationTest, EachImageStaysForItsHoldOnTheMainPlayerAndTheSpriteIsLeftOut) {
  Engine& g = e();
  animation("wave", "3\r\n2\r\n0\r\n5\r\n", 3);
  const int64_t before = g.clock.FRAMES;

  // The image covers the sprite's top-left 8 x 8; below it the sprite would show.
  const std::vector<gfx::Pixel> seen = play("wave", "mainplayer", 153, 79);
  EXPECT_EQ(seen, shown({2, 0, 5}));
  EXPECT_EQ(g.clock.FRAMES - before, 8);  // one world step per presented frame
  EXPECT_EQ(mainSprite(pixel(153, 90)), -1) << "the main player is left out under its animation";

  EXPECT_FALSE(window->autoPresenting) << "the player presents its own frames and leaves it so";
  EXPECT_EQ(g.anim.ANISPRITE, "");
  EXPECT_EQ(g.anim.ANIFRAMES, 0);
  EXPECT_EQ(g.anim.ANIFILE, "wave");
  EXPECT_EQ(g.anim.EFFECTANI, 0);
  EXPECT_EQ(g.anim.frameNo, 0);
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(g.p.images.live(g.tables.ANIFRAME.get(g, n))) << "frame " << n;
  const std::vector<std::string> expected = {ev("ANIMATION LOADED:", "wave", number(3)),
                                             ev("ANIMATION UNLOADED:", "wave", number(3))};
  EXPECT_EQ(events(), expected);

  // Afterwards the main player is drawn again.
  window->presents.clear();
  DRAWFRAME(g);
  EXPECT_NE(mainSprite(pixel(153, 90)), -1);
}

TEST_F(AnimationTest, OnACharacterAndAnObjectOfTheNameTheLastSlotOfTheWholeTableWins) {
  Engine& g = e();
  animation("nod", "1\r\n3\r\n", 1);
  character(1, "moss", 40, 40);
  character(3, "moss", 200, 40);   // beyond the live count: the whole table is searched
  g.world.MAPPLAYERNO = 1;
  object(2, "moss", 40, 140);
  object(4, "lamp", 260, 140);

  const std::vector<gfx::Pixel> atCharacter = play("nod", "moss", 201, 41);
  EXPECT_EQ(atCharacter, shown({3}));
  EXPECT_EQ(characterSprite(1, pixel(41, 45)), -1) << "the live character of the name is left out";
  EXPECT_EQ(pixel(41, 45), MAP_A == pixel(41, 45) ? MAP_A : MAP_B);
  EXPECT_EQ(pixel(41, 141), frameColour(1)) << "an object of the same name shows it too";
  EXPECT_EQ(g.anim.ANIPLAYER, 3);
  EXPECT_EQ(g.anim.ANIOBJECT, 2);
}

TEST_F(AnimationTest, TheImageFollowsACharacterThatWalksMeanwhile) {
  Engine& g = e();
  g.meta.PLAYERWALKDIVIDE = 1;
  animation("nod", "1\r\n4\r\n", 1);
  character(1, "tamsin", 40, 40);
  WorldTables& tables = g.tables;
  // On its way right, one pixel a frame, from screen x 40.
  tables.MPLAYERX.set(g, 1, 240);
  tables.MPLAYERY.set(g, 1, 90);
  tables.DPLAYERX.set(g, 1, 140);
  tables.DPLAYERY.set(g, 1, 90);
  tables.PLAYERJOURNEY.set(g, 1, 1);
  tables.PLAYERPERIOD.set(g, 1, 0);
  g.world.MAPPLAYERNO = 1;

  const std::vector<gfx::Pixel> left = play("nod", "tamsin", 41, 41);
  ASSERT_EQ(tables.PLAYERX.get(g, 1), 144);
  EXPECT_EQ(pixel(44, 41), frameColour(1));
  EXPECT_EQ(pixel(51, 41), frameColour(1));
  EXPECT_NE(pixel(43, 41), frameColour(1)) << "the image left its first place behind";
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0], frameColour(1));
}

TEST_F(AnimationTest, MissingHoldsReuseTheTableAndANameOnNothingPlaysInvisibly) {
  Engine& g = e();
  g.tables.FRAME.set(g, 2, 3);  // left by an earlier animation
  animation("blink", "3\r\n2\r\n", 3);
  const int64_t before = g.clock.FRAMES;
  const std::vector<gfx::Pixel> seen = play("blink", "nobody", 153, 79);
  EXPECT_EQ(g.clock.FRAMES - before, 2 + 3 + 1) << "frame 3 has no hold yet: one engine frame";
  ASSERT_EQ(seen.size(), 6u);
  for (gfx::Pixel p : seen) EXPECT_NE(mainSprite(p), -1) << "nothing is drawn and the main player stays";
}

TEST_F(AnimationTest, TheMapEffectLiesOverTheImageOnce) {
  Engine& g = e();
  g.sw.DISABLEFADE = 0;
  g.world.MAPEFFECT = 1;  // dark: a black veil of alpha 128
  animation("glow", "1\r\n2\r\n", 1);
  const std::vector<gfx::Pixel> seen = play("glow", "mainplayer", 153, 79);
  ASSERT_EQ(seen.size(), 2u);
  for (gfx::Pixel p : seen) EXPECT_EQ(p, veiled(frameColour(1), 128));
}

TEST_F(AnimationTest, AMissingFileIsError424AndNothingPlays) {
  Engine& g = e();
  animation("elsewhere", "1\r\n1\r\n", 1);
  const int64_t before = g.clock.FRAMES;
  for (const std::string name : {"absent", "../animations/elsewhere", "x/../../animations/elsewhere"}) {
    clearLog();
    play(name, "mainplayer", 0, 0);
    EXPECT_EQ(g.anim.ANIFILE, "") << name;
    EXPECT_EQ(g.anim.ANISPRITE, "") << name;
    EXPECT_EQ(events(), std::vector<std::string>{err(424, 22001, "MISSING ANIMATION FILE - " + name)}) << name;
  }
  EXPECT_EQ(g.clock.FRAMES, before);
  EXPECT_TRUE(window->presents.empty());
}

TEST_F(AnimationTest, MalformedFilesAreLoggedAndTheAnimationStillEnds) {
  Engine& g = e();
  struct Case {
    const char* file;
    int images;               // frame images on disk
    int64_t steps;            // world steps played
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      // Ends after the count: reading the first hold is past the end; the holds are still 0.
      {"2", 2, 2, {err(62, 22022, "INPUT PAST END OF FILE")}},
      // More frames than the table holds: one subscript error; the table's frames play.
      {"12\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n", 8, 8, {err(9, 22003, "SUBSCRIPT OUT OF RANGE")}},
      // More holds than the table holds: one subscript error, the rest left unread.
      {"1\r\n2\r\n" "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n", 1, 2,
       {err(9, 22022, "SUBSCRIPT OUT OF RANGE")}},
      // A hold beyond 16 bits is an overflow and is not kept; a count of 0 plays frame 1 once.
      {"0\r\n99999\r\n", 1, 1, {err(6, 22022, "OVERFLOW")}},
      // Text where numbers belong reads as 0.
      {"abc\r\nxyz\r\n", 1, 1, {}},
  };
  for (const Case& c : cases) {
    for (int n = 1; n <= 8; ++n) g.tables.FRAME.set(g, n, 0);
    std::filesystem::remove_all(dir / "animations/bad");
    animation("bad", c.file, c.images);
    clearLog();
    const int64_t before = g.clock.FRAMES;
    play("bad", "mainplayer", 0, 0);
    EXPECT_EQ(g.clock.FRAMES - before, c.steps) << c.file;
    std::vector<std::string> errors;
    for (const std::string& line : events())
      if (line.rfind("ERROR:", 0) == 0) errors.push_back(line);
    EXPECT_EQ(errors, c.errors) << c.file;
    EXPECT_EQ(g.anim.ANISPRITE, "");
    EXPECT_EQ(g.anim.ANIFRAMES, 0);
  }
}

TEST_F(AnimationTest, AMissingFrameImageIsAnInvalidHandleEveryFrameItIsDue) {
  animation("gap", "2\r\n2\r\n1\r\n", 1);  // frame2.png is missing
  const std::vector<gfx::Pixel> seen = play("gap", "mainplayer", 153, 79);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], frameColour(1));
  EXPECT_EQ(mainSprite(seen[2]), -1) << "nothing is drawn for the missing frame, nor the main player";
  EXPECT_EQ(countLog(err(258, 22064, "INVALID HANDLE")), 1u);  // drawn once
  EXPECT_EQ(countLog(err(258, 22008, "INVALID HANDLE")), 1u);   // freed once
  EXPECT_EQ(countLog(ev("ANIMATION UNLOADED:", "gap", number(2))), 1u);
}

}  // namespace
}  // namespace gorv::test
