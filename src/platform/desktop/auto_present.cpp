/*
 * Decides when the desktop backend presents a screen image by itself. enable sets the image and
 * the first due time, check is polled, and it reports a present only when one is due, the engine
 * has run since, and the pixels differ from the copy kept by remember.
 */
#include "platform/desktop/auto_present.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace gorv::desktop {

namespace {
// Refresh rates outside 20 to 500 Hz are taken as a display that does not know its own.
constexpr double SHORTEST_PERIOD = 1.0 / 500, LONGEST_PERIOD = 1.0 / 20;

// Gives 0 for a non-positive size or too few pixels, so such an image is stored and compared as
// empty; a 4x3 image with 10 pixels counts 0.
size_t pixelCount(const gfx::Image& img) {
  if (img.width <= 0 || img.height <= 0) return 0;
  size_t n = size_t(img.width) * size_t(img.height);
  return img.pixels.size() >= n ? n : 0;
}
}  // namespace

void AutoPresenter::setPeriod(double seconds) {
  // A 144 Hz display keeps 1/144; 0 or 1000 Hz falls back to 1/60.
  period_ = std::isfinite(seconds) && seconds >= SHORTEST_PERIOD && seconds <= LONGEST_PERIOD ? seconds : 1.0 / 60;
}

void AutoPresenter::enable(const gfx::Image* image, bool shown, double lastPresent, double now) {
  if (!image) {
    image_ = nullptr;
    return;
  }
  if (image == image_ && !held_) return;  // already on: what it has not shown yet stays to show
  image_ = image;
  held_ = false;
  dirty_ = true;
  if (shown) {
    remember(*image);
  } else {
    shownValid_ = false;
  }
  // lastPresent 1.0, period 1/60, now 1.1: due at 1.1, never in the past.
  next_ = std::max(lastPresent + period_, now);
}

bool AutoPresenter::check(double now) {
  const gfx::Image* img = image();
  if (!img || !dirty_ || now < next_) return false;
  dirty_ = false;
  // Moved on even when nothing changed, so a still screen is compared at most once a period.
  next_ = now + period_;
  if (!differs(*img)) return false;
  remember(*img);
  return true;
}

bool AutoPresenter::differs(const gfx::Image& img) const {
  if (!shownValid_ || img.width != shownW_ || img.height != shownH_) return true;
  size_t n = pixelCount(img);
  return n != shown_.size() || std::memcmp(img.pixels.data(), shown_.data(), n * sizeof(gfx::Pixel)) != 0;
}

void AutoPresenter::remember(const gfx::Image& img) {
  size_t n = pixelCount(img);
  shown_.assign(img.pixels.begin(), img.pixels.begin() + std::ptrdiff_t(n));
  shownW_ = img.width;
  shownH_ = img.height;
  shownValid_ = true;
}

}  // namespace gorv::desktop
