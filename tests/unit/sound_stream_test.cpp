// Streamed sounds: checked when loaded, decoded and resampled a block at a time as they play.
// Whatever a stream gives or plays is compared with what the whole-sound loader makes of the
// same file, to the last sample.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/fail.h"
#include "platform/sound/sound.h"
#include "sound_signal.h"
#include "test_support.h"

namespace gorv::sound {
namespace {

using test::Channel;
using test::soundFixture;

constexpr int RATE = 48000;

const uint8_t* data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// What the whole-sound loader plays of these bytes at this output rate (empty: refused).
std::vector<int16_t> wholeSound(const std::string& bytes, int outRate = RATE) {
  Pcm pcm;
  if (!decodeOggMemory(data(bytes), bytes.size(), pcm)) return {};
  return resample(pcm, outRate).samples;
}

// Everything a stream gives, read in pieces of the given sizes in turn.
std::vector<int16_t> readAll(OggStream& stream, const std::vector<std::size_t>& pieces) {
  std::vector<int16_t> out, piece;
  for (std::size_t i = 0;; ++i) {
    const std::size_t want = pieces[i % pieces.size()];
    piece.assign(want * 2, 7777);
    const std::size_t got = stream.read(piece.data(), want);
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got * 2));
    if (got < want) {
      EXPECT_EQ(stream.read(piece.data(), want), 0u) << "nothing after the end";
      return out;
    }
  }
}

// The first difference of two sample runs, for readable failures.
::testing::AssertionResult sameSamples(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
  const std::size_t n = std::min(got.size(), want.size());
  for (std::size_t i = 0; i < n; ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure() << "frame " << i / 2 << " channel " << i % 2 << ": "
                                           << got[i] << " instead of " << want[i];
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() / 2 << " frames instead of " << want.size() / 2;
  return ::testing::AssertionSuccess();
}

// A sound fixture's path: a bare name in the sound fixtures, a path below the fixtures folder.
std::string fixturePath(const std::string& name) {
  return name.find('/') == std::string::npos ? soundFixture(name) : std::string(GORV_FIXTURES) + "/" + name;
}

std::string fixture(const std::string& name) { return test::readFile(fixturePath(name)); }

// Stereo at 44.1 kHz (resampled), mono at 22.05 kHz, 5.1 mixed down, and a 48 kHz file that
// needs no resampling.
const char* const kFiles[] = {"music44k.ogg", "tone440.ogg", "tone1000_stereo.ogg",
                              "tone_surround51.ogg", "audio-tones/low.ogg"};

TEST(OggStream, GivesTheWholeSoundInAnyPiecesAndAgainAfterARestart) {
  for (const char* name : kFiles) {
    const std::string bytes = fixture(name);
    const std::vector<int16_t> whole = wholeSound(bytes);
    ASSERT_FALSE(whole.empty()) << name;
    EXPECT_TRUE(checkOggMemory(data(bytes), bytes.size(), RATE)) << name;
    OggStream stream;
    ASSERT_TRUE(stream.openMemory({bytes.begin(), bytes.end()}, RATE)) << name;
    for (const std::vector<std::size_t>& pieces :
         std::vector<std::vector<std::size_t>>{{4096}, {333}, {1, 2, 5000, 17}}) {
      EXPECT_TRUE(sameSamples(readAll(stream, pieces), whole)) << name << " in pieces of " << pieces[0];
      ASSERT_TRUE(stream.restart());
    }
  }
}

TEST(OggStream, RefusesWhatCannotPlay) {
  OggStream stream;
  int16_t out[8];
  EXPECT_FALSE(stream.open(soundFixture("missing.ogg"), RATE));
  EXPECT_EQ(stream.read(out, 4), 0u);
  EXPECT_FALSE(stream.restart());
  EXPECT_FALSE(stream.openMemory({'O', 'g', 'g', 'S'}, RATE));
  EXPECT_FALSE(stream.open(soundFixture("tone440.ogg"), 0));  // no output rate
  EXPECT_EQ(stream.read(out, 4), 0u);
}

// ------------------------------------------------------------------------------------------
// Damaged files: taken exactly when the whole-sound loader takes them, and then the same sound.

std::string flipBits(std::string bytes, std::size_t from, int flips, unsigned seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < flips; ++i)
    bytes[from + random() % (bytes.size() - from)] ^= static_cast<char>(1 << (random() % 8));
  return bytes;
}

