// One frame of the demo's busiest scene (map 1: its 961 x 553 background, 47 objects of which
// 35 are drawn, two characters and the main player), at two screen sizes, three ways:
//
//   DrawFrame/WxH     the engine's DRAWFRAME: layers, sprites, blending, presenting (a no-op on
//                     the headless device)
//   SdlSoftware/WxH   the same draw list on SDL2's software surfaces: the background with
//                     SDL_BlitScaled, every sprite with SDL_BlitSurface, alpha blending on
//   Memcpy/WxH        the floor: the same bytes copied row by row with memcpy, no blending
//
// The scene is the real one: the demo's engine metadata, main player and map 1, loaded by the
// engine's own loaders on a copy of the demo, with the screen set to the bench's size and the
// map origin put where the screen shows the most objects. Before timing, the SDL frame is
// compared with the engine's, pixel by pixel, so both draw the same list (counter mismatch_px:
// pixels with a channel more than 2 apart, as the two blend with different rounding).
//
// The engine's frame must allocate nothing: every operator new during its timed frames is
// counted (counter allocs_per_frame) and a non-zero count fails the benchmark.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "display/display.h"
#include "game/draw.h"
#include "game/loop.h"
#include "platform/gfx/image.h"
#include "platform/platform.h"
#include "world/map.h"
#include "world/players.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// Not inlined, so the compiler does not pair an inlined malloc or free with the other side.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace fs = std::filesystem;

