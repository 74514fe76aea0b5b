// The headless device. Nothing here waits in real time: the virtual clock moves forward only
// when the engine sleeps (waits and pacing) or polls an empty key buffer, and every movement
// serves the script's events that fall due and renders exactly the sound frames of the time
// that passed. So a run is the same at every start and costs only the engine's own work.
//
// Ends: exitNow() leaves the process at once (std::_Exit) after finishing the device's own
// files and flushing every open stdio stream. A headless run must end even when the engine is
// stuck in a loop that would swallow an exception, which is what the time limit is for.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/gfx/image.h"
#include "platform/headless/headless.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/sound/sound.h"

namespace gorv {

namespace headless {

namespace {

void warn(const std::string& text) {
  std::fprintf(stderr, "gorv headless: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string absolutePath(const char* value) {
  if (!value || !*value) return "";
  std::error_code ec;
  auto p = std::filesystem::absolute(value, ec);
  return ec ? std::string(value) : p.string();
}

// A whole decimal number of minDigits to maxDigits digits.
bool field(std::string_view s, size_t& pos, size_t minDigits, size_t maxDigits, int& out) {
  size_t start = pos;
  out = 0;
  while (pos < s.size() && pos - start < maxDigits && s[pos] >= '0' && s[pos] <= '9')
    out = out * 10 + (s[pos++] - '0');
  return pos - start >= minDigits;
}

bool separator(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

}  // namespace

bool parseClockStart(std::string_view s, int& secondsAfterMidnight) {
  size_t p = 0;
  int h = 0, m = 0, sec = 0;
  if (!(field(s, p, 1, 2, h) && separator(s, p, ':') && field(s, p, 1, 2, m) && separator(s, p, ':') &&
        field(s, p, 1, 2, sec) && p == s.size() && h < 24 && m < 60 && sec < 60))
    return false;
  secondsAfterMidnight = h * 3600 + m * 60 + sec;
  return true;
}

bool parseDate(std::string_view s, int& year, int& month, int& day) {
  size_t p = 0;
  int mo = 0, d = 0, y = 0;
  if (!(field(s, p, 1, 2, mo) && separator(s, p, '-') && field(s, p, 1, 2, d) && separator(s, p, '-') &&
        field(s, p, 4, 4, y) && p == s.size() && y >= 1 && mo >= 1 && mo <= 12 && d >= 1 &&
        d <= daysInMonth(y, mo)))
    return false;
  year = y;
  month = mo;
  day = d;
  return true;
}

namespace {

// Reads the setting `name` into `out` when it is a number and nothing else, from `low` to `high`
// (and `whole`, when asked); otherwise warns that it is not `what` and leaves `out` as it was.
// Whether it was read.
bool numberSetting(const char* name, double low, double high, bool whole, const char* what, double& out) {
  const char* v = std::getenv(name);
  if (!v || !*v) return false;
  char* end = nullptr;
  const double d = std::strtod(v, &end);
  if (end != v && *end == 0 && d >= low && d <= high && (!whole || d == std::floor(d))) {
    out = d;
    return true;
  }
  std::ostringstream fallback;
  fallback << out;
  warn(std::string(name) + " is not " + what + " (" + v + "); using " + fallback.str());
  return false;
}

}  // namespace

Options Options::fromEnvironment() {
  Options o;
  o.inputPath = absolutePath(std::getenv("GORV_INPUT"));
  o.audioOut = absolutePath(std::getenv("GORV_AUDIO_OUT"));
  o.printLog = absolutePath(std::getenv("GORV_PRINT_LOG"));
  if (const char* v = std::getenv("GORV_CLOCK_START"); v && *v && !parseClockStart(v, o.clockStart))
    warn(std::string("GORV_CLOCK_START is not HH:MM:SS (") + v + "); starting at 12:00:00");
  if (const char* v = std::getenv("GORV_DATE"); v && *v && !parseDate(v, o.year, o.month, o.day))
    warn(std::string("GORV_DATE is not a date MM-DD-YYYY (") + v + "); using today's date");
  numberSetting("GORV_CTIME_START", 0, std::nextafter(86400.0, 0.0), false,
                "a number of seconds from 0 to 86399", o.lateStart.gameClock);
  double frames = 0;
  if (numberSetting("GORV_FRAMES_START", 0, double(1LL << 53), true, "a whole number from 0 to 2^53", frames))
    o.lateStart.frames = int64_t(frames);
  numberSetting("GORV_MAX_SECONDS", std::nextafter(0.0, 1.0), INFINITY, false, "a positive number", o.maxSeconds);
  return o;
}

namespace {

// A 16-bit stereo WAV file whose header is brought up to date every virtual second and at the
// end, so a run that is killed still leaves a readable file.
class WavFile {
 public:
  bool open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) return false;
    header();
    return true;
  }
  ~WavFile() { close(); }
  bool isOpen() const { return f_ != nullptr; }

  void write(const int16_t* frames, size_t count) {
    if (!f_) return;
    // WAV data is little-endian, as is every machine this runs on.
    std::fwrite(frames, sizeof(int16_t) * 2, count, f_);
    bytes_ += uint64_t(count) * 4;
    if (bytes_ - finalisedAt_ >= uint64_t(AUDIO_RATE) * 4) finalise();
  }

  void finalise() {
    if (!f_) return;
    header();
    std::fseek(f_, 0, SEEK_END);
    std::fflush(f_);
    finalisedAt_ = bytes_;
  }

  void close() {
    if (!f_) return;
    finalise();
    std::fclose(f_);
    f_ = nullptr;
  }

 private:
  static void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  static void put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
  }
  void header() {
    uint32_t data = bytes_ > 0xFFFFFFFFull - 36 ? uint32_t(0xFFFFFFFFull - 36) : uint32_t(bytes_);
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);                  // PCM
    put16(h + 22, 2);                  // stereo
    put32(h + 24, AUDIO_RATE);
    put32(h + 28, AUDIO_RATE * 4);     // bytes a second
    put16(h + 32, 4);                  // bytes a frame
    put16(h + 34, 16);                 // bits a sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    std::fseek(f_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, f_);
  }

