// The real binary on a copy of the demo, started beside the objects its scripts animate
// and show: the great lantern relit with Wren's and the lantern's animations in speedrun mode,
// and the keeper's log shown as a fullscreen picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/gfx/image.h"

namespace {

namespace fs = std::filesystem;
using namespace gorv::test::e2e;

const std::string kDemo = GORV_SOURCE_DIR "/demo";

int channel(gorv::gfx::Pixel p, int shift) { return int((p >> shift) & 255); }

// Pixels of rows y1 to y2 (from x 0 to 120) in the green of the clock's text (the prompt's
// 128, 255, 128, anti-aliased over its dark background): green well above red and blue.
int green(const gorv::gfx::Image& img, int y1, int y2) {
  int n = 0;
  for (int y = y1; y <= y2 && y < img.height; ++y)
    for (int x = 0; x < 120 && x < img.width; ++x) {
      const gorv::gfx::Pixel p = img.row(y)[x];
      n += channel(p, 8) - std::max(channel(p, 16), channel(p, 0)) > 50;
    }
  return n;
}

class DemoDisplay : public ::testing::Test, protected GameCopy {
 protected:
  void SetUp() override {
    copyFresh(kDemo);
    fs::copy_file(path("save/defaultsave.ddf"), path("save/savedata.ddf"), fs::copy_options::overwrite_existing);
  }
  // The save's first line: map, currency, screen mode, map origin, facing (up), sound off.
  void startAt(int map, int originX, int originY) {
    setLine("save/savedata.ddf", 1,
            std::to_string(map) + ",0,2," + std::to_string(originX) + "," + std::to_string(originY) + ",1,1,.8,.8,0");
  }
  std::vector<std::string> play(const std::string& events, const std::vector<std::string>& args = {}) {
    return runToLog(events, args, {"GORV_MAX_SECONDS=90", "GORV_DATE=06-15-2024", "GORV_CLOCK_START=21:30:00"});
  }
};

// Below the great lantern of map 3 (map (266, 214) at the screen's centre) with the new wick
// (checkpoint 3): a walk up into it and space relight it; both animations play and the run
// completes, so the speedrun clock ends on "RUN COMPLETE!" over the time.
TEST_F(DemoDisplay, RelightingTheLanternAnimatesWrenAndTheLanternAndCompletesTheSpeedrun) {
  startAt(3, -114, -136);
  setLine("save/savedata.ddf", 1 + 16 + 3, "1");
  // Space until well after the close: a close is taken only once no script runs, and every
  // banner of the scripts meanwhile waits for one.
  const std::string events =
      "6 shot running.png\n6.2 hold up 1.5\n8 key space\n41 shot complete.png\n42 close\n" + spacePresses(12, 60, 2);
  const std::vector<std::string> log = play(events, {"-SPEEDRUN"});

  EXPECT_TRUE(inOrder(log, {event("ANIMATION LOADED:", "wren-strike", " 6 "),
                            event("ANIMATION UNLOADED:", "wren-strike", " 6 "),
                            event("ANIMATION LOADED:", "lantern-light", " 8 "),
                            event("ANIMATION UNLOADED:", "lantern-light", " 8 ")}));
  for (const std::string& line : log)
    for (const char* where : {"LINE:  220", "LINE:  221", "LINE:  222"})
      EXPECT_EQ(line.find(where), std::string::npos) << line;
  bool completed = false;
  for (const std::string& line : log) completed |= line.rfind("SPEEDRUN COMPLETE:", 0) == 0;
  EXPECT_TRUE(completed);
  bool resultFile = false;
  for (const auto& f : fs::directory_iterator(home())) resultFile |= f.path().filename().string().rfind("speedrun - ", 0) == 0;
  EXPECT_TRUE(resultFile);

  // The clock: one row of text while it runs; "RUN COMPLETE!" and the time below it at the end.
  const gorv::gfx::Image running = decodeShot(path("running.png"));
  const gorv::gfx::Image complete = decodeShot(path("complete.png"));
  EXPECT_GT(green(running, 0, 9), 10);
  EXPECT_GT(green(complete, 0, 9), green(running, 0, 9) + 10) << "RUN COMPLETE!";
  EXPECT_GT(green(complete, 11, 19), green(running, 11, 19) + 10) << "the final time";
}

// Facing the keeper's log on map 2 (map (343, 137) at the screen's centre): space shows the
// picture, which stays until the next space, then the line about it is said.
TEST_F(DemoDisplay, TheKeepersLogIsShownFullscreenUntilSpace) {
  startAt(2, -191, -59);
  const std::string events =
      "6 hold up 1\n7.5 key space\n10 shot picture.png\n10.5 key space\n11 close\n" + spacePresses(12, 30, 1);
  const std::vector<std::string> log = play(events);
  EXPECT_TRUE(inOrder(log, {event("FULLSCREEN IMAGE LOADED:", "keeperslog"),
                            event("FULLSCREEN IMAGE DISPLAYED:", "keeperslog"),
                            event("FULLSCREEN IMAGE UNLOADED:", "keeperslog")}));
  const gorv::gfx::Image shot = decodeShot(path("picture.png"));
  const gorv::gfx::Image picture = decodeShot(path("ui/keeperslog.png"));
  ASSERT_EQ(shot.width, 320);
  ASSERT_GE(picture.width, 320);
  int differing = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) differing += shot.row(y)[x] != picture.row(y)[x];
  EXPECT_EQ(differing, 0) << "the picture lands on the screen pixel for pixel";
}

}  // namespace
