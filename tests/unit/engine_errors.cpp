// The error manager: recoverable codes are logged and resumed, fatal ones print the report and
// end after a key, a failure during the report brings up the second-level report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/log.h"
#include "engine_harness.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

// Whether `want` stands in `lines` as consecutive lines.
::testing::AssertionResult consecutive(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  if (std::search(lines.begin(), lines.end(), want.begin(), want.end()) != lines.end())
    return ::testing::AssertionSuccess();
  std::string all;
  for (const auto& l : lines) all += "  |" + l + "|\n";
  return ::testing::AssertionFailure() << "printed:\n" << all;
}

TEST_F(EngineTest, RecoverableCodesAreLoggedAndResumed) {
  struct Case {
    int raised, code;
    std::string description;
  };
  const Case cases[] = {
      {6, 6, "OVERFLOW"},
      {97, 97, "FALSE FLAG"},
      {9, 9, "SUBSCRIPT OUT OF RANGE"},
      {70, 70, "PERMISSION DENIED - try running as administrator"},
      {258, 258, "INVALID HANDLE"},
      {423, 423, "MISSING SCRIPT FILE - intro"},
      {424, 424, "MISSING ANIMATION FILE - walk"},
      {425, 425, "MISSING TERMINAL FILE - desk"},
      {0, 5, "ILLEGAL FUNCTION CALL"},  // 0 and below are raised as 5
      {-3, 5, "ILLEGAL FUNCTION CALL"},
  };
  start();
  e().script.SCRIPTNAME = "intro";
  e().anim.ANIFILE = "walk";
  e().terminal.RUNTERMINAL = "desk";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised);
    at(e(), 1234);
    EXPECT_NO_THROW(RAISE(e(), error::Code(c.raised)));
    EXPECT_EQ(e().err.code, c.code);
    EXPECT_EQ(e().err.ERRDESCRIPTION, c.description);
    EXPECT_EQ(logBodies().back(), zoned({"ERROR:  " + std::to_string(c.code) + " ",
                                         "LINE:  1234 ", c.description}));
  }
  EXPECT_EQ(e().err.ERRORCRASH, 0);
  EXPECT_EQ(printedText, "");
  // Error lines never write the header, not even into a new log.
  EXPECT_EQ(logLines().size(), std::size(cases)) << log();
}

TEST_F(EngineTest, FatalCodesPrintTheReportLogAndEndAfterAKey) {
  struct Case {
    int code;
    std::string description;
  };
  const Case cases[] = {
      {666, "DEMONIC ERROR - CONTACT LOCAL UAC REP"},
      {12345, "UNKNOWN ERROR"},
      {7, "OUT OF MEMORY"},
      {422, "MISSING DEFAULT SAVE FILE - TRY REINSTALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    start();
    e().meta.TITLE = "Quest";
    logEvent(e(), "BEFORE:", "");
    at(e(), 777);
    try {
      RAISE(e(), error::Code(c.code));
      ADD_FAILURE() << "a fatal code returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 1);
    }
    EXPECT_EQ(e().err.ERRORCRASH, 1);
    const std::string codeText = " " + std::to_string(c.code) + " ";
    EXPECT_TRUE(consecutive(printed(), {"=== GURU MEDITATION ===", "06-15-2024    09:30:00",
                                        "ERROR CODE: " + codeText, "LINE:  777 ", c.description,
                                        "DUMPING ERROR FILE...", "...DONE!", "", "Quest will now close."}));
    EXPECT_NE(printedText.find("Press any key to continue"), std::string::npos);
    auto b = logBodies();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[b.size() - 2], zoned({"ERROR: " + codeText, "LINE:  777 ", c.description}));
    EXPECT_EQ(b.back(), "=== GURU MEDITATION ===");
    TearDown();
    printedText.clear();
    fs::remove(logPath());
  }
}

