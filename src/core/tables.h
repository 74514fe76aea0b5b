// The world tables: one table per field of a record type, all indexed alike, so that entry k
// of every object table together is object k. They are created once, at start-up, with the
// capacities of the engine metadata, hold the entries 0 to N and are never resized.
//
// Every access is checked: an index outside the entries raises error 9 and touches nothing,
// and the caller skips its step:
//
//   if (int16_t* a = e.tables.TRIGGERA.at(e, i)) *a = 1;
//   e.tables.OBJECTNAME.set(e, i, name);
//   double x = e.tables.OBJECTX.get(e, i);   // 0 after the error
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/metadata.h"
#include "platform/strings/strings.h"

namespace gorv {

struct Engine;

// The highest entry a table can have. The engine's indexes, handles and loop counters are
// 16-bit integers, so no entry beyond this could ever be reached; a capacity above it is
// refused with error 7 ("OUT OF MEMORY", fatal) rather than asking the system for gigabytes.
constexpr int kMaxTableEntry = 32767;

// The entry an index names: the nearest whole number, halves to the even one (2.5 is 2, 3.5 is
// 4). Values far outside any table, and NaN, give the largest or smallest number instead.
inline long long wholeIndex(double v) {
  if (v <= -1e15) return std::numeric_limits<long long>::min();
  if (!(v < 1e15)) return std::numeric_limits<long long>::max();
  return static_cast<long long>(strings::roundHalfEven(v));
}

template <class T>
class Table {
 public:
  bool exists() const { return exists_; }
  int size() const { return static_cast<int>(v_.size()); }  // N + 1 entries, 0 when none
  int last() const { return size() - 1; }                     // N, -1 when none

  // Whether the index names an entry; raises nothing.
  bool has(double index) const {
    const long long i = wholeIndex(index);
    return i >= 0 && i < static_cast<long long>(v_.size());
  }
  // Whether the index names an entry; raises error 9 when it does not.
  bool ok(Engine& e, double index) const {
    if (has(index)) return true;
    RAISE(e, error::SubscriptOutOfRange);
    return false;
  }
  // The entry, or nullptr after error 9.
  T* at(Engine& e, double index) { return ok(e, index) ? &v_[slot(index)] : nullptr; }
  const T* at(Engine& e, double index) const { return ok(e, index) ? &v_[slot(index)] : nullptr; }
  // The entry's value, or 0 / the empty text after error 9.
  T get(Engine& e, double index) const { return ok(e, index) ? v_[slot(index)] : T{}; }
  // Stores the value; false (and nothing stored) after error 9.
  bool set(Engine& e, double index, const T& value) {
    if (!ok(e, index)) return false;
    v_[slot(index)] = value;
    return true;
  }
  // All entries, 0 to N, for loops that visit every one.
  std::span<T> entries() { return v_; }
  std::span<const T> entries() const { return v_; }

  // Creates the entries 0 to N for a capacity, all 0 or empty. A table that already exists is
  // left as it is (error 10); a capacity below 0 gives no entries; one above kMaxTableEntry is
  // refused (error 7) and leaves the table without entries.
  bool create(Engine& e, float capacity) {
    if (exists_) {
      RAISE(e, error::DuplicateDefinition);
      return false;
    }
    const long long n = wholeIndex(capacity);
    if (n > kMaxTableEntry) {
      RAISE(e, error::OutOfMemory);
      return false;
    }
    v_.assign(n < 0 ? 0 : static_cast<size_t>(n) + 1, T{});
    exists_ = true;
    return true;
  }

 private:
  size_t slot(double index) const { return static_cast<size_t>(wholeIndex(index)); }
  std::vector<T> v_;
  bool exists_ = false;
};

using TextTable = Table<std::string>;
using F64Table = Table<double>;
using F32Table = Table<float>;
using I16Table = Table<int16_t>;
using I32Table = Table<int32_t>;

// The 79 tables, in their order of creation.
struct WorldTables {
  // MAPOBJECT, sized by TOTALOBJECTS.
  TextTable OBJECTNAME;
  F64Table OBJECTX, OBJECTY;
  I16Table OBJECTS, OBJECTL;
  F32Table OBJECTOFFSET;
  I16Table OBJECTRESX, OBJECTRESY, OBJECTA, OBJECTB, FINDOBJECT;

