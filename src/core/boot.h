// The engine's entry: the start-up sequence, from the first instruction to the engine loop.
#pragma once
#include <string>

namespace gorv {

struct Engine;

// Runs once and never returns: it ends in the engine loop, the shutdown, a fatal report or
// the repair of a missing save file (all of which unwind with ProgramEnd).
void BOOTSEQUENCE(Engine& e);

// The operating-system tag ROS from the platform's tag text: "win", "lnx", "mac" or empty.
std::string rosFromTag(const std::string& tag);

}  // namespace gorv