// The report takes the current colours; only a text colour that could not be seen (the banner
// and the prompt leave both colours at 0) gives way to the default text screen's colours, so
// the report and its key prompt can always be read.
TEST_F(EngineTest, FatalReportIsReadableWhateverTheColoursWereLeftAt) {
  const gfx::Pixel grey = gfx::rgba(170, 170, 170, 255), black = gfx::rgba(0, 0, 0, 255);
  struct Case {
    const char* what;
    gfx::Pixel text, background, wantText, wantBackground;
  };
  const Case cases[] = {
      {"both left at 0", 0, 0, grey, black},
      {"transparent text on an opaque background", gfx::rgba(255, 255, 255, 0), gfx::rgba(0, 0, 255, 255), grey,
       black},
      {"a visible pair is kept", gfx::rgba(255, 0, 0, 255), gfx::rgba(0, 0, 0, 0), gfx::rgba(255, 0, 0, 255),
       gfx::rgba(0, 0, 0, 0)},
      {"a faint text colour is still the current one", gfx::rgba(0, 255, 0, 1), black, gfx::rgba(0, 255, 0, 1),
       black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    platform->text.setColours(c.text, c.background);
    EXPECT_THROW(RAISE(e(), error::Code(666)), ProgramEnd);
    EXPECT_EQ(platform->text.textColour(), c.wantText);
    EXPECT_EQ(platform->text.backgroundColour(), c.wantBackground);
    if (c.wantText >> 24 == 255) {
      const gfx::Image* screen = platform->images.peek(platform->screen());
      ASSERT_NE(screen, nullptr);
      EXPECT_GT(std::count(screen->pixels.begin(), screen->pixels.end(), c.wantText), 100);
    }
    TearDown();
    printedText.clear();
    fs::remove(logPath());
  }
}

// 420 and 421 strike before the log's settings are known: nothing is written to the log.
TEST_F(EngineTest, MissingMetadataCodesAreNotDumped) {
  for (int code : {420, 421}) {
    SCOPED_TRACE(code);
    start();
    writeFile(logPath(), "kept\r\n");
    at(e(), 201);
    EXPECT_THROW(RAISE(e(), error::Code(code)), ProgramEnd);
    EXPECT_TRUE(consecutive(printed(), {"ERROR CODE:  " + std::to_string(code) + " ", "LINE:  201 ",
                                        code == 420 ? "MISSING ENGINE METADATA - TRY REINSTALL"
                                                    : "MISSING METADATA DIRECTORY - TRY REINSTALL",
                                        "DUMPING ERROR FILE...", "...ERROR FILE COULD NOT BE DUMPED!", "",
                                        "Gorv will now close."}));
    EXPECT_EQ(log(), "kept\r\n");
    TearDown();
    printedText.clear();
  }
}

// A fatal error during the shutdown closes the run as a quit: the later marker test wins.
TEST_F(EngineTest, FatalDuringShutdownEndsWithQuitMarker) {
  start();
  e().quit.USERQUIT = 1;
  EXPECT_THROW(RAISE(e(), error::Code(666)), ProgramEnd);
  EXPECT_EQ(logBodies().back(), "=== SYSTEM QUIT ===");
}

// The log cannot be written (its path is a folder, which stops root too): the fatal report's
// error line fails, and the second-level report follows the first on the screen.
TEST_F(EngineTest, SuperGuruWhenTheErrorLineCannotBeWritten) {
  start();
  fs::create_directories(logPath());
  e().meta.TITLE = "Quest";
  at(e(), 555);
  EXPECT_THROW(RAISE(e(), error::Code(666)), ProgramEnd);

  auto p = printed();
  EXPECT_TRUE(consecutive(p, {"=== GURU MEDITATION ===", "06-15-2024    09:30:00", "ERROR CODE:  666 ", "LINE:  555 ",
                              "DEMONIC ERROR - CONTACT LOCAL UAC REP", "DUMPING ERROR FILE...",
                              "=== SUPER GURU ===", "ERROR MANAGER HAS CRASHED!", "06-15-2024    09:30:00"}));
  auto guru = std::find(p.begin(), p.end(), "=== SUPER GURU ===");
  ASSERT_NE(guru, p.end());
  ASSERT_GE(p.end() - guru, 9);
  // The new failure's code and location (the error line's write), the first error's description.
  EXPECT_EQ(guru[3].rfind("ERROR CODE:  ", 0), 0u) << guru[3];
  EXPECT_NE(guru[3], "ERROR CODE:  666 ");
  EXPECT_EQ(guru[4], "LINE:  701 ");
  EXPECT_EQ(guru[5], "DEMONIC ERROR - CONTACT LOCAL UAC REP");
  EXPECT_EQ(guru[6], "ERROR INFO WILL NOT BE DUMPED TO FILE.");
  EXPECT_EQ(guru[7], "");
  EXPECT_EQ(guru[8], "Quest will now close.");
  EXPECT_EQ(printedText.find("...DONE!"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(logPath()));
}

// While a recoverable error is being logged, a failure of that logging is not handed on: the
// routine resumes, and the error being handled stays the current one.
TEST_F(EngineTest, FailureWhileLoggingARecoverableErrorIsNotHandedOn) {
  start();
  fs::create_directories(logPath());
  at(e(), 321);
  EXPECT_NO_THROW(RAISE(e(), error::Code(6)));
  EXPECT_EQ(e().err.code, 6);
  EXPECT_EQ(e().err.location, 321);
  EXPECT_EQ(e().err.ERRDESCRIPTION, "OVERFLOW");
  EXPECT_EQ(e().err.ERRORCRASH, 0);
  EXPECT_FALSE(e().err.handling);
  EXPECT_EQ(printedText, "");

  // The next failure is handled normally again.
  fs::remove(logPath());
  EXPECT_NO_THROW(RAISE(e(), error::Code(97)));
  EXPECT_EQ(logBodies().back(), zoned({"ERROR:  97 ", "LINE:  321 ", "FALSE FLAG"}));
}

// What standard error says of a failure: a fatal one always, a recoverable one only when it is
// about a file; what happened to the file as its raiser said it, else "missing" or the code's
// description.
TEST(StandardErrorLine, SaysWhatHappenedToTheFile) {
  struct Case {
    int code;
    bool fatal;
    std::string path, what, text;
  };
  const Case cases[] = {
      {420, true, "data\\colours.ddf", "", "missing (error 420)"},
      {421, true, "", "", "MISSING METADATA DIRECTORY - TRY REINSTALL (error 421)"},
      {422, true, "save/defaultsave.ddf", "", "missing (error 422)"},
      {53, false, "maps/m1/map1.ddf", "", "missing (error 53)"},
      {76, false, "nowhere/list.ddf", "", "missing (error 76)"},
      {423, false, "scripts/m2/togarden.gsx", "", "missing (error 423)"},
      {62, false, "menus/title.ddf", "ends before its item 14", "ends before its item 14 (error 62)"},
      {61, false, "data/consolelog.txt", "", "DISK FULL (error 61)"},
      {67, true, "data/engine.ddf", "", "TOO MANY FILES OPEN (error 67)"},
      {666, true, "", "", "DEMONIC ERROR - CONTACT LOCAL UAC REP (error 666)"},
      {1234, true, "", "", "UNKNOWN ERROR (error 1234)"},
      {75, true, "", "", "PATH/FILE ACCESS ERROR (error 75)"},  // the second-level report's
      // No line: a recoverable failure about no file, which the log tells.
      {62, false, "", "", ""},
      {258, false, "", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(failureText(c.code, c.fatal, c.path, c.what), c.text) << c.code << " " << c.path;
}

// The lines themselves: a path as the file system names it and cut short, each line about a file
// once a run, a message about no file a few times and then a line that says the rest are not
// shown.
TEST(StandardErrorLine, StaysShortAndDoesNotRepeat) {
  TempDir dir;
  Failures fail;
  std::vector<std::string> lines;
  fail.lineSink = [&](const std::string& l) { lines.push_back(l); };

  fail.tellFile("maps///m1//./map1.ddf", "missing (error 53)");
  fail.tellFile("maps/m1/map1.ddf", "missing (error 53)");  // the same file, said again
  fail.tellFile("data\\colours.ddf", "missing (error 420)");
  fail.tellFile("chars/a\x1b[2Jb/a.ddf", "missing (error 53)");
  fail.refused("music/../../x.ogg");
  fail.refused("fonts\\/etc/f.ttf");
  const auto none = files::Refusal::None;
  fail.loadFailed(dir / "ui/logo.png", "cannot be read as a picture", none);
  writeFile(dir / "ui/face.png", "");
  fail.loadFailed(dir / "ui/face.png", "cannot be read as a picture", none);  // there, but no picture
  fail.loadFailed(dir / "music/.ogg", "cannot be read as a sound", none);     // an empty name: no file at all
  // What the read refused is told as the read found it, whatever stands there by now.
  fail.loadFailed(dir / "ui/gone.png", "cannot be read as a picture", files::Refusal::NotRegular);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "gorv: maps/m1/map1.ddf: missing (error 53)",
                       "gorv: data/colours.ddf: missing (error 420)",
                       "gorv: chars/a?[2Jb/a.ddf: missing (error 53)",
                       "gorv: music/../../x.ogg: leads outside its folder, taken as missing",
                       "gorv: fonts//etc/f.ttf: leads outside its folder, taken as missing",
                       "gorv: " + shownPath(dir / "ui/logo.png") + ": missing",
                       "gorv: " + shownPath(dir / "ui/face.png") + ": cannot be read as a picture",
                       "gorv: " + shownPath(dir / "ui/gone.png") + ": not a regular file, taken as missing",
                   }));

  // A model name a megabyte long, as a broken save can hold: every sprite's path is cut to a
  // bounded line that ends with the sprite's own name, written once for each sprite.
  lines.clear();
  const std::string model(1 << 20, 'w');
  for (int twice = 0; twice < 2; ++twice)
    for (const char* sprite : {"up1.png", "down1.png", "left1.png"})
      fail.loadFailed("chars/" + model + "/" + sprite, "cannot be read as a picture", none);
  fail.refused("chars/../" + model);
  const std::string head = "chars/" + std::string(kShownNameLength / 2 - 6, 'w') + "...";
  const auto tail = [](const std::string& end) { return std::string(kShownNameLength / 2 - end.size(), 'w') + end; };
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "gorv: " + head + tail("/up1.png") + ": missing",
                       "gorv: " + head + tail("/down1.png") + ": missing",
                       "gorv: " + head + tail("/left1.png") + ": missing",
                       "gorv: chars/../" + std::string(kShownNameLength / 2 - 9, 'w') + "..." + tail("") +
                           ": leads outside its folder, taken as missing",
                   }));

  // The same message about no file again and again: three times, then one line, then nothing.
  lines.clear();
  for (int i = 0; i < 200; ++i) fail.tell("error 61 at 701 while logging error 61");
  fail.tell("error 61 at 702 while logging error 61");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "gorv: error 61 at 701 while logging error 61",
                       "gorv: error 61 at 701 while logging error 61",
                       "gorv: error 61 at 701 while logging error 61",
                       "gorv: further repeats not shown: error 61 at 701 while logging error 61",
                       "gorv: error 61 at 702 while logging error 61",
                   }));

  // So many files that nobody reads their lines: after a thousand, one line says so.
  Failures many;
  lines.clear();
  many.lineSink = [&](const std::string& l) { lines.push_back(l); };
  for (size_t i = 0; i < Failures::kToldLines + 50; ++i) many.tellFile("maps/m" + std::to_string(i) + ".ddf", "missing");
  ASSERT_EQ(lines.size(), Failures::kToldLines + 1);
  EXPECT_EQ(lines.back(), "gorv: further lines not shown");

  // Names alike in all that is shown of them (they differ in the middle the cut leaves out) are
  // still told apart, each once, up to the same cap.
  Failures alike;
  lines.clear();
  alike.lineSink = [&](const std::string& l) { lines.push_back(l); };
  const std::string stem(kShownNameLength, 'm');
  for (size_t i = 0; i < Failures::kToldLines + 50; ++i) {
    alike.tellFile("maps/" + stem + std::to_string(i) + stem, "missing");
    alike.tellFile("maps/" + stem + std::to_string(i) + stem, "missing");
  }
  ASSERT_EQ(lines.size(), Failures::kToldLines + 1);
  EXPECT_EQ(lines.front(), "gorv: maps/" + stem.substr(0, kShownNameLength / 2 - 5) + "..." +
                               stem.substr(0, kShownNameLength / 2) + ": missing");
  EXPECT_EQ(lines.back(), "gorv: further lines not shown");
}

