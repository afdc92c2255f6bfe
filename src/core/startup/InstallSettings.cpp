/*
 * Keeps named string settings as one row per Name in the PelSettings table of a database and fills
 * in the installation's values. Reads treat a missing table like a missing row. Each write
 * replaces its row inside a transaction. Installation only fills settings that are still empty.
 * Password numbers are stored as salted digests from Passwords, and the reset check compares the
 * first headM row's PM5 against a stored digest.
 */
#include "core/startup/InstallSettings.h"

#include "core/startup/Passwords.h"
#include "platform/db/Database.h"

namespace pel::core {

void ensureSettingsTable(db::Database& hm) {
    // Returns at once when the table exists, so every writer can call it before writing and only
    // the first write creates the table.
    if (hm.tableExists(QString::fromLatin1(kSettingsTable))) return;
    db::TableDef def;
    def.name = QString::fromLatin1(kSettingsTable);
    def.fields = {db::VarChar(QStringLiteral("Name"), 40), db::VarChar(QStringLiteral("Value"), 250)};
    // Name is the key, so each setting holds exactly one row.
    def.key = {QStringLiteral("Name")};
    hm.createTable(def);
}

QString readSetting(db::Database& hm, const QString& name) {
    // A missing table reads as an empty value; callers such as installDefaultSettings cannot tell
    // an empty value from an absent one.
    if (!hm.tableExists(QString::fromLatin1(kSettingsTable))) return {};
    return hm.scalar(QStringLiteral("SELECT Value FROM PelSettings WHERE Name = ?"), {name}).toString();
}

void writeSetting(db::Database& hm, const QString& name, const QString& value) {
    ensureSettingsTable(hm);
    db::Transaction t(hm);
    // Delete-then-insert works whether or not the row exists and keeps Name unique; the
    // transaction makes the two steps one.
    hm.exec(QStringLiteral("DELETE FROM PelSettings WHERE Name = ?"), {name});
    hm.exec(QStringLiteral("INSERT INTO PelSettings (Name, Value) VALUES (?, ?)"), {name, value});
    t.commit();
}

void installDefaultSettings(db::Database& hm, const InstallValues& v) {
    ensureSettingsTable(hm);
    auto fill = [&](const char* name, const QString& value) {
        // An empty install value is skipped, so a re-install never blanks a stored setting.
        if (value.isEmpty()) return;
        if (readSetting(hm, QString::fromLatin1(name)).isEmpty())
            writeSetting(hm, QString::fromLatin1(name), value);
    };
    // Hashed only when non-empty: the digest of an empty code would itself be non-empty and would
    // slip past fill's empty check.
    if (!v.masterCode.isEmpty()) fill(setting::MasterCodeDigest, hashPassword(v.masterCode));
    fill(setting::DefaultUserPassword, v.defaultPassword);
    fill(setting::HomePageUrl, v.homePageUrl);
    fill(setting::NewsUrl, v.newsUrl);
    fill(setting::UpdaterUrl, v.updaterUrl);
    fill(setting::ProgramFileUrl, v.programFileUrl);
    fill(setting::RemoteSupportUrl, v.remoteSupportUrl);
}

void setUserPassword(db::Database& hm, qint64 number) {
    // Zero stores an empty value, which checkLogin treats as no user password; 42 becomes "0042"
    // and then a digest.
    writeSetting(hm, QString::fromLatin1(setting::UserPasswordDigest),
                 number == 0 ? QString() : hashPassword(userPasswordText(number)));
}

void setViewPassword(db::Database& hm, qint64 number) {
    // 7 becomes "00007" before hashing; zero stores an empty value, which checkLogin reads as
    // "00000".
    writeSetting(hm, QString::fromLatin1(setting::ViewPasswordDigest),
                 number == 0 ? QString() : hashPassword(viewPasswordText(number)));
}

bool userPasswordResetRequested(db::Database& hm) {
    const QString digest = readSetting(hm, QString::fromLatin1(setting::UserPasswordResetDigest));
    if (digest.isEmpty()) return false;
    // Only the first headM row by rowid is consulted.
    const QVariant pm5 = hm.scalar(QStringLiteral("SELECT PM5 FROM headM ORDER BY rowid LIMIT 1"));
    if (pm5.isNull() || pm5.toLongLong() == 0) return false;
    // The stored number is compared as decimal text, for example PM5 = 1234 is verified as "1234".
    return verifyPassword(QString::number(pm5.toLongLong()), digest);
}

}  // namespace pel::core

namespace pel::core {
void installProgramSettings(const QString& programFolder, const InstallValues& v) {
    db::Database hm;
    hm.open(programFolder);
    installDefaultSettings(hm, v);
}
}  // namespace pel::core
