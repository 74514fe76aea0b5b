// A small world for the engine loop and the frame renderer, in-process over the recording
// headless device (engine_fades_harness.h): a 320 x 180 screen, a 16 x 24 main player at its
// centre (sprite at 152, 78; feet line at y 102), a 400 x 300 map whose origin starts at
// (-100, -50), and solid images of distinct colours for the background frames, the main
// player's sprites and every sprite of the objects and characters the tests place, so that a
// pixel tells which image was drawn there.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/tables.h"
#include "engine_fades_harness.h"
#include "game/loop.h"
#include "platform/files/numtext.h"
#include "platform/gfx/image.h"
#include "platform/headless/headless.h"

namespace gorv::test {

// The main player's 20 drawn sprites, in the order of their colours.
inline const std::array<float WorldState::*, 20> kMainSprites = {
    &WorldState::MPF,   &WorldState::MPB,   &WorldState::MPR,   &WorldState::MPL,   &WorldState::MPFL,
    &WorldState::MPFR,  &WorldState::MPBL,  &WorldState::MPBR,  &WorldState::MPRL,  &WorldState::MPRR,
    &WorldState::MPLL,  &WorldState::MPLR,  &WorldState::MPFI1, &WorldState::MPFI2, &WorldState::MPBI1,
    &WorldState::MPBI2, &WorldState::MPLI1, &WorldState::MPLI2, &WorldState::MPRI1, &WorldState::MPRI2};

// A character's 20 drawn sprites, in the same order.
inline const std::array<I16Table WorldTables::*, 20> kCharacterSprites = {
    &WorldTables::PLAYERF,   &WorldTables::PLAYERB,   &WorldTables::PLAYERR,   &WorldTables::PLAYERL,
    &WorldTables::PLAYERFL,  &WorldTables::PLAYERFR,  &WorldTables::PLAYERBL,  &WorldTables::PLAYERBR,
    &WorldTables::PLAYERRL,  &WorldTables::PLAYERRR,  &WorldTables::PLAYERLL,  &WorldTables::PLAYERLR,
    &WorldTables::PLAYERFI1, &WorldTables::PLAYERFI2, &WorldTables::PLAYERBI1, &WorldTables::PLAYERBI2,
    &WorldTables::PLAYERLI1, &WorldTables::PLAYERLI2, &WorldTables::PLAYERRI1, &WorldTables::PLAYERRI2};

constexpr gfx::Pixel MAP_A = gfx::rgba(10, 120, 10, 255);
constexpr gfx::Pixel MAP_B = gfx::rgba(10, 60, 10, 255);

// Sprite k of the main player; sprite k of character `slot`; frame A or B of object `slot`.
constexpr gfx::Pixel mainColour(int k) { return gfx::rgba(100 + 5 * k, 0, 200, 255); }
constexpr gfx::Pixel characterColour(int slot, int k) { return gfx::rgba(100 + 5 * k, 40 * slot, 0, 255); }
constexpr gfx::Pixel objectColour(int slot, bool a) { return gfx::rgba(0, 40 * slot, a ? 250 : 150, 255); }

class WorldScreenTest : public ScreenTest {
 protected:
  static constexpr int kObjects = 6, kCharacters = 4;

