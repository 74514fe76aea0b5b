// Decoding the fixture OGG files and resampling them to an output rate.
#include <gtest/gtest.h>

#include <random>

#include "platform/sound/sound.h"
#include "sound_signal.h"
#include "test_support.h"

namespace gorv::sound {
namespace {

using test::Channel;
using test::soundFixture;

struct DecodeCase {
  const char* file;
  int rate;
  int channels;
  std::size_t frames;
  double hz[2];  // per channel
};

class DecodeFixture : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFixture, GivesRateChannelsLengthAndPitch) {
  const DecodeCase& c = GetParam();
  Pcm pcm;
  ASSERT_TRUE(decodeOgg(soundFixture(c.file), pcm));
  EXPECT_EQ(pcm.sampleRate, c.rate);
  EXPECT_EQ(pcm.channels, c.channels);
  EXPECT_EQ(pcm.frames(), c.frames);
  for (int ch = 0; ch < c.channels; ++ch) {
    Channel chan{pcm.samples, pcm.channels, ch};
    EXPECT_NEAR(test::frequency(chan, 0, pcm.frames(), c.rate), c.hz[ch], c.hz[ch] * 0.005) << ch;
    // Encoded at half of full scale: a sine of that peak.
    EXPECT_NEAR(test::rms(chan, 0, pcm.frames()), 0.5 * 32767 / std::sqrt(2.0), 600) << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecodeFixture,
                         ::testing::Values(DecodeCase{"tone440.ogg", 22050, 1, 22050, {440}},
                                           DecodeCase{"tone1000_stereo.ogg", 44100, 2, 22050, {1000, 1000}},
                                           // 5.1 mixed to stereo, its low-frequency channel dropped
                                           DecodeCase{"tone_surround51.ogg", 22050, 2, 11025, {440, 1000}}));

struct ResampleCase {
  const char* file;
  int outRate;
  double hz;
};

class ResampleFixture : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(ResampleFixture, KeepsLengthPitchLevelAndTiming) {
  const ResampleCase& c = GetParam();
  Pcm in;
  ASSERT_TRUE(decodeOgg(soundFixture(c.file), in));
  const Pcm out = resample(in, c.outRate);
  ASSERT_EQ(out.sampleRate, c.outRate);
  ASSERT_EQ(out.channels, 2);
  const double expected = static_cast<double>(in.frames()) * c.outRate / in.sampleRate;
  EXPECT_NEAR(static_cast<double>(out.frames()), expected, 1.0);

  Channel inLeft{in.samples, in.channels, 0};
  for (int ch = 0; ch < 2; ++ch) {
    Channel outChan{out.samples, 2, ch};
    EXPECT_NEAR(test::frequency(outChan, 0, out.frames(), c.outRate), c.hz, c.hz * 0.005) << ch;
    EXPECT_NEAR(test::rms(outChan, 0, out.frames()), test::rms(inLeft, 0, in.frames()), 300) << ch;
    // No delay from the filter: the sine keeps its phase against the start of the sound.
    EXPECT_NEAR(test::phase(outChan, 0, out.frames(), c.hz, c.outRate),
                test::phase(inLeft, 0, in.frames(), c.hz, in.sampleRate), 0.05)
        << ch;
  }
  // The end is not cut off: the last 3 ms sound as loud as they did before resampling.
  const std::size_t tailIn = in.sampleRate * 3 / 1000, tailOut = c.outRate * 3 / 1000;
  EXPECT_NEAR(test::rms(Channel{out.samples, 2, 0}, out.frames() - tailOut, out.frames()),
              test::rms(inLeft, in.frames() - tailIn, in.frames()), 1500);
  if (in.channels == 1) {
    for (std::size_t i = 0; i < out.frames(); ++i)
      ASSERT_EQ(out.samples[2 * i], out.samples[2 * i + 1]) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleFixture,
                         ::testing::Values(ResampleCase{"tone440.ogg", 48000, 440},
                                           ResampleCase{"tone440.ogg", 22050, 440},   // same rate
                                           ResampleCase{"tone440.ogg", 16000, 440},   // down
                                           ResampleCase{"tone1000_stereo.ogg", 48000, 1000},
                                           ResampleCase{"tone1000_stereo.ogg", 22050, 1000}));

TEST(Resample, RefusesUnusableInput) {
  Pcm mono{22050, 1, std::vector<int16_t>(100, 1000)};
  struct Case {
    Pcm in;
    int outRate;
  } cases[] = {
      {mono, 0},
      {mono, -48000},
      {Pcm{0, 1, mono.samples}, 48000},
      {Pcm{-5, 1, mono.samples}, 48000},
      {Pcm{22050, 0, mono.samples}, 48000},
      {Pcm{22050, 3, mono.samples}, 48000},
      {Pcm{22050, 1, {}}, 48000},
      {Pcm{22050, 2, {7}}, 48000},  // less than one frame
      // Longer than an hour once resampled: what a small hostile file could expand to.
      {Pcm{1000, 1, std::vector<int16_t>(3601 * 1000)}, 48000},
  };
  for (const Case& c : cases) {
    const Pcm out = resample(c.in, c.outRate);
    EXPECT_TRUE(out.samples.empty()) << c.in.sampleRate << " " << c.in.channels << " " << c.outRate;
  }
  // A trailing half frame is dropped, not read past.
  const Pcm odd = resample(Pcm{48000, 2, {1, 2, 3}}, 48000);
  EXPECT_EQ(odd.samples, (std::vector<int16_t>{1, 2}));
}

TEST(Decode, MissingFileAndNonOggDataGiveNothing) {
  test::TempDir dir;
  test::writeFile(dir / "empty.ogg", "");
  test::writeFile(dir / "text.ogg", "this is not a sound\n");
  test::writeFile(dir / "header.ogg", std::string("OggS") + std::string(400, '\0'));
  Pcm pcm;
  for (const std::string& path :
       {dir / "missing.ogg", dir / "empty.ogg", dir / "text.ogg", dir / "header.ogg", dir.str()}) {
    EXPECT_FALSE(decodeOgg(path, pcm)) << path;
    EXPECT_TRUE(pcm.samples.empty());
  }
}

// The comment header's lengths are read by the decoder without bounds: lengths that do not
// fit the packet must be refused before it sees them.
TEST(Decode, HostileCommentLengthsAreRefused) {
  const std::string good = test::readFile(soundFixture("tone440.ogg"));
  // The comment packet starts on the second page, which follows the 58-byte first page.
  const std::size_t page2 = 58;
  ASSERT_GT(good.size(), page2 + 27);
  const std::size_t packet = page2 + 27 + static_cast<uint8_t>(good[page2 + 26]);
  ASSERT_EQ(good.substr(packet, 7), "\x03vorbis");
  auto u32 = [&](std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(good[at + i])) << (8 * i);
    return v;
  };
  const std::size_t vendorAt = packet + 7;
  const std::size_t countAt = vendorAt + 4 + u32(vendorAt);
  const std::size_t firstCommentAt = countAt + 4;
  ASSERT_LT(firstCommentAt + 4, good.size());
  ASSERT_EQ(u32(countAt), 0u);  // so a first comment is made by setting the count to 1

