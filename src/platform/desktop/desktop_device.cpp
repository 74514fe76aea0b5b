// The desktop backend: one SDL2 window with its keyboard and mouse, the screen image presented
// through OpenGL (entry points loaded by GLEW), the real clock, and standard output as the
// console window. Sound output is OpenAL's, opened on the sound service; SDL's audio stays off.
//
// Everything runs on the engine's one thread. The engine never blocks without asking the
// device for something (a key, the held state, a sleep), so the device does its window work
// whenever it is asked: it takes the window system's events, redraws the window when it was
// exposed or resized, and in automatic presenting mode shows the screen image when it changed,
// at the display's pace (see auto_present.h). That keeps the window alive and current without
// a second thread touching the GL context or the screen image while the engine draws on it.
// Closing the window, and SIGINT or SIGTERM (SDL turns both into a quit event), make a close
// request.
//
// Resting: a sleep waits for window events with SDL's timed wait, waking only at its end or at
// a due automatic present, so an engine that paces its frames wakes about twice a frame. Input
// queries read the window system only when it was last read some milliseconds ago: a frame
// asks the held keys several times, and the events that come while the engine sleeps wake the
// wait at once.
//
// GORV_PRESENT_LOG names a file to which every present appends one line: the steady clock's
// seconds (CLOCK_MONOTONIC on Linux) when the frame was handed over, the kind ("frame":
// explicit, "auto", "redraw": after an expose or a change of the window), the number of paced
// calls made so far and the size drawn ("640x360").
//
// Ends: exitNow() throws gorv::ProgramEnd, which unwinds to main like every other end of the
// program, so the sound device, the window and the files are closed by their destructors.
// It may be thrown from inside pump() (a close request before the first ask): pump is only
// ever called from the engine's own code, never from an SDL callback, so the exception always
// has C++ frames to unwind through.
#include <GL/glew.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <thread>

#include "platform/desktop/auto_present.h"
#include "platform/desktop/desktop_input.h"
#include "platform/device.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/sound/sound.h"

