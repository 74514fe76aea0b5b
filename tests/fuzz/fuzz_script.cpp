// Fuzzes the script runner: arbitrary bytes run as a script, then the follow-ups it queued.
//
// Input layout: byte 0 chooses the run (bits 0-1 the folder kind MAPSCRIPT, 0 to 3; bit 2
// puts a first line of 40000 bytes made of the input before it, so that keywords lie beyond
// the 16-bit positions; bits 3-5 the live character count, -1 to 6, beyond the table of 4);
// the rest is the script file. The run must raise only recoverable codes and end with the run
// state restored; the dispatch of what it queued must do the same. A run that outlasts the
// step budget (a long `wait`, thousands of banners) is ended there and not checked.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/tables.h"
#include "fuzz_support.h"
#include "../unit/world_capacities.h"
#include "script/dispatch.h"
#include "script/script.h"

namespace {

using namespace gorv;
namespace fs = std::filesystem;
using fuzz::check;
using fuzz::put;

// Fits the capacities below: ten numbers, three pocket states, four checkpoints, the model.
constexpr const char* kSave = "1,0,0,0,0,2,0,0,0,0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n\"wren\"\r\n";

// Device steps one input may take: a 40,000-character banner takes two a character, and at
// this count the costliest steps (the frames of a long `wait`) stay near half a second.
constexpr long kStepBudget = 200000;

// Space is held down, so a banner's wait for it ends at once. An input that runs out of steps
// may leave anything behind on the platform (images, colours, presenting): the next input
// gets a fresh one.
struct Harness {
  Harness() : dir("script", {"scripts/m1", "scripts/combine", "scripts/image", "pockets", "data"}) {
    freshPlatform();
    put(dir / "pockets/pocketfiles.ddf", "currency\r\nlantern\r\nrope\r\n");
  }
  void freshPlatform() {
    p.reset();
    auto d = std::make_unique<fuzz::BudgetDevice>(" ", kStepBudget);
    device = d.get();
    p = std::make_unique<Platform>(std::move(d));
    fs::current_path(dir.path());  // the platform makes the program folder the working folder
    // A small screen: fades and frames cover every pixel, and the size changes no path.
    p->newScreen(64, 36);
  }
  fuzz::WorkFolder dir;
  std::unique_ptr<Platform> p;
  fuzz::BudgetDevice* device = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((options & 4) && !bytes.empty()) {
    // One long first line: the input again and again, with its item ends made blanks.
    std::string line;
    while (line.size() < 40000) line += bytes;
    for (char& c : line)
      if (c == '\r' || c == '\n' || c == ',' || c == '"' || c == 26) c = ' ';
    bytes = line + "\r\n" + bytes;
  }

  const float kind = float(options & 3);
  static const char* const folders[] = {"m1/", "m1/", "combine/", "image/"};
  put(h.dir / "scripts" / (std::string(folders[options & 3]) + "fuzz.gsx"), bytes);
  // A game always has its save: without one, "loadgame" ends the program by design (a missing
  // save is repaired and the user relaunches), which is not what this target looks at.
  put(h.dir / "savedata.ddf", kSave);

  h.device->startInput();
  {
    Engine e(*h.p);
    fuzz::RecoverableFailures failures(*h.p);
    e.meta.CONSOLELOGGING = 0;  // the log writer is not under test; keep the run fast
    e.meta.SCRIPTLOC = "scripts/";
    e.meta.POCKETLOC = "pockets/";
    test::allocateWorld(e, {.objects = 4, .players = 4, .triggers = 2, .pockets = 3, .checkpoints = 4});
    e.tables.PLAYERNAME.set(e, 2, "gull");  // slot 1 keeps an empty name, found in every line
    e.tables.OBJECTNAME.set(e, 1, "post");
    e.tables.POCKETITEM.set(e, 2, 2);
    e.tables.CHECKPOINT.set(e, 1, 1);
    e.world.MAPDIR = "m1/";
    e.script.POCKETNOS = 3;
    e.world.MAPPLAYERNO = float(int((options >> 3) & 7) - 1);
    e.world.MAPOBJECTNO = 1;
    e.world.MAPTRIGGERNO = 2;
    e.tables.TRIGGERA.set(e, 1, 1);
    e.world.MPLAYERMODEL = "wren";

    e.script.SCRIPTNAME = "fuzz";
    e.script.MAPSCRIPT = kind;
    try {
      RUNSCRIPT(e);
      const auto restored = [&] {
        check(e.script.SCRIPTRUN == 0 && e.script.MAPSCRIPT == 0 && e.script.SCRIPTLINESTATUS == LineStatus::NotRecognised);
        check(e.script.SCRIPTLINE.number == 0 && e.script.SCRIPTLINE.text.empty());
        check(!e.script.file.has_value());
        check(e.tables.TRIGGERA.get(e, 1) == 0 && e.tables.TRIGGERA.get(e, 2) == 0);
      };
      restored();
      check(e.script.OLDSCRIPT == "fuzz" && e.loop.CLEARSCREEN == 1);

      // Whatever the script queued runs (or is dropped) in the passes after it.
      for (int pass = 0; pass < 3; ++pass) {
        RUNTRIGGERSCRIPTS(e);
        check(!e.script.file.has_value() && e.script.SCRIPTRUN == 0);
      }
    } catch (const ProgramEnd&) {
      check(h.device->spent());  // no other end is expected of a script
    }
  }
  if (h.device->spent()) h.freshPlatform();
  return 0;
}
