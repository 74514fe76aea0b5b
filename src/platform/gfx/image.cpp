#include "platform/gfx/image.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/fail.h"

namespace gorv::gfx {

namespace {

constexpr int MAX_HANDLE = 32767;
constexpr int ERR_ILLEGAL = 5;
constexpr int ERR_INVALID_HANDLE = 258;

// Source over destination for 0 < a < 255, two channels per multiply. Each 16-bit lane holds
// at most 255 * 255 + 128 + 254, so lanes never carry into each other, and
// (x + 128 + ((x + 128) >> 8)) >> 8 is round(x / 255) for every x up to 255 * 255.
inline Pixel over(Pixel d, Pixel s, uint32_t a) {
  const uint32_t ia = 255 - a;
  uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  // Green and alpha: the source's alpha lane is 255, which gives a + da * (255 - a) / 255.
  uint32_t ag = (((s >> 8) & 0xFFu) | 0x00FF0000u) * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline void put(Pixel& d, Pixel s) {
  const uint32_t a = s >> 24;
  if (a == 255)
    d = s;
  else if (a != 0)
    d = over(d, s, a);
}

// A row of sources over a row of destinations: the hot loop of every frame. Four pixels at a
// time where the machine has SSE2: four opaque ones are a plain copy, four clear ones nothing,
// anything else the blend below in 16-bit lanes, which gives exactly what put() gives pixel by
// pixel (the rounding above is also exact at alpha 0 and 255, so a mixed group needs no
// branches).
inline void blendRow(Pixel* d, const Pixel* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Two pixels widened to 16-bit lanes (blue, green, red, alpha each).
  const auto blend2 = [&](__m128i src, __m128i dst) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(src, alphaLanes), a),
                                                  _mm_mullo_epi16(dst, _mm_sub_epi16(c255, a))),
                                    c128);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i alpha = _mm_and_si128(src, alphaBits);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo = blend2(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
    const __m128i hi = blend2(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) put(d[i], s[i]);
}

bool usable(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == size_t(image.width) * size_t(image.height);
}

// Floor of n / d for d > 0.
inline __int128 floorDiv(__int128 n, __int128 d) {
  __int128 q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}

}  // namespace

void blendPixel(Pixel& dst, Pixel src) { put(dst, src); }

void blendPixel(Pixel& dst, Pixel src, unsigned alpha) {
  if (alpha >= 255)
    dst = src | 0xFF000000u;
  else if (alpha != 0)
    dst = over(dst, src, alpha);
}

void blit(Image& dst, const Image& src, int x, int y) {
  if (!usable(dst) || !usable(src)) return;
  if (&dst == &src) {  // drawing an image onto itself: read from a copy
    Image copy = src;
    blit(dst, copy, x, y);
    return;
  }
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + src.width, dst.width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + src.height, dst.height);
  if (x0 >= x1 || y0 >= y1) return;
  const int n = int(x1 - x0);
  const int sx = int(x0 - x);
  for (int64_t dy = y0; dy < y1; ++dy)
    blendRow(dst.row(int(dy)) + x0, src.row(int(dy - y)) + sx, n);
}

