// Fuzzes the menu screen: arbitrary menu files shown and worked with arbitrary keys.
//
// Input layout, parts split at 0x1E: "menus/mainmenu.ddf", "menus/b.ddf" (for "menu b"),
// the keys (each byte one key: 0 down, 1 up, 2 space, anything else that character), and
// "menus/back.png" (a backdrop named "back"). A missing part is a missing file. When the keys
// run out, space is pressed; after a budget of key reads the run is ended as the program
// would end (ProgramEnd), since a menu whose commands never leave it runs on by design.
//
// The menu must never crash, raise only recoverable codes, and leave a menu it returned from
// with MAINMENU 0, MENU empty and its backdrop freed. "updategame" is spelled out of the
// files: the update check is not under test and would look for a program to run.
#include <cstdint>
#include <string>
#include <string_view>

#include "../unit/forwarding_device.h"
#include "core/engine.h"
#include "fuzz_support.h"
#include "menus/menu.h"

namespace {

using namespace gorv;
using fuzz::check;

// Serves the input's keys, then space; ends the run after `budget` reads.
class KeyDevice : public test::ForwardingDevice {
 public:
  explicit KeyDevice(headless::Options o) : ForwardingDevice(std::move(o)) {}
  std::string keys;
  size_t next = 0;
  int reads = 0;
  static constexpr int budget = 400;

  std::string nextKey() override {
    if (++reads > budget) throw ProgramEnd{0};
    if (next >= keys.size()) return " ";
    const char k = keys[next++];
    if (k == 0) return std::string("\0P", 2);
    if (k == 1) return std::string("\0H", 2);
    if (k == 2) return " ";
    return std::string(1, k);
  }
};

struct Harness {
  Harness() : p(makeDevice()), dir("menus", {"menus", "save", "data"}) { p.newScreen(64, 36); }
  std::unique_ptr<Device> makeDevice() {
    auto d = std::make_unique<KeyDevice>(fuzz::fuzzOptions());
    keys = d.get();
    return d;
  }
  KeyDevice* keys = nullptr;
  Platform p;
  fuzz::WorkFolder dir;
};

std::string spellOut(std::string_view part) {
  std::string s(part);
  for (size_t at; (at = s.find("updategame")) != std::string::npos;) s[at] = 'U';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  std::string_view parts[4];
  const int n = fuzz::splitParts({reinterpret_cast<const char*>(data), size}, parts, 4);
  fuzz::put("menus/mainmenu.ddf", spellOut(parts[0]), n > 0);
  fuzz::put("menus/b.ddf", spellOut(parts[1]), n > 1);
  fuzz::put("menus/back.png", parts[3], n > 3);
  fuzz::put("save/defaultsave.ddf", "1,0,2,0,0,2,2,.5,.5,0\r\n0\r\n0\r\n\"hero\"\r\n");
  h.keys->keys = n > 2 ? std::string(parts[2]) : std::string();
  h.keys->next = 0;
  h.keys->reads = 0;

  Engine e(h.p);
  Metadata& m = e.meta;
  m.MENULOC = "menus/";
  m.SLOC = "save/";
  m.DLOC = "data/";
  m.MUSELOC = "music/";
  m.SFXLOC = "sfx/";
  m.TITLE = "Fuzz";
  m.RESX = 64;
  m.RESY = 36;
  m.HERTZ = 1000;
  m.FADESPEED = 1000;
  m.CONSOLELOGGING = 0;
  m.DISPLAYCONSOLE = 0;
  m.UCONTROL = m.SCONTROL = 1;
  e.settings.SOUNDMODE = 2;
  e.display.SCREENMODE = 2;
  e.audio.MUSICVOL = e.audio.SFXVOL = 0.5f;
  fuzz::RecoverableFailures failures(h.p);

  e.boot.MENU = "mainmenu";
  bool returned = false;
  try {
    SHOWMENU(e);
    returned = true;
  } catch (const ProgramEnd&) {
  }
  if (returned) {
    check(e.display.MAINMENU == 0);
    check(e.boot.MENU.empty());
    check(!h.p.images.live(platformInt(e.menu.backdropImage)));
  } else if (h.p.images.live(platformInt(e.menu.backdropImage))) {
    h.p.images.free(platformInt(e.menu.backdropImage));  // ended inside the menu: not left
  }
  h.p.consoleEnable(false);
  h.p.setFullscreen(false);
  h.p.autoPresent(true);
  h.p.text.setColours(0, 0);
  return 0;
}