// The pages of an Ogg file, in order.
std::vector<std::string> pagesOf(const std::string& file) {
  std::vector<std::string> pages;
  for (std::size_t at = 0; at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0;) {
    const std::size_t segments = static_cast<uint8_t>(file[at + 26]);
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) length += static_cast<uint8_t>(file[at + 27 + i]);
    pages.push_back(file.substr(at, length));
    at += length;
  }
  return pages;
}

bool isHeaderPage(const std::string& page) {  // header pages have granule position 0
  for (int i = 6; i < 14; ++i)
    if (page[i] != 0) return false;
  return true;
}

// A file of this one's headers, its sample rate set to `rate`, and its sound pages `copies`
// times over: decoding gives about `copies` times its length (the decoder checks neither page
// numbers nor checksums).
std::string repeated(const std::string& file, uint32_t rate, int copies) {
  const std::vector<std::string> pages = pagesOf(file);
  std::string headers, sound;
  for (const std::string& p : pages) (isHeaderPage(p) ? headers : sound) += p;
  // The identification packet follows the first page's one-segment header; its rate is at 12.
  EXPECT_EQ(headers.compare(28, 7, "\x01vorbis"), 0);
  for (int i = 0; i < 4; ++i) headers[40 + i] = static_cast<char>((rate >> (8 * i)) & 0xFF);
  std::string out = headers;
  const std::vector<std::string> soundPages = pagesOf(sound);
  for (int c = 0; c < copies; ++c)
    for (std::size_t i = 0; i < soundPages.size(); ++i) {
      std::string page = soundPages[i];
      if (c + 1 < copies) page[5] = static_cast<char>(page[5] & ~4);  // the last page only at the end
      out += page;
    }
  return out;
}

struct Damage {
  std::string what;
  std::string bytes;
};

// Damaged copies of a sound three times the fixture's length (some 150 KB, so that the load
// check reads it in more than one piece), and of a few headers.
std::vector<Damage> damagedCopies() {
  const std::string good = repeated(fixture("music44k.ogg"), 44100, 3);
  const std::vector<std::string> pages = pagesOf(good);
  std::size_t headerEnd = 0;
  for (const std::string& p : pages)
    if (isHeaderPage(p)) headerEnd += p.size();
  std::vector<Damage> out;
  for (double cut : {0.02, 0.1, 0.37, 0.5, 0.83, 0.999})
    out.push_back({"cut at " + std::to_string(cut), good.substr(0, static_cast<std::size_t>(good.size() * cut))});
  // Around the end of the first piece the check reads: 64 KB.
  for (std::size_t cut : {65535u, 65536u, 65537u, 65555u})
    out.push_back({"cut at byte " + std::to_string(cut), good.substr(0, cut)});
  out.push_back({"headers only", good.substr(0, headerEnd)});
  for (unsigned seed = 1; seed <= 6; ++seed)
    out.push_back({"bits flipped in the sound, seed " + std::to_string(seed), flipBits(good, headerEnd, 1 + seed % 3, seed)});
  for (unsigned seed = 1; seed <= 3; ++seed)
    out.push_back({"bits flipped in the headers, seed " + std::to_string(seed),
                   flipBits(good.substr(0, headerEnd), 58, 2, seed) + good.substr(headerEnd)});
  std::string zeroed = good;
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 5), 300, '\0');
  out.push_back({"a run of zero bytes part-way", zeroed});
  for (std::size_t from : {good.size() / 2, std::size_t{65536 - 40}}) {
    std::string broken = good;
    broken[good.find("OggS", from) + 1] = 'x';
    out.push_back({"a page's capture pattern broken after byte " + std::to_string(from), broken});
  }
  const std::string tone = fixture("tone440.ogg");
  out.push_back({"a rate no sound uses", repeated(tone, 999, 1)});
  out.push_back({"the lowest rate", repeated(tone, 1000, 1)});
  return out;
}