void blitScaled(Image& dst, const Image& src, int x1, int y1, int x2, int y2) {
  if (!usable(dst) || !usable(src)) return;
  if (&dst == &src) {
    Image copy = src;
    blitScaled(dst, copy, x1, y1, x2, y2);
    return;
  }
  const bool mirrorX = x2 < x1, mirrorY = y2 < y1;
  const int64_t w = (mirrorX ? int64_t(x1) - x2 : int64_t(x2) - x1) + 1;
  const int64_t h = (mirrorY ? int64_t(y1) - y2 : int64_t(y2) - y1) + 1;
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), int64_t(dst.width) - 1);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), int64_t(dst.height) - 1);
  if (left > right || top > bottom) return;
  const int64_t sw = src.width, sh = src.height;
  // At its own size the nearest pixel is the same pixel: a plain draw (a map's background is
  // stretched over its own size plus nothing).
  if (!mirrorX && !mirrorY && w == sw && h == sh) {
    blit(dst, src, x1, y1);
    return;
  }

  // Nearest neighbour by pixel centres: destination pixel i (counted from the first corner)
  // takes source pixel floor((2i + 1) * sw / 2w), walked exactly with an integer remainder.
  const int64_t den = 2 * w;
  const int64_t stepQ = (2 * sw) / den, stepR = (2 * sw) % den;
  const int64_t i0 = mirrorX ? int64_t(x1) - left : left - int64_t(x1);
  const int64_t num0 = (2 * i0 + 1) * sw;
  const int64_t sx0 = num0 / den, rem0 = num0 % den;
  const int n = int(right - left + 1);

  // The picked source pixels are gathered a run at a time and blended as one row.
  constexpr int kRun = 256;
  Pixel picked[kRun];
  for (int64_t dy = top; dy <= bottom; ++dy) {
    const int64_t iy = mirrorY ? int64_t(y1) - dy : dy - int64_t(y1);
    const int64_t sy = ((2 * iy + 1) * sh) / (2 * h);
    const Pixel* srow = src.row(int(sy));
    Pixel* drow = dst.row(int(dy)) + left;
    int64_t sx = sx0, rem = rem0;
    for (int done = 0; done < n;) {
      const int run = std::min(kRun, n - done);
      if (!mirrorX) {
        for (int i = 0; i < run; ++i) {
          picked[i] = srow[sx];
          sx += stepQ;
          rem += stepR;
          if (rem >= den) {
            rem -= den;
            ++sx;
          }
        }
      } else {
        for (int i = 0; i < run; ++i) {
          picked[i] = srow[sx];
          sx -= stepQ;
          rem -= stepR;
          if (rem < 0) {
            rem += den;
            --sx;
          }
        }
      }
      blendRow(drow + done, picked, run);
      done += run;
    }
  }
}

void fillRect(Image& dst, int x1, int y1, int x2, int y2, Pixel colour) {
  if (!usable(dst)) return;
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), int64_t(dst.width) - 1);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), int64_t(dst.height) - 1);
  if (left > right || top > bottom) return;
  const int n = int(right - left + 1);
  if (a == 255) {
    for (int64_t y = top; y <= bottom; ++y) std::fill_n(dst.row(int(y)) + left, n, colour);
    return;
  }
  // One colour over many pixels (fades and dims): the source's share is the same everywhere.
  const uint32_t ia = 255 - a;
  const uint32_t srb = (colour & 0x00FF00FFu) * a + 0x00800080u;
  const uint32_t sag = (((colour >> 8) & 0xFFu) | 0x00FF0000u) * a + 0x00800080u;
  for (int64_t y = top; y <= bottom; ++y) {
    Pixel* row = dst.row(int(y)) + left;
    for (int i = 0; i < n; ++i) {
      const Pixel d = row[i];
      uint32_t rb = srb + (d & 0x00FF00FFu) * ia;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      uint32_t ag = sag + ((d >> 8) & 0x00FF00FFu) * ia;
      ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
      row[i] = rb | ag;
    }
  }
}

void drawLine(Image& dst, int x1, int y1, int x2, int y2, Pixel colour) {
  if (!usable(dst) || (colour >> 24) == 0) return;
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  // Walk the major axis inside the image only, from the end with the smaller coordinate, so
  // a line covers the same pixels whichever end it is given from.
  if (adx >= ady) {
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
    const int64_t from = std::max<int64_t>(ax, 0), to = std::min<int64_t>(bx, int64_t(dst.width) - 1);
    const int64_t span = bx - ax, rise = by - ay;
    for (int64_t x = from; x <= to; ++x) {
      const int64_t y = span == 0 ? ay : ay + int64_t(floorDiv(__int128(2) * (x - ax) * rise + span, __int128(2) * span));
      if (y >= 0 && y < dst.height) put(dst.row(int(y))[x], colour);
    }
  } else {
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    const int64_t from = std::max<int64_t>(ay, 0), to = std::min<int64_t>(by, int64_t(dst.height) - 1);
    const int64_t span = by - ay, run = bx - ax;
    for (int64_t y = from; y <= to; ++y) {
      const int64_t x = ax + int64_t(floorDiv(__int128(2) * (y - ay) * run + span, __int128(2) * span));
      if (x >= 0 && x < dst.width) put(dst.row(int(y))[x], colour);
    }
  }
}

