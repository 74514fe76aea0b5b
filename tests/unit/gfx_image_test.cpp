// Images: handles, blending, unscaled and scaled draws, boxes, lines, PNG files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fail.h"
#include "platform/gfx/image.h"
#include "test_support.h"

using namespace gorv;
using namespace gorv::gfx;

namespace {

constexpr Pixel BLUE = rgba(0, 0, 255, 255);
constexpr Pixel RED = rgba(255, 0, 0, 255);

unsigned ch(Pixel p, int shift) { return (p >> shift) & 255; }

// The blend written out plainly, channel by channel.
Pixel referenceBlend(Pixel d, Pixel s) {
  const unsigned a = s >> 24;
  auto mix = [&](int shift) { return (ch(s, shift) * a + ch(d, shift) * (255 - a) + 127) / 255; };
  const unsigned outA = a + (ch(d, 24) * (255 - a) + 127) / 255;
  return (Pixel(outA) << 24) | (Pixel(mix(16)) << 16) | (Pixel(mix(8)) << 8) | Pixel(mix(0));
}

Image solid(int w, int h, Pixel p) {
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(size_t(w) * size_t(h), p);
  return img;
}

// A source whose every pixel is distinct: red = x, green = y, blue = 7, opaque.
Image numbered(int w, int h) {
  Image img = solid(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.row(y)[x] = rgba(x, y, 7, 255);
  return img;
}

struct Fixture : ::testing::Test {
  Failures fail;
  Images images{fail};
  std::vector<int> codes;
  void SetUp() override {
    fail.hook = [this](int code, int) { codes.push_back(code); };
  }
};

using ImagesTest = Fixture;

}  // namespace

TEST(Blend, MatchesTheExactRoundedFormulaForEveryValue) {
  // Every source channel, destination channel and alpha: colour channels and the alpha channel.
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned s = 0; s < 256; ++s) {
      for (unsigned d = 0; d < 256; ++d) {
        const Pixel src = (Pixel(a) << 24) | (s << 16) | (d << 8) | s;
        const Pixel dst0 = (Pixel(d) << 24) | (d << 16) | (s << 8) | d;
        Pixel dst = dst0;
        blendPixel(dst, src);
        if (dst != referenceBlend(dst0, src)) {
          FAIL() << "a=" << a << " s=" << s << " d=" << d << " got " << std::hex << dst << " want "
                 << referenceBlend(dst0, src);
        }
      }
    }
  }
}

TEST(Blend, AlphaZeroHalfAndFull) {
  struct Case {
    Pixel dst, src, want;
  } cases[] = {
      {rgba(10, 20, 30, 255), rgba(200, 100, 50, 0), rgba(10, 20, 30, 255)},     // leaves the destination
      {rgba(10, 20, 30, 255), rgba(200, 100, 50, 255), rgba(200, 100, 50, 255)}, // copies
      {rgba(0, 0, 0, 255), rgba(255, 255, 255, 128), rgba(128, 128, 128, 255)},
      {rgba(255, 0, 100, 255), rgba(0, 255, 200, 128), rgba(127, 128, 150, 255)},
      {rgba(0, 0, 0, 0), rgba(255, 255, 255, 128), rgba(128, 128, 128, 128)},   // alpha adds up
      {rgba(0, 0, 0, 0), rgba(90, 60, 30, 255), rgba(90, 60, 30, 255)},
  };
  for (const Case& c : cases) {
    Pixel d = c.dst;
    blendPixel(d, c.src);
    EXPECT_EQ(d, c.want) << std::hex << c.dst << " under " << c.src;
  }
  // Explicit alpha overrides the source's own.
  Pixel d = rgba(0, 0, 0, 255);
  blendPixel(d, rgba(255, 255, 255, 0), 255);
  EXPECT_EQ(d, rgba(255, 255, 255, 255));
  d = rgba(0, 0, 0, 255);
  blendPixel(d, rgba(255, 255, 255, 255), 0);
  EXPECT_EQ(d, rgba(0, 0, 0, 255));
}

