// The desktop backend's translations that need no display: SDL keys to the engine's key
// buffer entries and key codes, typed UTF-8 to one-byte characters, and the placement of the
// screen image in the window with the mouse mapped back through it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/desktop/desktop_input.h"
#include "platform/device.h"

namespace gorv::desktop {
namespace {

using namespace std::string_literals;

TEST(DesktopKeys, BufferEntriesOfKeysThatTypeNothing) {
  struct Case {
    SDL_Keycode key;
    std::string entry;
  };
  const Case cases[] = {
      {SDLK_RETURN, "\r"},       {SDLK_KP_ENTER, "\r"},     {SDLK_ESCAPE, "\x1b"},     {SDLK_BACKSPACE, "\b"},
      {SDLK_TAB, "\t"},          {SDLK_UP, "\0\x48"s},      {SDLK_DOWN, "\0\x50"s},    {SDLK_LEFT, "\0\x4b"s},
      {SDLK_RIGHT, "\0\x4d"s},   {SDLK_HOME, "\0\x47"s},    {SDLK_END, "\0\x4f"s},     {SDLK_PAGEUP, "\0\x49"s},
      {SDLK_PAGEDOWN, "\0\x51"s}, {SDLK_INSERT, "\0\x52"s}, {SDLK_DELETE, "\0\x53"s},  {SDLK_F1, "\0\x3b"s},
      {SDLK_F5, "\0\x3f"s},      {SDLK_F10, "\0\x44"s},     {SDLK_F11, "\0\x85"s},     {SDLK_F12, "\0\x86"s},
      // Typed keys come as text input, keys without a character not at all.
      {SDLK_a, ""},              {SDLK_SPACE, ""},          {SDLK_1, ""},              {SDLK_LSHIFT, ""},
      {SDLK_CAPSLOCK, ""},       {SDLK_F13, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bufferEntryForKey(c.key), c.entry) << "key " << c.key;
}

TEST(DesktopKeys, EngineKeyCodesNameTheirKeys) {
  struct Case {
    int code;
    SDL_Keycode key;
  };
  const Case cases[] = {
      {KEY_UP, SDLK_UP},       {KEY_DOWN, SDLK_DOWN},     {KEY_RIGHT, SDLK_RIGHT}, {KEY_LEFT, SDLK_LEFT},
      {'a', SDLK_a},           {'A', SDLK_a},             {'z', SDLK_z},           {'1', SDLK_1},
      {' ', SDLK_SPACE},       {13, SDLK_RETURN},         {27, SDLK_ESCAPE},       {8, SDLK_BACKSPACE},
      {9, SDLK_TAB},           {'/', SDLK_SLASH},         {'\\', SDLK_BACKSLASH},  {83 * 256, SDLK_DELETE},
      {134 * 256, SDLK_F12},   {0, SDLK_UNKNOWN},         {-1, SDLK_UNKNOWN},      {KEY_UP + 1, SDLK_UNKNOWN},
      {200 * 256, SDLK_UNKNOWN}, {127, SDLK_UNKNOWN},     {255, SDLK_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(keyForEngineCode(c.code), c.key) << c.code;
}

// A held-key test by the code of a cursor or function key must find the key whose buffer
// entry carries that scan code.
TEST(DesktopKeys, HeldCodesAgreeWithBufferEntries) {
  for (SDL_Keycode key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_HOME, SDLK_END, SDLK_PAGEUP,
                          SDLK_PAGEDOWN, SDLK_INSERT, SDLK_DELETE, SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5,
                          SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12}) {
    std::string entry = bufferEntryForKey(key);
    ASSERT_EQ(entry.size(), 2u) << "key " << key;
    EXPECT_EQ(entry[0], '\0');
    EXPECT_EQ(keyForEngineCode(static_cast<unsigned char>(entry[1]) * 256), key) << "key " << key;
  }
}

TEST(DesktopKeys, TypedTextBecomesOneByteCharacters) {
  struct Case {
    std::string utf8, bytes;
  };
  const Case cases[] = {
      {"a", "a"},
      {"Az 9~", "Az 9~"},
      {"\xC3\xA9", "\xE9"},             // é: Latin-1
      {"\xC3\xBF", "\xFF"},             // ÿ: the last Latin-1 character
      {"\xC2\xA3x", "\xA3x"},           // £
      {"\xE2\x82\xAC", "?"},            // €: no Latin-1 form
      {"\xF0\x9F\x98\x80!", "?!"},      // a four-byte character
      {"\x80" "a", "a"},                // stray continuation byte
      {"\xC3", ""},                     // cut short at the end
      {"\xC3" "a", "a"},                // cut short before a plain character
      {"\xE2\x82" "b", "b"},
      {"\xFF\xFE" "c", "c"},            // bytes that never start a character
  };
  for (const Case& c : cases) EXPECT_EQ(latin1FromUtf8(c.utf8.c_str()), c.bytes) << c.utf8;
}

TEST(DesktopView, ImageFitsWithSquarePixelsAndBars) {
  struct Case {
    int iw, ih, ow, oh;
    int x, y, w, h;
    bool exact;
  };
  const Case cases[] = {
      {320, 200, 320, 200, 0, 0, 320, 200, true},        // windowed at the screen size
      {320, 200, 640, 480, 0, 40, 640, 400, true},       // bars above and below
      {320, 200, 800, 400, 80, 0, 640, 400, true},       // bars left and right
      {320, 200, 1000, 700, 0, 37, 1000, 625, false},    // 3.125: smoothed, odd bar split
      {640, 400, 1920, 1080, 96, 0, 1728, 1080, false},  // 2.7 on a full-HD display
      {1280, 720, 1920, 1080, 0, 0, 1920, 1080, false},  // 1.5, no bars
      {640, 360, 1920, 1080, 0, 0, 1920, 1080, true},    // 3 exactly
      {320, 200, 300, 1000, 0, 406, 300, 187, false},    // a tall window
      {320, 200, 1, 1, 0, 0, 1, 1, false},               // never smaller than a pixel
  };
  for (const Case& c : cases) {
    View v = fitImage(c.iw, c.ih, c.ow, c.oh);
    SCOPED_TRACE(std::to_string(c.iw) + "x" + std::to_string(c.ih) + " in " + std::to_string(c.ow) + "x" +
                 std::to_string(c.oh));
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.w, c.w);
    EXPECT_EQ(v.h, c.h);
    EXPECT_EQ(v.exact, c.exact);
  }
  for (auto [iw, ih, ow, oh] : {std::array{0, 200, 640, 480}, {320, -1, 640, 480}, {320, 200, 0, 480}}) {
    View v = fitImage(iw, ih, ow, oh);
    EXPECT_EQ(v.w, 0);
    EXPECT_EQ(v.h, 0);
  }
}

TEST(DesktopView, WindowPointsMapBackToImagePixels) {
  View doubled = fitImage(320, 200, 640, 480);  // 0,40 640x400
  struct Case {
    double ox, oy;
    int x, y;
  };
  const Case cases[] = {
      {0, 40, 0, 0},       {1.9, 41.9, 0, 0},   {2, 42, 1, 1},       {401, 281, 200, 120},
      {639, 439, 319, 199}, {10, 5, 5, 0},      {700, 479, 319, 199}, {-30, 200, 0, 80},
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    outputToImage(doubled, 320, 200, c.ox, c.oy, x, y);
    EXPECT_EQ(x, c.x) << c.ox << "," << c.oy;
    EXPECT_EQ(y, c.y) << c.ox << "," << c.oy;
  }
  // Smoothed scale: the centre of each quadrant lands in it.
  View scaled = fitImage(320, 200, 1000, 700);
  int x = -1, y = -1;
  outputToImage(scaled, 320, 200, 750, 506, x, y);
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 150);
  // No image placed yet: the origin, never a division by zero.
  outputToImage(View{}, 320, 200, 50, 50, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace gorv::desktop
