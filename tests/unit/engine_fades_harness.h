// An engine over the headless device with a 320 x 180 screen, for the screens that draw over
// the world (the fades, the developer logo, the text banner). The device records every explicit
// present (the virtual time and one probe pixel) and the presenting mode, and can write the
// rendered sound to a WAV file.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "engine_harness.h"
#include "forwarding_device.h"
#include "platform/gfx/image.h"
#include "platform/headless/headless.h"

namespace gorv::test {

struct Present {
  double time;       // virtual seconds
  gfx::Pixel probe;  // the screen's pixel at the probe point
};

class RecordingDevice : public ForwardingDevice {
 public:
  explicit RecordingDevice(headless::Options options) : ForwardingDevice(std::move(options)) {}

  std::vector<Present> presents;
  int probeX = 2, probeY = 2;
  bool autoPresenting = false;
  std::function<void()> onNextKey;  // called before each read of the key buffer

  std::string nextKey() override {
    if (onNextKey) onNextKey();
    return ForwardingDevice::nextKey();
  }

  void present(const gfx::Image& screen) override {
    gfx::Pixel p = 0;
    if (probeX < screen.width && probeY < screen.height) p = screen.row(probeY)[probeX];
    presents.push_back({ForwardingDevice::now(), p});
    ForwardingDevice::present(screen);
  }
  void setAutoPresent(const gfx::Image* screen) override {
    autoPresenting = screen != nullptr;
    ForwardingDevice::setAutoPresent(screen);
  }
};

constexpr gfx::Pixel BLACK = gfx::rgba(0, 0, 0, 255);
constexpr gfx::Pixel WHITE = gfx::rgba(255, 255, 255, 255);

// What a black veil of alpha `a` leaves of a pixel.
inline gfx::Pixel veiled(gfx::Pixel under, int a) {
  gfx::blendPixel(under, BLACK, unsigned(a));
  return under;
}

inline int red(gfx::Pixel p) { return int((p >> 16) & 255); }
inline int green(gfx::Pixel p) { return int((p >> 8) & 255); }
inline int blue(gfx::Pixel p) { return int(p & 255); }

// The left channel of a 16-bit stereo WAV file.
inline std::vector<double> wavLeft(const std::string& path) {
  const std::string bytes = readFile(path);
  std::vector<double> out;
  size_t p = 12;
  while (p + 8 <= bytes.size()) {
    const auto u32 = [&](size_t at) {
      uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
      return v;
    };
    const uint32_t size = u32(p + 4);
    if (bytes.compare(p, 4, "data") == 0) {
      for (size_t i = p + 8; i + 4 <= bytes.size() && i < p + 8 + size; i += 4)
        out.push_back(double(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8)));
      break;
    }
    p += 8 + size;
  }
  return out;
}

// The amplitude of the sine of this frequency in samples [from, to) seconds (one bin of a
// Fourier sum).
inline double level(const std::vector<double>& s, double hz, double from, double to) {
  const double rate = headless::AUDIO_RATE;
  const size_t a = size_t(std::max(0.0, from * rate)), b = std::min(s.size(), size_t(std::max(0.0, to * rate)));
  if (b <= a) return 0;
  const double w = 2 * std::numbers::pi * hz / rate;
  std::complex<double> sum;
  for (size_t i = a; i < b; ++i) sum += s[i] * std::polar(1.0, -w * double(i));
  return 2 * std::abs(sum) / double(b - a);
}

class ScreenTest : public EngineTest {
 protected:
  // A fresh engine over the recording device (and a fresh log). `audioOut`: the WAV file the
  // sound is rendered to, none when empty.
  void begin(const std::string& input = "", const std::string& audioOut = "", double maxSeconds = 120) {
    engine.reset();
    platform.reset();
    start(input);
    engine.reset();
    platform.reset();
    headless::Options o = headless::Options::fromEnvironment();
    o.audioOut = audioOut;
    o.maxSeconds = maxSeconds;
    if (clockStartAt >= 0) o.clockStart = clockStartAt;
    auto device = std::make_unique<RecordingDevice>(o);
    window = device.get();
    platform = std::make_unique<Platform>(std::move(device));
    engine = std::make_unique<Engine>(*platform);
    platform->text.printed = [this](const std::string& s) { printedText += s; };
    ARMERRORMANAGER(e());
    e().boot.CONSOLELOG = logPath();
    e().meta.CONSOLELOGGING = 1;
    std::filesystem::remove(logPath());

    Metadata& m = e().meta;
    m.RESX = 320;
    m.RESY = 180;
    m.FADESPEED = 60;
    m.HERTZ = 60;
    e().p.newScreen(320, 180);
  }

  double now() { return e().p.device->now(); }
  // The virtual time of day at which begin() starts the clock, seconds after midnight; -1: the
  // harness's own (09:30:00).
  int clockStartAt = -1;
  gfx::Pixel pixel(int x, int y) { return e().p.images.peek(e().p.screen())->row(y)[x]; }
  // A solid image.
  int solid(int w, int h, gfx::Pixel colour) { return e().p.images.create(w, h, colour); }

  // A white map covering the screen, a main player whose facing draws nothing, and an
  // invisible script image (drawn while a script runs).
  void plainWorld() {
    Engine& g = e();
    const int white = solid(4, 4, WHITE);
    g.world.MAPA = float(white);
    g.world.MAPB = float(white);
    g.world.MAPX = 320;
    g.world.MAPY = 180;
    g.world.DIRECTION = 0;
    g.display.SCRIPTIMAGE = float(solid(1, 1, gfx::rgba(0, 0, 0, 0)));
  }

  size_t countLog(const std::string& body) const {
    size_t n = 0;
    for (const auto& l : logBodies()) n += l == body;
    return n;
  }
  size_t countLogPrefix(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& l : logBodies()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  // The event and error lines starting with `prefix`, in order.
  std::vector<std::string> linesOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : events())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  RecordingDevice* window = nullptr;
};

}  // namespace gorv::test
