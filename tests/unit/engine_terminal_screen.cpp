// The terminal screen, driven by headless key presses: a fresh launch with its boot animation,
// the cells and the cursor on the screen, browsing folders and "back", the text viewer from a
// cell, running an app, leaving, the delays of the reveal, the cursor's edges, missing and
// misnamed directories, malformed directory files, and the clock in and out of speedrun mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "display/display.h"
#include "engine_terminal_harness.h"
#include "platform/fail.h"
#include "script/script.h"
#include "terminal/terminal.h"

namespace gorv::test {
namespace {

using Lines = std::vector<std::string>;

class TerminalScreenTest : public TerminalTest {
 protected:
  // The status lines printed, in order (every drawing prints one after the header).
  Lines statusLines() const {
    Lines out;
    for (const auto& [t, s] : prints)
      if (s.rfind("file - ", 0) == 0 || s.rfind("folder - ", 0) == 0 || s.rfind("app - ", 0) == 0 || s == "no data")
        out.push_back(s);
    return out;
  }
  // What a visit leaves, whatever way it ended.
  void expectClosed() {
    const Engine& g = *engine;
    const TerminalState& t = g.terminal;
    EXPECT_FALSE(g.script.terminalRequested);
    EXPECT_EQ(t.TERMINALDIR, 0);
    EXPECT_EQ(t.TERMINALDIVERT, 0);
    EXPECT_EQ(t.cursorX, 0);
    EXPECT_EQ(t.cursorY, 0);
    EXPECT_EQ(t.cellDelay, 0);
    EXPECT_FALSE(t.firstDrawn);
    EXPECT_EQ(g.script.TERMINALHOLD, "");
    EXPECT_EQ(platform->text.textColour(), 0u);
    EXPECT_EQ(platform->text.backgroundColour(), 0u);
    EXPECT_EQ(g.display.fade.FADESTATUS, 1);  // faded back in
  }
};

// A whole visit: the fresh launch ("terminalon"), the ledger read from its cell and the screen
// drawn again after it, a folder entered and left with "back" (no sound and no animation of
// their own), and "exit" ("terminaloff"). The cell under the cursor stays for the next visit.
TEST_F(TerminalScreenTest, BrowsingFoldersReadingAFileAndLeaving) {
  game(keys(2.5, {"space", "space", "right", "space", "right", "space", "down", "right", "space"}));
  e().script.TERMINALHOLD = "hook";
  open("office");

  EXPECT_EQ(terminalEvents(),
            (Lines{"TERMINAL LAUNCHED: office", "SOUND EFFECT PLAYING: terminalon",     // the launch
                   "SOUND EFFECT PLAYING: select", "TERMINAL FILE OPEN: ledger",       // the ledger
                   "SOUND EFFECT PLAYING: select",                                     // its space
                   "SOUND EFFECT PLAYING: move", "SOUND EFFECT PLAYING: select",       // tides
                   "TERMINAL LAUNCHED: tides", "SOUND EFFECT PLAYING: move",           // back
                   "SOUND EFFECT PLAYING: select", "TERMINAL LAUNCHED: office",
                   "SOUND EFFECT PLAYING: move", "SOUND EFFECT PLAYING: move",         // exit
                   "SOUND EFFECT PLAYING: select",
                   "SOUND EFFECT PLAYING: terminaloff", "TERMINAL STOPPED: office"}));
  EXPECT_EQ(statusLines(), (Lines{"file - ledger", "file - ledger", "folder - tides", "file - spring", "app - back",
                                  "file - ledger", "no data", "app - exit"}));
  EXPECT_EQ(printCount("HARBOUR OFFICE"), 9u);  // eight drawings and the viewer
  expectClosed();
  EXPECT_EQ(e().terminal.TTYPE, 3);
  EXPECT_EQ(e().terminal.TSELECT, "exit");
  EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", "fade out")), 1u);
  EXPECT_TRUE(errorLines().empty());
}

// The boot animation stretches its four frames between (30, 10) and (RESX - 30, RESY - 10),
// each held TANIDELAY and the last one twice; the screen then shows the six icons at their
// cells, the cursor frame of the cell under it one pixel up and left of the cell, the busy face
// while the first drawing reveals the cells and the ok face after it, and the header.
TEST_F(TerminalScreenTest, TheBootAnimationAndTheScreenLayout) {
  game("0.05 shot boot1.png\n0.35 shot boot4.png\n0.45 shot boot5.png\n0.55 shot reveal.png\n1.5 shot screen.png\n" +
       keys(2, {"down", "right", "space"}));
  e().sw.DISABLEFADE = 1;  // the animation starts at once
  open("office");

  const gfx::Image boot1 = shot("boot1.png"), boot4 = shot("boot4.png"), boot5 = shot("boot5.png");
  EXPECT_EQ(at(boot1, 160, 90), terminalColour("tani1.png"));
  EXPECT_EQ(at(boot1, 30, 10), terminalColour("tani1.png"));
  EXPECT_EQ(at(boot1, 290, 170), terminalColour("tani1.png"));
  EXPECT_EQ(at(boot1, 29, 90), BLACK);  // the screen as the call found it
  EXPECT_EQ(at(boot1, 291, 90), BLACK);
  EXPECT_EQ(at(boot1, 160, 9), BLACK);
  EXPECT_EQ(at(boot4, 160, 90), terminalColour("tani4.png"));
  EXPECT_EQ(at(boot5, 160, 90), terminalColour("tani4.png"));

  EXPECT_EQ(at(shot("reveal.png"), FACEX + 2, FACEY + 2), terminalColour("sysbusy.png"));

  const gfx::Image s = shot("screen.png");
  EXPECT_EQ(at(s, FACEX + 2, FACEY + 2), terminalColour("sysok.png"));
  EXPECT_EQ(at(s, COL1 - 1, ROW1 - 1), terminalColour("selectf.png"));  // over the ledger's icon
  EXPECT_EQ(at(s, COL1 + 8, ROW1 + 8), terminalColour("selectf.png"));
  EXPECT_EQ(at(s, COL2 + 4, ROW1 + 4), terminalColour("dir.png"));
  EXPECT_EQ(at(s, COL3 + 4, ROW1 + 4), terminalColour("app.png"));
  EXPECT_EQ(at(s, COL1 + 4, ROW2 + 4), terminalColour("nodata.png"));
  EXPECT_EQ(at(s, COL2 + 4, ROW2 + 4), terminalColour("app.png"));
  EXPECT_EQ(at(s, COL3 + 4, ROW2 + 4), terminalColour("file.png"));
  EXPECT_EQ(at(s, COL2 - 1, ROW1 - 1), at(s, 200, 150));  // no frame on the other cells
  int text = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 120; ++x) text += at(s, x, y) == TERMINAL_TEXT;
  EXPECT_GT(text, 40);  // the header and the status line
  EXPECT_EQ(statusLines().front(), "file - ledger");
}

// A shot of the directory screen is what the window shows: the screen cleared for the
// directory in the colours play left (none) holds black of alpha 0 wherever no icon, face or
// text lies, which the window (it drops the alpha) shows black; the shot has the screen's
// colours, every pixel opaque.
TEST_F(TerminalScreenTest, AShotOfTheDirectoryScreenIsOpaqueInTheColoursOfTheWindow) {
  game("1.5 shot screen.png\n" + keys(2, {"down", "right", "space"}));
  e().sw.DISABLEFADE = 1;
  platform->text.setColours(0, 0);  // as play leaves them (a speech, the menu): the clear's colour
  gfx::Image shown;  // the screen image as it stood when the shot was written
  window->onNextKey = [&] {
    if (shown.width == 0 && std::filesystem::exists(dir / "screen.png")) shown = *e().p.images.peek(e().p.screen());
  };
  open("office");
  window->onNextKey = nullptr;

  ASSERT_GT(shown.width, 0);
  size_t transparent = 0;
  for (gfx::Pixel px : shown.pixels) transparent += (px >> 24) == 0 && (px & 0xffffff) == 0;
  EXPECT_GT(transparent, shown.pixels.size() / 2);  // most of the screen: the fault needs them

  const gfx::Image s = shot("screen.png");
  ASSERT_EQ(s.width, shown.width);
  ASSERT_EQ(s.height, shown.height);
  size_t wrong = 0;
  for (size_t i = 0; i < s.pixels.size(); ++i) wrong += s.pixels[i] != (shown.pixels[i] | BLACK);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(at(s, 200, 150), BLACK);
}

// The cells appear after TDELAY, TDELAY / 2 ... TDELAY / 32; a redrawing goes on halving from
// there, and only opening a directory starts again from TDELAY, without the animation.
TEST_F(TerminalScreenTest, TheRevealDelaysHalveAcrossDrawings) {
  game(keys(7, {"right", "left", "right", "space"}, 1) + keys(15, {"right", "space"}) + keys(20, {"down", "right", "space"}));
  e().sw.DISABLEFADE = 1;
  e().meta.TDELAY = 1.6f;
  e().meta.TANIDELAY = 0.5f;
  const double start = now();
  open("office");
  const double reveal = 1.6 * 63 / 32;  // TDELAY (1 + 1/2 + ... + 1/32)
  EXPECT_NEAR(printedAt("HARBOUR OFFICE", 1) - start, 5 * 0.5 + reveal, 0.003);
  EXPECT_NEAR(printedAt("HARBOUR OFFICE", 2), 7 + 0.05 * 63 / 32, 0.003);
  EXPECT_NEAR(printedAt("HARBOUR OFFICE", 3), 8 + 0.05 / 64 * 63 / 32, 0.003);
  EXPECT_NEAR(printedAt("HARBOUR OFFICE", 5), 10 + reveal, 0.003);  // tides: from TDELAY again
  EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "terminalon")), 1u);
  expectClosed();
}

