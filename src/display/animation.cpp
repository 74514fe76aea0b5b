// The frame animation player. It plays one animation file on the main player, a character or an
// object: every engine frame the world takes one step underneath (drawn but not presented),
// then the current image is drawn at the sprite's place with the map effect over it, and the
// frame is presented here. The images live only while the animation plays.
#include "display/animation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/tables.h"
#include "display/display.h"
#include "game/effects.h"
#include "game/loop.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

namespace gorv {

namespace {

using loc::step;

// The last slot of `names` (1 to `capacity`) whose name is `sprite`; 0 when none. An empty
// sprite names nothing: every unused slot has an empty name.
float lastSlotNamed(const TextTable& names, float capacity, const std::string& sprite) {
  if (sprite.empty()) return 0;
  const auto entries = names.entries();
  const double last = std::min(double(entries.size()) - 1, double(capacity));
  float found = 0;
  for (size_t slot = 1; double(slot) <= last; ++slot)
    if (entries[slot] == sprite) found = float(slot);
  return found;
}

// What the play loop leaves behind if a clock tick's shutdown unwinds through it: the world is
// presented and drawn whole again, and the images are not held any longer.
class AnimationUnwind {
 public:
  AnimationUnwind(Engine& e, const int& loaded) : e_(e), loaded_(loaded) {}
  ~AnimationUnwind() {
    if (!armed_) return;
    e_.anim.EFFECTANI = 0;
    e_.anim.ANISPRITE.clear();
    for (int n = 1; n <= loaded_ && e_.tables.ANIFRAME.has(n); ++n) {
      const int16_t h = e_.tables.ANIFRAME.entries()[size_t(n)];
      if (e_.p.images.live(h)) e_.p.images.free(h);
    }
    e_.p.autoPresent(true);
  }
  AnimationUnwind(const AnimationUnwind&) = delete;
  AnimationUnwind& operator=(const AnimationUnwind&) = delete;
  void disarm() { armed_ = false; }

