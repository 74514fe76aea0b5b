// The state of the play keys and the collision pass: the two-key flag, the collision switch,
// the entry under test and what the collision pass remembers between passes.
//
// The rest of the walking state lives with its owners: POSX, POSY, DIRECTION, OPOSX, OPOSY,
// MPWALKING, MPFOOT, MPFOOTLOOP and MPIDLE with the main player in WorldState, the characters'
// PFOOT and PFOOTLOOP in the world tables, and the interaction target SELECTOBJECT and
// OBJECTTYPE in ScriptState, which the script runner, the conditionals and the banner's
// speaker also read.
#pragma once
#include <string>

namespace gorv {

struct MovementState {
  float DIAGONALMOVE = 0;      // 1 during a pass in which two arrow keys are held
  float NOCLIP = 0;            // 1 switches the whole collision pass off
  std::string PROPOSEDOBJECT;  // the name of the entry under test

  // The collision pass's own state. The axis count of the entry under test (0 to 2).
  float axes = 0;
  // For each kind of correction, the map origin after its last correction (0 at start, never
  // reset, also not by a map change): a correction to the same place is logged only once.
  float edgeX = 0, edgeY = 0;
  float objectX = 0, objectY = 0;
  float playerX = 0, playerY = 0;
  // The pending conflict line: the axis letter and the values before and after.
  std::string conflictAxis, conflictBefore, conflictAfter;
};

}  // namespace gorv
