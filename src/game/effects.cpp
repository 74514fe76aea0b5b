// Map effects. Drawn at every frame, so each effect is at most one full-screen veil (or the
// stretched torch image) and twenty short lines, all through the image service's blending
// loops; nothing is allocated and nothing is logged here.
#include "game/effects.h"

#include <cmath>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "display/display.h"

namespace gorv {

namespace {

using loc::step;

// MAPEFFECTCODE.
constexpr int kDark = 1;
constexpr int kRain = 2;
constexpr int kStorm = 3;
constexpr int kTorch = 4;
constexpr int kSunsetRight = 5;
constexpr int kSunsetLeft = 6;
constexpr int kSunsetDown = 7;
constexpr int kSunsetUp = 8;
constexpr int kPitchBlack = 9;

// The dark veils' 127.5, rounded to the even whole number.
constexpr int kDarkAlpha = 128;
constexpr int kRainAlpha = 20;
constexpr int kRainDrops = 10;
constexpr int kStormDrops = EffectState::kDrops;

constexpr gfx::Pixel drop(int alpha) { return gfx::rgba(0, 89, 255, alpha); }
constexpr gfx::Pixel kRainDrop = drop(128);
constexpr gfx::Pixel kStormDrop = drop(255);

// A black box over the whole screen, both corners included, blended over the frame.
void veil(Engine& e, int screen, int alpha) {
  at(e, step(loc::DRAWMAPEFFECT, 1));
  e.p.images.fillBox(screen, 0, 0, platformInt(e.meta.RESX), platformInt(e.meta.RESY), gfx::rgba(0, 0, 0, alpha));
}

float randomBelow(Engine& e, float range) { return std::floor(float(e.p.random.next() * double(range))); }

// Places every drop of 1 to n that is not placed (x 0) somewhere in the band.
void placeDrops(Engine& e, int n) {
  EffectState& effects = e.effects;
  effects.RAINSPREAD = e.meta.RESX + e.meta.RESY / 2;
  for (int i = 1; i <= n; ++i) {
    if (effects.RAINX[i] != 0) continue;
    effects.RAINX[i] = randomBelow(e, effects.RAINSPREAD);
    effects.RAINY[i] = randomBelow(e, e.meta.RESY);
  }
}

// Draws drops 1 to n as short strokes down and to the left, then lets each fall: slowly in the
// top quarter of the screen, faster below; one that leaves the bottom starts again at the top.
void drawAndMoveDrops(Engine& e, int screen, int n, gfx::Pixel colour) {
  EffectState& effects = e.effects;
  at(e, step(loc::DRAWMAPEFFECT, 2));
  for (int i = 1; i <= n; ++i) {
    // The stroke's far end is reckoned before the conversion: a drop of a huge screen sits at
    // the int range's edge, where one more pixel would overflow.
    const double x = effects.RAINX[i], y = effects.RAINY[i];
    e.p.images.line(screen, platformInt(x), platformInt(y), platformInt(x - 2), platformInt(y + 3), colour);
  }
  const float resy = e.meta.RESY;
  for (int i = 1; i <= n; ++i) {
    if (effects.RAINY[i] < resy / 4) {
      effects.RAINY[i] += 4;
      effects.RAINX[i] -= 2;
    } else {
      effects.RAINY[i] += 8;
      effects.RAINX[i] -= 4;
    }
    if (effects.RAINY[i] > resy) {
      effects.RAINY[i] = 0;
      effects.RAINX[i] = randomBelow(e, effects.RAINSPREAD);
    }
  }
}

void rain(Engine& e, int screen) {
  placeDrops(e, kRainDrops);
  veil(e, screen, kRainAlpha);
  drawAndMoveDrops(e, screen, kRainDrops, kRainDrop);
}

// A dark sky with a flash at a random second within the next minute; the flash lightens the sky
// for HERTZ + 1 frames and the thunder sounds as it ends.
void storm(Engine& e, int screen) {
  EffectState& effects = e.effects;
  const float now = e.clock.CTIME;
  if (effects.nextFlash == 0) effects.nextFlash = float(std::floor(e.p.random.next() * 60)) + now;
  placeDrops(e, kStormDrops);
  if (effects.nextFlash > now) {
    veil(e, screen, kDarkAlpha);
  } else {
    veil(e, screen, kRainAlpha);
    effects.flashFrames += 1;
    if (effects.flashFrames > e.meta.HERTZ) {
      at(e, step(loc::DRAWMAPEFFECT, 3));
      playEffect(e, "lightning");
      effects.flashFrames = 0;
      effects.nextFlash = 0;
    }
  }
  drawAndMoveDrops(e, screen, kStormDrops, kStormDrop);
}

// The veil's alpha for a share of the way across the map, from clear at the near edge to 128 at
// the far one and beyond, limited to 0 to 255; -1 (no veil) when the share is not a number (a map
// without width or height has no way across).
int sunsetAlpha(float share, bool rising) {
  const float a = rising ? 127.5f * share : 127.5f - 127.5f * share;
  if (std::isnan(a)) return -1;
  if (a <= 0) return 0;
  if (a >= 255) return 255;
  return platformInt(a);  // ties to even
}

void sunset(Engine& e, int screen, int code) {
  const bool horizontal = code == kSunsetRight || code == kSunsetLeft;
  const bool rising = code == kSunsetRight || code == kSunsetDown;
  // The map position at the screen centre as a share of the map's width or height.
  const float size = horizontal ? e.world.MAPX : e.world.MAPY;
  if (size == 0) return;
  const float centre = horizontal ? e.meta.RESX / 2 - e.world.POSX : e.meta.RESY / 2 - e.world.POSY;
  const int alpha = sunsetAlpha(centre / size, rising);
  if (alpha > 0) veil(e, screen, alpha);
}

}  // namespace

void DRAWMAPEFFECT(Engine& e) {
  KeepLocation keep(e);
  // The animation player redraws the world under its image with EFFECTANI 1 and then draws the
  // effect over both itself.
  if (e.sw.DISABLEFADE == 1 || e.anim.EFFECTANI == 1) return;
  const int screen = e.p.screen();
  const float code = e.world.MAPEFFECT;
  if (code == kDark) {
    veil(e, screen, kDarkAlpha);
  } else if (code == kRain) {
    rain(e, screen);
  } else if (code == kStorm) {
    storm(e, screen);
  } else if (code == kTorch) {
    at(e, step(loc::DRAWMAPEFFECT, 4));
    e.p.images.drawScaled(screen, platformInt(e.display.TORCHEFFECT), 0, 0, platformInt(e.meta.RESX),
                          platformInt(e.meta.RESY));
  } else if (code == kSunsetRight || code == kSunsetLeft || code == kSunsetDown || code == kSunsetUp) {
    sunset(e, screen, int(code));
  } else if (code == kPitchBlack) {
    veil(e, screen, 255);
  }
}

}  // namespace gorv
