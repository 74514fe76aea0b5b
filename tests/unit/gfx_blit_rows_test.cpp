// The row blender behind every draw, which blends several pixels at a time: whatever the mix of
// clear, opaque and partly transparent pixels in a group, wherever a row starts and however
// long it is, each pixel comes out exactly as the one-pixel blend gives it, for unscaled and
// scaled draws alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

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
      Image resized = image(w, 2);
      for (int y = 0; y < 2; ++y)
        for (int i = 0; i < w; ++i) {
          const int sx = int((2 * int64_t(i) + 1) * 13 / (2 * int64_t(w)));
          resized.row(y)[mirrored ? w - 1 - i : i] = src.row(y)[sx];
        }
      Image got = dst;
      if (mirrored) blitScaled(got, src, -3 + w - 1, 1, -3, 2);
      else blitScaled(got, src, -3, 1, -3 + w - 1, 2);
      ASSERT_EQ(got.pixels, expected(dst, resized, -3, 1).pixels) << "w=" << w << " mirrored=" << mirrored;
    }
  }
}
