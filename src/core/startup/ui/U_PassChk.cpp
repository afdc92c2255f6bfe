#include "core/startup/ui/U_PassChk.h"

#include "core/dm/SharedState.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/Passwords.h"
#include "core/startup/ui/U_PW.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

namespace pel::core {

LoginSecrets TPassChk::readSecrets(db::Database& hm) {
    // Older installations kept the numbers themselves; they are moved to digests once.
    // A user password above four digits is the marker that the year-settings screen replaces by
    // the default password; it stays where that screen looks for it and counts as it reads.
    const auto row = hm.rows(QStringLiteral("SELECT rowid, PM5, PM4 FROM headM LIMIT 1"));
    qint64 marker = 0;
    if (!row.isEmpty()) {
        const qint64 id = row[0][0].toLongLong();
        qint64 pm5 = row[0][1].toLongLong();
        const qint64 pm4 = row[0][2].toLongLong();
        // The installation's reset value is kept as it is too, so that the year-settings screen
        // can recognise it and put the default password back.
        if (pm5 > 9999 || (pm5 != 0 && userPasswordResetRequested(hm))) {
            marker = pm5;
            pm5 = 0;
        }
        if (pm5 != 0 || pm4 != 0) {
            db::Transaction t(hm);
            if (pm5 != 0) setUserPassword(hm, pm5);
            if (pm4 != 0) setViewPassword(hm, pm4);
            hm.exec(QStringLiteral("UPDATE headM SET PM5 = ?, PM4 = 0 WHERE rowid = ?"), {marker, id});
            t.commit();
        }
    }
    LoginSecrets s;
    s.userDigest = readSetting(hm, QString::fromLatin1(setting::UserPasswordDigest));
    s.viewDigest = readSetting(hm, QString::fromLatin1(setting::ViewPasswordDigest));
    s.defaultPassword = readSetting(hm, QString::fromLatin1(setting::DefaultUserPassword));
    s.masterDigest = readSetting(hm, QString::fromLatin1(setting::MasterCodeDigest));
    if (marker != 0) s.userDigest = hashPassword(userPasswordText(marker));
    return s;
}

bool TPassChk::StartInt(db::Database& hm, SharedState& st, QWidget* parent) {
    const auto names = hm.rows(QStringLiteral("SELECT \"法人名\", \"代表者\" FROM headM LIMIT 1"));
    if (!names.isEmpty()) {
        st.HoujinMei = names[0][0].toString();
        st.Daihyousya = names[0][1].toString();
    }
    const LoginSecrets secrets = readSecrets(hm);
    if (asked_) return true;
    asked_ = true;
    st.MirudakeFlg = 0;
    const QString typed = TPW::ask(secrets.defaultPassword, parent);
    st.UserPassText = typed;
    switch (checkLogin(secrets, typed)) {
    case LoginResult::Full:
        return true;
    case LoginResult::ViewOnly:
        st.MirudakeFlg = 1;
        return true;
    case LoginResult::Refused:
        break;
    }
    ui::Prompt::show(QStringLiteral("ユーザーパスワードが違いますので、終了します。"), parent);
    return false;
}

}  // namespace pel::core
