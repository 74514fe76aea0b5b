// Image file decoding and PNG writing through stb_image and stb_image_write.
//
// The implementations are compiled here as static functions, so they neither clash with the
// system's shared stb library nor with another area's copy.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gfx/image.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// stb_image hands back memory it has not always written: an uncompressed TGA that ends early
// keeps its missing rows as they were in the allocation, stale memory of the process, different
// at every load. Its allocations are therefore zeroed, so that what it leaves unwritten is
// black.
static void* zeroedMalloc(size_t size) { return std::calloc(1, size ? size : 1); }
static void* zeroedRealloc(void* p, size_t oldSize, size_t newSize) {
  void* q = std::realloc(p, newSize ? newSize : 1);
  if (q && newSize > oldSize) std::memset(static_cast<char*>(q) + oldSize, 0, newSize - oldSize);
  return q;
}
#define STBI_MALLOC(size) zeroedMalloc(size)
#define STBI_REALLOC_SIZED(p, oldSize, newSize) zeroedRealloc(p, oldSize, newSize)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace gorv::gfx {

namespace {

// Screens PNG data before stb_image reads it; data that is not PNG passes as it is. Up to IEND:
// - a chunk that holds fewer bytes than its length says refuses the file: stb_image takes an
//   IDAT chunk's length on trust and grows its buffer to it before reading, so a few hundred
//   bytes could make it ask for gigabytes (it would refuse the file once it found the bytes
//   missing);
// - empty IDAT chunks are left out (into `kept`, a copy of the rest): they carry no data, and
//   stb_image hands a null buffer to memcpy for one that comes before any other.
bool screenPng(const uint8_t* data, size_t size, std::vector<uint8_t>& kept) {
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return true;
  const auto be32 = [&](size_t at) {
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
  };
  size_t p = 8, copied = 0;
  while (size - p >= 8) {  // a chunk's length and type
    const uint32_t length = be32(p);
    if (length > size - p - 8) return false;
    const bool end = std::memcmp(data + p + 4, "IEND", 4) == 0;
    if (length == 0 && std::memcmp(data + p + 4, "IDAT", 4) == 0) {
      kept.insert(kept.end(), data + copied, data + p);
      copied = std::min(p + 12, size);
    }
    if (end) break;
    p += 8 + size_t(length);
    if (size - p < 4) break;  // no CRC: left to stb_image
    p += 4;
  }
  if (copied > 0) kept.insert(kept.end(), data + copied, data + size);
  return true;
}

}  // namespace

bool decodeImage(const uint8_t* data, size_t size, Image& out) {
  if (!data || size == 0 || size > size_t(INT_MAX)) return false;
  std::vector<uint8_t> kept;
  try {
    if (!screenPng(data, size, kept)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!kept.empty()) {
    data = kept.data();
    size = kept.size();
  }
  int w = 0, h = 0, channels = 0;
  // Look at the header first so that a file claiming a giant size is refused before decoding.
  if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > MAX_IMAGE_PIXELS) return false;
  stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
  if (!rgba) return false;
  bool ok = false;
  if (w > 0 && h > 0 && int64_t(w) * int64_t(h) <= MAX_IMAGE_PIXELS) {
    try {
      Image image;
      image.width = w;
      image.height = h;
      image.pixels.resize(size_t(w) * size_t(h));
      const stbi_uc* p = rgba;
      for (Pixel& px : image.pixels) {
        px = (Pixel(p[3]) << 24) | (Pixel(p[0]) << 16) | (Pixel(p[1]) << 8) | Pixel(p[2]);
        p += 4;
      }
      out = std::move(image);
      ok = true;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  stbi_image_free(rgba);
  return ok;
}

namespace {
void writeToFile(void* context, void* data, int size) {
  auto* state = static_cast<std::pair<std::FILE*, bool>*>(context);
  if (size > 0 && std::fwrite(data, 1, size_t(size), state->first) != size_t(size)) state->second = false;
}
}  // namespace

bool savePng(const Image& image, const std::string& path, PngAlpha alpha) {
  if (image.width <= 0 || image.height <= 0 || image.width > INT_MAX / 4 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return false;
  std::vector<uint8_t> rgba;
  try {
    rgba.resize(image.pixels.size() * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const Pixel opaque = alpha == PngAlpha::Opaque ? 0xff000000u : 0u;
  uint8_t* p = rgba.data();
  for (Pixel px : image.pixels) {
    px |= opaque;
    p[0] = uint8_t(px >> 16);
    p[1] = uint8_t(px >> 8);
    p[2] = uint8_t(px);
    p[3] = uint8_t(px >> 24);
    p += 4;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::pair<std::FILE*, bool> state{f, true};
  int written = stbi_write_png_to_func(writeToFile, &state, image.width, image.height, 4,
                                       rgba.data(), image.width * 4);
  bool closed = std::fclose(f) == 0;
  return written != 0 && state.second && closed;
}

}  // namespace gorv::gfx
