// Fuzzes the animation file through the animation player.
//
// Input layout: one byte choosing the frame tables' capacity (1 to 4), the sprite the animation
// plays on (the main player, a character and an object both named "moss", nobody, or an empty
// name) and whether the file exists at all; the rest is animations/a/a.ddf. Frames 1 and 2 have
// images, 3 and 4 do not. Every failure must be recoverable, the player must end with its
// request cleared and the world drawn and presented again, and every frame image it loaded must
// be freed.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/tables.h"
#include "display/animation.h"
#include "fuzz_support.h"
#include "../unit/world_capacities.h"
#include "platform/gfx/image.h"

namespace {

using namespace gorv;
using fuzz::check;

constexpr gfx::Pixel kFrame = gfx::rgba(200, 120, 40, 255);

struct Harness : fuzz::Harness {
  Harness() : fuzz::Harness("display", {"animations/a"}) {
    fuzz::png("animations/a/frame1.png", kFrame);
    fuzz::png("animations/a/frame2.png", kFrame);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const unsigned choice = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool present = choice / 20 % 4 != 0;
  fuzz::put("animations/a/a.ddf", file, present);

  Engine e(h.p);
  fuzz::RecoverableFailures failures(h.p);
  Metadata& m = e.meta;
  m.ALOC = "animations/";
  m.RESX = 64;
  m.RESY = 36;
  m.HERTZ = 0;  // no pacing: the holds' frames cost no waiting
  e.settings.SOUNDMODE = 1;
  e.script.SCRIPTRUN = 1;
  test::allocateWorld(e, {.frames = float(1 + choice % 4)});
  e.tables.PLAYERNAME.set(e, 1, "moss");
  e.tables.OBJECTNAME.set(e, 1, "moss");
  e.world.MAPPLAYERNO = e.world.MAPOBJECTNO = 1;

  static const char* const kSprites[] = {"mainplayer", "moss", "nobody", "", "moss"};
  e.anim.ANIFILE = "a";
  e.anim.ANISPRITE = kSprites[choice / 4 % 5];
  PLAYANIMATION(e);

  check(e.anim.ANISPRITE.empty());
  check(e.anim.ANIFRAMES == 0);
  check(e.anim.EFFECTANI == 0);
  check(e.anim.frameNo == 0 && e.anim.frameEnd == 0);
  check(present ? e.anim.ANIFILE == "a" : e.anim.ANIFILE.empty());
  for (int16_t handle : e.tables.ANIFRAME.entries()) check(handle < 1 || !h.p.images.live(handle));
  return 0;
}
