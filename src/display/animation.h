// Frame animations played on characters, objects and the main player.
#pragma once
#include <cstdint>
#include <string>

namespace gorv {

struct Engine;

// The animation request and the player's state.
struct AnimationState {
  // The request: the animation's name (its folder and file stem under ALOC) and the sprite it
  // plays on: "mainplayer", a character's or an object's name. ANISPRITE is emptied when the
  // animation ends; while it is set, the frame leaves that sprite out.
  std::string ANIFILE;
  std::string ANISPRITE;
  float ANIFRAMES = 0;   // frames of the loaded animation; 0 when none is loaded
  // The character slot and the object slot it was last drawn on; 0 none. Kept afterwards.
  float ANIPLAYER = 0;
  float ANIOBJECT = 0;
  // 1 only while the player runs its world step: the frame is then neither presented nor given
  // its map effect, which the player draws over its own image.
  float EFFECTANI = 0;
  // The frame on screen (1 to the number of frames) and the FRAMES count at which it ends;
  // both 0 outside an animation.
  int32_t frameNo = 0;
  int64_t frameEnd = 0;
};

// Plays ANIFILE once on the sprite ANISPRITE names, the world going on underneath, and returns
// when its last image has been shown. Leaves ANISPRITE empty and ANIFRAMES 0.
void PLAYANIMATION(Engine& e);

}  // namespace gorv
