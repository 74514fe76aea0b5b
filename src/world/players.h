// The main player and the map's characters.
//
// A model is a folder PLOC + stem + "/" holding stem + ".ddf" (label, sprite width and height,
// step, two talk notes in hertz) and 22 sprites stem + "-" + suffix + ".png": standing f, b, r,
// l; walking fl, fr, bl, br, rl, rr, ll, lr; idle fi1, fi2, bi1, bi2, li1, li2, ri1, ri2; and
// the banner portraits face1, face2.
#pragma once

namespace gorv {

struct Engine;

// Loads the model MPLAYERMODEL and centres the main player on the screen. Nothing when the
// name equals OLDMPLAYERMODEL (also during start-up); after start-up a new name first frees
// the old sprites. False when it loaded nothing.
bool LOADMAINPLAYER(Engine& e);
// Frees the main player's 22 sprites.
void UNLOADMAINPLAYER(Engine& e);
// Loads the model of every live character slot and puts each character in its starting state.
void LOADMAPPLAYERS(Engine& e);
// Fades out (unless a script runs) and frees the sprites of the live character slots.
void UNLOADMAPPLAYERS(Engine& e);

}  // namespace gorv
