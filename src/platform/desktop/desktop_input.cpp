#include "platform/desktop/desktop_input.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace gorv::desktop {

namespace {

struct ScanKey {
  SDL_Keycode key;
  int scan;
};

// Cursor and function keys: the buffer gets a zero character and this scan code.
constexpr ScanKey SCAN_KEYS[] = {
    {SDLK_UP, 72},     {SDLK_DOWN, 80},     {SDLK_LEFT, 75},      {SDLK_RIGHT, 77},
    {SDLK_HOME, 71},   {SDLK_END, 79},      {SDLK_PAGEUP, 73},    {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82}, {SDLK_DELETE, 83},   {SDLK_F1, 59},        {SDLK_F2, 60},
    {SDLK_F3, 61},     {SDLK_F4, 62},       {SDLK_F5, 63},        {SDLK_F6, 64},
    {SDLK_F7, 65},     {SDLK_F8, 66},       {SDLK_F9, 67},        {SDLK_F10, 68},
    {SDLK_F11, 133},   {SDLK_F12, 134},
};

// Keys that put one control character in the buffer.
struct CharKey {
  SDL_Keycode key;
  char ch;
};
constexpr CharKey CHAR_KEYS[] = {
    {SDLK_RETURN, '\r'}, {SDLK_KP_ENTER, '\r'}, {SDLK_ESCAPE, '\x1b'},
    {SDLK_BACKSPACE, '\b'}, {SDLK_TAB, '\t'},
};

}  // namespace

std::string bufferEntryForKey(SDL_Keycode key) {
  for (const CharKey& k : CHAR_KEYS)
    if (k.key == key) return std::string(1, k.ch);
  for (const ScanKey& k : SCAN_KEYS)
    if (k.key == key) return std::string{'\0', char(k.scan)};
  return "";
}

SDL_Keycode keyForEngineCode(int code) {
  if (code >= 256) {
    if (code % 256 != 0) return SDLK_UNKNOWN;
    for (const ScanKey& k : SCAN_KEYS)
      if (k.scan * 256 == code) return k.key;
    return SDLK_UNKNOWN;
  }
  if (code <= 0) return SDLK_UNKNOWN;
  for (const CharKey& k : CHAR_KEYS)
    if (k.ch == char(code)) return k.key;
  if (code >= 'A' && code <= 'Z') return SDL_Keycode(code - 'A' + 'a');
  // SDL names an unshifted printable key by the character it types.
  if (code > ' ' && code < 127) return SDL_Keycode(code);
  if (code == ' ') return SDLK_SPACE;
  return SDLK_UNKNOWN;
}

std::string latin1FromUtf8(const char* text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned c = *p;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {  // a stray continuation byte or an invalid lead byte
      ++p;
      continue;
    }
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    int i = 1;
    for (; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (i <= extra) {  // cut short: drop the lead byte and look again at what follows it
      ++p;
      continue;
    }
    p += extra + 1;
    out += cp <= 0xFF ? char(cp) : '?';
  }
  return out;
}

View fitImage(int imageW, int imageH, int outW, int outH) {
  View v;
  if (imageW <= 0 || imageH <= 0 || outW <= 0 || outH <= 0) return v;
  // Compare the two ratios in integers so an exact fit is never lost to rounding.
  if (int64_t(outW) * imageH <= int64_t(outH) * imageW) {
    v.w = outW;
    v.h = int(int64_t(imageH) * outW / imageW);
  } else {
    v.h = outH;
    v.w = int(int64_t(imageW) * outH / imageH);
  }
  v.w = std::max(v.w, 1);
  v.h = std::max(v.h, 1);
  v.x = (outW - v.w) / 2;
  v.y = (outH - v.h) / 2;
  v.exact = v.w % imageW == 0 && v.h % imageH == 0 && v.w / imageW == v.h / imageH;
  return v;
}

void outputToImage(const View& view, int imageW, int imageH, double ox, double oy, int& ix, int& iy) {
  if (view.w <= 0 || view.h <= 0 || imageW <= 0 || imageH <= 0) {
    ix = iy = 0;
    return;
  }
  double fx = std::floor((ox - view.x) * imageW / view.w);
  double fy = std::floor((oy - view.y) * imageH / view.h);
  ix = int(std::clamp(fx, 0.0, double(imageW - 1)));
  iy = int(std::clamp(fy, 0.0, double(imageH - 1)));
}

}  // namespace gorv::desktop
