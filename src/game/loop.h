// The engine loop and the clock tick.
#pragma once

namespace gorv {

struct Engine;

// Never returns: the process ends from a routine it calls.
[[noreturn]] void ENGINELOOP(Engine& e);
// Advances the clock by one tick; takes a pending close request (only while no script runs)
// and enters the shutdown with it.
void ENGINETICK(Engine& e);

}  // namespace gorv