namespace gorv {

namespace {

using desktop::View;

// Input queries read the window system at most this often; waits read it as events come.
// Well under a frame, so a key is still seen within one.
constexpr double READ_INTERVAL = 0.004;
// The longest single wait for window events: a signal that lands on another thread than this
// one (SDL turns SIGTERM into a quit event only when it next looks) is still seen soon.
constexpr double LONGEST_WAIT = 0.1;
// The shortest rest between two sleeps. The key loops of the menus, the pocket screen and the
// terminal pace at 1000 passes a second; waking a thousand times a second costs a few percent of
// a core in wake-ups alone. A sleep therefore ends no sooner than this after the previous one
// ended, and the shared pacing deadline, which catches up on anything less than 32 ms late,
// makes the passes up at once: they keep their rate, in small bursts. A key waits at most one
// rest (a quarter of a frame) for the engine, and the screen is shown at the display's pace
// anyway. Frames paced at the display's rates rest longer than this and are not touched.
constexpr double SHORTEST_REST = 0.004;
// The engine reads keys every frame and mouse events only on a few screens; the queues are
// bounded so that a long run that never reads them cannot grow without end.
constexpr size_t MAX_KEYS = 256;
constexpr size_t MAX_MOUSE_EVENTS = 256;

// Window titles are UTF-8 for SDL; the engine's texts are bytes. Valid UTF-8 passes as it is,
// anything else is taken as Latin-1.
bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

std::string utf8ForWindow(const std::string& bytes) {
  std::string plain = bytes.substr(0, bytes.find('\0'));
  if (validUtf8(plain)) return plain;
  std::string out;
  for (char ch : plain) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class DesktopDevice final : public Device {
 public:
  DesktopDevice() : start_(std::chrono::steady_clock::now()) {}

  ~DesktopDevice() override {
    if (presentLog_) std::fclose(presentLog_);
    if (gl_) {
      SDL_GL_MakeCurrent(window_, gl_);
      if (texture_) glDeleteTextures(1, &texture_);
      SDL_GL_DeleteContext(gl_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (sdlUp_) SDL_Quit();
  }

  void attach(Platform& platform) override { platform_ = &platform; }

  // Opens SDL, the window and its GL context. On failure `error` says why; the destructor
  // releases whatever was opened.
  bool open(std::string& error) {
    if (const char* log = std::getenv("GORV_PRESENT_LOG"); log && *log) {
      presentLog_ = std::fopen(log, "a");
      if (!presentLog_) std::fprintf(stderr, "gorv: cannot open the present log %s\n", log);
    }
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
#if defined(__unix__) && !defined(__APPLE__)
    // GLEW loads OpenGL through GLX here, so only an X display can work (a Wayland desktop
    // offers one too). Asking for X alone also keeps the other drivers' probing quiet on a
    // machine without any display. A non-empty SDL_VIDEODRIVER in the environment still wins.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || !*driver) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = SDL_GetError();
#if defined(__unix__) && !defined(__APPLE__)
      const char* display = std::getenv("DISPLAY");
      if (!display || !*display) error += " (no display: DISPLAY is not set)";
#endif
      return false;
    }
    sdlUp_ = true;
    // A compatibility context: the fixed pipeline draws one textured quad, all that is needed.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("Gorv", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screenW_, screenH_,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = SDL_GetError();
      return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
      error = SDL_GetError();
      return false;
    }
    glewExperimental = GL_TRUE;
    GLenum glew = glewInit();
    if (glew != GLEW_OK) {
      error = glew == GLEW_ERROR_NO_GLX_DISPLAY
                  ? std::string("OpenGL through GLX is not available on this display")
                  : std::string("OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
      return false;
    }
    // The engine paces its own frames; a swap that waited for the display would slow it.
    SDL_GL_SetSwapInterval(0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    SDL_StartTextInput();
    readRefreshPeriod();
    draw("redraw");
    return true;
  }

  // ---- Window ----

  void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, utf8ForWindow(title).c_str()); }

  void setIcon(const gfx::Image& icon) override {
    if (!wellFormed(icon)) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<gfx::Pixel*>(icon.pixels.data()), icon.width,
                                                        icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }

  void setVisible(bool visible) override {
    if (visible) {
      SDL_ShowWindow(window_);
      draw("redraw");
    } else {
      SDL_HideWindow(window_);
    }
  }

  void setScreenSize(int width, int height) override {
    if (width <= 0 || height <= 0) return;
    screenW_ = width;
    screenH_ = height;
    if (!fullscreen_) sizeWindow();
  }

  void setFullscreen(bool on) override {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen_ = on;
    if (!on) sizeWindow();
    readRefreshPeriod();
    draw("redraw");
  }

  // A windowed game shows its screen at the largest whole scale that leaves a margin on the
  // desktop: a 320x180 game in a 320x180 window would be a stamp on a modern display, and whole
  // scales keep every pixel square and sharp. GORV_WINDOW_SCALE fixes the scale (tests use 1).
  void sizeWindow() {
    int scale = 1;
    const char* forced = std::getenv("GORV_WINDOW_SCALE");
    if (forced && *forced) {
      scale = std::clamp(std::atoi(forced), 1, 16);
    } else {
      SDL_Rect usable;
      int display = SDL_GetWindowDisplayIndex(window_);
      if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) == 0) {
        scale = std::max(1, std::min(usable.w * 9 / 10 / screenW_, usable.h * 9 / 10 / screenH_));
      }
    }
    SDL_SetWindowSize(window_, screenW_ * scale, screenH_ * scale);
  }

