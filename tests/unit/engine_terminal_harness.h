// The terminal fixture game (tests/fixtures/terminal-office) over the recording device: a white
// map covering the 320 x 180 screen, the fourteen terminal images written as solid colours and
// loaded, the four effects listed, the built-in 8-pixel font, and the log emptied. Every text
// printed at the text cursor is kept with the virtual time it was printed at.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "engine_fades_harness.h"
#include "game/loop.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"
#include "terminal/terminal.h"

namespace gorv::test {

// The colour of each terminal image, by file.
struct TerminalImageColour {
  const char* file;
  int size;
  gfx::Pixel colour;
};
inline constexpr TerminalImageColour kTerminalImages[] = {
    {"tani1.png", 4, gfx::rgba(10, 0, 0, 255)},    {"tani2.png", 4, gfx::rgba(20, 0, 0, 255)},
    {"tani3.png", 4, gfx::rgba(30, 0, 0, 255)},    {"tani4.png", 4, gfx::rgba(40, 0, 0, 255)},
    {"file.png", 8, gfx::rgba(0, 0, 200, 255)},    {"dir.png", 8, gfx::rgba(200, 200, 0, 255)},
    {"nodata.png", 8, gfx::rgba(90, 90, 90, 255)}, {"app.png", 8, gfx::rgba(200, 0, 200, 255)},
    {"selectn.png", 10, gfx::rgba(0, 60, 60, 255)}, {"selectd.png", 10, gfx::rgba(0, 120, 120, 255)},
    {"selectf.png", 10, gfx::rgba(0, 180, 180, 255)}, {"sysok.png", 8, gfx::rgba(0, 255, 0, 255)},
    {"sysbusy.png", 8, gfx::rgba(255, 160, 0, 255)}, {"syserr.png", 8, gfx::rgba(255, 0, 0, 255)},
};
inline gfx::Pixel terminalColour(const std::string& file) {
  for (const auto& i : kTerminalImages)
    if (file == i.file) return i.colour;
  return 0;
}

// The layout of the tests' terminal.
constexpr int COL1 = 20, COL2 = 60, COL3 = 100, ROW1 = 40, ROW2 = 80, FACEX = 300, FACEY = 4;
constexpr gfx::Pixel TERMINAL_TEXT = gfx::rgba(144, 255, 160, 255), TERMINAL_BACK = gfx::rgba(0, 24, 8, 255);

class TerminalTest : public ScreenTest {
 protected:
  // `input`: the headless input script (see keys()). `images`: write the images (else the
  // terminal folder has none).
  void game(const std::string& input = "", bool images = true) {
    begin(input);
    copyTree(std::string(GORV_FIXTURES) + "/terminal-office", dir.str());
    Engine& g = e();
    Metadata& m = g.meta;
    m.SCRIPTLOC = "scripts/";
    allocateWorld(g, {.objects = 4, .players = 3, .triggers = 3, .pockets = 4, .checkpoints = 8, .sfxs = 4});
    g.world.MAPDIR = "m1/";
    m.SFXLOC = "sfx/";
    m.TLOC = "terminals/";
    m.TOS = "HARBOUR OFFICE";
    m.TDELAY = 0.1f;
    m.TANIDELAY = 0.1f;
    m.STPOSX = COL1;
    m.STPOSY = ROW1;
    m.TERMINALCOL1 = COL1;
    m.TERMINALCOL2 = COL2;
    m.TERMINALCOL3 = COL3;
    m.TERMINALROW1 = ROW1;
    m.TERMINALROW2 = ROW2;
    m.TERMINALFACEX = FACEX;
    m.TERMINALFACEY = FACEY;
    m.LETTERMINALCOLOURR = 144;
    m.LETTERMINALCOLOURG = 255;
    m.LETTERMINALCOLOURB = 159.6f;  // taken to the nearest whole number
    m.LETTERMINALCOLOURA = 255;
    m.BGTERMINALCOLOURG = 24;
    m.BGTERMINALCOLOURB = 8;
    m.BGTERMINALCOLOURA = 255;
    g.settings.SOUNDMODE = 2;
    g.p.text.selectFont(gfx::FONT_BUILTIN_8);

    plainWorld();
    g.display.fade.FADESTATUS = 1;  // the world is shown
    g.clock.ITIME = clockMark(g.p.timer());
    ENGINETICK(g);

    if (images) {
      for (const auto& i : kTerminalImages) {
        gfx::Image img;
        img.width = img.height = i.size;
        img.pixels.assign(size_t(i.size * i.size), i.colour);
        gfx::savePng(img, dir / (std::string("terminals/") + i.file));
      }
    }
    LOADTERMINALITEMS(g);

    platform->text.printed = [this](const std::string& s) {
      printedText += s;
      if (s != "\n") prints.emplace_back(now(), s);
    };
    window->presents.clear();
    std::filesystem::remove(logPath());
  }

  // Key presses from `from` seconds on, one every `gap` seconds.
  static std::string keys(double from, std::initializer_list<const char*> names, double gap = 0.5) {
    std::string input;
    double t = from;
    for (const char* n : names) {
      input += std::to_string(t) + " key " + n + "\n";
      t += gap;
    }
    return input;
  }

  void request(const std::string& directory) {
    e().terminal.RUNTERMINAL = directory;
    e().script.terminalRequested = true;
  }
  void open(const std::string& directory) {
    request(directory);
    OPENTERMINAL(e());
  }

  // The titles and texts of the terminal's own log lines and its sounds, in order.
  std::vector<std::string> terminalEvents() const {
    std::vector<std::string> out;
    for (const auto& l : events()) {
      for (const char* title : {"TERMINAL LAUNCHED:", "TERMINAL STOPPED:", "TERMINAL FILE OPEN:", "SOUND EFFECT PLAYING:",
                                "SCRIPT LAUNCHED:", "SCRIPT ENDED:", "ERROR:"}) {
        if (l.rfind(title, 0) == 0) out.push_back(squeezeBlanks(l));
      }
    }
    return out;
  }

  std::vector<std::string> errorLines() const { return linesOf("ERROR:"); }

  // The virtual time of the n-th print of `text` (from 1), -1 when there is none.
  double printedAt(const std::string& text, int n = 1) const {
    for (const auto& [t, s] : prints)
      if (s == text && --n == 0) return t;
    return -1;
  }
  size_t printCount(const std::string& text) const {
    return size_t(std::count_if(prints.begin(), prints.end(), [&](const auto& p) { return p.second == text; }));
  }

  gfx::Image shot(const std::string& name) {
    const std::string bytes = readFile(dir / name);
    gfx::Image img;
    EXPECT_TRUE(gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)) << name;
    return img;
  }
  static gfx::Pixel at(const gfx::Image& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width && y < img.height ? img.row(y)[x] : 0;
  }

  std::vector<std::pair<double, std::string>> prints;
};

}  // namespace gorv::test