  std::FILE* f_ = nullptr;
  uint64_t bytes_ = 0;
  uint64_t finalisedAt_ = 0;
};

constexpr double KEY_POLL_STEP = 0.001;  // virtual time that one poll of an empty key buffer costs
constexpr int RENDER_CHUNK = 4096;       // frames rendered at a time

class HeadlessDevice final : public Device {
 public:
  HeadlessDevice(Failures& failures, const Options& options) : fail_(failures), opt_(options) {
    (void)fail_;
    if (opt_.year == 0) {
      std::time_t t = std::time(nullptr);
      std::tm tm{};
      localtime_r(&t, &tm);
      opt_.year = tm.tm_year + 1900;
      opt_.month = tm.tm_mon + 1;
      opt_.day = tm.tm_mday;
    }
    firstDay_ = daysFromCivil(opt_.year, opt_.month, opt_.day);
    if (!opt_.inputPath.empty()) loadScript();
    if (!opt_.audioOut.empty() && !wav_.open(opt_.audioOut))
      warn("cannot write GORV_AUDIO_OUT file " + opt_.audioOut);
    if (!opt_.printLog.empty()) {
      printLog_ = std::fopen(opt_.printLog.c_str(), "ab");
      if (!printLog_) warn("cannot write GORV_PRINT_LOG file " + opt_.printLog);
    }
  }

  ~HeadlessDevice() override {
    if (platform_) platform_->text.printed = nullptr;
    finish();
  }

  void attach(Platform& platform) override {
    platform_ = &platform;
    if (!printLog_) return;
    auto previous = platform.text.printed;
    platform.text.printed = [this, previous](const std::string& s) {
      if (printLog_) {
        std::fwrite(s.data(), 1, s.size(), printLog_);
        std::fflush(printLog_);
      }
      if (previous) previous(s);
    };
  }

