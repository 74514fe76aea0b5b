// A bare loop with the engine's frame pacing and nothing else: no window, no drawing. The
// machine running the benchmarks is shared, so how evenly the engine presents its frames is
// only meaningful beside what the pacing alone reaches on the same machine at the same time.
//
// Usage: pace_baseline RATE SECONDS FILE
// Paces to RATE calls a second for SECONDS with the engine's own pacer and a plain sleep, and
// writes the steady clock's seconds (CLOCK_MONOTONIC on Linux, as in the desktop backend's
// present log) after every paced call to FILE, one a line. Prints the CPU time it used, as a
// share of one core: the cost of the pacing alone, beside the engine's.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/fail.h"
#include "platform/sys/sys.h"

namespace {
double monotonic() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pace_baseline RATE SECONDS FILE\n");
    return 2;
  }
  const double rate = std::atof(argv[1]), seconds = std::atof(argv[2]);
  if (!(rate > 0) || !(seconds > 0)) {
    std::fprintf(stderr, "pace_baseline: RATE and SECONDS must be above 0\n");
    return 2;
  }
  gorv::Failures failures;
  gorv::sys::Pacer pacer(failures, monotonic,
                         [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
  std::vector<double> times;
  times.reserve(size_t(rate * seconds) + 16);
  const double start = monotonic(), end = start + seconds;
  while (monotonic() < end) {
    pacer.limit(rate);
    times.push_back(monotonic());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("cpu %.2f%%\n", 100 * cpu / (monotonic() - start));
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) {
    std::fprintf(stderr, "pace_baseline: cannot write %s\n", argv[3]);
    return 1;
  }
  for (double t : times) std::fprintf(out, "%.6f\n", t);
  return std::fclose(out) == 0 ? 0 : 1;
}
