// The screen and the sixteen interface images.
#pragma once

namespace gorv {

struct Engine;

// Names the window, makes the RESX x RESY screen image, applies SCREENMODE (1 fullscreen with
// square pixels, 2 windowed, anything else leaves the window as it is) and hides the mouse
// pointer outside developer mode.
void SETSCREENMODE(Engine& e);
// Loads the sixteen interface images from UILOC; a missing one keeps the invalid handle -1
// without a word, so only drawing or freeing it later is reported.
void LOADUIIMAGES(Engine& e);
// Frees the sixteen handles; the handle variables keep their values.
void UNLOADUIIMAGES(Engine& e);

}  // namespace gorv
