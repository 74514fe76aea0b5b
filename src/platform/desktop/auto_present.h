// When the desktop backend presents the screen image by itself (automatic presenting), kept
// apart from the window so that it can be tested without a display.
//
// Automatic presenting serves the screens that draw without presenting (menus, the banner, the
// pocket screen, the terminal). It shows the screen at the display's pace, at most once per
// refresh period, and only when the image differs from what it showed last. Explicit
// presenting (a frame of the world, a fade step) holds it until the engine switches it on
// again, so it never shows a frame that the engine is about to present itself.
#pragma once
#include <limits>
#include <vector>

#include "platform/gfx/image.h"

namespace gorv::desktop {

class AutoPresenter {
 public:
  static constexpr double NEVER = std::numeric_limits<double>::infinity();

  // The display's refresh period in seconds; 1/60 when the display does not say.
  void setPeriod(double seconds);
  double period() const { return period_; }

  // The engine switched automatic presenting on with `image`, or off with null. Switching on
  // ends a hold. `shown`: the window shows the image as it stands (it was presented last and,
  // as far as the device knows, not drawn on since), so only later changes are presented.
  // `lastPresent` is the time of the last present of any kind: the first check waits one
  // period from it. Switching on again with the same image while already on changes nothing.
  void enable(const gfx::Image* image, bool shown, double lastPresent, double now);

  // An explicit present happened: automatic presenting is held until enabled again.
  void hold() { held_ = true; }

  // The engine had control (it may have drawn): the next due check is worth making.
  void engineRan() { dirty_ = true; }

  // The image to check, or null when automatic presenting is off or held.
  const gfx::Image* image() const { return held_ ? nullptr : image_; }

  // When the next check is due; NEVER when none is wanted (off, held, or the engine has not
  // run since the last check, so nothing can have changed).
  double nextCheck() const { return image() && dirty_ ? next_ : NEVER; }

  // A look at `now`: when a check is due, makes it and moves the next one a period on.
  // True when the image must be presented now; its pixels are then taken as shown.
  bool check(double now);

 private:
  bool differs(const gfx::Image& img) const;
  void remember(const gfx::Image& img);

  const gfx::Image* image_ = nullptr;
  bool held_ = false;
  bool dirty_ = true;
  double period_ = 1.0 / 60;
  double next_ = 0;
  // What automatic presenting showed last (or took as shown when enabled).
  std::vector<gfx::Pixel> shown_;
  int shownW_ = 0, shownH_ = 0;
  bool shownValid_ = false;
};

}  // namespace gorv::desktop
