// The screen image every subsystem draws on, and the interface images that the screens draw by
// handle (loading bar, banners, pocket bar, overlays, developer logo).
#include "display/screen.h"

#include <array>
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "platform/files/names.h"

namespace gorv {

namespace {

// One interface image: its handle and the metadata item with its file's base name.
struct UiImage {
  float DisplayState::*handle;
  std::string Metadata::*file;
};

// Load order.
constexpr std::array<UiImage, 16> kUiImages = {{
    {&DisplayState::SCRIPTIMAGE, &Metadata::SCRIPTIMAGE},
    {&DisplayState::POCKETHUD, &Metadata::POCKETHUDIMAGE},
    {&DisplayState::POCKETARROWR, &Metadata::POCKETARROWRIGHT},
    {&DisplayState::POCKETARROWL, &Metadata::POCKETARROWLEFT},
    {&DisplayState::POCKETARROWRS, &Metadata::POCKETARROWSELECTRIGHT},
    {&DisplayState::POCKETARROWLS, &Metadata::POCKETARROWSELECTLEFT},
    {&DisplayState::POCKETBANNER, &Metadata::POCKETBANNER},
    {&DisplayState::TEXTBANNER, &Metadata::TEXTBANNER},
    {&DisplayState::POCKETSELECT, &Metadata::POCKETSELECT},
    {&DisplayState::POCKETARROWLU, &Metadata::POCKETARROWUNAVAILABLELEFT},
    {&DisplayState::POCKETARROWRU, &Metadata::POCKETARROWUNAVAILABLERIGHT},
    {&DisplayState::LOADICON, &Metadata::LOADICON},
    {&DisplayState::TORCHEFFECT, &Metadata::TORCHEFFECTFILE},
    {&DisplayState::LOADBAR, &Metadata::LOADBAR},
    {&DisplayState::DEVLOGO, &Metadata::DEVLOGO},
    {&DisplayState::TEXTBANNERNAME, &Metadata::TEXTBANNERNAME},
}};

// The unload order is the load order with the two greyed arrows exchanged (right before left).
constexpr std::array<int, 16> kUnloadOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11, 12, 13, 14, 15};

void atStep(Engine& e, loc::Routine r, int n) { at(e, loc::step(r, n)); }

}  // namespace

void SETSCREENMODE(Engine& e) {
  KeepLocation keep(e);
  const float mode = e.display.SCREENMODE;

  atStep(e, loc::SETSCREENMODE, 1);
  e.p.device->setTitle(e.meta.TITLE);

  // A size the platform refuses (0 or less, too large) is its error 5; the old screen stays.
  atStep(e, loc::SETSCREENMODE, 2);
  e.p.newScreen(platformInt(e.meta.RESX), platformInt(e.meta.RESY));

  atStep(e, loc::SETSCREENMODE, 3);
  if (mode == 2) e.p.setFullscreen(false);
  if (mode == 1) e.p.setFullscreen(true);

  atStep(e, loc::SETSCREENMODE, 4);
  if (e.meta.DEVMODE == 0) e.p.device->showPointer(false);

  atStep(e, loc::SETSCREENMODE, 5);
  logEvent(e, "SCREEN MODE SET:", mode == 2 ? "windowed" : mode == 1 ? "fullscreen" : "", mode);
}

void LOADUIIMAGES(Engine& e) {
  KeepLocation keep(e);
  atStep(e, loc::LOADUIIMAGES, 1);
  for (const UiImage& img : kUiImages) {
    const std::string& name = e.meta.*img.file;
    e.display.*img.handle =
        float(e.p.images.load(files::pathInside(name, e.meta.UILOC + name + ".png", files::Reach::Tree, &e.p.fail)));
  }

  atStep(e, loc::LOADUIIMAGES, 2);
  logEvent(e, "UI ITEMS LOADED", "", 0);
}

void UNLOADUIIMAGES(Engine& e) {
  KeepLocation keep(e);
  // A handle that is not live (a failed load, a second unload) is the platform's recoverable
  // 258; the others are still freed.
  atStep(e, loc::UNLOADUIIMAGES, 1);
  for (int row : kUnloadOrder) e.p.images.free(platformInt(e.display.*kUiImages[size_t(row)].handle));

  atStep(e, loc::UNLOADUIIMAGES, 2);
  logEvent(e, "UI ITEMS UNLOADED", "", 0);
}

}  // namespace gorv
