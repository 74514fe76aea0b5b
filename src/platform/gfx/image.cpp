#include "platform/gfx/image.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/fail.h"
#include "platform/files/infile.h"

namespace gorv::gfx {

namespace {

constexpr int MAX_HANDLE = 32767;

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

// An opaque run: a plain copy. Sprites' runs are mostly a few to a few dozen pixels, which
// 16-byte moves copy faster than a call to memcpy (the last move may overlap the one before).
inline void copyRun(Pixel* d, const Pixel* s, size_t n) {
#if defined(__SSE2__)
  if (n < 32) {
    if (n < 4) {
      for (size_t i = 0; i < n; ++i) d[i] = s[i];
      return;
    }
    for (size_t i = 0; i + 4 < n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 4)));
    return;
  }
#endif
  std::memcpy(d, s, n * sizeof(Pixel));
}

// A run of opaque and clear pixels only (a hard-edged sprite's row): each opaque pixel copied,
// each clear one left, four at a time by a mask rather than a branch. The last four pixels
// (which may overlap the group before) are worked out from the destination as it was, before
// anything is stored, and stored last: the pixels of both come out the same, and no load
// waits on a store that it half overlaps.
inline void selectRun(Pixel* d, const Pixel* s, size_t n) {
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const auto group = [&](size_t i) {
      const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(src, alphaBits), alphaBits);
      return _mm_or_si128(_mm_and_si128(opaque, src), _mm_andnot_si128(opaque, dst));
    };
    const __m128i last = group(n - 4);
    for (size_t i = 0; i + 4 < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), group(i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), last);
    return;
  }
#endif
  for (size_t i = 0; i < n; ++i)
    if ((s[i] >> 24) != 0) d[i] = s[i];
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

// Where an unscaled draw lands once clipped: destination rows [y0, y1), columns [x0, x0 + n),
// taking source columns from sx and source rows from y0 - y.
struct Placement {
  int64_t x0, y0, y1;
  int n, sx;
  int64_t y;
};

bool place(const Image& dst, const Image& src, int x, int y, Placement& out) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + src.width, dst.width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + src.height, dst.height);
  if (x0 >= x1 || y0 >= y1) return false;
  out = {x0, y0, y1, int(x1 - x0), int(x0 - x), y};
  return true;
}

// Clear runs shorter than kMinGap pixels do not end a span, and opaque runs of kMinCopy pixels
// or more are copied on their own: see Entry::listRow.
constexpr int kMinGap = 8;
constexpr int kMinCopy = 32;

}  // namespace

// A stored image and what its rows hold, found by one pass over its pixels: spans of each row,
// in rising order, with the clear pixels between them skipped. A span is copied when all its
// pixels are opaque, drawn by mask when it holds only opaque and clear pixels, and blended when
// any is partly transparent. A fully opaque image keeps no spans. Spans are at least kMinGap
// clear pixels or a copied run apart, so a sprite's list is small beside its pixels; an image
// whose list would take more than half their memory (a very narrow one), or for which there is
// no memory, keeps none either and is blended row by row, like any image outside the table.
struct Images::Entry {
  enum Way : uint32_t { kCopy, kSelect, kBlend };

  Image image;
  bool stale = true;    // drawn onto or handed out since the last survey
  bool opaque = false;  // every pixel's alpha is 255
  bool listed = false;  // the list below describes every row
  // One block, so a draw reaches all of it at once: the first height + 1 words say where each
  // row's spans start in the list (row y's end where row y + 1's start), then come the spans,
  // two words each: the first pixel with the way in the top two bits, and the end.
  std::vector<uint32_t> list;

