#include "core/startup/ui/U_PassChk.h"

#include "core/dm/SharedState.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/Passwords.h"
#include "core/startup/ui/U_PW.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pel::core {

namespace {

// A password number as an older installation stored it: a whole number (an integer, or a real or
// text that is one). A number with a fraction is no password (1357.6 is neither 1357 nor 1358),
// nor is anything else: 0, none.
qint64 passwordNumber(const QVariant& stored) {
    const double d = stored.toDouble();
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15 ? qint64(d) : 0;
}

// The default password as a setting holds it: a whole number stored as a number ("1111.0", as a
// number typed into the settings' text column reads) is its digits; any other text is kept.
QString passwordSetting(const QString& value) {
    if (std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); })) return value;
    bool number = false;
    const double d = value.toDouble(&number);
    return number && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15 ? QString::number(qint64(d)) : value;
}

// A digest setting that holds something other than a digest (a number, a damaged text) was not
// written by the program: it is read as missing, so that the installation's default stands, and
// the clerk is told so that the password is set again.
QString digestSetting(db::Database& hm, const char* name, const QString& caption, QStringList* notices) {
    const QString value = readSetting(hm, QString::fromLatin1(name));
    if (value.isEmpty() || isPasswordDigest(value)) return value;
    if (notices) notices->append(unreadablePasswordNotice(caption));
    return {};
}

}  // namespace

QString unreadablePasswordNotice(const QString& caption) {
    return QStringLiteral("%1の設定が読み取れないため、初期値で受け付けます。初期設定１で%1を設定し直してください。").arg(caption);
}

LoginSecrets TPassChk::readSecrets(db::Database& hm, QStringList* notices) {
    // Older installations kept the numbers themselves; they are moved to digests once.
    // A user password above four digits is the marker that the year-settings screen replaces by
    // the default password; it stays where that screen looks for it and counts as it reads.
    // Read as stored (CAST keeps a fraction that the column's integer type would round away).
    const auto row = hm.rows(QStringLiteral("SELECT rowid, CAST(PM5 AS REAL), CAST(PM4 AS REAL) FROM headM LIMIT 1"));
    qint64 marker = 0;
    bool userNumberUnreadable = false, viewNumberUnreadable = false;
    if (!row.isEmpty()) {
        const qint64 id = row[0][0].toLongLong();
        qint64 pm5 = passwordNumber(row[0][1]);
        const qint64 pm4 = passwordNumber(row[0][2]);
        userNumberUnreadable = pm5 == 0 && row[0][1].toDouble() != 0;
        viewNumberUnreadable = pm4 == 0 && row[0][2].toDouble() != 0;
        // The installation's reset value is kept as it is too, so that the year-settings screen
        // can recognise it and put the default password back.
        if (pm5 > 9999 || (pm5 != 0 && userPasswordResetRequested(hm))) {
            marker = pm5;
            pm5 = 0;
        }
        // Only a number taken over is cleared; what is no password stays as it was.
        if (pm5 != 0 || pm4 != 0) {
            db::Transaction t(hm);
            if (pm5 != 0) {
                setUserPassword(hm, pm5);
                hm.exec(QStringLiteral("UPDATE headM SET PM5 = 0 WHERE rowid = ?"), {id});
            }
            if (pm4 != 0) {
                setViewPassword(hm, pm4);
                hm.exec(QStringLiteral("UPDATE headM SET PM4 = 0 WHERE rowid = ?"), {id});
            }
            t.commit();
        }
    }
    LoginSecrets s;
    s.userDigest = digestSetting(hm, setting::UserPasswordDigest, QStringLiteral("ユーザーパスワード"), notices);
    s.viewDigest = digestSetting(hm, setting::ViewPasswordDigest, QStringLiteral("見るだけパスワード"), notices);
    s.defaultPassword = passwordSetting(readSetting(hm, QString::fromLatin1(setting::DefaultUserPassword)));
    s.masterDigest = readSetting(hm, QString::fromLatin1(setting::MasterCodeDigest));
    // An old password number that is no password (one with a fraction) leaves the default
    // standing as a damaged digest does, and is told the same way, until a password is set again.
    const auto tellUnreadable = [&](bool unreadable, const QString& digest, const QString& caption) {
        const QString notice = unreadablePasswordNotice(caption);
        if (notices && unreadable && digest.isEmpty() && !notices->contains(notice)) notices->append(notice);
    };
    tellUnreadable(userNumberUnreadable, s.userDigest, QStringLiteral("ユーザーパスワード"));
    tellUnreadable(viewNumberUnreadable, s.viewDigest, QStringLiteral("見るだけパスワード"));
    if (marker != 0) s.userDigest = hashPassword(userPasswordText(marker));
    return s;
}

bool TPassChk::StartInt(db::Database& hm, SharedState& st, QWidget* parent) {
    const auto names = hm.rows(QStringLiteral("SELECT \"法人名\", \"代表者\" FROM headM LIMIT 1"));
    if (!names.isEmpty()) {
        st.HoujinMei = names[0][0].toString();
        st.Daihyousya = names[0][1].toString();
    }
    QStringList notices;
    const LoginSecrets secrets = readSecrets(hm, &notices);
    if (asked_) return true;
    asked_ = true;
    for (const QString& notice : std::as_const(notices)) ui::Prompt::show(notice, parent);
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