TEST(Blit, PlacesTopLeftAndClipsAtEveryEdge) {
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {2, 1}, {-2, 0}, {0, -3}, {7, 0}, {0, 5}, {-3, -3}, {6, 4},
               {8, 0}, {0, 6}, {-4, 0}, {0, -4}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX - 2, 0}};
  Image src = numbered(4, 4);
  src.row(1)[1] = rgba(200, 200, 200, 0);    // transparent: leaves the destination
  src.row(2)[2] = rgba(250, 250, 250, 128);  // half
  for (const Case& c : cases) {
    Image dst = solid(8, 6, BLUE);
    blit(dst, src, c.x, c.y);
    for (int y = 0; y < dst.height; ++y) {
      for (int x = 0; x < dst.width; ++x) {
        const int64_t sx = int64_t(x) - c.x, sy = int64_t(y) - c.y;
        Pixel want = BLUE;
        if (sx >= 0 && sy >= 0 && sx < 4 && sy < 4) want = referenceBlend(BLUE, src.row(int(sy))[sx]);
        ASSERT_EQ(dst.row(y)[x], want) << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(Blit, OntoItselfReadsTheOriginal) {
  Image img = numbered(4, 1);
  blit(img, img, 1, 0);
  EXPECT_EQ(img.row(0)[0], rgba(0, 0, 7, 255));
  EXPECT_EQ(img.row(0)[1], rgba(0, 0, 7, 255));
  EXPECT_EQ(img.row(0)[2], rgba(1, 0, 7, 255));
  EXPECT_EQ(img.row(0)[3], rgba(2, 0, 7, 255));
}

TEST(BlitScaled, IncludesBothCornersAndMirrorsReversedCorners) {
  // A 2x2 source into rectangles given by two corners: the box drawn is min..max inclusive on
  // each axis, and the source's top-left lands on the first corner. A one-pixel-wide box
  // takes the source pixel under its centre, the second of two.
  struct Case {
    int x1, y1, x2, y2;
    // Expected source pixel (sx, sy) at each destination pixel, as a 10x10 map of "ab/cd".
    std::vector<std::string> rows;
  } cases[] = {
      {1, 1, 4, 4, {"..........", ".aabb.....", ".aabb.....", ".ccdd.....", ".ccdd.....", "..........",
                    "..........", "..........", "..........", ".........."}},
      {4, 4, 1, 1, {"..........", ".ddcc.....", ".ddcc.....", ".bbaa.....", ".bbaa.....", "..........",
                    "..........", "..........", "..........", ".........."}},
      {4, 1, 1, 2, {"..........", ".bbaa.....", ".ddcc.....", "..........", "..........", "..........",
                    "..........", "..........", "..........", ".........."}},
      {0, 0, 0, 0, {"d.........", "..........", "..........", "..........", "..........", "..........",
                    "..........", "..........", "..........", ".........."}},
      {2, 0, 2, 3, {"..b.......", "..b.......", "..d.......", "..d.......", "..........", "..........",
                    "..........", "..........", "..........", ".........."}},
      {0, 0, 2, 2, {"abb.......", "cdd.......", "cdd.......", "..........", "..........", "..........",
                    "..........", "..........", "..........", ".........."}},
      {-2, -2, 1, 1, {"dd........", "dd........", "..........", "..........", "..........", "..........",
                      "..........", "..........", "..........", ".........."}},
      {8, 8, 11, 11, {"..........", "..........", "..........", "..........", "..........", "..........",
                      "..........", "..........", "........aa", "........aa"}},
      {12, 0, 15, 3, {"..........", "..........", "..........", "..........", "..........", "..........",
                      "..........", "..........", "..........", ".........."}},
  };
  const Image src = numbered(2, 2);
  auto colourOf = [](char k) {
    switch (k) {
      case 'a': return rgba(0, 0, 7, 255);
      case 'b': return rgba(1, 0, 7, 255);
      case 'c': return rgba(0, 1, 7, 255);
      case 'd': return rgba(1, 1, 7, 255);
      default: return BLUE;
    }
  };
  for (const Case& c : cases) {
    Image dst = solid(10, 10, BLUE);
    blitScaled(dst, src, c.x1, c.y1, c.x2, c.y2);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(dst.row(y)[x], colourOf(c.rows[size_t(y)][size_t(x)]))
            << "corners " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " pixel " << x << "," << y;
  }
}

TEST(BlitScaled, SamplesByPixelCentresAndBlends) {
  // Identity size copies exactly; 3 -> 6 doubles each pixel; 6 -> 3 takes pixels 1, 3, 5.
  const Image src = numbered(6, 1);
  Image same = solid(6, 1, BLUE);
  blitScaled(same, src, 0, 0, 5, 0);
  EXPECT_EQ(same.pixels, src.pixels);

  Image shrunk = solid(3, 1, BLUE);
  blitScaled(shrunk, src, 0, 0, 2, 0);
  EXPECT_EQ(ch(shrunk.row(0)[0], 16), 1u);
  EXPECT_EQ(ch(shrunk.row(0)[1], 16), 3u);
  EXPECT_EQ(ch(shrunk.row(0)[2], 16), 5u);

  const Image three = numbered(3, 1);
  Image grown = solid(6, 1, BLUE);
  blitScaled(grown, three, 0, 0, 5, 0);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(ch(grown.row(0)[x], 16), unsigned(x / 2)) << x;

  Image half = solid(1, 1, rgba(0, 0, 0, 255));
  blitScaled(half, solid(1, 1, rgba(255, 255, 255, 128)), 0, 0, 0, 0);
  EXPECT_EQ(half.row(0)[0], rgba(128, 128, 128, 255));
  blitScaled(half, solid(1, 1, rgba(255, 255, 255, 0)), 0, 0, 0, 0);
  EXPECT_EQ(half.row(0)[0], rgba(128, 128, 128, 255));
}

TEST(BlitScaled, HugeRectanglesClipWithoutOverflow) {
  const Image src = numbered(4, 4);
  Image dst = solid(8, 8, BLUE);
  blitScaled(dst, src, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  // The whole image lies in the middle of the source's pixel (1, 1) or (2, 2).
  for (Pixel p : dst.pixels) EXPECT_TRUE(p == rgba(1, 1, 7, 255) || p == rgba(2, 2, 7, 255));
  Image mirrored = solid(8, 8, BLUE);
  blitScaled(mirrored, src, INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (Pixel p : mirrored.pixels) EXPECT_TRUE(p == rgba(1, 1, 7, 255) || p == rgba(2, 2, 7, 255));
}

TEST(FillRect, CornersIncludedInAnyOrderClippedAndBlended) {
  struct Case {
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // expected covered box, inclusive; left > right = nothing
  } cases[] = {
      {1, 1, 3, 2, 1, 1, 3, 2},     {3, 2, 1, 1, 1, 1, 3, 2},       {2, 2, 2, 2, 2, 2, 2, 2},
      {-5, -5, 0, 0, 0, 0, 0, 0},   {4, 3, 99, 99, 4, 3, 5, 4},     {-1, 1, 6, 1, 0, 1, 5, 1},
      {6, 0, 9, 4, 1, 0, 0, 0},     {0, 5, 5, 9, 1, 0, 0, 0},       {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 5, 4},
  };
  for (const Case& c : cases) {
    Image img = solid(6, 5, BLUE);
    fillRect(img, c.x1, c.y1, c.x2, c.y2, RED);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool in = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(img.row(y)[x], in ? RED : BLUE) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << x << "," << y;
      }
  }
  // The box's own blending loop agrees with the blend for every alpha.
  for (unsigned a = 0; a < 256; ++a)
    for (Pixel under : {rgba(0, 0, 0, 255), rgba(77, 150, 255, 0), rgba(255, 255, 255, 90)}) {
      Image one = solid(1, 1, under);
      const Pixel colour = (Pixel(a) << 24) | 0x00C81E64u;
      fillRect(one, 0, 0, 0, 0, colour);
      ASSERT_EQ(one.row(0)[0], referenceBlend(under, colour)) << "alpha " << a;
    }
  Image img = solid(2, 1, rgba(0, 0, 0, 255));
  fillRect(img, 0, 0, 0, 0, rgba(255, 255, 255, 128));
  fillRect(img, 1, 0, 1, 0, rgba(255, 255, 255, 0));
  EXPECT_EQ(img.row(0)[0], rgba(128, 128, 128, 255));
  EXPECT_EQ(img.row(0)[1], rgba(0, 0, 0, 255));
}

TEST(DrawLine, IncludesBothEndsSamePixelsEitherWayAndClips) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> rows;  // 6x4, '#' drawn
  } cases[] = {
      {0, 0, 5, 0, {"######", "......", "......", "......"}},
      {1, 0, 1, 3, {".#....", ".#....", ".#....", ".#...."}},
      {0, 0, 3, 3, {"#.....", ".#....", "..#...", "...#.."}},
      {2, 2, 2, 2, {"......", "......", "..#...", "......"}},
      {0, 0, 5, 2, {"##....", "..##..", "....##", "......"}},
      {-10, 1, 100, 1, {"......", "######", "......", "......"}},
      {3, -1000000, 3, 1000000, {"...#..", "...#..", "...#..", "...#.."}},
      {-3, -3, 8, 8, {"#.....", ".#....", "..#...", "...#.."}},
      {INT_MIN, 2, INT_MAX, 2, {"......", "......", "######", "......"}},
      {7, 0, 7, 3, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    for (int reversed = 0; reversed < 2; ++reversed) {
      Image img = solid(6, 4, BLUE);
      if (reversed)
        drawLine(img, c.x2, c.y2, c.x1, c.y1, RED);
      else
        drawLine(img, c.x1, c.y1, c.x2, c.y2, RED);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
          ASSERT_EQ(img.row(y)[x], c.rows[size_t(y)][size_t(x)] == '#' ? RED : BLUE)
              << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << (reversed ? " reversed" : "") << " at " << x << "," << y;
    }
  }
  // A translucent line blends each pixel once.
  Image img = solid(3, 1, rgba(0, 0, 0, 255));
  drawLine(img, 0, 0, 2, 0, rgba(255, 255, 255, 128));
  for (Pixel p : img.pixels) EXPECT_EQ(p, rgba(128, 128, 128, 255));
}

TEST_F(ImagesTest, InvalidHandlesRaise258AndTouchNothing) {
  const int dest = images.create(4, 4, BLUE);
  const int src = images.create(2, 2, RED);
  ASSERT_GT(dest, 0);
  ASSERT_GT(src, 0);
  const int freed = images.create(1, 1, RED);
  images.free(freed);
  ASSERT_TRUE(codes.empty());

  const std::vector<Pixel> before = images.peek(dest)->pixels;
  for (int bad : {-1, 0, freed, 32767, 32768, 99999, INT_MIN}) {
    codes.clear();
    images.draw(dest, bad, 0, 0);
    images.drawScaled(dest, bad, 0, 0, 3, 3);
    images.draw(bad, src, 0, 0);
    images.drawScaled(bad, src, 0, 0, 3, 3);
    images.fillBox(bad, 0, 0, 3, 3, RED);
    images.line(bad, 0, 0, 3, 3, RED);
    images.free(bad);
    EXPECT_EQ(images.get(bad), nullptr);
    EXPECT_EQ(images.peek(bad), nullptr);  // no error
    EXPECT_FALSE(images.live(bad));
    EXPECT_EQ(codes, std::vector<int>(8, 258)) << "handle " << bad;
    EXPECT_EQ(images.peek(dest)->pixels, before);
  }
  // A second free of a live handle.
  codes.clear();
  images.free(src);
  EXPECT_TRUE(codes.empty());
  images.free(src);
  EXPECT_EQ(codes, std::vector<int>{258});
}

TEST_F(ImagesTest, CreateRefusesSizesItCannotTake) {
  struct Case {
    int w, h;
  } cases[] = {{0, 5}, {5, 0}, {0, 0}, {-1, 4}, {4, -1}, {INT_MIN, 1}, {1 << 16, 1 << 16}};
  for (const Case& c : cases) {
    codes.clear();
    EXPECT_EQ(images.create(c.w, c.h), -1) << c.w << "x" << c.h;
    EXPECT_EQ(codes, std::vector<int>{5}) << c.w << "x" << c.h;
  }
  codes.clear();
  EXPECT_EQ(images.adopt(Image{}), -1);
  Image broken;
  broken.width = 3;
  broken.height = 3;  // no pixels
  EXPECT_EQ(images.adopt(broken), -1);
  EXPECT_EQ(codes, (std::vector<int>{5, 5}));

  const int h = images.create(3, 2, RED);
  ASSERT_GT(h, 0);
  const Image* img = images.peek(h);
  EXPECT_EQ(img->width, 3);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->pixels, std::vector<Pixel>(6, RED));
}

TEST_F(ImagesTest, HandlesStayDeadUntilAllAreUsedThenLowestFreedIsReused) {
  const int first = images.create(1, 1);
  const int second = images.create(1, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  const Image* kept = images.peek(second);
  images.free(first);
  EXPECT_EQ(images.create(1, 1), 3);  // not 1 again while fresh handles remain
  for (int i = 4; i <= 32767; ++i) ASSERT_EQ(images.create(1, 1), i);
  EXPECT_EQ(images.peek(second), kept);  // images do not move as the table grows
  // Every handle is now used and 1 is the only free one.
  EXPECT_EQ(images.create(1, 1), 1);
  codes.clear();
  EXPECT_EQ(images.create(1, 1), -1);  // full: a failed load, not an error by itself
  EXPECT_TRUE(codes.empty());
  images.free(500);
  images.free(200);
  EXPECT_EQ(images.create(1, 1), 200);
  EXPECT_EQ(images.create(1, 1), 500);
  EXPECT_EQ(images.create(1, 1), -1);
  EXPECT_TRUE(codes.empty());
}

TEST_F(ImagesTest, PngRoundTripKeepsEveryChannel) {
  test::TempDir dir;
  Image img = solid(3, 2, 0);
  img.row(0)[0] = rgba(255, 0, 0, 255);
  img.row(0)[1] = rgba(0, 255, 0, 128);
  img.row(0)[2] = rgba(0, 0, 255, 0);
  img.row(1)[0] = rgba(1, 2, 3, 4);
  img.row(1)[1] = rgba(250, 251, 252, 253);
  img.row(1)[2] = rgba(0, 0, 0, 255);
  const std::string path = dir / "tiny.png";
  ASSERT_TRUE(savePng(img, path));
  const int h = images.load(path);
  ASSERT_GT(h, 0);
  EXPECT_EQ(images.peek(h)->width, 3);
  EXPECT_EQ(images.peek(h)->height, 2);
  EXPECT_EQ(images.peek(h)->pixels, img.pixels);

  // Written as a window shows it (a shot of the screen): every pixel opaque, every colour kept,
  // also where the alpha was 0.
  const std::string shown = dir / "shown.png";
  ASSERT_TRUE(savePng(img, shown, PngAlpha::Opaque));
  const int o = images.load(shown);
  ASSERT_GT(o, 0);
  std::vector<Pixel> opaque = img.pixels;
  for (Pixel& px : opaque) px |= rgba(0, 0, 0, 255);
  EXPECT_EQ(images.peek(o)->pixels, opaque);
  EXPECT_TRUE(codes.empty());

  EXPECT_FALSE(savePng(img, dir / "no-such-folder/x.png"));
  EXPECT_FALSE(savePng(Image{}, dir / "empty.png"));
}

TEST_F(ImagesTest, BadFilesLoadAsMinusOneWithoutAnError) {
  test::TempDir dir;
  ASSERT_TRUE(savePng(solid(16, 16, RED), dir / "good.png"));
  const std::string good = test::readFile(dir / "good.png");
  ASSERT_GT(good.size(), 40u);

  test::writeFile(dir / "empty.png", "");
  test::writeFile(dir / "text.png", "this is not an image at all");
  test::writeFile(dir / "truncated.png", good.substr(0, good.size() / 2));
  // A header that claims 65535 x 65535 pixels: refused before any decoding.
  std::string giant = good;
  const std::string dims = std::string("\x00\x00\xff\xff\x00\x00\xff\xff", 8);
  giant.replace(16, 8, dims);
  test::writeFile(dir / "giant.png", giant);

  for (const std::string& path : {dir / "missing.png", dir / "empty.png", dir / "text.png",
                                  dir / "truncated.png", dir / "giant.png", dir.str(), std::string()}) {
    EXPECT_EQ(images.load(path), -1) << path;
  }
  EXPECT_TRUE(codes.empty());
  // The failed handle then fails at first use.
  const int screen = images.create(4, 4);
  images.draw(screen, -1, 0, 0);
  EXPECT_EQ(codes, std::vector<int>{258});
}

// A FIFO, a link to /dev/zero or a folder at a picture's name is no picture: the load fails at
// once (never waiting for a FIFO's writer, never reading without end), raises nothing, and
// standard error names it once.
TEST_F(ImagesTest, WhatIsNotARegularFileIsNoPictureAndIsNamed) {
  test::TempDir dir;
  for (const std::string& path : test::unreadableNames(dir, ".png")) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(images.load(path), -1) << path;
    EXPECT_EQ(images.load(path), -1) << path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gorv: " + shownPath(path) + ": not a regular file, taken as missing\n");
  }
  EXPECT_TRUE(codes.empty());
}

// A PNG whose image data chunk claims 2 GB in a file of 80 bytes: the decoder must refuse it
// without first reserving what the chunk claims (stb_image grows its buffer to a chunk's stated
// length before it reads it).
TEST_F(ImagesTest, PngChunksAreCheckedBeforeTheDecoderTrustsThem) {
  test::TempDir dir;
  ASSERT_TRUE(savePng(solid(8, 8, RED), dir / "good.png"));
  std::string png = test::readFile(dir / "good.png");
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  png.replace(idat - 4, 4, std::string("\x7f\xff\xff\xf0", 4));
  const long before = test::peakVirtualKb();
  Image img;
  EXPECT_FALSE(decodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img));
  test::writeFile(dir / "claims.png", png);
  EXPECT_EQ(images.load(dir / "claims.png"), -1);
  EXPECT_LT(test::peakVirtualKb() - before, 256 * 1024);
  EXPECT_TRUE(codes.empty());

  // The file as it was decodes, also without its last checksum, and with empty image data
  // chunks before and after its own (which carry nothing; one that comes first made the
  // decoder copy zero bytes into a null buffer, caught by the sanitizer build).
  const std::string good = test::readFile(dir / "good.png");
  const size_t data = good.find("IDAT") - 4;
  const std::string empty("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
  const size_t end = good.find("IEND") - 4;
  const std::string emptyChunks = good.substr(0, data) + empty + good.substr(data, end - data) + empty + good.substr(end);
  for (const std::string& bytes : {good, good.substr(0, good.size() - 4), emptyChunks}) {
    img = Image{};
    EXPECT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img));
    EXPECT_EQ(img.pixels, solid(8, 8, RED).pixels);
  }
}

