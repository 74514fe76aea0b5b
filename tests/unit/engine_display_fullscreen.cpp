// Fullscreen pictures and the speedrun clock on the world harness (320 x 180, the recording
// headless device): the presented frames' probe pixel, headless shots taken during the wait,
// and the clock's frame count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "display/fullscreen.h"
#include "display/speedrun.h"
#include "engine_loop_harness.h"
#include "engine_script_harness.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"

namespace gorv::test {
namespace {

constexpr gfx::Pixel PICTURE = gfx::rgba(200, 180, 40, 255);
constexpr gfx::Pixel CLOCK_TEXT = gfx::rgba(255, 255, 255, 255);
constexpr gfx::Pixel CLOCK_BACK = gfx::rgba(200, 0, 0, 255);

class FullscreenTest : public WorldScreenTest {
 protected:
  void begin(const std::string& input) {
    world(input);
    Engine& g = e();
    g.meta.UILOC = "ui/";
    g.script.SCRIPTRUN = 1;
    g.display.SCRIPTIMAGE = float(solid(1, 1, 0));  // the script image, invisible
    Metadata& m = g.meta;
    m.LETPROMPTCOLOURR = m.LETPROMPTCOLOURG = m.LETPROMPTCOLOURB = m.LETPROMPTCOLOURA = 255;
    m.BGPROMPTCOLOURR = 200;
    m.BGPROMPTCOLOURA = 255;
    gfx::Image img;
    img.width = 32;
    img.height = 18;
    img.pixels.assign(32 * 18, PICTURE);
    writeFile(dir / "ui/.keep", "");
    ASSERT_TRUE(gfx::savePng(img, dir / "ui/chart.png"));
    window->probeX = 160;
    window->probeY = 90;
  }

  void show(const std::string& name) {
    window->presents.clear();
    e().script.SHOWIMAGE = name;
    SHOWFULLSCREENIMAGE(e());
  }

  std::vector<gfx::Pixel> probes(size_t from, size_t count) {
    std::vector<gfx::Pixel> out;
    for (size_t k = from; k < from + count && k < window->presents.size(); ++k) out.push_back(window->presents[k].probe);
    return out;
  }

