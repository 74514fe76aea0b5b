// The debug overlay: a few rows of live engine values printed over the top-left corner of every
// frame. It runs once per frame, so each row is built in one buffer kept with the prompt's state
// and no row allocates once that buffer has grown to its longest row.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "devconsole/prompt.h"
#include "platform/files/numtext.h"

namespace gorv {

namespace {

using loc::step;

// One row being built and printed.
class Row {
 public:
  explicit Row(Engine& e) : e_(e), s_(e.prompt.hudRow) { s_.clear(); }
  Row& text(const char* t) {
    s_ += t;
    return *this;
  }
  Row& text(const std::string& t) {
    s_ += t;
    return *this;
  }
  // A value after its label: its number text with the trailing blank.
  template <class T>
  Row& number(T v) {
    joined(v);
    s_ += ' ';
    return *this;
  }
  // A number joined into a row of text: without the trailing blank.
  template <class T>
  Row& joined(T v) {
    s_ += files::numberText(v);
    return *this;
  }
  // Prints the row at text row r, column 1, and ends the screen line. A row below the last
  // text row of the screen is left out: positioning it would fail on every frame and print
  // it wherever the cursor stood. On the last text row the screen line is not ended, as that
  // would scroll the whole frame up by a row.
  void put(int r) {
    gfx::Text& t = e_.p.text;
    const int last = t.rows();
    if (r < 1 || r > last) return;
    t.locate(r, 1);
    t.print(s_, r < last);
  }

 private:
  Engine& e_;
  std::string& s_;
};

// How many entries of a table, from 1, a list of `count` live entries prints: entries 1 to the
// count (a FOR loop's bound) and never one beyond the table.
int listed(float count, int lastEntry) {
  const double n = std::floor(double(count));
  if (!(n >= 1) || lastEntry < 1) return 0;  // also NaN
  return n < double(lastEntry) ? int(n) : lastEntry;
}

// Mode 7: the objects, then the characters, each with its draw layer.
void layerList(Engine& e) {
  const WorldTables& w = e.tables;
  int row = 0;
  at(e, step(loc::DRAWHUD, 31));
  if (e.world.MAPOBJECTNO > 0) {
    const int n = listed(e.world.MAPOBJECTNO, std::min(w.OBJECTNAME.last(), w.OBJECTL.last()));
    for (int i = 1; i <= n; ++i) Row(e).text(*w.OBJECTNAME.at(e, i)).text(" ").joined(*w.OBJECTL.at(e, i)).put(++row);
  } else {
    Row(e).text("No objects attached to map.").put(++row);
  }
  at(e, step(loc::DRAWHUD, 32));
  if (e.world.MAPPLAYERNO > 0) {
    const int n = listed(e.world.MAPPLAYERNO, std::min(w.PLAYERNAME.last(), w.PLAYERLAYER.last()));
    for (int i = 1; i <= n; ++i)
      Row(e).text(*w.PLAYERNAME.at(e, i)).text(" ").joined(*w.PLAYERLAYER.at(e, i)).put(++row);
  } else {
    Row(e).text("No players attached to map.").put(++row);
  }
}

// Mode 10: each character's place on the map.
void characterList(Engine& e) {
  const WorldTables& w = e.tables;
  at(e, step(loc::DRAWHUD, 4));
  if (!(e.world.MAPPLAYERNO > 0)) {
    Row(e).text("No players attached to map.").put(1);
    return;
  }
  const int last = std::min({w.PLAYERNAME.last(), w.PLAYERX.last(), w.PLAYERY.last()});
  const int n = listed(e.world.MAPPLAYERNO, last);
  for (int i = 1; i <= n; ++i) {
    Row(e)
        .text(*w.PLAYERNAME.at(e, i))
        .text(" X:")
        .joined(*w.PLAYERX.at(e, i))
        .text(" Y:")
        .joined(*w.PLAYERY.at(e, i))
        .put(i);
  }
}

// Mode 11: one pending mouse event per frame; without one, where the pointer stands now.
void mouseRows(Engine& e) {
  at(e, step(loc::DRAWHUD, 5));
  const MouseEvent mouse = e.p.nextMouse();
  e.prompt.MOUSE = mouse.any ? 1 : 0;
  int x = mouse.x, y = mouse.y;
  if (!mouse.any) e.p.device->mousePosition(x, y);
  Row(e).number(float(x)).put(1);
  Row(e).number(float(y)).put(2);
}

}  // namespace

void DRAWHUD(Engine& e) {
  KeepLocation keep(e);
  const WorldState& world = e.world;
  const Metadata& m = e.meta;
  const float mode = e.loop.HUD;

  at(e, step(loc::DRAWHUD, 1));
  setPromptColours(e);

  at(e, step(loc::DRAWHUD, 2));
  if (mode == 1) {
    Row(e).text("X: ").number(world.POSX).put(1);
    Row(e).text("Y: ").number(world.POSY).put(2);
    Row(e).text("D: ").number(world.DIRECTION).put(3);
  } else if (mode == 2) {
    Row(e).text("oX: ").number(world.OPOSX).put(1);
    Row(e).text("oY: ").number(world.OPOSY).put(2);
  } else if (mode == 3) {
    Row(e).text("ctime: ").number(e.clock.CTIME).put(1);
    Row(e).text("time: ").text(e.p.timeText()).put(2);
  } else if (mode == 4) {
    Row(e).text("frame: ").number(double(e.clock.FRAMES)).put(1);
    Row(e).text("fps: ").number(e.loop.FPS).put(2);
  } else if (mode == 5) {
    Row(e).text("MX1: ").number(world.MAPLOC1X).text(" MY1: ").number(world.MAPLOC1Y).put(1);
    Row(e).text("MX2: ").number(world.MAPLOC2X).text(" MY2: ").number(world.MAPLOC2Y).put(2);
  } else if (mode == 6) {
    Row(e).text(m.TITLE).text(" ").text(m.VERSIONNO).put(1);
    Row(e).text("Gorv ").text(m.ENGINEVERSIONNO).put(2);
    Row(e)
        .text("TIMER: ")
        .number(float(e.p.timer()))
        .text(" CTIME: ")
        .number(std::floor(e.clock.CTIME))
        .put(3);
    Row(e).text("FPS: ").number(e.loop.FPS).text("FRAMES: ").number(double(e.clock.FRAMES)).put(4);
    Row(e).text("RES: ").number(m.RESX).text("x").number(m.RESY).put(5);
  } else if (mode == 7) {
    layerList(e);
  } else if (mode == 8) {
    Row(e).text("X: ").number(m.RESX / 2 - world.POSX).put(1);
    Row(e).text("Y: ").number(m.RESY / 2 - world.POSY).put(2);
    Row(e).text("D: ").number(world.DIRECTION).put(3);
  } else if (mode == 9) {
    Row(e).text(e.script.SELECTOBJECT).put(1);
  } else if (mode == 10) {
    characterList(e);
  } else if (mode == 11) {
    mouseRows(e);
  }
  // Mode 12 (the speedrun clock's) prints no rows.

  at(e, step(loc::DRAWHUD, 6));
  e.p.text.setColours(0, 0);
}

}  // namespace gorv
