// When the desktop backend presents by itself: at the display's pace, only what changed, and
// never while the engine presents its frames explicitly.
#include <gtest/gtest.h>

#include "platform/desktop/auto_present.h"

namespace gorv::desktop {
namespace {

constexpr double P = 1.0 / 60;

gfx::Image image(int w, int h, gfx::Pixel fill) {
  gfx::Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(size_t(w) * size_t(h), fill);
  return img;
}

// A look at `now` after the engine had control, as every device call makes it.
bool lookAt(AutoPresenter& a, double now) {
  a.engineRan();
  return a.check(now);
}

TEST(AutoPresent, OffUntilSwitchedOnAndOffAgain) {
  AutoPresenter a;
  gfx::Image img = image(4, 3, 0xff000000);
  EXPECT_EQ(a.image(), nullptr);
  EXPECT_EQ(a.nextCheck(), AutoPresenter::NEVER);
  EXPECT_FALSE(lookAt(a, 10));

  a.enable(&img, false, 0, 10);
  EXPECT_EQ(a.image(), &img);
  EXPECT_TRUE(lookAt(a, 10));
  a.enable(nullptr, false, 10, 11);
  img.pixels[0] = 0xffffffff;
  EXPECT_EQ(a.image(), nullptr);
  EXPECT_FALSE(lookAt(a, 12));
}

TEST(AutoPresent, ShowsChangesAtTheDisplaysPaceOnly) {
  AutoPresenter a;
  gfx::Image img = image(4, 3, 0xff000000);
  // Switched on one tenth of a period after the last present: the first look waits for the
  // period to be over, and an image the window never showed is shown then.
  a.enable(&img, false, 5.0, 5.0 + P / 10);
  EXPECT_DOUBLE_EQ(a.nextCheck(), 5.0 + P);
  EXPECT_FALSE(lookAt(a, 5.0 + P / 2));
  EXPECT_TRUE(lookAt(a, 5.0 + P));

  // Unchanged: nothing to show, however often the engine looks.
  double t = 5.0 + P;
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(lookAt(a, t + i * P)) << i;
  t += 5 * P;

  // A change is shown at the next look that is a period after the last check, not sooner.
  img.pixels[7] = 0xff102030;
  EXPECT_FALSE(lookAt(a, t + P / 3));
  EXPECT_FALSE(lookAt(a, t + P * 0.99));
  EXPECT_TRUE(lookAt(a, t + P));
  EXPECT_FALSE(lookAt(a, t + 2 * P));  // shown: it is no change any more

  // A late look shows the change at once and the pace starts again from it.
  img.pixels[8] = 0xff405060;
  EXPECT_TRUE(lookAt(a, t + 7.5 * P));
  a.engineRan();
  EXPECT_NEAR(a.nextCheck(), t + 8.5 * P, 1e-12);

  // Another size is a change, whatever the pixels.
  gfx::Image wider = image(6, 2, 0xff000000);
  img = wider;
  EXPECT_TRUE(lookAt(a, t + 9 * P));
}

TEST(AutoPresent, ExplicitPresentingHoldsItUntilSwitchedOnAgain) {
  AutoPresenter a;
  gfx::Image img = image(4, 3, 0xff000000);
  a.enable(&img, false, 0, 0);
  EXPECT_TRUE(lookAt(a, P));

  // The engine presents its frames itself: nothing is shown by automatic presenting, changed
  // or not, and no wake-up is wanted for it.
  a.hold();
  img.pixels[0] = 0xffffffff;
  EXPECT_EQ(a.image(), nullptr);
  for (int i = 2; i < 20; ++i) EXPECT_FALSE(lookAt(a, i * P)) << i;
  EXPECT_EQ(a.nextCheck(), AutoPresenter::NEVER);

  // A fade ends by switching it on again, with the image it presented last as it stands:
  // only what is drawn after that is shown, and not within a period of the fade's present.
  a.enable(&img, true, 20 * P, 20 * P);
  EXPECT_FALSE(lookAt(a, 21 * P));
  img.pixels[1] = 0xff00ff00;
  EXPECT_FALSE(lookAt(a, 21.5 * P));
  EXPECT_TRUE(lookAt(a, 22 * P));
}

TEST(AutoPresent, SwitchingOnAgainKeepsWhatWasNotShownYet) {
  AutoPresenter a;
  gfx::Image img = image(4, 3, 0xff000000);
  a.enable(&img, false, 0, 0);
  EXPECT_TRUE(lookAt(a, P));
  img.pixels[3] = 0xff777777;
  // A fade that its guards skip switches it on again while it is on: the change drawn
  // meanwhile is still shown.
  a.enable(&img, true, P, P + 0.001);
  EXPECT_TRUE(lookAt(a, 2 * P));
}

TEST(AutoPresent, WakesOnlyWhenTheEngineMayHaveDrawn) {
  AutoPresenter a;
  gfx::Image img = image(4, 3, 0xff000000);
  a.enable(&img, true, 0, 0);
  EXPECT_DOUBLE_EQ(a.nextCheck(), P);
  EXPECT_FALSE(a.check(P));
  // A sleep that goes on after the check needs no wake-up for the next one: nothing can
  // change while the engine sleeps.
  EXPECT_EQ(a.nextCheck(), AutoPresenter::NEVER);
  EXPECT_FALSE(a.check(3 * P));
  a.engineRan();
  EXPECT_DOUBLE_EQ(a.nextCheck(), 2 * P);
}

TEST(AutoPresent, PeriodOfTheDisplayOrSixtyHertz) {
  struct Case {
    double given, used;
  };
  const Case cases[] = {{1.0 / 144, 1.0 / 144}, {1.0 / 30, 1.0 / 30}, {1.0 / 60, 1.0 / 60},
                        {0, 1.0 / 60},          {-1, 1.0 / 60},        {1.0 / 5, 1.0 / 60},
                        {1.0 / 2000, 1.0 / 60}, {std::numeric_limits<double>::quiet_NaN(), 1.0 / 60}};
  for (const Case& c : cases) {
    AutoPresenter a;
    a.setPeriod(c.given);
    EXPECT_DOUBLE_EQ(a.period(), c.used) << c.given;
  }
}

}  // namespace
}  // namespace gorv::desktop
