/*
 * Builds the on-disk state that the start-up tests run against. ProgramFolder lays out a temporary
 * program folder, optionally with a program file and a headM row that installDefaultSettings fills
 * with the fixture's master code and default password. Its exec and scalar open a Database of
 * their own on the folder for each call. makeDataFolder creates a year's tables, one head row and
 * three BUMON rows, and calls lockDataFolder only after its own inserts.
 */
#include "StartupFixture.h"

#include "core/schema/MakeTable.h"
#include "core/startup/InstallSettings.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

namespace startup_test {

ProgramFolder::ProgramFolder(bool withHeadM, bool withProgramFile) {
    // cleanPath normalises the temporary path, and that path serves both the program file's name
    // and Database::open.
    dir = QDir::cleanPath(tmp.path());
    if (withProgramFile) {
        QFile f(dir + QStringLiteral("/Pelmora"));
        f.open(QIODevice::WriteOnly);
        f.write("program");
    }
    if (withHeadM) {
        pel::db::Database hm;
        hm.open(dir);
        pel::schema::MkheadM(hm);
        // PathName1 is left without a year, so a test registers one itself, as MenuOnYear does.
        hm.exec(QStringLiteral("INSERT INTO headM (\"法人名\", PathName1) VALUES (?, ?)"),
                {QStringLiteral("学校法人テスト学園"), QString()});
        pel::core::InstallValues v;
        v.masterCode = kMasterCode;
        v.defaultPassword = kDefaultPassword;
        // The installer's settings take the fixture's constants, so tests log in with
        // kDefaultPassword.
        pel::core::installDefaultSettings(hm, v);
    }
}

void ProgramFolder::exec(const QString& sql, const QVariantList& params) {
    // Each call opens a Database local to the call, apart from any data module on the same folder.
    pel::db::Database hm;
    hm.open(dir);
    hm.exec(sql, params);
}

QVariant ProgramFolder::scalar(const QString& sql, const QVariantList& params) {
    pel::db::Database hm;
    hm.open(dir);
    return hm.scalar(sql, params);
}

void makeDataFolder(const QString& folder, const DataFolderSetup& setup) {
    QDir().mkpath(folder);
    pel::db::Database d;
    d.open(folder);
    pel::schema::MkTableA(d);
    // The period runs from kisyu to one year later less a day: a start on the first of a month
    // ends on the last day of the previous month a year on. An invalid kisyu leaves 会計期首 and both
    // period dates NULL. stamp goes into PassWord.
    d.exec(QStringLiteral("INSERT INTO head (PassWord, \"会計期首\", \"自期日\", \"至期日\", PM1, PM2) "
                          "VALUES (?, ?, ?, ?, 1, 1)"),
           {setup.stamp, setup.kisyu.isValid() ? QVariant(setup.kisyu.toString(Qt::ISODate)) : QVariant(),
            setup.kisyu.isValid() ? QVariant(setup.kisyu.toString(Qt::ISODate)) : QVariant(),
            setup.kisyu.isValid() ? QVariant(setup.kisyu.addYears(1).addDays(-1).toString(Qt::ISODate))
                                 : QVariant()});
    // Department 0 has F4 0 and NULL F1 and F12, while departments 1 and 2 have all three set to
    // 1.
    d.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES "
                          "(0, '法人全体', NULL, 0, NULL), (1, '高等学校', 1, 1, 1), "
                          "(2, '中学校', 1, 1, 1)"));
    if (setup.locked) lockDataFolder(d, setup.lockDate);
}

void lockDataFolder(pel::db::Database& d, const QDate& lockDate) {
    // The lock date is stored as ISO text.
    d.exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (1844, ?)"), {lockDate.toString(Qt::ISODate)});
}

// Reads one value from a data folder over a connection of its own.
QVariant dataScalar(const QString& folder, const QString& sql, const QVariantList& params) {
    pel::db::Database d;
    d.open(folder);
    return d.scalar(sql, params);
}

}  // namespace startup_test
