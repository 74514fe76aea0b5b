// The objects of a map: named props with two frames, and invisible collision boxes.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "world/common.h"
#include "world/map.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;
using world::kCollisionOnly;
using world::lastSlot;
using world::readSlotItem;
using world::setWhole16;

// A 64-bit number as a 32-bit float; beyond the float range it is error 6 and gives 0.
float toFloat(Engine& e, double v) {
  if (std::fabs(v) > double(std::numeric_limits<float>::max())) {
    RAISE(e, error::Overflow);
    return 0;
  }
  return float(v);
}

// One packed number's two halves, from its shortest text: the whole part (before the point)
// and the fraction digits counted as hundredths (one or two digits) or thousandths.
struct Halves {
  float whole = 0;
  float fraction = 0;
};

Halves unpack(Engine& e, float packed) {
  const std::string text = files::numberText(packed);
  const size_t point = text.find('.');
  Halves h;
  if (point == std::string::npos) {
    // A whole number has no fraction digits: the second half is 0 (a top edge or height of 0),
    // which is what the number says.
    h.whole = float(strings::toNumber(text));
    return h;
  }
  h.whole = float(strings::toNumber(text.substr(0, point)));
  const std::string fraction = text.substr(point);  // the point included
  const float scale = fraction.size() > 3 ? 1000.0f : 100.0f;
  h.fraction = toFloat(e, strings::toNumber(fraction)) * scale;
  if (!std::isfinite(h.fraction)) {
    RAISE(e, error::Overflow);
    h.fraction = 0;
  }
  return h;
}

}  // namespace

void LOADMAPOBJECTS(Engine& e) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;
  for (int i = 1, last = lastSlot(e.world.MAPOBJECTNO, w.OBJECTNAME.last()); i <= last; ++i) {
    at(e, step(loc::LOADMAPOBJECTS, 11));
    if (!w.OBJECTNAME.ok(e, i)) continue;
    const std::string name = w.OBJECTNAME.get(e, i);

    if (name != kCollisionOnly) {
      // A missing file keeps the size and step the slot had. A name that would lead out of the
      // objects folder is an object whose files are missing.
      const std::string folder = e.meta.OLOC + name + "/" + name;
      files::Reader file(e.p.fail);
      file.openInside(name, folder + ".ddf");
      at(e, step(loc::LOADMAPOBJECTS, 12));
      world::skipItem<std::string>(e, file);
      readSlotItem(e, file, w.OBJECTRESX, i);
      readSlotItem(e, file, w.OBJECTRESY, i);
      readSlotItem(e, file, w.OBJECTS, i);
      at(e, step(loc::LOADMAPOBJECTS, 13));
      w.OBJECTA.set(e, i, int16_t(e.p.images.load(files::pathInside(name, folder + "a.png", files::Reach::Entry, &e.p.fail))));
      w.OBJECTB.set(e, i, int16_t(e.p.images.load(files::pathInside(name, folder + "b.png", files::Reach::Entry, &e.p.fail))));
      at(e, step(loc::LOADMAPOBJECTS, 14));
      file.close();
    } else {
      at(e, step(loc::LOADMAPOBJECTS, 2));
      MAPCOLLISIONBOX(e, i);
    }

    at(e, step(loc::LOADMAPOBJECTS, 3));
    logEvent(e, "OBJECT LOADED:", name, i);
  }
}

void MAPCOLLISIONBOX(Engine& e, int slot) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;

  at(e, step(loc::MAPCOLLISIONBOX, 1));
  const float a = toFloat(e, w.OBJECTX.get(e, slot));
  const float b = toFloat(e, w.OBJECTY.get(e, slot));

  at(e, step(loc::MAPCOLLISIONBOX, 3));
  const Halves corner = unpack(e, a);
  at(e, step(loc::MAPCOLLISIONBOX, 4));
  const Halves size = unpack(e, b);
  const float x = corner.whole, y = corner.fraction, width = size.whole, height = size.fraction;

  at(e, step(loc::MAPCOLLISIONBOX, 5));
  logEvent(e, "COLLISION MAPPED:",
           "x1:" + files::numberText(x) + " y1:" + files::numberText(y) + " x2:" +
               files::numberText(width + x) + " y2:" + files::numberText(height + y),
           slot);

  at(e, step(loc::MAPCOLLISIONBOX, 6));
  w.OBJECTX.set(e, slot, x);
  w.OBJECTY.set(e, slot, y);
  // A box's step is always the metadata's, whatever the map says.
  if (int16_t* v = w.OBJECTRESX.at(e, slot)) setWhole16(e, *v, width);
  if (int16_t* v = w.OBJECTRESY.at(e, slot)) setWhole16(e, *v, height);
  if (int16_t* v = w.OBJECTS.at(e, slot)) setWhole16(e, *v, e.meta.COLLISIONSTEP);
}

void UNLOADMAPOBJECTS(Engine& e) {
  KeepLocation keep(e);
  WorldTables& w = e.tables;
  if (!(e.world.MAPOBJECTNO > 0)) {
    at(e, step(loc::UNLOADMAPOBJECTS, 2));
    logEvent(e, "NO OBJECTS ATTACHED TO MAP", "", 0);
    return;
  }
  // Frees by the names and count of the map being left: the next map file is not read yet.
  for (int i = 1, last = lastSlot(e.world.MAPOBJECTNO, w.OBJECTNAME.last()); i <= last; ++i) {
    at(e, step(loc::UNLOADMAPOBJECTS, 11));
    if (!w.OBJECTNAME.ok(e, i)) continue;
    const std::string name = w.OBJECTNAME.get(e, i);
    // A frame that failed to load is the recoverable 258.
    if (name != kCollisionOnly) {
      e.p.images.free(w.OBJECTA.get(e, i));
      e.p.images.free(w.OBJECTB.get(e, i));
    }
    at(e, step(loc::UNLOADMAPOBJECTS, 12));
    logEvent(e, "OBJECT UNLOADED:", name, i);
  }
}

}  // namespace gorv
