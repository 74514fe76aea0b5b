// The slot loops of the play keys and the collision pass.
#pragma once

#include "script/slots.h"

namespace gorv {

// Visits the slots 1, 2, ... of a record type within both the live count and the capacity,
// slot 1 always (the engine's loops test their bound after each slot). A count that is not a
// number visits slot 1 only.
template <class F>
void forEachSlot(float count, float capacity, F&& visit) {
  const float bound = capacity < count ? capacity : count;
  eachSlot(bound, [&](double slot) {
    visit(int(slot));
    return true;
  });
}

}  // namespace gorv
