// Software 32-bit images: the screen and every picture the engine draws.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/infile.h"

namespace gorv {
struct Failures;
}

namespace gorv::gfx {

// One pixel: 0xAARRGGBB in a uint32_t.
using Pixel = uint32_t;
constexpr Pixel rgba(int r, int g, int b, int a) {
  return (Pixel(a & 255) << 24) | (Pixel(r & 255) << 16) | (Pixel(g & 255) << 8) | Pixel(b & 255);
}

struct Image {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;  // row-major, width * height
  Pixel* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  const Pixel* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
};

// The largest image, in pixels, that is decoded or created (a file claiming more is a failed load).
constexpr int64_t MAX_IMAGE_PIXELS = int64_t(1) << 27;

// Live images by handle. Handles fit a 16-bit integer (1 to 32767); -1 is the failed load.
// Using a handle that is not a live image raises 258 and touches nothing.
//
// Each image that enters the table by load or adopt is looked through once for what its rows
// hold (see Entry in image.cpp): a fully opaque image is drawn by copying its rows, any other
// by copying its opaque runs, skipping its clear ones and blending only where some pixel is
// partly transparent. The pixels drawn are those of blit() and blitScaled() to the last bit.
// An image drawn onto, or handed out for writing by get(), is looked through again when it is
// next drawn from.
//
// Handles are handed out in rising order, so a freed handle stays dead (and raises 258 when
// used again) for as long as fresh ones remain; only when all 32767 have been used is the
// lowest freed handle reused. With every handle live, load, create and adopt give -1.
// An Image reached through get() or peek() keeps its address until its handle is freed.
class Images {
 public:
  explicit Images(Failures& failures);
  ~Images();
  Images(const Images&) = delete;
  Images& operator=(const Images&) = delete;

  int load(const std::string& path);                // PNG (any stb_image format); -1 on failure
  int create(int width, int height, Pixel fill = 0); // size <= 0 or too large: error 5, -1
  int adopt(Image image);                           // takes ownership; a bad image: error 5, -1
  void free(int handle);
  bool live(int handle) const;
  Image* get(int handle);                           // nullptr and 258 when not live
  const Image* peek(int handle) const;              // nullptr, no error; for reading only

  // Draws onto the image `dest`; all blend by alpha (source over) and clip to `dest`.
  void draw(int dest, int src, int x, int y);
  // The source's top-left pixel lands on corner (x1, y1) and its bottom-right pixel on
  // (x2, y2), both included: corners given right-to-left or bottom-to-top mirror the image.
  void drawScaled(int dest, int src, int x1, int y1, int x2, int y2);
  void fillBox(int dest, int x1, int y1, int x2, int y2, Pixel colour); // both corners included
  void line(int dest, int x1, int y1, int x2, int y2, Pixel colour);    // both ends included

 private:
  struct Entry;
  int allocate();  // a free handle, or -1 when all are live
  // load() but for naming the file that failed; `refused`: why the file was not read, if so
  int decodeFile(const std::string& path, files::Refusal& refused);
  int store(std::unique_ptr<Entry> entry);
  Entry* source(int handle);  // a live image about to be drawn from, its runs up to date

  Failures& fail_;
  std::vector<std::unique_ptr<Entry>> slots_;  // index = handle; null = not live
  int nextFresh_ = 1;
  int liveCount_ = 0;
};

// Blending primitives shared by images and text. Source over destination, non-premultiplied:
// each colour channel becomes round((s * a + d * (255 - a)) / 255) and the alpha
// a + round(da * (255 - a) / 255); a source alpha of 0 leaves the destination, 255 copies.
void blendPixel(Pixel& dst, Pixel src);
// The same with an explicit alpha (0 to 255) in place of the source's own.
void blendPixel(Pixel& dst, Pixel src, unsigned alpha);
void blit(Image& dst, const Image& src, int x, int y);
void blitScaled(Image& dst, const Image& src, int x1, int y1, int x2, int y2);
void fillRect(Image& dst, int x1, int y1, int x2, int y2, Pixel colour);
void drawLine(Image& dst, int x1, int y1, int x2, int y2, Pixel colour);

// Decodes an image file held in memory; false (and `out` untouched) when it cannot.
bool decodeImage(const uint8_t* data, size_t size, Image& out);
// How a PNG written from an image takes its alpha. `Keep`: as the image has it (a picture to be
// loaded and blended again). `Opaque`: full everywhere, the colours as they are, which is what a
// window shows of the screen image (it drops the alpha): a shot of the screen is written so,
// or a pixel the screen holds at alpha 0 (a cleared screen's black) shows as nothing in a viewer.
enum class PngAlpha { Keep, Opaque };
bool savePng(const Image& image, const std::string& path, PngAlpha alpha = PngAlpha::Keep);

}  // namespace gorv::gfx
