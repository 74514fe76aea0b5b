// The terminal's images and its text viewer: the fourteen images loaded and freed in their
// order (and the loading bar filled at start-up), the viewer's lines, line delays, status face
// and wait for space, and what a missing, short or misnamed text file leaves on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "engine_terminal_harness.h"
#include "terminal/terminal.h"

namespace gorv::test {
namespace {

const float TerminalState::*const kHandles[] = {
    &TerminalState::TANI1, &TerminalState::TANI2,    &TerminalState::TANI3,    &TerminalState::TANI4,
    &TerminalState::TFILE, &TerminalState::TDIR,     &TerminalState::TNO,      &TerminalState::TAPP,
    &TerminalState::TSELECTN, &TerminalState::TSELECTD, &TerminalState::TSELECTF, &TerminalState::SYSOK,
    &TerminalState::SYSBUSY, &TerminalState::SYSERR,
};

class TerminalFileTest : public TerminalTest {
 protected:
  void show(const std::string& directory, const std::string& file) {
    e().terminal.RUNTERMINAL = directory;
    e().terminal.TSELECT = file;
    SHOWTERMINALFILE(e());
  }
  // The lines printed since `from` (a count of printedText characters).
  std::vector<std::string> linesSince(size_t from) const { return splitLines(printedText.substr(from), "\n"); }
};

// Each image is loaded from the terminals folder into its own variable, in the order of the
// set; the unload frees all fourteen, and a second unload finds every handle dead.
TEST_F(TerminalFileTest, TheFourteenImagesLoadInOrderAndAreFreedAtTheUnload) {
  game();
  const TerminalState& t = e().terminal;
  int previous = 0;
  for (size_t i = 0; i < std::size(kHandles); ++i) {
    SCOPED_TRACE(kTerminalImages[i].file);
    const int h = int(t.*kHandles[i]);
    EXPECT_GT(h, previous);
    previous = h;
    const gfx::Image* img = e().p.images.peek(h);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->row(0)[0], kTerminalImages[i].colour);
  }
  std::filesystem::remove(logPath());
  LOADTERMINALITEMS(e());  // outside the start-up: no loading bar
  EXPECT_EQ(events(), (std::vector<std::string>{ev("TERMINAL ITEMS LOADED", "")}));

  std::filesystem::remove(logPath());
  UNLOADTERMINALITEMS(e());
  for (auto h : kHandles) EXPECT_FALSE(e().p.images.live(int(t.*h)));
  EXPECT_EQ(events(), (std::vector<std::string>{ev("TERMINAL ITEMS UNLOADED", "")}));

