// The clock's step, frame pacing and the pseudo-random generator.
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/fail.h"
#include "platform/sys/sys.h"

namespace gorv::sys {

namespace {
constexpr double TICKS_PER_SECOND = 18.2;
constexpr double DAY = 86400.0;
constexpr double LATE_RESTART = 0.032;  // seconds past the period before pacing gives up catching up
constexpr double LONGEST_PERIOD = 60.0;
}  // namespace

double timerFromSecondsSinceMidnight(double seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) return 0;
  seconds = std::fmod(seconds, DAY);
  // The small allowance keeps a reading that lies exactly on a step from falling one step short
  // through rounding of the product.
  double steps = std::floor(seconds * TICKS_PER_SECOND + 1e-6);
  double t = steps / TICKS_PER_SECOND;
  return t < DAY ? t : 0;
}

Pacer::Pacer(Failures& failures, std::function<double()> now, std::function<void(double)> sleep)
    : fail_(failures), now_(std::move(now)), sleep_(std::move(sleep)) {}

void Pacer::reset() {
  started_ = false;
  deadline_ = 0;
}

void Pacer::limit(double rate) {
  ++calls_;
  if (!(rate > 0)) {  // also NaN: no period to wait for
    fail_.raise(error::IllegalFunctionCall);
    return;
  }
  double period = 1.0 / rate;
  if (period > LONGEST_PERIOD) {
    fail_.raise(error::IllegalFunctionCall);
    return;
  }
  double t = now_();
  if (!started_) {
    started_ = true;
    deadline_ = t;
    return;
  }
  double due = deadline_ + period;
  if (t - due > LATE_RESTART) {
    deadline_ = t;
    return;
  }
  if (t < due) sleep_(due - t);
  deadline_ = due;
}

namespace {
uint64_t splitmix64(uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
}  // namespace

void Random::seed(double s) {
  if (s == 0) s = 0;  // -0 and 0 seed alike
  uint64_t bits = 0;
  std::memcpy(&bits, &s, sizeof bits);
  uint64_t z = splitmix64(bits);
  state_ = z ? z : 0x2545F4914F6CDD1DULL;  // xorshift must never hold 0
}

double Random::next() {
  uint64_t x = state_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state_ = x;
  uint64_t r = x * 0x2545F4914F6CDD1DULL;
  return double(r >> 40) * (1.0 / 16777216.0);
}

}  // namespace gorv::sys
