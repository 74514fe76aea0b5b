// Script commands for what the player sees and when the script goes on: fades and dims, the
// effects switch, waits with the world running (`wait`) or frozen (`halt`), clearing the screen,
// the loading icon, fullscreen images, handing over to a terminal and the play-key switches.
#include <array>
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "display/fades.h"
#include "display/fullscreen.h"
#include "game/draw.h"
#include "game/loop.h"
#include "platform/files/paths.h"
#include "platform/gfx/image.h"
#include "script/commands.h"
#include "script/scan.h"

namespace gorv {

namespace {

using loc::step;

// Runs `first` when the line holds the keyword of `firstHit`, then `second` for `secondHit`
// (both may run); the line is understood when either ran.
void eitherOrBoth(Engine& e, int where, int16_t ScriptState::*firstHit, void (*first)(Engine&),
                  int16_t ScriptState::*secondHit, void (*second)(Engine&)) {
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTFADE, where * 10 + 1));
  if (s.*firstHit != 0) {
    first(e);
    s.SCRIPTLINESTATUS = LineStatus::Done;
  }
  at(e, step(loc::SCRIPTFADE, where * 10 + 2));
  if (s.*secondHit != 0) {
    second(e);
    s.SCRIPTLINESTATUS = LineStatus::Done;
  }
}

void effectsOn(Engine& e) { e.sw.DISABLEFADE = 0; }
void effectsOff(Engine& e) { e.sw.DISABLEFADE = 1; }

struct ControlWord {
  int16_t ScriptState::*hit;
  float Metadata::*control;
  const char* enabled;
  const char* disabled;
};

const std::array<ControlWord, 7> kControlWords = {{
    {&ScriptState::FINDUP, &Metadata::UCONTROL, "up control enabled", "up control disabled"},
    {&ScriptState::FINDDOWN, &Metadata::DCONTROL, "down control enabled", "down control disabled"},
    {&ScriptState::FINDLEFT, &Metadata::LCONTROL, "left control enabled", "left control disabled"},
    {&ScriptState::FINDRIGHT, &Metadata::RCONTROL, "right control enabled", "right control disabled"},
    {&ScriptState::FINDSELECT, &Metadata::SCONTROL, "select control enabled", "select control disabled"},
    {&ScriptState::FINDPOCKETS, &Metadata::PCONTROL, "pocket control enabled", "pocket control disabled"},
    {&ScriptState::FINDBACK, &Metadata::BCONTROL, "back control enabled", "back control disabled"},
}};

}  // namespace

void scriptFade(Engine& e) {
  KeepLocation keep(e);
  eitherOrBoth(e, 1, &ScriptState::FINDIN, FADEIN, &ScriptState::FINDOUT, FADEOUT);
}

void scriptSlowFade(Engine& e) {
  KeepLocation keep(e);
  eitherOrBoth(e, 2, &ScriptState::FINDIN, SLOWFADEIN, &ScriptState::FINDOUT, SLOWFADEOUT);
}

// "off" first: a line holding both ends dimmed.
void scriptDim(Engine& e) {
  KeepLocation keep(e);
  eitherOrBoth(e, 3, &ScriptState::FINDOFF, UNDIMSCREEN, &ScriptState::FINDON, DIMSCREEN);
}

void scriptEffects(Engine& e) {
  KeepLocation keep(e);
  eitherOrBoth(e, 4, &ScriptState::FINDON, effectsOn, &ScriptState::FINDOFF, effectsOff);
}

void scriptWait(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTWAIT, 1));
  float deadline = e.clock.CTIME + numberArgument(e, s.SCRIPTLINE.text);
  // At least one step, also for 0 or less.
  for (;;) {
    const double carried = e.clock.carried;
    at(e, step(loc::SCRIPTWAIT, 2));
    ENGINESTEP(e);
    // At midnight the clock's deadlines move (ENGINETICK): the wait's moves with them, so it
    // lasts as long as it was set for.
    at(e, step(loc::SCRIPTWAIT, 3));
    if (e.clock.carried != carried) deadline = float(double(deadline) + (e.clock.carried - carried));
    if (e.clock.CTIME >= deadline) break;
  }
  // An end request made during the wait (the developer prompt's script stop) stands.
  at(e, step(loc::SCRIPTWAIT, 4));
  if (s.SCRIPTLINESTATUS != LineStatus::DoneAndEnd) s.SCRIPTLINESTATUS = LineStatus::Done;
}

void scriptHalt(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::SCRIPTHALT, 1));
  const float seconds = numberArgument(e, e.script.SCRIPTLINE.text);
  at(e, step(loc::SCRIPTHALT, 2));
  e.p.wait(seconds);
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
}

void scriptClear(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::SCRIPTCLEAR, 1));
  e.loop.CLEARSCREEN = 1;
  at(e, step(loc::SCRIPTCLEAR, 2));
  DRAWFRAME(e);
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
}

// Drawn only: the icon shows with the next frame that is presented.
void scriptLoading(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  at(e, step(loc::SCRIPTLOADING, 1));
  e.p.images.drawScaled(e.p.screen(), platformInt(e.display.LOADICON), 1, 1, platformInt(m.LOADICONRESX + 1),
                        platformInt(m.LOADICONRESY + 1));
  e.script.SCRIPTLINESTATUS = LineStatus::Done;
}

void scriptShowImage(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTSHOWIMAGE, 1));
  const std::string name = argumentText(s.SCRIPTLINE.text);
  // A picture that is not there leaves the line undone (the log calls it invalid); standard
  // error names the picture.
  const std::string path = files::pathInside(name, e.meta.UILOC + name + ".png", files::Reach::Tree, &e.p.fail);
  if (std::string why; !files::fileToRead(path, &why, files::kMaxAssetBytes)) {
    if (!name.empty()) e.p.fail.tellFile(path, why.empty() ? "missing" : why);
    return;
  }
  at(e, step(loc::SCRIPTSHOWIMAGE, 2));
  s.SHOWIMAGE = name;
  SHOWFULLSCREENIMAGE(e);
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

// The terminal opens from the engine loop once the script has ended and its caller returned.
void scriptTerminal(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::SCRIPTTERMINAL, 1));
  e.terminal.RUNTERMINAL = argumentText(e.script.SCRIPTLINE.text);
  e.script.terminalRequested = true;
  e.script.SCRIPTLINESTATUS = LineStatus::DoneAndEnd;
}

// The keyword "control" itself holds "on", so every named switch is first enabled, and a line
// with "off" then disables it. The log names the last switch set.
void scriptControl(Engine& e) {
  KeepLocation keep(e);
  ScriptState& s = e.script;
  std::string pending;
  at(e, step(loc::SCRIPTCONTROL, 1));
  for (const ControlWord& word : kControlWords) {
    if (s.*word.hit == 0) continue;
    if (s.FINDON != 0) {
      e.meta.*word.control = 1;
      pending = word.enabled;
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    if (s.FINDOFF != 0) {
      e.meta.*word.control = 0;
      pending = word.disabled;
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
  }
  at(e, step(loc::SCRIPTCONTROL, 2));
  if (s.SCRIPTLINESTATUS == LineStatus::Done) logEvent(e, "INPUT CONTROL:", pending, 0);
}

}  // namespace gorv