// The cut itself: a long name keeps its start and its end, each normalised on its own, however
// long the name (only bounded pieces of it are normalised).
TEST(StandardErrorLine, ALongNameShowsItsStartAndItsEnd) {
  const size_t half = kShownNameLength / 2;
  const std::string w(1 << 20, 'w');
  struct Case {
    const char* what;
    std::string path, shown;
  };
  const Case cases[] = {
      {"at the bound, whole", std::string(kShownNameLength, 'a'), std::string(kShownNameLength, 'a')},
      {"one past it", std::string(kShownNameLength, 'a') + "b",
       std::string(half, 'a') + "..." + std::string(half - 1, 'a') + "b"},
      {"normalised before it is measured", "maps/./" + std::string(kShownNameLength - 5, 'a'),
       "maps/" + std::string(kShownNameLength - 5, 'a')},
      {"control characters and \\ at both ends", "\x1b\\" + w + "\\x\x7f.png",
       "?/" + w.substr(0, half - 2) + "..." + w.substr(0, half - 7) + "/x?.png"},
      {"doubled and \".\" parts in both pieces", "a//./" + w + "/.//b.png", "a/" + w.substr(0, half - 2) + "..." +
                                                                                 w.substr(0, half - 6) + "/b.png"},
      // The head piece ends in "/..", the start of the part "..x": it takes no folder along.
      {"a \"..\" fragment at the head's end", "c/" + std::string(4 * kShownNameLength - 5, 'v') + "/..x/" + w,
       "c/" + std::string(half - 2, 'v') + "..." + w.substr(0, half)},
      // The tail piece starts at a "/": not the root, so the ".." after it stays.
      {"a tail piece that starts at a \"/\"", w + "/.." + std::string(4 * kShownNameLength - 9, '/') + "/f.png",
       w.substr(0, half) + "...../f.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shownPath(c.path), c.shown);
  }
}

}  // namespace
}  // namespace gorv::test
