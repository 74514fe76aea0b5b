// The clock's steps, frame pacing against a fake clock, and the random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/fail.h"
#include "platform/sys/sys.h"

namespace gorv::sys {
namespace {

constexpr double STEP = 1 / 18.2;

TEST(Timer, FloorsToTheStepAndFallsBackToZeroAtMidnight) {
  struct Case {
    double seconds, expected;
  } cases[] = {
      {0, 0},
      {0.05, 0},                       // inside the first step
      {0.06, STEP},                    // just past it
      {5 * STEP, 5 * STEP},            // exactly on a step stays on it
      {43200, 786240 / 18.2},          // noon
      {86399.99, 1572479 / 18.2},      // last step of the day
      {86400, 0},                      // midnight again
      {86400 + 0.06, STEP},            // a reading past midnight wraps
      {-1, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_NEAR(timerFromSecondsSinceMidnight(c.seconds), c.expected, 1e-9);
  }
}

TEST(Timer, NeverAheadOfTheClockAndLessThanOneStepBehind) {
  for (double s = 0; s < 86400; s += 123.4567) {
    double t = timerFromSecondsSinceMidnight(s);
    ASSERT_LE(t, s + 1e-9) << s;
    ASSERT_LT(s - t, STEP) << s;
    // Always a whole number of steps.
    ASSERT_NEAR(t * 18.2, std::round(t * 18.2), 1e-6) << s;
  }
}

// A clock that moves only when the pacer sleeps or the test says the frame's work took time.
struct FakeClock {
  double t = 0;
  std::vector<double> sleeps;
};

struct PacerTest : ::testing::Test {
  Failures fail;
  FakeClock clock;
  Pacer pacer{fail, [this] { return clock.t; }, [this](double s) {
                clock.sleeps.push_back(s);
                clock.t += s;
              }};
  // One frame: the work takes `work` seconds, then the paced call.
  void frame(double rate, double work) {
    clock.t += work;
    pacer.limit(rate);
  }
};

TEST_F(PacerTest, FirstCallOnlySetsTheDeadline) {
  clock.t = 100;
  pacer.limit(50);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(clock.t, 100);
  frame(50, 0.005);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_NEAR(clock.sleeps[0], 0.015, 1e-12);
  EXPECT_NEAR(clock.t, 100.02, 1e-9);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(PacerTest, SteadyFramesKeepTheirPeriodWithoutDrift) {
  pacer.limit(60);
  // Work that varies from frame to frame must not shift the frame boundaries.
  const double work[] = {0.001, 0.010, 0.0005, 0.016, 0.002};
  for (int i = 1; i <= 600; ++i) {
    frame(60, work[i % 5]);
    ASSERT_NEAR(clock.t, i / 60.0, 1e-9) << "frame " << i;
  }
}

TEST_F(PacerTest, SlightlyLateFrameIsCaughtUpOnTheNext) {
  pacer.limit(50);           // deadline 0
  frame(50, 0.045);          // due 0.02, 25 ms late: no wait, deadline 0.02
  EXPECT_TRUE(clock.sleeps.empty());
  frame(50, 0.0);            // due 0.04, already past (0.045): no wait, deadline 0.04
  EXPECT_TRUE(clock.sleeps.empty());
  frame(50, 0.0);            // due 0.06: waits 0.015
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_NEAR(clock.t, 0.06, 1e-9);
}

TEST_F(PacerTest, MoreThan32msLateRestartsFromNow) {
  pacer.limit(50);           // deadline 0
  frame(50, 0.02 + 0.033);   // due 0.02, 33 ms late: the deadline restarts at 0.053
  EXPECT_TRUE(clock.sleeps.empty());
  frame(50, 0.001);          // due 0.073: waits 0.019
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_NEAR(clock.t, 0.073, 1e-9);
  EXPECT_EQ(fail.count, 0);
}

TEST_F(PacerTest, OneDeadlineForEveryRate) {
  pacer.limit(50);          // deadline 0
  frame(25, 0.01);          // a loop pacing at another rate continues from the same deadline
  EXPECT_NEAR(clock.t, 0.04, 1e-9);
  frame(50, 0.0);
  EXPECT_NEAR(clock.t, 0.06, 1e-9);
}

TEST_F(PacerTest, RefusedRatesRaiseFiveAndLeaveTheDeadline) {
  pacer.limit(50);  // deadline 0
  const double refused[] = {1.0 / 61, 1.0 / 3600, 0, -30,
                            std::numeric_limits<double>::quiet_NaN()};
  for (double rate : refused) {
    SCOPED_TRACE(rate);
    int before = fail.count;
    clock.t += 0.001;
    pacer.limit(rate);
    EXPECT_EQ(fail.count, before + 1);
    EXPECT_EQ(fail.lastCode, 5);
    EXPECT_TRUE(clock.sleeps.empty());
  }
  // The deadline is still 0: the next good call waits for 0.02.
  pacer.limit(50);
  EXPECT_NEAR(clock.t, 0.02, 1e-9);
  // Every call is counted, the refused ones too: the present log compares frames with it.
  EXPECT_EQ(pacer.calls(), uint64_t(2 + std::size(refused)));
  // A long but allowed period paces normally.
  Failures f2;
  FakeClock c2;
  Pacer slow(f2, [&] { return c2.t; }, [&](double s) { c2.t += s; });
  slow.limit(1.0 / 59);
  slow.limit(1.0 / 59);
  EXPECT_NEAR(c2.t, 59, 1e-6);
  EXPECT_EQ(f2.count, 0);
}

TEST_F(PacerTest, ResetMakesTheNextCallOnlySetTheDeadline) {
  pacer.limit(50);
  frame(50, 0.0);
  pacer.reset();
  clock.sleeps.clear();
  clock.t = 5;
  pacer.limit(50);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(clock.t, 5);
}

std::vector<double> draws(Random& r, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(r.next());
  return v;
}

TEST(RandomTest, FixedInitialStateAndDeterministicSeeds) {
  Random a, b;
  EXPECT_EQ(draws(a, 20), draws(b, 20));  // unseeded: the same at every start
  Random c, d, e;
  c.seed(43200.0);
  d.seed(43200.0);
  e.seed(43200.0 + STEP);  // the next clock step
  auto sc = draws(c, 20);
  EXPECT_EQ(sc, draws(d, 20));
  EXPECT_NE(sc, draws(e, 20));
  Random f;
  EXPECT_NE(sc, draws(f, 20));
  // Seeding again restarts the sequence.
  c.seed(43200.0);
  EXPECT_EQ(sc, draws(c, 20));
  // 0 and -0 are the same seed; a seed of 0 still gives a working generator.
  Random z1, z2;
  z1.seed(0.0);
  z2.seed(-0.0);
  auto sz = draws(z1, 50);
  EXPECT_EQ(sz, draws(z2, 50));
  EXPECT_GT(*std::max_element(sz.begin(), sz.end()), 0.5);
}

TEST(RandomTest, RangeAndSpread) {
  Random r;
  r.seed(1234.5);
  const int n = 200000;
  int bins[10] = {};
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    double x = r.next();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    ASSERT_LT(float(x), 1.0f);  // the engine keeps these in 32-bit floats
    ++bins[int(x * 10)];
    sum += x;
  }
  EXPECT_NEAR(sum / n, 0.5, 0.01);
  for (int b : bins) {
    EXPECT_GT(b, n / 10 * 0.95);
    EXPECT_LT(b, n / 10 * 1.05);
  }
}

}  // namespace
}  // namespace gorv::sys
