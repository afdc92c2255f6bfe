/*
 * Builds the three folders a tools test runs on, and gives short ways to insert journal lines and
 * read tables back as text. openFolders must run first: it makes data, WKData and prog under the
 * root, opens one database on each, creates the work and program tables, and seeds one head row
 * and one HeadM row. addLines, rows and dump then work on databases it has opened; dump's fixed
 * order lets a test compare the journal before and after a task.
 */
#include "ToolsFixture.h"

#include "core/schema/Catalogue.h"
#include "journal/voucher/JournalFixture.h"

#include <QDir>

using namespace pel;

namespace toolstest {

void openFolders(const QString& root, db::Database& aaa, db::Database& www, db::Database& hm)
{
    // Each folder is made under the root before its database is opened on it.
    QDir(root).mkpath(QStringLiteral("data"));
    journaltest::prepareDataFolder(aaa, root + QStringLiteral("/data"));
    // The data folder gets a single head row, with PM1 0.
    aaa.exec(QStringLiteral("INSERT INTO head (PM1, PassWord) VALUES (0, 'Pelmora')"));
    QDir(root).mkpath(QStringLiteral("WKData"));
    www.open(root + QStringLiteral("/WKData"));
    for (const char* t : {"kamoku", "TEKIYOU", "WKTBL0", "WKTBL1"})
        www.createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
    QDir(root).mkpath(QStringLiteral("prog"));
    hm.open(root + QStringLiteral("/prog"));
    for (const char* t : {"HeadM", "Regist"}) hm.createTable(schema::table(schema::Folder::Program, QString::fromLatin1(t)));
    hm.exec(QStringLiteral("INSERT INTO HeadM (PM15) VALUES (0)"));
}

void addLines(db::Database& aaa, std::initializer_list<Line> lines)
{
    // All lines of one call are inserted under one transaction and committed together after the
    // last insert.
    db::Transaction tx(aaa);
    // Empty text is bound as NULL, so a Line's empty date, code, amount or description is stored
    // as NULL; the one amount text is bound to both Lkingaku and Rkingaku, and dept goes in as
    // given, an invalid QVariant being NULL.
    auto v = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const Line& l : lines)
        aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {l.sno, l.sub, v(l.date), v(l.L), v(l.R), v(l.amount), v(l.amount), v(l.t1), l.dept});
    tx.commit();
}

QStringList rows(db::Database& db, const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const QVariantList& r : db.rows(sql, params)) {
        QStringList cells;
        // NULL shows as "-" while an empty string shows as nothing, so "5|1|-" is a NULL third
        // cell and "5|1|" an empty one.
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join('|');
    }
    return out;
}

QStringList dump(db::Database& aaa)
{
    // Ordering by SNo and Sub_No makes two dumps comparable line for line, whatever order the rows
    // were written in.
    return rows(aaa, QStringLiteral("SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"));
}

}  // namespace toolstest
