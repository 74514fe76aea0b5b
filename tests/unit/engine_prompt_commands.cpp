// The developer prompt: its loop, the split of a line, the report of each line and the simple
// commands, typed through the headless input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tables.h"
#include "engine_prompt_harness.h"
#include "platform/gfx/image.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

const std::string kInvalid = "INVALID PROMPT COMMAND: ";
const std::string kArgument = "INVALID PROMPT ARGUMENT: ";
const std::string kOk = "PROMPT COMMAND: ";  // also the title of a line that failed

// One typed line, what the screen answers and the title of its report in the log.
struct Row {
  std::string line;
  std::vector<std::string> screen;
  std::string title;
};

TEST_F(PromptTest, EachLineIsAnsweredOnTheScreenAndInTheLog) {
  const std::vector<Row> rows = {
      {"save", {"INVALID COMMAND - save"}, kInvalid},                  // no blank: no command word
      {" save game", {"INVALID COMMAND -  save game"}, kInvalid},      // a leading blank: none either
      {"SAVE   Game", {"GAME SAVED!", "OK!"}, kOk},                    // lower-cased, blanks dropped
      {"save game ", {"INVALID COMMAND - save game "}, kInvalid},      // a trailing blank is kept
      {"save backup", {"INVALID COMMAND - save backup"}, kInvalid},    // unknown argument: 0, not 2
      {"launch the boats", {"INVALID COMMAND - launch the boats"}, kInvalid},
      {"system Warp", {"INVALID ARGUMENT - warp"}, kArgument},         // the argument lower-cased
      {"display Sideways", {"INVALID ARGUMENT - sideways"}, kArgument},
      {"sfx nosuchsound", {"OK!"}, kOk},                               // the effect player logs it
      {"markback currency", {"currency not recovered"}, kOk},         // the money is no item
      {"giveitem anchor", {"INVALID COMMAND - giveitem anchor"}, kInvalid},  // not in the list
      {"takeitem Anchor", {"INVALID COMMAND - takeitem Anchor"}, kInvalid},
      {"error 97", {"OK!"}, kOk},
      {"shell", {"INVALID COMMAND - shell"}, kInvalid},
      {"shell ", {"OK!"}, kOk},                                        // an empty command line
      {"Display LAYERS", {"OK!"}, kOk},
  };
  Typing input;
  for (const Row& r : rows) input.line(r.line);
  input.line("");
  begin(input);
  prompt();

  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), rows.size() + 1);
  std::vector<std::string> reports;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(got[i].typed, rows[i].line);
    EXPECT_EQ(got[i].out, rows[i].screen) << rows[i].line;
    reports.push_back(report(rows[i].title, rows[i].line));
  }
  EXPECT_EQ(got.back().typed, "");
  EXPECT_TRUE(got.back().out.empty());

  // The log holds the report lines in order, the typed line with its case, no number.
  std::vector<std::string> logged;
  for (const std::string& l : events())
    if (l.rfind(kInvalid, 0) == 0 || l.rfind(kArgument, 0) == 0 || l.rfind(kOk, 0) == 0) logged.push_back(l);
  EXPECT_EQ(logged, reports);

  EXPECT_TRUE(fs::exists(dir / "save/savedata.ddf"));
  EXPECT_EQ(e().loop.HUD, 7);
  // Closed by the empty line: the prompt's state is cleared.
  EXPECT_EQ(e().prompt.PROMPT, "");
  EXPECT_EQ(e().prompt.ACTION, "");
  EXPECT_EQ(e().prompt.VALUE, "");
  EXPECT_EQ(e().prompt.PROMPTRESULT, PromptResult::None);
}

TEST_F(PromptTest, AnEmptyLineClearsTheScreenAndTheColours) {
  begin(Typing().line(""));
  const int screen = e().p.screen();
  e().p.images.fillBox(screen, 0, 0, 639, 399, gfx::rgba(200, 10, 10, 255));
  e().prompt.typedNumber = 4;
  e().prompt.typedText = "left over";
  prompt();
  EXPECT_EQ(e().p.images.peek(screen)->row(300)[320], gfx::Pixel(0));
  EXPECT_EQ(e().p.text.textColour(), gfx::Pixel(0));
  EXPECT_EQ(e().p.text.backgroundColour(), gfx::Pixel(0));
  EXPECT_EQ(e().prompt.typedNumber, 0);
  EXPECT_EQ(e().prompt.typedText, "");
  // Nothing is logged for an empty line.
  EXPECT_TRUE(events().empty());
}

