#pragma once
// The main menu's バージョンアップ and リモートメンテナンス: the question first, then the command
// (core/startup/Maintenance.h), its failure shown.
#include "core/startup/Maintenance.h"

class QWidget;

namespace pel::core {

// True when the updater was started and the main form must close.
bool runVersionUp(const MaintenanceAddresses& a, const QString& programDir, QWidget* parent);
void runRemoteMaintenance(const MaintenanceAddresses& a, const QString& programDir, QWidget* parent);

}  // namespace pel::core