  // ---- Window: nothing to show; the screen image is read when a shot asks for it ----
  void setTitle(const std::string&) override {}
  void setIcon(const gfx::Image&) override {}
  void setVisible(bool) override {}
  void setScreenSize(int, int) override {}
  void setFullscreen(bool on) override { fullscreen_ = on; }
  bool fullscreen() const override { return fullscreen_; }
  void allowFullscreenShortcut(bool) override {}
  void showPointer(bool) override {}
  void present(const gfx::Image&) override {}
  void setAutoPresent(const gfx::Image*) override {}

  // ---- Events ----
  void pump() override { serveDue(); }

  bool keyHeld(int code) override {
    pump();
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';  // a letter is held in either case
    auto it = held_.find(code);
    return it != held_.end() && it->second > 0;
  }

  std::string nextKey() override {
    pump();
    if (keys_.empty()) advanceTo(vt_ + KEY_POLL_STEP);
    if (keys_.empty()) return opt_.idleKey;
    return keys_.take();
  }

  void clearKeys() override {
    pump();
    keys_.clear();
  }

  MouseEvent nextMouse() override {
    pump();
    return {};
  }

  void mousePosition(int& x, int& y) override {
    pump();
    x = 0;
    y = 0;
  }

  bool takeCloseRequest() override {
    pump();  // a close that fell due before this first ask still ends the process at once
    asked_ = true;
    bool pending = closePending_;
    closePending_ = false;
    return pending;
  }

  // ---- Time ----
  double now() override { return vt_; }

  void sleep(double seconds) override {
    if (seconds > 0 && std::isfinite(seconds)) {
      advanceTo(vt_ + seconds);
    } else if (seconds == std::numeric_limits<double>::infinity()) {
      advanceTo(seconds);  // only the time limit ends it
    } else {
      pump();
    }
  }

  LocalTime localTime() override {
    double total = opt_.clockStart + vt_;
    double days = std::floor(total / 86400);
    double sec = total - days * 86400;
    LocalTime lt;
    civilFromDays(firstDay_ + (long long)days, lt.year, lt.month, lt.day);
    int whole = int(sec);
    if (whole > 86399) whole = 86399;
    lt.hour = whole / 3600;
    lt.minute = whole / 60 % 60;
    lt.second = whole % 60;
    lt.secondsSinceMidnight = sec;
    return lt;
  }

