// Fuzzes image decoding on its own: the bytes as an image file, decoded from memory and loaded
// as a file through the image service.
//
// Input layout: the whole input is the file. Decoding from memory and loading the file must
// agree; a decoded image has a size within the limit and a pixel for every place; it draws
// (plain, scaled and mirrored) onto a small image, and written as PNG and read back it gives
// the same pixels.
//
// A few bytes can describe an image of a hundred million pixels within the limit (a blank
// image compresses to almost nothing; some formats read missing data as zeros), which takes
// seconds to decode under the sanitizers, again and again: files whose header claims more than
// a million pixels (and no more than the limit) are left out. The same loops decode them.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "fuzz_support.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"

namespace {

using namespace gorv;
using fuzz::check;

constexpr int64_t kMostPixels = int64_t(1) << 20;

// The size the file's header claims, read by a copy of the decoder of this target's own.
bool claimsTooMuch(const uint8_t* data, size_t size) {
  int w = 0, h = 0, channels = 0;
  if (size > size_t(INT_MAX) || !stbi_info_from_memory(data, int(size), &w, &h, &channels)) return false;
  const int64_t pixels = int64_t(w) * h;
  return pixels > kMostPixels && pixels <= gfx::MAX_IMAGE_PIXELS;
}

// Writing PNG costs far more than reading it: the round trip is left to the smaller images.
constexpr int64_t kRoundTripPixels = 1 << 16;

struct Harness {
  Harness() : images(fail), dir("png", {}) {}
  Failures fail;
  gfx::Images images;
  fuzz::WorkFolder dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (claimsTooMuch(data, size)) return 0;
  const std::string file = (h.dir / "in.img").string();
  fuzz::put(file, {reinterpret_cast<const char*>(data), size});

  gfx::Image img;
  const bool decoded = gfx::decodeImage(data, size, img);
  const int handle = h.images.load(file);
  check(decoded == (handle > 0));
  if (!decoded) {
    check(img.width == 0 && img.height == 0 && img.pixels.empty());
    check(h.fail.count == 0);
    return 0;
  }
  check(img.width > 0 && img.height > 0);
  check(int64_t(img.width) * img.height <= gfx::MAX_IMAGE_PIXELS);
  check(img.pixels.size() == size_t(img.width) * size_t(img.height));
  const gfx::Image* loaded = h.images.peek(handle);
  check(loaded && loaded->width == img.width && loaded->height == img.height && loaded->pixels == img.pixels);

  // Onto a small image: every way of drawing clips to it.
  const int target = h.images.create(16, 16, gfx::rgba(10, 20, 30, 255));
  const int w = img.width, ht = img.height;
  h.images.draw(target, handle, 3 - w / 2, 5 - ht / 2);
  h.images.drawScaled(target, handle, 0, 0, 15, 15);
  h.images.drawScaled(target, handle, 15, 15, -w, -ht);  // mirrored, reaching past the edges
  h.images.drawScaled(target, handle, 2, 14, 13, 1);
  check(h.fail.count == 0);
  h.images.free(target);
  h.images.free(handle);

  if (int64_t(w) * ht <= kRoundTripPixels) {
    const std::string png = (h.dir / "out.png").string();
    check(gfx::savePng(img, png));
    const std::string bytes = [&] {
      std::ifstream in(png, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    gfx::Image back;
    check(gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back));
    check(back.width == w && back.height == ht && back.pixels == img.pixels);
  }
  return 0;
}
