#pragma once
// The screens of every subsystem joining the main menu's registry (pel::core::ScreenRegistry),
// called once at start.

namespace pel::app {

void registerScreens();

}  // namespace pel::app