  // ---- Console window: standard output ----
  void consoleEnable(bool on) override { consoleOn_ = on; }
  void consoleTitle(const std::string&) override {}
  void consoleWrite(const std::string& line) override {
    if (!consoleOn_) return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  LateStart lateStart() const override { return opt_.lateStart; }

  void openSound(sound::Sound& sound) override {
    sound_ = &sound;
    sound.openLoopback(AUDIO_RATE);
  }

  [[noreturn]] void exitNow(int code) override {
    finish();
    std::fflush(nullptr);
    std::_Exit(code);
  }

 private:
  // A scheduled happening: a script event, or the end of a held key.
  struct Scheduled {
    InputEvent event;
    bool release = false;
  };

  void loadScript() {
    std::ifstream in(opt_.inputPath, std::ios::binary);
    if (!in) {
      warn("cannot read GORV_INPUT file " + opt_.inputPath);
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    for (auto& ev : parseInputScript(text.str(), &problems)) {
      double t = ev.time;
      queue_.emplace(t, Scheduled{std::move(ev), false});
    }
    for (const auto& p : problems) warn("GORV_INPUT " + p + " (ignored)");
  }

  // Serves every happening whose time has come, in time order.
  void serveDue() {
    while (!queue_.empty() && queue_.begin()->first <= vt_) {
      Scheduled s = std::move(queue_.begin()->second);
      queue_.erase(queue_.begin());
      serve(s);
    }
  }

  void serve(const Scheduled& s) {
    const InputEvent& ev = s.event;
    if (s.release) {
      if (--held_[ev.heldCode] <= 0) held_.erase(ev.heldCode);
      return;
    }
    switch (ev.kind) {
      case InputEvent::Key:
        keys_.push(ev.keys);
        break;
      case InputEvent::Text:
        for (char c : ev.keys) keys_.push(std::string(1, c));
        break;
      case InputEvent::Hold: {
        keys_.push(ev.keys);  // once, as a keyboard enters a pressed key; no repeat
        ++held_[ev.heldCode];
        Scheduled release{ev, true};
        queue_.emplace(vt_ + ev.seconds, std::move(release));
        break;
      }
      case InputEvent::Close:
        if (!asked_) exitNow(0);  // like a window closed while the engine starts
        closePending_ = true;
        break;
      case InputEvent::Shot:
        shot(ev.file);
        break;
    }
  }

  void shot(const std::string& file) {
    const gfx::Image* screen = platform_ ? platform_->images.peek(platform_->screen()) : nullptr;
    if (!screen) {
      warn("shot " + file + ": there is no screen image yet");
      return;
    }
    if (!gfx::savePng(*screen, file, gfx::PngAlpha::Opaque)) warn("shot " + file + ": cannot write the file");
  }

  // Moves the clock to `target`, stopping at every scheduled happening on the way.
  void advanceTo(double target) {
    serveDue();
    while (vt_ < target) {
      double step = target;
      if (!queue_.empty() && queue_.begin()->first < step) step = queue_.begin()->first;
      if (step > opt_.maxSeconds) {
        moveClock(opt_.maxSeconds);
        serveDue();
        timeLimit();
      }
      moveClock(step);
      serveDue();
    }
  }

  void moveClock(double t) {
    if (t <= vt_) return;
    vt_ = t;
    renderSound();
  }

  // Renders the sound frames of the virtual time that has passed since the last render.
  void renderSound() {
    if (!opt_.renderSound) return;
    long long due = std::llround(vt_ * AUDIO_RATE);
    while (rendered_ < due) {
      int n = int(std::min<long long>(due - rendered_, RENDER_CHUNK));
      if (sound_ && sound_->hasOutput()) {
        sound_->render(buffer_, n);
      } else {
        std::fill(buffer_, buffer_ + 2 * n, int16_t(0));
      }
      wav_.write(buffer_, size_t(n));
      rendered_ += n;
    }
  }

  [[noreturn]] void timeLimit() {
    std::fprintf(stderr, "gorv headless: GORV_MAX_SECONDS reached: %g seconds of virtual time; exit %d\n",
                 opt_.maxSeconds, EXIT_TIME_LIMIT);
    exitNow(EXIT_TIME_LIMIT);
  }

  // Closes the device's own files (the WAV header made final).
  void finish() {
    wav_.close();
    if (printLog_) {
      std::fclose(printLog_);
      printLog_ = nullptr;
    }
  }

  Failures& fail_;
  Options opt_;
  long long firstDay_ = 0;
  double vt_ = 0;
  std::multimap<double, Scheduled> queue_;
  KeyQueue keys_;
  std::map<int, int> held_;  // key code -> presses not yet released
  bool asked_ = false;
  bool closePending_ = false;
  bool fullscreen_ = false;
  bool consoleOn_ = false;
  Platform* platform_ = nullptr;
  sound::Sound* sound_ = nullptr;
  long long rendered_ = 0;
  int16_t buffer_[RENDER_CHUNK * 2] = {};
  WavFile wav_;
  std::FILE* printLog_ = nullptr;
};

}  // namespace
}  // namespace headless

std::unique_ptr<Device> makeHeadlessDevice(Failures& failures, const headless::Options& options) {
  return std::make_unique<headless::HeadlessDevice>(failures, options);
}

std::unique_ptr<Device> makeHeadlessDevice(Failures& failures) {
  return makeHeadlessDevice(failures, headless::Options::fromEnvironment());
}

}  // namespace gorv