// Off the column and row edges: the left arrow in the first column and the right arrow in the
// last redraw without a sound; the up arrow in the upper row and the down arrow in the lower
// row do nothing at all.
TEST_F(TerminalScreenTest, TheArrowsAtTheEdges) {
  game(keys(2, {"left", "up", "right", "right", "right", "down", "down", "left", "space"}));
  open("office");
  EXPECT_EQ(statusLines(), (Lines{"file - ledger", "file - ledger", "folder - tides", "app - lamp", "app - lamp",
                                  "file - notes", "app - exit"}));
  EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "move")), 4u);  // two rights, the down, the left
  expectClosed();
}

// A start position on no cell keeps the cell found by the drawing before, even in an earlier
// visit; the left and right arrows then sound but change nothing, and up or down puts the
// cursor on a row.
TEST_F(TerminalScreenTest, AStartPositionOffTheCellsKeepsTheCellBefore) {
  game(keys(2, {"down", "right", "space"}) + keys(7, {"left", "right", "up", "space"}));
  open("office");
  e().meta.STPOSX = 33;
  e().meta.STPOSY = 57;
  open("office");
  EXPECT_EQ(statusLines(), (Lines{"file - ledger", "no data", "app - exit", "app - exit", "app - exit"}));
  EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "move")), 2u + 3u);
  EXPECT_EQ(countLog(ev("TERMINAL STOPPED:", "office")), 2u);
  expectClosed();
}

