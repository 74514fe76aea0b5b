// The real binary through the headless backend: start-up, the console log, the fatal report on
// the default text screen, and the shutdown, on the demo and on small fixture games.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

const std::string kMinimal = GORV_FIXTURES "/minimal";
const std::string kDemo = GORV_SOURCE_DIR "/demo";

// A copy of a game folder, run on 06-15-2024 from 09:30:00.
class Game : public GameCopy {
 public:
  using GameCopy::GameCopy;

  std::string log() const { return logText(); }
  std::vector<std::string> logLines() const { return splitLines(log(), "\r\n"); }

  // Keeps the first `items` lines of a data file.
  void truncate(const std::string& rel, size_t items) {
    auto lines = splitLines(readFile(path(rel)), "\r\n");
    std::string out;
    for (size_t i = 0; i < items && i < lines.size(); ++i) out += lines[i] + "\r\n";
    writeFile(path(rel), out);
  }

  RunResult run(const std::string& events, const std::vector<std::string>& args = {}) {
    return GameCopy::run(events, args, datedAndPrinted(120));
  }
};

// The folders in the order the folder check tests them (the file order swaps 2 and 3).
const std::vector<std::string> kFolders = {"data/",    "players/", "maps/", "fonts/", "save/",
                                           "objects/", "scripts/", "music/", "sfx/",  "pockets/",
                                           "ui/",      "terminals/", "animations/", "menus/"};

std::vector<std::string> controls(bool enabled) {
  const char* names[] = {"up", "down", "left", "right", "select", "pocket", "back"};
  std::vector<std::string> out;
  for (int k = 0; k < 7; ++k)
    out.push_back(event("INPUT CONRTOL:", std::string(names[k]) + (enabled ? " control enabled" : " control disabled"),
                        " " + std::to_string(k + 1) + " "));
  return out;
}

// ---------------------------------------------------------------------------------------------

TEST(CoreStartup, MinimalGameStartsAndClosesWithEveryStartupLineInOrder) {
  Game g(kMinimal);
  RunResult r = g.run("2 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto lines = g.logLines();
  ASSERT_GE(lines.size(), 3u);
  // Every line starts with the date and the time in their zones.
  const std::regex stamp(R"(06-15-2024    \d\d:\d\d:\d\d      .*)");
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, stamp)) << l;

  std::vector<std::string> want = {
      "Gorv CONSOLE LOG",
      "=== SYSTEM BOOT ===",
      event("OPERATING SYSTEM DETECTED:", "Linux"),
      event("LOADED METADATA:", "data/engine.ddf"),
      event("ENGINE VERSION NUMBER:", "1.0"),
      event("GAME DATA FOUND:", "Fixture"),
      event("GAME VERSION NUMBER:", "1.0 DEV"),
  };
  for (const auto& f : kFolders) want.push_back(event("DIRECTORY ACTIVE:", f));
  want.push_back(event("ARRAY VALUES ASSIGNED", ""));
  for (const auto& c : controls(true)) want.push_back(c);
  // The fixture has no world files: the model and the map load with recoverable errors only.
  want.push_back(event("MAIN PLAYER LOADED: ", "wren"));
  want.push_back(event("MAP LOADED: ", "", " 1 "));
  want.push_back(event("NO OBJECTS ATTACHED TO MAP", ""));
  want.push_back(event("NO PLAYERS ATTACHED TO MAP", ""));
  want.push_back(event("ENGINE LOOP: ", "active!"));
  auto b = bodies(lines);
  EXPECT_TRUE(inOrder(b, want));
  EXPECT_EQ(b.front(), "Gorv CONSOLE LOG");

  // The close comes while the developer logo is held, which ticks no clock: it waits for the
  // loop's first tick, whose request line carries the logo fade-in's 52 ticks; the quit marker
  // ends the run. The one frame drawn before that tick has no background frame and no main
  // player sprite to draw (the fixture has no world files).
  auto request = std::find_if(b.begin(), b.end(), [](auto& l) { return l.rfind("SYSTEM QUIT REQUESTED!", 0) == 0; });
  ASSERT_NE(request, b.end());
  const auto loop = std::find(b.begin(), b.end(), event("ENGINE LOOP: ", "active!"));
  ASSERT_EQ(request - loop, 3);  // taken by the loop's first tick after the close
  EXPECT_EQ(loop[1], zoned({"ERROR:  258 ", "LINE:  7301 ", "INVALID HANDLE"}));
  EXPECT_EQ(loop[2], zoned({"ERROR:  258 ", "LINE:  7501 ", "INVALID HANDLE"}));
  std::smatch m;
  ASSERT_TRUE(std::regex_match(*request, m, std::regex(zoned({"SYSTEM QUIT REQUESTED!", "FRAMES: "}) + R"( (\d+) )")))
      << *request;
  EXPECT_EQ(std::stoi(m[1]), 52);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");

  // The log grows across runs: the second run adds its own boot and quit markers, no header.
  r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  b = bodies(g.logLines());
  EXPECT_EQ(count(b, "Gorv CONSOLE LOG"), 1u);
  EXPECT_EQ(count(b, "=== SYSTEM BOOT ==="), 2u);
  EXPECT_EQ(count(b, "=== SYSTEM QUIT ==="), 2u);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
}

