// Maps: background frames, objects, characters and triggers.
//
// A map N lives in the folder MLOC + "mN/": the map file "mapN.ddf" and the two background
// frames "mapNa.png" and "mapNb.png". The map file is read item by item: the header (name,
// music track, effect, width, height, and the live counts of objects, characters and
// triggers), then one slot for every entry of each table, live or not (object: name, x, y;
// character: model, x, y, patrol target x and y, pause, facing; trigger: script, x1, y1, x2,
// y2), so a map file fits the capacities it was written for.
//
// An object is a folder OLOC + stem + "/" holding stem + ".ddf" (label, width, height, step)
// and the frames stem + "a.png" and stem + "b.png"; a slot named "[COLLISIONONLY]" is an
// invisible box whose corner and size are packed into its two numbers (see MAPCOLLISIONBOX).
#pragma once

namespace gorv {

struct Engine;

// Changes the world to the map MAPNO. After start-up the same number as OLDMAPNO does nothing
// at all; a new one first frees the current map (characters, objects, background frames).
// Then the map is read, its objects and characters loaded, carried values applied, random
// phases drawn, its music started, and it fades in (not during start-up or a script). False when
// it did nothing.
bool LOADMAP(Engine& e);
// Frees the two background frames and logs the map left (the current one during the shutdown).
void UNLOADMAP(Engine& e);
// Moves the characters' carried values into the slots of the same index and clears them.
void APPLYCARRYVALUES(Engine& e);
// Draws the random animation phases of the objects, the characters and the map, each when its
// switch in the engine metadata is on.
void GENERATEOFFSETS(Engine& e);

// Completes every live object slot: a named object from its definition file and its two
// frames, an invisible box by unpacking its numbers.
void LOADMAPOBJECTS(Engine& e);
// Frees the frames of the live object slots.
void UNLOADMAPOBJECTS(Engine& e);
// Unpacks the invisible box of object slot `slot`: its x holds the left and top edges as
// "left.top", its y the width and height as "width.height"; a fraction of one or two digits
// counts hundredths, of three or more thousandths (250.5 is left 250, top 50; 250.05 top 5).
// The digits are those of the number's shortest text, so trailing zeros in the file are lost.
void MAPCOLLISIONBOX(Engine& e, int slot);

}  // namespace gorv
