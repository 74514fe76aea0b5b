// The six fades and dims: a black, partly transparent veil drawn over each freshly drawn frame
// of the world, stepping at FADESPEED steps a second while the clock ticks.
//
// FADESTATUS pairs them: a fade-in or an undim runs only while it is 0 and leaves it 1, a
// fade-out or a dim runs only while it is 1 and leaves it 0. With DISABLEFADE 1 none runs.
// Every call, also one that is skipped, leaves the screen presenting automatically, so a screen
// drawn after a fade need not present its frames itself.
#pragma once

namespace gorv {

struct Engine;

void FADEIN(Engine& e);       // black to the picture, 52 steps
void SLOWFADEIN(Engine& e);   // the same with half a second after every step
void UNDIMSCREEN(Engine& e);  // the half-dark veil (alpha 128) to alpha 3, 26 steps
void FADEOUT(Engine& e);      // the picture to black, 52 steps
void SLOWFADEOUT(Engine& e);  // the same with half a second after every step
void DIMSCREEN(Engine& e);    // the picture to a half-dark veil (alpha 125), 26 steps

}  // namespace gorv