// The check from the file (in pieces) and in memory, and the stream.
TEST(DamagedStreams, AreTakenAsTheWholeSoundLoaderTakesThemAndGiveTheSameSound) {
  test::TempDir dir;
  const std::string path = dir / "damaged.ogg";
  int taken = 0, refused = 0;
  for (const Damage& d : damagedCopies()) {
    test::writeFile(path, d.bytes);
    Pcm pcm;
    const bool decodes = decodeOggMemory(data(d.bytes), d.bytes.size(), pcm);
    for (int outRate : {RATE, 22050, 0}) {
      const std::vector<int16_t> whole = outRate > 0 && decodes ? resample(pcm, outRate).samples : std::vector<int16_t>{};
      const bool old = outRate > 0 ? !whole.empty() : decodes;
      ASSERT_EQ(checkOggMemory(data(d.bytes), d.bytes.size(), outRate), old) << d.what << " at " << outRate;
      ASSERT_EQ(checkOgg(path, outRate), old) << d.what << " at " << outRate << " from the file";
      (old ? taken : refused) += 1;
      if (!old || outRate == 0) continue;
      // A stream damaged part-way plays what decodes, and loops from its start.
      OggStream stream;
      ASSERT_TRUE(stream.open(path, outRate)) << d.what;
      EXPECT_TRUE(sameSamples(readAll(stream, {4096}), whole)) << d.what << " at " << outRate;
      if (outRate != RATE) continue;
      ASSERT_TRUE(stream.restart());
      EXPECT_TRUE(sameSamples(readAll(stream, {1000}), whole)) << d.what << " after a restart";
    }
  }
  // The copies reach both sides.
  EXPECT_GT(taken, 10);
  EXPECT_GT(refused, 5);
}

// A sound longer than an hour is refused, one just under it taken: counted exactly near the
// limit. At the lowest rate an hour is 3.6 million frames, some 163 copies of a second of sound
// at 22.05 kHz.
TEST(DamagedStreams, TheHourLimitIsTheWholeSoundLoaders) {
  const std::string tone = fixture("tone440.ogg");
  test::TempDir dir;
  bool sawTaken = false, sawRefused = false;
  for (int copies : {160, 166}) {
    const std::string bytes = repeated(tone, 1000, copies);
    test::writeFile(dir / "long.ogg", bytes);
    Pcm pcm;
    const bool decodes = decodeOggMemory(data(bytes), bytes.size(), pcm);
    EXPECT_EQ(checkOggMemory(data(bytes), bytes.size(), 0), decodes) << copies;
    for (int outRate : {1000, 2000}) {
      const bool old = decodes && !resample(pcm, outRate).samples.empty();
      EXPECT_EQ(checkOggMemory(data(bytes), bytes.size(), outRate), old) << copies << " at " << outRate;
      EXPECT_EQ(checkOgg(dir / "long.ogg", outRate), old) << copies << " at " << outRate << " from the file";
      (old ? sawTaken : sawRefused) = true;
    }
  }
  EXPECT_TRUE(sawTaken);
  EXPECT_TRUE(sawRefused);
}

// ------------------------------------------------------------------------------------------
// Through the loopback output, as the headless backend renders it.

class StreamedLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(whole.openLoopback(RATE));
    ASSERT_TRUE(streamed.openLoopback(RATE));
  }

  // Renders like the headless backend at 60 frames a second: 800 frames at a time.
  static std::vector<int16_t> render(Sound& sound, std::size_t frames) {
    std::vector<int16_t> out(frames * 2);
    for (std::size_t at = 0; at < frames;) {
      const std::size_t n = std::min<std::size_t>(800, frames - at);
      sound.render(out.data() + at * 2, static_cast<int>(n));
      at += n;
    }
    return out;
  }

  Failures fail;
  Sound whole{fail};
  Sound streamed{fail};
};

TEST_F(StreamedLoopback, PlaysTheWholeSoundToItsLastSampleAndThenEnds) {
  for (const char* name : kFiles) {
    const std::string path = fixturePath(name);
    const std::vector<int16_t> want = wholeSound(test::readFile(path));
    const int h = streamed.loadStreamed(path);
    ASSERT_GT(h, 0) << name;
    streamed.play(h);
    const std::size_t frames = want.size() / 2;
    std::vector<int16_t> out = render(streamed, frames - 1);
    EXPECT_TRUE(streamed.playing(h)) << name;
    const std::vector<int16_t> rest = render(streamed, RATE / 5);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_FALSE(streamed.playing(h)) << name;
    std::vector<int16_t> expected = want;
    expected.resize(out.size(), 0);  // then silence
    EXPECT_TRUE(sameSamples(out, expected)) << name;
    streamed.free(h);
  }
  EXPECT_EQ(fail.count, 0);
}

