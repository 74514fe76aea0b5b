// Start-up time and memory with short and long music lists. Music tracks are checked when they
// are loaded and decoded as they play; effects are decoded whole when they are loaded.
//
//   LaunchToTitle                   the real program, launched until the title screen plays its
//                                   track: the demo and the ten-track copy side by side, time and
//                                   peak memory, and the same for a baseline program when
//                                   GORV_BENCH_BASELINE names one (an older build of gorv)
//   LaunchToTitleListLength/N       the same with a music list of N entries (the ten tracks over)
//   StartupToSoundEffects/demo      in this process, up to the end of the sound loaders
//   StartupToSoundEffects/long      the same with a music list of ten 3-minute tracks
//   LoadDemoSounds                  the sound service's part of the demo's figure
//   CheckTrack                      the load check of one of the long tracks
//   StreamTrack                     playing it: decoded and resampled a block at a time
//   DecodeTrack, ResampleTrack      the whole-sound loader's two halves on the same track
//
// The ten tracks (44.1 kHz stereo Ogg Vorbis, music-like content) are made at run time in a
// temporary folder with oggenc; nothing of them is kept.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Sets numbered items (from 1) of the engine metadata.
void setEngineItems(const fs::path& engineDdf, const std::vector<std::pair<int, int>>& items) {
  std::ifstream in(engineDdf, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  for (const auto& [item, value] : items)
    if (static_cast<std::size_t>(item) <= lines.size()) lines[item - 1] = std::to_string(value) + "\r";
  std::ofstream out(engineDdf, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}
constexpr int kDisplayConsole = 3;  // on: the log lines reach the device
constexpr int kTotalMusics = 12;    // the music table's capacity: the list holds one more

// A copy of the demo whose music list names the generated tracks, `entries` of them in turn.
// The first is the title menu's track, "title", which plays the first generated track.
void longCopy(const fs::path& demo, const fs::path& tracks, const fs::path& to, int entries) {
  fs::copy(demo, to, fs::copy_options::recursive);
  const fs::path music = to / "music";
  for (const auto& entry : fs::directory_iterator(music))
    if (entry.path().extension() == ".ogg") fs::remove(entry.path());
  fs::create_symlink(tracks / "track1.ogg", music / "title.ogg");
  for (int n = 1; n <= kTracks; ++n) {
    const std::string name = "track" + std::to_string(n) + ".ogg";
    fs::create_symlink(tracks / name, music / name);
  }
  std::ofstream list(music / "musicfiles.ddf", std::ios::binary | std::ios::trunc);
  list << "title\r\n";
  for (int k = 1; k < entries; ++k) list << "track" << k % kTracks + 1 << "\r\n";
  setEngineItems(to / "data" / "engine.ddf", {{kTotalMusics, entries - 1}});
}

struct Games {
  fs::path root;
  fs::path demo;    // the demo as it ships
  fs::path tracks;  // the ten generated tracks
  fs::path longer;  // the demo with the ten tracks as its music list

  Games() {
    root = fs::temp_directory_path() / ("gorv-bench-" + std::to_string(::getpid()));
    demo = root / "demo";
    tracks = root / "tracks";
    longer = root / "long";
    fs::create_directories(tracks);
    fs::copy(GORV_SOURCE_DIR "/demo", demo, fs::copy_options::recursive);
    setEngineItems(demo / "data" / "engine.ddf", {{kDisplayConsole, 1}});

    std::vector<std::thread> workers;
    for (int n = 1; n <= kTracks; ++n)
      workers.emplace_back(makeTrack, tracks.string(), n);
    for (auto& w : workers) w.join();
    longCopy(demo, tracks, longer, kTracks);
  }
  ~Games() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The demo with a music list of `entries` entries, made on first use.
  fs::path withList(int entries) {
    const fs::path p = root / ("list" + std::to_string(entries));
    if (!fs::exists(p)) longCopy(demo, tracks, p, entries);
    return p;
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

// The headless backend on `game`, with no input script and no sound file.
void headlessEnvironment(const fs::path& game) {
  ::setenv("GORV_PLATFORM", "headless", 1);
  ::setenv("GORV_HOME", game.c_str(), 1);
  ::unsetenv("GORV_INPUT");
  ::unsetenv("GORV_AUDIO_OUT");
}

void startup(benchmark::State& state, const fs::path& game) {
  headlessEnvironment(game);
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

const std::string firstTrack() { return (games().tracks / "track1.ogg").string(); }

// ------------------------------------------------------------------------------------------
// Launches of the real program

struct Launch {
  double seconds = 0;  // from the launch to the title screen's track
  double peakMB = 0;   // the process's peak resident memory by then
};

// Launches `binary` on `game` through the headless backend and ends it when the title screen
// plays its track: the first "MUSIC PLAYING:" of the log, which the copies echo to the console.
Launch launchToTitle(const std::string& binary, const fs::path& game) {
  fs::remove(game / "data" / "consolelog.txt");
  int out[2];
  if (::pipe(out) != 0) std::abort();
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    headlessEnvironment(game);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  Launch result;
  std::string seen;
  bool reached = false;
  char buffer[4096];
  for (ssize_t n; !reached && (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The line's end may come only with the next line: the title is enough.
    seen.append(buffer, static_cast<std::size_t>(n));
    reached = seen.find("MUSIC PLAYING:") != std::string::npos;
    if (!reached && seen.size() > 64) seen.erase(0, seen.size() - 64);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ::kill(pid, SIGKILL);
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  result.peakMB = static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
  if (!reached) result.seconds = -1;
  return result;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Every iteration launches each program on the demo and on the ten-track copy, in turn, so that
// a busy machine weighs on all four alike. The counters are medians over the iterations:
// seconds to the title screen, peak megabytes, and the long list against the demo's own.
void LaunchToTitle(benchmark::State& state) {
  struct Program {
    std::string prefix, binary;
    std::vector<double> demoS, longS, demoMB, longMB;
  };
  std::vector<Program> programs = {{"", GORV_BINARY, {}, {}, {}, {}}};
  if (const char* base = std::getenv("GORV_BENCH_BASELINE"); base && *base)
    programs.push_back({"base_", base, {}, {}, {}, {}});
  Games& g = games();
  for (auto _ : state) {
    double longSeconds = 0;
    for (Program& p : programs) {
      const Launch demo = launchToTitle(p.binary, g.demo);
      const Launch longer = launchToTitle(p.binary, g.longer);
      if (demo.seconds < 0 || longer.seconds < 0) {
        state.SkipWithError(("no title screen from " + p.binary).c_str());
        return;
      }
      p.demoS.push_back(demo.seconds);
      p.longS.push_back(longer.seconds);
      p.demoMB.push_back(demo.peakMB);
      p.longMB.push_back(longer.peakMB);
      if (p.prefix.empty()) longSeconds = longer.seconds;
    }
    state.SetIterationTime(longSeconds);
  }
  for (const Program& p : programs) {
    state.counters[p.prefix + "demo_s"] = median(p.demoS);
    state.counters[p.prefix + "long_s"] = median(p.longS);
    state.counters[p.prefix + "long:demo"] = median(p.longS) / median(p.demoS);
    state.counters[p.prefix + "demo_MB"] = median(p.demoMB);
    state.counters[p.prefix + "long_MB"] = median(p.longMB);
    state.counters[p.prefix + "long-demo_MB"] = median(p.longMB) - median(p.demoMB);
  }
}

// How the launch grows with the music list: N entries naming the ten tracks over and over.
void LaunchToTitleListLength(benchmark::State& state) {
  const fs::path game = games().withList(static_cast<int>(state.range(0)));
  std::vector<double> mb;
  for (auto _ : state) {
    const Launch l = launchToTitle(GORV_BINARY, game);
    if (l.seconds < 0) {
      state.SkipWithError("no title screen");
      return;
    }
    state.SetIterationTime(l.seconds);
    mb.push_back(l.peakMB);
  }
  state.counters["peak_MB"] = median(mb);
}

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

// The load check of a streamed track: the file read, its first frame decoded, its packets walked.
void CheckTrack(benchmark::State& state) {
  const std::string path = firstTrack();
  for (auto _ : state)
    if (!gorv::sound::checkOgg(path, 48000)) state.SkipWithError("check failed");
}

// A streamed track played through: decoded and resampled to 48 kHz a block at a time, what the
// feeder does while it plays.
void StreamTrack(benchmark::State& state) {
  const std::string path = firstTrack();
  std::vector<int16_t> block(4096 * 2);
  for (auto _ : state) {
    gorv::sound::OggStream stream;
    if (!stream.open(path, 48000)) state.SkipWithError("open failed");
    while (stream.read(block.data(), 4096) > 0) {
    }
    benchmark::DoNotOptimize(block.data());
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

// The sound service's whole load of every demo sound: the tracks checked and opened as streams,
// the effects decoded, resampled and handed to the output.
void LoadDemoSounds(benchmark::State& state) {
  std::vector<std::pair<std::string, bool>> files;  // streamed or not
  for (const char* folder : {"music", "sfx"})
    for (const auto& entry : fs::directory_iterator(games().demo / folder))
      if (entry.path().extension() == ".ogg")
        files.emplace_back(entry.path().string(), std::string(folder) == "music");
  gorv::Failures fail;
  gorv::sound::Sound sound(fail);
  sound.openLoopback(48000);
  for (auto _ : state) {
    std::vector<int> handles;
    for (const auto& [f, streamed] : files)
      handles.push_back(streamed ? sound.loadStreamed(f) : sound.load(f));
    state.PauseTiming();
    for (int h : handles) sound.free(h);
    state.ResumeTiming();
  }
  state.counters["files"] = double(files.size());
}

}  // namespace

BENCHMARK(LaunchToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(LaunchToTitleListLength)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartupDemo)->Name("StartupToSoundEffects/demo")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartupLong)->Name("StartupToSoundEffects/long")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadDemoSounds)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CheckTrack)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StreamTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DecodeTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ResampleTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
