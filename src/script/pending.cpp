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

// Warps and scripted movement.
void scriptWarp(Engine&) {}
void scriptMove(Engine&) {}

// Maps, models, characters and collisions.
void scriptMap(Engine&) {}
void scriptModel(Engine&) {}
void scriptMapEffect(Engine&) {}
void scriptCarryValues(Engine&) {}
void scriptPilot(Engine&) {}
void scriptDirection(Engine&) {}
void scriptAnimate(Engine&) {}
void scriptCollision(Engine&) {}

// The screen, waits, terminals and controls.
void scriptFade(Engine&) {}
void scriptSlowFade(Engine&) {}
void scriptDim(Engine&) {}
void scriptEffects(Engine&) {}
void scriptWait(Engine&) {}
void scriptHalt(Engine&) {}
void scriptClear(Engine&) {}
void scriptLoading(Engine&) {}
void scriptShowImage(Engine&) {}
void scriptTerminal(Engine&) {}
void scriptControl(Engine&) {}

// Saving, checkpoints, utility programs and the speedrun.
void scriptSaveGame(Engine&) {}
void scriptLoadGame(Engine&) {}
void scriptCheckpoint(Engine&) {}
void scriptRun(Engine&) {}
void scriptCompleteSpeedrun(Engine&) {}

}  // namespace gorv
