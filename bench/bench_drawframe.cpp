// One frame of the demo's busiest scene (map 1: its 961 x 553 background, 47 objects of which
// 35 are drawn, two characters and the main player), at several screen sizes, four ways:
//
//   DrawFrame         the engine's DRAWFRAME: layers, sprites, blending, presenting (a no-op on
//                     the headless device)
//   SdlSoftware       the same draw list on SDL2's software surfaces: the background with
//                     SDL_BlitScaled, every sprite with SDL_BlitSurface, alpha blending on
//   SdlSoftwareRle    the same with SDL_RLEACCEL on the background and every sprite (SDL's
//                     fastest software path for sprites with clear margins)
//   Memcpy            the floor: the same bytes copied row by row with memcpy, no blending
//
// Each takes the screen's width and height and a map: 0 the demo's map as it is, 1 a map that
// covers the screen (the demo's background enlarged once, before timing, to the screen's size
// plus one pixel, and drawn at its own size), 2 the demo's background stretched by
// every draw over the screen, 3 the demo's map with its background shrunk to one clear pixel
// (the sprites alone).
//
// The scene is the real one: the demo's engine metadata, main player and map 1, loaded by the
// engine's own loaders on a copy of the demo, with the screen set to the bench's size and the
// map origin put where the screen shows the most objects (at the origin for maps 1 and 2).
// Before timing, each SDL frame is compared with the engine's, pixel by pixel, so both draw the
// same list (counter mismatch_px: pixels with a channel more than 2 apart, as the two blend
// with different rounding).
//
// DrawFrame's label is a hash of the pixels of its frame from a black screen, so two builds
// can be checked to draw the same pixels to the last bit.
//
// The engine's frame must allocate nothing: every operator new during its timed frames is
// counted (counter allocs_per_frame) and a non-zero count fails the benchmark.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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
  Scene(int width, int height, int map) {
    root_ = fs::temp_directory_path() / ("gorv-bench-draw-" + std::to_string(::getpid()) + "-" + std::to_string(width) +
                                         "-" + std::to_string(map));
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
    e.world.MPLAYERMODEL = defaultModel();
    e.world.MAPNO = 1;
    e.world.DIRECTION = 2;
    gorv::LOADMAINPLAYER(e);
    gorv::LOADMAP(e);
    e.boot.SETUPBOOT = 0;
    e.clock.CTIME = 0.25f;
    if (map == 1 || map == 2) {
      coverScreen(map == 1);
    } else {
      busiestOrigin();
      if (map == 3) spritesOnly();
    }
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
  const gorv::gfx::Image& image(int handle) const { return *engine_->p.images.peek(handle); }
  const DrawList& list() const { return list_; }
  int loadFailures() const { return loadFailures_; }
  int visible() const { return visible_; }

 private:
  // How many objects and characters lie on the screen (whole or in part) with the map origin
  // at (x, y).
  int visibleAt(double x, double y) {
    gorv::Engine& e = *engine_;
    const double resx = e.meta.RESX, resy = e.meta.RESY;
    int n = 0;
    const auto count = [&](double ex, double ey, double w, double h) {
      const double sx = ex + x, sy = ey + y;
      n += sx + w > 0 && sx < resx && sy + h > 0 && sy < resy;
    };
    for (int i = 1; i <= int(e.world.MAPOBJECTNO); ++i)
      if (e.tables.OBJECTNAME.get(e, i) != "[COLLISIONONLY]")
        count(e.tables.OBJECTX.get(e, i), e.tables.OBJECTY.get(e, i), e.tables.OBJECTRESX.get(e, i),
              e.tables.OBJECTRESY.get(e, i));
    for (int i = 1; i <= int(e.world.MAPPLAYERNO); ++i)
      count(e.tables.PLAYERX.get(e, i), e.tables.PLAYERY.get(e, i), e.tables.PLAYERRESX.get(e, i),
            e.tables.PLAYERRESY.get(e, i));
    return n;
  }

  // The map origin, within what the collision pass allows, at which the most objects and
  // characters lie on the screen.
  void busiestOrigin() {
    gorv::Engine& e = *engine_;
    const double resx = e.meta.RESX, resy = e.meta.RESY, mpx = e.world.MPX, mpy = e.world.MPY;
    const double left = resx / 2 - mpx / 2, right = resx / 2 + mpx / 2;
    const double top = resy / 2 - mpy / 2, feet = resy / 2 + mpy / 2;
    const double minX = right - e.world.MAPX, minY = feet - e.world.MAPY;
    int best = -1;
    for (double x = std::floor(minX); x <= left; x += 4) {
      for (double y = std::floor(minY); y <= top; y += 4) {
        const int n = visibleAt(x, y);
        if (n > best) {
          best = n;
          e.world.POSX = float(x);
          e.world.POSY = float(y);
        }
      }
    }
    visible_ = best;
  }

  // A map as large as the screen, at the origin: its background covers every pixel (both
  // corners included, it is one pixel wider and taller than the screen). Enlarged, the demo's
  // frames are made once at that size; otherwise every draw stretches them.
  void coverScreen(bool enlarged) {
    gorv::Engine& e = *engine_;
    gorv::WorldState& world = e.world;
    world.MAPX = e.meta.RESX;
    world.MAPY = e.meta.RESY;
    if (enlarged) {
      for (float* frame : {&world.MAPA, &world.MAPB}) {
        gorv::gfx::Image big;
        big.width = int(world.MAPX) + 1;
        big.height = int(world.MAPY) + 1;
        big.pixels.assign(size_t(big.width) * size_t(big.height), 0);
        gorv::gfx::blitScaled(big, image(int(*frame)), 0, 0, big.width - 1, big.height - 1);
        *frame = float(e.p.images.adopt(std::move(big)));
      }
    }
    e.world.POSX = e.world.POSY = 0;
    visible_ = visibleAt(0, 0);
  }

  // The map's background shrunk to one clear pixel: the frame is the sprites alone, the part
  // in which blitters differ most (every one copies an opaque background row by row).
  void spritesOnly() {
    gorv::Engine& e = *engine_;
    gorv::gfx::Image none;
    none.width = none.height = 1;
    none.pixels.assign(1, 0);
    e.world.MAPA = e.world.MAPB = float(e.p.images.adopt(std::move(none)));
    e.world.MAPX = e.world.MAPY = 0;
  }

  // The frame's draws, in the renderer's order, from the layers one frame leaves in the tables.
  void buildList() {
    gorv::Engine& e = *engine_;
    gorv::DRAWFRAME(e);
    const auto odd = [](double t) { return std::fmod(std::floor(t), 2.0) != 0; };
    const float ctime = e.clock.CTIME;
    const gorv::WorldState& world = e.world;
    const int px = int(e.world.POSX), py = int(e.world.POSY);
    list_.push_back({int(odd(ctime + world.MAPANIOFFSET) ? world.MAPA : world.MAPB), px, py, true,
                     int(world.MAPX) + px, int(world.MAPY) + py});
    for (int16_t layer : {1, 2}) {
      for (int i = 1; i <= int(world.MAPOBJECTNO); ++i) {
        if (e.tables.OBJECTL.get(e, i) != layer || e.tables.OBJECTNAME.get(e, i) == "[COLLISIONONLY]") continue;
        const int image = odd(ctime + e.tables.OBJECTOFFSET.get(e, i)) ? e.tables.OBJECTA.get(e, i) : e.tables.OBJECTB.get(e, i);
        list_.push_back({image, int(e.tables.OBJECTX.get(e, i)) + px, int(e.tables.OBJECTY.get(e, i)) + py, false, 0, 0});
      }
      for (int i = 1; i <= int(world.MAPPLAYERNO); ++i) {
        if (e.tables.PLAYERLAYER.get(e, i) != layer) continue;
        // Standing: the idle pair of its facing (up, down, right, left).
        using T = gorv::I16Table gorv::WorldTables::*;
        static const T idle1[] = {&gorv::WorldTables::PLAYERBI1, &gorv::WorldTables::PLAYERFI1,
                                  &gorv::WorldTables::PLAYERRI1, &gorv::WorldTables::PLAYERLI1};
        static const T idle2[] = {&gorv::WorldTables::PLAYERBI2, &gorv::WorldTables::PLAYERFI2,
                                  &gorv::WorldTables::PLAYERRI2, &gorv::WorldTables::PLAYERLI2};
        const int facing = e.tables.PLAYERD.get(e, i) - 1;
        if (facing < 0 || facing > 3) continue;
        const T table = odd(ctime + e.tables.PLAYEROFFSET.get(e, i)) ? idle1[facing] : idle2[facing];
        const int image = (e.tables.*table).get(e, i);
        list_.push_back({image, int(e.tables.PLAYERX.get(e, i)) + px, int(e.tables.PLAYERY.get(e, i)) + py, false, 0, 0});
      }
      if (layer == 1)
        list_.push_back(
            {int(odd(ctime) ? world.MPFI1 : world.MPFI2), int(world.MPPOSX), int(world.MPPOSY), false, 0, 0});
    }
  }

  fs::path root_;
  std::unique_ptr<gorv::Platform> platform_;
  std::unique_ptr<gorv::Engine> engine_;
  DrawList list_;
  int loadFailures_ = 0;
  int visible_ = 0;
};

