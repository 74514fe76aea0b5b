// The row blender behind every draw, which blends several pixels at a time: whatever the mix of
// clear, opaque and partly transparent pixels in a group, wherever a row starts and however
// long it is, each pixel comes out exactly as the one-pixel blend gives it, for unscaled and
// scaled draws alike. And images in the table, drawn by the spans found when they were loaded
// (copied, masked, blended or skipped), give the same pixels, also once they have changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fail.h"
#include "platform/gfx/image.h"

using namespace gorv::gfx;

namespace {

Image image(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(size_t(w) * size_t(h), 0);
  return img;
}

// The one-pixel blend of each source pixel over the destination, as the reference.
Image expected(const Image& dst, const Image& src, int x, int y) {
  Image out = dst;
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx) {
      const int dx = x + sx, dy = y + sy;
      if (dx >= 0 && dx < out.width && dy >= 0 && dy < out.height) blendPixel(out.row(dy)[dx], src.row(sy)[sx]);
    }
  return out;
}

// The source resized by hand to w x h, each pixel the source pixel nearest its centre, and
// mirrored as asked: what a scaled draw over a w x h box must blend.
Image resized(const Image& src, int w, int h, bool mirrorX = false, bool mirrorY = false) {
  Image out = image(w, h);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const int sx = int((2 * int64_t(j) + 1) * src.width / (2 * int64_t(w)));
      const int sy = int((2 * int64_t(i) + 1) * src.height / (2 * int64_t(h)));
      out.row(mirrorY ? h - 1 - i : i)[mirrorX ? w - 1 - j : j] = src.row(sy)[sx];
    }
  return out;
}

}  // namespace

// Every alpha, every source and every destination channel value, in rows of 256 pixels.
TEST(BlitRows, EveryAlphaAndChannelValueBlendsAsOnePixelDoes) {
  Image src = image(256, 1), dst = image(256, 1);
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned s = 0; s < 256; ++s) {
      for (unsigned d = 0; d < 256; ++d) {
        src.pixels[d] = (Pixel(a) << 24) | (s << 16) | (d << 8) | (255 - s);
        dst.pixels[d] = (Pixel(d) << 24) | (d << 16) | (s << 8) | (255 - d);
      }
      const Image want = expected(dst, src, 0, 0);
      Image got = dst;
      blit(got, src, 0, 0);
      if (got.pixels != want.pixels) {
        for (unsigned d = 0; d < 256; ++d)
          ASSERT_EQ(got.pixels[d], want.pixels[d]) << "a=" << a << " s=" << s << " d=" << d;
      }
    }
  }
}

// Groups mixing clear, opaque and partial pixels, at every start offset and length, clipped at
// both edges, and through scaled draws (mirrored or not).
TEST(BlitRows, MixedGroupsAnyOffsetAnyLengthAndScaledDraws) {
  std::mt19937 rng(7);
  const auto pixel = [&](unsigned kind) {
    const unsigned a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
    return (Pixel(a) << 24) | (rng() & 0xFFFFFFu);
  };
  for (int w = 1; w <= 19; ++w) {
    for (int x = -5; x <= 9; ++x) {
      Image src = image(w, 3), dst = image(24, 5);
      for (Pixel& p : src.pixels) p = pixel(rng() % 3);
      for (Pixel& p : dst.pixels) p = rng();
      Image got = dst;
      blit(got, src, x, 1);
      ASSERT_EQ(got.pixels, expected(dst, src, x, 1).pixels) << "w=" << w << " x=" << x;
    }
  }

  // Scaled: every destination pixel is the blend of its nearest source pixel, so the result
  // equals an unscaled draw of the source resized by hand.
  for (int w = 1; w <= 700; w += 37) {
    Image src = image(13, 2), dst = image(300, 4);
    for (Pixel& p : src.pixels) p = pixel(rng() % 3);
    for (Pixel& p : dst.pixels) p = rng();
    for (bool mirrored : {false, true}) {
      Image got = dst;
      if (mirrored) blitScaled(got, src, -3 + w - 1, 1, -3, 2);
      else blitScaled(got, src, -3, 1, -3 + w - 1, 2);
      ASSERT_EQ(got.pixels, expected(dst, resized(src, w, 2, mirrored), -3, 1).pixels) << "w=" << w << " mirrored=" << mirrored;
    }
  }
}

