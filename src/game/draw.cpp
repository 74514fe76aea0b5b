// Frame drawing. Until the frame renderer is built (map background, objects and characters in
// their two layers, the main player and the overlays), a frame is a black screen: the fades
// and dims already run over it, and it is presented when presenting is explicit.
#include "game/draw.h"

#include "core/engine.h"
#include "platform/gfx/image.h"

namespace gorv {

void DRAWFRAME(Engine& e) {
  const int screen = e.p.screen();
  if (const gfx::Image* img = e.p.images.peek(screen))
    e.p.images.fillBox(screen, 0, 0, img->width - 1, img->height - 1, gfx::rgba(0, 0, 0, 255));
  if (!e.p.autoPresenting()) e.p.present();
}

}  // namespace gorv
