// The menu screen (title menu and pause menu).
#pragma once

namespace gorv {

struct Engine;

// Shows the menu named by MENU until one of its commands leaves it.
void SHOWMENU(Engine& e);

}  // namespace gorv