  struct Case {
    std::size_t at;
    uint32_t value;
  } cases[] = {{vendorAt, 0xFFFFFFFFu}, {vendorAt, 0x7FFFFFFFu}, {vendorAt, 0x80000000u},
               {countAt, 0x7FFFFFFFu},  {countAt, 0x20000001u}, {countAt, 0xFFFFFFFFu},
               {firstCommentAt, 0xFFFFFFFFu}, {firstCommentAt, 0x7FFFFFFEu}};
  for (const Case& c : cases) {
    std::string bad = good;
    auto put = [&](std::size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    if (c.at == firstCommentAt) put(countAt, 1);
    put(c.at, c.value);
    Pcm pcm;
    EXPECT_FALSE(decodeOggMemory(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), pcm))
        << c.at << " " << c.value;
  }
}

// Damaged copies of a real file: every result is either a clean failure or playable sound.
// Run under the sanitizers this is where a decoder fault would show.
TEST(Decode, DamagedFilesNeverCrash) {
  const std::string good = test::readFile(soundFixture("tone1000_stereo.ogg"));
  ASSERT_GT(good.size(), 1000u);
  std::vector<std::string> variants;
  for (std::size_t cut : {1u, 4u, 27u, 58u, 100u, 500u, 2000u, 4000u})
    variants.push_back(good.substr(0, std::min<std::size_t>(cut, good.size())));
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    std::string bad = good;
    const int flips = 1 + i % 8;
    for (int f = 0; f < flips; ++f)
      bad[random() % bad.size()] ^= static_cast<char>(1 << (random() % 8));
    variants.push_back(bad);
  }
  std::string noise(6000, '\0');
  for (char& ch : noise) ch = static_cast<char>(random());
  variants.push_back(noise);
  variants.push_back(good.substr(0, 200) + noise);

  for (const std::string& bytes : variants) {
    Pcm pcm;
    if (decodeOggMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pcm)) {
      ASSERT_TRUE(pcm.channels == 1 || pcm.channels == 2);
      ASSERT_GT(pcm.sampleRate, 0);
      ASSERT_FALSE(pcm.samples.empty());
      ASSERT_EQ(pcm.samples.size() % pcm.channels, 0u);
      const Pcm out = resample(pcm, 48000);
      if (!out.samples.empty()) {
        ASSERT_EQ(out.channels, 2);
      }
    } else {
      ASSERT_TRUE(pcm.samples.empty());
    }
  }
}

}  // namespace
}  // namespace gorv::sound