  // Looks the pixels through (again).
  void survey() {
    stale = false;
    opaque = listed = false;
    list.clear();
    if (!usable(image)) return;
    Pixel all = 0xFFFFFFFFu;
    for (Pixel p : image.pixels) all &= p;
    if ((all >> 24) == 255) {
      opaque = true;
      return;
    }
    const size_t limit = image.pixels.size() / 2 + 64;  // words
    if (size_t(image.height) + 1 > limit) return;
    try {
      list.assign(size_t(image.height) + 1, 0);
      for (int y = 0; y < image.height; ++y) {
        list[size_t(y)] = uint32_t(list.size());
        listRow(image.row(y), image.width);
        if (list.size() > limit) {
          list = {};
          return;
        }
      }
      list[size_t(image.height)] = uint32_t(list.size());
      listed = true;
    } catch (const std::bad_alloc&) {
      list = {};
    }
  }

  static constexpr uint32_t kBeginBits = (1u << 30) - 1;

  void addSpan(int begin, int end, Way way) {
    list.push_back(uint32_t(begin) | (way << 30));
    list.push_back(uint32_t(end));
  }

  // Appends the spans of one row. A span runs over opaque and partly transparent pixels and
  // over clear runs shorter than kMinGap between them; a longer clear run ends it, and so does
  // an opaque run of kMinCopy pixels or more, which is a span of its own. So a sprite's row is
  // mostly one span, and a wide opaque picture's rows are copied whole.
  void listRow(const Pixel* p, int w) {
    int begin = 0, end = 0;  // the open span, up to its last pixel that is not clear
    bool open = false, clear = false, partial = false;
    const auto close = [&] {
      if (open) addSpan(begin, end, partial ? kBlend : clear ? kSelect : kCopy);
      open = clear = partial = false;
    };
    enum Kind { kClear, kOpaque, kPartial };
    const auto kind = [&](int x) {
      const uint32_t a = p[x] >> 24;
      return a == 0 ? kClear : a == 255 ? kOpaque : kPartial;
    };
    for (int x = 0; x < w;) {  // a run of one kind at a time
      const Kind k = kind(x);
      int e = x + 1;
      while (e < w && kind(e) == k) ++e;
      if (k == kClear) {
        if (e - x >= kMinGap) close();
      } else if (k == kOpaque && e - x >= kMinCopy) {
        close();
        addSpan(x, e, kCopy);
      } else {
        if (!open) begin = x;
        clear = clear || (open && end < x);
        partial = partial || k == kPartial;
        open = true;
        end = e;
      }
      x = e;
    }
    close();
  }

  static void drawSpan(Pixel* d, const Pixel* s, uint32_t n, uint32_t way) {
    if (way == kSelect)
      selectRun(d, s, n);
    else if (way == kCopy)
      copyRun(d, s, n);
    else
      blendRow(d, s, int(n));
  }

  // An unscaled draw of this image, with what blit() gives to the last bit.
  void drawOnto(Image& dst, int x, int y) const {
    if (!opaque && !listed) {  // nothing known beyond the pixels: blended row by row
      blit(dst, image, x, y);
      return;
    }
    Placement at;
    if (!usable(dst) || !usable(image) || !place(dst, image, x, y, at)) return;
    const size_t rows = size_t(at.y1 - at.y0), n = size_t(at.n);
    const int sy0 = int(at.y0 - at.y);
    const uint32_t sx0 = uint32_t(at.sx), sx1 = sx0 + uint32_t(at.n);
    const Pixel* srow = image.row(sy0) + sx0;
    Pixel* drow = dst.row(int(at.y0)) + at.x0;
    const size_t sw = size_t(image.width), dw = size_t(dst.width);
    if (opaque) {
      for (size_t r = 0; r < rows; ++r, srow += sw, drow += dw) std::memcpy(drow, srow, n * sizeof(Pixel));
      return;
    }
    // From here on both pointers are lined up with the rows' first columns, so that a span's
    // own columns index them.
    srow -= sx0;
    const uint32_t* const spans = list.data();
    const uint32_t* row = spans + sy0;  // where each row's spans start
    if (sx0 == 0 && sx1 == uint32_t(image.width)) {  // no column clipped
      for (size_t r = 0; r < rows; ++r, ++row, srow += sw, drow += dw) {
        for (const uint32_t *span = spans + row[0], *last = spans + row[1]; span != last; span += 2) {
          const uint32_t b = span[0] & kBeginBits;
          drawSpan(drow + b, srow + b, span[1] - b, span[0] >> 30);
        }
      }
      return;
    }
    for (size_t r = 0; r < rows; ++r, ++row, srow += sw, drow += dw) {
      const uint32_t* span = spans + row[0];
      const uint32_t* const last = spans + row[1];
      while (span != last && span[1] <= sx0) span += 2;
      for (; span != last && (span[0] & kBeginBits) < sx1; span += 2) {
        const uint32_t b = std::max(span[0] & kBeginBits, sx0), e = std::min(span[1], sx1);
        drawSpan(drow + (b - sx0), srow + b, e - b, span[0] >> 30);
      }
    }
  }

