// The headless backend: no window and no display. A virtual clock that moves only when the
// engine waits, paces or finds the key buffer empty; input from a script of timed events;
// screen shots as PNG; sound rendered through the loopback device in step with the clock.
// docs/testing.md describes the environment variables and the input format.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace gorv {

struct Failures;

namespace headless {

// One line of the input script.
struct InputEvent {
  enum Kind { Key, Text, Hold, Close, Shot };
  Kind kind = Key;
  double time = 0;          // virtual seconds since the start
  std::string keys;         // Key, Hold: the buffer entry of the key; Text: the characters
  int heldCode = 0;         // Key, Hold: the key code for held-key tests
  double seconds = 0;       // Hold: how long the key stays down
  std::string file;         // Shot: the PNG to write, relative to the working folder
  int line = 0;             // the script line it came from
};

// A key NAME of the script: a single printable character, or space, enter, escape, backspace,
// tab, up, down, left, right, f1 to f12. False for anything else.
bool keyFromName(std::string_view name, std::string& bufferEntry, int& heldCode);

// Parses a whole script. Lines that are neither an event, a comment nor blank are skipped and
// described in `problems` ("line N: ..."). The result is in time order (a stable sort, so
// events of one time keep their order in the file).
std::vector<InputEvent> parseInputScript(std::string_view text, std::vector<std::string>* problems = nullptr);

// The values of GORV_CLOCK_START (HH:MM:SS, each one or two digits, within a day) and GORV_DATE
// (MM-DD-YYYY: one or two digits of month and day, four of year, a date that exists). False
// for anything else, leaving the numbers as they were.
bool parseClockStart(std::string_view text, int& secondsAfterMidnight);
bool parseDate(std::string_view text, int& year, int& month, int& day);

// What the environment variables set; fromEnvironment() reads them.
struct Options {
  std::string inputPath;       // GORV_INPUT (absolute; empty: no input)
  int clockStart = 12 * 3600;  // GORV_CLOCK_START, seconds after midnight of the first day
  int year = 0, month = 0, day = 0;  // GORV_DATE; 0: today's date (read when the device starts)
  std::string audioOut;        // GORV_AUDIO_OUT (absolute; empty: no file)
  double maxSeconds = 600;     // GORV_MAX_SECONDS
  std::string printLog;        // GORV_PRINT_LOG (absolute; empty: none)
  LateStart lateStart;         // GORV_CTIME_START, GORV_FRAMES_START (0: play starts afresh)
  // The key an empty buffer gives (no variable sets it): fuzzers hold space down with it so
  // that every wait for a key ends at once.
  std::string idleKey;
  // False: the sound is played but never rendered (no variable sets it). Rendering the virtual
  // time's sound is most of a fuzzer's time, and what is heard is not what fuzzers look at.
  bool renderSound = true;
  // File names are made absolute against the folder the process started in, before the
  // platform makes the program folder the working folder. Malformed values are reported on
  // stderr and the default is kept.
  static Options fromEnvironment();
};

// The exit code after GORV_MAX_SECONDS of virtual time.
constexpr int EXIT_TIME_LIMIT = 124;
// The loopback device's sample rate: one virtual second renders this many frames.
constexpr int AUDIO_RATE = 48000;

}  // namespace headless

std::unique_ptr<Device> makeHeadlessDevice(Failures& failures, const headless::Options& options);

}  // namespace gorv