Scene& scene(const benchmark::State& state) {
  static std::map<int64_t, std::unique_ptr<Scene>> scenes;
  const int width = int(state.range(0)), height = int(state.range(1)), map = int(state.range(2));
  auto& s = scenes[(int64_t(width) * 100000 + height) * 10 + map];
  if (!s) s = std::make_unique<Scene>(width, height, map);
  return *s;
}

// The same images and screen as SDL software surfaces, each with its own copy of the pixels
// (an RLE-accelerated surface gives its pixels over to SDL).
class SdlScene {
 public:
  SdlScene(Scene& scene, bool rle) : scene_(scene) {
    gorv::gfx::Image& screen = scene.screen();
    screenPixels_ = screen.pixels;  // its own copy, so the two frames can be compared
    screen_ = SDL_CreateRGBSurfaceWithFormatFrom(screenPixels_.data(), screen.width, screen.height, 32,
                                                 screen.width * 4, SDL_PIXELFORMAT_ARGB8888);
    for (const Draw& d : scene.list()) {
      if (surfaces_.count(d.image)) continue;
      const gorv::gfx::Image& image = scene.image(d.image);
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
      for (int y = 0; y < image.height; ++y)
        std::memcpy(static_cast<char*>(s->pixels) + size_t(y) * size_t(s->pitch), image.row(y), size_t(image.width) * 4);
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      if (rle) SDL_SetSurfaceRLE(s, 1);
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

// The spans of a frame onto `target`. A stretched draw copies from a copy of its image made at
// the rectangle's size (kept in `stretched`), so the floor writes every pixel the draw writes.
std::vector<Span> spans(Scene& scene, std::vector<gorv::gfx::Pixel>& target, std::vector<gorv::gfx::Image>& stretched) {
  const gorv::gfx::Image& screen = scene.screen();
  std::vector<Span> out;
  stretched.reserve(scene.list().size());
  for (const Draw& d : scene.list()) {
    const gorv::gfx::Image* image = &scene.image(d.image);
    const int w = d.scaled ? d.x2 - d.x + 1 : image->width, h = d.scaled ? d.y2 - d.y + 1 : image->height;
    if (w != image->width || h != image->height) {
      gorv::gfx::Image copy;
      copy.width = w;
      copy.height = h;
      copy.pixels.assign(size_t(w) * size_t(h), 0);
      gorv::gfx::blitScaled(copy, *image, 0, 0, w - 1, h - 1);
      stretched.push_back(std::move(copy));
      image = &stretched.back();
    }
    const int x0 = std::max(d.x, 0), x1 = std::min(d.x + w, screen.width);
    const int y0 = std::max(d.y, 0), y1 = std::min(d.y + h, screen.height);
    for (int y = y0; y < y1 && x0 < x1; ++y)
      out.push_back({target.data() + size_t(y) * size_t(screen.width) + size_t(x0), image->row(y - d.y) + (x0 - d.x),
                     size_t(x1 - x0) * 4});
  }
  return out;
}

void DrawFrame(benchmark::State& state) {
  Scene& s = scene(state);
  if (s.loadFailures() != 0) {
    state.SkipWithError("the demo did not load cleanly");
    return;
  }
  gorv::Engine& e = s.engine();
  const int failures = e.p.fail.count;
  // The frame from a black screen, named by a hash of its pixels (FNV-1a): two builds that
  // draw the same pixels show the same label.
  std::fill(s.screen().pixels.begin(), s.screen().pixels.end(), gorv::gfx::rgba(0, 0, 0, 255));
  gorv::DRAWFRAME(e);
  uint32_t hash = 2166136261u;
  for (gorv::gfx::Pixel p : s.screen().pixels)
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((p >> shift) & 255)) * 16777619u;
  char label[32];
  std::snprintf(label, sizeof label, "pixels %08x", unsigned(hash));
  state.SetLabel(label);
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

// The frame drawn by SDL, compared with the engine's from the same black screen, then timed.
void sdlFrames(benchmark::State& state, bool rle) {
  Scene& s = scene(state);
  SdlScene sdl(s, rle);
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

void SdlSoftware(benchmark::State& state) { sdlFrames(state, false); }
void SdlSoftwareRle(benchmark::State& state) { sdlFrames(state, true); }

void Memcpy(benchmark::State& state) {
  Scene& s = scene(state);
  std::vector<gorv::gfx::Pixel> target(s.screen().pixels.size());
  std::vector<gorv::gfx::Image> stretched;
  const std::vector<Span> list = spans(s, target, stretched);
  double bytes = 0;
  for (const Span& sp : list) bytes += double(sp.bytes);
  for (auto _ : state) {
    for (const Span& sp : list) std::memcpy(sp.dst, sp.src, sp.bytes);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = bytes / 4;
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Screen width, height and map (0 the demo's, 1 enlarged to cover the screen, 2 stretched over
// it, 3 the sprites alone).
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "map"})->Unit(benchmark::kMicrosecond);
  for (const auto& args : std::vector<std::vector<int64_t>>{
           {640, 480, 0}, {1280, 720, 0}, {2560, 1440, 0}, {2560, 1440, 1}, {2560, 1440, 2}, {1280, 720, 3}})
    b->Args(args);
}

}  // namespace

BENCHMARK(DrawFrame)->Apply(sizes);
BENCHMARK(SdlSoftware)->Apply(sizes);
BENCHMARK(SdlSoftwareRle)->Apply(sizes);
BENCHMARK(Memcpy)->Apply(sizes);
