// Time, pacing, random numbers, processes and the system's identity.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gorv {
struct Failures;
}

namespace gorv::sys {

// Seconds since local midnight in steps of 1/18.2 s (falls back to 0 at midnight).
double timerFromSecondsSinceMidnight(double seconds);

// Frame pacing with one shared deadline for the whole program.
class Pacer {
 public:
  // now(): monotonic seconds; sleep(s): waits (the headless device advances virtual time).
  Pacer(Failures& failures, std::function<double()> now, std::function<void(double)> sleep);
  // One paced call at `rate` frames a second: waits until one period has passed since the
  // deadline and moves it on by one period; more than 32 ms late restarts the deadline from
  // now; the first call only sets it; a period over 60 s is refused with error 5, and so is a
  // rate of 0 or below (or not a number), which has no period at all. A refused call waits for
  // nothing and leaves the deadline as it was.
  void limit(double rate);
  void reset();  // the next call only sets the deadline again
  // Every paced call so far, refused ones included: one a frame in the engine loop. The
  // desktop backend's present log writes it beside each present.
  uint64_t calls() const { return calls_; }
 private:
  Failures& fail_;
  std::function<double()> now_;
  std::function<void(double)> sleep_;
  bool started_ = false;
  double deadline_ = 0;
  uint64_t calls_ = 0;
};

// Seedable generator giving 0 <= r < 1. The results have 24 bits, so they stay below 1 also
// when stored in a 32-bit float. The state before any seed is fixed: an unseeded program
// draws the same numbers at every start.
class Random {
 public:
  void seed(double s);
  double next();
 private:
  uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

// Processes, always as an argument vector; argv[0] is looked up in PATH when it holds no "/".
// Results: the exit status (128 + the signal number when a signal ended it), or -1 when it
// could not start.
int runAndWait(const std::vector<std::string>& argv);
// Starts without waiting; the child is reaped when it ends, so no zombie stays behind.
int startDetached(const std::vector<std::string>& argv);   // 0 started, -1 not
// The developer prompt's `shell` only: the typed line through the system shell (/bin/sh -c).
// An empty line runs nothing and gives 0.
int runShellLine(const std::string& line);

// "[LINUX]", "[WINDOWS]" or "[MACOSX]" within the platform's tag text.
std::string platformTag();

// The program's own folder (the executable's), absolute, with its trailing "/". The
// environment variable GORV_HOME, when set and not empty, names it instead.
std::string programFolder();

}  // namespace gorv::sys
