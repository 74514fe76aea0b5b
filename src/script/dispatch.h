// Where scripts start from the world: the engine loop's dispatch of queued follow-ups and marked
// trigger zones, and the interaction the play keys run on space.
#pragma once

namespace gorv {

struct Engine;

// Called by the engine loop once per pass, after the frame and before a requested terminal
// (never from the one-frame step, so no script starts from the world while one runs). Runs a
// queued follow-up script first, then the script of the lowest marked trigger of the current
// map; a marked trigger without its script file raises error 423 and the scan goes on.
void RUNTRIGGERSCRIPTS(Engine& e);

// The interaction: called by the play keys on space (with the select control on). Runs the
// script named by the selected object or character (SELECTOBJECT) in lower case from the
// current map's script folder; a missing script raises error 423, except for an invisible
// collision box. Asks for a cleared screen either way; SELECTOBJECT is kept, so pressing space
// again runs the same script again.
void INTERACTOBJECT(Engine& e);

}  // namespace gorv
