/*
 * SetUp builds three temporary databases: a work folder with the aids' tables and a small chart in
 * kamoku, a program folder with a single HeadM row and Regist, and a data folder with its own
 * chart, which includes a heading row. rows() flattens query results into pipe-joined strings, so
 * tests can compare them with plain string lists.
 */
#include "AidsFixture.h"

#include "core/schema/Catalogue.h"

using namespace pel;

namespace aidstest {

void AidsTest::SetUp()
{
    www.open(tmp.sub("WKData", true));
    hm.open(tmp.sub("prog", true));
    // The work tables and their chart rows are committed together at the end of this block.
    db::Transaction tx(www);
    for (const char* t : {"kamoku", "TEKIYOU", "WKTBL0", "WKTBL1", "DMemH", "DMem"})
        www.createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
    www.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名) VALUES ('11100', '現金'), ('11200', '普通預金'), "
                            "('21100', '未払金'), ('41100', '授業料'), ('51100', '教員給与'), ('52100', '消耗品費'), "
                            "('52200', '光熱水費')"));
    tx.commit();
    for (const char* t : {"HeadM", "Regist"}) hm.createTable(schema::table(schema::Folder::Program, QString::fromLatin1(t)));
    // The single HeadM row starts with PM15 at 0; the dictionary tests set it to 1 and expect
    // descriptionsPerDepartment to turn true.
    hm.exec(QStringLiteral("INSERT INTO HeadM (PM15) VALUES (0)"));
    aaa.open(tmp.sub("data", true));
    aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku")));
    // Unlike the work chart, this chart has the heading '10000' with FlgA 1 and lacks 52200, so
    // picker tests see a different list than name lookups in the work folder do.
    aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA) VALUES ('10000', '資産の部', 1), "
                            "('11100', '現金', 0), ('11200', '普通預金', 0), ('21100', '未払金', 0), "
                            "('41100', '授業料', 0), ('51100', '教員給与', 0), ('52100', '消耗品費', 0)"));
}

QStringList AidsTest::rows(db::Database& db, const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const QVariantList& r : db.rows(sql, params)) {
        QStringList cells;
        // NULL becomes "-" so it stays distinct from an empty string: "1||2" is an empty text,
        // while "1|-|2" is a NULL.
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join('|');
    }
    return out;
}

}  // namespace aidstest
