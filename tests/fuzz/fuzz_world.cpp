// Fuzzes the map, object and character model files through the world's loaders and unloaders.
//
// Input layout: one byte choosing the capacities (objects 0 to 3, characters 0 to 2, triggers 0
// to 2), then up to three parts split at the byte 0x1E: maps/m1/map1.ddf, the object definition
// objects/o/o.ddf and the model players/p/p.ddf (the main player's and any character's named
// "p"). A part that is not there leaves its file missing. The main player and map 1 load as at
// start-up, the world then changes to map 2 (which has no file, so map 1's values come back),
// and the shutdown's unloads follow. Every failure must be recoverable, and every image the
// loaders took must be freed at the end.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/tables.h"
#include "fuzz_support.h"
#include "platform/gfx/image.h"
#include "world/map.h"
#include "world/players.h"

namespace {

using namespace gorv;
using fuzz::check;

constexpr gfx::Pixel kPicture = gfx::rgba(40, 80, 120, 255);

// A few images exist, so that loads succeed and frees have something to free.
struct Harness : fuzz::Harness {
  Harness() : fuzz::Harness("world", {"maps/m1", "maps/m2"}) {
    fuzz::png("maps/m1/map1a.png", kPicture);
    fuzz::png("objects/o/oa.png", kPicture);
    fuzz::png("objects/o/ob.png", kPicture);
    fuzz::png("players/p/p-f.png", kPicture);
    fuzz::png("players/p/p-face2.png", kPicture);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const fuzz::SwitchedParts<3> input(data, size);
  const unsigned choice = input.choice;
  input.putFiles({"maps/m1/map1.ddf", "objects/o/o.ddf", "players/p/p.ddf"});

  Engine e(h.p);
  fuzz::RecoverableFailures failures(h.p);
  Metadata& m = e.meta;
  m.MLOC = "maps/";
  m.OLOC = "objects/";
  m.PLOC = "players/";
  m.TOTALOBJECTS = float(choice % 4);
  m.TOTALPLAYERS = float(choice / 4 % 3);
  m.TOTALTRIGGERS = float(choice / 12 % 3);
  m.RESX = 320;
  m.RESY = 180;
  m.ENABLEOBJECTOFFSETS = m.ENABLEPLAYEROFFSETS = m.ENABLEMAPOFFSETS = 1;
  m.COLLISIONSTEP = 3;
  e.settings.SOUNDMODE = 1;  // the music is not under test here
  ALLOCATEWORLDARRAYS(e);

  // The start-up: the main player, then map 1.
  e.boot.SETUPBOOT = 1;
  e.world.MPLAYERMODEL = "p";
  LOADMAINPLAYER(e);
  e.world.MAPNO = 1;
  LOADMAP(e);

  // A change to a map without a file, as a script would make it.
  e.boot.SETUPBOOT = 0;
  e.world.OLDMAPNO = 1;
  e.world.OLDMAPNAME = e.world.MAPNAME;
  e.world.MAPNO = 2;
  LOADMAP(e);

  // The shutdown's unloads.
  e.quit.USERQUIT = 1;
  UNLOADMAPPLAYERS(e);
  UNLOADMAPOBJECTS(e);
  UNLOADMAP(e);
  UNLOADMAINPLAYER(e);

  // Nothing the loaders took is still held.
  fuzz::checkWorldImagesFreed(h.p, e);
  return 0;
}
