// The commands of the script language, one routine per row of the chain (script/scan.h). Each
// reads the current line (SCRIPTLINE) and the keyword hits, does its work and sets the line
// status SCRIPTLINESTATUS: Done understood, DoneAndEnd understood and the script ends after this line; a command
// that leaves it at 0 makes the line log as invalid.
#pragma once

namespace gorv {

struct Engine;

// Dialogue, items, currency and sound (script/dialogue.cpp, script/items.cpp).
void scriptSay(Engine& e);
void scriptSpeaker(Engine& e);
void scriptGive(Engine& e);           // give, silentgive
void scriptTake(Engine& e);           // take, silenttake
void scriptMarkGone(Engine& e);
void scriptGiveCurrency(Engine& e);   // givecurrency, silentgivecurrency
void scriptTakeCurrency(Engine& e);   // takecurrency, silenttakecurrency
void scriptSfx(Engine& e);
void scriptMusic(Engine& e);

// Warps and scripted movement.
void scriptWarp(Engine& e);
void scriptMove(Engine& e);           // move, sprint

// Conditionals and the script command (script/conditionals.cpp).
void scriptIfCheckpoint(Engine& e);
void scriptIfCurrency(Engine& e);
void scriptIfDirection(Engine& e);
void scriptIfPocket(Engine& e);
void scriptIfHolding(Engine& e);
void scriptIfModel(Engine& e);
void scriptIfMapNo(Engine& e);
void scriptIfGone(Engine& e);
void scriptScript(Engine& e);

// Maps, models, characters and collisions.
void scriptMap(Engine& e);
void scriptModel(Engine& e);
void scriptMapEffect(Engine& e);
void scriptCarryValues(Engine& e);
void scriptPilot(Engine& e);
void scriptDirection(Engine& e);
void scriptAnimate(Engine& e);
void scriptCollision(Engine& e);

// The screen, waits, terminals and controls.
void scriptFade(Engine& e);
void scriptSlowFade(Engine& e);
void scriptDim(Engine& e);
void scriptEffects(Engine& e);
void scriptWait(Engine& e);
void scriptHalt(Engine& e);
void scriptClear(Engine& e);
void scriptLoading(Engine& e);
void scriptShowImage(Engine& e);
void scriptTerminal(Engine& e);
void scriptControl(Engine& e);

// Saving, checkpoints, utility programs and the speedrun.
void scriptSaveGame(Engine& e);
void scriptLoadGame(Engine& e);
void scriptCheckpoint(Engine& e);
void scriptRun(Engine& e);
void scriptCompleteSpeedrun(Engine& e);

}  // namespace gorv
