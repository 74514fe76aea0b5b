// The menu screen (title menu and pause menu) and the settings switches.
#pragma once

namespace gorv {

struct Engine;

// The menu screen's state.
struct MenuState {};

// Shows the menu named by MENU until one of its commands leaves it.
void SHOWMENU(Engine& e);

}  // namespace gorv
