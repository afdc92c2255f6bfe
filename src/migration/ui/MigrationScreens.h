#pragma once
// The screens of the year transition reached from the main menu.
namespace pel::migration {

// TShinnendo (新年度更新処理), Tkurikoshi and Tzenjitu.
void registerMigrationScreens();

}  // namespace pel::migration
