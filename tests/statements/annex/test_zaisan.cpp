// The property inventory: lines renewed from the work chart with their notes kept, one net-assets
// line, and a locked data folder left untouched.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "statements/annex/Zaisan.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace pel;
using pel::db::Currency;
using pel::statements::openZaisan;
using pel::statements::zaisanPrintSql;

namespace {

// One chart account. level goes into FlgA, kind into FlgB and side into FlgC, while yen becomes
// the work folder's 残高合計.
struct Account {
    const char* code;
    const char* name;
    int level, kind, side;
    qint64 yen;
};

// A zaisan line as the tests compare it.
struct Shown {
    QString name;
    qint64 yen;
    QString note;
    // The defaulted equality compares name, yen and note, so EXPECT_EQ on whole maps checks all
    // three.
    bool operator==(const Shown&) const = default;
};

// Lets gtest print a Shown value when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << s.name.toStdString() << " " << s.yen << " [" << s.note.toStdString() << "]";
}

// Fixture with two databases in temporary folders: aaa is the data folder and www the work folder.
// Each gets its own kamoku schema.
class Zaisan : public ::testing::Test {
protected:
    void SetUp() override
    {
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        www.open(tmp.sub(QStringLiteral("work"), true));
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku")));
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku")));
        // Codes 31000 and 41000 are at or above 30000, so they never become zaisan lines. Assets
        // of 800 less liabilities of 200 give the 600 net-assets line.
        chart({{"11000", "現金預金", 0, 1, 0, 500},
               {"12000", "建物", 0, 1, 0, 300},
               {"13000", "車両", 0, 1, 0, 0},
               {"19000", "資産の部合計", 4, 1, 0, 800},
               {"21000", "長期借入金", 0, 1, 1, 200},
               {"29000", "負債の部合計", 4, 1, 1, 200},
               {"31000", "第１号基本金", 0, 1, 1, 600},
               {"41000", "学生生徒等納付金", 0, 2, 1, 900}});
    }
    // Replaces the chart in both folders with exactly these accounts, so a test can change the
    // chart between openings.
    void chart(std::initializer_list<Account> as)
    {
        for (db::Database* d : {&aaa, &www}) d->exec(QStringLiteral("DELETE FROM kamoku"));
        for (const Account& a : as) {
            const QVariantList v{QString::fromLatin1(a.code), QString::fromUtf8(a.name), a.level, a.kind, a.side};
            aaa.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC) VALUES (?,?,?,?,?)"), v);
            www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, \"残高合計\") "
                                    "VALUES (?,?,?,?,?,?)"),
                     db::Params(v).add(QVariant::fromValue(Currency::fromYen(a.yen))));
        }
    }
    // Reads the zaisan table of the given database into a map keyed by code. The balance is
    // rounded to yen, and a repeated code would overwrite the earlier entry.
    static QMap<QString, Shown> lines(db::Database& d)
    {
        QMap<QString, Shown> out;
        auto q = d.query(QStringLiteral("SELECT code, \"科目名\", \"残高\", \"注記\" FROM zaisan"));
        while (q.next()) out[q.toString(0)] = {q.toString(1), q.toCurrency(2).roundYen(), q.toString(3)};
        return out;
    }
    // Notes are written only to the data folder's zaisan table.
    void note(const QString& code, const QString& text)
    {
        aaa.exec(QStringLiteral("UPDATE zaisan SET \"注記\" = ? WHERE code = ?"), {text, code});
    }

    peltest::TempDir tmp;
    db::Database aaa, www;
};

TEST_F(Zaisan, FirstOpeningListsTheAccountsBelow30000AndTheNetAssets)
{
    // When the folder is not locked, openZaisan returns the data database, which holds the table.
    EXPECT_EQ(&openZaisan(aaa, www, false), &aaa);
    // Every code below 30000 is listed, including the zero-balance vehicle and the section totals,
    // plus 29001 正味財産 = 800 − 200 = 600.
    const QMap<QString, Shown> want{{"11000", {"現金預金", 500, ""}},    {"12000", {"建物", 300, ""}},
                                    {"13000", {"車両", 0, ""}},          {"19000", {"資産の部合計", 800, ""}},
                                    {"21000", {"長期借入金", 200, ""}},  {"29000", {"負債の部合計", 200, ""}},
                                    {"29001", {"正味財産", 600, ""}}};
    EXPECT_EQ(lines(aaa), want);
    QStringList printed;
    // The print query's first column is the code. Seven lines are listed but six printed, because
    // 13000 holds zero.
    for (const QVariantList& r : aaa.rows(zaisanPrintSql())) printed << r.value(0).toString();
    EXPECT_FALSE(printed.contains(QStringLiteral("13000"))) << "a zero balance is listed, not printed";
    EXPECT_EQ(printed.size(), 6);
}

