// Playback through the loopback output: what the handles do is checked in the rendered sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/fail.h"
#include "platform/sound/sound.h"
#include "sound_signal.h"
#include "test_support.h"

namespace gorv::sound {
namespace {

using test::Channel;
using test::soundFixture;

constexpr int RATE = 48000;
constexpr double FULL_RMS = 0.5 * 32767 / 1.41421356;  // the fixtures' sine at half scale

std::size_t frames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * RATE)); }

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sound.openLoopback(RATE)); }

  std::vector<int16_t> render(double seconds) {
    std::vector<int16_t> out(frames(seconds) * 2, 12345);
    sound.render(out.data(), static_cast<int>(frames(seconds)));
    return out;
  }
  int load(const char* name) {
    const int h = sound.load(soundFixture(name));
    EXPECT_GT(h, 0) << name;
    return h;
  }
  static double rmsOf(const std::vector<int16_t>& s, double from, double to, int ch = 0) {
    return test::rms(Channel{s, 2, ch}, frames(from), frames(to));
  }
  static int peakOf(const std::vector<int16_t>& s, double from, double to) {
    return std::max(test::peak(Channel{s, 2, 0}, frames(from), frames(to)),
                    test::peak(Channel{s, 2, 1}, frames(from), frames(to)));
  }
  static double hzOf(const std::vector<int16_t>& s, double from, double to, int ch = 0) {
    return test::frequency(Channel{s, 2, ch}, frames(from), frames(to), RATE);
  }

  Failures fail;
  Sound sound{fail};
};

TEST_F(Loopback, RendersExactlyTheFramesAskedForAndSilenceWhenIdle) {
  EXPECT_TRUE(sound.hasOutput());
  EXPECT_EQ(sound.outputRate(), RATE);
  std::vector<int16_t> out(2 * 1000 + 2, 777);
  sound.render(out.data(), 1000);
  for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(out[2000], 777);  // nothing written past the frames asked for
  EXPECT_EQ(out[2001], 777);
}

TEST_F(Loopback, PlaysALoadedSoundAtItsPitchOnBothChannels) {
  const int h = load("tone440.ogg");
  sound.play(h);
  EXPECT_TRUE(sound.playing(h));
  const auto out = render(0.5);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_NEAR(rmsOf(out, 0.01, 0.5, ch), FULL_RMS, FULL_RMS * 0.1) << ch;
    EXPECT_NEAR(hzOf(out, 0, 0.5, ch), 440, 3) << ch;
  }
  EXPECT_TRUE(sound.playing(h));
  EXPECT_EQ(fail.count, 0);
}