  // Whether row y of the image is clear from end to end (known only from the list).
  bool clearRow(int y) const { return listed && list[size_t(y)] == list[size_t(y) + 1]; }
};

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
  Placement at;
  if (!place(dst, src, x, y, at)) return;
  for (int64_t dy = at.y0; dy < at.y1; ++dy) blendRow(dst.row(int(dy)) + at.x0, src.row(int(dy - at.y)) + at.sx, at.n);
}

namespace {

// What a scaled draw knows of a source outside the table: nothing but its pixels.
struct Bare {
  const Image& image;
  static constexpr bool opaque = false;
  bool clearRow(int) const { return false; }
  void drawOnto(Image& dst, int x, int y) const { blit(dst, image, x, y); }
};

// A scaled draw of `src` (Bare or a stored entry): each destination pixel is the blend of its
// nearest source pixel. What the source is known to hold only saves work: a fully opaque source
// is written straight into the destination, a row it repeats is copied from the row above, and
// a clear source row is skipped.
template <class Source>
void stretch(Image& dst, const Source& from, int x1, int y1, int x2, int y2) {
  const Image& src = from.image;
  if (!usable(dst) || !usable(src)) return;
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
    from.drawOnto(dst, x1, y1);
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
  // The picked pixels of `run` destination pixels, from source row srow, starting with the
  // walk at (sx, rem); the walk is left where the next run starts.
  const auto pick = [&](Pixel* out, int run, const Pixel* srow, int64_t& sx, int64_t& rem) {
    if (!mirrorX) {
      for (int i = 0; i < run; ++i) {
        out[i] = srow[sx];
        sx += stepQ;
        rem += stepR;
        if (rem >= den) {
          rem -= den;
          ++sx;
        }
      }
    } else {
      for (int i = 0; i < run; ++i) {
        out[i] = srow[sx];
        sx -= stepQ;
        rem -= stepR;
        if (rem < 0) {
          rem += den;
          --sx;
        }
      }
    }
  };

  // Otherwise the picked source pixels are gathered a run at a time and blended as one row.
  constexpr int kRun = 256;
  Pixel picked[kRun];
  int64_t lastSy = -1;
  const Pixel* lastRow = nullptr;
  for (int64_t dy = top; dy <= bottom; ++dy) {
    const int64_t iy = mirrorY ? int64_t(y1) - dy : dy - int64_t(y1);
    const int64_t sy = ((2 * iy + 1) * sh) / (2 * h);
    Pixel* drow = dst.row(int(dy)) + left;
    if (from.clearRow(int(sy))) continue;
    const Pixel* srow = src.row(int(sy));
    int64_t sx = sx0, rem = rem0;
    if (from.opaque) {
      if (sy == lastSy)
        std::memcpy(drow, lastRow, size_t(n) * sizeof(Pixel));
      else
        pick(drow, n, srow, sx, rem);
      lastSy = sy;
      lastRow = drow;
      continue;
    }
    for (int done = 0; done < n;) {
      const int run = std::min(kRun, n - done);
      pick(picked, run, srow, sx, rem);
      blendRow(drow + done, picked, run);
      done += run;
    }
  }
}

}  // namespace

