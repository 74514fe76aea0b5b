// Long play: the demo played in each state past the bounds that hours and days of play reach.
// The headless backend's late start (GORV_CTIME_START, GORV_FRAMES_START) puts a run past nine
// hours of game clock or 32,767 frames at once; GORV_CLOCK_START puts it just before midnight,
// where the platform clock falls back to 0 and the game clock restarts. In every state no
// error is raised, and what runs on a clock goes on as it should: the flats' patrols pause 3 s
// at each end and walk on, a script's wait lasts as long as it was set for, the storm flashes
// within a minute, the idle pair comes after the idle time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::RunResult;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

const std::string kDemo = GORV_SOURCE_DIR "/demo";

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Seconds after midnight of a log line's time (columns 15 to 22, HH:MM:SS).
int logSecond(const std::string& line) {
  return std::stoi(line.substr(14, 2)) * 3600 + std::stoi(line.substr(17, 2)) * 60 + std::stoi(line.substr(20, 2));
}

// The runs of frames in which the flats' patroller Tamsin stood at one end of her walk (x 560 or
// 630), from what the overlay of character places printed at every frame: where each began
// (counted in overlay lines, one a frame) and how many frames it lasted.
struct Stand {
  size_t from, frames;
};
std::vector<Stand> tamsinStands(const std::vector<std::string>& printed) {
  static const std::regex place(R"(Tamsin X:\s*(-?[0-9.]+) .*)");
  std::vector<std::string> xs;
  for (const auto& l : printed) {
    std::smatch m;
    if (std::regex_match(l, m, place)) xs.push_back(m[1]);
  }
  std::vector<Stand> runs;
  for (size_t i = 0; i < xs.size();) {
    size_t j = i;
    while (j < xs.size() && xs[j] == xs[i]) ++j;
    if (xs[i] == "560" || xs[i] == "630") runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

// The lengths of Tamsin's pauses; the first and the last are left out, as the run may have
// begun or ended inside them.
std::vector<size_t> tamsinPauses(const std::vector<std::string>& printed) {
  std::vector<size_t> runs;
  for (const Stand& s : tamsinStands(printed)) runs.push_back(s.frames);
  if (runs.size() >= 2) runs = std::vector<size_t>(runs.begin() + 1, runs.end() - 1);
  return runs;
}

// What a case's run left behind.
struct Outcome {
  RunResult run;
  std::vector<std::string> log;      // the console log's whole lines
  std::vector<std::string> printed;  // what the text screen printed (the overlays, the prompt)
};

// One state of play past a bound: how the demo copy is prepared, the run's settings and input,
// and what must hold afterwards besides an orderly end without errors.
struct Case {
  const char* name;
  std::vector<std::string> env;     // the late start or the time of day
  std::vector<std::string> args;
  std::string events;               // after the title menu, which takes its key at about 4.3 s
  double seconds;                   // GORV_MAX_SECONDS
  std::function<void(GameCopy&)> prepare;
  std::function<void(const Outcome&)> check;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The overlay of character places, from the developer prompt at `at` seconds.
std::string placesOverlay(double at = 5) { return promptLines({"display playerlocation"}, at); }

// A script of the flats' folder, run from the prompt.
void flatsScript(GameCopy& g, const std::string& name, const std::string& lines) {
  writeFile(g.path("scripts/m1/" + name + ".gsx"), lines);
}

// Tamsin pauses 3 s at each end and walks on: the last `least` pauses (after whatever state the
// case was in, during which the world may not have been drawn) each lasted from 2 to 3 s, as a
// pause ends at a whole second of the game clock: at `hertz` frames a second.
// With `least` 0, every pause is checked (at least three).
void pausesAsSet(const Outcome& o, size_t least, size_t hertz = 60) {
  const std::vector<size_t> runs = tamsinPauses(o.printed);
  ASSERT_GE(runs.size(), least == 0 ? 3 : least);
  for (size_t i = least == 0 ? 0 : runs.size() - least; i < runs.size(); ++i) {
    EXPECT_GE(runs[i], 2 * hertz) << "a pause cut short";
    EXPECT_LE(runs[i], 3 * hertz + 2) << "a pause held too long";
  }
}

const std::string kLateClock = "GORV_CTIME_START=32760";  // 9 h 6 min: pauses end past 32,767 s

const Case kCases[] = {
    // The gallery without its character: slot 1's footstep counter runs on every frame.
    {"StandingOnAMapWithoutCharacters",
     {"GORV_FRAMES_START=32700"},
     {},
     "30 close\n",
     60,
     [](GameCopy& g) {
       g.setLine("maps/m3/map3.ddf", 7, "0");
       auto save = readFile(g.path("save/savedata.ddf"));
       save.replace(0, save.find(','), "3");
       writeFile(g.path("save/savedata.ddf"), save);
     },
     [](const Outcome& o) {
       std::smatch m;
       const auto quit = std::find_if(o.log.begin(), o.log.end(), [](auto& l) { return body(l).find("SYSTEM QUIT REQUESTED!") == 0; });
       ASSERT_NE(quit, o.log.end());
       const std::string q = gorv::test::squeezeBlanks(body(*quit));
       ASSERT_TRUE(std::regex_match(q, m, std::regex(R"(SYSTEM QUIT REQUESTED! FRAMES: (\d+))"))) << q;
       EXPECT_GT(std::stoll(m[1]), 32700 + 25 * 60);
     }},
    {"WalkingTheFlats",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + "8 hold right 4\n13 hold left 4\n18 hold down 2\n21 hold up 2\n45 close\n",
     80,
     nullptr,
     [](const Outcome& o) { pausesAsSet(o, 2); }},
    {"StandingOnTheFlatsWhileThePatrolsPause",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + "45 close\n",
     80,
     nullptr,
     [](const Outcome& o) { pausesAsSet(o, 4); }},
    {"PocketsOpen",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + "8 key i\n20 key i\n50 close\n",
     80,
     nullptr,
     [](const Outcome& o) { pausesAsSet(o, 2); }},
    {"TheMenu",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + "8 key q\n20 key space\n50 close\n",
     80,
     nullptr,
     [](const Outcome& o) { pausesAsSet(o, 2); }},
    {"TheTerminal",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + promptLines({"script longterminal"}, 7) + "12 key right\n12.5 key right\n13 key down\n13.5 key space\n50 close\n",
     80,
     [](GameCopy& g) { flatsScript(g, "longterminal", "terminal tidewatch\r\n"); },
     [](const Outcome& o) {
       EXPECT_TRUE(std::any_of(o.log.begin(), o.log.end(), [](auto& l) { return body(l).find("TERMINAL") != std::string::npos; }));
       pausesAsSet(o, 2);
     }},
    {"ASpeech",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + promptLines({"script longspeech"}, 7) + "20 key space\n21 key space\n50 close\n",
     80,
     [](GameCopy& g) { flatsScript(g, "longspeech", "say The tide waits for no one.\r\n"); },
     [](const Outcome& o) { pausesAsSet(o, 2); }},
    {"AnAnimation",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + promptLines({"script longanimation"}, 7) + "50 close\n",
     80,
     [](GameCopy& g) {
       std::string lines;
       for (int i = 0; i < 20; ++i) lines += "animate mainplayer wren-strike\r\n";
       flatsScript(g, "longanimation", lines);
     },
     [](const Outcome& o) {
       size_t played = 0;
       for (const auto& l : o.log)
         if (body(l).find("ANIMATION UNLOADED:") == 0) ++played;
       EXPECT_EQ(played, 20u);
       pausesAsSet(o, 2);
     }},
    // To the gallery and back: the flats' characters start again from the clock, past 16 bits.
    {"AChangeOfMap",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + promptLines({"script longmap"}, 7) + promptLines({"script longmap"}, 12) + "45 close\n",
     80,
     [](GameCopy& g) {
       flatsScript(g, "longmap", "map 3\r\nwarp mainplayer x 206\r\nwarp mainplayer y 204\r\n");
       writeFile(g.path("scripts/m3/longmap.gsx"), "map 1\r\nwarp mainplayer x 724\r\nwarp mainplayer y 356\r\n");
     },
     [](const Outcome& o) {
       size_t flats = 0;
       for (const auto& l : o.log)
         if (gorv::test::squeezeBlanks(body(l)).find("MAP LOADED: Saltmarsh Flats") == 0) ++flats;
       EXPECT_EQ(flats, 2u);
       pausesAsSet(o, 2);
     }},
    {"TheStorm",
     {kLateClock},
     {"-DEVMODE"},
     placesOverlay() + promptLines({"change mapeffect", "3"}, 7) + "75 close\n",
     100,
     nullptr,
     [](const Outcome& o) {
       size_t flashes = 0;
       for (const auto& l : o.log)
         if (gorv::test::squeezeBlanks(body(l)) == "SOUND EFFECT PLAYING: lightning") ++flashes;
       EXPECT_GE(flashes, 1u);
       pausesAsSet(o, 4);
     }},
    {"TheSpeedrunClock",
     {kLateClock},
     {"-DEVMODE", "-SPEEDRUN"},
     placesOverlay() + promptLines({"script longspeedrun"}, 40) + "50 close\n",
     80,
     [](GameCopy& g) { flatsScript(g, "longspeedrun", "complete speedrun\r\n"); },
     [](const Outcome& o) {
       const auto done = std::find_if(o.log.begin(), o.log.end(), [](auto& l) { return body(l).find("SPEEDRUN COMPLETE:") == 0; });
       ASSERT_NE(done, o.log.end());
       // 32,760 s and the 35 s of play since: 9 h 6 min and some seconds.
       EXPECT_TRUE(std::regex_search(*done, std::regex(R"(SPEEDRUN COMPLETE:\s+9: 6: [0-9.]+)"))) << *done;
       pausesAsSet(o, 2);
     }},
};

// The value the developer prompt's `whatis NAME` printed last.
double whatis(const Outcome& o, const std::string& name) {
  double value = NAN;
  for (size_t i = 0; i + 1 < o.printed.size(); ++i)
    if (o.printed[i].find("whatis " + name) != std::string::npos) value = std::atof(o.printed[i + 1].c_str());
  return value;
}

// The seconds from the first log line starting `from` to the first after it starting `to`, by
// the lines' times of day (across midnight too).
int logSpan(const Outcome& o, const std::string& from, const std::string& to) {
  int start = -1;
  for (const auto& l : o.log) {
    const std::string b = gorv::test::squeezeBlanks(body(l));
    if (start < 0 && startsWith(b, from)) start = logSecond(l);
    else if (start >= 0 && startsWith(b, to)) return (logSecond(l) - start + 86400) % 86400;
  }
  ADD_FAILURE() << "no " << from << " ... " << to;
  return -1;
}

// A script that waits 20 s and then plays a sound.
void longWait(GameCopy& g) { flatsScript(g, "longwait", "wait 20\r\nsfx lightning\r\n"); }

// The seconds between the storm's flashes (the thunder at each flash's end), by the log's times.
std::vector<int> flashGaps(const Outcome& o) {
  std::vector<int> at;
  for (const auto& l : o.log)
    if (gorv::test::squeezeBlanks(body(l)) == "SOUND EFFECT PLAYING: lightning") at.push_back(logSecond(l));
  std::vector<int> gaps;
  for (size_t i = 1; i < at.size(); ++i) gaps.push_back((at[i] - at[i - 1] + 86400) % 86400);
  return gaps;
}

// Midnight: the platform clock falls back to 0 and the game clock restarts; every deadline taken
// from the old clock carries over and lasts as long as it was set for.
const Case kMidnights[] = {
    // The patroller pauses 3 s before, across and after midnight (00:00:00 is 21 s in, about a
    // second into a pause begun by the old clock: by the new one that pause would last until the
    // clock climbed back to the old deadline, some 18 s).
    {"APatrolPause",
     {"GORV_CLOCK_START=23:59:39"},
     {"-DEVMODE"},
     promptLines({"display playerlocation", "whatis frames"}, 5) + "60 close\n",
     90,
     nullptr,
     [](const Outcome& o) {
       pausesAsSet(o, 0);
       // The restart's frame, counted in overlay lines from the frame the prompt showed.
       double restart = NAN;
       for (const auto& l : o.log) {
         std::smatch m;
         const std::string b = gorv::test::squeezeBlanks(body(l));
         if (std::regex_match(b, m, std::regex(R"(COUNTER RESET: \S+ (\d+) ?)"))) restart = std::stod(m[1]) - whatis(o, "frames");
       }
       ASSERT_FALSE(std::isnan(restart)) << "no COUNTER RESET:";
       const std::vector<Stand> stands = tamsinStands(o.printed);
       const auto across = std::find_if(stands.begin(), stands.end(), [&](const Stand& s) {
         return double(s.from) + 30 <= restart && restart + 30 <= double(s.from + s.frames);
       });
       ASSERT_NE(across, stands.end()) << "midnight (overlay line " << restart << ") is not well inside a pause";
       EXPECT_LE(across->frames, 3u * 60 + 2) << "the pause across midnight held too long";
     }},
    // `wait 20` begun at 23:59:54 ends at 00:00:14, not at midnight (by the log's whole seconds
    // 19 to 21 s).
    {"AWaitBegunSixSecondsBeforeMidnight",
     {"GORV_CLOCK_START=23:59:46"},
     {"-DEVMODE"},
     promptLines({"script longwait"}, 7.9) + "40 close\n",
     90,
     longWait,
     [](const Outcome& o) {
       const int span = logSpan(o, "SCRIPT LAUNCHED: longwait", "SCRIPT LINE: wait 20");
       EXPECT_GE(span, 19);
       EXPECT_LE(span, 21);
     }},
    // The main player stops walking at 23:59:57.5; the idle pair is due 5 s (PLAYERIDLE) after
    // the whole second it stopped in, so at 00:00:01 it is at most 5 s away.
    {"TheIdlePair",
     {"GORV_CLOCK_START=23:59:45"},
     {"-DEVMODE"},
     "6 hold right 6.5\n" + promptLines({"whatis mpidle", "whatis ctime"}, 16) + "20 close\n",
     60,
     nullptr,
     [](const Outcome& o) {
       const double idle = whatis(o, "mpidle"), ctime = whatis(o, "ctime");
       EXPECT_LT(ctime, 2);  // the new clock
       EXPECT_GT(idle - ctime, 0);
       EXPECT_LE(idle - ctime, 5);
     }},
    // The storm flashes at most a minute apart, before and after midnight.
    {"TheStormsNextFlash",
     {"GORV_CLOCK_START=23:55:00"},
     {"-DEVMODE"},
     promptLines({"change mapeffect", "3"}, 7) + "600 close\n",
     700,
     nullptr,
     [](const Outcome& o) {
       const std::vector<int> gaps = flashGaps(o);
       EXPECT_GE(gaps.size(), 6u);
       for (int g : gaps) EXPECT_LE(g, 62);
     }},
    // A day and more, over two midnights (the first restarts the clock; at the next it may fall
    // from 86,399 to 0 without a line, its start being 0 by then), at 2 frames a second to keep
    // the run short: a wait begun 6 s before the second lasts its 20 s, and the patrols still
    // pause 2 to 3 s (4 to 6 frames) around it.
    {"SeveralMidnights",
     {"GORV_CLOCK_START=23:58:00"},
     {"-DEVMODE", "-LITE"},
     placesOverlay(86520 - 300) + promptLines({"script longwait"}, 86520 - 6.1) + "86800 close\n",
     86900,
     [](GameCopy& g) {
       g.setLine("data/engine.ddf", 15, "2");
       longWait(g);
     },
     [](const Outcome& o) {
       size_t resets = 0;
       for (const auto& l : o.log)
         if (startsWith(body(l), "COUNTER RESET:")) ++resets;
       EXPECT_GE(resets, 1u);
       const int span = logSpan(o, "SCRIPT LAUNCHED: longwait", "SCRIPT LINE: wait 20");
       EXPECT_GE(span, 19);
       EXPECT_LE(span, 21);
       pausesAsSet(o, 4, 2);
     }},
};

class LongPlay : public ::testing::TestWithParam<Case> {};

Outcome play(const Case& c, GameCopy& game) {
  game.ensureSave();
  fs::copy_file(game.path("save/defaultsave.ddf"), game.path("save/savedata.ddf"), fs::copy_options::overwrite_existing);
  fs::remove(game.logPath());
  if (c.prepare) c.prepare(game);
  std::vector<std::string> env = {"GORV_PRINT_LOG=" + game.printedPath(), "GORV_DATE=06-15-2024",
                                  "GORV_MAX_SECONDS=" + std::to_string(int(c.seconds))};
  env.insert(env.end(), c.env.begin(), c.env.end());
  Outcome o{game.run(c.events, c.args, env), {}, {}};
  std::vector<std::string> lines = splitLines(game.logText(), "\r\n");
  o.log = lines;
  o.printed = game.printed();
  return o;
}

// No error in any state, and the run ends in order at its close.
void noErrors(const Outcome& o) {
  EXPECT_EQ(o.run.exitCode, 0) << o.run.err;
  size_t errors = 0;
  for (const auto& l : o.log)
    if (startsWith(body(l), "ERROR:") && ++errors <= 5) ADD_FAILURE() << l;
  EXPECT_EQ(errors, 0u);
}

TEST_P(LongPlay, NoErrorAndTheClocksGoOn) {
  const Case& c = GetParam();
  GameCopy game(kDemo);
  const Outcome o = play(c, game);
  noErrors(o);
  if (c.check) c.check(o);
}

INSTANTIATE_TEST_SUITE_P(PastTheBounds, LongPlay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(AcrossMidnight, LongPlay, ::testing::ValuesIn(kMidnights),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
