// The engine loop, the one-frame step and the clock tick.
#pragma once

namespace gorv {

struct Engine;

// Entered once, at the end of the start-up; never returns: the process ends from a routine it
// calls (the shutdown, a fatal error, the developer prompt, the updater). Each pass is one
// frame: the key, the play keys, collisions, footsteps, patrols, the frame, the trigger
// scripts, a requested terminal, the frame-rate wait and the tick.
[[noreturn]] void ENGINELOOP(Engine& e);

// One frame of the world for whatever waits across frames (a script's waits and moves, an
// animation, the updater's screens): the frame-rate wait, the key, collisions, footsteps,
// patrols, the tick, the frame and the play keys. It starts no script from the world and opens
// no terminal.
void ENGINESTEP(Engine& e);

// Advances the clock by one tick: the midnight restart, CTIME, FRAMES, frames per second and
// the speedrun time. First it takes a pending close request, only while no script runs, and
// then enters the shutdown instead of ticking.
void ENGINETICK(Engine& e);

// The platform clock's reading held as ITIME (a 32-bit float): the nearest float not above the
// reading. Rounded to nearest, ITIME could lie a little above the clock (a float keeps about
// 4 ms at the hours of a day), CTIME would come out below 0 and the tick would take that for
// midnight until the clock moved on.
float clockMark(double reading);

}  // namespace gorv