  gfx::Image shot(const std::string& name) {
    gfx::Image img;
    const std::string bytes = readFile(dir / name);
    EXPECT_TRUE(gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)) << name;
    return img;
  }
};

// The picture seen through the veil of each of the 52 steps, from `first` by `by`.
std::vector<gfx::Pixel> veils(int first, int by) {
  std::vector<gfx::Pixel> out;
  for (int i = first; i >= 0 && i <= 255; i += by) out.push_back(veiled(PICTURE, i));
  return out;
}

TEST_F(FullscreenTest, WithoutFadesThePictureStillFadesInAndOutAndWaitsForSpace) {
  begin("1 key a\n1.2 key up\n1.5 shot wait.png\n2 key space\n");
  Engine& g = e();
  const int64_t before = g.clock.FRAMES;
  show("chart");

  // 52 steps in, 52 out; the world's own fades are switched off.
  ASSERT_EQ(window->presents.size(), 104u);
  EXPECT_EQ(probes(0, 52), veils(255, -5));
  EXPECT_EQ(probes(52, 52), veils(0, 5));
  EXPECT_EQ(g.clock.FRAMES - before, 52) << "the clock ticks only while the picture comes in";
  EXPECT_GE(window->presents[52].time, 2.0) << "a and the up key did not end the wait";
  EXPECT_TRUE(window->autoPresenting);

  const gfx::Image waiting = shot("wait.png");
  EXPECT_EQ(waiting.row(0)[0], PICTURE);
  EXPECT_EQ(waiting.row(179)[319], PICTURE);
  EXPECT_EQ(g.p.inkey(), "") << "the other keys were taken by the wait";

  const std::vector<std::string> expected = {ev("FULLSCREEN IMAGE LOADED:", "chart"),
                                             ev("FULLSCREEN IMAGE DISPLAYED:", "chart"),
                                             ev("FULLSCREEN IMAGE UNLOADED:", "chart")};
  EXPECT_EQ(events(), expected);
  EXPECT_FALSE(g.p.images.live(platformInt(g.display.FULLSCREENIMAGE)));
}

TEST_F(FullscreenTest, WithFadesTheWorldFadesOutBeforeAndInAfter) {
  begin("2 key space\n");
  Engine& g = e();
  g.sw.DISABLEFADE = 0;
  show("chart");
  // Each step of the world's fades presents twice: its frame, then its veil over it.
  ASSERT_EQ(window->presents.size(), 2 * 52 + 52 + 52 + 2 * 52u);
  EXPECT_EQ(window->presents[103].probe, BLACK) << "the world has faded out";
  EXPECT_EQ(probes(104, 52), veils(255, -5));
  EXPECT_EQ(probes(156, 52), veils(0, 5));
  EXPECT_NE(window->presents[311].probe, PICTURE) << "the world is back at the end";
  EXPECT_NE(window->presents[311].probe, BLACK);
  const std::vector<std::string> expected = {
      ev("FULLSCREEN IMAGE LOADED:", "chart"), ev("DISPLAY EFFECT:", "fade out"),
      ev("FULLSCREEN IMAGE DISPLAYED:", "chart"), ev("DISPLAY EFFECT:", "fade in"),
      ev("FULLSCREEN IMAGE UNLOADED:", "chart")};
  EXPECT_EQ(events(), expected);
}

TEST_F(FullscreenTest, InSpeedrunModeTheClockTicksTwiceAStepAndStaysOnTop) {
  begin("1.5 shot wait.png\n2 key space\n");
  Engine& g = e();
  g.sw.SPEEDRUN = 1;
  window->probeX = 2;  // inside the clock's first cell (a blank: its background)
  window->probeY = 2;
  const int64_t before = g.clock.FRAMES;
  show("chart");
  ASSERT_EQ(window->presents.size(), 104u);
  for (const Present& p : window->presents) EXPECT_EQ(p.probe, CLOCK_BACK);
  const gfx::Image waiting = shot("wait.png");
  EXPECT_EQ(waiting.row(2)[2], CLOCK_BACK);
  EXPECT_EQ(waiting.row(90)[160], PICTURE);

  // 2 a step coming in, 1 with the last picture, 1 a frame of the wait, 1 a step going out.
  const int64_t ticks = g.clock.FRAMES - before;
  const int64_t waitFrames = ticks - 2 * 52 - 1 - 52;
  EXPECT_GE(waitFrames, 60) << "about a second of waiting at 60 frames a second";
  EXPECT_LE(waitFrames, 80);
  EXPECT_EQ(g.p.text.textColour(), 0u) << "the clock leaves both colours transparent";
  EXPECT_EQ(g.p.text.backgroundColour(), 0u);
}

TEST_F(FullscreenTest, APictureThatCannotBeLoadedStillVeilsAndWaits) {
  begin("1 key space\n");
  paint(WHITE);
  show("nothing");
  ASSERT_EQ(window->presents.size(), 104u);
  EXPECT_EQ(window->presents[0].probe, BLACK);
  EXPECT_EQ(countLog(err(258, 22132, "INVALID HANDLE")), 52u);
  EXPECT_EQ(countLog(err(258, 22104, "INVALID HANDLE")), 1u);
  EXPECT_EQ(countLog(err(258, 22172, "INVALID HANDLE")), 52u);
  EXPECT_EQ(countLog(err(258, 22110, "INVALID HANDLE")), 1u);
  EXPECT_GE(window->presents[52].time, 1.0);
  EXPECT_EQ(countLog(ev("FULLSCREEN IMAGE UNLOADED:", "nothing")), 1u);
}

// A frame rate of 0 or below leaves the wait for space unpaced: no error line for every pass
// of it, and the picture still waits for the key.
TEST_F(FullscreenTest, AWaitWithoutAFrameRateIsUnpacedAndQuiet) {
  for (float hertz : {0.f, -5.f}) {
    SCOPED_TRACE(hertz);
    begin("1 key space\n");
    e().meta.HERTZ = hertz;
    show("chart");
    ASSERT_EQ(window->presents.size(), 104u);
    EXPECT_GE(window->presents[52].time, 1.0);
    EXPECT_EQ(countLogPrefix("ERROR:"), 0u);
    EXPECT_EQ(countLog(ev("FULLSCREEN IMAGE UNLOADED:", "chart")), 1u);
  }
}

// The clock's text against the same text drawn by hand in the same font and colours.
class SpeedrunClockTest : public WorldScreenTest {};

TEST_F(SpeedrunClockTest, RunningShowsTheTimeAndACompletedRunSaysSoAboveIt) {
  world();
  Engine& g = e();
  Metadata& m = g.meta;
  m.LETPROMPTCOLOURR = m.LETPROMPTCOLOURG = m.LETPROMPTCOLOURB = m.LETPROMPTCOLOURA = 255;
  m.BGPROMPTCOLOURR = 200;
  m.BGPROMPTCOLOURA = 255;
  g.loop.SPEEDRUNHOUR = 1;
  g.loop.SPEEDRUNMIN = 5;
  g.loop.SPEEDRUNSEC = 3.5f;

  const int expected = g.p.images.create(320, 180, BLACK);
  const auto compare = [&](const char* what) {
    const gfx::Image* got = g.p.images.peek(g.p.screen());
    const gfx::Image* want = g.p.images.peek(expected);
    ASSERT_TRUE(got && want);
    EXPECT_TRUE(got->pixels == want->pixels) << what;
  };
  const auto byHand = [&](std::vector<std::pair<int, std::string>> rows) {
    g.p.images.fillBox(expected, 0, 0, 319, 179, BLACK);
    const int screen = g.p.text.target();
    g.p.text.setTarget(expected);
    g.p.text.setColours(CLOCK_TEXT, CLOCK_BACK);
    for (const auto& [y, text] : rows) g.p.text.drawAt(0, y, text);
    g.p.text.setTarget(screen);
    g.p.text.setColours(0, 0);
  };

  g.sw.SPEEDRUN = 1;
  paint(BLACK);
  SHOWSPEEDRUNTIMER(g);
  byHand({{0, " 1: 5: 3.5"}});
  compare("running");

  g.sw.SPEEDRUN = 2;
  paint(BLACK);
  SHOWSPEEDRUNTIMER(g);
  byHand({{0, "RUN COMPLETE!"}, {10, " 1: 5: 3.5"}});
  compare("complete");
  EXPECT_EQ(g.p.text.textColour(), 0u);
  EXPECT_EQ(g.p.text.backgroundColour(), 0u);
}

// The script command hands over only names of the interface folder's pictures.
class ShowImageLineTest : public ScriptTest {};

TEST_F(ShowImageLineTest, ANameLeadingOutOfTheFolderIsNotShown) {
  Engine& g = e();
  g.meta.UILOC = "ui/";
  writeFile(dir / "ui/.keep", "");
  writeFile(dir / "secret.png", "not read");
  script("m1/peek", "showimage ../secret\r\n");
  run("peek");
  EXPECT_EQ(g.script.SHOWIMAGE, "");
  for (const std::string& line : events()) EXPECT_EQ(line.find("FULLSCREEN IMAGE"), std::string::npos) << line;
}

}  // namespace
}  // namespace gorv::test