namespace {

// Sources as games draw them, made from runs of clear, opaque and partly transparent pixels.
// Each row is a pattern of (kind, length) runs repeated to the image's width: 'c' clear,
// 'o' opaque, 'p' partly transparent (alpha 1 to 254), 'r' any alpha.
struct Shape {
  const char* name;
  int w, h;
  std::vector<std::vector<std::pair<char, int>>> rows;  // used in turn, row by row
};

Image made(const Shape& k, std::mt19937& rng) {
  Image img = image(k.w, k.h);
  for (int y = 0; y < k.h; ++y) {
    const auto& pattern = k.rows[size_t(y) % k.rows.size()];
    int x = 0;
    for (size_t i = 0; x < k.w; i = (i + 1) % pattern.size()) {
      const auto [what, length] = pattern[i];
      for (int j = 0; j < length && x < k.w; ++j, ++x) {
        const unsigned a = what == 'c' ? 0 : what == 'o' ? 255 : what == 'p' ? 1 + rng() % 254 : rng() % 256;
        img.row(y)[x] = (Pixel(a) << 24) | (rng() & 0xFFFFFFu);
      }
    }
  }
  return img;
}

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"opaque", 13, 7, {{{'o', 1}}}},
      {"clear", 9, 4, {{{'c', 1}}}},
      // Hard-edged sprites: clear margins and gaps around opaque runs long and short, clear rows.
      {"transparent runs", 52, 9, {{{'c', 3}, {'o', 35}, {'c', 2}, {'o', 3}, {'c', 9}}, {{'c', 52}},
                                   {{'o', 9}, {'c', 1}, {'o', 8}, {'c', 11}}, {{'o', 2}, {'c', 7}},
                                   {{'c', 8}, {'o', 40}, {'c', 2}, {'o', 1}, {'c', 1}}}},
      // Soft-edged sprites: partly transparent edges, short gaps, opaque runs of every length.
      {"mixed", 47, 11, {{{'c', 2}, {'p', 2}, {'o', 33}, {'p', 1}, {'c', 3}, {'p', 2}, {'c', 9}},
                         {{'p', 1}, {'c', 1}, {'o', 7}, {'c', 2}, {'r', 5}, {'o', 8}, {'p', 3}, {'c', 7}},
                         {{'c', 47}}, {{'o', 1}, {'p', 1}, {'c', 6}, {'o', 9}, {'c', 8}},
                         {{'o', 32}, {'p', 1}, {'c', 1}, {'o', 13}}, {{'r', 47}}}},
      // Any alpha anywhere; and so narrow that its rows are blended whole.
      {"noise", 30, 6, {{{'r', 1}}}},
      {"narrow", 2, 150, {{{'r', 1}}, {{'c', 1}, {'o', 1}}}},
  };
  return all;
}

const Shape& shape(const std::string& name) {
  for (const Shape& k : shapes())
    if (name == k.name) return k;
  throw std::invalid_argument(name);
}

struct StoredFixture : ::testing::Test {
  gorv::Failures fail;
  Images images{fail};
  std::mt19937 rng{11};
};

using StoredImages = StoredFixture;

}  // namespace

