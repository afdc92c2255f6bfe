#pragma once
// The data-folder dialog's and the register's acceptance of a folder (core/startup/DataFolders.h)
// as the screens run it: the questions asked, the refusals shown.
#include "core/startup/DataFolders.h"

class QWidget;

namespace pel::core {

// The data-folder dialog's 実　行 for the typed path: true when the folder was accepted. Asks
// kAskUpgradeData (a warning, はい/いいえ; いいえ refuses silently) and kAskCreateDataFolder (a
// warning, はい/いいえ/キャンセル; only はい creates) where the folder needs them. *reload (when
// given) is set when the refusal came with a message or the creation was declined with いいえ: the
// dialog then shows the stored path again. キャンセル to the creation leaves the typed path as it is.
bool acceptDataPath(const QString& typed, db::Database& hm, SharedState& st, QWidget* parent,
                    bool* reload = nullptr);

// The register's 選　　択 (takeRegisteredPath), its refusal shown.
int selectRegisteredPath(const QString& path, db::Database& hm, SharedState& st, QWidget* parent);

}  // namespace pel::core