// Every operation, in one long sequence, on a whole sound and on a stream of the same file:
// the two outputs agree sample for sample, loop seams included.
TEST_F(StreamedLoopback, EveryOperationSoundsAsOnTheWholeSound) {
  for (const char* name : {"tone1000_stereo.ogg", "music44k.ogg"}) {
    const int a = whole.load(soundFixture(name));
    const int b = streamed.loadStreamed(soundFixture(name));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const std::size_t length = wholeSound(fixture(name)).size() / 2;
    using Step = std::function<void(Sound&, int)>;
    const std::vector<std::pair<std::string, Step>> steps = {
        {"loop", [](Sound& s, int h) { s.loop(h); }},
        {"volume 0.5", [](Sound& s, int h) { s.setVolume(h, 0.5); }},
        {"pause", [](Sound& s, int h) { s.pause(h); }},
        {"play", [](Sound& s, int h) { s.play(h); }},
        {"volume 1", [](Sound& s, int h) { s.setVolume(h, 1); }},
        {"stop", [](Sound& s, int h) { s.stop(h); }},
        {"loop again", [](Sound& s, int h) { s.loop(h); }},
        {"loop while looping", [](Sound& s, int h) { s.loop(h); }},
    };
    // Render lengths that cross the loop seams at different points.
    const std::size_t spans[] = {length * 5 / 2, RATE / 10, RATE / 3, length + 123, RATE / 7, RATE / 4,
                                 length * 3 + 77, length / 3};
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].second(whole, a);
      steps[i].second(streamed, b);
      EXPECT_EQ(streamed.playing(b), whole.playing(a)) << name << " after " << steps[i].first;
      const auto want = render(whole, spans[i]);
      const auto got = render(streamed, spans[i]);
      EXPECT_TRUE(sameSamples(got, want)) << name << " after " << steps[i].first;
    }
    whole.free(a);
    streamed.free(b);
  }
  EXPECT_EQ(fail.count, 0);
  EXPECT_EQ(streamed.streamStats().starved, 0u);
}

// A paused stream holds its place: the output does not move it on and nothing more is decoded
// for it; stopping lets go of it.
TEST_F(StreamedLoopback, APauseHoldsItsPlace) {
  const int h = streamed.loadStreamed(soundFixture("music44k.ogg"));
  streamed.loop(h);
  render(streamed, RATE * 3 / 10);
  EXPECT_EQ(streamed.streamPosition(h), RATE * 3 / 10);
  streamed.pause(h);
  const long long held = streamed.streamPosition(h);
  const auto out = render(streamed, RATE);
  EXPECT_EQ(test::peak(Channel{out, 2, 0}, 0, RATE), 0);
  EXPECT_EQ(streamed.streamPosition(h), held);
  EXPECT_FALSE(streamed.playing(h));
  streamed.stop(h);
  EXPECT_EQ(streamed.streamPosition(h), 0);
  EXPECT_EQ(streamed.streamPosition(0), -1);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(StreamedLoopback, FilesThatWouldNotLoadWholeGiveHandleZero) {
  test::TempDir dir;
  std::vector<std::string> paths = {dir / "missing.ogg", dir.str()};
  int n = 0;
  for (const Damage& d : damagedCopies()) {
    paths.push_back(dir / ("damaged" + std::to_string(++n) + ".ogg"));
    test::writeFile(paths.back(), d.bytes);
  }
  for (const std::string& p : paths) {
    const int a = whole.load(p);
    const int b = streamed.loadStreamed(p);
    EXPECT_EQ(a != 0, b != 0) << p;
    whole.free(a);
    streamed.free(b);
  }
  EXPECT_EQ(fail.count, 0);
}

// A FIFO, a link to /dev/zero or a folder at a sound's name is no sound, whole or streamed: the
// load gives 0 at once (the effect loader and the stream read whole files, which a FIFO would
// hold up for ever and /dev/zero never end) and standard error names it once.
TEST(StreamedWithoutOutput, WhatIsNotARegularFileIsNoSoundAndIsNamed) {
  Failures fail;
  Sound sound{fail};
  test::TempDir dir;
  for (const std::string& path : test::unreadableNames(dir, ".ogg")) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound.load(path), 0) << path;
    EXPECT_EQ(sound.loadStreamed(path), 0) << path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gorv: " + shownPath(path) + ": not a regular file, taken as missing\n");
  }
  EXPECT_EQ(fail.count, 0);
}

