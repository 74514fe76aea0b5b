// Placeholders until the updater is built: nothing is deleted, fetched or started.
#include "updater/updater.h"

namespace gorv {

void CLEANUPDATERFILES(Engine&) {}
void UPDATECHECK(Engine&) {}

}  // namespace gorv