namespace {

// One draw of the frame: an image onto the screen, unscaled at (x, y) or stretched over the
// rectangle from (x, y) to (x2, y2), both corners included.
struct Draw {
  int image;
  int x, y;
  bool scaled;
  int x2, y2;
};

using DrawList = std::vector<Draw>;

// The demo loaded at one screen size, with the frame's draw list.
class Scene {
 public:
  Scene(int width, int height) {
    root_ = fs::temp_directory_path() / ("gorv-bench-draw-" + std::to_string(::getpid()) + "-" + std::to_string(width));
    fs::remove_all(root_);
    fs::copy(GORV_SOURCE_DIR "/demo", root_, fs::copy_options::recursive);
    ::setenv("GORV_PLATFORM", "headless", 1);
    ::setenv("GORV_HOME", root_.c_str(), 1);
    ::unsetenv("GORV_INPUT");
    ::unsetenv("GORV_AUDIO_OUT");
    platform_ = std::make_unique<gorv::Platform>();
    engine_ = std::make_unique<gorv::Engine>(*platform_);
    gorv::Engine& e = *engine_;

    gorv::LOADMETADATA(e);
    e.meta.CONSOLELOGGING = 0;
    e.meta.RESX = float(width);
    e.meta.RESY = float(height);
    gorv::ALLOCATEWORLDARRAYS(e);
    e.p.newScreen(width, height);
    e.settings.SOUNDMODE = 1;  // no music
    e.boot.SETUPBOOT = 1;      // no fades
    e.save.MPLAYERMODEL = defaultModel();
    e.save.MAPNO = 1;
    e.save.DIRECTION = 2;
    gorv::LOADMAINPLAYER(e);
    gorv::LOADMAP(e);
    e.boot.SETUPBOOT = 0;
    e.clock.CTIME = 0.25f;
    busiestOrigin();
    loadFailures_ = e.p.fail.count;
    buildList();
  }
  ~Scene() {
    engine_.reset();
    platform_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  gorv::Engine& engine() { return *engine_; }
  // The main player's model as the demo's new game names it: the default save's last line,
  // in double quotes.
  std::string defaultModel() const {
    std::ifstream save(root_ / "save" / "defaultsave.ddf");
    std::string line, last;
    while (std::getline(save, line))
      if (line.find('"') != std::string::npos) last = line;
    const size_t open = last.find('"'), close = last.rfind('"');
    return open < close ? last.substr(open + 1, close - open - 1) : "";
  }
  gorv::gfx::Image& screen() { return *engine_->p.images.get(engine_->p.screen()); }
  const DrawList& list() const { return list_; }
  int loadFailures() const { return loadFailures_; }
  int visible() const { return visible_; }

 private:
  // The map origin, within what the collision pass allows, at which the most objects and
  // characters lie on the screen (whole or in part).
  void busiestOrigin() {
    gorv::Engine& e = *engine_;
    const double resx = e.meta.RESX, resy = e.meta.RESY, mpx = e.scene.MPX, mpy = e.scene.MPY;
    const double left = resx / 2 - mpx / 2, right = resx / 2 + mpx / 2;
    const double top = resy / 2 - mpy / 2, feet = resy / 2 + mpy / 2;
    const double minX = right - e.scene.MAPX, minY = feet - e.scene.MAPY;
    int best = -1;
    for (double x = std::floor(minX); x <= left; x += 4) {
      for (double y = std::floor(minY); y <= top; y += 4) {
        int n = 0;
        const auto count = [&](double ex, double ey, double w, double h) {
          const double sx = ex + x, sy = ey + y;
          n += sx + w > 0 && sx < resx && sy + h > 0 && sy < resy;
        };
        for (int i = 1; i <= int(e.scene.MAPOBJECTNO); ++i)
          if (e.world.OBJECTNAME.get(e, i) != "[COLLISIONONLY]")
            count(e.world.OBJECTX.get(e, i), e.world.OBJECTY.get(e, i), e.world.OBJECTRESX.get(e, i),
                  e.world.OBJECTRESY.get(e, i));
        for (int i = 1; i <= int(e.scene.MAPPLAYERNO); ++i)
          count(e.world.PLAYERX.get(e, i), e.world.PLAYERY.get(e, i), e.world.PLAYERRESX.get(e, i),
                e.world.PLAYERRESY.get(e, i));
        if (n > best) {
          best = n;
          e.save.POSX = float(x);
          e.save.POSY = float(y);
        }
      }
    }
    visible_ = best;
  }

  // The frame's draws, in the renderer's order, from the layers one frame leaves in the tables.
  void buildList() {
    gorv::Engine& e = *engine_;
    gorv::DRAWFRAME(e);
    const auto odd = [](double t) { return std::fmod(std::floor(t), 2.0) != 0; };
    const float ctime = e.clock.CTIME;
    const gorv::WorldState& m = e.scene;
    const int px = int(e.save.POSX), py = int(e.save.POSY);
    list_.push_back({int(odd(ctime + m.MAPANIOFFSET) ? m.MAPA : m.MAPB), px, py, true, int(m.MAPX) + px,
                     int(m.MAPY) + py});
    for (int16_t layer : {1, 2}) {
      for (int i = 1; i <= int(m.MAPOBJECTNO); ++i) {
        if (e.world.OBJECTL.get(e, i) != layer || e.world.OBJECTNAME.get(e, i) == "[COLLISIONONLY]") continue;
        const int image = odd(ctime + e.world.OBJECTOFFSET.get(e, i)) ? e.world.OBJECTA.get(e, i) : e.world.OBJECTB.get(e, i);
        list_.push_back({image, int(e.world.OBJECTX.get(e, i)) + px, int(e.world.OBJECTY.get(e, i)) + py, false, 0, 0});
      }
      for (int i = 1; i <= int(m.MAPPLAYERNO); ++i) {
        if (e.world.PLAYERLAYER.get(e, i) != layer) continue;
        // Standing: the idle pair of its facing (up, down, right, left).
        using T = gorv::I16Table gorv::WorldTables::*;
        static const T idle1[] = {&gorv::WorldTables::PLAYERBI1, &gorv::WorldTables::PLAYERFI1,
                                  &gorv::WorldTables::PLAYERRI1, &gorv::WorldTables::PLAYERLI1};
        static const T idle2[] = {&gorv::WorldTables::PLAYERBI2, &gorv::WorldTables::PLAYERFI2,
                                  &gorv::WorldTables::PLAYERRI2, &gorv::WorldTables::PLAYERLI2};
        const int facing = e.world.PLAYERD.get(e, i) - 1;
        if (facing < 0 || facing > 3) continue;
        const T table = odd(ctime + e.world.PLAYEROFFSET.get(e, i)) ? idle1[facing] : idle2[facing];
        const int image = (e.world.*table).get(e, i);
        list_.push_back({image, int(e.world.PLAYERX.get(e, i)) + px, int(e.world.PLAYERY.get(e, i)) + py, false, 0, 0});
      }
      if (layer == 1) list_.push_back({int(odd(ctime) ? m.MPFI1 : m.MPFI2), int(m.MPPOSX), int(m.MPPOSY), false, 0, 0});
    }
  }

  fs::path root_;
  std::unique_ptr<gorv::Platform> platform_;
  std::unique_ptr<gorv::Engine> engine_;
  DrawList list_;
  int loadFailures_ = 0;
  int visible_ = 0;
};

Scene& scene(int width, int height) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[width * 10000 + height];
  if (!s) s = std::make_unique<Scene>(width, height);
  return *s;
}

// The same images and screen as SDL software surfaces (sharing the engine's pixels).
class SdlScene {
 public:
  explicit SdlScene(Scene& scene) : scene_(scene) {
    gorv::Engine& e = scene.engine();
    gorv::gfx::Image& screen = scene.screen();
    screenPixels_ = screen.pixels;  // its own copy, so the two frames can be compared
    screen_ = wrap(screenPixels_.data(), screen.width, screen.height);
    for (const Draw& d : scene.list()) {
      if (surfaces_.count(d.image)) continue;
      gorv::gfx::Image* image = e.p.images.get(d.image);
      SDL_Surface* s = wrap(image->pixels.data(), image->width, image->height);
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      surfaces_[d.image] = s;
    }
  }
  ~SdlScene() {
    for (auto& [handle, s] : surfaces_) SDL_FreeSurface(s);
    SDL_FreeSurface(screen_);
  }

