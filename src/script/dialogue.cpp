// Script commands that make characters speak.
#include "core/engine.h"
#include "display/banner.h"
#include "script/commands.h"
#include "script/scan.h"

namespace gorv {

// The text is whatever follows the line's first word, so "say" need not be that word.
void scriptSay(Engine& e) {
  e.display.banner.TEXTSPEECH = argumentText(e.script.SCRIPTLINE.text);
  SHOWTEXTBANNER(e);
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
}

}  // namespace gorv
