// Frame animations played on characters, objects and the main player.
#pragma once
#include <string>

namespace gorv {

struct Engine;

// The animation request and the player's state.
struct AnimationState {
  std::string ANIFILE;  // the animation file named by the request
};

// Plays ANIFILE once on the sprite that the request names and returns.
void PLAYANIMATION(Engine& e);

}  // namespace gorv
