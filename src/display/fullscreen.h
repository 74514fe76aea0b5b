// Fullscreen images shown by scripts.
#pragma once
#include <string_view>

namespace gorv {

struct Engine;

// Shows the fullscreen image SHOWIMAGE (UILOC + SHOWIMAGE + ".png"): the world fades out, the
// picture fades in, stays until space is pressed and fades out, and the world fades in again.
void SHOWFULLSCREENIMAGE(Engine& e);

// Whether a name read from a game file, joined to a folder setting, names something inside
// that folder: not absolute and without a ".." step ("\" counts as "/").
bool staysInFolder(std::string_view name);

}  // namespace gorv