void blitScaled(Image& dst, const Image& src, int x1, int y1, int x2, int y2) {
  if (&dst == &src) {  // drawing an image onto itself: read from a copy
    if (!usable(src)) return;
    Image copy = src;
    stretch(dst, Bare{copy}, x1, y1, x2, y2);
    return;
  }
  stretch(dst, Bare{src}, x1, y1, x2, y2);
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

int Images::store(std::unique_ptr<Entry> entry) {
  const int handle = allocate();
  if (handle < 0) return -1;
  slots_[size_t(handle)] = std::move(entry);
  ++liveCount_;
  return handle;
}

int Images::load(const std::string& path) {
  if (liveCount_ >= MAX_HANDLE || path.empty()) return -1;
  files::Refusal refused = files::Refusal::None;
  const int handle = decodeFile(path, refused);
  if (handle < 0) fail_.loadFailed(path, "cannot be read as a picture", refused);
  return handle;
}

int Images::decodeFile(const std::string& path, files::Refusal& refused) {
  try {
    std::vector<uint8_t> bytes;
    if (!files::readAsset(path, bytes, &refused)) return -1;
    auto entry = std::make_unique<Entry>();
    if (!decodeImage(bytes.data(), bytes.size(), entry->image)) return -1;
    entry->survey();
    return store(std::move(entry));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int Images::create(int width, int height, Pixel fill) {
  if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > MAX_IMAGE_PIXELS) {
    fail_.raise(error::IllegalFunctionCall);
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
    fail_.raise(error::IllegalFunctionCall);
    return -1;
  }
  if (liveCount_ >= MAX_HANDLE) return -1;
  auto entry = std::make_unique<Entry>();
  entry->image = std::move(image);
  entry->survey();
  return store(std::move(entry));
}

void Images::free(int handle) {
  if (!live(handle)) {
    fail_.raise(error::InvalidHandle);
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
    fail_.raise(error::InvalidHandle);
    return nullptr;
  }
  Entry& entry = *slots_[size_t(handle)];
  entry.stale = true;  // the caller may write to it
  return &entry.image;
}

const Image* Images::peek(int handle) const {
  return live(handle) ? &slots_[size_t(handle)]->image : nullptr;
}

Images::Entry* Images::source(int handle) {
  Entry& entry = *slots_[size_t(handle)];
  if (entry.stale) entry.survey();
  return &entry;
}

void Images::draw(int dest, int src, int x, int y) {
  if (!live(dest) || !live(src)) {
    fail_.raise(error::InvalidHandle);
    return;
  }
  Entry& to = *slots_[size_t(dest)];
  if (dest == src)
    blit(to.image, to.image, x, y);
  else
    source(src)->drawOnto(to.image, x, y);
  to.stale = true;
}

void Images::drawScaled(int dest, int src, int x1, int y1, int x2, int y2) {
  if (!live(dest) || !live(src)) {
    fail_.raise(error::InvalidHandle);
    return;
  }
  Entry& to = *slots_[size_t(dest)];
  if (dest == src)
    blitScaled(to.image, to.image, x1, y1, x2, y2);
  else
    stretch(to.image, *source(src), x1, y1, x2, y2);
  to.stale = true;
}

void Images::fillBox(int dest, int x1, int y1, int x2, int y2, Pixel colour) {
  if (!live(dest)) {
    fail_.raise(error::InvalidHandle);
    return;
  }
  Entry& to = *slots_[size_t(dest)];
  fillRect(to.image, x1, y1, x2, y2, colour);
  to.stale = true;
}

void Images::line(int dest, int x1, int y1, int x2, int y2, Pixel colour) {
  if (!live(dest)) {
    fail_.raise(error::InvalidHandle);
    return;
  }
  Entry& to = *slots_[size_t(dest)];
  drawLine(to.image, x1, y1, x2, y2, colour);
  to.stale = true;
}

}  // namespace gorv::gfx