  // MAPPLAYER, sized by TOTALPLAYERS.
  TextTable PLAYERNAME;
  F64Table PLAYERX, PLAYERY;
  I16Table MPLAYERX, MPLAYERY, PLAYERGRACE, PLAYERDEFAULT, PLAYERRESX, PLAYERRESY, PLAYERS,
      PLAYERNOTE1, PLAYERNOTE2;

  // CARRIEDPLAYER, sized by TOTALPLAYERS.
  I16Table CARRYPLAYERD, CARRYPLAYERJOURNEY, CARRYPLAYERX, CARRYPLAYERY, CARRYPLAYERLAYER;
  // A patrol's deadline in whole seconds of the game clock: wider than the other fields, as the
  // clock runs to 86,400 s a day and a pause adds up to 32,767 s.
  I32Table CARRYPLAYERPERIOD;

  // MAPPLAYER, continued, sized by TOTALPLAYERS.
  I16Table DPLAYERX, DPLAYERY, PLAYERD, PLAYERJOURNEY;
  F32Table PLAYEROFFSET;
  I32Table PLAYERPERIOD;  // as CARRYPLAYERPERIOD
  I16Table PLAYERSCRIPT, PLAYERWALKING, PFOOTLOOP, PFOOT, FINDPLAYER;

  // SPRITESET of each character (image handles), then the draw layer, sized by TOTALPLAYERS.
  I16Table PLAYERF, PLAYERB, PLAYERR, PLAYERL, PLAYERFL, PLAYERFR, PLAYERBL, PLAYERBR, PLAYERRL,
      PLAYERRR, PLAYERLL, PLAYERLR, PLAYERFI1, PLAYERFI2, PLAYERBI1, PLAYERBI2, PLAYERLI1,
      PLAYERLI2, PLAYERRI1, PLAYERRI2, PLAYERFACE1, PLAYERFACE2, PLAYERLAYER;

  // SFXSLOT (sound handles), sized by TOTALSFXS.
  I16Table SFXDATA;

  // MUSICSLOT (sound handles), sized by TOTALMUSICS.
  I16Table MUSICDATA;

  // MAPTRIGGER, sized by TOTALTRIGGERS.
  TextTable TRIGGERNAME;
  I16Table TRIGGERX1, TRIGGERY1, TRIGGERX2, TRIGGERY2, TRIGGERA;

  // POCKETSLOT, sized by TOTALPOCKETS.
  TextTable POCKETNAME, POCKETSHORT, POCKETDESCRIPTION;
  I16Table POCKETITEM, POCKETSPRITE;

  // CHECKPOINTSLOT, sized by TOTALCHECKPOINTS.
  I16Table CHECKPOINT;

  // ANIMATIONFRAME, sized by TOTALFRAMES.
  I16Table FRAME, ANIFRAME;

  // Calls f(name, capacity, table) for each table in the order of creation; the capacity is
  // the metadata value that sizes it.
  template <class F>
  void forEach(F&& f) { visit(*this, f); }
  template <class F>
  void forEach(F&& f) const { visit(*this, f); }