// An image in the table (whose rows are looked through when it is loaded) draws exactly what
// the one-pixel blend gives, at every offset around and across the destination: clipped at
// each edge and corner, from negative positions, and wholly outside.
TEST_F(StoredImages, DrawEveryOffsetAsTheOnePixelBlendDoes) {
  for (const Shape& k : shapes()) {
    const Image src = made(k, rng);
    const int handle = images.adopt(src);
    ASSERT_GT(handle, 0);
    Image backdrop = image(k.w + 9, k.h + 5);
    for (Pixel& p : backdrop.pixels) p = rng();
    const int screen = images.adopt(backdrop);
    for (int y = -k.h - 1; y <= backdrop.height + 1; ++y) {
      for (int x = -k.w - 1; x <= backdrop.width + 1; ++x) {
        *images.get(screen) = backdrop;
        images.draw(screen, handle, x, y);
        ASSERT_EQ(images.peek(screen)->pixels, expected(backdrop, src, x, y).pixels) << k.name << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(images.peek(handle)->pixels, src.pixels) << k.name;
  }
  EXPECT_EQ(fail.count, 0);
}

// Scaled draws of the same images, shrunk, grown and mirrored, clipped on every side: each
// destination pixel is the blend of its nearest source pixel.
TEST_F(StoredImages, ScaledDrawsBlendTheNearestPixel) {
  struct Box {
    int x1, y1, x2, y2;
  } boxes[] = {{-3, -2, 40, 25}, {40, 25, -3, -2}, {5, 30, 60, 1}, {0, 0, 6, 2}, {-50, 3, 90, 4}, {2, -9, 3, 40}};
  for (const Shape& k : shapes()) {
    const Image src = made(k, rng);
    const int handle = images.adopt(src);
    Image backdrop = image(48, 28);
    for (Pixel& p : backdrop.pixels) p = rng();
    const int screen = images.adopt(backdrop);
    for (const Box& b : boxes) {
      // The source resized by hand to the box, mirrored as the corners say.
      const int w = std::abs(b.x2 - b.x1) + 1, h = std::abs(b.y2 - b.y1) + 1;
      const Image want = resized(src, w, h, b.x2 < b.x1, b.y2 < b.y1);
      *images.get(screen) = backdrop;
      images.drawScaled(screen, handle, b.x1, b.y1, b.x2, b.y2);
      ASSERT_EQ(images.peek(screen)->pixels, expected(backdrop, want, std::min(b.x1, b.x2), std::min(b.y1, b.y2)).pixels)
          << k.name << " into " << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2;
    }
  }
  EXPECT_EQ(fail.count, 0);
}

// What an image holds is looked through again after anything may have changed it: a draw,
// box or line onto it, or its pixels handed out by get().
TEST_F(StoredImages, ChangedImagesDrawTheirNewPixels) {
  const Image start = made(shape("mixed"), rng);
  const auto changes = std::vector<std::pair<const char*, std::function<void(int)>>>{
      {"get", [&](int h) { for (Pixel& p : images.get(h)->pixels) p = rng(); }},
      {"opaque by get", [&](int h) { for (Pixel& p : images.get(h)->pixels) p |= 0xFF000000u; }},
      {"clear by get", [&](int h) { for (Pixel& p : images.get(h)->pixels) p &= 0x00FFFFFFu; }},
      {"box", [&](int h) { images.fillBox(h, 3, 1, 20, 6, rgba(9, 8, 7, 255)); }},
      {"line", [&](int h) { images.line(h, 0, 0, 30, 10, rgba(1, 2, 3, 77)); }},
      {"draw", [&](int h) { images.draw(h, images.adopt(made(shape("opaque"), rng)), 4, 2); }},
      {"scaled draw", [&](int h) { images.drawScaled(h, images.adopt(made(shape("transparent runs"), rng)), 30, 0, 0, 10); }},
      {"onto itself", [&](int h) { images.draw(h, h, 5, 1); }},
  };
  for (const auto& [what, change] : changes) {
    const int handle = images.adopt(start);
    const int screen = images.create(40, 20, rgba(20, 40, 60, 255));
    images.draw(screen, handle, 2, 3);  // drawn once before the change
    change(handle);
    const Image now = *images.peek(handle);
    const Image before = *images.peek(screen);
    images.draw(screen, handle, 5, 4);
    ASSERT_EQ(images.peek(screen)->pixels, expected(before, now, 5, 4).pixels) << what;
    images.drawScaled(screen, handle, 0, 0, 39, 19);
    ASSERT_EQ(images.peek(screen)->pixels, expected(expected(before, now, 5, 4), resized(now, 40, 20), 0, 0).pixels) << what << ", scaled";
  }
  EXPECT_EQ(fail.count, 0);
}
