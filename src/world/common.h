// What the map, object and character loaders share: reading one item of their files (which the
// other readers of game files use too), the bounds of the slot loops, whole-number conversions
// into 16-bit fields, and the 22 sprites of a model.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/tables.h"
#include "platform/files/textfile.h"
#include "world/world.h"
#include "platform/strings/strings.h"

namespace gorv::world {

constexpr const char* kCollisionOnly = "[COLLISIONONLY]";

// Reads one item of a game file (map, object, model, menu, save, terminal) into `target`;
// true when it was read. An item that is not there (the file did not open, or it has ended) is
// reported by the reader and leaves the target as it was, so a missing or short file keeps what
// the previous one left. A number out of range is reported too (error 6) and gives 0, as for
// every file. Each item is a read of its own, so an item out of range does not put the rest of
// the file out of step.
template <class T>
bool readItem(Engine& e, files::Reader& reader, T& target) {
  T value{};
  if (reader.read(value)) {
    target = value;
    return true;
  }
  // The reader left 0 in `value`; only an overflow means the item itself was there.
  if (e.p.fail.lastCode == error::Overflow) target = value;
  return false;
}

// Reads one item and drops it (the label of a definition file, a field not used).
template <class T>
void skipItem(Engine& e, files::Reader& reader) {
  T scratch{};
  readItem(e, reader, scratch);
}

// Reads one item into entry i of a table. An entry the table lacks is error 9; the item is then
// read and dropped, so the rest of the file stays in step.
template <class T>
void readSlotItem(Engine& e, files::Reader& reader, Table<T>& table, int i) {
  if (T* entry = table.at(e, i)) {
    readItem(e, reader, *entry);
  } else {
    skipItem<T>(e, reader);
  }
}

// The last slot of a loop over a record type's live entries (1, 2, ... until the slot reaches
// `count`; slot 1 always). The loop never runs more than one slot past the table's last entry:
// that one access is reported as error 9, once, instead of once for every slot up to a count
// that the data may put in the millions.
inline int lastSlot(double count, int lastEntry) {
  const double past = double(lastEntry) + 1;
  double n = std::ceil(count);
  if (!(n <= past)) n = past;  // also NaN
  return n < 1 ? 1 : int(n);
}

// The last slot of a loop over every slot of a table (1 to its capacity; slot 1 always).
template <class T>
int everySlot(const Table<T>& table) {
  return table.last() < 1 ? 1 : table.last();
}

// The nearest whole number, halves to the even one, stored in a 16-bit field (or a 32-bit one:
// the patrols' deadlines). A value outside the field's range (or not a number) is error 6 and
// leaves the field as it was.
template <class Whole>
inline bool setWhole(Engine& e, Whole& field, double value) {
  const double r = strings::roundHalfEven(value);
  if (!(r >= double(std::numeric_limits<Whole>::min()) && r <= double(std::numeric_limits<Whole>::max()))) {
    RAISE(e, error::Overflow);
    return false;
  }
  field = Whole(r);
  return true;
}
inline bool setWhole16(Engine& e, int16_t& field, double value) { return setWhole(e, field, value); }

// One image of a model's set: its file suffix, its table in a character slot and its variable
// for the main player.
struct Sprite {
  const char* suffix;
  I16Table WorldTables::*npc;
  float WorldState::*main;
};

// The 22 sprites in the order of the set.
inline constexpr std::array<Sprite, 22> kSprites = {{
    {"f", &WorldTables::PLAYERF, &WorldState::MPF},
    {"b", &WorldTables::PLAYERB, &WorldState::MPB},
    {"r", &WorldTables::PLAYERR, &WorldState::MPR},
    {"l", &WorldTables::PLAYERL, &WorldState::MPL},
    {"fl", &WorldTables::PLAYERFL, &WorldState::MPFL},
    {"fr", &WorldTables::PLAYERFR, &WorldState::MPFR},
    {"bl", &WorldTables::PLAYERBL, &WorldState::MPBL},
    {"br", &WorldTables::PLAYERBR, &WorldState::MPBR},
    {"rl", &WorldTables::PLAYERRL, &WorldState::MPRL},
    {"rr", &WorldTables::PLAYERRR, &WorldState::MPRR},
    {"ll", &WorldTables::PLAYERLL, &WorldState::MPLL},
    {"lr", &WorldTables::PLAYERLR, &WorldState::MPLR},
    {"fi1", &WorldTables::PLAYERFI1, &WorldState::MPFI1},
    {"fi2", &WorldTables::PLAYERFI2, &WorldState::MPFI2},
    {"bi1", &WorldTables::PLAYERBI1, &WorldState::MPBI1},
    {"bi2", &WorldTables::PLAYERBI2, &WorldState::MPBI2},
    {"li1", &WorldTables::PLAYERLI1, &WorldState::MPLI1},
    {"li2", &WorldTables::PLAYERLI2, &WorldState::MPLI2},
    {"ri1", &WorldTables::PLAYERRI1, &WorldState::MPRI1},
    {"ri2", &WorldTables::PLAYERRI2, &WorldState::MPRI2},
    {"face1", &WorldTables::PLAYERFACE1, &WorldState::MPFACE1},
    {"face2", &WorldTables::PLAYERFACE2, &WorldState::MPFACE2},
}};

}  // namespace gorv::world