 private:
  template <class W, class F>
  static void visit(W& w, F& f) {
    f("OBJECTNAME", &Metadata::TOTALOBJECTS, w.OBJECTNAME);
    f("OBJECTX", &Metadata::TOTALOBJECTS, w.OBJECTX);
    f("OBJECTY", &Metadata::TOTALOBJECTS, w.OBJECTY);
    f("OBJECTS", &Metadata::TOTALOBJECTS, w.OBJECTS);
    f("OBJECTL", &Metadata::TOTALOBJECTS, w.OBJECTL);
    f("OBJECTOFFSET", &Metadata::TOTALOBJECTS, w.OBJECTOFFSET);
    f("OBJECTRESX", &Metadata::TOTALOBJECTS, w.OBJECTRESX);
    f("OBJECTRESY", &Metadata::TOTALOBJECTS, w.OBJECTRESY);
    f("OBJECTA", &Metadata::TOTALOBJECTS, w.OBJECTA);
    f("OBJECTB", &Metadata::TOTALOBJECTS, w.OBJECTB);
    f("FINDOBJECT", &Metadata::TOTALOBJECTS, w.FINDOBJECT);
    f("PLAYERNAME", &Metadata::TOTALPLAYERS, w.PLAYERNAME);
    f("PLAYERX", &Metadata::TOTALPLAYERS, w.PLAYERX);
    f("PLAYERY", &Metadata::TOTALPLAYERS, w.PLAYERY);
    f("MPLAYERX", &Metadata::TOTALPLAYERS, w.MPLAYERX);
    f("MPLAYERY", &Metadata::TOTALPLAYERS, w.MPLAYERY);
    f("PLAYERGRACE", &Metadata::TOTALPLAYERS, w.PLAYERGRACE);
    f("PLAYERDEFAULT", &Metadata::TOTALPLAYERS, w.PLAYERDEFAULT);
    f("PLAYERRESX", &Metadata::TOTALPLAYERS, w.PLAYERRESX);
    f("PLAYERRESY", &Metadata::TOTALPLAYERS, w.PLAYERRESY);
    f("PLAYERS", &Metadata::TOTALPLAYERS, w.PLAYERS);
    f("PLAYERNOTE1", &Metadata::TOTALPLAYERS, w.PLAYERNOTE1);
    f("PLAYERNOTE2", &Metadata::TOTALPLAYERS, w.PLAYERNOTE2);
    f("CARRYPLAYERD", &Metadata::TOTALPLAYERS, w.CARRYPLAYERD);
    f("CARRYPLAYERJOURNEY", &Metadata::TOTALPLAYERS, w.CARRYPLAYERJOURNEY);
    f("CARRYPLAYERX", &Metadata::TOTALPLAYERS, w.CARRYPLAYERX);
    f("CARRYPLAYERY", &Metadata::TOTALPLAYERS, w.CARRYPLAYERY);
    f("CARRYPLAYERLAYER", &Metadata::TOTALPLAYERS, w.CARRYPLAYERLAYER);
    f("CARRYPLAYERPERIOD", &Metadata::TOTALPLAYERS, w.CARRYPLAYERPERIOD);
    f("DPLAYERX", &Metadata::TOTALPLAYERS, w.DPLAYERX);
    f("DPLAYERY", &Metadata::TOTALPLAYERS, w.DPLAYERY);
    f("PLAYERD", &Metadata::TOTALPLAYERS, w.PLAYERD);
    f("PLAYERJOURNEY", &Metadata::TOTALPLAYERS, w.PLAYERJOURNEY);
    f("PLAYEROFFSET", &Metadata::TOTALPLAYERS, w.PLAYEROFFSET);
    f("PLAYERPERIOD", &Metadata::TOTALPLAYERS, w.PLAYERPERIOD);
    f("PLAYERSCRIPT", &Metadata::TOTALPLAYERS, w.PLAYERSCRIPT);
    f("PLAYERWALKING", &Metadata::TOTALPLAYERS, w.PLAYERWALKING);
    f("PFOOTLOOP", &Metadata::TOTALPLAYERS, w.PFOOTLOOP);
    f("PFOOT", &Metadata::TOTALPLAYERS, w.PFOOT);
    f("FINDPLAYER", &Metadata::TOTALPLAYERS, w.FINDPLAYER);
    f("PLAYERF", &Metadata::TOTALPLAYERS, w.PLAYERF);
    f("PLAYERB", &Metadata::TOTALPLAYERS, w.PLAYERB);
    f("PLAYERR", &Metadata::TOTALPLAYERS, w.PLAYERR);
    f("PLAYERL", &Metadata::TOTALPLAYERS, w.PLAYERL);
    f("PLAYERFL", &Metadata::TOTALPLAYERS, w.PLAYERFL);
    f("PLAYERFR", &Metadata::TOTALPLAYERS, w.PLAYERFR);
    f("PLAYERBL", &Metadata::TOTALPLAYERS, w.PLAYERBL);
    f("PLAYERBR", &Metadata::TOTALPLAYERS, w.PLAYERBR);
    f("PLAYERRL", &Metadata::TOTALPLAYERS, w.PLAYERRL);
    f("PLAYERRR", &Metadata::TOTALPLAYERS, w.PLAYERRR);
    f("PLAYERLL", &Metadata::TOTALPLAYERS, w.PLAYERLL);
    f("PLAYERLR", &Metadata::TOTALPLAYERS, w.PLAYERLR);
    f("PLAYERFI1", &Metadata::TOTALPLAYERS, w.PLAYERFI1);
    f("PLAYERFI2", &Metadata::TOTALPLAYERS, w.PLAYERFI2);
    f("PLAYERBI1", &Metadata::TOTALPLAYERS, w.PLAYERBI1);
    f("PLAYERBI2", &Metadata::TOTALPLAYERS, w.PLAYERBI2);
    f("PLAYERLI1", &Metadata::TOTALPLAYERS, w.PLAYERLI1);
    f("PLAYERLI2", &Metadata::TOTALPLAYERS, w.PLAYERLI2);
    f("PLAYERRI1", &Metadata::TOTALPLAYERS, w.PLAYERRI1);
    f("PLAYERRI2", &Metadata::TOTALPLAYERS, w.PLAYERRI2);
    f("PLAYERFACE1", &Metadata::TOTALPLAYERS, w.PLAYERFACE1);
    f("PLAYERFACE2", &Metadata::TOTALPLAYERS, w.PLAYERFACE2);
    f("PLAYERLAYER", &Metadata::TOTALPLAYERS, w.PLAYERLAYER);
    f("SFXDATA", &Metadata::TOTALSFXS, w.SFXDATA);
    f("MUSICDATA", &Metadata::TOTALMUSICS, w.MUSICDATA);
    f("TRIGGERNAME", &Metadata::TOTALTRIGGERS, w.TRIGGERNAME);
    f("TRIGGERX1", &Metadata::TOTALTRIGGERS, w.TRIGGERX1);
    f("TRIGGERY1", &Metadata::TOTALTRIGGERS, w.TRIGGERY1);
    f("TRIGGERX2", &Metadata::TOTALTRIGGERS, w.TRIGGERX2);
    f("TRIGGERY2", &Metadata::TOTALTRIGGERS, w.TRIGGERY2);
    f("TRIGGERA", &Metadata::TOTALTRIGGERS, w.TRIGGERA);
    f("POCKETNAME", &Metadata::TOTALPOCKETS, w.POCKETNAME);
    f("POCKETSHORT", &Metadata::TOTALPOCKETS, w.POCKETSHORT);
    f("POCKETDESCRIPTION", &Metadata::TOTALPOCKETS, w.POCKETDESCRIPTION);
    f("POCKETITEM", &Metadata::TOTALPOCKETS, w.POCKETITEM);
    f("POCKETSPRITE", &Metadata::TOTALPOCKETS, w.POCKETSPRITE);
    f("CHECKPOINT", &Metadata::TOTALCHECKPOINTS, w.CHECKPOINT);
    f("FRAME", &Metadata::TOTALFRAMES, w.FRAME);
    f("ANIFRAME", &Metadata::TOTALFRAMES, w.ANIFRAME);
  }
};

// Creates the 79 tables from the eight capacities and logs "ARRAY VALUES ASSIGNED".
void ALLOCATEWORLDARRAYS(Engine& e);

}  // namespace gorv
