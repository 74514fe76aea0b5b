// Sizing the world tables.
//
// Locations (see core/locations.h): the step is the table's place in the order of creation
// (401 OBJECTNAME ... 479 ANIFRAME); 480 is the closing log line.
#include "core/tables.h"

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"

namespace gorv {

void ALLOCATEWORLDARRAYS(Engine& e) {
  KeepLocation keep(e);
  int n = 0;
  e.tables.forEach([&](const char*, float Metadata::*capacity, auto& table) {
    at(e, loc::step(loc::ALLOCATEWORLDARRAYS, ++n));
    table.create(e, e.meta.*capacity);
  });
  at(e, loc::step(loc::ALLOCATEWORLDARRAYS, n + 1));
  logEvent(e, "ARRAY VALUES ASSIGNED", "", 0);
}

}  // namespace gorv
