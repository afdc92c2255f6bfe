/*
 * Builds the throwaway data and work databases that the chart-tool tests run against, plus helpers
 * that write chart rows and read results back as strings. The Folders constructor opens both
 * databases under one TempDir and creates each listed table from the schema catalogue. Only these
 * tables exist for a test to use. The add helpers insert into whichever database they are given,
 * and dump flattens any query so whole tables can be compared as string lists.
 */
#include "masters/tools/ToolsFixture.h"

#include "core/schema/Catalogue.h"

namespace toolstest {

using pel::schema::Folder;

Folders::Folders() {
    pel::db::OpenOptions fast;  // nothing here needs to survive a power cut
    fast.fullSync = false;
    aaa.open(tmp.sub(QStringLiteral("data"), true), fast);
    // Each name is looked up in the catalogue under the data folder. A test that reaches a table
    // missing from this list finds it absent.
    for (const char* t : {"kamoku", "kamoku2", "kamoku3", "hojokamoku", "Mkamoku", "Mkamoku2", "Mhojokamoku",
                          "anbunwari", "denpyou1"})
        aaa.createTable(pel::schema::table(Folder::Data, QString::fromLatin1(t)));
    www.open(tmp.sub(QStringLiteral("work"), true), fast);
    // Work tables come from the catalogue's Work folder, so they are kept apart from the data
    // tables above.
    for (const char* t : {"TEKIYOU", "WKTBL0", "WKTBL1", "DMem"})
        www.createTable(pel::schema::table(Folder::Work, QString::fromLatin1(t)));
}

// A negative level is stored as NULL. This lets a test create a kamoku row with an empty FlgA.
void addAccount(pel::db::Database& db, const QString& code, const QString& name, int level, int flgB, int flgC,
                int flgE, int flgH) {
    db.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC, FlgE, FlgH) VALUES (?,?,?,?,?,?,?)"),
            {code, name, level < 0 ? QVariant() : QVariant(level), flgB, flgC, flgE, flgH});
}

// FlgB is fixed at 1 in the SQL text, so only the eight values in the list are bound.
void addLine(pel::db::Database& db, int sno, const QString& code, const QString& name, int level, int flgC,
             int flgE, int flgH, int flgM) {
    db.exec(QStringLiteral(
                "INSERT INTO kamoku2 (SNo, code, 科目名, FlgA, FlgB, FlgC, FlgE, FlgH, FlgM) VALUES (?,?,?,?,1,?,?,?,?)"),
            {sno, code, name, level, flgC, flgE, flgH, flgM});
}

void addActivityLine(pel::db::Database& db, int id, const QString& name, int level, int flgB, int flgC) {
    db.exec(QStringLiteral("INSERT INTO kamoku3 (ID, 科目名, FlgA, FlgB, FlgC) VALUES (?,?,?,?,?)"),
            {id, name, level, flgB, flgC});
}

// NULL cells become "∅" so they are never confused with empty strings, and each row's cells are
// joined with "|". For example, the row (1, 1, NULL) becomes "1|1|∅".
QStringList dump(pel::db::Database& db, const QString& sql) {
    QStringList out;
    for (const QVariantList& row : db.rows(sql)) {
        QStringList cells;
        for (const QVariant& v : row) cells.append(v.isNull() ? QStringLiteral("∅") : v.toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

}  // namespace toolstest
