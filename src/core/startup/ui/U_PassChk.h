#pragma once
// The start-up login StartInt: reads the installation settings and asks for the password once per
// run. The user password (or the master code) opens the system for work, the view-only password
// for viewing and printing only; anything else ends the program.
#include "core/startup/LoginRules.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace pel::db {
class Database;
}

namespace pel::core {

struct SharedState;

// What the login tells the clerk before it asks when a password's setting cannot be read
// (caption: "ユーザーパスワード", "見るだけパスワード").
QString unreadablePasswordNotice(const QString& caption);

class TPassChk {
public:
    // Returns true when the program may go on (MirudakeFlg tells how), false when it must end;
    // the refusal message has then been shown.
    bool StartInt(db::Database& hm, SharedState& st, QWidget* parent = nullptr);

    // The secrets as the installation keeps them. A password number still held in clear in
    // headM.PM5 / PM4 (an older installation) is turned into its digest here and the number
    // cleared; a number with a fraction there is no password and stays as it is. A digest setting
    // that is no digest counts as missing (the default password, or "00000", stands); *notices
    // then receives what the clerk is told (unreadablePasswordNotice).
    static LoginSecrets readSecrets(db::Database& hm, QStringList* notices = nullptr);

private:
    bool asked_ = false;
};

}  // namespace pel::core
