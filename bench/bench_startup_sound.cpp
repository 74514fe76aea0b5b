// Start-up time up to the end of the sound loaders. Every track is decoded and resampled to the
// output rate when it is loaded, so this part of the start-up grows with the music list.
//
//   StartupToSoundEffects/demo      the demo game as it ships
//   StartupToSoundEffects/long      the demo with a music list of ten 3-minute tracks
//   LoadDemoSounds                  the sound service's part of the demo's figure
//   DecodeTrack, ResampleTrack      one of the long tracks, the two halves of its load
//
// The ten tracks (44.1 kHz stereo Ogg Vorbis, music-like content) are made at run time in a
// temporary folder with oggenc; nothing of them is kept.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/boot.h"
#include "core/engine.h"
#include "platform/device.h"
#include "platform/fail.h"
#include "platform/platform.h"
#include "platform/sound/sound.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTracks = 10;
constexpr double kTrackSeconds = 180;
constexpr int kTrackRate = 44100;

// ------------------------------------------------------------------------------------------
// Generated tracks

void put16(std::ofstream& f, uint16_t v) { f.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& f, uint32_t v) {
  put16(f, uint16_t(v & 0xffff));
  put16(f, uint16_t(v >> 16));
}

// A chiptune-like stereo track: two square voices on pentatonic notes, a triangle bass and
// noise hats, so the encoder has music-like work to do and the decoder too.
void writeTrackWav(const std::string& path, unsigned seed) {
  const size_t frames = size_t(kTrackSeconds * kTrackRate);
  std::vector<int16_t> pcm(frames * 2);
  std::mt19937 rng(seed);
  const double scale[] = {261.63, 293.66, 329.63, 392.0, 440.0, 523.25, 587.33, 659.25};
  std::uniform_int_distribution<int> note(0, 7);
  std::uniform_real_distribution<double> noise(-1, 1);
  const size_t step = kTrackRate / 4;  // a new note every quarter second
  double lead = 0, harmony = 0, bass = 0, fl = 0, fh = 0, fb = 0;
  for (size_t i = 0; i < frames; ++i) {
    if (i % step == 0) {
      fl = scale[note(rng)];
      fh = scale[note(rng)] / 2;
      fb = scale[note(rng) % 4] / 4;
    }
    lead += fl / kTrackRate;
    harmony += fh / kTrackRate;
    bass += fb / kTrackRate;
    const double env = std::exp(-3.0 * double(i % step) / kTrackRate);
    const double l = (std::fmod(lead, 1.0) < 0.5 ? 1 : -1) * env;
    const double h = (std::fmod(harmony, 1.0) < 0.25 ? 1 : -1) * env;
    const double p = std::fmod(bass, 1.0);
    const double b = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    const double hat = (i % (step / 2) < 800) ? noise(rng) * 0.3 : 0;
    pcm[2 * i] = int16_t(6000 * l + 3000 * h + 7000 * b + 4000 * hat);
    pcm[2 * i + 1] = int16_t(3000 * l + 6000 * h + 7000 * b + 4000 * hat);
  }
  std::ofstream f(path, std::ios::binary);
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);
  put16(f, 2);
  put32(f, kTrackRate);
  put32(f, kTrackRate * 4);
  put16(f, 4);
  put16(f, 16);
  f.write("data", 4);
  put32(f, bytes);
  f.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
}

void makeTrack(const std::string& folder, int n) {
  const std::string wav = folder + "/track" + std::to_string(n) + ".wav";
  const std::string ogg = folder + "/track" + std::to_string(n) + ".ogg";
  writeTrackWav(wav, unsigned(1000 + n));
  if (gorv::sys::runAndWait({"oggenc", "--quiet", "-q", "4", "--serial", std::to_string(n + 1),
                             "-o", ogg, wav}) != 0) {
    std::fprintf(stderr, "bench: oggenc failed for %s (is vorbis-tools installed?)\n", ogg.c_str());
    std::exit(1);
  }
  fs::remove(wav);
}

// ------------------------------------------------------------------------------------------
// Game folders

