// Placeholders of the commands still to be built: each leaves the line status at 0, so its
// lines log as "INVALID SCRIPT LINE:" until the command lands (and its placeholder goes).
#include "script/commands.h"

namespace gorv {

// Dialogue, items, currency and sound.
void scriptSpeaker(Engine&) {}
void scriptGive(Engine&) {}
void scriptTake(Engine&) {}
void scriptMarkGone(Engine&) {}
void scriptGiveCurrency(Engine&) {}
void scriptTakeCurrency(Engine&) {}
void scriptSfx(Engine&) {}
void scriptMusic(Engine&) {}

}  // namespace gorv
