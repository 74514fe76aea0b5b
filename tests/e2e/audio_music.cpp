// The real binary through the headless backend: the music streams as it plays, and what the
// loopback output renders of it depends on nothing but the run's input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using namespace gorv::test::e2e;

// The loudest sample of a 16-bit stereo WAV file between two times.
int loudest(const std::string& wav, double from, double to) {
  int peak = 0;
  const size_t end = std::min(wav.size(), 44 + size_t(to * 48000) * 4);
  for (size_t i = 44 + size_t(from * 48000) * 4; i + 2 <= end; i += 2)
    peak = std::max(peak, std::abs(wavSample(wav, i)));
  return peak;
}

// The demo with a title track at 44.1 kHz (resampled as it plays, and shorter than the title
// menu lasts, so it loops): the title menu, Play, the map's fade and load and its own track.
// Two runs render the same sound to the last sample.
TEST(MusicStreams, TheHeadlessSoundIsTheSameFromRunToRun) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    GameCopy g;
    g.copyFresh(GORV_SOURCE_DIR "/demo");
    fs::copy_file(GORV_FIXTURES "/sound/music44k.ogg", g.path("music/title.ogg"), fs::copy_options::overwrite_existing);
    const double play = g.titleMenuKeyTime() + 7;  // the title track has looped by then
    g.pressPlayAtTitle(false);
    const std::string wav = g.beside("out.wav");
    const RunResult r = g.run(std::to_string(play) + " key space\n" + std::to_string(play + 6) + " close\n", {},
                              {"GORV_AUDIO_OUT=" + wav, "GORV_MAX_SECONDS=60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto b = logBodies(g.logText());
    EXPECT_TRUE(inOrder(b, {event("MUSIC PLAYING:", "title"), event("MUSIC STOPPED:", "title"),
                            event("MUSIC PLAYING:", "marsh")}));
    const std::string sound = readFile(wav);
    ASSERT_GT(sound.size(), 44 + size_t(play + 5) * 48000 * 4);
    // The title track through its loop, and the map's track.
    EXPECT_GT(loudest(sound, play - 2.5, play - 0.5), 2000);
    EXPECT_GT(loudest(sound, play + 4, play + 5.5), 2000);
    if (run == 0) first = sound;
    else EXPECT_TRUE(sound == first) << "the two runs' sound differs";
  }
}

}  // namespace
