// An engine with the pocket catalogue fixture (tests/fixtures/pockets-catalogue) in its program
// folder, a small screen with a solid world on it, a solid pocket bar, and the tables made.
#pragma once
#include <filesystem>
#include <string>

#include "core/engine.h"
#include "core/tables.h"
#include "engine_fades_harness.h"
#include "platform/gfx/image.h"

namespace gorv::test {

constexpr gfx::Pixel WORLD = gfx::rgba(30, 60, 30, 255);
constexpr gfx::Pixel BAR = gfx::rgba(90, 60, 20, 255);

class PocketTest : public ScreenTest {
 protected:
  // A 100 x 40 screen; the bar is 50 x 10 pixels (its corners 49 and 9 are both included) at
  // the top left; pictures are 8 x 8 at (20, 1); every slide frame lasts 0.1 s; no dims.
  void game(const std::string& input = "", float capacity = 8) {
    begin(input);
    copyTree(std::string(GORV_FIXTURES) + "/pockets-catalogue", dir.str());
    Metadata& m = e().meta;
    m.POCKETLOC = "pockets/";
    allocateWorld(e(), {.pockets = capacity});

    m.RESX = 100;
    m.RESY = 40;
    e().p.newScreen(100, 40);
    const int world = solid(4, 4, WORLD);
    e().world.MAPA = float(world);
    e().world.MAPB = float(world);
    e().world.MAPX = 100;
    e().world.MAPY = 40;
    e().world.DIRECTION = 0;  // the main player faces nowhere, so it is not drawn
    e().p.images.fillBox(e().p.screen(), 0, 0, 99, 39, WORLD);
    e().display.POCKETHUD = float(solid(4, 4, BAR));
    m.POCKETHUDRESX = 49;
    m.POCKETHUDRESY = 9;
    m.POCKETSPRITEX = 20;
    m.POCKETSPRITEY = 1;
    m.POCKETSPRITERESX = 7;
    m.POCKETSPRITERESY = 7;
    m.POCKETHUDANISPEED = 10;
    e().sw.DISABLEFADE = 1;
    e().display.fade.FADESTATUS = 1;
    std::filesystem::remove(logPath());
  }

  // The shot written at `name`, read back.
  const gfx::Image& shot(const std::string& name) {
    const int h = e().p.images.load(dir / name);
    EXPECT_GT(h, 0) << name;
    static const gfx::Image none;
    const gfx::Image* img = e().p.images.peek(h);
    return img ? *img : none;
  }
  static gfx::Pixel at(const gfx::Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.row(y)[x];
  }
  // Whether any pixel of row y from x1 to x2 has the colour.
  static bool rowHas(const gfx::Image& img, int y, int x1, int x2, gfx::Pixel colour) {
    for (int x = x1; x <= x2; ++x)
      if (at(img, x, y) == colour) return true;
    return false;
  }
  const gfx::Image& screenNow() { return *e().p.images.peek(e().p.screen()); }

  int picture(int index) { return e().tables.POCKETSPRITE.get(e(), index); }
  int state(int index) { return e().tables.POCKETITEM.get(e(), index); }
};

}  // namespace gorv::test
