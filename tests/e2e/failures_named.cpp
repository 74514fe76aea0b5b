// What a game maker reads on standard error when a file goes wrong during play, not only while
// the game starts: each kind of missing or short file, on the demo with one file broken, gives
// one line naming the file (relative to the game folder) and what happened, however often the
// failure repeats. The log keeps its lines as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// Keys from `at` seconds on, one every 0.2 s.
std::string keys(double at, const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& k : names) {
    out += std::to_string(at) + " key " + k + "\n";
    at += 0.2;
  }
  return out;
}

TEST(FailuresNamed, EachMissingOrShortFileDuringPlayIsNamedOnce) {
  struct Case {
    const char* what;
    std::function<void(const GameCopy&)> breakIt;
    std::string probe;   // the lines of scripts/m1/probe.gsx, run from the prompt at 8 s
    std::string events;  // after that
    std::string err;     // the whole of standard error
    std::string logged;  // the failure's error line, as the log has always written it
    size_t atLeast;      // how often the log holds it
  };
  const Case cases[] = {
      {"a trigger whose script's name has another case",
       [](const GameCopy& g) { fs::rename(g.path("scripts/m1/tolighthouse.gsx"), g.path("scripts/m1/Tolighthouse.gsx")); },
       // Into the trigger zone to the lighthouse, where the trigger fires every frame.
       "warp mainplayer x 724\r\nwarp mainplayer y 324\r\n", "12 close\n",
       "gorv: scripts/m1/tolighthouse.gsx: missing (error 423)\n",
       error("423", "6332", "MISSING SCRIPT FILE - tolighthouse"), 10},
      {"a follow-up script that is not there", [](const GameCopy&) {}, "script nowhere\r\n", "12 close\n",
       "gorv: scripts/m1/nowhere.gsx: missing (error 53)\n", error("53", "6102", "METADATA FILE NOT FOUND"), 1},
      {"a terminal's text file",
       [](const GameCopy& g) { fs::remove(g.path("terminals/tidewatch/lastentry.ddf")); },
       "terminal tidewatch\r\n",
       // The first cell is the missing file: open it, close the viewer, then go to "exit".
       "14 key space\n16 key space\n" + keys(17, {"right", "right", "down", "space"}) + "20 close\n",
       "gorv: terminals/tidewatch/lastentry.ddf: missing (error 53)\n",
       error("53", "23241", "METADATA FILE NOT FOUND"), 1},
      {"sprites of a character on a map entered later, entered twice",
       [](const GameCopy& g) {
         for (const char* s : {"f", "fi1"}) fs::remove(g.path("players/Edda/Edda-" + std::string(s) + ".png"));
         writeFile(g.path("players/Edda/Edda-fi2.png"), "not a picture");
       },
       "map 2\r\nmap 1\r\nmap 2\r\nwarp mainplayer x 300\r\nwarp mainplayer y 250\r\n", "12 close\n",
       "gorv: players/Edda/Edda-f.png: missing\n"
       "gorv: players/Edda/Edda-fi1.png: missing\n"
       "gorv: players/Edda/Edda-fi2.png: cannot be read as a picture\n",
       error("258", "4921", "INVALID HANDLE"), 3},
      {"a menu file one line short, opened twice",
       [](const GameCopy& g) {
         const std::string menu = readFile(g.path("menus/settings.ddf"));
         writeFile(g.path("menus/settings.ddf"), menu.substr(0, menu.size() - 7));  // "title\r\n"
       },
       "",
       // The pause menu's Settings, then Back, twice; then Quit.
       keys(8, {"q", "down", "space"}) + keys(11, {"down", "down", "down", "down", "down", "space"}) +
           keys(13, {"down", "space"}) + keys(15, {"down", "down", "down", "down", "down", "space"}) +
           keys(17, {"down", "down", "down", "down", "space"}),
       "gorv: menus/settings.ddf: ends before its item 22 (error 62)\n",
       error("62", "20032", "INPUT PAST END OF FILE"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameCopy g;
    g.copyFresh(GORV_SOURCE_DIR "/demo");
    c.breakIt(g);
    std::string events = c.events;
    if (!c.probe.empty()) {
      writeFile(g.path("scripts/m1/probe.gsx"), c.probe);
      events = promptLines({"script probe"}, 8) + events;
    }
    const RunResult r = g.run(events, {"-DEVMODE"}, g.datedAndPrinted(60));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_GE(count(logBodies(g.logText()), c.logged), c.atLeast);
  }
}

}  // namespace

// Standard error stays readable when a broken file would flood it: a model name a megabyte long
// (a damaged save) gives short lines, each once, and a full disk, on which every log line and
// then every error line about it fails, gives a few lines, not one a failure.
TEST(FailuresNamed, StandardErrorStaysShortWhenAFileWouldFloodIt) {
  {
    SCOPED_TRACE("a model name of a megabyte");
    GameCopy g(GORV_FIXTURES "/minimal");
    g.setLine("save/savedata.ddf", 6, "\"" + std::string(1 << 20, 'w') + "\"");  // the model's line
    const RunResult r = g.run("9 close\n", {}, g.datedAndPrinted(40));
    EXPECT_EQ(r.exitCode, 0);
    // The minimal game lacks most files; the model's are named once, cut short.
    EXPECT_LT(r.err.size(), 4000u) << r.err.substr(0, 4000);
    size_t model = 0;
    for (const std::string& l : splitLines(r.err, "\n")) {
      EXPECT_LT(l.size(), 300u) << l.substr(0, 300);
      model += l.starts_with("gorv: players/www") && l.ends_with("...: missing");
    }
    EXPECT_EQ(model, 1u) << r.err.substr(0, 4000);
  }
  {
    SCOPED_TRACE("a full disk");
    GameCopy g(GORV_FIXTURES "/minimal");
    g.copyFresh(GORV_FIXTURES "/minimal");
    // Room for the start-up's log lines, then no more: every later line, and every error line
    // about it, fails.
    g.limitFileSize(3000);
    const RunResult r = g.run(promptLines({"giveitem a", "giveitem b", "giveitem c", "giveitem d", "giveitem e"}) +
                                  "9 close\n",
                              {"-DEVMODE"}, g.datedAndPrinted(40));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_GT(fs::file_size(g.logPath()), 2000u);
    // Each message at most three times, then once that further repeats are not shown; the
    // file that cannot be written is named once. (Lines not of the engine's own come from
    // libraries that hit the cap too.)
    std::map<std::string, int> times;
    size_t cut = 0;
    for (const std::string& l : splitLines(r.err, "\n")) {
      if (!l.starts_with("gorv: ")) continue;
      const std::string further = "gorv: further repeats not shown: ";
      if (l.starts_with(further)) {
        ++cut;
        EXPECT_EQ(times["gorv: " + l.substr(further.size())], 3) << l;
      } else {
        EXPECT_LE(++times[l], 3) << l;
      }
    }
    EXPECT_GE(cut, 1u) << r.err;
    EXPECT_EQ(times["gorv: data/consolelog.txt: PATH/FILE ACCESS ERROR (error 75)"], 1) << r.err;
  }
}
