// Image file decoding and PNG writing through stb_image and stb_image_write.
//
// The implementations are compiled here as static functions, so they neither clash with the
// system's shared stb library nor with another area's copy.
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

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

bool decodeImage(const uint8_t* data, size_t size, Image& out) {
  if (!data || size == 0 || size > size_t(INT_MAX)) return false;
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

bool savePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 || image.width > INT_MAX / 4 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return false;
  std::vector<uint8_t> rgba;
  try {
    rgba.resize(image.pixels.size() * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint8_t* p = rgba.data();
  for (Pixel px : image.pixels) {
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