  bool fullscreen() const override { return fullscreen_; }
  void allowFullscreenShortcut(bool allow) override { shortcutAllowed_ = allow; }
  void showPointer(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  // Explicit presenting holds automatic presenting until the engine switches it on again:
  // the engine presents its frames itself from now on.
  void present(const gfx::Image& screen) override {
    upload(screen);
    draw("frame");
    lastShown_ = &screen;
    auto_.hold();
  }

  void setAutoPresent(const gfx::Image* screen) override {
    // Switched on with the image that was presented last: the window shows it as it stands.
    auto_.enable(screen, screen && screen == lastShown_, lastPresent_, now());
  }

  // ---- Events ----

  void pump() override {
    auto_.engineRan();
    look();
  }

  bool keyHeld(int code) override {
    pump();
    SDL_Keycode key = desktop::keyForEngineCode(code);
    if (key == SDLK_UNKNOWN) return false;
    SDL_Scancode sc = SDL_GetScancodeFromKey(key);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return sc != SDL_SCANCODE_UNKNOWN && int(sc) < count && state[sc];
  }

  std::string nextKey() override {
    pump();
    return keys_.take();
  }

  void clearKeys() override {
    pump();
    keys_.clear();
  }

  MouseEvent nextMouse() override {
    pump();
    if (mouse_.empty()) return {};
    MouseEvent m = mouse_.front();
    mouse_.pop_front();
    return m;
  }

  void mousePosition(int& x, int& y) override {
    pump();
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    toImage(wx, wy, x, y);
  }

  bool takeCloseRequest() override {
    pump();  // a close that came before this first ask still ends the process at once
    asked_ = true;
    bool pending = closeRequested_;
    closeRequested_ = false;
    return pending;
  }

  // ---- Time ----

  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  // Waits for window events until the end, waking early only for a due automatic present.
  // SDL's wait counts whole milliseconds: the part of a millisecond that is left is slept
  // without looking at the window (the next look reads it).
  void sleep(double seconds) override {
    auto_.engineRan();
    const double start = now();
    // A NaN waits for nothing, like 0: one look at the window. A sleep lengthened to the
    // shortest rest needs no exact end: it waits whole milliseconds, in one wake-up.
    const bool rest = seconds > 0 && start + seconds < lastRest_ + SHORTEST_REST;
    const double until = rest ? lastRest_ + SHORTEST_REST : seconds > 0 ? start + seconds : start;
    for (;;) {
      look();
      const double t = now();
      if (t >= until) break;
      const double wake = std::min({until, auto_.nextCheck(), t + LONGEST_WAIT});
      const double span = wake - t;
      const int ms = int(rest && wake == until ? std::ceil(span * 1000) : span * 1000);
      if (ms >= 1) {
        SDL_Event e;
        const int got = SDL_WaitEventTimeout(&e, ms);
        lastRead_ = now();
        if (got) {
          handle(e);
          takeEvents();
        }
      } else if (span > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(span));
      }
    }
    if (seconds > 0) lastRest_ = now();
  }

