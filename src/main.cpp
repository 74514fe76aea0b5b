// Makes the platform and the engine, runs the start-up, and maps the program's end to an exit
// code. Every end of the program unwinds here as ProgramEnd.
#include "core/boot.h"
#include "core/engine.h"

int main(int argc, char** argv) {
  try {
    gorv::Platform platform(nullptr, argc, argv);
    gorv::Engine engine(platform);
    gorv::BOOTSEQUENCE(engine);
  } catch (const gorv::ProgramEnd& end) {
    return end.exitCode;
  }
  return 0;
}
