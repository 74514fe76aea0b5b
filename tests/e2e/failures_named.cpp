// What a game maker reads on standard error when a file goes wrong during play, not only while
// the game starts: each kind of missing or short file, on the demo with one file broken, gives
// one line naming the file (relative to the game folder) and what happened, however often the
// failure repeats. The log keeps its lines as they are.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/fail.h"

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
      {"a fullscreen picture that is not there, shown twice", [](const GameCopy&) {},
       "showimage nowhere\r\nshowimage nowhere\r\n", "12 close\n", "gorv: ui/nowhere.png: missing\n",
       zoned({"INVALID SCRIPT LINE:", "showimage nowhere 1"}) + " ", 1},
      {"a track the music list does not hold, asked for twice", [](const GameCopy&) {},
       "music file nowhere\r\nmusic file nowhere\r\n", "12 close\n", "gorv: music/nowhere.ogg: not in the music list\n",
       zoned({"MUSIC STOPPED:", "marsh"}), 1},
      // Both folders the prompt looks in are named.
      {"a script the prompt starts that is not there", [](const GameCopy&) {}, "",
       promptLines({"script nowhere", "script nowhere"}, 8) + "12 close\n",
       "gorv: scripts/m1/nowhere.gsx: missing\ngorv: scripts/combine/nowhere.gsx: missing\n",
       zoned({"PROMPT COMMAND:", "script nowhere"}), 2},
      {"a script the prompt starts that is a folder",
       [](const GameCopy& g) { fs::create_directories(g.path("scripts/m1/folder.gsx")); }, "",
       promptLines({"script folder"}, 8) + "12 close\n",
       "gorv: scripts/m1/folder.gsx: not a regular file, taken as missing\n"
       "gorv: scripts/combine/folder.gsx: missing\n",
       zoned({"PROMPT COMMAND:", "script folder"}), 1},
      // The log is as it was: no line about the model.
      {"a save that names no model", [](const GameCopy& g) { g.setLine("save/savedata.ddf", 50, "\"\""); }, "",
       "12 close\n", "gorv: save/savedata.ddf: names no model: the main player has no sprite\n", "", 0},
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
    // The minimal game lacks most files; the model's file and its 22 sprites, whose names
    // differ only in their ends, are named once each, cut short, each line ending with the
    // file's own name.
    EXPECT_LT(r.err.size(), 10000u) << r.err.substr(0, 10000);
    std::map<std::string, int> times;
    std::set<std::string> ends;  // what follows the model's name in its lines
    size_t sprites = 0;
    for (const std::string& l : splitLines(r.err, "\n")) {
      EXPECT_LT(l.size(), 300u) << l.substr(0, 300);
      EXPECT_EQ(++times[l], 1) << l.substr(0, 300);
      if (!l.starts_with("gorv: players/www")) continue;
      ASSERT_NE(l.find("www...www"), std::string::npos) << l;
      ends.insert(l.substr(l.find_first_not_of('w', l.find("...") + 3)));
      sprites += l.ends_with(".png: missing");
    }
    EXPECT_EQ(sprites, 22u) << r.err.substr(0, 10000);
    EXPECT_EQ(ends.size(), 23u) << r.err.substr(0, 10000);
    EXPECT_TRUE(ends.contains(".ddf: BAD FILE NAME (error 64)") && ends.contains("-f.png: missing") &&
                ends.contains("-rr.png: missing"))
        << r.err.substr(0, 10000);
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

namespace {

// A socket bound at `path`, left there as a file of its kind; false where the path is too long
// for a socket's address.
bool bindSocket(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof(addr.sun_path)) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

}  // namespace

// Anything at a reader's name that is no file it reads (a folder, a FIFO, a socket, a link to a
// device, a file beyond the bound) is that reader's missing file: the colour table's is the
// fatal error 420, with the same exit, screen and log as a colour table that is not there, and
// standard error says what stands there.
TEST(FailuresNamed, WhatIsNoFileAtTheColourTableIsTheMissingColourTable) {
  struct Kind {
    const char* what;
    std::function<bool(const std::string&)> make;  // false: the kind cannot be made here
    std::string err;
  };
  const std::string refused = "gorv: data/colours.ddf: not a regular file, taken as missing (error 420)\n";
  const Kind kinds[] = {
      {"nothing", [](const std::string&) { return true; }, "gorv: data/colours.ddf: missing (error 420)\n"},
      {"a folder", [](const std::string& p) { return fs::create_directory(p); }, refused},
      {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, refused},
      {"a socket", bindSocket, refused},
      {"a link to /dev/zero",
       [](const std::string& p) {
         fs::create_symlink("/dev/zero", p);
         return true;
       },
       refused},
      {"a file beyond 16 MB",
       [](const std::string& p) {
         writeFile(p, "");
         fs::resize_file(p, (16u << 20) + 1);
         return true;
       },
       "gorv: data/colours.ddf: larger than 16 MB, taken as missing (error 420)\n"},
  };
  bool first = true;
  std::string missingLog, missingPrinted;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    GameCopy g;
    g.copyFresh(GORV_SOURCE_DIR "/demo");
    fs::remove(g.path("data/colours.ddf"));
    if (!k.make(g.path("data/colours.ddf"))) {
      std::cout << "not made here: " << k.what << "\n";
      continue;
    }
    const RunResult r = g.run("4 key space\n", {}, g.datedAndPrinted(30));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, k.err);
    const std::string log = fs::exists(g.logPath()) ? g.logText() : "(none)";
    const std::string printed = readFile(g.printedPath());
    if (first) {
      missingLog = log;
      missingPrinted = printed;
      EXPECT_NE(printed.find("ERROR CODE:  420"), std::string::npos) << printed;
      first = false;
    } else {
      EXPECT_EQ(log, missingLog);
      EXPECT_EQ(printed, missingPrinted);
    }
  }
}

// Lines are told once by what they say in full: a thousand missing pictures whose names differ
// only in the middle the cut leaves out each get their line (all alike), up to the cap on
// distinct lines; the same name again adds none.
TEST(FailuresNamed, NamesAlikeInTheirShownPartAreEachNamed) {
  GameCopy g;
  g.copyFresh(GORV_SOURCE_DIR "/demo");
  const std::string stem(250, 'p');
  std::string probe;
  for (int i = 0; i < 1000; ++i) probe += "showimage " + stem + std::to_string(i) + stem + "\r\n";
  probe += "showimage " + stem + "0" + stem + "\r\n";
  writeFile(g.path("scripts/m1/probe.gsx"), probe);
  const RunResult r = g.run(promptLines({"script probe"}, 8) + "14 close\n", {"-DEVMODE"}, g.datedAndPrinted(60));
  EXPECT_EQ(r.exitCode, 0);
  const size_t half = gorv::kShownNameLength / 2;
  const std::string shown = "gorv: ui/" + stem.substr(0, half - 3) + "..." + stem.substr(0, half - 4) + ".png: missing";
  const std::vector<std::string> lines = splitLines(r.err, "\n");
  EXPECT_EQ(count(lines, shown), 1000u) << r.err.substr(0, 2000);
  EXPECT_EQ(lines.size(), 1000u) << r.err.substr(0, 2000);
}