// Two cells at one position: the higher-numbered one is under the cursor.
TEST_F(TerminalScreenTest, OfTwoCellsAtOnePlaceTheLaterOneCounts) {
  game(keys(2, {"down", "space"}));
  e().meta.TERMINALCOL2 = COL1;
  open("office");
  EXPECT_EQ(statusLines(), (Lines{"folder - tides", "app - exit"}));
  expectClosed();
}

// An app runs the map's script of its name while the terminal is still requested, so
// `ifholding` asks about TERMINALHOLD; the terminal then closes without "terminaloff".
TEST_F(TerminalScreenTest, AnAppRunsItsScriptAndClosesTheTerminal) {
  struct Case {
    const char* held;
    const char* shown;  // CURRENTPOCKETSHORT
    float queued;
  };
  const Case cases[] = {{"hook", "", 1}, {"lantern", "hook", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    game(keys(2, {"right", "right", "space"}));
    e().script.TERMINALHOLD = c.held;
    e().script.CURRENTPOCKETSHORT = c.shown;
    open("office");
    EXPECT_EQ(terminalEvents(),
              (Lines{"TERMINAL LAUNCHED: office", "SOUND EFFECT PLAYING: terminalon", "SOUND EFFECT PLAYING: move",
                     "SOUND EFFECT PLAYING: move", "SOUND EFFECT PLAYING: select", "SCRIPT LAUNCHED: lamp",
                     "SCRIPT ENDED: lamp", "TERMINAL STOPPED: office"}));
    EXPECT_EQ(e().script.TRIGGERSPOOFA, c.queued);
    if (c.queued == 1) {
      EXPECT_EQ(e().script.TRIGGERSPOOFNAME, "lamp-ifholding");
    }
    expectClosed();
  }
}

// An app whose script asks for a terminal: the close that follows clears the request and names
// the newly requested directory. An app without a script runs what the runner makes of a
// missing file, and the terminal closes all the same.
TEST_F(TerminalScreenTest, AppsThatAskForATerminalOrHaveNoScript) {
  game(keys(2, {"right", "space", "down", "right", "space"}));
  open("office");
  Lines b = terminalEvents();
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(Lines(b.end() - 3, b.end()),
            (Lines{"SCRIPT LAUNCHED: relaunch", "SCRIPT ENDED: relaunch", "TERMINAL STOPPED: office"}));
  EXPECT_EQ(e().terminal.RUNTERMINAL, "office");
  expectClosed();

  game(keys(2, {"right", "space", "down", "right", "right", "space"}));
  open("office");
  b = terminalEvents();
  EXPECT_EQ(countLog(ev("SCRIPT LAUNCHED:", "ghost")), 1u);
  EXPECT_EQ(b.back(), "TERMINAL STOPPED: tides");
  EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "terminaloff")), 0u);
  expectClosed();
}

