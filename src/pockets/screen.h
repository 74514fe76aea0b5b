// The pocket screen: browsing the carried items one at a time over the dimmed world, and the
// actions on the shown item (look, use on an object, give to a character, combine with a
// second item). OPENPOCKETS (pockets/pockets.h) runs it; the routines here are its parts.
#pragma once
#include <cstdint>
#include <string>

namespace gorv {

struct Engine;

// The screen's state. The shown item's key (CURRENTPOCKETSHORT) and the item last used or given
// with a script (TERMINALHOLD) are the script state's, since the conditional `ifholding` reads
// them; POCKETON, which the text banner reads, is the display state's.
struct PocketScreenState {
  float POCKETDISPLAY = 0;              // index of the item shown; 0 = none chosen yet
  float POCKETLINE = 0;                 // its position in the pocket list: where the next step starts
  std::string POCKETDISPLAYNAME;        // the shown item's display name (without the amount)
  std::string POCKETDISPLAYDESCRIPTION; // its look text
  std::string key;                      // B, C: the screen's last key, upper-cased, read by the browsing,
                                        // the action bar and the combine chooser; "Q" closes the screen
  float POCKETDIVERT = 0;               // 1: the screen is left through an action (no "closepocket")
  float combineFirstItem = 0;           // TEMP81: the first item's index while a second is chosen

  // The action bar.
  float action = 0;                     // the chosen action: 1 look, 2 the second action
  int16_t LOOKSCRIPT = 0;               // position of "[RUNSCRIPT]" in the look text; 0 absent
  std::string lookName;                 // the look script's name

  // The first item of a combination, kept while the second is chosen, and the chooser's passes.
  std::string firstName, firstDescription, firstShort;
  float passes = 0;
};

// Step to the next (previous) carried item in list order from POCKETLINE; both POCKETDISPLAY
// and POCKETLINE stay as they were when there is none (no wrap-around).
void NEXTPOCKETITEM(Engine& e);
void PREVPOCKETITEM(Engine& e);
// Show the pressed right (left) arrow for 0.1 s, on the combine row while combineFirstItem is not 0.
void FLASHPOCKETARROWRIGHT(Engine& e);
void FLASHPOCKETARROWLEFT(Engine& e);

// The action bar of the shown item; on return `key` is "Q" when the screen is to close.
void POCKETACTIONMENU(Engine& e);
// Use on the object or give to the character selected (SELECTOBJECT, OBJECTTYPE).
void USEPOCKETITEM(Engine& e);
// Choose a second carried item and combine the two.
void CHOOSECOMBINEITEM(Engine& e);
// Run the pair's combine script, or say that they do not combine.
void COMBINEPOCKETITEMS(Engine& e);

// Parts shared by the screen and its actions.
namespace pocketparts {
void colours(Engine& e, bool select);           // the pocket select or default colour pair
void drawBox(Engine& e, float handle, double x1, double y1, double x2, double y2);
void drawBar(Engine& e, double dy);             // the pocket bar, moved down by dy
void drawArrows(Engine& e, float right, float left, double dy);
void drawNameBanner(Engine& e, double dy);
// The item's image on the bar; with `report` false an image that is not live is skipped.
void drawItem(Engine& e, double index, double dy, bool report);
void showEntry(Engine& e, double index);        // the entry's name, look text and key shown
void printCentred(Engine& e, const std::string& text, double y);
void speedrunPass(Engine& e, bool tick);        // in speedrun mode: tick, clock, colours
float itemState(Engine& e, double position);    // the state of a list position (0 beyond the catalogue)
// Whether the script is there to run; `why` (when given) tells what stands there instead.
bool scriptExists(Engine& e, float kind, const std::string& name, std::string* why = nullptr);
// The same for a script whose absence has a fallback and no error: what stands there instead
// is named on standard error.
bool scriptOrFallback(Engine& e, float kind, const std::string& name);
bool isRight(const std::string& key);
bool isLeft(const std::string& key);
// The keys that end a pass of the browsing, the screen's and the combine chooser's: "Q" and "I"
// leave, space chooses, the arrows step.
bool endsBrowsingPass(const std::string& key);
// Acts on the browsing's key: an arrow steps to the next (right) or previous (left) carried item
// with its sound and its arrow flashed; space plays "select" and runs `choose`, unless it is null.
void stepOrChoose(Engine& e, void (*choose)(Engine& e));
}  // namespace pocketparts

}  // namespace gorv
