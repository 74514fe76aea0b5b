// The save data: the game's whole persistent state in "savedata.ddf" in the save folder SLOC,
// and the new-game state in "defaultsave.ddf" of the same layout.
//
// The file holds, in this order: one line of ten numbers joined by "," (MAPNO, CURRENCY,
// SCREENMODE, POSX, POSY, DIRECTION, SOUNDMODE, MUSICVOL, SFXVOL, POCKETCARRY), one line per
// pocket item state (entries 1 to TOTALPOCKETS), one line per checkpoint (entries 1 to
// TOTALCHECKPOINTS) and the main player's model name between double quotes; CR LF line ends.
// Numbers are written as their number text without the leading blank. The file has no counts
// of its own: it fits the capacities of the game that wrote it.
//
// Each value lives where its owner keeps it: MAPNO, POSX, POSY, DIRECTION and MPLAYERMODEL in
// WorldState, CURRENCY and POCKETCARRY in PocketState, SCREENMODE in DisplayState, SOUNDMODE in
// Settings, the volumes in AudioState, the pocket states and checkpoints in the world tables.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace gorv {

struct Engine;

struct SaveState {
  // The bytes that stand at the save as this run last read them whole or wrote them itself, and
  // whether the load found them damaged. A write replaces the save only where it still holds
  // these bytes (not damaged), holds nothing, or holds bytes kept in the save folder already:
  // anything else is kept first.
  std::optional<std::string> knownBytes;
  bool knownDamaged = false;
};

// Reads the save into the engine variables. A missing save file (no such file) is repaired
// from the default save, after which the program ends once a key is pressed (ProgramEnd, exit
// status 0; 1 when the default save could not be put in place, which the screen and standard
// error then say); a missing default save is the fatal error 422. A save that is not a regular
// file (a folder, a FIFO, a device) or is far too large, or that stands but cannot be looked
// at, opened or read (no permission, a failing disk) at a first try and at a second a moment
// later, is moved aside under a free dated name and repaired as a missing one. A save read
// whole at the second try is played.
//
// A damaged save (an item past its end, an item that is not the number it must be, a line of
// the wrong shape, a control character in the model name) is read all the same, as every save
// is, but its bytes are first kept under a free dated name beside the erase's backups
// (savedataMM-DD-YYYY-HHMMSS.damaged), since the next save would write what was read over it;
// standard error names both. A copy is made once: a save whose bytes a file in the save folder
// holds already is named with that file instead. The start removes the temporary files that a
// run ended before their rename left, the engine's own names only, and names each on standard
// error. True when the save read cleanly; false when it was damaged or could not be read.
bool LOADSAVEDATA(Engine& e);

// Writes the save from the engine variables; nothing at all with "-NOSAVE" (NOSAVE = 1). The
// file is written whole under a temporary name in the same folder and then renamed over the
// save, so a save that fails half-way leaves the previous one as it was. Before the rename, the
// guard looks at what stands at the save: anything but what this run last read whole and
// cleanly or wrote itself, or bytes kept in the save folder already, is kept first (copied, or
// moved aside when it cannot be read); when that fails the save fails and what stands is left.
// False when the save failed (the failure has been raised and logged); true when it was
// written, or when "-NOSAVE" switched saving off.
bool SAVEGAME(Engine& e);

// Writes the current state as the default save, the same way; NOSAVE does not stop it. False
// when it failed, as for SAVEGAME.
bool WRITEDEFAULTSAVE(Engine& e);

// Backs the save up under a dated name (SLOC + "savedata" + MM-DD-YYYY + ".old", or with "-"
// and the smallest free number from 1 upward before ".old" when anything stands at that name),
// puts the default save in its place through the guard, tells the user and quits through the
// shutdown; never returns. The save is never deleted: when its backup or its replacement
// fails, it still stands, and it is neither logged nor shown as erased.
void ERASESAVEDATA(Engine& e);

}  // namespace gorv