TEST_F(Loopback, PlayOnceEndsAndLoopGoesOnPastTheEnd) {
  const int once = load("tone1000_stereo.ogg");  // 0.5 s
  sound.play(once);
  auto out = render(0.7);
  EXPECT_GT(rmsOf(out, 0.1, 0.45), FULL_RMS * 0.8);
  EXPECT_EQ(peakOf(out, 0.52, 0.7), 0);
  EXPECT_FALSE(sound.playing(once));

  sound.loop(once);
  out = render(1.7);
  EXPECT_TRUE(sound.playing(once));
  for (double t : {0.1, 0.6, 1.1, 1.55})
    EXPECT_GT(rmsOf(out, t, t + 0.1), FULL_RMS * 0.8) << t;
  EXPECT_NEAR(hzOf(out, 1.0, 1.7), 1000, 5);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(Loopback, StopSilencesAtOnce) {
  const int h = load("tone440.ogg");
  sound.loop(h);
  render(0.2);
  sound.stop(h);
  EXPECT_FALSE(sound.playing(h));
  const auto out = render(0.3);
  EXPECT_EQ(peakOf(out, 0.005, 0.3), 0);
}

// Pause holds the sound; play afterwards starts it from the beginning again, so it lasts its
// full second from there.
TEST_F(Loopback, PauseSilencesAndPlayStartsAfresh) {
  const int h = load("tone440.ogg");  // 1 s
  sound.play(h);
  render(0.3);
  sound.pause(h);
  EXPECT_FALSE(sound.playing(h));
  auto out = render(0.5);
  EXPECT_EQ(peakOf(out, 0.005, 0.5), 0);

  sound.play(h);
  EXPECT_TRUE(sound.playing(h));
  out = render(0.9);
  EXPECT_GT(rmsOf(out, 0.0, 0.9), FULL_RMS * 0.9);
  EXPECT_TRUE(sound.playing(h));
  out = render(0.2);
  EXPECT_FALSE(sound.playing(h));
  EXPECT_EQ(peakOf(out, 0.11, 0.2), 0);
}

TEST_F(Loopback, VolumeScalesTheAmplitudeAndIsClamped) {
  const int h = load("tone440.ogg");
  struct Case {
    double volume;
    double factor;
  } cases[] = {{1, 1}, {0.5, 0.5}, {0.25, 0.25}, {0, 0}, {2, 1}, {-1, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    sound.setVolume(h, c.volume);
    sound.play(h);
    const auto out = render(0.3);
    sound.stop(h);
    render(0.01);
    EXPECT_NEAR(rmsOf(out, 0.05, 0.3), FULL_RMS * c.factor, FULL_RMS * 0.05) << c.volume;
  }
  // Volume is kept across plays and also applies to a sound that is already playing.
  sound.setVolume(h, 0.5);
  sound.loop(h);
  const double half = rmsOf(render(0.2), 0.05, 0.2);
  sound.setVolume(h, 1);
  const double full = rmsOf(render(0.2), 0.05, 0.2);
  EXPECT_NEAR(half / full, 0.5, 0.03);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(Loopback, SoundsMixAndActOnTheirOwnHandles) {
  const int a = load("tone440.ogg");
  const int b = load("tone1000_stereo.ogg");
  ASSERT_NE(a, b);
  sound.loop(a);
  sound.play(b);
  sound.setVolume(b, 0);
  render(0.1);
  sound.stop(b);
  const auto out = render(0.3);
  EXPECT_TRUE(sound.playing(a));
  EXPECT_NEAR(hzOf(out, 0.01, 0.3), 440, 3);
  EXPECT_NEAR(rmsOf(out, 0.01, 0.3), FULL_RMS, FULL_RMS * 0.1);
}

using Op = std::function<void(Sound&, int)>;
const std::vector<std::pair<const char*, Op>>& operations() {
  static const std::vector<std::pair<const char*, Op>> ops = {
      {"play", [](Sound& s, int h) { s.play(h); }},
      {"loop", [](Sound& s, int h) { s.loop(h); }},
      {"pause", [](Sound& s, int h) { s.pause(h); }},
      {"stop", [](Sound& s, int h) { s.stop(h); }},
      {"setVolume", [](Sound& s, int h) { s.setVolume(h, 0.5); }},
      {"playing", [](Sound& s, int h) { EXPECT_FALSE(s.playing(h)); }},
      {"free", [](Sound& s, int h) { s.free(h); }},
  };
  return ops;
}

TEST_F(Loopback, HandleZeroDoesNothingWithoutError) {
  const int other = load("tone440.ogg");
  sound.loop(other);
  for (const auto& [name, op] : operations()) op(sound, 0);
  EXPECT_EQ(fail.count, 0);
  EXPECT_TRUE(sound.playing(other));  // handle 0 touched no live sound
}

TEST_F(Loopback, InvalidHandlesRaiseErrorFiveAndTouchNothing) {
  const int live = load("tone440.ogg");
  const int freed = load("tone1000_stereo.ogg");
  sound.free(freed);
  sound.loop(live);
  for (int bad : {-1, freed, 99, 40000}) {
    for (const auto& [name, op] : operations()) {
      const int before = fail.count;
      op(sound, bad);
      EXPECT_EQ(fail.count, before + 1) << name << " " << bad;
      EXPECT_EQ(fail.lastCode, 5) << name << " " << bad;
    }
  }
  EXPECT_TRUE(sound.playing(live));
  EXPECT_NEAR(hzOf(render(0.2), 0.01, 0.2), 440, 3);
}

TEST_F(Loopback, AFailingHookLeavesTheSoundUsable) {
  fail.hook = [](int, int) { throw ProgramEnd{1}; };
  EXPECT_THROW(sound.play(5), ProgramEnd);
  EXPECT_THROW(sound.tone(5, 0.1), ProgramEnd);
  fail.hook = nullptr;
  const int h = load("tone440.ogg");
  sound.play(h);
  EXPECT_GT(rmsOf(render(0.1), 0.01, 0.1), FULL_RMS * 0.5);
}

TEST_F(Loopback, LoadFailuresGiveZeroWithoutError) {
  test::TempDir dir;
  test::writeFile(dir / "garbage.ogg", std::string("\x01\x02OggS\xff\xfe garbage", 17));
  test::writeFile(dir / "empty.ogg", "");
  for (const std::string& path : {dir / "missing.ogg", dir / "garbage.ogg", dir / "empty.ogg",
                                  dir.str(), std::string()})
    EXPECT_EQ(sound.load(path), 0) << path;
  EXPECT_EQ(fail.count, 0);
}

// The engine keeps handles in 16-bit integers and frees and reloads whole sets.
TEST_F(Loopback, FreedHandleNumbersAreGivenOutAgain) {
  const int a = load("tone440.ogg");
  const int b = load("tone440.ogg");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  for (int i = 0; i < 50; ++i) {
    sound.free(a);
    EXPECT_EQ(load("tone440.ogg"), a);
  }
  sound.play(b);
  EXPECT_GT(rmsOf(render(0.1), 0.01, 0.1), FULL_RMS * 0.5);
}

TEST_F(Loopback, ToneSoundsAtItsFrequencyForItsDuration) {
  sound.tone(1000, 0.1);
  const auto out = render(0.3);
  EXPECT_NEAR(hzOf(out, 0, 0.1), 1000, 10);
  EXPECT_GT(rmsOf(out, 0.01, 0.09), 3000);
  EXPECT_EQ(peakOf(out, 0.105, 0.3), 0);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(Loopback, BeepIsAShort800HzTone) {
  sound.beep();
  const auto out = render(0.5);
  EXPECT_NEAR(hzOf(out, 0, 0.24), 800, 8);
  EXPECT_GT(rmsOf(out, 0.01, 0.24), 3000);
  EXPECT_EQ(peakOf(out, 0.26, 0.5), 0);
}

// The banner calls tone once per typed character without waiting: the tones must follow one
// another, not overlap or replace each other. Frequency 0 is a pause of its length.
TEST_F(Loopback, TonesQueueOneAfterAnother) {
  const double tick = 1 / 18.2;
  sound.tone(500, tick);
  sound.tone(1500, tick);
  sound.tone(0, tick);
  sound.tone(700, tick);
  const auto first = render(1.5 * tick);
  EXPECT_NEAR(hzOf(first, 0, tick), 500, 15);
  // A tone queued in the middle of another one neither cuts nor restarts it: it follows
  // the last one of the queue.
  sound.tone(900, tick);
  const auto rest = render(4 * tick + 0.1);  // from the middle of the 1500 Hz tone
  EXPECT_NEAR(hzOf(first, tick, 1.5 * tick), 1500, 60);
  EXPECT_GT(rmsOf(rest, 0, 0.5 * tick - 0.002), 3000);
  EXPECT_NEAR(hzOf(rest, 0, 0.5 * tick), 1500, 60);
  EXPECT_EQ(peakOf(rest, 0.5 * tick + 0.002, 1.5 * tick - 0.002), 0);
  EXPECT_NEAR(hzOf(rest, 1.5 * tick, 2.5 * tick), 700, 15);
  EXPECT_NEAR(hzOf(rest, 2.5 * tick, 3.5 * tick), 900, 20);
  EXPECT_GT(rmsOf(rest, 2.5 * tick + 0.005, 3.5 * tick - 0.005), 3000);
  EXPECT_EQ(peakOf(rest, 3.5 * tick + 0.003, 4 * tick + 0.1), 0);
  // Once the queue has run dry, the next tone starts at once.
  sound.tone(1000, tick);
  EXPECT_NEAR(hzOf(render(tick), 0, tick), 1000, 20);
  EXPECT_EQ(fail.count, 0);
}

// A banner typing at full speed asks for a tone of one clock tick every frame, three times
// faster than they play. The queue stays a quarter second long at most (a tone that would start
// later is dropped), its buffers are reused once played, and the sound ends soon after the last
// call instead of running on behind it. A device that never plays holds no more.
TEST_F(Loopback, TonesAskedFasterThanTheyPlayStayInStepWithTheCaller) {
  const double tick = 1 / 18.2;
  const double maxLag = 0.25;
  const std::size_t mostBuffers = static_cast<std::size_t>((maxLag + tick) / tick) + 1;
  for (int i = 0; i < 2000; ++i) {
    sound.tone(i % 2 ? 500 : 1000, tick);
    ASSERT_LE(sound.toneBacklog(), maxLag + tick + 1e-9) << i;
    ASSERT_LE(sound.toneBuffers(), mostBuffers) << i;
    render(1.0 / 60);
  }
  const auto out = render(1.0);
  EXPECT_GT(rmsOf(out, 0, maxLag), 3000);  // the tones still sound back to back
  EXPECT_EQ(peakOf(out, maxLag + tick + 0.002, 1.0), 0);
  EXPECT_EQ(sound.toneBacklog(), 0);

  for (int i = 0; i < 40000; ++i) sound.tone(700, tick);
  EXPECT_LE(sound.toneBacklog(), maxLag + tick + 1e-9);
  EXPECT_LE(sound.toneBuffers(), mostBuffers);
  // The first of them sounds at once, in full.
  EXPECT_NEAR(hzOf(render(tick), 0, tick), 700, 15);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(Loopback, BadTonesRaiseErrorFiveAndStaySilent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double hz, seconds;
  } cases[] = {{20, 0.1}, {36.9, 0.1}, {32767.5, 0.1}, {-440, 0.1}, {nan, 0.1},
               {440, -0.1}, {440, nan}, {440, std::numeric_limits<double>::infinity()}};
  for (const Case& c : cases) {
    const int before = fail.count;
    sound.tone(c.hz, c.seconds);
    EXPECT_EQ(fail.count, before + 1) << c.hz << " " << c.seconds;
    EXPECT_EQ(fail.lastCode, 5);
  }
  EXPECT_EQ(peakOf(render(0.2), 0, 0.2), 0);
  // The edges of the range are good notes; one above half the output rate cannot sound.
  const int before = fail.count;
  sound.tone(37, 0.01);
  sound.tone(32767, 0.01);
  sound.tone(440, 0);
  EXPECT_EQ(fail.count, before);
}

TEST(LoopbackOutputs, AreDeterministicAndIndependent) {
  Failures fail;
  Sound a{fail}, b{fail};
  ASSERT_TRUE(a.openLoopback(RATE));
  ASSERT_TRUE(b.openLoopback(RATE));
  const int ha = a.load(soundFixture("tone440.ogg"));
  const int hb = b.load(soundFixture("tone440.ogg"));
  a.play(ha);
  a.tone(600, 0.1);
  b.play(hb);
  b.tone(600, 0.1);
  std::vector<int16_t> ra(frames(0.4) * 2), rb(frames(0.4) * 2);
  a.render(ra.data(), static_cast<int>(frames(0.4)));
  b.render(rb.data(), static_cast<int>(frames(0.4)));
  EXPECT_EQ(ra, rb);

  b.stop(hb);  // one output's sound does not reach the other
  a.render(ra.data(), static_cast<int>(frames(0.2)));
  b.render(rb.data(), static_cast<int>(frames(0.2)));
  EXPECT_GT(test::rms(Channel{ra, 2, 0}, 0, frames(0.2)), FULL_RMS * 0.8);
  EXPECT_EQ(test::peak(Channel{rb, 2, 0}, frames(0.005), frames(0.2)), 0);
  EXPECT_EQ(fail.count, 0);
}

TEST(SoundWithoutOutput, EverythingWorksSilently) {
  Failures fail;
  Sound sound{fail};
  EXPECT_FALSE(sound.hasOutput());
  EXPECT_EQ(sound.outputRate(), 0);
  EXPECT_EQ(sound.load(soundFixture("missing.ogg")), 0);
  const int h = sound.load(soundFixture("tone440.ogg"));
  EXPECT_GT(h, 0);
  sound.loop(h);
  sound.setVolume(h, 0.3);
  sound.pause(h);
  sound.play(h);
  EXPECT_FALSE(sound.playing(h));
  sound.stop(h);
  sound.beep();
  sound.tone(440, 0.1);
  std::vector<int16_t> out(200, 5);
  sound.render(out.data(), 100);
  EXPECT_EQ(out, std::vector<int16_t>(200, 0));
  sound.free(h);
  EXPECT_EQ(fail.count, 0);
  sound.play(h);  // freed: invalid, as with output
  EXPECT_EQ(fail.count, 1);
  EXPECT_EQ(fail.lastCode, 5);
}

// A loopback output opened after loading leaves the earlier sounds valid and silent.
TEST(SoundWithoutOutput, SoundsLoadedBeforeTheOutputStaySilentHandles) {
  Failures fail;
  Sound sound{fail};
  const int early = sound.load(soundFixture("tone440.ogg"));
  ASSERT_TRUE(sound.openLoopback(RATE));
  sound.play(early);
  std::vector<int16_t> out(frames(0.1) * 2);
  sound.render(out.data(), static_cast<int>(frames(0.1)));
  EXPECT_EQ(test::peak(Channel{out, 2, 0}, 0, frames(0.1)), 0);
  const int late = sound.load(soundFixture("tone440.ogg"));
  EXPECT_NE(late, early);
  sound.play(late);
  sound.render(out.data(), static_cast<int>(frames(0.1)));
  EXPECT_GT(test::rms(Channel{out, 2, 0}, frames(0.01), frames(0.1)), FULL_RMS * 0.8);
  EXPECT_EQ(fail.count, 0);
}

// Runs in a child process (below): opens the machine's default output, whatever it is.
TEST(SoundDevice, ChildUsesTheDefaultDevice) {
  if (!std::getenv("GORV_SOUND_DEVICE_CHILD")) GTEST_SKIP() << "run by DefaultDeviceIsQuiet";
  Failures fail;
  Sound sound{fail};
  const bool opened = sound.openDevice();
  EXPECT_EQ(sound.hasOutput(), opened);
  const int h = sound.load(soundFixture("tone440.ogg"));
  EXPECT_GT(h, 0);
  sound.setVolume(h, 0);
  sound.play(h);
  sound.tone(440, 0.01);
  sound.stop(h);
  sound.free(h);
  EXPECT_EQ(fail.count, 0);
}

// On a machine without a sound device (or with one), opening it prints nothing on stderr.
TEST(SoundDevice, DefaultDeviceIsQuiet) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // An empty ALSOFT_LOGLEVEL counts as unset, whatever the calling environment holds.
  const test::RunResult r =
      test::run({self, "--gtest_filter=SoundDevice.ChildUsesTheDefaultDevice"},
                {"GORV_SOUND_DEVICE_CHILD=1", "ALSOFT_LOGLEVEL="});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("[       OK ] SoundDevice.ChildUsesTheDefaultDevice"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace gorv::sound
