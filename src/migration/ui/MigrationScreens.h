#pragma once
// The screens of the year transition and data migration, registered for the main menu.

namespace pel::migration {

// TShinnendo (新年度更新処理).
void registerMigrationScreens();

}  // namespace pel::migration