// The same checks and handles without any output; nothing sounds and nothing is fed.
TEST(StreamedWithoutOutput, TakeTheSameFilesSilently) {
  Failures fail;
  Sound sound{fail};
  EXPECT_EQ(sound.loadStreamed(soundFixture("missing.ogg")), 0);
  const int h = sound.loadStreamed(soundFixture("music44k.ogg"));
  ASSERT_GT(h, 0);
  sound.loop(h);
  sound.setVolume(h, 0.3);
  EXPECT_FALSE(sound.playing(h));
  sound.pause(h);
  sound.stop(h);
  EXPECT_EQ(sound.streamPosition(h), 0);
  EXPECT_FALSE(sound.streamStats().feederRunning);
  sound.free(h);
  EXPECT_EQ(fail.count, 0);
}

// ------------------------------------------------------------------------------------------
// A real output: OpenAL Soft's file writer, which plays in real time as a sound card does and
// keeps what it played. The machine may have no sound card; these run in a child process
// because the writer is chosen when the library starts.

const char* const kChild = "GORV_STREAM_DEVICE_CHILD";

// The float samples of a WAV file, as 16-bit values.
std::vector<int16_t> wavSamples(const std::string& path) {
  const std::string b = test::readFile(path);
  const std::size_t at = b.find("data");
  std::vector<int16_t> out;
  if (at == std::string::npos) return out;
  for (std::size_t i = at + 8; i + 4 <= b.size(); i += 4) {
    float f = 0;
    std::memcpy(&f, b.data() + i, 4);
    out.push_back(static_cast<int16_t>(std::lrint(f * 32768.0f)));
  }
  return out;
}

int threadCount() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

// Runs one of the child tests with the file writer as the output, writing into `dir`.
void expectChildPasses(const std::string& test, const test::TempDir& dir) {
  const std::string conf = dir / "alsoft.conf";
  test::writeFile(conf, "[general]\nfrequency=48000\nsample-type=float32\nchannels=stereo\n"
                        "[wave]\nfile=" + (dir / "out.wav") + "\n");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const test::RunResult r = test::run({self, "--gtest_filter=StreamedDevice." + test},
                                      {std::string(kChild) + "=1", "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[       OK ] StreamedDevice." + test), std::string::npos) << r.out;
}

// The engine's thread busy (drawing, loading a map) for two seconds while a stream loops: it
// asks the sound service only for a position now and then. The feeder keeps the stream fed.
TEST(StreamedDevice, ChildLoopsWhileTheCallerIsBusy) {
  if (!std::getenv(kChild)) GTEST_SKIP() << "run by FeederKeepsABusyEnginesMusicWhole";
  Failures fail;
  Sound sound{fail};
  ASSERT_TRUE(sound.openDevice());
  ASSERT_EQ(sound.outputRate(), RATE);
  const int h = sound.loadStreamed(soundFixture("tone1000_stereo.ogg"));
  sound.loop(h);
  EXPECT_TRUE(sound.streamStats().feederRunning);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  volatile double work = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 100000; ++i) work = work + std::sqrt(static_cast<double>(i));
    EXPECT_GE(sound.streamPosition(h), 0);
  }
  EXPECT_TRUE(sound.playing(h));
  EXPECT_EQ(sound.streamStats().starved, 0u);
  EXPECT_EQ(fail.count, 0);
}

