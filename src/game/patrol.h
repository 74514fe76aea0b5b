// Patrolling characters: a character of the map whose patrol target is set walks from its home
// to the target, pauses there, walks home, pauses, and so on while the map is loaded.
#pragma once

namespace gorv {

struct Engine;

// One patrol step for every character of the current map whose target has both coordinates
// non-zero; called once in every engine-loop pass and every one-frame step, after the
// footsteps. Patrols ignore the world: objects do not stop them, and the collision pass pushes
// the main player out of a character's way.
void PILOTPLAYERS(Engine& e);

// The step of character slot i: nothing while a script holds it or while its pause lasts;
// otherwise one step of PACE / PLAYERWALKDIVIDE pixels towards the end of its leg, the x
// distance first, turning to face its way. Arrival, noticed in the call after the last step,
// starts the pause at the other end, facing PLAYERDEFAULT. A pause that is over (or of 0 or
// less) at the target sends the character home in the same call.
//
// The end of a pause is a whole second of the game clock held in 16 bits. One that does not
// fit (a clock past 32767 seconds, about nine hours without a midnight restart) is error 6,
// like every 16-bit field, and leaves the old deadline, which has passed: that pause is
// skipped rather than the character standing for good.
void PILOTPLAYERSTEP(Engine& e, int i);

}  // namespace gorv
