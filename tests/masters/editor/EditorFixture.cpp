/*
 * Builds the data folder for the chart_push fixture and reads its golden files. createDataTables
 * opens the database without full sync and creates the data-folder tables, and runFixtureSql fills
 * them from a script of the fixture directory. expectedLines returns a golden file as lines, and
 * the three dump functions render the department copies in the same column order and sort order
 * for comparison. PushFolder chains table creation and folder.sql.
 */
#include "EditorFixture.h"

#include "core/schema/Catalogue.h"

#include <QFile>

namespace editortest {

namespace {
QString fixturePath(const QString& file) {
    return QStringLiteral(PEL_FIXTURES_DIR) + QStringLiteral("/chart_push/") + file;
}
}  // namespace

void createDataTables(pel::db::Database& db, const QString& folder) {
    pel::db::OpenOptions fast;
    fast.fullSync = false;
    db.open(folder, fast);
    for (const char* t : {"BUMON", "kamoku", "kamoku2", "kamoku3", "hojokamoku", "Mkamoku", "Mkamoku2",
                          "Mhojokamoku", "head", "LockF"})
        db.createTable(pel::schema::table(pel::schema::Folder::Data, QString::fromLatin1(t)));
}

void runFixtureSql(pel::db::Database& db, const QString& file) {
    QFile f(fixturePath(file));
    // A missing script throws, so a test fails at once instead of running on empty tables.
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("fixture missing");
    // The whole script runs under one transaction and is committed once at the end.
    pel::db::Transaction tx(db);
    db.exec(QString::fromUtf8(f.readAll()));
    tx.commit();
}

QStringList expectedLines(const QString& file) {
    QFile f(fixturePath(file));
    // A missing golden file yields a single line naming it, so the comparison fails and shows
    // which file is missing.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(missing %1)").arg(file)};
    QStringList out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Empty lines and lines starting with "# " are skipped. A line starting with "#" and no
        // space is kept.
        if (l.isEmpty() || l.startsWith(QStringLiteral("# "))) continue;
        out.append(l);
    }
    return out;
}

QStringList dumpAccountCopies(pel::db::Database& db) {
    // Sorted by B_ID then code, the order the golden files are compared in.
    return dump(db, QStringLiteral("SELECT B_ID, code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, FlgI,"
                                   " FlgJ, 予算, 期首繰越, 注記 FROM Mkamoku ORDER BY B_ID, code"));
}

QStringList dumpLineCopies(pel::db::Database& db) {
    return dump(db, QStringLiteral("SELECT B_ID, SNo, code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH,"
                                   " FlgI, FlgJ, 予算, 注記 FROM Mkamoku2 ORDER BY B_ID, SNo"));
}

QStringList dumpSubAccountCopies(pel::db::Database& db) {
    return dump(db, QStringLiteral("SELECT B_ID, kamoku_CD, hojo_CD, 補助科目名, 予算, 期首繰越 FROM Mhojokamoku"
                                   " ORDER BY B_ID, kamoku_CD, hojo_CD"));
}

// The tables must exist before folder.sql runs, since the script fills them.
PushFolder::PushFolder() {
    createDataTables(aaa, tmp.sub(QStringLiteral("data"), true));
    runFixtureSql(aaa, QStringLiteral("folder.sql"));
}

}  // namespace editortest