// A directory that is not there, or a name that would lead out of the terminals folder: error
// 425. A fresh request is then dropped without a fade; during a visit the terminal closes as
// "exit" would.
TEST_F(TerminalScreenTest, AMissingDirectoryIsError425) {
  const int where = loc::step(loc::OPENTERMINAL, 2);
  for (const char* name : {"nowhere", "..", "../terminals/office", "office/../office", "office\\..\\office", ""}) {
    SCOPED_TRACE(name);
    game();
    open(name);
    EXPECT_EQ(events(), (Lines{err(425, where, "MISSING TERMINAL FILE - " + std::string(name))}));
    EXPECT_FALSE(e().script.terminalRequested);
    EXPECT_EQ(e().display.fade.FADESTATUS, 1);
    std::filesystem::remove(logPath());
    OPENTERMINAL(e());  // the request is gone: nothing more
    EXPECT_TRUE(events().empty());
  }

  game(keys(2, {"right", "space", "right", "right", "space"}));
  open("office");
  const Lines b = terminalEvents();
  ASSERT_GE(b.size(), 4u);
  EXPECT_EQ(Lines(b.end() - 4, b.end()),
            (Lines{"SOUND EFFECT PLAYING: select", "ERROR: 425 LINE: 23302 MISSING TERMINAL FILE - nowhere",
                   "SOUND EFFECT PLAYING: terminaloff", "TERMINAL STOPPED: nowhere"}));
  expectClosed();
}

// "exit" and "back" are reserved only for apps: a text file and a folder of those names act as
// any other. Cell names with a path in them are refused: an app's script, a text file and a
// folder all count as missing (the app runs as an app without a script does).
TEST_F(TerminalScreenTest, ReservedAndMisnamedCells) {
  const char* toStack[] = {"right", "space", "down", "space"};
  game(keys(2, {toStack[0], toStack[1], toStack[2], toStack[3], "space", "space", "right", "space", "space"}));
  open("office");
  EXPECT_EQ(countLog(ev("TERMINAL FILE OPEN:", "exit")), 1u);
  EXPECT_EQ(countLog(ev("TERMINAL LAUNCHED:", "back")), 1u);
  EXPECT_EQ(terminalEvents().back(), "TERMINAL STOPPED: back");
  expectClosed();

  game(keys(2, {toStack[0], toStack[1], toStack[2], toStack[3], "right", "right", "space"}));
  open("office");
  EXPECT_EQ(countLog(ev("SCRIPT LAUNCHED:", "../../scripts/m1/lamp")), 1u);
  EXPECT_EQ(countLog(err(53, loc::step(loc::RUNSCRIPT, 2), "METADATA FILE NOT FOUND")), 1u);
  EXPECT_EQ(countLogPrefix(zoned({"SCRIPT LINE:", "ifholding"})), 0u);  // lamp's own line never runs
  EXPECT_EQ(countLog(ev("SCRIPT ENDED:", "../../scripts/m1/lamp")), 1u);
  EXPECT_EQ(terminalEvents().back(), "TERMINAL STOPPED: stack");
  EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "terminaloff")), 0u);
  expectClosed();

  game(keys(2, {toStack[0], toStack[1], toStack[2], toStack[3], "down", "right", "space", "space", "right", "space"}));
  open("office");
  EXPECT_EQ(countLog(err(53, loc::step(loc::SHOWTERMINALFILE, 41), "METADATA FILE NOT FOUND")), 1u);
  EXPECT_EQ(countLog(ev("TERMINAL FILE OPEN:", "../office/ledger")), 1u);
  EXPECT_EQ(printCount("Harbour ledger"), 0u);
  EXPECT_EQ(countLog(err(425, loc::step(loc::OPENTERMINAL, 2), "MISSING TERMINAL FILE - ../office")), 1u);
  EXPECT_EQ(terminalEvents().back(), "TERMINAL STOPPED: ../office");
  expectClosed();
}

