// The world tables' capacities of a test or fuzz game, set and the tables made in one step.
// Shared by the unit tests and the fuzz targets, so it needs the engine only.
#pragma once
#include "core/engine.h"
#include "core/tables.h"

namespace gorv::test {

// One of each unless a field says otherwise (designated initialisers name the ones that differ).
struct WorldCapacities {
  float objects = 1, players = 1, triggers = 1, pockets = 1, checkpoints = 1, frames = 1, sfxs = 1, musics = 1;
};

inline void allocateWorld(Engine& g, const WorldCapacities& c) {
  Metadata& m = g.meta;
  m.TOTALOBJECTS = c.objects;
  m.TOTALPLAYERS = c.players;
  m.TOTALTRIGGERS = c.triggers;
  m.TOTALPOCKETS = c.pockets;
  m.TOTALCHECKPOINTS = c.checkpoints;
  m.TOTALFRAMES = c.frames;
  m.TOTALSFXS = c.sfxs;
  m.TOTALMUSICS = c.musics;
  ALLOCATEWORLDARRAYS(g);
}

}  // namespace gorv::test
