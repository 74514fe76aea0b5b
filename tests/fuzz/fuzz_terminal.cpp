// Fuzzes the terminal's directory and text files through the terminal screen and its viewer.
//
// Input layout: one byte of switches (bit 0 speedrun mode, bit 1 the images missing, bits 2-3
// the start cell), then up to four parts split at the byte 0x1E: the directory file
// terminals/t/t.ddf, the text file terminals/t/f.ddf, the directory file terminals/u/u.ddf and
// the keys, one per byte (0 up, 1 down, 2 left, 3 right, 4 space, any other byte a key the
// terminal drops). When the keys run out the device ends the program, as a close would.
// Every failure must be recoverable, and a visit that ends must leave the terminal closed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/tables.h"
#include "fuzz_support.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"
#include "terminal/terminal.h"
#include "../unit/forwarding_device.h"
#include "../unit/world_capacities.h"

namespace {

using namespace gorv;
using fuzz::check;
using fuzz::put;

// Serves the input's keys; once they are spent, ends the program.
class KeyFeed : public test::ForwardingDevice {
 public:
  explicit KeyFeed(headless::Options o) : ForwardingDevice(std::move(o)) {}
  std::string keys;
  size_t next = 0;
  std::string nextKey() override {
    if (next >= keys.size()) throw ProgramEnd{0};
    switch (uint8_t(keys[next++])) {
      case 0: return std::string("\0H", 2);
      case 1: return std::string("\0P", 2);
      case 2: return std::string("\0K", 2);
      case 3: return std::string("\0M", 2);
      case 4: return " ";
      default: return "q";
    }
  }
  void clearKeys() override {}
};

constexpr gfx::Pixel kImage = gfx::rgba(40, 160, 80, 255);

constexpr const char* kImages[] = {"tani1", "tani2", "tani3", "tani4", "file", "dir", "nodata",
                                   "app", "selectn", "selectd", "selectf", "sysok", "sysbusy", "syserr"};

std::unique_ptr<Platform> makePlatform(KeyFeed*& feed) {
  auto device = std::make_unique<KeyFeed>(fuzz::fuzzOptions());
  feed = device.get();
  return std::make_unique<Platform>(std::move(device));
}

// The platform first: it makes its program folder the working folder, which the work folder
// then replaces.
struct Harness {
  Harness() : p(makePlatform(feed)), dir("terminal", {"terminals/t", "terminals/u", "terminals/img", "scripts/m1", "sfx"}) {
    p->newScreen(64, 36);
    for (const char* name : kImages) fuzz::png(std::string("terminals/img/") + name + ".png", kImage);
    put("scripts/m1/app.gsx", "terminal u\r\nifholding hook\r\n");
    put("sfx/sfxfiles.ddf", "move\r\nselect\r\nterminalon\r\nterminaloff\r\n");
  }
  KeyFeed* feed = nullptr;
  std::unique_ptr<Platform> p;
  fuzz::WorkFolder dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const fuzz::SwitchedParts<4> input(data, size);
  const unsigned choice = input.choice;
  input.putFiles({"terminals/t/t.ddf", "terminals/t/f.ddf", "terminals/u/u.ddf"});
  h.feed->keys.assign(input.count > 3 ? input.part[3] : std::string_view());
  h.feed->next = 0;

  Engine e(*h.p);
  fuzz::RecoverableFailures failures(*h.p);
  Metadata& m = e.meta;
  m.SCRIPTLOC = "scripts/";
  m.SFXLOC = "sfx/";
  m.TLOC = (choice & 2) ? "terminals/none/" : "terminals/img/";
  m.RESX = 64;
  m.RESY = 36;
  m.HERTZ = 60;
  m.TOS = "FUZZ";
  m.TDELAY = 0.01f;
  m.TANIDELAY = 0.01f;
  m.TERMINALCOL1 = 4;
  m.TERMINALCOL2 = 24;
  m.TERMINALCOL3 = 44;
  m.TERMINALROW1 = 8;
  m.TERMINALROW2 = 24;
  m.STPOSX = (choice & 4) ? 24 : 4;
  m.STPOSY = (choice & 8) ? 24 : 8;
  m.LETTERMINALCOLOURG = m.LETTERMINALCOLOURA = m.BGTERMINALCOLOURA = 255;
  e.sw.SPEEDRUN = float(choice & 1);
  e.sw.DISABLEFADE = 1;  // the fades are not under test here
  e.settings.SOUNDMODE = 2;
  test::allocateWorld(e, {.sfxs = 4});
  e.world.MAPDIR = "m1/";
  LOADTERMINALITEMS(e);

  // The cells name files of this folder; the text file of every text cell is f.
  e.terminal.RUNTERMINAL = "t";
  e.script.terminalRequested = true;
  e.script.TERMINALHOLD = "hook";
  bool ended = false;
  try {
    OPENTERMINAL(e);
    ended = true;
  } catch (const ProgramEnd&) {
  }
  if (ended) {
    check(!e.script.terminalRequested);
    check(e.terminal.TERMINALDIR == 0);
    check(e.terminal.TERMINALDIVERT == 0);
  }
  // A text file read as a viewer would read it, whatever the directory named.
  h.feed->keys = std::string(1, '\x04');
  h.feed->next = 0;
  e.terminal.RUNTERMINAL = "t";
  e.terminal.TSELECT = "f";
  try {
    SHOWTERMINALFILE(e);
    check(e.terminal.TSELECT.empty());
  } catch (const ProgramEnd&) {
  }
  UNLOADTERMINALITEMS(e);
  return 0;
}