// Outside speedrun mode the terminal does not tick: a close request waits until the terminal is
// left (the fade-in takes it). In speedrun mode every pass ticks, and the tick takes it from
// inside the terminal.
TEST_F(TerminalScreenTest, TheClockAndACloseRequestInAndOutOfSpeedrunMode) {
  for (float speedrun : {0.f, 1.f}) {
    SCOPED_TRACE(speedrun);
    game(keys(5, {"down", "right", "space"}));
    e().sw.SPEEDRUN = speedrun;
    const int64_t before = e().clock.FRAMES;
    open("office");
    const int64_t ticks = e().clock.FRAMES - before;
    if (speedrun == 0) {
      EXPECT_LT(ticks, 200);  // the two fades only
    } else {
      EXPECT_GT(ticks, 3000);
    }
  }
  for (float speedrun : {0.f, 1.f}) {
    SCOPED_TRACE(speedrun);
    game("2.2 close\n" + keys(3, {"down", "right", "space"}));
    e().sw.SPEEDRUN = speedrun;
    EXPECT_THROW(open("office"), ProgramEnd);
    const Lines b = events();
    const auto quit = std::find_if(b.begin(), b.end(), [](const std::string& l) { return l.rfind("SYSTEM QUIT", 0) == 0; });
    ASSERT_NE(quit, b.end());
    const auto stopped = std::find(b.begin(), b.end(), ev("TERMINAL STOPPED:", "office"));
    if (speedrun == 0) {
      EXPECT_LT(stopped, quit);
    } else {
      EXPECT_EQ(stopped, b.end());
    }
  }
}

// Malformed directory files never stop the terminal: an item that is missing keeps the value
// before, a number out of range reads as 0, a type outside 0 to 3 draws no icon and a quoted
// name keeps its comma. The visits end by a close in speedrun mode.
TEST_F(TerminalScreenTest, MalformedDirectoryFiles) {
  struct Case {
    std::string bytes;
    float CT1, CT2;
    std::string CN1, CN2;
    size_t pastEnd;  // errors 62
  };
  const Case cases[] = {
      {"", 1, 1, "kept", "kept", 13},
      {"\x1a" "2,after the end", 1, 1, "kept", "kept", 13},
      {"1e40,big\r\n7,\"a, b\"\r\n", 0, 7, "big", "a, b", 9},
      {"-1,\"unterminated\r\n3,x", -1, 1, "unterminated\r\n3,x", "kept", 11},
      {std::string("\xff\xfe\x00\x01,\x80\r\n", 8), 1, 1, "kept", "kept", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    game("3 close\n");
    writeFile(dir / "terminals/junk/junk.ddf", c.bytes);
    e().sw.SPEEDRUN = 1;
    TerminalState& t = e().terminal;
    for (auto* type : {&t.CT1, &t.CT2}) *type = 1;
    for (auto* name : {&t.CN1, &t.CN2}) *name = "kept";
    EXPECT_THROW(open("junk"), ProgramEnd);
    for (const auto& l : events()) EXPECT_EQ(l.find("GURU"), std::string::npos) << l;
    if (c.bytes.size() == 8) continue;  // anything goes, but no crash
    EXPECT_EQ(t.CT1, c.CT1);
    EXPECT_EQ(t.CT2, c.CT2);
    EXPECT_EQ(t.CN1, c.CN1);
    EXPECT_EQ(t.CN2, c.CN2);
    EXPECT_EQ(countLogPrefix("ERROR:  62 "), c.pastEnd);
  }
}

}  // namespace
}  // namespace gorv::test
