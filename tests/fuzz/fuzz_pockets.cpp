// Fuzzes the pocket list and the item files through the catalogue's load and unload, the give,
// take and mark-gone of items, and the currency's changes with their animations.
//
// Input layout: one byte choosing the capacity (TOTALPOCKETS -1 to 6) and whether the changes
// animate, then up to three parts split at the byte 0x1E: pockets/pocketfiles.ddf, the item
// file pockets/a/a.ddf and pockets/currency/currency.ddf. A part that is not there leaves its
// file missing. The keys given and taken are "a", "currency", a key that is not listed, and the
// first and last keys the list holds (whatever bytes they are). Every failure must be
// recoverable, and after the unload no picture the catalogue took may still be held.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/tables.h"
#include "fuzz_support.h"
#include "../unit/world_capacities.h"
#include "platform/files/textfile.h"
#include "platform/gfx/image.h"
#include "pockets/pockets.h"

namespace {

using namespace gorv;
using fuzz::check;
using fuzz::put;

constexpr gfx::Pixel kPicture = gfx::rgba(200, 180, 40, 255);

struct Harness : fuzz::Harness {
  Harness() : fuzz::Harness("pockets", {"pockets", "sfx", "outside"}) {
    fuzz::png("pockets/a/a.png", kPicture);
    fuzz::png("pockets/currency/currency.png", kPicture);
    put(dir / "outside.ddf", "outside\r\nmust not be read\r\n");
  }
};

// The first and the last key of the list, as the engine reads them.
void listEnds(Platform& p, std::string& first, std::string& last) {
  files::Reader list(p.fail);
  if (!list.open("pockets/pocketfiles.ddf") || list.eof()) return;
  list.read(first);
  last = first;
  for (int n = 0; n < 64 && !list.eof(); ++n) list.read(last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const fuzz::SwitchedParts<3> input(data, size);
  const unsigned choice = input.choice;
  input.putFiles({"pockets/pocketfiles.ddf", "pockets/a/a.ddf", "pockets/currency/currency.ddf"});

  Engine e(h.p);
  fuzz::RecoverableFailures failures(h.p);
  Metadata& m = e.meta;
  m.POCKETLOC = "pockets/";
  m.SFXLOC = "sfx/";
  test::allocateWorld(e, {.pockets = float(int(choice % 8) - 1)});

  // Short animations over the fuzzers' small screen, without dims.
  const bool animate = (choice & 8) != 0;
  m.RESX = 64;
  m.RESY = 36;
  m.POCKETHUDANISPEED = 100000;
  m.POCKETHUDRESX = 40;
  m.POCKETHUDRESY = 3;
  m.POCKETSPRITEX = 4;
  m.POCKETSPRITEY = 1;
  m.POCKETSPRITERESX = 2;
  m.POCKETSPRITERESY = 2;
  e.sw.DISABLEFADE = 1;
  e.settings.SOUNDMODE = 1;  // the sounds are not under test here
  e.display.POCKETHUD = float(h.p.images.create(2, 2, gfx::rgba(90, 60, 20, 255)));

  e.boot.SETUPBOOT = 1;
  LOADPOCKETITEMS(e);
  e.boot.SETUPBOOT = 0;
  check(e.script.POCKETNOS >= 0 && e.script.POCKETNOS <= 7);

  std::string first, last;
  listEnds(h.p, first, last);
  PocketState& pockets = e.pockets;
  for (const std::string& key : {std::string("a"), std::string("currency"), std::string("zz"), first, last}) {
    pockets.SILENTGIVE = pockets.SILENTTAKE = animate ? 0 : 1;
    pockets.GIVEITEM = key;
    GIVEPOCKETITEM(e);
    pockets.TAKEITEM = key;
    TAKEPOCKETITEM(e);
    MARKPOCKETITEMGONE(e);
    check(pockets.lookupPosition == 0);
  }
  pockets.SILENTGIVE = pockets.SILENTTAKE = animate ? 0 : 1;
  pockets.CURRENCYCHANGE = 3;
  ADDCURRENCY(e);
  pockets.CURRENCYCHANGE = 5;
  REMOVECURRENCY(e);
  check(pockets.CURRENCY == 0);
  for (int16_t state : e.tables.POCKETITEM.entries()) check(state >= 0 && state <= 2);

  // The shutdown's unload: every picture the catalogue took is freed.
  UNLOADPOCKETITEMS(e);
  for (int16_t handle : e.tables.POCKETSPRITE.entries()) check(handle < 1 || !h.p.images.live(handle));
  // A key that could leave the pocket folder opens no file, so its entry keeps its empty name.
  for (int i = 0; i <= e.tables.POCKETSHORT.last(); ++i) {
    const std::string& key = e.tables.POCKETSHORT.entries()[size_t(i)];
    const bool leaves =
        key == "." || key == ".." || key.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
    if (leaves) check(e.tables.POCKETNAME.entries()[size_t(i)].empty());
  }
  h.p.images.free(int(e.display.POCKETHUD));
  return 0;
}