  LocalTime localTime() override {
    using namespace std::chrono;
    auto t = system_clock::now();
    auto sinceEpoch = t.time_since_epoch();
    auto whole = duration_cast<seconds>(sinceEpoch);
    if (whole > sinceEpoch) whole -= seconds(1);
    double frac = duration<double>(sinceEpoch - whole).count();
    std::time_t tt = std::time_t(whole.count());
    std::tm tm{};
    localtime_r(&tt, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = std::min(tm.tm_sec, 59);  // a leap second reads as the last second of the minute
    lt.secondsSinceMidnight = lt.hour * 3600.0 + lt.minute * 60.0 + lt.second + frac;
    return lt;
  }

  // ---- Console window: standard output ----

  void consoleEnable(bool on) override { consoleOn_ = on; }

  void consoleTitle(const std::string& title) override {
    // A terminal shows it as its title; a pipe or a file gets nothing.
    if (!isatty(STDOUT_FILENO)) return;
    std::string clean;
    for (char c : title)
      if (static_cast<unsigned char>(c) >= 32 && c != 127) clean += c;
    std::fprintf(stdout, "\x1b]0;%s\x07", clean.c_str());
    std::fflush(stdout);
  }

  void consoleWrite(const std::string& line) override {
    if (!consoleOn_) return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  void openSound(sound::Sound& sound) override { sound.openDevice(); }

  [[noreturn]] void exitNow(int code) override {
    ending_ = true;
    std::fflush(stdout);
    std::fflush(stderr);
    throw ProgramEnd{code};
  }

 private:
  // A look at the window: its events when they were last read long enough ago, then the
  // window's own work, a redraw after an expose or a due automatic present.
  void look() {
    const double t = now();
    if (t - lastRead_ >= READ_INTERVAL) {
      SDL_PumpEvents();
      lastRead_ = t;
      takeEvents();
    }
    if (auto_.check(now())) {
      const gfx::Image& img = *auto_.image();
      upload(img);
      draw("auto");
      lastShown_ = &img;
    } else if (needRedraw_) {
      draw("redraw");
    }
  }

  // The events SDL has queued, without reading the window system again for each.
  void takeEvents() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
  }

  // The refresh period of the display the window is on paces automatic presenting.
  void readRefreshPeriod() {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    bool known = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0;
    auto_.setPeriod(known ? 1.0 / mode.refresh_rate : 0);
  }

  static bool wellFormed(const gfx::Image& img) {
    return img.width > 0 && img.height > 0 &&
           img.pixels.size() >= size_t(img.width) * size_t(img.height);
  }

  void upload(const gfx::Image& img) {
    if (!wellFormed(img)) {
      imageW_ = imageH_ = 0;
      return;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (img.width != texW_ || img.height != texH_) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, img.width, img.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   img.pixels.data());
      texW_ = img.width;
      texH_ = img.height;
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      img.pixels.data());
    }
    imageW_ = img.width;
    imageH_ = img.height;
  }

  // Draws the last uploaded image into the window: black bars around the largest square-pixel
  // fit, nearest filtering at whole-number scales (crisp pixels), smoothed otherwise. `kind`
  // is the present log's word for why.
  void draw(const char* kind) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (imageW_ > 0 && dw > 0 && dh > 0) {
      View v = desktop::fitImage(imageW_, imageH_, dw, dh);
      glViewport(v.x, dh - v.y - v.h, v.w, v.h);
      glBindTexture(GL_TEXTURE_2D, texture_);
      GLint filter = v.exact ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glEnable(GL_TEXTURE_2D);
      glColor4f(1, 1, 1, 1);
      glBegin(GL_QUADS);  // the image's top row at the top of the viewport
      glTexCoord2f(0, 0);
      glVertex2f(-1, 1);
      glTexCoord2f(1, 0);
      glVertex2f(1, 1);
      glTexCoord2f(1, 1);
      glVertex2f(1, -1);
      glTexCoord2f(0, 1);
      glVertex2f(-1, -1);
      glEnd();
      glDisable(GL_TEXTURE_2D);
    }
    lastPresent_ = now();
    needRedraw_ = false;
    const double handedOver = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    SDL_GL_SwapWindow(window_);
    // Written once the swap is done, so a test that reads the line may look at the window.
    if (presentLog_) {
      unsigned long long paced = platform_ ? platform_->pacer.calls() : 0;
      std::fprintf(presentLog_, "%.6f %s %llu %dx%d\n", handedOver, kind, paced, dw, dh);
      std::fflush(presentLog_);
    }
  }

  // A window point (SDL's window coordinates) to the screen-image pixel under it.
  void toImage(int wx, int wy, int& ix, int& iy) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    int iw = imageW_ > 0 ? imageW_ : screenW_;
    int ih = imageW_ > 0 ? imageH_ : screenH_;
    double ox = ww > 0 ? double(wx) * dw / ww : wx;
    double oy = wh > 0 ? double(wy) * dh / wh : wy;
    desktop::outputToImage(desktop::fitImage(iw, ih, dw, dh), iw, ih, ox, oy, ix, iy);
  }

  void pushMouse(int wx, int wy, int wheel) {
    MouseEvent m;
    m.any = true;
    toImage(wx, wy, m.x, m.y);
    m.buttons = buttons_;
    m.wheel = wheel;
    if (mouse_.size() >= MAX_MOUSE_EVENTS) mouse_.pop_front();  // the newest matter most
    mouse_.push_back(m);
  }

  void closeRequest() {
    if (asked_) {
      closeRequested_ = true;
    } else if (!ending_) {
      exitNow(0);
    }
  }

  static int buttonBit(Uint8 button) {
    switch (button) {
      case SDL_BUTTON_LEFT: return 1;
      case SDL_BUTTON_RIGHT: return 2;
      case SDL_BUTTON_MIDDLE: return 4;
      default: return 0;
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequest();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          closeRequest();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_RESIZED) {
          needRedraw_ = true;
        }
#if SDL_VERSION_ATLEAST(2, 0, 18)
        if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) readRefreshPeriod();
