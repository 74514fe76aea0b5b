// The engine loop, the one-frame step and the clock tick.
#include "game/loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "display/fades.h"
#include "game/collision.h"
#include "game/draw.h"
#include "game/keys.h"
#include "game/patrol.h"
#include "script/dispatch.h"
#include "terminal/terminal.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;

// The next key of the buffer, upper-cased; the second character of a cursor or function key
// (its scan code) is upper-cased alike.
void readKey(Engine& e) { e.loop.frameKey = strings::upper(e.p.inkey()); }

void pace(Engine& e) {
  if (e.meta.HERTZ > 0) e.p.limit(e.meta.HERTZ);
}

constexpr double kDay = 86400;

// A deadline in whole seconds of the game clock (reached once the clock's whole second is at
// least it) moved by `by` seconds: the first whole second at or after its moment.
double carriedSecond(double second, double by) { return std::ceil(std::ceil(second) + by); }

}  // namespace

void carryDeadlines(Engine& e, double by) {
  if (by == 0) return;
  e.clock.carried += by;
  WorldTables& w = e.tables;
  const auto carry = [&](int32_t& second) {
    second = int32_t(std::clamp(carriedSecond(second, by), double(INT32_MIN), double(INT32_MAX)));
  };
  for (int32_t& second : w.PLAYERPERIOD.entries()) carry(second);
  if (e.world.CARRYVALUES == 1)
    for (int32_t& second : w.CARRYPLAYERPERIOD.entries()) carry(second);
  e.world.MPIDLE = float(carriedSecond(e.world.MPIDLE, by));
  // 0 is no flash scheduled.
  if (e.effects.nextFlash != 0) e.effects.nextFlash = float(double(e.effects.nextFlash) + by);
  e.loop.fpsSince = float(double(e.loop.fpsSince) + by);
}

void startGameClock(Engine& e, double reading) {
  ClockState& c = e.clock;
  const LateStart late = e.p.device->lateStart();
  const double start = std::min(late.gameClock, std::max(reading, 0.0));
  const float before = c.ITIME + c.CTIME;  // the start-up's clock: seconds since midnight
  c.ITIME = clockMark(reading - start);
  c.CTIME = float(reading - double(c.ITIME));
  c.reading = reading;
  // Only the frames-per-second window runs during the start-up: it goes on with the new clock.
  // (The first map's patrols count from where the clock starts already.)
  e.loop.fpsSince = float(double(e.loop.fpsSince) - double(before) + double(c.CTIME));
  if (late.frames > 0) {
    c.FRAMES += late.frames;
    e.world.MPFOOTLOOP += float(late.frames);
    for (int16_t& loop : e.tables.PFOOTLOOP.entries())
      loop = int16_t(std::min<int64_t>(INT16_MAX, int64_t(loop) + late.frames));
  }
}

float clockMark(double reading) {
  float mark = float(reading);
  if (double(mark) > reading) mark = std::nextafter(mark, -INFINITY);
  return mark;
}

void ENGINELOOP(Engine& e) {
  at(e, step(loc::ENGINELOOP, 1));
  logEvent(e, "ENGINE LOOP: ", "active!", 0);
  at(e, step(loc::ENGINELOOP, 2));
  FADEIN(e);
  for (;;) {
    at(e, step(loc::ENGINELOOP, 31));
    readKey(e);
    at(e, step(loc::ENGINELOOP, 32));
    HANDLEGAMEKEYS(e);
    at(e, step(loc::ENGINELOOP, 33));
    CHECKCOLLISIONS(e);
    at(e, step(loc::ENGINELOOP, 34));
    STEPFOOTSTEPS(e);
    at(e, step(loc::ENGINELOOP, 35));
    PILOTPLAYERS(e);
    at(e, step(loc::ENGINELOOP, 36));
    DRAWFRAME(e);
    at(e, step(loc::ENGINELOOP, 37));
    RUNTRIGGERSCRIPTS(e);
    at(e, step(loc::ENGINELOOP, 38));
    OPENTERMINAL(e);
    at(e, step(loc::ENGINELOOP, 39));
    pace(e);
    at(e, step(loc::ENGINELOOP, 310));
    ENGINETICK(e);
  }
}

void ENGINESTEP(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::ENGINESTEP, 1));
  pace(e);
  at(e, step(loc::ENGINESTEP, 2));
  readKey(e);
  at(e, step(loc::ENGINESTEP, 3));
  CHECKCOLLISIONS(e);
  at(e, step(loc::ENGINESTEP, 4));
  STEPFOOTSTEPS(e);
  at(e, step(loc::ENGINESTEP, 5));
  PILOTPLAYERS(e);
  at(e, step(loc::ENGINESTEP, 6));
  ENGINETICK(e);
  at(e, step(loc::ENGINESTEP, 7));
  DRAWFRAME(e);
  at(e, step(loc::ENGINESTEP, 8));
  HANDLEGAMEKEYS(e);
}

void ENGINETICK(Engine& e) {
  KeepLocation keep(e);
  ClockState& c = e.clock;
  LoopState& l = e.loop;

  at(e, step(loc::ENGINETICK, 1));
  // Asking for the close request clears it, so it is asked for only when it can be served.
  if (e.script.SCRIPTRUN == 0 && e.p.takeCloseRequest()) {
    SHUTDOWN(e);
    return;
  }

  // Midnight: the platform clock has fallen back to 0, so the last tick's CTIME came out
  // negative. The game clock starts again from the new reading.
  at(e, step(loc::ENGINETICK, 2));
  const double clock = e.p.timer();
  // The platform clock has fallen back since the last tick: the deadlines taken from the old
  // day's readings move back a day with it, so that they keep their moment.
  if (clock < c.reading - kDay / 2) carryDeadlines(e, -kDay);
  c.reading = clock;
  if (clock < 0 || c.CTIME < 0) {
    at(e, step(loc::ENGINETICK, 21));
    e.p.random.seed(clock);
    at(e, step(loc::ENGINETICK, 22));
    const float before = c.ITIME;
    c.ITIME = clockMark(clock);
    // Every running deadline carries over to the new clock.
    carryDeadlines(e, double(before) - double(c.ITIME));
    at(e, step(loc::ENGINETICK, 23));
    logEvent(e, c.CTIME > 0 ? "TIMER RESET:" : "COUNTER RESET:", e.p.timeText(), double(c.FRAMES));
  }

  // One reading of the platform clock serves the whole tick.
  at(e, step(loc::ENGINETICK, 3));
  c.CTIME = float(clock - double(c.ITIME));

  at(e, step(loc::ENGINETICK, 4));
  c.FRAMES += 1;

  // Frames per second: the ticks of a window that closes at the first tick more than one
  // second of CTIME after it opened.
  at(e, step(loc::ENGINETICK, 5));
  l.fpsTicks += 1;
  if (c.CTIME > l.fpsSince + 1.0f) {
    l.FPS = l.fpsTicks;
    l.fpsTicks = 0;
    l.fpsSince = c.CTIME;
  }

  at(e, step(loc::ENGINETICK, 6));
  if (e.sw.SPEEDRUN == 1) {
    const double s = std::floor(double(c.CTIME));
    const double hours = std::trunc(s / 3600);
    const double minutes = std::trunc((s - 3600 * hours) / 60);
    l.SPEEDRUNHOUR = float(hours);
    l.SPEEDRUNMIN = float(minutes);
    l.SPEEDRUNSEC = float(s - 3600 * hours - 60 * minutes);
  }
}

}  // namespace gorv
