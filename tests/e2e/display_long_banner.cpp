// The real binary typing a very long text in the banner at full speed: the talk tones it asks
// for faster than they play must not pile up, so the run's peak memory stays close to that of a
// short text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using gorv::test::RunResult;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// Words and blanks, without a comma (a script's `say` ends at one) or a blank at the end (the
// script reader trims it).
std::string words(size_t length) {
  static const char* const kWords[] = {"salt", "marsh", "lantern", "tide", "heron", "reed", "gull"};
  std::string s;
  for (size_t k = 0; s.size() < length; ++k) s += std::string(kWords[k * 5 % 7]) + " ";
  s.resize(length);
  if (s.back() == ' ') s.back() = 's';
  return s;
}

struct BannerRun {
  long peakKb;
  std::vector<std::string> log;
};

// The demo in developer mode runs a script of one `say` from the prompt; space stands in the
// key buffer for every character, so the banner types one character a frame and pages at once.
// The talk tone of every character sounds (the demo's main player has notes).
BannerRun sayFromPrompt(const std::string& text) {
  GameCopy game;
  game.copyFresh(GORV_BINARY_DIR "/demo");
  game.setLine("data/engine.ddf", 17, "1");  // AUTOTXTSFX: a tone per character
  writeFile(game.path("scripts/m1/long.gsx"), "say " + text + "\r\n");
  const double typed = 12 + double(text.size()) / 60 + 30;  // one character a frame at 60 Hz
  const std::string events = "10 key /\n10.1 text script long\n10.2 key enter\n12 text " +
                             std::string(text.size() + 1000, ' ') + "\n" + std::to_string(typed) + " close\n";
  const RunResult r = game.run(events, {"-DEVMODE"}, {"GORV_MAX_SECONDS=" + std::to_string(int(typed) + 60)});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return {r.peakRssKb, logBodies(game.logText())};
}

TEST(LongBanner, FortyThousandCharactersAddAtMostTenMegabytesAtThePeak) {
  ASSERT_TRUE(std::filesystem::exists(GORV_BINARY_DIR "/demo/data/engine.ddf")) << "the demo is staged by building gorv";
  const std::string shortText = words(40), longText = words(40000);
  const BannerRun little = sayFromPrompt(shortText);
  const BannerRun big = sayFromPrompt(longText);
  EXPECT_EQ(count(little.log, event("TEXT BANNER:", shortText, " 40 ")), 1u);
  EXPECT_EQ(count(big.log, event("TEXT BANNER:", longText, " 40000 ")), 1u);
  ASSERT_GT(little.peakKb, 0);
  EXPECT_LE(big.peakKb - little.peakKb, 10 * 1024) << "peak " << big.peakKb << " KiB against " << little.peakKb;
}

}  // namespace