// What the device of a child test wrote: silence, then `frames` frames of the fixture looped
// without a gap.
void expectLoopedWithoutAGap(const test::TempDir& dir, const std::string& name, std::size_t frames) {
  const std::vector<int16_t> played = wavSamples(dir / "out.wav");
  const std::vector<int16_t> once = wholeSound(fixture(name));
  std::size_t onset = 0;
  while (onset < played.size() && played[onset] == 0) ++onset;
  onset -= onset % 2;
  ASSERT_GT(played.size(), onset + frames * 2) << "less than " << frames << " frames of sound";
  std::vector<int16_t> got(played.begin() + static_cast<std::ptrdiff_t>(onset),
                           played.begin() + static_cast<std::ptrdiff_t>(onset + frames * 2));
  std::vector<int16_t> want;
  while (want.size() < got.size()) want.insert(want.end(), once.begin(), once.end());
  want.resize(got.size());
  EXPECT_TRUE(sameSamples(got, want));
}

TEST(StreamedDevice, FeederKeepsABusyEnginesMusicWhole) {
  if (std::getenv(kChild)) GTEST_SKIP();
  test::TempDir dir;
  expectChildPasses("ChildLoopsWhileTheCallerIsBusy", dir);
  expectLoopedWithoutAGap(dir, "tone1000_stereo.ogg", RATE * 3 / 2);
}

// The feeder held for 0.8 s a second into the track, as a loaded machine's disk or scheduler
// may hold it: the queue carries the sound through.
TEST(StreamedDevice, ChildHoldsTheFeederMidTrack) {
  if (!std::getenv(kChild)) GTEST_SKIP() << "run by HoldsThroughAStall";
  Failures fail;
  Sound sound{fail};
  ASSERT_TRUE(sound.openDevice());
  ASSERT_EQ(sound.outputRate(), RATE);
  const int h = sound.loadStreamed(soundFixture("music44k.ogg"));
  sound.stallStreamReads(RATE, std::chrono::milliseconds(800));
  sound.loop(h);
  // The stall and a second after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(2800));
  EXPECT_GE(sound.streamPosition(h), RATE * 5 / 2);
  EXPECT_TRUE(sound.playing(h));
  EXPECT_EQ(sound.streamStats().starved, 0u);
  EXPECT_EQ(fail.count, 0);
}

TEST(StreamedDevice, HoldsThroughAStall) {
  if (std::getenv(kChild)) GTEST_SKIP();
  test::TempDir dir;
  expectChildPasses("ChildHoldsTheFeederMidTrack", dir);
  expectLoopedWithoutAGap(dir, "music44k.ogg", RATE * 5 / 2);
}

TEST(StreamedDevice, ChildEndsItsFeeder) {
  if (!std::getenv(kChild)) GTEST_SKIP() << "run by NoFeederOutlivesTheMusicOrTheOutput";
  // Whatever the library keeps for the process is started first.
  {
    Failures fail;
    Sound warm{fail};
    ASSERT_TRUE(warm.openDevice());
  }
  const int before = threadCount();
  {
    Failures fail;
    Sound sound{fail};
    ASSERT_TRUE(sound.openDevice());
    const int a = sound.loadStreamed(soundFixture("tone440.ogg"));
    const int b = sound.loadStreamed(soundFixture("music44k.ogg"));
    const int effect = sound.load(soundFixture("tone440.ogg"));
    EXPECT_FALSE(sound.streamStats().feederRunning) << "before anything plays";
    sound.loop(a);
    EXPECT_TRUE(sound.streamStats().feederRunning);
    sound.free(a);
    EXPECT_TRUE(sound.streamStats().feederRunning) << "a stream is still loaded";
    sound.free(b);
    EXPECT_FALSE(sound.streamStats().feederRunning) << "the last stream freed";
    sound.free(effect);
    const int c = sound.loadStreamed(soundFixture("music44k.ogg"));
    sound.loop(c);
    EXPECT_TRUE(sound.streamStats().feederRunning);
    EXPECT_EQ(fail.count, 0);
  }  // the output closes while the stream plays
  EXPECT_EQ(threadCount(), before);
}

TEST(StreamedDevice, NoFeederOutlivesTheMusicOrTheOutput) {
  if (std::getenv(kChild)) GTEST_SKIP();
  test::TempDir dir;
  expectChildPasses("ChildEndsItsFeeder", dir);
}

}  // namespace
}  // namespace gorv::sound