  void draw() {
    for (const Draw& d : scene_.list()) {
      SDL_Surface* s = surfaces_[d.image];
      if (d.scaled) {
        SDL_Rect r{d.x, d.y, d.x2 - d.x + 1, d.y2 - d.y + 1};
        SDL_BlitScaled(s, nullptr, screen_, &r);
      } else {
        SDL_Rect r{d.x, d.y, s->w, s->h};
        SDL_BlitSurface(s, nullptr, screen_, &r);
      }
    }
  }
  const std::vector<gorv::gfx::Pixel>& pixels() const { return screenPixels_; }
  void fill(gorv::gfx::Pixel p) { std::fill(screenPixels_.begin(), screenPixels_.end(), p); }

 private:
  static SDL_Surface* wrap(gorv::gfx::Pixel* pixels, int w, int h) {
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  }
  Scene& scene_;
  std::vector<gorv::gfx::Pixel> screenPixels_;
  SDL_Surface* screen_ = nullptr;
  std::map<int, SDL_Surface*> surfaces_;
};

// The bytes each draw writes, clipped to the screen: (destination row, source row, length).
struct Span {
  gorv::gfx::Pixel* dst;
  const gorv::gfx::Pixel* src;
  size_t bytes;
};

std::vector<Span> spans(Scene& scene, std::vector<gorv::gfx::Pixel>& target) {
  gorv::Engine& e = scene.engine();
  const gorv::gfx::Image& screen = scene.screen();
  std::vector<Span> out;
  for (const Draw& d : scene.list()) {
    const gorv::gfx::Image* image = e.p.images.get(d.image);
    const int w = d.scaled ? d.x2 - d.x + 1 : image->width, h = d.scaled ? d.y2 - d.y + 1 : image->height;
    const int x0 = std::max(d.x, 0), x1 = std::min(d.x + w, screen.width);
    const int y0 = std::max(d.y, 0), y1 = std::min(d.y + h, screen.height);
    for (int y = y0; y < y1 && x0 < x1; ++y) {
      // A stretched source has fewer pixels than its rectangle: copy from its nearest row.
      const int sy = std::min(y - d.y, image->height - 1), sx = std::min(x0 - d.x, image->width - 1);
      const size_t n = size_t(std::min(x1 - x0, image->width - sx));
      out.push_back({target.data() + size_t(y) * size_t(screen.width) + size_t(x0), image->row(sy) + sx, n * 4});
    }
  }
  return out;
}

double pixelsPerFrame(Scene& scene, std::vector<gorv::gfx::Pixel>& target) {
  double bytes = 0;
  for (const Span& s : spans(scene, target)) bytes += double(s.bytes);
  return bytes / 4;
}

void DrawFrame(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)), int(state.range(1)));
  if (s.loadFailures() != 0) {
    state.SkipWithError("the demo did not load cleanly");
    return;
  }
  gorv::Engine& e = s.engine();
  const int failures = e.p.fail.count;
  gorv::DRAWFRAME(e);
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    gorv::DRAWFRAME(e);
    benchmark::ClobberMemory();
  }
  counting = false;
  if (e.p.fail.count != failures) state.SkipWithError("a draw failed");
  if (allocations != 0) state.SkipWithError("the frame allocated");
  state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
  state.counters["draws"] = double(s.list().size());
  state.counters["sprites_on_screen"] = double(s.visible());
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void SdlSoftware(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)), int(state.range(1)));
  SdlScene sdl(s);
  // Both from the same black screen: the engine's frame and SDL's must match.
  gorv::Engine& e = s.engine();
  std::fill(s.screen().pixels.begin(), s.screen().pixels.end(), gorv::gfx::rgba(0, 0, 0, 255));
  sdl.fill(gorv::gfx::rgba(0, 0, 0, 255));
  gorv::DRAWFRAME(e);
  sdl.draw();
  long mismatch = 0;
  for (size_t i = 0; i < sdl.pixels().size(); ++i) {
    const gorv::gfx::Pixel a = sdl.pixels()[i], b = s.screen().pixels[i];
    for (int shift : {0, 8, 16}) {
      if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) {
        ++mismatch;
        break;
      }
    }
  }
  for (auto _ : state) {
    sdl.draw();
    benchmark::ClobberMemory();
  }
  state.counters["mismatch_px"] = double(mismatch);
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Memcpy(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)), int(state.range(1)));
  std::vector<gorv::gfx::Pixel> target(s.screen().pixels.size());
  const std::vector<Span> list = spans(s, target);
  for (auto _ : state) {
    for (const Span& sp : list) std::memcpy(sp.dst, sp.src, sp.bytes);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = pixelsPerFrame(s, target);
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(DrawFrame)->Args({640, 480})->Args({1280, 720})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlSoftware)->Args({640, 480})->Args({1280, 720})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Args({640, 480})->Args({1280, 720})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
