// The device backend: what differs between a real desktop and the headless test machine.
// Everything backend-independent (images, text, sound decoding, files, pacing) lives in the
// shared services and reaches the device only through this interface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gorv {

struct Failures;
class Platform;
namespace gfx { struct Image; }
namespace sound { class Sound; }

// Key codes for held-key tests: an ordinary key is its character code (lower case letters),
// a cursor or function key is its scan code times 256. The arrow keys:
enum KeyCode : int {
  KEY_UP = 18432, KEY_DOWN = 20480, KEY_RIGHT = 19712, KEY_LEFT = 19200,
};
// The key buffer gives a cursor or function key as two characters, a zero character and then
// its scan code. The arrow keys:
constexpr std::string_view INKEY_UP{"\0H", 2}, INKEY_DOWN{"\0P", 2}, INKEY_RIGHT{"\0M", 2},
                           INKEY_LEFT{"\0K", 2};

struct LocalTime {
  int year = 2000, month = 1, day = 1;     // calendar date
  int hour = 0, minute = 0, second = 0;
  double secondsSinceMidnight = 0;         // with fractions
};

// A test seam: how much play a run starts as if it had behind it, so that tests reach the
// bounds of long play in seconds. The desktop never starts late.
struct LateStart {
  double gameClock = 0;  // seconds the game clock reads when play starts, instead of 0
  int64_t frames = 0;    // ticks the frame counters have counted when play starts
};

struct MouseEvent {
  bool any = false;      // false: no event was waiting
  int x = 0, y = 0;      // screen-image pixels
  int buttons = 0;       // bit 0 left, bit 1 right, bit 2 middle
  int wheel = 0;         // steps: negative away from the user (up), positive towards (down)
};

class Device {
 public:
  virtual ~Device() = default;

  // Called once by the platform when its services exist. A backend that needs more than what
  // the calls below hand it may keep the platform: the headless backend reads the current
  // screen image for its shots and watches what the text service prints.
  virtual void attach(Platform& platform) { (void)platform; }

  // Window. The screen image is shown scaled with square pixels (letterboxed when needed).
  virtual void setTitle(const std::string& title) = 0;
  virtual void setIcon(const gfx::Image& icon) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setScreenSize(int width, int height) = 0;
  virtual void setFullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;
  virtual void allowFullscreenShortcut(bool allow) = 0;
  virtual void showPointer(bool show) = 0;
  // Show this image now (explicit presenting; automatic presenting then waits until it is
  // switched on again, so it never shows a frame that the engine presents itself) ...
  virtual void present(const gfx::Image& screen) = 0;
  // ... or show it by itself as it changes, while the engine waits for something (automatic
  // presenting, at the display's pace); null switches it off.
  virtual void setAutoPresent(const gfx::Image* screen) = 0;

  // Events. pump() takes whatever the window system or the input script has ready; every
  // input query and every wait pumps.
  virtual void pump() = 0;
  virtual bool keyHeld(int code) = 0;
  // Next key in the engine's form: "" when empty, one character, or "\0" + scan code.
  virtual std::string nextKey() = 0;
  virtual void clearKeys() = 0;
  virtual MouseEvent nextMouse() = 0;
  virtual void mousePosition(int& x, int& y) = 0;

  // The close request is held until asked for; asking clears it. Before the first ask,
  // a close request ends the process at once.
  virtual bool takeCloseRequest() = 0;

  // Time: a monotonic clock in seconds, a sleep, the local date and time.
  virtual double now() = 0;
  virtual void sleep(double seconds) = 0;
  virtual LocalTime localTime() = 0;

  // The test seam above; nothing late unless the backend is told so.
  virtual LateStart lateStart() const { return {}; }

  // The console window (standard output on this system).
  virtual void consoleEnable(bool on) = 0;
  virtual void consoleTitle(const std::string& title) = 0;
  virtual void consoleWrite(const std::string& line) = 0;

  // Sound output: opens the device's output on the sound service (real device or loopback).
  virtual void openSound(sound::Sound& sound) = 0;

  // End the process at once with this exit code.
  [[noreturn]] virtual void exitNow(int code) = 0;
};

// GORV_PLATFORM=headless chooses the headless backend, anything else the desktop.
std::unique_ptr<Device> makeDevice(Failures& failures);
std::unique_ptr<Device> makeHeadlessDevice(Failures& failures);
std::unique_ptr<Device> makeDesktopDevice(Failures& failures);

}  // namespace gorv