TEST(CoreStartup, StagedDemoStartsAndClosesCleanly) {
  Game g(kDemo);
  fs::remove(g.logPath());
  RunResult r = g.run("3 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto b = bodies(g.logLines());
  ASSERT_FALSE(b.empty());
  std::vector<std::string> want = {"Gorv CONSOLE LOG", "=== SYSTEM BOOT ===",
                                   event("OPERATING SYSTEM DETECTED:", "Linux")};
  EXPECT_TRUE(inOrder(b, want));
  EXPECT_EQ(std::count_if(b.begin(), b.end(), [](auto& l) { return l.rfind("DIRECTORY ACTIVE:", 0) == 0; }), 14);
  EXPECT_EQ(count(b, event("ARRAY VALUES ASSIGNED", "")), 1u);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
  for (const auto& l : b) EXPECT_EQ(l.find("ERROR: "), std::string::npos) << l;
  for (const auto& l : b) EXPECT_NE(l, event("GAME DATA FOUND:", "Gorv")) << "the demo has a title of its own";
}

// A missing metadata file is fatal before the log's settings are known: the report goes to
// the default text screen and the log is left exactly as it was.
TEST(CoreStartup, MissingMetadataFileGives420ReportAndLeavesTheLogUntouched) {
  struct Case {
    const char* file;
    const char* line;
    const char* closing;
  };
  const Case cases[] = {
      {"data/engine.ddf", "LINE:  201 ", "Gorv will now close."},  // no title read yet
      {"data/filelocother.ddf", "LINE:  202 ", "Fixture will now close."},
      {"data/colours.ddf", "LINE:  203 ", "Fixture will now close."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Game g(kMinimal);
    const std::string before = "earlier run\r\n";
    writeFile(g.logPath(), before);
    fs::remove(g.path(c.file));
    RunResult r = g.run("1 key space\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(g.log(), before);

    auto p = g.printed();
    const std::vector<std::string> report = {
        "=== GURU MEDITATION ===",
        "06-15-2024    09:30:00",
        "ERROR CODE:  420 ",
        c.line,
        "MISSING ENGINE METADATA - TRY REINSTALL",
        "DUMPING ERROR FILE...",
        "...ERROR FILE COULD NOT BE DUMPED!",
        "",
        c.closing,
    };
    auto at = std::search(p.begin(), p.end(), report.begin(), report.end());
    EXPECT_NE(at, p.end()) << readFile(g.home() + "/../printed.txt");
  }
}

TEST(CoreStartup, MissingFolderAfterTwoPresentLogsThoseTwoAndEndsWith421) {
  Game g(kMinimal);
  fs::remove_all(g.path("maps"));  // third in the test order
  RunResult r = g.run("1 key space\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;

  auto b = bodies(g.logLines());
  std::vector<std::string> active;
  for (const auto& l : b)
    if (l.rfind("DIRECTORY ACTIVE:", 0) == 0) active.push_back(l);
  EXPECT_EQ(active, (std::vector<std::string>{event("DIRECTORY ACTIVE:", "data/"),
                                              event("DIRECTORY ACTIVE:", "players/")}));
  // Nothing after the check, not even a quit marker.
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back(), event("DIRECTORY ACTIVE:", "players/"));

  auto p = g.printed();
  const std::vector<std::string> report = {"ERROR CODE:  421 ", "LINE:  303 ",
                                           "MISSING METADATA DIRECTORY - TRY REINSTALL",
                                           "DUMPING ERROR FILE...", "...ERROR FILE COULD NOT BE DUMPED!", "",
                                           "Fixture will now close."};
  EXPECT_NE(std::search(p.begin(), p.end(), report.begin(), report.end()), p.end());
}

// The read fails with 62 at the missing last folder (logged, since the engine metadata switched
// logging on), MENULOC stays empty, and the check ends with 421 after the first 13 folders.
TEST(CoreStartup, FolderListShortOfOneItem) {
  Game g(kMinimal);
  g.truncate("data/filelocother.ddf", 13);
  RunResult r = g.run("1 key space\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;

  auto b = bodies(g.logLines());
  ASSERT_FALSE(b.empty());
  // The error line came first and created the log without a header; the boot marker then found
  // the file and wrote none either.
  EXPECT_EQ(b.front(), zoned({"ERROR:  62 ", "LINE:  202 ", "INPUT PAST END OF FILE"}));
  EXPECT_EQ(count(b, "Gorv CONSOLE LOG"), 0u);
  EXPECT_EQ(b[1], "=== SYSTEM BOOT ===");
  std::vector<std::string> want;
  for (size_t i = 0; i < 13; ++i) want.push_back(event("DIRECTORY ACTIVE:", kFolders[i]));
  EXPECT_TRUE(inOrder(b, want));
  EXPECT_EQ(b.back(), want.back());

  auto p = g.printed();
  const std::vector<std::string> report = {"ERROR CODE:  421 ", "LINE:  314 "};
  EXPECT_NE(std::search(p.begin(), p.end(), report.begin(), report.end()), p.end());
}

TEST(CoreStartup, EmptyTitleBecomesGorv) {
  Game g(kMinimal);
  g.setLine("data/engine.ddf", 4, "");
  RunResult r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto b = bodies(g.logLines());
  EXPECT_EQ(count(b, event("GAME DATA FOUND:", "Gorv")), 1u);
  EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
}

// Error 62 at the eleventh item; the items after it keep their start values (0 or empty), so
// the controls are disabled and the versions empty, and the run still goes on to its end.
TEST(CoreStartup, MetadataThatStopsAfterTenItems) {
  Game g(kMinimal);
  g.truncate("data/engine.ddf", 10);
  RunResult r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto b = bodies(g.logLines());
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b[0], zoned({"ERROR:  62 ", "LINE:  201 ", "INPUT PAST END OF FILE"}));
  EXPECT_EQ(b[1], "=== SYSTEM BOOT ===");
  std::vector<std::string> want = {event("ENGINE VERSION NUMBER:", ""), event("GAME DATA FOUND:", "Fixture"),
                                   event("GAME VERSION NUMBER:", "")};
  for (const auto& c : controls(false)) want.push_back(c);
  want.push_back(event("ENGINE LOOP: ", "active!"));
  want.push_back("=== SYSTEM QUIT ===");
  EXPECT_TRUE(inOrder(b, want));
}

// Logging to the file off, echo on: every line, the markers included, goes to the console
// window (standard output here) and no log file appears.
TEST(CoreStartup, ConsoleOnlyWhenLoggingIsOff) {
  Game g(kMinimal);
  g.setLine("data/engine.ddf", 2, "0");
  g.setLine("data/engine.ddf", 3, "1");
  RunResult r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(g.logPath()));

  auto b = bodies(splitLines(r.out, "\n"));
  std::vector<std::string> want = {"=== SYSTEM BOOT ===", event("OPERATING SYSTEM DETECTED:", "Linux"),
                                   event("GAME DATA FOUND:", "Fixture"), event("ENGINE LOOP: ", "active!"),
                                   "=== SYSTEM QUIT ==="};
  EXPECT_TRUE(inOrder(b, want)) << r.out;
  EXPECT_EQ(count(b, "Gorv CONSOLE LOG"), 0u);
}

// "-CONSOLE" only turns the echo on: the console window itself was switched on or off from the
// metadata's value before the parameters were read (any value but 0 and 1 leaves it as the
// platform started it, which is off here), so it stays off and shows nothing.
TEST(CoreStartup, ConsoleParameterDoesNotSwitchTheWindowOn) {
  for (const char* metadata : {"0", "2"}) {
    SCOPED_TRACE(metadata);
    Game g(kMinimal);
    g.setLine("data/engine.ddf", 3, metadata);
    RunResult r = g.run("1 close\n", {"-CONSOLE"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(inOrder(bodies(g.logLines()), {event("PARAMETER LOADED:", "-CONSOLE"), "=== SYSTEM QUIT ==="}));
    EXPECT_EQ(r.out, "");
  }
}

// The parameters are matched upper-cased against the whole argument; the update and repair
// modes go before the erase and both end in the shutdown before the title menu.
TEST(CoreStartup, ParametersAndTheSpecialStartModes) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> logged;  // the parameter lines, in order
    bool erases;                      // the save is erased (the update and repair go first)
  };
  const Case cases[] = {
      {{"-lite", "--LITE", "-UPDATE", "-ERASESAVE"},
       {event("PARAMETER LOADED:", "-lite"), event("INVALID PARAMETER:", "--LITE"),
        event("PARAMETER LOADED:", "-UPDATE"), event("PARAMETER LOADED:", "-ERASESAVE")},
       false},
      {{"-Fix"}, {event("PARAMETER LOADED:", "-Fix")}, false},
      {{"-erasesave", "-nosave", "-LITE "},
       {event("PARAMETER LOADED:", "-erasesave"), event("PARAMETER LOADED:", "-nosave"),
        event("INVALID PARAMETER:", "-LITE ")},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Game g(kMinimal);
    RunResult r = g.run("8 key space\n", c.args);  // the erase's banner waits for space
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto b = bodies(g.logLines());
    std::vector<std::string> want = {event("ARRAY VALUES ASSIGNED", "")};
    want.insert(want.end(), c.logged.begin(), c.logged.end());
    want.push_back(controls(true).front());
    EXPECT_TRUE(inOrder(b, want));
    // The loop never ran: only the developer logo's fade-in has ticked the clock, and a banner
    // while it waited for space: the erase's, or the update's and repair's refusal of this
    // developer build.
    auto request = std::find_if(b.begin(), b.end(), [](auto& l) { return l.rfind("SYSTEM QUIT REQUESTED!", 0) == 0; });
    ASSERT_NE(request, b.end());
    EXPECT_EQ(std::count_if(b.begin(), b.end(), [](auto& l) { return l.rfind("SYSTEM QUIT REQUESTED!", 0) == 0; }), 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*request, m, std::regex(zoned({"SYSTEM QUIT REQUESTED!", "FRAMES: "}) + R"( (\d+) )")))
        << *request;
    EXPECT_GT(std::stoi(m[1]), 52);
    EXPECT_EQ(std::count_if(b.begin(), b.end(), [](auto& l) { return l.rfind("SAVEDATA ERASED:", 0) == 0; }),
              c.erases ? 1 : 0);
    EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
    EXPECT_EQ(count(b, event("ENGINE LOOP: ", "active!")), 0u);
  }
}

}  // namespace