  std::filesystem::remove(logPath());
  UNLOADTERMINALITEMS(e());
  const std::vector<std::string> b = events();
  ASSERT_EQ(b.size(), 15u);
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(b[i], err(258, loc::step(loc::UNLOADTERMINALITEMS, 1), "INVALID HANDLE"));
  EXPECT_EQ(b[14], ev("TERMINAL ITEMS UNLOADED", ""));
}

// Missing images load silently as invalid handles; only their draws and frees report them.
TEST_F(TerminalFileTest, MissingImagesLeaveInvalidHandles) {
  game("1 key space\n", false);
  for (auto h : kHandles) EXPECT_EQ(e().terminal.*h, -1.0f);
  std::filesystem::remove(logPath());
  show("office", "ledger");  // draws the busy face and the ok face: two failed draws
  EXPECT_EQ(errorLines(), (std::vector<std::string>{err(258, loc::step(loc::SHOWTERMINALFILE, 3), "INVALID HANDLE"),
                                                     err(258, loc::step(loc::SHOWTERMINALFILE, 7), "INVALID HANDLE")}));
  EXPECT_EQ(printCount("..."), 1u);  // the viewer went on without its pictures
}

// During the start-up the terminal images are the last set loaded: the bar is then full.
TEST_F(TerminalFileTest, AtStartUpTheLoadFillsTheLoadingBar) {
  game();
  Engine& g = e();
  const gfx::Pixel barColour = gfx::rgba(250, 200, 10, 255);
  g.display.LOADICON = float(solid(2, 2, BLACK));
  g.display.LOADBAR = float(solid(2, 2, barColour));
  g.meta.LOADICONRESX = 16;
  g.meta.LOADICONRESY = 16;
  g.boot.SETUPBOOT = 1;
  g.boot.loadingPercent = 90;
  LOADTERMINALITEMS(g);
  EXPECT_EQ(g.boot.loadingPercent, 100);
  EXPECT_EQ(pixel(318, 8), barColour);
}

// The viewer clears the screen, prints the header, an empty line and the six lines (the quoted
// one with its comma), waits TDELAY, then half as long, after each of the first five, and ends
// with two empty lines and "..."; then it shows the file's face and waits for space, dropping
// any other key. Leaving plays "select", empties TSELECT and clears the screen.
TEST_F(TerminalFileTest, TheViewerRevealsTheLinesAndWaitsForSpace) {
  game("1.2 shot viewer.png\n1.5 key x\n1.7 key up\n2 key space\n");
  e().meta.TDELAY = 0.4f;
  const double start = now();
  show("office", "ledger");
  EXPECT_GE(now(), 2.0);
  EXPECT_LT(now(), 2.1);

  EXPECT_EQ(printed(), (std::vector<std::string>{"HARBOUR OFFICE", "", "Harbour ledger", "Boats out: 3", "Boats in: 2",
                                                 "Lamp oil: low", "Keeper: Edda", "Signed, the harbourmaster", "", "",
                                                 "..."}));
  const double delays[] = {0.4, 0.2, 0.1, 0.05, 0.025};
  const char* lines[] = {"Harbour ledger", "Boats out: 3", "Boats in: 2", "Lamp oil: low", "Keeper: Edda",
                         "Signed, the harbourmaster"};
  EXPECT_NEAR(printedAt("HARBOUR OFFICE"), start, 0.002);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NEAR(printedAt(lines[i + 1]) - printedAt(lines[i]), delays[i], 0.002);
  }
  EXPECT_NEAR(printedAt("..."), printedAt(lines[5]), 0.002);

  const gfx::Image img = shot("viewer.png");
  EXPECT_EQ(at(img, FACEX + 2, FACEY + 2), terminalColour("sysok.png"));
  // The text in the terminal colours: its letters over boxes of the background colour.
  int text = 0, box = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 14 * 8; ++x) {
      text += at(img, x, y) == TERMINAL_TEXT;
      box += at(img, x, y) == TERMINAL_BACK;
    }
  EXPECT_GT(text, 20);
  EXPECT_GT(box, 20);

  EXPECT_EQ(terminalEvents(), (std::vector<std::string>{"TERMINAL FILE OPEN: ledger", "SOUND EFFECT PLAYING: select"}));
  EXPECT_EQ(e().terminal.TSELECT, "");
  EXPECT_EQ(e().terminal.lineDelay, 0);
  EXPECT_EQ(pixel(FACEX + 2, FACEY + 2), TERMINAL_BACK);
  EXPECT_EQ(pixel(160, 90), TERMINAL_BACK);
}

// Six empty lines still show the header and "..." with nine empty lines between them, after
// the same five line delays.
TEST_F(TerminalFileTest, AFileOfEmptyLinesStillTakesItsDelays) {
  game("3 key space\n");
  e().meta.TDELAY = 1;
  writeFile(dir / "terminals/office/blank.ddf", "\r\n\r\n\r\n\r\n\r\n\r\n1\r\n");
  show("office", "blank");
  EXPECT_EQ(printed(), (std::vector<std::string>{"HARBOUR OFFICE", "", "", "", "", "", "", "", "", "", "..."}));
  EXPECT_NEAR(printedAt("...") - printedAt("HARBOUR OFFICE"), 1 + 0.5 + 0.25 + 0.125 + 0.0625, 0.002);
  EXPECT_TRUE(errorLines().empty());
}

