// Script commands that choose who speaks and that change the pockets, the currency, the music
// and the sound effects. Each cuts its argument from the line, sets the request of the routine
// that does the work, calls it and sets the line status; the routines log what they do.
#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "pockets/pockets.h"
#include "script/commands.h"
#include "script/scan.h"

namespace gorv {

namespace {

using loc::step;

// An item command: understood when the pocket list held the key.
void itemCommand(Engine& e, loc::Routine where, std::string PocketState::*request, int16_t ScriptState::*silentHit,
                 float PocketState::*silent, void (*routine)(Engine&)) {
  ScriptState& s = e.script;
  PocketState& pockets = e.pockets;
  at(e, step(where, 1));
  pockets.*request = argumentText(s.SCRIPTLINE.text);
  if (silentHit && s.*silentHit > 0) pockets.*silent = 1;
  at(e, step(where, 2));
  routine(e);
  if (s.POCKETFILE == pockets.*request) s.SCRIPTLINESTATUS = LineStatus::Done;
}

void currencyCommand(Engine& e, loc::Routine where, int16_t ScriptState::*silentHit, float PocketState::*silent,
                     void (*routine)(Engine&)) {
  ScriptState& s = e.script;
  PocketState& pockets = e.pockets;
  at(e, step(where, 1));
  pockets.CURRENCYCHANGE = numberArgument(e, s.SCRIPTLINE.text);
  if (s.*silentHit > 0) pockets.*silent = 1;
  at(e, step(where, 2));
  routine(e);
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

}  // namespace

// Every `speaker` line saves the selection of its moment; the end of the run puts the saved one
// back, so after two lines it is the one from before the second.
void scriptSpeaker(Engine& e) {
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTSPEAKER, 1));
  s.speakerSaved = s.SELECTOBJECT;
  s.speakerRestore = true;
  s.SELECTOBJECT = argumentText(s.SCRIPTLINE.text);
  s.OBJECTTYPE = s.SELECTOBJECT == "mainplayer" ? "OBJ" : "NPC";
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

void scriptGive(Engine& e) {
  itemCommand(e, loc::SCRIPTGIVE, &PocketState::GIVEITEM, &ScriptState::FINDSILENTGIVE, &PocketState::SILENTGIVE,
              GIVEPOCKETITEM);
}

void scriptTake(Engine& e) {
  itemCommand(e, loc::SCRIPTTAKE, &PocketState::TAKEITEM, &ScriptState::FINDSILENTTAKE, &PocketState::SILENTTAKE,
              TAKEPOCKETITEM);
}

void scriptMarkGone(Engine& e) {
  itemCommand(e, loc::SCRIPTMARKGONE, &PocketState::TAKEITEM, nullptr, nullptr,
              [](Engine& g) { MARKPOCKETITEMGONE(g); });
}

void scriptGiveCurrency(Engine& e) {
  currencyCommand(e, loc::SCRIPTGIVECURRENCY, &ScriptState::FINDSILENTGIVECURRENCY, &PocketState::SILENTGIVE,
                  ADDCURRENCY);
}

void scriptTakeCurrency(Engine& e) {
  currencyCommand(e, loc::SCRIPTTAKECURRENCY, &ScriptState::FINDSILENTTAKECURRENCY, &PocketState::SILENTTAKE,
                  REMOVECURRENCY);
}

void scriptSfx(Engine& e) {
  ScriptState& s = e.script;
  at(e, step(loc::SCRIPTSFX, 1));
  e.audio.PLAYSFX = argumentText(s.SCRIPTLINE.text);
  at(e, step(loc::SCRIPTSFX, 2));
  PLAYSOUNDEFFECT(e);
  s.SCRIPTLINESTATUS = LineStatus::Done;
}

// "music control play", "music control stop", "music control pause" (each word tested on its
// own), or "music file " and a track: the track is the line from the sixth character after its
// first blank, counted blindly, so extra blanks between the words become part of the name.
void scriptMusic(Engine& e) {
  ScriptState& s = e.script;
  AudioState& a = e.audio;
  if (s.FINDCONTROL > 0) {
    if (s.FINDPLAY > 0) {
      at(e, step(loc::SCRIPTMUSIC, 11));
      if (a.MUSICPAUSE == 0) a.PLAYMUSIC = a.OLDMUSIC;
      STARTMUSIC(e);
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    if (s.FINDSTOP > 0) {
      at(e, step(loc::SCRIPTMUSIC, 12));
      STOPMUSIC(e);
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    if (s.FINDPAUSE > 0) {
      at(e, step(loc::SCRIPTMUSIC, 13));
      PAUSEMUSIC(e);
      s.SCRIPTLINESTATUS = LineStatus::Done;
    }
    return;
  }
  if (s.FINDFILE > 0) {
    at(e, step(loc::SCRIPTMUSIC, 2));
    const std::string& line = s.SCRIPTLINE.text;
    const size_t start = line.find(' ') + 6;  // " file " holds a blank, so there is one
    a.PLAYMUSIC = start < line.size() ? line.substr(start) : std::string();
    STARTMUSIC(e);
    s.SCRIPTLINESTATUS = LineStatus::Done;
  }
}

}  // namespace gorv
