// The world's scalars: the current map (its names, size, live counts, background frames and
// phase), the values carried to the next map, and the main player's model, sprites and place on
// the screen. The per-entry records (objects, characters, triggers, carried values) live in the
// world tables (core/tables.h).
//
// Image handles are whole numbers kept in floats, as the engine keeps them; a failed load leaves
// the platform's invalid handle, -1.
#pragma once
#include <string>

namespace gorv {

struct WorldState {
  // CURRENTMAP.
  float MAPNO = 0;            // the current map; the callers set it before LOADMAP
  float OLDMAPNO = 0;         // the map before the last change; written only by the callers
  std::string MAPNAME;        // from the map file
  std::string OLDMAPNAME;     // the map before the last change (callers copy MAPNAME here)
  std::string MAPFILE;        // "map" + N
  std::string MAPDIR;         // "m" + N + "/": the map's folder and its script folder
  float MAPEFFECT = 0;        // MAPEFFECTCODE
  float MAPX = 0;             // map size in pixels
  float MAPY = 0;
  float MAPOBJECTNO = 0;      // live counts of the object, character and trigger tables
  float MAPPLAYERNO = 0;
  float MAPTRIGGERNO = 0;
  float MAPA = 0;             // the two background frames, alternated once a second
  float MAPB = 0;
  float MAPANIOFFSET = 0;     // random phase of that alternation, 0 <= phase < 1
  float MAPLOC1X = 0;         // screen corners of the map, written by the frame renderer
  float MAPLOC1Y = 0;
  float MAPLOC2X = 0;
  float MAPLOC2Y = 0;

  // CARRIEDPLAYER: 1 while the characters' carried values wait for the next map with characters.
  float CARRYVALUES = 0;

  // MAINPLAYERSTATE.
  std::string MPLAYERMODEL;   // the main player's model name
  std::string OLDMPLAYERMODEL;  // the model before the last change; "" at start
  float MPX = 0;              // sprite size
  float MPY = 0;
  float MPNOTE1 = 0;          // talk notes in hertz (0: silence)
  float MPNOTE2 = 0;
  // SPRITESET of the main player.
  float MPF = 0, MPB = 0, MPR = 0, MPL = 0;        // standing: front, back, right, left
  float MPFL = 0, MPFR = 0, MPBL = 0, MPBR = 0;    // walking front and back, two frames each
  float MPRL = 0, MPRR = 0, MPLL = 0, MPLR = 0;    // walking right and left
  float MPFI1 = 0, MPFI2 = 0, MPBI1 = 0, MPBI2 = 0;  // idle front and back
  float MPLI1 = 0, MPLI2 = 0, MPRI1 = 0, MPRI2 = 0;  // idle left and right
  float MPFACE1 = 0, MPFACE2 = 0;                  // the text banner's portraits
  float MPPOSX = 0;           // screen position of the sprite's top-left corner: the screen's
  float MPPOSY = 0;           // centre less half the sprite
  float POSX = 0;             // map offset: the map origin on the screen
  float POSY = 0;
  float DIRECTION = 0;        // DIRECTIONCODE of the main player: 1 up, 2 down, 3 right, 4 left
  float OPOSX = 0;            // the map origin before the last key step
  float OPOSY = 0;
  float MPWALKING = 0;        // 1 while walking
  float MPFOOT = 0;           // walking frame, 1 or 2
  float MPFOOTLOOP = 0;       // frames since the last flip
  float MPIDLE = 0;           // whole clock second from which the idle pair shows
};

}  // namespace gorv
