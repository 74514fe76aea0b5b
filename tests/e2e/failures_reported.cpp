// Failures told as failures, through the real binary on the minimal game in developer mode: the
// prompt's saves when the save cannot be written (every file capped in size, which binds root
// too), and the numbers that would grow beyond the 32-bit range on their way into the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

class Game : public GameCopy {
 public:
  Game() : GameCopy(GORV_FIXTURES "/minimal") {}

  std::vector<std::string> play(const std::string& events) {
    return runToLog(events, {"-DEVMODE"}, datedAndPrinted(40));
  }
  std::string save() const { return readFile(path("save/savedata.ddf")); }
  // The ten numbers of the save's first line.
  std::vector<std::string> firstLine() const {
    std::vector<std::string> out;
    std::istringstream line(splitLines(save(), "\r\n").at(0));
    for (std::string v; std::getline(line, v, ',');) out.push_back(v);
    return out;
  }
};

// The error lines of one routine (its number: the location's digits before the last two).
size_t errorsOf(const std::vector<std::string>& log, int routine) {
  size_t n = 0;
  for (const std::string& l : log) {
    const size_t at = l.find("LINE:  ");
    if (l.rfind("ERROR:", 0) == 0 && at != std::string::npos && std::atol(l.c_str() + at + 7) / 100 == routine) ++n;
  }
  return n;
}

// The prompt's save and default save on a game whose saves are about 200 KB (the largest
// capacities: 32767 pocket items and 32767 checkpoints), with every file the run writes capped
// at 150 KB: the log (some 70 KB) and the printed text stay below the cap, and each save fails
// part-way. Uncapped, the same lines succeed.
TEST(FailuresReported, ThePromptAnnouncesOnlySavesThatWereWritten) {
  struct SaveCase {
    const char* line;
    const char* saved;   // printed when written
    const char* failed;  // printed when not
    const char* logged;  // the routine's own line when written
    const char* file;
    int routine;         // where its error lines stand
  };
  const SaveCase cases[] = {
      {"save game", "GAME SAVED!", "SAVE FAILED!", "SAVEDATA SAVED:", "save/savedata.ddf", 82},
      {"save default", "SAVE DEFAULT SET!", "DEFAULT SAVE FAILED!", "DEFAULT SAVE OVERWRITTEN:",
       "save/defaultsave.ddf", 83},
  };
  constexpr long long kCap = 150000;
  std::string saved = "1,7,2,0,0,2,2,.8,.8,0\r\n";
  for (int i = 0; i < 2 * 32767; ++i) saved += "0\r\n";
  saved += "\"wren\"\r\n";
  ASSERT_GT(saved.size(), size_t(kCap) + 40000);

  for (const bool capped : {true, false}) {
    SCOPED_TRACE(capped ? "capped" : "uncapped");
    Game g;
    g.setLine("data/engine.ddf", 8, "32767");  // TOTALPOCKETS
    g.setLine("data/engine.ddf", 9, "32767");  // TOTALCHECKPOINTS
    writeFile(g.path("save/savedata.ddf"), saved);
    writeFile(g.path("save/defaultsave.ddf"), saved);
    if (capped) g.limitFileSize(kCap);
    // The exit save is off: only the prompt saves.
    g.setLine("data/engine.ddf", 16, "0");

    const auto log = g.play(promptLines({"save game", "save default"}) + "9 close\n");
    const auto printed = g.printed();
    ASSERT_LT(fs::file_size(g.logPath()), size_t(kCap)) << "the log must stay below the cap";
    for (const SaveCase& c : cases) {
      SCOPED_TRACE(c.line);
      EXPECT_TRUE(has(log, zoned({"PROMPT COMMAND: ", c.line})));
      if (capped) {
        // The failure's error line, no line of a save written, the file as it was.
        EXPECT_GE(errorsOf(log, c.routine), 1u);
        EXPECT_FALSE(has(log, zoned({c.logged, c.file})));
        EXPECT_TRUE(inOrder(printed, {std::string(">? ") + c.line, c.failed}));
        EXPECT_FALSE(has(printed, c.saved));
        EXPECT_EQ(readFile(g.path(c.file)), saved);
      } else {
        EXPECT_EQ(errorsOf(log, c.routine), 0u);
        EXPECT_TRUE(has(log, zoned({c.logged, c.file})));
        EXPECT_TRUE(inOrder(printed, {std::string(">? ") + c.line, c.saved, "OK!"}));
        EXPECT_FALSE(has(printed, c.failed));
      }
    }
    // A failed save gets no "OK!": the only answers are the failures themselves.
    if (capped) {
      EXPECT_FALSE(has(printed, "OK!"));
    }
  }
}

