// The pocket bar's animation of a give or take, shared by the items and the currency: the world
// dims, the bar unrolls down from the top edge, the picture slides in from the left or out to
// the right (with the amount of a currency change), a sound plays and the world undims.
#pragma once
#include <string>

#include "core/locations.h"

namespace gorv {

struct Engine;

struct PocketSlide {
  loc::Routine routine;  // the caller, whose step `step` the animation is (sub-steps 1 to 6)
  int step;
  int picture;           // image handle of the picture; 0 for none
  double from;           // the picture's first x
  double until;          // the slide stops once x is no longer below this
  const char* sound;     // "pickup" or "drop"
  bool amount;           // print the currency change half a picture left of the picture
};

void runPocketSlide(Engine& e, const PocketSlide& s);

// The pocket list file, POCKETLOC + "pocketfiles.ddf".
std::string pocketList(const Engine& e);

// Whether a position of the pocket list names a live catalogue entry: 1 to POCKETNOS, entry 1
// always.
bool liveEntry(const Engine& e, double position);

// Sets the text colours to the currency pair of the colour table.
void currencyColours(Engine& e);

// The image of the catalogue entry at a position of the pocket list; 0 (none) for a position
// beyond the loaded catalogue (entries 1 to POCKETNOS; entry 1 always counts).
int pocketPicture(Engine& e, float position);

// Reads the pocket list from its start until a key equals `key` or the list ends, leaving the
// key read last in POCKETFILE; gives the position reached (the item's index when POCKETFILE
// equals `key`). The lookup is step `step` of the routine: sub-step 1 opens the list, 2 reads
// a key. The list is read anew for every lookup.
float findPocketItemAt(Engine& e, const std::string& key, loc::Routine routine, int step);

}  // namespace gorv
