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

// Moves every running deadline taken from the game clock by `by` seconds, so that each keeps its
// moment when the clock's readings change meaning: when the platform clock falls back at
// midnight and when the game clock starts again (the tick's restart, the start of play). The
// patrols' pauses (also those carried to the next map), the main player's idle second, the
// storm's next flash and the frames-per-second window move here; a deadline kept elsewhere
// follows ClockState::carried. Whole-second deadlines are rounded up, so none ends early.
void carryDeadlines(Engine& e, double by);

// Starts the game clock at the platform clock's `reading`, as the start-up does when play
// begins: CTIME 0, or what the late-start test seam asks for (at most the time of day), with
// the frame counters on as far as the seam asks; the frames-per-second window goes with it.
void startGameClock(Engine& e, double reading);

}  // namespace gorv
