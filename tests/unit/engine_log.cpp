// The console log: line layout, header, markers and the two switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/log.h"
#include "engine_harness.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

TEST_F(EngineTest, EventLineLayout) {
  struct Case {
    std::string title, data;
    float number;
    std::string body;  // from column 29 on
  };
  const Case cases[] = {
      // A title of 13 characters leaves one blank: the text starts in column 43.
      {"THIRTEEN CHR:", "text", 0, "THIRTEEN CHR: text"},
      // 14 characters fill the zone: one blank, then 13 more, the text starts in column 57.
      {"FOURTEEN CHRS:", "text", 0, "FOURTEEN CHRS:" + std::string(14, ' ') + "text"},
      // A number is joined to the text with its leading and trailing blank; 0 is left out.
      {"LOADED:", "x", 12, "LOADED:" + std::string(7, ' ') + "x 12 "},
      {"LOADED:", "x", -0.25f, "LOADED:" + std::string(7, ' ') + "x-.25 "},
      {"LOADED:", "", 0, "LOADED:" + std::string(7, ' ')},
      {"", "", 0, std::string(14, ' ')},
  };
  start();
  for (const Case& c : cases) logEvent(e(), c.title, c.data, c.number);

  const std::string raw = log();
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1 + std::size(cases));
  EXPECT_EQ(lines[0], "06-15-2024    09:30:00      Gorv CONSOLE LOG");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].title);
    EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex(R"(06-15-2024    \d\d:\d\d:\d\d      .*)")));
    EXPECT_EQ(lines[i + 1].substr(28), cases[i].body);
  }
  EXPECT_EQ(lines[1].find("text"), 42u);  // column 43
  EXPECT_EQ(lines[2].find("text"), 56u);  // column 57
}

TEST_F(EngineTest, RequestIsClearedWhateverTheSwitches) {
  start();
  e().meta.CONSOLELOGGING = 0;
  e().meta.DISPLAYCONSOLE = 0;
  e().log.EVENTTITLE = "T:";
  e().log.EVENTDATA = "d";
  e().log.EVENTNUMBER = 3;
  WRITECONSOLELOG(e());
  EXPECT_EQ(e().log.EVENTTITLE, "");
  EXPECT_EQ(e().log.EVENTDATA, "");
  EXPECT_EQ(e().log.EVENTNUMBER, 0);
  EXPECT_FALSE(fs::exists(logPath()));
}

// A deleted log comes back with a header from the next event line, without one from the next
// error line.
TEST_F(EngineTest, DeletedLogIsRecreated) {
  start();
  logEvent(e(), "FIRST:", "a");
  fs::remove(logPath());
  logEvent(e(), "SECOND:", "b");
  auto b = logBodies();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], "Gorv CONSOLE LOG");
  EXPECT_EQ(b[1], zoned({"SECOND:", "b"}));

  fs::remove(logPath());
  at(e(), 4242);
  RAISE(e(), error::Code(62));
  b = logBodies();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], zoned({"ERROR:  62 ", "LINE:  4242 ", "INPUT PAST END OF FILE"}));
}

TEST_F(EngineTest, QuitMarkerLaterConditionWins) {
  struct Case {
    float crash, userQuit, promptQuit;
    std::string value, marker;
  };
  const Case cases[] = {
      {0, 0, 0, "", ""},
      {1, 0, 0, "", "=== GURU MEDITATION ==="},
      {0, 1, 0, "", "=== SYSTEM QUIT ==="},
      {1, 1, 0, "", "=== SYSTEM QUIT ==="},
      {0, 0, 1, "hang", "=== SYSTEM HUNG ==="},
      {0, 0, 1, "now", "=== SYSTEM HALT ==="},
      {1, 1, 1, "now", "=== SYSTEM HALT ==="},
      {0, 1, 1, "quit", "=== SYSTEM QUIT ==="},
      {0, 0, 0, "now", ""},
  };
  start();
  LOGBOOT(e());
  for (const Case& c : cases) {
    e().err.ERRORCRASH = c.crash;
    e().quit.USERQUIT = c.userQuit;
    e().prompt.PROMPTQUIT = c.promptQuit;
    e().prompt.VALUE = c.value;
    LOGQUIT(e());
    EXPECT_EQ(e().log.quitMarker, "");
  }
  auto b = logBodies();
  ASSERT_EQ(b.size(), 2 + std::size(cases));
  EXPECT_EQ(b[0], "Gorv CONSOLE LOG");
  EXPECT_EQ(b[1], "=== SYSTEM BOOT ===");
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(b[i + 2], cases[i].marker) << i;
}

TEST_F(EngineTest, ConsoleEchoUsesTheSameLine) {
  start();
  e().meta.CONSOLELOGGING = 0;
  e().meta.DISPLAYCONSOLE = 1;
  platform->consoleEnable(true);
  ::testing::internal::CaptureStdout();
  LOGBOOT(e());
  logEvent(e(), "THIRTEEN CHR:", "text", 7);
  e().quit.USERQUIT = 1;
  LOGQUIT(e());
  const std::string out = ::testing::internal::GetCapturedStdout();
  auto lines = splitLines(out, "\n");
  ASSERT_EQ(lines.size(), 3u) << out;
  EXPECT_EQ(lines[0].substr(28), "=== SYSTEM BOOT ===");
  EXPECT_EQ(lines[1].substr(28), "THIRTEEN CHR: text 7 ");
  EXPECT_EQ(lines[2].substr(28), "=== SYSTEM QUIT ===");
  EXPECT_FALSE(fs::exists(logPath()));
}

}  // namespace
}  // namespace gorv::test
