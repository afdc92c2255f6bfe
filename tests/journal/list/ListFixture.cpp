/*
 * Builds the state every list test starts from. It loads a data folder with the journal SQL and
 * creates a work folder whose chart tables are copied from the data folder through an attachment.
 * It also creates a program folder holding its header table and sets the shared state of the year.
 * rows flattens a query to comparable strings, and found lists the keys of wdenpyo through it.
 */
#include "ListFixture.h"

#include "core/schema/MakeTable.h"

#include <QFile>

using namespace pel;

namespace listtest {

void ListTest::SetUp()
{
    // The data folder is prepared first because the journal SQL and the later attachment both need
    // its tables in place.
    journaltest::prepareDataFolder(aaa, tmp.sub("data", true));
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/lines.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    aaa.exec(QString::fromUtf8(f.readAll()));
    www.open(tmp.sub("WKData", true));
    schema::TMakeTable::MakeTableW(www);
    // The attachment lasts only for the two copy statements below; the detach right after them
    // releases the data folder again.
    www.attach(aaa, QStringLiteral("a"));
    www.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgF, FlgG, FlgH) "
                            "SELECT code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgF, FlgG, FlgH FROM a.kamoku;"
                            "INSERT INTO hojokamoku (kamoku_CD, hojo_CD, 補助科目名) "
                            "SELECT kamoku_CD, hojo_CD, 補助科目名 FROM a.hojokamoku"));
    www.detach(QStringLiteral("a"));
    hm.open(tmp.sub("prog", true));
    schema::TMakeTable::MakeHeadM(hm);
    st.KisyuDate = QDate(2024, 4, 1);
    st.MaxGyou = 20;
    st.HeadPM1 = 1;
    st.CurBumonNo = 2;
    st.CurBumonCode = QStringLiteral("2");
    st.CurBumonMei = QStringLiteral("高等学校");
}

QStringList ListTest::rows(db::Database& db, const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const QVariantList& r : db.rows(sql, params)) {
        QStringList cells;
        // NULL becomes "-" while an empty string stays empty, so the two remain distinguishable in
        // expectations.
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join('|');
    }
    return out;
}

QStringList ListTest::found()
{
    return rows(www, QStringLiteral("SELECT SNo || '-' || Sub_No FROM wdenpyo ORDER BY SNo, Sub_No"));
}

}  // namespace listtest
