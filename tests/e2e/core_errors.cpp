// What a game maker reads on standard error at the start-up: one line for each fatal report and
// for each file or folder found missing, naming it, on fixture games with files taken away. The
// reports and the log lines stay as they are (the other start-up tests check them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::RunResult;
using namespace gorv::test::e2e;

const std::string kMinimal = GORV_FIXTURES "/minimal";
const std::string kDemo = GORV_SOURCE_DIR "/demo";

TEST(CoreErrors, StandardErrorNamesWhatIsMissing) {
  struct Case {
    const char* name;
    std::string game;
    std::vector<std::string> removed;
    std::string err;  // the whole of standard error
    int exitCode;
  };
  const Case cases[] = {
      {"nothing missing", kDemo, {}, "", 0},
      {"engine metadata", kMinimal, {"data/engine.ddf"}, "gorv: data/engine.ddf: missing (error 420)\n", 1},
      {"folder list", kMinimal, {"data/filelocother.ddf"}, "gorv: data/filelocother.ddf: missing (error 420)\n", 1},
      {"colour table", kMinimal, {"data/colours.ddf"}, "gorv: data/colours.ddf: missing (error 420)\n", 1},
      {"a folder", kMinimal, {"maps"}, "gorv: maps/: missing (error 421)\n", 1},
      {"the save and the default save", kMinimal, {"save/savedata.ddf", "save/defaultsave.ddf"},
       "gorv: save/defaultsave.ddf: missing (error 422)\n", 1},
      {"a map file", kDemo, {"maps/m1/map1.ddf"}, "gorv: maps/m1/map1.ddf: missing (error 53)\n", 0},
      // Read by several loaders, named once.
      {"the music list", kDemo, {"music/musicfiles.ddf"}, "gorv: music/musicfiles.ddf: missing (error 53)\n", 0},
      // Missing pictures, sounds and fonts raise nothing while loading; they are named all the same.
      {"a picture, a sound and a font", kDemo, {"ui/arrowleft.png", "sfx/talk.ogg", "fonts/DejaVuSans.ttf"},
       "gorv: ui/arrowleft.png: missing\ngorv: fonts/DejaVuSans.ttf: missing\ngorv: sfx/talk.ogg: missing\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameCopy g;
    g.copyFresh(c.game);
    for (const std::string& f : c.removed) fs::remove_all(g.path(f));
    // The demo plays from its title menu until the close; the fatal reports end on the key.
    const RunResult r = g.run("1 key space\n30 close\n", {}, g.datedAndPrinted(60));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
  }
}

// A name from the game's data that leads out of its folder is taken as a missing file; standard
// error names it as the data built it, so the ".." shows, and says that it was refused rather
// than looked for. The map's track, no longer in the music list, is named as such.
TEST(CoreErrors, StandardErrorNamesANameThatLeadsOutside) {
  GameCopy g;
  g.copyFresh(kDemo);
  g.setLine("pockets/pocketfiles.ddf", 1, "../../outside");
  g.setLine("music/musicfiles.ddf", 2, "../../../etc/tune");
  const RunResult r = g.run("1 key space\n30 close\n", {}, g.datedAndPrinted(60));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "gorv: music/../../../etc/tune.ogg: leads outside its folder, taken as missing\n"
            "gorv: pockets/../../outside/../../outside.ddf: leads outside its folder, taken as missing\n"
            "gorv: pockets/../../outside/../../outside.png: leads outside its folder, taken as missing\n"
            "gorv: music/marsh.ogg: not in the music list\n");
}

// A fatal report after the start-up gets its line too, with the description when no file is
// concerned.
TEST(CoreErrors, FatalReportsAfterTheStartUpAreNamedToo) {
  GameCopy g;
  g.copyFresh(kDemo);
  fs::remove(g.path("music/musicfiles.ddf"));
  const std::string events =
      "20 key \\\n"
      "20.5 text error 666\n"
      "21 key enter\n"
      "23 key space\n";
  const RunResult r = g.run(events, {"-DEVMODE"}, g.datedAndPrinted(60));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "gorv: music/musicfiles.ddf: missing (error 53)\n"
            "gorv: DEMONIC ERROR - CONTACT LOCAL UAC REP (error 666)\n");
  const auto log = logBodies(g.logText());
  EXPECT_EQ(count(log, zoned({"ERROR:  666 ", "LINE:  25111 ", "DEMONIC ERROR - CONTACT LOCAL UAC REP"})), 1u);
}

}  // namespace
