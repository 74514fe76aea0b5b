// What the engine's fuzz targets share: a working folder for the run, the files an input is
// written into, its split into parts, and a failure hook that lets only recoverable codes by.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../unit/forwarding_device.h"
#include "core/engine.h"
#include "core/errors.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace gorv::fuzz {

namespace fs = std::filesystem;

// A broken property stops the fuzzer at once, with the input that broke it.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The fuzzers' headless settings: the environment's, with the sound played but not rendered
// (rendering the waits' virtual time was most of a run) and `idleKey` given whenever the key
// buffer is empty (" " holds space down, so that every wait for it ends at once).
inline headless::Options fuzzOptions(const std::string& idleKey = "") {
  headless::Options options = headless::Options::fromEnvironment();
  options.maxSeconds = 1e12;  // virtual time never runs out
  options.renderSound = false;
  options.idleKey = idleKey;
  return options;
}

inline std::unique_ptr<Device> fuzzDevice(Failures& failures, const std::string& idleKey) {
  return makeHeadlessDevice(failures, fuzzOptions(idleKey));
}

// A headless device (fuzzOptions) that ends an input once it has spent a budget of steps,
// with ProgramEnd as the program's own ends do. A key read and a sleep are one step each; a
// present stands for a whole drawn frame and costs four. What an input runs may last for ever
// by design (a `wait` of a year, a menu that never leaves) or draw thousands of frames; the
// budget keeps every input well under a second.
class BudgetDevice : public test::ForwardingDevice {
 public:
  BudgetDevice(const std::string& idleKey, long budget) : ForwardingDevice(fuzzOptions(idleKey)), budget_(budget) {}

  void startInput() { steps_ = 0; }
  bool spent() const { return steps_ > budget_; }

  std::string nextKey() override {
    step(1);
    return ForwardingDevice::nextKey();
  }
  void present(const gfx::Image& screen) override {
    step(4);
    ForwardingDevice::present(screen);
  }
  void sleep(double seconds) override {
    step(1);
    ForwardingDevice::sleep(seconds);
  }

 private:
  void step(long cost) {
    steps_ += cost;
    if (steps_ > budget_) throw ProgramEnd{0};
  }
  long budget_;
  long steps_ = 0;
};

// The run's working folder with its sub-folders, the current folder while it lives. Every
// input rewrites files there: it lies in memory where the system allows it.
class WorkFolder {
 public:
  WorkFolder(const std::string& target, std::initializer_list<const char*> folders) {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = base / ("gorv-fuzz-" + target + "-" + std::to_string(getpid()));
    fs::create_directories(path_);
    for (const char* f : folders) fs::create_directories(path_ / f);
    fs::current_path(path_);
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

// One headless platform and one working folder for the whole run; each input gets a fresh
// Engine on them.
struct Harness {
  Harness(const std::string& target, std::initializer_list<const char*> folders, const std::string& idleKey = "")
      : p(fuzzDevice(scratch, idleKey)), dir(target, folders) {
    // A small screen: fades and frames cover every pixel, and the size changes no path.
    p.newScreen(64, 36);
    // Inputs name files by the million: the game maker's lines would only slow the run.
    p.fail.lineSink = [](const std::string&) {};
  }
  Failures scratch;  // the device's own reports before the platform's hook exists
  Platform p;
  WorkFolder dir;
};

inline void put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the file, or removes it when the input has no part for it.
inline void put(const fs::path& path, std::string_view bytes, bool present) {
  if (present) return put(path, bytes);
  std::error_code ec;
  fs::remove(path, ec);
}

// A 2 x 2 picture of one colour, with its folders: an image file the loaders can take.
inline void png(const fs::path& path, gfx::Pixel colour) {
  gfx::Image img;
  img.width = img.height = 2;
  img.pixels.assign(4, colour);
  fs::create_directories(path.parent_path());
  gfx::savePng(img, path.string());
}

// A short real sound (a fixture's), with its folders: a sound file the loaders can take.
inline void ogg(const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::copy_file(GORV_FIXTURES "/audio-tones/blip.ogg", path, fs::copy_options::overwrite_existing);
}

// Splits the input at the byte 0x1E into at most `max` parts, the last of which takes the rest;
// gives the number of parts.
inline int splitParts(std::string_view input, std::string_view* parts, int max) {
  int count = 0;
  while (count < max) {
    const size_t sep = count < max - 1 ? input.find('\x1e') : std::string_view::npos;
    parts[count++] = input.substr(0, sep);
    if (sep == std::string_view::npos) break;
    input.remove_prefix(sep + 1);
  }
  return count;
}

// An input of one byte of switches followed by up to N parts split at 0x1E (splitParts). The
// input must not be empty.
template <int N>
struct SwitchedParts {
  SwitchedParts(const uint8_t* data, size_t size)
      : choice(data[0]), count(splitParts({reinterpret_cast<const char*>(data + 1), size - 1}, part, N)) {}

  // Writes the parts to these files in order; a file whose part the input lacks is removed.
  void putFiles(std::initializer_list<fs::path> paths) const {
    int i = 0;
    for (const fs::path& path : paths) {
      put(path, part[i], count > i);
      ++i;
    }
  }

  unsigned choice;
  std::string_view part[N];
  int count;
};

// The platform's failure hook for one input, unset again when the input is done.
class FailureHook {
 public:
  FailureHook(Platform& p, std::function<void(int code, int location)> hook) : p_(p) { p_.fail.hook = std::move(hook); }
  ~FailureHook() { p_.fail.hook = nullptr; }
  FailureHook(const FailureHook&) = delete;
  FailureHook& operator=(const FailureHook&) = delete;

 private:
  Platform& p_;
};

// Records the codes raised during one input; every one must be recoverable.
class RecoverableFailures {
 public:
  explicit RecoverableFailures(Platform& p)
      : hook_(p, [this](int code, int) {
          codes.push_back(code);
          check(recoverableDescription(code) != nullptr);
        }) {}

  std::vector<int> codes;

 private:
  FailureHook hook_;
};

// Every image the world's loaders took (the map's, the objects', the characters' and the main
// player's) has been freed.
inline void checkWorldImagesFreed(Platform& p, Engine& e) {
  const auto freed = [&](double handle) { check(handle < 1 || handle > 32767 || !p.images.live(int(handle))); };
  for (double v : {e.world.MAPA, e.world.MAPB, e.world.MPF, e.world.MPFACE2}) freed(v);
  for (int16_t v : e.tables.OBJECTA.entries()) freed(v);
  for (int16_t v : e.tables.OBJECTB.entries()) freed(v);
  for (int16_t v : e.tables.PLAYERF.entries()) freed(v);
  for (int16_t v : e.tables.PLAYERFACE2.entries()) freed(v);
}

// Every sound has been freed: the next load (of this sound file) gets the first handle again.
inline void checkSoundsFreed(Platform& p, const std::string& soundFile) {
  const int probe = p.sound.load(soundFile);
  check(probe == 1);
  p.sound.free(probe);
}

}  // namespace gorv::fuzz
