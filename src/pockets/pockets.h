// The pockets: the item catalogue and item state, the currency, the pocket screen and its
// actions.
#pragma once
#include <string>

#include "pockets/screen.h"

namespace gorv {

struct Engine;

// The currency and the carried tally, the requests set by the callers just before a call, and
// the pocket screen's state.
struct PocketState {
  float CURRENCY = 0;         // amount of the currency
  float POCKETCARRY = 0;      // running tally of pocket items carried (never recomputed)
  std::string GIVEITEM;       // the key of the item to give
  std::string TAKEITEM;       // the key of the item to take or mark gone
  float SILENTGIVE = 0;       // 1: no animation for the next give (item or currency)
  float SILENTTAKE = 0;       // 1: no animation for the next take (item or currency)
  float CURRENCYCHANGE = 0;   // the amount to add or remove
  // The working state of a give, take, mark-gone or currency change, 0 between calls.
  float lookupPosition = 0;   // the position in the pocket list the last lookup reached
  double slidePosition = 0;   // the item picture's x during a slide
  PocketScreenState screen;   // the pocket screen and its actions (pockets/screen.h)
};

void LOADPOCKETITEMS(Engine& e);
void UNLOADPOCKETITEMS(Engine& e);
void GIVEPOCKETITEM(Engine& e);
void TAKEPOCKETITEM(Engine& e);
// Marks TAKEITEM gone for good; false when the key is not in the pocket list or is the money's.
bool MARKPOCKETITEMGONE(Engine& e);
void ADDCURRENCY(Engine& e);
void REMOVECURRENCY(Engine& e);
// The pocket screen, opened by "I" during play; returns when it is closed.
void OPENPOCKETS(Engine& e);

}  // namespace gorv