// ---------------------------------------------------------------------------------------------

Images::Images(Failures& failures) : fail_(failures) {}
Images::~Images() = default;

int Images::allocate() {
  if (nextFresh_ <= MAX_HANDLE) {
    const int handle = nextFresh_++;
    if (slots_.size() <= size_t(handle)) slots_.resize(size_t(handle) + 1);
    return handle;
  }
  for (int handle = 1; handle <= MAX_HANDLE; ++handle)
    if (!slots_[size_t(handle)]) return handle;
  return -1;
}

int Images::load(const std::string& path) {
  if (liveCount_ >= MAX_HANDLE || path.empty()) return -1;
  std::unique_ptr<Image> image;
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) fail_.missing(path);
      return -1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > std::streamoff(INT_MAX)) return -1;
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return -1;
    image = std::make_unique<Image>();
    if (!decodeImage(bytes.data(), bytes.size(), *image)) return -1;
    const int handle = allocate();
    if (handle < 0) return -1;
    slots_[size_t(handle)] = std::move(image);
    ++liveCount_;
    return handle;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int Images::create(int width, int height, Pixel fill) {
  if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > MAX_IMAGE_PIXELS) {
    fail_.raise(ERR_ILLEGAL);
    return -1;
  }
  if (liveCount_ >= MAX_HANDLE) return -1;
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * size_t(height), fill);
  return adopt(std::move(image));
}

int Images::adopt(Image image) {
  if (!usable(image) || int64_t(image.width) * int64_t(image.height) > MAX_IMAGE_PIXELS) {
    fail_.raise(ERR_ILLEGAL);
    return -1;
  }
  if (liveCount_ >= MAX_HANDLE) return -1;
  auto owned = std::make_unique<Image>(std::move(image));
  const int handle = allocate();
  if (handle < 0) return -1;
  slots_[size_t(handle)] = std::move(owned);
  ++liveCount_;
  return handle;
}

void Images::free(int handle) {
  if (!live(handle)) {
    fail_.raise(ERR_INVALID_HANDLE);
    return;
  }
  slots_[size_t(handle)].reset();
  --liveCount_;
}

bool Images::live(int handle) const {
  return handle >= 1 && size_t(handle) < slots_.size() && slots_[size_t(handle)] != nullptr;
}

Image* Images::get(int handle) {
  if (!live(handle)) {
    fail_.raise(ERR_INVALID_HANDLE);
    return nullptr;
  }
  return slots_[size_t(handle)].get();
}

const Image* Images::peek(int handle) const {
  return live(handle) ? slots_[size_t(handle)].get() : nullptr;
}

void Images::draw(int dest, int src, int x, int y) {
  if (!live(dest) || !live(src)) {
    fail_.raise(ERR_INVALID_HANDLE);
    return;
  }
  blit(*slots_[size_t(dest)], *slots_[size_t(src)], x, y);
}

void Images::drawScaled(int dest, int src, int x1, int y1, int x2, int y2) {
  if (!live(dest) || !live(src)) {
    fail_.raise(ERR_INVALID_HANDLE);
    return;
  }
  blitScaled(*slots_[size_t(dest)], *slots_[size_t(src)], x1, y1, x2, y2);
}

void Images::fillBox(int dest, int x1, int y1, int x2, int y2, Pixel colour) {
  if (!live(dest)) {
    fail_.raise(ERR_INVALID_HANDLE);
    return;
  }
  fillRect(*slots_[size_t(dest)], x1, y1, x2, y2, colour);
}

void Images::line(int dest, int x1, int y1, int x2, int y2, Pixel colour) {
  if (!live(dest)) {
    fail_.raise(ERR_INVALID_HANDLE);
    return;
  }
  drawLine(*slots_[size_t(dest)], x1, y1, x2, y2, colour);
}

}  // namespace gorv::gfx
