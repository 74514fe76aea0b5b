// Fuzzes the save data: arbitrary bytes loaded as the save file, then saved and loaded again.
//
// Input layout: byte 0 chooses TOTALPOCKETS and byte 1 TOTALCHECKPOINTS (each -1 to 8, so the
// capacities below 1 are reached too); the rest is "savedata.ddf". The load must never crash
// and raise only recoverable codes, and a load that does not read cleanly must have kept the
// file's bytes whole beside it first (a clean one keeps nothing), which the save after it finds
// and does not copy again. The save it leaves must then
// load again cleanly, without a failure (apart from the error 9 of a capacity below 1) and give
// back the same states and model (none for a model named out of its folder or holding a
// control character), and numbers within the rounding of their 7-digit text.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "fuzz_support.h"
#include "menus/savedata.h"
#include "platform/files/names.h"

namespace {

using namespace gorv;
using fuzz::check;

struct Snapshot {
  std::vector<float> numbers;
  std::vector<int16_t> states;  // pocket states, then checkpoints
  std::string model;
};

// The copies of damaged saves in the save folder, each read and removed.
std::vector<std::string> takeDamagedCopies() {
  std::vector<std::string> copies;
  for (const auto& f : std::filesystem::directory_iterator("save")) {
    if (f.path().extension() != ".damaged") continue;
    std::ifstream in(f.path(), std::ios::binary);
    copies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(f.path());
  }
  return copies;
}

Snapshot take(Engine& e) {
  Snapshot s;
  s.numbers = {e.world.MAPNO,      e.pockets.CURRENCY,     e.display.SCREENMODE, e.world.POSX,
               e.world.POSY,       e.world.DIRECTION,    e.settings.SOUNDMODE, e.audio.MUSICVOL,
               e.audio.SFXVOL,    e.pockets.POCKETCARRY};
  for (int16_t v : e.tables.POCKETITEM.entries()) s.states.push_back(v);
  for (int16_t v : e.tables.CHECKPOINT.entries()) s.states.push_back(v);
  s.model = e.world.MPLAYERMODEL;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Harness h("savedata", {"save"});
  if (size < 2) return 0;
  const float pockets = float(data[0] % 10) - 1;
  const float checkpoints = float(data[1] % 10) - 1;
  fuzz::put("save/savedata.ddf", {reinterpret_cast<const char*>(data) + 2, size - 2});

  Engine e(h.p);
  e.meta.SLOC = "save/";
  e.meta.TITLE = "Fuzz";
  e.meta.EXITSAVE = 1;
  e.meta.TOTALPOCKETS = pockets;
  e.meta.TOTALCHECKPOINTS = checkpoints;
  // Failures are only collected: the log writer is not under test here.
  e.meta.CONSOLELOGGING = 0;
  e.meta.DISPLAYCONSOLE = 0;
  fuzz::RecoverableFailures failures(h.p);
  std::vector<int>& codes = failures.codes;
  e.tables.POCKETITEM.create(e, pockets);
  e.tables.CHECKPOINT.create(e, checkpoints);

  const bool clean = LOADSAVEDATA(e);
  const Snapshot first = take(e);
  // The save finds the load's copy of a damaged save and makes no other.
  SAVEGAME(e);
  const std::vector<std::string> kept = takeDamagedCopies();
  check(kept.size() == (clean ? 0u : 1u));
  if (!clean) check(kept[0] == std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
  codes.clear();
  // Everything changed before the second load, so that a value it failed to read shows.
  e.world.MAPNO = e.pockets.CURRENCY = e.display.SCREENMODE = e.world.POSX = e.world.POSY = 7777;
  e.world.DIRECTION = e.settings.SOUNDMODE = e.audio.MUSICVOL = e.audio.SFXVOL = e.pockets.POCKETCARRY = 7777;
  for (int16_t& v : e.tables.POCKETITEM.entries()) v = 7777;
  for (int16_t& v : e.tables.CHECKPOINT.entries()) v = 7777;
  e.world.MPLAYERMODEL = "changed";
  const bool cleanAgain = LOADSAVEDATA(e);
  const Snapshot second = take(e);
  // What the engine writes reads cleanly, but for a model holding a double quote, which ends
  // the model's text item (below).
  if (first.model.find('"') == std::string::npos) check(cleanAgain && takeDamagedCopies().empty());
  takeDamagedCopies();

  for (int code : codes) check(code == 9);
  check(codes.size() == size_t(pockets < 1) + size_t(checkpoints < 1));
  for (size_t i = 0; i < first.numbers.size(); ++i) {
    const float a = first.numbers[i], b = second.numbers[i];
    check(std::isfinite(b));
    check(std::fabs(double(a) - double(b)) <= std::max(1e-6 * std::fabs(double(a)), 1e-38));
  }
  // Entry 0 of each table is never saved; it still holds what the sentinel put there.
  check(first.states.size() == second.states.size());
  size_t k = 0;
  for (int t = 0; t < 2; ++t) {
    const auto& table = t == 0 ? e.tables.POCKETITEM : e.tables.CHECKPOINT;
    for (int entry = 0; entry < table.size(); ++entry, ++k)
      if (entry > 0) check(first.states[k] == second.states[k]);
  }
  // A double quote ends the model's text item: such a name does not survive. A name that
  // would lead out of the characters folder, or that holds a control character, is not kept:
  // the save holds no name for it.
  const bool keepable = files::staysInFolder(first.model) &&
                        std::none_of(first.model.begin(), first.model.end(),
                                     [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
  if (first.model.find('"') == std::string::npos) check(second.model == (keepable ? first.model : std::string()));

  return 0;
}
