// The frame renderer: the layers by the main player's feet line, the sprite of every state of
// the main player and of the characters, the background frame of the second, what the map
// leaves uncovered and the requested clear, the whole-pixel origin, what an animation hides,
// the overlays, a failed image, and no allocation in a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "engine_allocations.h"
#include "engine_loop_harness.h"
#include "game/draw.h"

// Counts the allocations of this thread while `counting` is set (the frame test below); every
// other allocation of the test program passes straight through. Every form of the global new
// and delete is replaced, so that no allocation made by one of them (the library's own, or the
// sanitizer's) is ever released by the other: all of them allocate with malloc or
// aligned_alloc and release with free.
namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

[[gnu::noinline]] void* allocate(std::size_t size, std::size_t alignment) noexcept {
  if (counting) ++allocations;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc takes only a whole number of alignments.
  if (size > SIZE_MAX - alignment) return nullptr;
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

constexpr std::size_t kPlain = alignof(std::max_align_t);
}  // namespace

// Not inlined, so the compiler does not pair an inlined malloc or free with the other side.
[[gnu::noinline]] void* operator new(std::size_t n) { return allocateOrThrow(n, kPlain); }
[[gnu::noinline]] void* operator new[](std::size_t n) { return allocateOrThrow(n, kPlain); }
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a) { return allocateOrThrow(n, std::size_t(a)); }
[[gnu::noinline]] void* operator new[](std::size_t n, std::align_val_t a) { return allocateOrThrow(n, std::size_t(a)); }
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, std::size_t(a));
}
[[gnu::noinline]] void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, std::size_t(a));
}
[[gnu::noinline]] void operator delete(void* p) noexcept { release(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { release(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { release(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace gorv::test {

void startCountingAllocations() {
  allocations = 0;
  counting = true;
}
long stopCountingAllocations() {
  counting = false;
  return allocations;
}

namespace {

using WS = WorldState;
using WT = WorldTables;

// The main player as the harness leaves it: standing, facing down, MPIDLE 0, so its idle
// frame of an even second (MPFI2).
constexpr gfx::Pixel PLAYER = mainColour(13);

bool odd(float t) { return std::fmod(std::floor(double(t)), 2.0) != 0; }

class DrawTest : public WorldScreenTest {
 protected:
  // The main player's sprite at the centre of its box.
  gfx::Pixel player() { return pixel(160, 90); }
};

// Behind the main player when the entry's vertical middle lies more than its step above the
// feet line (screen y 102), in front otherwise, equality included. With the origin at y -50,
// an entry 10 high whose top is at screen y has its middle at y + 5. Where the entry overlaps
// the main player's sprite, the pixel at (160, 100) shows which of the two is on top.
TEST_F(DrawTest, ObjectsAndCharactersGoBehindOrInFrontOfTheMainPlayerByTheFeetLine) {
  struct Case {
    int y, step;
    int layer;
  };
  const Case cases[] = {
      {96, 0, 1},   // middle 101: one pixel above the feet line
      {97, 0, 2},   // middle 102: on it
      {98, 0, 2},   //
      {92, 4, 1},   // middle 97 is more than 4 above 102
      {93, 4, 2},   // exactly 4 above
      {100, -10, 1},  // a negative step: behind although its middle is below the line
      {107, -10, 2},  // ... until the middle is that far below it
      {20, 0, 1},     // far above, not overlapping
  };
  for (bool isCharacter : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(isCharacter ? "character" : "object") + " at y " + std::to_string(c.y) +
                   ", step " + std::to_string(c.step));
      world();
      if (isCharacter) character(1, "Moss", 152, c.y, 16, 10, c.step);
      else object(1, "crate", 152, c.y, 16, 10, c.step);
      DRAWFRAME(e());
      const int16_t layer = isCharacter ? e().tables.PLAYERLAYER.get(e(), 1) : e().tables.OBJECTL.get(e(), 1);
      EXPECT_EQ(layer, c.layer);
      const gfx::Pixel entry = isCharacter ? characterColour(1, 13) : objectColour(1, false);
      const gfx::Pixel atOverlap = pixel(160, 100);
      const bool overlaps = c.y <= 100 && c.y + 10 > 100;
      if (overlaps) EXPECT_EQ(atOverlap, c.layer == 1 ? PLAYER : entry);
      else EXPECT_EQ(atOverlap, PLAYER);
    }
  }
}

// Within a layer all objects come first, then all characters, each in entry order; layer 1
// lies under the main player and layer 2 over it.
TEST_F(DrawTest, WithinALayerObjectsComeFirstThenCharactersInEntryOrder) {
  world();
  // In front: an object, a character over it, and a second object that the character still
  // covers because characters come after all objects.
  object(1, "crate", 140, 98, 40, 10);
  character(1, "Moss", 150, 98, 20, 10);
  object(2, "barrel", 165, 98, 10, 10);
  // Behind: the same, far above the feet line.
  object(3, "crate", 20, 20, 40, 10);
  character(2, "Tamsin", 30, 20, 20, 10);
  object(4, "barrel", 45, 20, 10, 10);
  DRAWFRAME(e());
  EXPECT_EQ(pixel(145, 100), objectColour(1, false));
  EXPECT_EQ(pixel(160, 100), characterColour(1, 13));  // over the main player
  EXPECT_EQ(pixel(166, 100), characterColour(1, 13));  // over object 2
  EXPECT_EQ(pixel(172, 100), objectColour(2, false));  // object 2 past the character
  EXPECT_EQ(pixel(160, 90), PLAYER);                   // above the front entries
  EXPECT_EQ(pixel(46, 25), characterColour(2, 13));
  EXPECT_EQ(pixel(52, 25), objectColour(4, false));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(e().tables.OBJECTL.get(e(), i), i <= 2 ? 2 : 1) << i;
}

// The main player's sprite for every state and facing (up, down, right, left). Standing, the
// standing sprite until the whole seconds of CTIME reach MPIDLE, then the idle pair by the
// parity of CTIME; walking, foot 1 shows the "R" frame. Anything else draws nothing.
TEST_F(DrawTest, TheMainPlayerShowsTheSpriteOfItsState) {
  using S = float WS::*;
  struct Case {
    const char* what;
    float walking, foot, idle, ctime;
    std::array<S, 4> sprite;  // nullptr: nothing drawn
  };
  const std::array<S, 4> none = {nullptr, nullptr, nullptr, nullptr};
  const Case cases[] = {
      {"standing before its idle second", 0, 1, 10, 9.9f, {&WS::MPB, &WS::MPF, &WS::MPR, &WS::MPL}},
      {"idle from that second, even", 0, 1, 10, 10, {&WS::MPBI2, &WS::MPFI2, &WS::MPRI2, &WS::MPLI2}},
      {"idle, odd", 0, 2, 10, 11.5f, {&WS::MPBI1, &WS::MPFI1, &WS::MPRI1, &WS::MPLI1}},
      {"idle from the start (MPIDLE 0)", 0, 1, 0, 0.25f, {&WS::MPBI2, &WS::MPFI2, &WS::MPRI2, &WS::MPLI2}},
      {"walking, foot 1", 1, 1, 99, 3, {&WS::MPBR, &WS::MPFR, &WS::MPRR, &WS::MPLR}},
      {"walking, foot 2", 1, 2, 0, 3, {&WS::MPBL, &WS::MPFL, &WS::MPRL, &WS::MPLL}},
      {"walking, foot 0", 1, 0, 0, 3, none},
      {"walking 2", 2, 1, 0, 3, none},
  };
  for (const Case& c : cases) {
    for (int facing = 0; facing <= 5; ++facing) {
      SCOPED_TRACE(std::string(c.what) + ", facing " + std::to_string(facing));
      world();
      Engine& g = e();
      g.world.MPWALKING = c.walking;
      g.world.MPFOOT = c.foot;
      g.world.MPIDLE = c.idle;
      g.clock.CTIME = c.ctime;
      g.world.DIRECTION = float(facing);
      DRAWFRAME(g);
      const bool drawn = facing >= 1 && facing <= 4 && c.sprite[0] != nullptr;
      if (!drawn) {
        EXPECT_EQ(player(), odd(c.ctime) ? MAP_A : MAP_B);
        continue;
      }
      const S want = c.sprite[size_t(facing - 1)];
      EXPECT_EQ(player(), gfx::Pixel(e().p.images.peek(int(g.world.*want))->pixels[0]));
      EXPECT_EQ(g.world.MPPOSX, 152);  // drawn at its place, unmoved
      EXPECT_EQ(mainSprite(pixel(152, 78)), mainSprite(player()));
      EXPECT_EQ(pixel(151, 78), odd(c.ctime) ? MAP_A : MAP_B);
    }
  }
}

// A standing character always shows its idle pair, by the parity of CTIME plus its own phase;
// a walking one shows foot 1 as its "L" frame, the opposite phase to the main player's.
TEST_F(DrawTest, ACharacterShowsTheSpriteOfItsState) {
  using S = I16Table WT::*;
  struct Case {
    const char* what;
    int16_t walking, foot;
    float offset, ctime;
    std::array<S, 4> sprite;
  };
  const std::array<S, 4> none = {nullptr, nullptr, nullptr, nullptr};
  const Case cases[] = {
      {"standing, odd with its phase", 0, 1, 0.5f, 0.6f, {&WT::PLAYERBI1, &WT::PLAYERFI1, &WT::PLAYERRI1, &WT::PLAYERLI1}},
      {"standing, even with its phase", 0, 2, 0.5f, 1.6f, {&WT::PLAYERBI2, &WT::PLAYERFI2, &WT::PLAYERRI2, &WT::PLAYERLI2}},
      {"walking, foot 1", 1, 1, 0, 0, {&WT::PLAYERBL, &WT::PLAYERFL, &WT::PLAYERRL, &WT::PLAYERLL}},
      {"walking, foot 2", 1, 2, 0, 0, {&WT::PLAYERBR, &WT::PLAYERFR, &WT::PLAYERRR, &WT::PLAYERLR}},
      {"walking, foot 3", 1, 3, 0, 0, none},
      {"walking -1", -1, 1, 0, 0, none},
  };
  for (const Case& c : cases) {
    for (int16_t facing = 0; facing <= 5; ++facing) {
      SCOPED_TRACE(std::string(c.what) + ", facing " + std::to_string(facing));
      world();
      Engine& g = e();
      character(2, "Moss", 40, 20);
      g.tables.PLAYERWALKING.set(g, 2, c.walking);
      g.tables.PFOOT.set(g, 2, c.foot);
      g.tables.PLAYEROFFSET.set(g, 2, c.offset);
      g.tables.PLAYERD.set(g, 2, facing);
      g.clock.CTIME = c.ctime;
      DRAWFRAME(g);
      const gfx::Pixel at = pixel(48, 30);
      const bool drawn = facing >= 1 && facing <= 4 && c.sprite[0] != nullptr;
      if (!drawn) {
        EXPECT_EQ(characterSprite(2, at), -1);
        continue;
      }
      const int handle = (g.tables.*c.sprite[size_t(facing - 1)]).get(g, 2);
      EXPECT_EQ(at, e().p.images.peek(handle)->pixels[0]);
    }
  }
}

// The two background frames change once a second by the parity of CTIME plus the map's phase,
// stretched over MAPX + 1 by MAPY + 1 pixels from the origin. What the map does not cover keeps
// the earlier frame's pixels until a clear is asked for, which the frame logs with the count.
TEST_F(DrawTest, TheBackgroundAlternatesAndLeavesTheRestUntilAClearIsRequested) {
  world();
  Engine& g = e();
  g.world.POSX = -200;  // the map's last column at x 200, its last row at y 50
  g.world.POSY = -250;
  g.world.DIRECTION = 0;  // no main player in the way
  g.world.MAPANIOFFSET = 0.5f;
  const gfx::Pixel earlier = gfx::rgba(200, 0, 0, 255);
  paint(earlier);

  struct Frame {
    float ctime;
    gfx::Pixel map;
  };
  for (const Frame& f : {Frame{0.4f, MAP_B}, Frame{0.6f, MAP_A}, Frame{1.49f, MAP_A}, Frame{1.5f, MAP_B}}) {
    SCOPED_TRACE(f.ctime);
    g.clock.CTIME = f.ctime;
    DRAWFRAME(g);
    EXPECT_EQ(pixel(0, 0), f.map);
    EXPECT_EQ(pixel(200, 50), f.map);
    EXPECT_EQ(pixel(201, 10), earlier);
    EXPECT_EQ(pixel(10, 51), earlier);
  }
  EXPECT_EQ(g.world.MAPLOC2X, 200);
  EXPECT_EQ(g.world.MAPLOC2Y, 50);
  EXPECT_TRUE(events().empty());

  g.loop.CLEARSCREEN = 1;
  g.clock.FRAMES = 1234;
  DRAWFRAME(g);
  EXPECT_EQ(g.loop.CLEARSCREEN, 0);
  EXPECT_EQ(pixel(201, 10), BLACK);  // the screen's background colour
  EXPECT_EQ(pixel(10, 10), MAP_B);
  EXPECT_EQ(events(), std::vector<std::string>{ev("SCREEN CLEARED!", "FRAMES:", number(1234))});
}

// The origin is floored to whole pixels at every frame before anything uses it: steps of less
// than a pixel toward larger offsets never move the map, toward smaller ones by whole pixels.
TEST_F(DrawTest, TheOriginIsFlooredToWholePixelsBeforeItIsUsed) {
  world();
  Engine& g = e();
  g.world.DIRECTION = 0;
  struct Case {
    float x, y, wantX, wantY;
  };
  for (const Case& c : {Case{-100.7f, -49.2f, -101, -50}, Case{-100.2f, -50.9f, -101, -51}, Case{3.99f, 0.5f, 3, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    g.world.POSX = c.x;
    g.world.POSY = c.y;
    paint(BLACK);
    DRAWFRAME(g);
    EXPECT_EQ(g.world.POSX, c.wantX);
    EXPECT_EQ(g.world.POSY, c.wantY);
    EXPECT_EQ(g.world.MAPLOC1X, c.wantX);
    EXPECT_EQ(g.world.MAPLOC1Y, c.wantY);
    EXPECT_EQ(g.world.MAPLOC2X, 400 + c.wantX);
    EXPECT_EQ(g.world.MAPLOC2Y, 300 + c.wantY);
    if (c.wantX > 0) {
      EXPECT_EQ(pixel(int(c.wantX) - 1, 100), BLACK);
      EXPECT_EQ(pixel(int(c.wantX), 100), MAP_B);
    }
  }
  // The layers use the floored origin.
  g.world.POSY = -49.5f;
  object(1, "crate", 152, 97, 16, 10, 0);
  // Behind when 90 - 5 + 12 - POSY > y: 147 > 146.75 with POSY floored to -50, not 146.5.
  g.tables.OBJECTY.set(g, 1, 146.75);
  DRAWFRAME(g);
  EXPECT_EQ(g.tables.OBJECTL.get(g, 1), 1);
}

// While an animation plays on an object, every object of that name is hidden; on "mainplayer",
// the main player. Invisible collision boxes are sorted into the layers but never drawn.
TEST_F(DrawTest, AnimatedAndInvisibleEntriesAreNotDrawnButStillSorted) {
  world();
  Engine& g = e();
  object(1, "lamp", 20, 20);
  object(2, "well", 60, 20);
  object(3, "lamp", 100, 20);
  object(4, "[COLLISIONONLY]", 140, 20);
  character(1, "lamp", 20, 120);
  g.anim.ANISPRITE = "lamp";
  DRAWFRAME(g);
  EXPECT_EQ(pixel(25, 25), MAP_B);
  EXPECT_EQ(pixel(65, 25), objectColour(2, false));
  EXPECT_EQ(pixel(105, 25), MAP_B);
  EXPECT_EQ(pixel(145, 25), MAP_B);
  EXPECT_EQ(g.tables.OBJECTL.get(g, 4), 1);
  EXPECT_EQ(player(), PLAYER);
  // A character of that name is hidden too.
  EXPECT_EQ(pixel(25, 125), MAP_B);

  g.anim.ANISPRITE = "mainplayer";
  DRAWFRAME(g);
  EXPECT_EQ(player(), MAP_B);
  EXPECT_EQ(pixel(25, 25), objectColour(1, false));
  EXPECT_EQ(characterSprite(1, pixel(25, 125)), 13);
}

// The overlays lie over the world: the script image while a script runs, stretched from (0, 0)
// to (SCRIPTIMAGERESX, SCRIPTIMAGERESY) both included. Each frame is presented once, unless the
// animation player draws its own frames.
TEST_F(DrawTest, TheScriptImageLiesOverTheWorldAndTheFrameIsPresentedUnlessAnAnimationPresents) {
  world();
  Engine& g = e();
  const gfx::Pixel mark = gfx::rgba(255, 255, 0, 255);
  g.display.SCRIPTIMAGE = float(solid(2, 2, mark));
  g.meta.SCRIPTIMAGERESX = 160;
  g.meta.SCRIPTIMAGERESY = 90;
  window->presents.clear();
  DRAWFRAME(g);
  EXPECT_EQ(pixel(160, 90), PLAYER);
  ASSERT_EQ(window->presents.size(), 1u);

  g.script.SCRIPTRUN = 1;
  DRAWFRAME(g);
  EXPECT_EQ(pixel(160, 90), mark);  // over the main player
  EXPECT_EQ(pixel(161, 90), PLAYER);
  EXPECT_EQ(pixel(160, 91), PLAYER);
  EXPECT_EQ(window->presents.size(), 2u);

  g.anim.EFFECTANI = 1;
  DRAWFRAME(g);
  EXPECT_EQ(window->presents.size(), 2u);
  EXPECT_TRUE(events().empty());
}

// A handle that is not a live image is refused by the platform (error 258, logged where it
// struck) and the frame goes on with the next draw.
TEST_F(DrawTest, AFailedImageIsReportedAndTheRestOfTheFrameIsDrawn) {
  world();
  Engine& g = e();
  object(1, "crate", 20, 20);
  object(2, "barrel", 60, 20);
  character(1, "Moss", 100, 20);
  character(2, "Tamsin", 140, 20);
  g.world.MAPB = -1;
  g.tables.OBJECTB.set(g, 1, -1);
  g.tables.PLAYERFI2.set(g, 1, 0);
  g.world.MPFI2 = 32000;
  paint(BLACK);
  const int location = g.p.fail.location;
  DRAWFRAME(g);
  EXPECT_EQ(events(), (std::vector<std::string>{err(258, 7301, "INVALID HANDLE"), err(258, 7401, "INVALID HANDLE"),
                                                err(258, 7402, "INVALID HANDLE"), err(258, 7501, "INVALID HANDLE")}));
  EXPECT_EQ(pixel(65, 25), objectColour(2, false));
  EXPECT_EQ(characterSprite(2, pixel(145, 25)), 13);
  EXPECT_EQ(window->presents.size(), 1u);
  EXPECT_EQ(g.p.fail.location, location);  // the caller's location is back
}

// The counter sees every form of new, plain and over-aligned, single and array, throwing and
// not, and each allocation goes back through the matching delete (the sanitizer build checks
// the pairs).
TEST(CountingAllocator, CountsEveryFormOfNew) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  // Each pointer escapes, so that no optimiser removes a new with its delete.
  static void* volatile seen;
  auto keep = [](auto* p) {
    seen = p;
    return p;
  };
  counting = true;
  allocations = 0;
  delete keep(new int(1));
  delete[] keep(new int[3]);
  delete keep(new (std::nothrow) int(2));
  delete[] keep(new (std::nothrow) int[3]);
  Wide* wide = keep(new Wide);
  const bool aligned = reinterpret_cast<std::uintptr_t>(wide) % 64 == 0;
  delete wide;
  delete[] keep(new Wide[2]);
  delete keep(new (std::nothrow) Wide);
  delete[] keep(new (std::nothrow) Wide[2]);
  ::operator delete(keep(::operator new(8, std::nothrow)), std::nothrow);
  ::operator delete(keep(::operator new(8, std::align_val_t(32), std::nothrow)), std::align_val_t(32), std::nothrow);
  counting = false;
  EXPECT_TRUE(aligned);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(allocations, 10);
}

// Nothing is allocated to draw a frame (its only allocation is the log line of a requested
// clear).
TEST_F(DrawTest, AFrameAllocatesNothing) {
  world();
  Engine& g = e();
  for (int i = 1; i <= kObjects; ++i) object(i, i == 3 ? "[COLLISIONONLY]" : "crate", 20.0 * i, 30.0 + 12 * i);
  for (int i = 1; i <= kCharacters; ++i) character(i, "Moss", 30.0 * i, 100);
  g.tables.PLAYERWALKING.set(g, 2, 1);
  g.anim.ANISPRITE = "crate-animated";
  g.script.SCRIPTRUN = 1;
  g.display.SCRIPTIMAGE = float(solid(8, 8, gfx::rgba(1, 2, 3, 128)));
  g.meta.SCRIPTIMAGERESX = 16;
  g.meta.SCRIPTIMAGERESY = 16;
  DRAWFRAME(g);
  counting = true;
  allocations = 0;
  for (int frame = 0; frame < 120; ++frame) {
    g.clock.CTIME = float(frame) / 60;
    g.world.POSX -= 0.5f;
    DRAWFRAME(g);
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(events().empty());
}

// Nor to draw any map effect over it (the rain and storm drops included).
TEST_F(DrawTest, AFrameWithAMapEffectAllocatesNothing) {
  world();
  Engine& g = e();
  g.sw.DISABLEFADE = 0;
  g.display.TORCHEFFECT = float(solid(4, 4, gfx::rgba(0, 0, 0, 200)));
  for (float effect = 1; effect <= 9; ++effect) {
    g.world.MAPEFFECT = effect;
    DRAWFRAME(g);
    counting = true;
    allocations = 0;
    for (int frame = 0; frame < 30; ++frame) {
      g.clock.CTIME = 100 + float(frame) / 60;  // before any flash a storm schedules
      DRAWFRAME(g);
    }
    counting = false;
    EXPECT_EQ(allocations, 0) << "effect " << effect;
  }
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace gorv::test
