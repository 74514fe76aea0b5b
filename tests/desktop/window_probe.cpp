// Opens the desktop backend, shows a known 320x200 screen image and reports on stdout, one
// line each, what the window gives it, for window_test.sh to check:
//   ready                      the image was presented
//   key HH [HH]                a key buffer entry, its bytes in hex ("key 00 4d" is Right)
//   held CODE / released CODE  a held-key state change for an engine key code
//   button X Y BUTTONS         a mouse button event, in screen-image pixels
//   wheel X Y STEPS            a mouse wheel event
//   pointer X Y                the mouse position, asked for when "p" is typed
//   fullscreen 0|1             the fullscreen state changed (typing "s" switches the user's
//                              fullscreen shortcut off)
//   close                      a close request was taken (exit code 3)
//   end CODE                   the device ended the process (ProgramEnd)
// It runs until the test ends it (a close request, a signal): no time limit of its own, which
// a slow machine would outlast.
// Options: --no-ask never asks for the close request (so a close ends the run at once),
// --fullscreen starts in fullscreen.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/device.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"

namespace {

// Four quadrants: red, green / blue, yellow.
gorv::gfx::Image quadrants(int w, int h) {
  gorv::gfx::Image img;
  img.width = w;
  img.height = h;
  img.pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool right = x >= w / 2, bottom = y >= h / 2;
      img.row(y)[x] = !bottom ? (right ? gorv::gfx::rgba(0, 255, 0, 255) : gorv::gfx::rgba(255, 0, 0, 255))
                              : (right ? gorv::gfx::rgba(255, 255, 0, 255) : gorv::gfx::rgba(0, 0, 255, 255));
    }
  return img;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool ask = true, full = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--no-ask")) ask = false;
    else if (!std::strcmp(argv[i], "--fullscreen")) full = true;
  }

  gorv::Failures failures;
  auto device = gorv::makeDesktopDevice(failures);
  gorv::gfx::Image screen = quadrants(320, 200);
  try {
    device->setTitle("gorv window probe");
    device->setScreenSize(screen.width, screen.height);
    if (full) device->setFullscreen(true);
    device->present(screen);
    device->setAutoPresent(&screen);  // keeps it shown through resizes and exposes
    device->pump();
    say("ready");

    const int watched[] = {gorv::KEY_UP, gorv::KEY_DOWN, gorv::KEY_LEFT, gorv::KEY_RIGHT, 'a', '\r'};
    bool held[sizeof watched / sizeof watched[0]] = {};
    int lastButtons = 0;
    bool fullscreen = device->fullscreen();
    for (;;) {
      for (std::string k = device->nextKey(); !k.empty(); k = device->nextKey()) {
        std::string line = "key";
        char hex[8];
        for (unsigned char c : k) {
          std::snprintf(hex, sizeof hex, " %02x", c);
          line += hex;
        }
        say(line);
        if (k == "s") device->allowFullscreenShortcut(false);
        if (k == "p") {
          int x = -1, y = -1;
          device->mousePosition(x, y);
          say("pointer " + std::to_string(x) + " " + std::to_string(y));
        }
      }
      for (size_t i = 0; i < sizeof watched / sizeof watched[0]; ++i) {
        bool now = device->keyHeld(watched[i]);
        if (now != held[i]) say((now ? "held " : "released ") + std::to_string(watched[i]));
        held[i] = now;
      }
      for (gorv::MouseEvent m = device->nextMouse(); m.any; m = device->nextMouse()) {
        if (m.buttons != lastButtons)
          say("button " + std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.buttons));
        lastButtons = m.buttons;
        if (m.wheel) say("wheel " + std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.wheel));
      }
      if (device->fullscreen() != fullscreen) {
        fullscreen = device->fullscreen();
        say(fullscreen ? "fullscreen 1" : "fullscreen 0");
      }
      if (ask && device->takeCloseRequest()) {
        say("close");
        return 3;
      }
      device->sleep(0.005);
    }
  } catch (const gorv::ProgramEnd& e) {
    say("end " + std::to_string(e.exitCode));
    return e.exitCode;
  }
}