 private:
  Engine& e_;
  const int& loaded_;  // the frames loaded so far
  bool armed_ = true;
};

void drawImage(Engine& e, int16_t handle, double x, double y) {
  e.p.images.draw(e.p.screen(), handle, platformInt(x), platformInt(y));
}

}  // namespace

void PLAYANIMATION(Engine& e) {
  KeepLocation keep(e);
  AnimationState& anim = e.anim;
  WorldTables& w = e.tables;
  const Metadata& m = e.meta;

  at(e, step(loc::PLAYANIMATION, 1));
  const std::string folder = m.ALOC + anim.ANIFILE + "/";
  // A name that would lead out of the animations folder is taken as a missing file.
  const std::string file =
      files::pathInside(anim.ANIFILE, folder + anim.ANIFILE + ".ddf", files::Reach::Tree, &e.p.fail);
  if (std::string why; !files::fileToRead(file, &why)) {
    RAISE(e, error::MissingAnimation, file, why);  // the error line names ANIFILE, so it is emptied only afterwards
    anim.ANIFILE.clear();
    anim.ANISPRITE.clear();
    return;
  }

  // The frame count, then one hold count per frame until the end of the file. Holds beyond the
  // table are one subscript error and the rest of the file is left unread.
  at(e, step(loc::PLAYANIMATION, 2));
  {
    files::Reader file(e.p.fail);
    if (file.open(folder + anim.ANIFILE + ".ddf")) {
      at(e, step(loc::PLAYANIMATION, 21));
      file.read(anim.ANIFRAMES);
      at(e, step(loc::PLAYANIMATION, 22));
      int frame = 1;
      do {
        if (!w.FRAME.ok(e, frame)) break;
        int16_t hold = 0;
        if (file.read(hold)) w.FRAME.set(e, frame, hold);
        ++frame;
      } while (!file.eof());
    }
  }

  // The frames 1 to ANIFRAMES, at least frame 1. A count beyond the table is one subscript error
  // and plays only the frames the table holds: an image loaded without an entry to keep it in
  // could never be freed again.
  at(e, step(loc::PLAYANIMATION, 3));
  double lastFrame = std::isnan(anim.ANIFRAMES) ? 0 : double(anim.ANIFRAMES);
  if (lastFrame > double(w.ANIFRAME.last())) {
    RAISE(e, error::SubscriptOutOfRange);
    lastFrame = double(w.ANIFRAME.last());
  }
  const int frames = int(std::floor(std::max(lastFrame, 1.0)));
  int loaded = 0;
  AnimationUnwind unwind(e, loaded);
  for (int n = 1; n <= frames; ++n) {
    if (!w.ANIFRAME.ok(e, n)) break;
    w.ANIFRAME.set(e, n, int16_t(e.p.images.load(folder + "frame" + std::to_string(n) + ".png")));
    loaded = n;
  }

  at(e, step(loc::PLAYANIMATION, 4));
  logEvent(e, "ANIMATION LOADED:", anim.ANIFILE, double(anim.ANIFRAMES));

  at(e, step(loc::PLAYANIMATION, 5));
  anim.frameNo = 0;
  anim.frameEnd = 0;

  // The player presents its own frames: the screen is not shown between the world's drawing
  // and the image's.
  e.p.autoPresent(false);
  const bool onMainPlayer = anim.ANISPRITE == "mainplayer";
  do {
    at(e, step(loc::PLAYANIMATION, 61));
    if (anim.frameNo == 0) anim.frameNo = 1;
    at(e, step(loc::PLAYANIMATION, 62));
    if (anim.frameEnd == 0) anim.frameEnd = int64_t(w.FRAME.get(e, anim.frameNo)) + e.clock.FRAMES;

    // The slots are looked up at every frame, so the image follows a character that moves.
    if (!onMainPlayer) {
      at(e, step(loc::PLAYANIMATION, 71));
      anim.ANIPLAYER = lastSlotNamed(w.PLAYERNAME, m.TOTALPLAYERS, anim.ANISPRITE);
    }
    at(e, step(loc::PLAYANIMATION, 63));
    anim.EFFECTANI = 1;
    ENGINESTEP(e);
    anim.EFFECTANI = 0;

    at(e, step(loc::PLAYANIMATION, 64));
    const int16_t image = w.ANIFRAME.get(e, anim.frameNo);
    const WorldState& world = e.world;
    if (onMainPlayer) {
      drawImage(e, image, world.MPPOSX, world.MPPOSY);
    } else {
      at(e, step(loc::PLAYANIMATION, 72));
      if (anim.ANIPLAYER > 0)
        drawImage(e, image, w.PLAYERX.get(e, anim.ANIPLAYER) + world.POSX,
                  w.PLAYERY.get(e, anim.ANIPLAYER) + world.POSY);
      at(e, step(loc::PLAYANIMATION, 73));
      anim.ANIOBJECT = lastSlotNamed(w.OBJECTNAME, m.TOTALOBJECTS, anim.ANISPRITE);
      if (anim.ANIOBJECT > 0)
        drawImage(e, image, w.OBJECTX.get(e, anim.ANIOBJECT) + world.POSX,
                  w.OBJECTY.get(e, anim.ANIOBJECT) + world.POSY);
    }

    at(e, step(loc::PLAYANIMATION, 65));
    DRAWMAPEFFECT(e);
    e.p.present();

    at(e, step(loc::PLAYANIMATION, 66));
    if (e.clock.FRAMES >= anim.frameEnd) {
      ++anim.frameNo;
      anim.frameEnd = 0;
    }
  } while (!(double(anim.frameNo) > lastFrame));

  at(e, step(loc::PLAYANIMATION, 8));
  for (int n = 1; n <= frames; ++n) e.p.images.free(w.ANIFRAME.get(e, n));
  unwind.disarm();

  at(e, step(loc::PLAYANIMATION, 9));
  logEvent(e, "ANIMATION UNLOADED:", anim.ANIFILE, double(anim.ANIFRAMES));

  at(e, step(loc::PLAYANIMATION, 10));
  anim.ANISPRITE.clear();
  anim.ANIFRAMES = 0;
  anim.frameNo = 0;
  anim.frameEnd = 0;
}

}  // namespace gorv