TEST_F(Zaisan, ReopeningKeepsNotesAndOneNetAssetsLine)
{
    openZaisan(aaa, www, false);
    note("11000", "金庫");
    note("12000", "旧校舎");
    note("29001", "純資産");
    // A hand-made line with a code outside the chart is kept with its figures and note.
    aaa.exec(QStringLiteral("INSERT INTO zaisan (code, \"科目名\", \"残高\", \"注記\") VALUES ('ABC', '手書き', 5, '手入力')"));
    // A line holding only a name is not kept after reopening.
    aaa.exec(QStringLiteral("INSERT INTO zaisan (code, \"科目名\") VALUES ('99', '空行')"));
    // A noted line at code 35000, beyond the listed range, is dropped along with its note.
    aaa.exec(QStringLiteral("INSERT INTO zaisan (code, \"科目名\", \"注記\") VALUES ('35000', '範囲外', '消える')"));
    // The building and the vehicle leave the chart; cash and the totals change.
    chart({{"11000", "現金預金", 0, 1, 0, 700},
           {"19000", "資産の部合計", 4, 1, 0, 700},
           {"21000", "長期借入金", 0, 1, 1, 100},
           {"29000", "負債の部合計", 4, 1, 1, 100}});
    // On reopening, cash takes the new 700 and keeps its note. The building, which left the chart,
    // keeps its old 300 and its note. The vehicle, which had no note, disappears. Net assets
    // become 700 − 100 = 600, still under a single 29001 line that keeps its note.
    openZaisan(aaa, www, false);
    const QMap<QString, Shown> want{{"11000", {"現金預金", 700, "金庫"}},   {"12000", {"建物", 300, "旧校舎"}},
                                    {"19000", {"資産の部合計", 700, ""}},   {"21000", {"長期借入金", 100, ""}},
                                    {"29000", {"負債の部合計", 100, ""}},   {"29001", {"正味財産", 600, "純資産"}},
                                    {"ABC", {"手書き", 5, "手入力"}}};
    EXPECT_EQ(lines(aaa), want);
}

TEST_F(Zaisan, LockedFolderRebuildsAWorkCopy)
{
    // Runs once without a stored zaisan table and once with one.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "with a stored table" : "without one");
        if (before) {
            openZaisan(aaa, www, false);
            note("11000", "金庫");
            // The stored cash balance is changed to 1 so that the work copy can be seen to take
            // its figure from the chart instead.
            aaa.exec(QStringLiteral("UPDATE zaisan SET \"残高\" = 1 WHERE code = '11000'"));
        }
        const QList<QVariantList> stored =
            before ? aaa.rows(QStringLiteral("SELECT * FROM zaisan ORDER BY code")) : QList<QVariantList>();
        // A locked folder gets a fresh copy in the work database, and openZaisan returns that
        // database.
        EXPECT_EQ(&openZaisan(aaa, www, true), &www);
        // The data folder's table is neither created nor, when present, altered.
        EXPECT_EQ(aaa.tableExists(QStringLiteral("zaisan")), before);
        if (before) {
            EXPECT_EQ(aaa.rows(QStringLiteral("SELECT * FROM zaisan ORDER BY code")), stored);
        }
        const Shown cash = lines(www).value(QStringLiteral("11000"));
        // The work copy shows the chart's 500, not the stored 1, and carries the stored note over
        // when there was one.
        EXPECT_EQ(cash, (Shown{"現金預金", 500, before ? QStringLiteral("金庫") : QString()}));
        EXPECT_EQ(lines(www).value(QStringLiteral("29001")).yen, 600);
    }
}

}  // namespace
