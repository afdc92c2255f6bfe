#pragma once
// Joins department selection and the year-settings screen to the main menu: BumonChk through the
// menu's department-selection seam, Thead by its class name in the screen registry. Called once
// at start-up, after the data module was installed.
namespace pel::core {

void registerDeptselScreens();

}  // namespace pel::core