// An uncompressed 4 x 4 grey TGA whose pixel data ends after its first row: the decoder takes
// it, and the rows it could not read are black, not whatever the memory it was given held
// before (memory freed just before, filled with a pattern, is likely to be that memory).
TEST_F(ImagesTest, RowsMissingFromAFileAreBlackNotStaleMemory) {
  std::string tga(18, '\0');
  tga[2] = 3;                // uncompressed grey
  tga[12] = 4, tga[14] = 4;  // 4 x 4
  tga[16] = 8;               // bits a pixel
  tga[17] = 0x20;            // the first row at the top
  tga += std::string("\x40\x80\xc0\xff", 4);
  for (int k = 0; k < 3; ++k) {
    void* stale = std::malloc(16);
    std::memset(stale, 0xab, 16);
    std::free(stale);
    Image img;
    ASSERT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(tga.data()), tga.size(), img));
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 4);
    EXPECT_EQ(img.row(0)[0], rgba(0x40, 0x40, 0x40, 255));
    EXPECT_EQ(img.row(0)[3], rgba(0xff, 0xff, 0xff, 255));
    for (int y = 1; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(img.row(y)[x], rgba(0, 0, 0, 255)) << x << "," << y;
  }
}

TEST_F(ImagesTest, DrawsThroughHandles) {
  const int dest = images.create(6, 6, BLUE);
  const int src = images.adopt(numbered(2, 2));
  images.draw(dest, src, 1, 1);
  EXPECT_EQ(images.peek(dest)->row(1)[1], rgba(0, 0, 7, 255));
  EXPECT_EQ(images.peek(dest)->row(2)[2], rgba(1, 1, 7, 255));
  images.drawScaled(dest, src, 5, 5, 4, 4);
  EXPECT_EQ(images.peek(dest)->row(5)[5], rgba(0, 0, 7, 255));
  EXPECT_EQ(images.peek(dest)->row(4)[4], rgba(1, 1, 7, 255));
  images.fillBox(dest, 0, 0, 0, 5, RED);
  images.line(dest, 5, 0, 0, 0, RED);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(images.peek(dest)->row(i)[0], RED);
    EXPECT_EQ(images.peek(dest)->row(0)[i], RED);
  }
  images.draw(dest, dest, 1, 0);  // onto itself
  EXPECT_EQ(images.peek(dest)->row(1)[1], RED);
  EXPECT_TRUE(codes.empty());
}