// Every way a number the save holds can grow past the 32-bit range: the step is refused with
// the overflow error 6, the number keeps its last value, and no file the run writes (the save,
// the log) holds an infinity or a "not a number".
TEST(FailuresReported, NumbersNeverOverflowIntoTheSave) {
  struct NumberCase {
    const char* what;
    std::string saveLine;              // the save's first line, when the case sets it
    std::string probe;                 // the script `probe`, when the case has one
    std::vector<std::string> typed;    // the prompt's lines
    std::string after;                 // further events, between 7.5 and 9 s
    std::string error;                 // the overflow's error line
    size_t field;                      // the save's number that overflowed: 1 currency, 3 POSX
    std::string value;                 // and what the save holds for it
  };
  const std::string overflow = "OVERFLOW";
  const NumberCase cases[] = {
      {"givecurrency twice", "", "givecurrency 3e38\r\ngivecurrency 3e38\r\n", {"script probe"}, "",
       error("6", "16502", overflow), 1, "3E+38"},
      {"takecurrency of a negative amount twice", "", "takecurrency -3e38\r\ntakecurrency -3e38\r\n",
       {"script probe"}, "", error("6", "16602", overflow), 1, "3E+38"},
      {"the prompt's givecurrency twice", "", "", {"givecurrency 3e38", "givecurrency 3e38"}, "",
       error("6", "16502", overflow), 1, "3E+38"},
      {"the prompt's change, then givecurrency", "", "", {"change currency", "3.4e38", "givecurrency 1e38"}, "",
       error("6", "16502", overflow), 1, "3.4E+38"},
      {"a save at the largest amount", "1,3.4E+38,2,0,0,2,2,.8,.8,0", "", {"givecurrency 3.4e38"}, "",
       error("6", "16502", overflow), 1, "3.4E+38"},
      {"a save beyond the range", "1,1E+39,2,0,0,2,2,.8,.8,0", "", {}, "", error("6", "8112", overflow), 1, "0"},
      {"walking at the largest pace", "", "", {"change pace", "3.4e38", "change noclip", "1"},
       "7.5 hold left 0.5\n", error("6", "7612", overflow), 3, "3.4E+38"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    if (!c.saveLine.empty()) g.setLine("save/savedata.ddf", 1, c.saveLine);
    if (!c.probe.empty()) {
      fs::create_directories(g.path("scripts/m1"));
      writeFile(g.path("scripts/m1/probe.gsx"), c.probe);
    }
    const auto log = g.play((c.typed.empty() ? "" : promptLines(c.typed)) + c.after + "9 close\n");
    EXPECT_TRUE(has(log, c.error));
    const auto first = g.firstLine();
    ASSERT_EQ(first.size(), 10u) << g.save();
    EXPECT_EQ(first[c.field], c.value);

    // Number texts stand between blanks, commas and line ends.
    for (std::string text : {g.save(), g.logText()}) {
      for (char& ch : text)
        if (ch == ',' || ch == '\r' || ch == '\n') ch = ' ';
      std::istringstream words(text);
      for (std::string w; words >> w;)
        for (const char* bad : {"inf", "-inf", "nan", "-nan"}) EXPECT_NE(w, bad);
    }
  }
}

}  // namespace