// Item 3 of the engine metadata, DISPLAYCONSOLE, on: the log lines reach the device.
void consoleOn(const fs::path& engineDdf) {
  std::ifstream in(engineDdf, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  if (lines.size() >= 3) lines[2] = "1\r";
  std::ofstream out(engineDdf, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}

struct Games {
  fs::path root;
  fs::path demo;   // the demo as it ships
  fs::path longer; // the demo with ten 3-minute tracks

  Games() {
    root = fs::temp_directory_path() / ("gorv-bench-" + std::to_string(::getpid()));
    demo = root / "demo";
    longer = root / "long";
    fs::create_directories(root);
    for (const fs::path& p : {demo, longer}) {
      fs::copy(GORV_SOURCE_DIR "/demo", p, fs::copy_options::recursive);
      consoleOn(p / "data" / "engine.ddf");
    }

    const fs::path music = longer / "music";
    std::vector<std::thread> workers;
    for (int n = 1; n <= kTracks; ++n)
      workers.emplace_back(makeTrack, music.string(), n);
    for (auto& w : workers) w.join();
    std::ofstream list(music / "musicfiles.ddf", std::ios::binary | std::ios::trunc);
    for (int n = 1; n <= kTracks; ++n) list << "track" << n << "\r\n";
  }
  ~Games() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Games& games() {
  static Games g;
  return g;
}

// The real start-up, stopped right after the sound loaders. The effect loader's last act is its
// volume line, which the log echoes to the console window: the device wrapper ends the run
// there, as the engine's own ends do, by unwinding with ProgramEnd. Every other call goes to
// the headless device unchanged.
struct Missed {};

class StopAfterSoundLoad : public gorv::Device {
 public:
  explicit StopAfterSoundLoad(std::unique_ptr<gorv::Device> inner) : in_(std::move(inner)) {}
  void consoleWrite(const std::string& line) override {
    if (line.find("SOUND EFFECT VOLUME SET:") != std::string::npos) throw gorv::ProgramEnd{0};
  }
  // The first clock tick comes after every start-up loader: the marker line never came.
  bool takeCloseRequest() override { throw Missed{}; }

  void attach(gorv::Platform& p) override { in_->attach(p); }
  void setTitle(const std::string& t) override { in_->setTitle(t); }
  void setIcon(const gorv::gfx::Image& i) override { in_->setIcon(i); }
  void setVisible(bool v) override { in_->setVisible(v); }
  void setScreenSize(int w, int h) override { in_->setScreenSize(w, h); }
  void setFullscreen(bool on) override { in_->setFullscreen(on); }
  bool fullscreen() const override { return in_->fullscreen(); }
  void allowFullscreenShortcut(bool a) override { in_->allowFullscreenShortcut(a); }
  void showPointer(bool s) override { in_->showPointer(s); }
  void present(const gorv::gfx::Image& s) override { in_->present(s); }
  void setAutoPresent(const gorv::gfx::Image* s) override { in_->setAutoPresent(s); }
  void pump() override { in_->pump(); }
  bool keyHeld(int c) override { return in_->keyHeld(c); }
  std::string nextKey() override { return in_->nextKey(); }
  void clearKeys() override { in_->clearKeys(); }
  gorv::MouseEvent nextMouse() override { return in_->nextMouse(); }
  void mousePosition(int& x, int& y) override { in_->mousePosition(x, y); }
  double now() override { return in_->now(); }
  void sleep(double s) override { in_->sleep(s); }
  gorv::LocalTime localTime() override { return in_->localTime(); }
  void consoleEnable(bool on) override { in_->consoleEnable(on); }
  void consoleTitle(const std::string& t) override { in_->consoleTitle(t); }
  void openSound(gorv::sound::Sound& s) override { in_->openSound(s); }
  [[noreturn]] void exitNow(int code) override {
    in_->exitNow(code);
    std::abort();
  }

 private:
  std::unique_ptr<gorv::Device> in_;
};

void startup(benchmark::State& state, const fs::path& game) {
  ::setenv("GORV_PLATFORM", "headless", 1);
  ::setenv("GORV_HOME", game.c_str(), 1);
  ::unsetenv("GORV_INPUT");
  ::unsetenv("GORV_AUDIO_OUT");
  for (auto _ : state) {
    fs::remove(game / "data" / "consolelog.txt");
    const auto t0 = std::chrono::steady_clock::now();
    auto platform = std::make_unique<gorv::Platform>();
    platform->device = std::make_unique<StopAfterSoundLoad>(std::move(platform->device));
    auto engine = std::make_unique<gorv::Engine>(*platform);
    try {
      gorv::BOOTSEQUENCE(*engine);
    } catch (const gorv::ProgramEnd&) {
    } catch (const Missed&) {
      state.SkipWithError("the start-up passed the sound loaders without an effect volume line");
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    engine.reset();
    platform.reset();
  }
}

void StartupDemo(benchmark::State& state) { startup(state, games().demo); }
void StartupLong(benchmark::State& state) {
  startup(state, games().longer);
  state.counters["audio_s"] = kTracks * kTrackSeconds;
}

const std::string firstTrack() { return (games().longer / "music" / "track1.ogg").string(); }

void DecodeTrack(benchmark::State& state) {
  const std::string path = firstTrack();
  gorv::sound::Pcm pcm;
  for (auto _ : state) {
    if (!gorv::sound::decodeOgg(path, pcm)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pcm.samples.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      kTrackSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void ResampleTrack(benchmark::State& state) {
  gorv::sound::Pcm pcm;
  if (!gorv::sound::decodeOgg(firstTrack(), pcm)) {
    state.SkipWithError("decode failed");
    return;
  }
  for (auto _ : state) {
    gorv::sound::Pcm out = gorv::sound::resample(pcm, 48000);
    benchmark::DoNotOptimize(out.samples.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      kTrackSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The sound service's whole load (decode, resample, hand to the output) of every demo sound.
void LoadDemoSounds(benchmark::State& state) {
  std::vector<std::string> files;
  for (const char* folder : {"music", "sfx"})
    for (const auto& entry : fs::directory_iterator(games().demo / folder))
      if (entry.path().extension() == ".ogg") files.push_back(entry.path().string());
  gorv::Failures fail;
  gorv::sound::Sound sound(fail);
  sound.openLoopback(48000);
  for (auto _ : state) {
    std::vector<int> handles;
    for (const std::string& f : files) handles.push_back(sound.load(f));
    state.PauseTiming();
    for (int h : handles) sound.free(h);
    state.ResumeTiming();
  }
  state.counters["files"] = double(files.size());
}

}  // namespace

BENCHMARK(StartupDemo)->Name("StartupToSoundEffects/demo")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartupLong)->Name("StartupToSoundEffects/long")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadDemoSounds)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(DecodeTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ResampleTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