TEST_F(PromptTest, ScriptStopClosesThePromptAndLeavesTheScreenAsItIs) {
  begin(Typing().line("script STOP"));
  const int screen = e().p.screen();
  e().p.images.fillBox(screen, 0, 0, 639, 399, gfx::rgba(200, 10, 10, 255));
  prompt();
  ASSERT_EQ(answers().size(), 1u);
  // No script runs: nothing was stopped.
  EXPECT_EQ(answers()[0].out, std::vector<std::string>{"NO SCRIPT RUNNING"});
  EXPECT_EQ(e().script.SCRIPTLINESTATUS, LineStatus::DoneAndEnd);  // stays until a script line sets it again
  EXPECT_EQ(e().p.images.peek(screen)->row(390)[320], gfx::rgba(200, 10, 10, 255));
  // The colours stay the prompt's.
  EXPECT_EQ(e().p.text.textColour(), gfx::rgba(0, 255, 0, 255));
  EXPECT_EQ(e().prompt.ACTION, "");
}

TEST_F(PromptTest, ScriptRunsFromTheMapFolderFirstThenCombine) {
  Typing input;
  input.line("script nowhere").line("script both");
  begin(input);
  script("m1/both", "checkpoint 1 on\r\n");
  script("combine/both", "checkpoint 2 on\r\n");
  prompt();  // the second line runs a script and closes the prompt
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].out, std::vector<std::string>{"SCRIPT NOT FOUND"});  // stays open
  EXPECT_EQ(got[1].out, std::vector<std::string>{"OK!"});
  EXPECT_EQ(e().tables.CHECKPOINT.get(e(), 1), 1);
  EXPECT_EQ(e().tables.CHECKPOINT.get(e(), 2), 0);
  EXPECT_EQ(e().script.SCRIPTRUN, 0);
}

TEST_F(PromptTest, ScriptOnlyInCombineRunsFromThere) {
  Typing input;
  input.line("script chart").line("script onlycombined");
  begin(input);
  script("combine/onlycombined", "checkpoint 3 on\r\n");
  prompt();
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].out, std::vector<std::string>{"SCRIPT NOT FOUND"});  // image/chart.gsx
  EXPECT_EQ(e().tables.CHECKPOINT.get(e(), 3), 1);
  EXPECT_EQ(e().script.OLDSCRIPT, "onlycombined");
}

TEST_F(PromptTest, SayShowsTheArgumentLowerCasedAndSetsThePromptColoursAgain) {
  Typing input;
  input.line("say Mind The TIDE").banner().line("script stop");
  begin(input);
  prompt();
  bool spoken = false;
  for (const std::string& l : events()) spoken |= l.rfind(zoned({"TEXT BANNER:", "mind the tide"}), 0) == 0;
  EXPECT_TRUE(spoken);
  EXPECT_EQ(answers()[0].out.back(), "OK!");
  EXPECT_EQ(e().p.text.textColour(), gfx::rgba(0, 255, 0, 255));
}

TEST_F(PromptTest, ShellRunsTheLineLowerCased) {
  begin(Typing().line("shell printf 'Low %s' CASE > Shell.txt").line(""));
  prompt();
  // The program folder is the working folder.
  EXPECT_EQ(readFile(dir / "shell.txt"), "low case");
  EXPECT_EQ(answers()[0].out, std::vector<std::string>{"OK!"});
}

TEST_F(PromptTest, ErrorRaisesTheCodeItsArgumentBeginsWith) {
  Typing input;
  for (const char* l : {"error 97", "error 0", "error soon", "error 2.5", "error 3.5e0", "error -4", "error 1e40"})
    input.line(l);
  input.line("");
  begin(input);
  prompt();
  const int where = 25111;
  std::vector<std::string> errors;
  for (const std::string& l : events())
    if (l.rfind("ERROR:", 0) == 0) errors.push_back(l);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        errorLine(97, where, "FALSE FLAG"),
                        errorLine(5, where, "ILLEGAL FUNCTION CALL"),   // 0 is raised as 5
                        errorLine(5, where, "ILLEGAL FUNCTION CALL"),   // not a number: 0
                        errorLine(2, where, "SYNTAX ERROR"),            // halves to even
                        errorLine(4, where, "OUT OF DATA"),
                        errorLine(5, where, "ILLEGAL FUNCTION CALL"),   // below 0
                        errorLine(6, where, "OVERFLOW"),                // beyond a float: 0
                        errorLine(5, where, "ILLEGAL FUNCTION CALL"),
                    }));
  for (size_t i = 0; i + 1 < answers().size(); ++i) EXPECT_EQ(answers()[i].out, std::vector<std::string>{"OK!"});
}