#endif
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode key = e.key.keysym.sym;
        bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
        if (enter && (e.key.keysym.mod & KMOD_ALT) && shortcutAllowed_) {
          if (!e.key.repeat) setFullscreen(!fullscreen_);
          break;
        }
        // Printable keys arrive as SDL_TEXTINPUT (which follows the keyboard layout and
        // shift); the keys that type nothing are entered here. Auto-repeat sends KEYDOWN
        // again, so a held key repeats in the buffer as it would on a keyboard.
        std::string entry = desktop::bufferEntryForKey(key);
        if (!entry.empty()) keys_.push(std::move(entry));
        break;
      }
      case SDL_TEXTINPUT:
        for (char c : desktop::latin1FromUtf8(e.text.text)) keys_.push(std::string(1, c));
        break;
      case SDL_MOUSEMOTION:
        pushMouse(e.motion.x, e.motion.y, 0);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          buttons_ |= buttonBit(e.button.button);
        } else {
          buttons_ &= ~buttonBit(e.button.button);
        }
        pushMouse(e.button.x, e.button.y, 0);
        break;
      case SDL_MOUSEWHEEL: {
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (y == 0) break;
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        pushMouse(wx, wy, -y);  // SDL counts away from the user as positive
        break;
      }
      default:
        break;
    }
  }

  std::chrono::steady_clock::time_point start_;
  bool sdlUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  GLuint texture_ = 0;
  int texW_ = 0, texH_ = 0;                    // the texture's allocated size
  int imageW_ = 0, imageH_ = 0;                // the image last presented; 0: none yet
  int screenW_ = DEFAULT_SCREEN_WIDTH, screenH_ = DEFAULT_SCREEN_HEIGHT;  // windowed size
  bool fullscreen_ = false;
  bool shortcutAllowed_ = true;
  bool consoleOn_ = false;
  bool asked_ = false;            // the close request was asked for at least once
  bool closeRequested_ = false;
  bool ending_ = false;           // exitNow has run: a further close must not throw again
  bool needRedraw_ = false;
  desktop::AutoPresenter auto_;
  const gfx::Image* lastShown_ = nullptr;  // the image last presented; compared, never read
  double lastPresent_ = -1;                // when anything was last drawn into the window
  double lastRead_ = -1;                   // when the window system's events were last read
  double lastRest_ = -1;                   // when the last sleep ended
  Platform* platform_ = nullptr;
  FILE* presentLog_ = nullptr;
  KeyQueue keys_{MAX_KEYS};
  std::deque<MouseEvent> mouse_;
  int buttons_ = 0;
};

}  // namespace

std::unique_ptr<Device> makeDesktopDevice(Failures& failures) {
  (void)failures;  // opening the window either works or ends the run; nothing to resume after
  auto device = std::make_unique<DesktopDevice>();
  std::string error;
  if (!device->open(error)) {
    device.reset();
    std::fprintf(stderr, "gorv: cannot open a window: %s\n", error.empty() ? "unknown reason" : error.c_str());
    std::fflush(stderr);
    std::exit(1);
  }
  return device;
}

}  // namespace gorv
