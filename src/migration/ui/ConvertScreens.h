#pragma once

namespace pel::migration {

// Registers "TConvert" (the main menu's カデナからのデータ変換).
void registerConvertScreens();

}  // namespace pel::migration