TEST_F(PromptTest, AFatalErrorEndsTheProgramWithTheReport) {
  begin(Typing().line("error 666").key("space"));
  EXPECT_EQ(promptToEnd(), 1);
  const std::vector<std::string> ev = events();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[ev.size() - 2], errorLine(666, 25111, "DEMONIC ERROR - CONTACT LOCAL UAC REP"));
  EXPECT_EQ(ev.back(), "=== GURU MEDITATION ===");
}

TEST_F(PromptTest, MarkGoneAsksFirstAndOnlyASingleYMarks) {
  Typing input;
  input.line("markgone rope").line("yes");
  input.line("markgone rope").line("n");
  input.line("markgone rope").line("");
  input.line("markgone LANTERN").line("y");
  input.line("markgone rope").line("Y");
  input.line("markgone anchor").line("y");
  input.line("markgone currency").line("y");
  input.line("");
  begin(input);
  e().tables.POCKETITEM.set(e(), 2, 1);
  e().tables.POCKETITEM.set(e(), 3, 1);
  e().pockets.POCKETCARRY = 2;
  prompt();

  auto asked = [](const std::string& item, const std::string& answer) {
    return std::vector<std::string>{"WARNING: this will remove the " + item + " from the gameplay FOREVER!",
                                    "are you sure you want to proceed? (Y/N)", "? " + answer};
  };
  auto plus = [](std::vector<std::string> v, const std::vector<std::string>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].out, plus(asked("rope", "yes"), {"OK!"}));
  EXPECT_EQ(got[1].out, plus(asked("rope", "n"), {"OK!"}));
  EXPECT_EQ(got[2].out, plus(asked("rope", ""), {"OK!"}));
  EXPECT_EQ(got[3].out, plus(asked("lantern", "y"), {"lantern marked as gone forever", "OK!"}));
  EXPECT_EQ(got[4].out, plus(asked("rope", "Y"), {"rope marked as gone forever", "OK!"}));
  // Not in the pocket list, and the money: nothing is marked.
  EXPECT_EQ(got[5].out, plus(asked("anchor", "y"), {"anchor not marked as gone"}));
  EXPECT_EQ(got[6].out, plus(asked("currency", "y"), {"currency not marked as gone"}));
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 1), 0);
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 2), 2);
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 3), 2);
  EXPECT_EQ(e().pockets.POCKETCARRY, 2);  // marking gone leaves the tally
}

TEST_F(PromptTest, MarkBackMakesAnItemGivableAgain) {
  begin(Typing().line("markback rope").line("markback Currency").line("markback anchor").line(""));
  e().tables.POCKETITEM.set(e(), 3, 2);
  e().pockets.POCKETCARRY = 5;
  prompt();
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 3), 0);
  EXPECT_EQ(e().pockets.POCKETCARRY, 5);
  EXPECT_EQ(e().prompt.LISTPOS, 0);
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].out, std::vector<std::string>{"OK!"});
  EXPECT_EQ(got[1].out, std::vector<std::string>{"currency not recovered"});
  EXPECT_EQ(got[2].out, std::vector<std::string>{"anchor not recovered"});
  const std::vector<std::string> ev = events();
  const std::vector<std::string> want = {event("ITEM RECOVERED:", "rope", 3), ok("markback rope"),
                                         event("INVALID ITEM:", "currency"), ok("markback Currency"),
                                         event("INVALID ITEM:", "anchor"), ok("markback anchor")};
  EXPECT_EQ(ev, want);
}

TEST_F(PromptTest, MarkBackWithoutAPocketListFindsNothing) {
  begin(Typing().line("markback ").line(""));
  fs::remove(dir / "pockets/pocketfiles.ddf");
  e().tables.POCKETITEM.set(e(), 1, 2);
  prompt();
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 1), 2);  // the empty argument matches nothing
  const std::vector<std::string> ev = events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev[ev.size() - 2], event("INVALID ITEM:", ""));
  EXPECT_EQ(ev.back(), ok("markback "));
  EXPECT_EQ(ev.front(), errorLine(53, 25301, "METADATA FILE NOT FOUND"));
  EXPECT_EQ(answers()[0].out, std::vector<std::string>{" not recovered"});
}

