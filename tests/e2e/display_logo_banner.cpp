// The real binary through the headless backend: the start-up's developer logo after the
// loading bar (its sound, its hold, the first clock tick of the run, which decides how a close
// is served), and the text banner that an erase of the save data shows before the program
// closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using namespace gorv::test::e2e;

// The frames in the request line of the shutdown, -1 without one.
int requestFrames(const std::vector<std::string>& lines) {
  for (const auto& l : lines) {
    std::smatch m;
    if (std::regex_match(l, m, std::regex(R"(SYSTEM QUIT REQUESTED! +FRAMES:  (\d+) )"))) return std::stoi(m[1]);
  }
  return -1;
}

// The seconds from the start of a 16-bit stereo WAV file to its first loud sample; -1 if none.
double onset(const std::string& wav) {
  const std::string b = readFile(wav);
  for (size_t i = 44; i + 2 <= b.size(); i += 4) {
    if (std::abs(wavSample(b, i)) > 1000) return double((i - 44) / 4) / 48000;
  }
  return -1;
}

class LogoAndBanner : public ::testing::Test, protected GameCopy {
 protected:
  void game(const std::string& source) { copyFresh(source); }
  std::string wav() const { return beside("out.wav"); }

  RunResult run(const std::string& events, const std::vector<std::string>& args = {}) {
    return GameCopy::run(events, args, {"GORV_AUDIO_OUT=" + wav(), "GORV_MAX_SECONDS=60"});
  }
  std::vector<std::string> log() const { return logBodies(logText()); }
  std::string shot(const std::string& name) const { return readFile(home() + "/" + name); }
};

// The demo's start-up: once everything is loaded, the logo with its sound at once (mode 1),
// fading in, held three seconds without a key, fading out; then the title menu and the loop.
// The logo stands still while it is held.
TEST_F(LogoAndBanner, DemoShowsTheLogoWithItsSoundOnceLoaded) {
  game(GORV_SOURCE_DIR "/demo");
  RunResult r = run("0.4 shot fading.png\n2 shot held1.png\n3.5 shot held2.png\n9 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto b = log();
  EXPECT_TRUE(inOrder(b, {event("UI ITEMS LOADED", ""), event("SOUND EFFECT PLAYING:", "devlogo"),
                          event("DEVELOPER LOGO DISPLAYED", ""), event("ENGINE LOOP: ", "active!"),
                          "=== SYSTEM QUIT ==="}));
  EXPECT_EQ(count(b, event("DEVELOPER LOGO DISPLAYED", "")), 1u);

  const std::string fading = shot("fading.png"), held1 = shot("held1.png"), held2 = shot("held2.png");
  ASSERT_FALSE(fading.empty());
  ASSERT_FALSE(held1.empty());
  EXPECT_EQ(held1, held2);
  EXPECT_NE(fading, held1);

  const double start = onset(wav());
  EXPECT_GE(start, 0);
  EXPECT_LT(start, 0.1);
  // The logo's 52 ticks come before the loop's.
  EXPECT_GT(requestFrames(b), 52);
}

// Until the first clock tick, the first step of the logo's fade-in, a close ends the process at
// once: no shutdown, no quit marker. From then on a tick takes it: here one of the fade-in's,
// so the shutdown runs within the start-up, before the logo is held.
TEST_F(LogoAndBanner, ACloseBeforeTheLogosFirstTickEndsAtOnceAndOneDuringItShutsDown) {
  struct Case {
    const char* events;
    bool shutdown;
  };
  const Case cases[] = {{"0 close\n", false}, {"0.5 close\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    game(GORV_FIXTURES "/minimal");
    RunResult r = run(c.events);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto b = log();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(count(b, "=== SYSTEM BOOT ==="), 1u);
    EXPECT_EQ(count(b, event("DEVELOPER LOGO DISPLAYED", "")), 0u);
    EXPECT_EQ(count(b, "=== SYSTEM QUIT ==="), c.shutdown ? 1u : 0u);
    if (c.shutdown) {
      EXPECT_NEAR(requestFrames(b), 30, 2);  // 0.5 s of the fade-in at 60 steps a second
    } else {
      EXPECT_EQ(requestFrames(b), -1);
    }
    fs::remove_all(home());
  }
}

// "-ERASESAVE": once the save is erased, the banner tells the user and waits for space; the
// program closes after it. The picture is counted as hidden after the logo, so the world is
// not dimmed first, and the undim at the end brightens it.
TEST_F(LogoAndBanner, ErasedSaveIsToldInTheBannerWhichWaitsForSpace) {
  game(GORV_SOURCE_DIR "/demo");
  RunResult r = run("8.5 shot waiting1.png\n9.5 shot waiting2.png\n10 key space\n", {"-ERASESAVE"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto b = log();
  const std::string message = "Savedata erased! Saltmarsh Lantern will now close!";
  EXPECT_TRUE(inOrder(b, {event("DEVELOPER LOGO DISPLAYED", ""), event("SAVEDATA ERASED:", "save/savedata.ddf"),
                          event("TEXT BANNER:", message, " 50 "), event("DISPLAY EFFECT:", "undim screen"),
                          "=== SYSTEM QUIT ==="}));
  EXPECT_EQ(count(b, event("DISPLAY EFFECT:", "dim screen")), 0u);
  // The narrator has no face, so the waiting banner stands still.
  EXPECT_FALSE(shot("waiting1.png").empty());
  EXPECT_EQ(shot("waiting1.png"), shot("waiting2.png"));
  EXPECT_FALSE(fs::exists(home() + "/data/banner.tmp"));
  // The wait ticked the clock until the space at 10 s.
  EXPECT_GT(requestFrames(b), 52 + 60);
}

}  // namespace
