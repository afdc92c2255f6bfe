#pragma once
// The screens of the year transition reached from the main menu.
namespace pel::migration {

void registerMigrationScreens();

}  // namespace pel::migration