  // `clockStart`: the virtual time of day at the start, in seconds after midnight.
  void world(const std::string& input = "", int clockStart = 9 * 3600 + 30 * 60) {
    // As ScreenTest::begin, with the clock's start.
    engine.reset();
    platform.reset();
    start(input);
    engine.reset();
    platform.reset();
    headless::Options o = headless::Options::fromEnvironment();
    o.clockStart = clockStart;
    o.maxSeconds = 120;
    auto device = std::make_unique<RecordingDevice>(o);
    window = device.get();
    platform = std::make_unique<Platform>(std::move(device));
    engine = std::make_unique<Engine>(*platform);
    ARMERRORMANAGER(e());
    e().boot.CONSOLELOG = logPath();
    e().meta.CONSOLELOGGING = 1;
    e().meta.RESX = 320;
    e().meta.RESY = 180;
    e().meta.FADESPEED = 60;
    e().meta.HERTZ = 60;
    e().p.newScreen(320, 180);

    Engine& g = e();
    Metadata& m = g.meta;
    m.PACE = 1;
    m.FOOTPACE = 10;
    m.OBJECTSTEP = 4;
    m.UCONTROL = m.DCONTROL = m.RCONTROL = m.LCONTROL = 1;
    m.SCONTROL = m.PCONTROL = m.BCONTROL = 1;
    m.MLOC = "maps/";
    m.SCRIPTLOC = "scripts/";
    allocateWorld(g, {.objects = kObjects, .players = kCharacters, .triggers = 2});

    WorldState& world = g.world;
    world.MAPX = 400;
    world.MAPY = 300;
    world.MAPA = float(solid(401, 301, MAP_A));
    world.MAPB = float(solid(401, 301, MAP_B));
    world.MAPFILE = "map1";
    world.MAPDIR = "m1/";
    world.MPX = 16;
    world.MPY = 24;
    world.MPPOSX = 152;
    world.MPPOSY = 78;
    world.MPFOOT = 1;
    for (size_t k = 0; k < kMainSprites.size(); ++k) world.*kMainSprites[k] = float(solid(16, 24, mainColour(int(k))));
    g.world.MAPNO = 1;
    g.world.POSX = -100;
    g.world.POSY = -50;
    g.world.DIRECTION = 2;
    g.settings.SOUNDMODE = 1;
    g.display.fade.FADESTATUS = 1;  // the picture is shown: the loop's fade-in is skipped
    g.sw.DISABLEFADE = 1;           // and so is the shutdown's fade-out
    g.clock.ITIME = clockMark(g.p.timer());
    g.clock.CTIME = 0;
    window->presents.reserve(4096);
    clearLog();
  }

  // An object of `w` x `h` pixels with step `s` whose top-left corner is at screen (x, y) for
  // the current origin.
  void object(int slot, const std::string& name, double x, double y, int w = 16, int h = 10, int s = 0) {
    Engine& g = e();
    WorldTables& tables = g.tables;
    tables.OBJECTNAME.set(g, slot, name);
    tables.OBJECTX.set(g, slot, x - g.world.POSX);
    tables.OBJECTY.set(g, slot, y - g.world.POSY);
    tables.OBJECTRESX.set(g, slot, int16_t(w));
    tables.OBJECTRESY.set(g, slot, int16_t(h));
    tables.OBJECTS.set(g, slot, int16_t(s));
    tables.OBJECTA.set(g, slot, int16_t(solid(w, h, objectColour(slot, true))));
    tables.OBJECTB.set(g, slot, int16_t(solid(w, h, objectColour(slot, false))));
    if (g.world.MAPOBJECTNO < float(slot)) g.world.MAPOBJECTNO = float(slot);
  }
  // A standing character facing down, with all of its sprites.
  void character(int slot, const std::string& name, double x, double y, int w = 16, int h = 24, int s = 0) {
    Engine& g = e();
    WorldTables& tables = g.tables;
    tables.PLAYERNAME.set(g, slot, name);
    tables.PLAYERX.set(g, slot, x - g.world.POSX);
    tables.PLAYERY.set(g, slot, y - g.world.POSY);
    tables.PLAYERRESX.set(g, slot, int16_t(w));
    tables.PLAYERRESY.set(g, slot, int16_t(h));
    tables.PLAYERS.set(g, slot, int16_t(s));
    tables.PLAYERD.set(g, slot, 2);
    tables.PFOOT.set(g, slot, 1);
    for (size_t k = 0; k < kCharacterSprites.size(); ++k)
      (tables.*kCharacterSprites[k]).set(g, slot, int16_t(solid(w, h, characterColour(slot, int(k)))));
    if (g.world.MAPPLAYERNO < float(slot)) g.world.MAPPLAYERNO = float(slot);
  }

  // Fills the whole screen with one colour, as an earlier frame may have left it.
  void paint(gfx::Pixel colour) { e().p.images.fillBox(e().p.screen(), 0, 0, 319, 179, colour); }

  // Which main-player sprite a colour is (-1: none).
  static int mainSprite(gfx::Pixel p) {
    for (int k = 0; k < int(kMainSprites.size()); ++k)
      if (mainColour(k) == p) return k;
    return -1;
  }
  static int characterSprite(int slot, gfx::Pixel p) {
    for (int k = 0; k < int(kCharacterSprites.size()); ++k)
      if (characterColour(slot, k) == p) return k;
    return -1;
  }

  static std::string number(double v) { return files::numberText(v) + " "; }
};

}  // namespace gorv::test
