// Loops over the slots of a world table as the engine's loops go: entry 1 always, then each
// next one while it is within the count.
#pragma once
#include <cstdint>

#include "core/tables.h"

namespace gorv {

// Calls f(slot) for the slots 1 to `count`, slot 1 always. f returns false when the table has
// no such entry (error 9 has been raised), which ends the loop: a count beyond the table is
// reported once rather than once a slot.
template <class F>
void eachSlot(double count, F&& f) {
  double slot = 1;
  do {
    if (!f(slot)) return;
    slot += 1;
  } while (slot <= count);
}

// The same for the slots whose name the current script line holds: those with a position in
// `found` (FINDPLAYER or FINDOBJECT). A slot beyond `found` ends the loop as above.
template <class F>
void eachNamed(Engine& e, I16Table& found, double count, F&& f) {
  eachSlot(count, [&](double slot) {
    const int16_t* hit = found.at(e, slot);
    if (!hit) return false;
    return *hit <= 0 || f(slot);
  });
}

}  // namespace gorv