// The face after the text: ok, busy and error for 1, 2 and 3; any other status leaves the busy
// face drawn at the start.
TEST_F(TerminalFileTest, TheStatusChoosesTheFace) {
  struct Case {
    const char* status;
    const char* face;
  };
  const Case cases[] = {{"1", "sysok.png"}, {"2", "sysbusy.png"}, {"3", "syserr.png"},
                        {"0", "sysbusy.png"}, {"4", "sysbusy.png"}, {"-3", "sysbusy.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    game("1 shot face.png\n1.5 key space\n");
    writeFile(dir / "terminals/office/face.ddf", std::string("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n") + c.status + "\r\n");
    show("office", "face");
    EXPECT_EQ(at(shot("face.png"), FACEX + 2, FACEY + 2), terminalColour(c.face));
    EXPECT_TRUE(errorLines().empty());
  }
}

// A file that is short, missing, or named with a path keeps what the file before left: the
// lines and the status that are not read. A missing one is a failed open and one failed read;
// a short one reports each item it lacks. A name with a path in it is never opened.
TEST_F(TerminalFileTest, MissingShortAndMisnamedFilesKeepTheEarlierValues) {
  const int open = loc::step(loc::SHOWTERMINALFILE, 41), read = loc::step(loc::SHOWTERMINALFILE, 42);
  struct Case {
    const char* directory;
    const char* file;
    std::vector<std::string> lines;  // the six shown
    std::vector<std::string> errors;
  };
  const std::vector<std::string> ledger = {"Harbour ledger", "Boats out: 3", "Boats in: 2",
                                           "Lamp oil: low", "Keeper: Edda", "Signed, the harbourmaster"};
  const std::string pastEnd = err(62, read, "INPUT PAST END OF FILE");
  const std::vector<std::string> missing = {err(53, open, "METADATA FILE NOT FOUND"),
                                            err(52, read, "METADATA FILE DATA NOT FOUND")};
  const Case cases[] = {
      {"tides", "spring",
       {"Spring tide at dawn", "Neap tide at dusk", "Boats in: 2", "Lamp oil: low", "Keeper: Edda",
        "Signed, the harbourmaster"},
       {pastEnd, pastEnd, pastEnd, pastEnd, pastEnd}},
      {"office", "gone", ledger, missing},
      {"nowhere", "ledger", ledger, {err(76, open, "INVALID METADATA FILE PATH"), err(52, read, "METADATA FILE DATA NOT FOUND")}},
      {"tides", "../office/ledger2", ledger, missing},
      {"tides", "..\\office\\notes", ledger, missing},
      {"..", "terminals/office/notes", ledger, missing},
      {"office/../office", "notes", ledger, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + c.file);
    game("1 key space\n2 shot face.png\n3 key space\n");
    writeFile(dir / "terminals/office/ledger2.ddf", "x\r\nx\r\nx\r\nx\r\nx\r\nx\r\n3\r\n");
    show("office", "ledger");
    std::filesystem::remove(logPath());
    const size_t from = printedText.size();
    show(c.directory, c.file);
    std::vector<std::string> want = {"HARBOUR OFFICE", ""};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    want.insert(want.end(), {"", "", "..."});
    EXPECT_EQ(linesSince(from), want);
    EXPECT_EQ(errorLines(), c.errors);
    EXPECT_EQ(e().terminal.SYSSTAT, 1);  // the ledger's
    EXPECT_EQ(at(shot("face.png"), FACEX + 2, FACEY + 2), terminalColour("sysok.png"));
    EXPECT_EQ(countLog(ev("TERMINAL FILE OPEN:", c.file)), 1u);
  }
}

// In speedrun mode the clock keeps ticking (and showing) while a file is read; outside it the
// clock stands still.
TEST_F(TerminalFileTest, OnlySpeedrunModeTicksTheClockInTheViewer) {
  for (float speedrun : {0.f, 1.f}) {
    SCOPED_TRACE(speedrun);
    game("2 key space\n");
    e().sw.SPEEDRUN = speedrun;
    const int64_t before = e().clock.FRAMES;
    show("office", "ledger");
    const int64_t ticks = e().clock.FRAMES - before;
    if (speedrun == 0) {
      EXPECT_EQ(ticks, 0);
    } else {
      EXPECT_GT(ticks, 1000);  // a tick at every pass of the wait, 1000 a second
    }
    EXPECT_EQ(e().p.text.textColour(), TERMINAL_TEXT);
  }
}

}  // namespace
}  // namespace gorv::test
