// The text banner: the typewriter speech box every line of dialogue and every message to the
// player goes through.
#pragma once

namespace gorv {

struct Engine;

// Shows TEXTSPEECH in the banner and returns once the player has pressed space at its end.
// The speaker follows the selection: with OBJECTTYPE "NPC" the character named SELECTOBJECT
// (its name tag, face and talk notes), with "OBJ" the main player (its model's name, face and
// notes), and with an empty type the narrator (the model's name, no face). Over the menu or the
// pocket screen it shows no name tag or face, and dims the world only while a script runs.
// Leaves TEXTSPEECH empty, the key buffer empty and both text colours fully transparent black.
void SHOWTEXTBANNER(Engine& e);

}  // namespace gorv
