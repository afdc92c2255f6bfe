#pragma once
// The statement screens that the main menu opens by name: "Tsyohizei" (消費税計算 under the
// standard method) and "Tsyohizei2" (under the simplified method or none).
namespace pel::statements {

void registerStatementScreens();

}  // namespace pel::statements