TEST_F(PromptTest, GiveAndTakeItemAnswerByWhetherTheListHoldsTheKey) {
  begin(Typing().line("giveitem Rope").line("takeitem rope").line("giveitem ropes").line(""));
  e().pockets.SILENTGIVE = 1;
  e().pockets.SILENTTAKE = 1;
  prompt();
  const std::vector<Answered> got = answers();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].out, std::vector<std::string>{"OK!"});
  EXPECT_EQ(got[1].out, std::vector<std::string>{"OK!"});
  EXPECT_EQ(got[2].out, std::vector<std::string>{"INVALID COMMAND - giveitem ropes"});
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 3), 0);
  EXPECT_EQ(e().pockets.POCKETCARRY, 0);
}

TEST_F(PromptTest, CurrencyCommandsTakeTheLeadingNumber) {
  begin(Typing().line("givecurrency 12 shells").line("takecurrency 5").line("givecurrency plenty").line(""));
  e().pockets.SILENTGIVE = 1;
  e().pockets.SILENTTAKE = 1;
  e().pockets.CURRENCY = 1;
  prompt();
  EXPECT_EQ(e().pockets.CURRENCY, 8);
  for (const Answered& a : answers()) {
    if (a.typed.empty()) continue;
    EXPECT_EQ(a.out.back(), "OK!") << a.typed;
  }
  EXPECT_EQ(e().p.text.textColour(), gfx::Pixel(0));  // closed by the empty line
}

// A save that cannot be written (its folder is missing) says so instead of announcing it, and
// no "OK!" follows it; the error line and the report line are logged. The prompt goes on.
TEST_F(PromptTest, AFailedSaveIsNeverAnnouncedAsSaved) {
  begin(Typing().line("save game").line("save default").line("sfx x").line(""));
  e().meta.SLOC = "nosuchfolder/";
  prompt();
  const auto a = answers();
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[0].out, std::vector<std::string>{"SAVE FAILED!"});
  EXPECT_EQ(a[1].out, std::vector<std::string>{"DEFAULT SAVE FAILED!"});
  EXPECT_EQ(a[2].out, std::vector<std::string>{"OK!"});
  EXPECT_FALSE(fs::exists(dir / "nosuchfolder"));
  const auto log = logBodies();
  EXPECT_EQ(std::count(log.begin(), log.end(), errorLine(76, 8202, "INVALID METADATA FILE PATH")), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), errorLine(76, 8302, "INVALID METADATA FILE PATH")), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), zoned({kOk, "save game"})), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), zoned({kOk, "save default"})), 1);
}

// A load that met a damaged save says so, and no "OK!" follows it. What was read is in the
// engine as the load always leaves it (here from a save cut short after its map and currency),
// and a copy of the save was kept. A load of the save written after it is announced as ever.
TEST_F(PromptTest, ALoadOfADamagedSaveIsNeverAnnouncedAsLoaded) {
  begin(Typing().line("save load").line("save game").line("save load").line(""));
  writeFile(dir / "save/savedata.ddf", "0,5");
  prompt();
  const auto a = answers();
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[0].out, std::vector<std::string>{"LOAD FAILED!"});
  EXPECT_EQ(a[1].out, (std::vector<std::string>{"GAME SAVED!", "OK!"}));
  EXPECT_EQ(a[2].out, (std::vector<std::string>{"GAME LOADED!", "OK!"}));
  EXPECT_EQ(e().world.MAPNO, 0);
  EXPECT_EQ(e().pockets.CURRENCY, 5);
  std::vector<std::string> kept;
  for (const auto& f : fs::directory_iterator(dir / "save"))
    if (f.path().extension() == ".damaged") kept.push_back(readFile(f.path().string()));
  EXPECT_EQ(kept, std::vector<std::string>{"0,5"});
  const auto log = logBodies();
  EXPECT_EQ(std::count(log.begin(), log.end(), zoned({kOk, "save load"})), 2);
}

TEST_F(PromptTest, WithoutLoggingNoLogFileIsMade) {
  begin(Typing().line("save game").line("save load").line(""));
  e().meta.CONSOLELOGGING = 0;
  prompt();
  EXPECT_FALSE(fs::exists(logPath()));
  EXPECT_EQ(answers()[1].out, (std::vector<std::string>{"GAME LOADED!", "OK!"}));
}

TEST_F(PromptTest, TheReportReachesTheConsoleWindow) {
  begin(Typing().line("sfx x").line("save nothing").line(""));
  e().meta.DISPLAYCONSOLE = 1;
  testing::internal::CaptureStdout();
  e().p.consoleEnable(true);
  prompt();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(zoned({kOk, "sfx x"})), std::string::npos) << out;
  EXPECT_NE(out.find(zoned({kInvalid, "save nothing"})), std::string::npos) << out;
}

}  // namespace
}  // namespace gorv::test
