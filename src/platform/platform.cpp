// The platform object: the device backend and the shared services put together, and the
// services that are built from both (the screen, time texts, waits, line input, the ends).
#include "platform/platform.h"
#include "platform/strings/strings.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gorv {

namespace {

constexpr gfx::Pixel BLACK = DEFAULT_BACKGROUND_COLOUR;
constexpr gfx::Pixel LIGHT_GREY = DEFAULT_TEXT_COLOUR;
// How long the line input and the end's key wait sleep between looks at an empty key buffer.
constexpr double INPUT_POLL = 0.01;

bool isDigit(char c, int base) {
  if (base == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return c >= '0' && c < char('0' + base);
}

// Whether `s` is the start of a number as the number reader takes it: sign, digits, point,
// digits, an E or D exponent with sign and digits, or &H, &O, &B with their digits.
bool numberPrefix(const std::string& s) {
  size_t i = 0, n = s.size();
  if (n > 0 && s[0] == '&') {
    if (n == 1) return true;
    char kind = char(s[1] & ~0x20);
    int base = kind == 'H' ? 16 : kind == 'O' ? 8 : kind == 'B' ? 2 : 0;
    if (!base) return false;
    for (i = 2; i < n; ++i)
      if (!isDigit(s[i], base)) return false;
    return true;
  }
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    if (isDigit(s[i], 10)) {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (i == n) return true;
  if (!digits || !std::strchr("EeDd", s[i])) return false;
  ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < n; ++i)
    if (!isDigit(s[i], 10)) return false;
  return true;
}

}  // namespace

std::unique_ptr<Device> makeDevice(Failures& failures) {
  const char* which = std::getenv("GORV_PLATFORM");
  if (which && std::strcmp(which, "headless") == 0) return makeHeadlessDevice(failures);
  return makeDesktopDevice(failures);
}

Platform::Platform(std::unique_ptr<Device> dev, int argc, char** argv)
    : device(dev ? std::move(dev) : makeDevice(fail)),
      images(fail),
      text(fail, images),
      sound(fail),
      pacer(fail, [this] { return device->now(); }, [this](double s) { device->sleep(s); }) {
  setArgs(argc, argv);
  // Relative paths are the program folder's: it is the working folder for the whole run.
  home_ = sys::programFolder();
  if (::chdir(home_.c_str()) != 0) {
    std::fprintf(stderr, "gorv: cannot use %s as the working folder\n", home_.c_str());
    std::fflush(stderr);
  }
  device->attach(*this);
  // The default text screen, shown until the game sets up its own.
  screen_ = images.create(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT, BLACK);
  device->setScreenSize(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT);
  text.setTarget(screen_);
  text.selectFont(gfx::FONT_BUILTIN_16);
  text.setColours(LIGHT_GREY, BLACK);
  autoPresent(true);
  device->openSound(sound);
}

Platform::~Platform() {
  // The device goes first: it may still hold the sound service and the text hook.
  text.printed = nullptr;
  device.reset();
}

void Platform::setArgs(int argc, char** argv) {
  args.clear();
  for (int i = 1; i < argc && argv; ++i)
    if (argv[i]) args.emplace_back(argv[i]);
}

// ---- Screen ----

bool Platform::newScreen(int width, int height) {
  if (width <= 0 || height <= 0) {
    fail.raise(error::IllegalFunctionCall);
    return false;
  }
  int fresh = images.create(width, height, BLACK);
  if (fresh < 0) return false;
  int old = screen_;
  screen_ = fresh;
  device->setScreenSize(width, height);
  // The device lets go of the old image before it is freed.
  if (autoPresent_) device->setAutoPresent(images.peek(fresh));
  text.setTarget(fresh);
  text.selectFont(gfx::FONT_BUILTIN_16);
  if (old > 0 && images.live(old)) images.free(old);
  return true;
}

void Platform::present() {
  if (const gfx::Image* img = images.peek(screen_)) device->present(*img);
}

void Platform::autoPresent(bool on) {
  autoPresent_ = on;
  device->setAutoPresent(on ? images.peek(screen_) : nullptr);
}

void Platform::setFullscreen(bool on) { device->setFullscreen(on); }

// ---- Time ----

double Platform::timer() { return sys::timerFromSecondsSinceMidnight(device->localTime().secondsSinceMidnight); }

LocalTime Platform::localTime() { return device->localTime(); }

std::string Platform::dateText() {
  LocalTime t = device->localTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string Platform::timeText() {
  LocalTime t = device->localTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

void Platform::wait(double seconds) {
  device->pump();
  if (seconds > 0) device->sleep(seconds);  // the device pumps while it sleeps
}

void Platform::limit(double rate) { pacer.limit(rate); }

// ---- Keyboard and mouse ----

std::string Platform::inkey() { return device->nextKey(); }
bool Platform::keyHeld(int code) { return device->keyHeld(code); }
void Platform::clearKeys() { device->clearKeys(); }
MouseEvent Platform::nextMouse() { return device->nextMouse(); }
bool Platform::takeCloseRequest() { return device->takeCloseRequest(); }

std::string Platform::inputText(const std::string& prompt) {
  std::string typed = readItem(prompt, false);
  typed.erase(std::remove(typed.begin(), typed.end(), '"'), typed.end());
  return typed;
}

double Platform::inputNumber(const std::string& prompt) { return strings::toNumber(readItem(prompt, true)); }

// Reads one item as typed (quotes still in it). The screen as it was before the prompt is
// kept, so that an edit redraws prompt and item from there exactly, whatever the font and
// even when the line wrapped or scrolled the screen.
std::string Platform::readItem(const std::string& prompt, bool number) {
  const gfx::Image* img = images.peek(screen_);
  gfx::Image before = img ? *img : gfx::Image{};
  const int startX = text.cursorX(), startY = text.cursorY();
  text.print(prompt, false);
  present();

  std::string typed;
  bool quoted = false;
  for (;;) {
    std::string key = inkey();
    if (key.empty()) {
      device->sleep(INPUT_POLL);
      continue;
    }
    if (key.size() != 1) continue;  // cursor and function keys edit nothing here
    const char c = key[0];
    if (c == '\r' || c == '\n') break;
    if (c == '\b') {
      if (typed.empty()) continue;
      if (typed.back() == '"') quoted = !quoted;
      typed.pop_back();
      gfx::Image* screen = images.get(screen_);
      if (screen && screen->width == before.width && screen->height == before.height) {
        *screen = before;
        text.setCursorPixels(startX, startY);
        auto observer = std::move(text.printed);
        text.printed = nullptr;
        text.print(prompt + typed, false);
        text.printed = std::move(observer);
        if (text.printed) text.printed("\b");
      }
      present();
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
    if (number ? !numberPrefix(typed + c) : (c == ',' && !quoted)) continue;
    if (c == '"') quoted = !quoted;
    typed += c;
    text.print(std::string(1, c), false);
    present();
  }
  text.print("", true);  // ending the input ends the screen line
  present();
  return typed;
}

// ---- Console window ----

void Platform::consoleEnable(bool on) { device->consoleEnable(on); }
void Platform::consoleTitle(const std::string& title) { device->consoleTitle(title); }
void Platform::consoleWrite(const std::string& line) { device->consoleWrite(line); }

void Platform::beep() { sound.beep(); }

// ---- Outside programs ----

int Platform::runHidden(const std::vector<std::string>& argv) { return sys::runAndWait(argv); }

int Platform::runLeavingFullscreen(const std::vector<std::string>& argv) {
  const bool wasFullscreen = device->fullscreen();
  if (wasFullscreen) device->setFullscreen(false);
  int status = sys::runAndWait(argv);
  if (wasFullscreen) device->setFullscreen(true);
  return status;
}

int Platform::startProgram(const std::vector<std::string>& argv) { return sys::startDetached(argv); }

int Platform::runShellLine(const std::string& line) {
  const bool wasFullscreen = device->fullscreen();
  if (wasFullscreen) device->setFullscreen(false);
  int status = sys::runShellLine(line);
  if (wasFullscreen) device->setFullscreen(true);
  return status;
}

// ---- Ends ----

void Platform::endNow(int exitCode) { throw ProgramEnd{exitCode}; }

void Platform::endAfterKey(int exitCode) {
  if (int bottom = text.rows(); bottom >= 1) text.locate(bottom, 1);
  text.print("Press any key to continue", false);
  present();
  device->clearKeys();
  for (;;) {
    if (!inkey().empty()) break;
    if (device->takeCloseRequest()) break;
    device->sleep(INPUT_POLL);
  }
  throw ProgramEnd{exitCode};
}

std::string Platform::tag() const { return sys::platformTag(); }

}  // namespace gorv
