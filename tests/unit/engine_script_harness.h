// An engine with the script fixture game (tests/fixtures/scripts) in its program folder: the
// world tables created, map 1's script folder current, and the log emptied.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/metadata.h"
#include "core/tables.h"
#include "engine_harness.h"
#include "platform/files/numtext.h"
#include "script/script.h"

namespace gorv::test {

// A log line from column 29: the title and the text in their zones, then the number text.
inline std::string event(const std::string& title, const std::string& text, int number = 0) {
  return zoned({title, text}) + (number != 0 ? files::numberText(float(number)) + " " : "");
}

// The script fixture's folders and capacities, its tables made, map 1's script folder current.
inline void scriptFixtureWorld(Engine& g) {
  g.meta.SCRIPTLOC = "scripts/";
  allocateWorld(g, {.objects = 4, .players = 3, .triggers = 3, .pockets = 4, .checkpoints = 8});
  g.world.MAPDIR = "m1/";
}

class ScriptTest : public EngineTest {
 protected:
  // The banner of a `say` line waits for space: press it every half second of virtual time.
  static std::string spaces() { return spacePresses(0.5, 120); }

  void SetUp() override {
    start(spaces());
    copyTree(std::string(GORV_FIXTURES) + "/scripts", dir.str());
    Engine& g = e();
    scriptFixtureWorld(g);
    g.meta.POCKETLOC = "pockets/";
    g.script.POCKETNOS = 4;
    g.world.MPLAYERMODEL = "wren";
    g.world.MAPNO = 1;
    g.world.DIRECTION = 2;
    clearLog();
  }

  // The demo game over the fixture (whose scripts go, so that only the demo's are there), its
  // metadata read, the world tables sized anew for its capacities, and the fades off.
  void demoGame() {
    std::filesystem::remove_all(dir.path() / "scripts");
    copyTree(std::string(GORV_SOURCE_DIR) + "/demo", dir.str());
    Engine& g = e();
    g.boot.ROS = "lnx";
    LOADMETADATA(g);
    g.tables = {};
    ALLOCATEWORLDARRAYS(g);
    g.sw.DISABLEFADE = 1;
  }

  // Writes a script into the fixture's folders ("m1/name", "combine/name", ...).
  void script(const std::string& where, const std::string& bytes) {
    writeFile(dir / ("scripts/" + where + ".gsx"), bytes);
  }

  void run(const std::string& name, float kind = 1) {
    e().script.SCRIPTNAME = name;
    e().script.MAPSCRIPT = kind;
    RUNSCRIPT(e());
  }

  size_t count(const std::string& line) {
    const auto b = events();
    return size_t(std::count(b.begin(), b.end(), line));
  }

  void mark(int slot, const std::string& name) {
    e().tables.TRIGGERNAME.set(e(), slot, name);
    e().tables.TRIGGERA.set(e(), slot, 1);
  }
};

}  // namespace gorv::test
