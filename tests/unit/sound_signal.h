// Signal measures shared by the sound tests.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace gorv::test {

inline std::string soundFixture(const std::string& name) {
  return std::string(GORV_FIXTURES) + "/sound/" + name;
}

// One channel of interleaved samples, frames [from, to).
struct Channel {
  const std::vector<int16_t>& samples;
  int channels = 2;
  int channel = 0;
  double at(std::size_t frame) const { return samples[frame * channels + channel]; }
  std::size_t frames() const { return samples.size() / channels; }
};

inline double rms(const Channel& c, std::size_t from, std::size_t to) {
  if (to > c.frames()) to = c.frames();
  if (to <= from) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += c.at(i) * c.at(i);
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline int peak(const Channel& c, std::size_t from, std::size_t to) {
  if (to > c.frames()) to = c.frames();
  double m = 0;
  for (std::size_t i = from; i < to; ++i) m = std::max(m, std::fabs(c.at(i)));
  return static_cast<int>(m);
}

// Frequency from the rising zero crossings between the first and the last one in the range.
inline double frequency(const Channel& c, std::size_t from, std::size_t to, int rate) {
  if (to > c.frames()) to = c.frames();
  long first = -1, last = -1, count = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (c.at(i - 1) < 0 && c.at(i) >= 0) {
      if (first < 0) first = static_cast<long>(i);
      else ++count;
      last = static_cast<long>(i);
    }
  }
  if (count == 0) return 0;
  return count * static_cast<double>(rate) / static_cast<double>(last - first);
}

// Phase (radians, -pi..pi) of a sine of the given frequency in frames [from, to).
inline double phase(const Channel& c, std::size_t from, std::size_t to, double hz, int rate) {
  double s = 0, k = 0;
  for (std::size_t i = from; i < to && i < c.frames(); ++i) {
    const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    s += c.at(i) * std::sin(w);
    k += c.at(i) * std::cos(w);
  }
  return std::atan2(k, s);
}

}  // namespace gorv::test
