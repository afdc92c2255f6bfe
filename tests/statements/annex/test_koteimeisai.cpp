// The fixed-asset schedule: rows rebuilt from the work chart with the accumulated depreciation
// moved onto its asset, remarks kept, the rows shown and the marks of the print.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "statements/annex/Koteimeisai.h"

#include <gtest/gtest.h>

using namespace pel;
using pel::db::Currency;
using namespace pel::statements;

namespace {

struct Account {
    const char* code;
    const char* name;
    int level;
    qint64 opening, debit, credit, closing;
};

// A shown row: code, section, depreciation, net balance, remark.
struct Shown {
    QString code;
    int kubun;
    qint64 ruikei, saikin;
    QString remark;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << s.code.toStdString() << " k" << s.kubun << " " << s.ruikei << " " << s.saikin << " ["
              << s.remark.toStdString() << "]";
}

class Koteimeisai : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each fixture gets a data folder (aaa) and a work folder (www) in fresh subfolders of the
        // temp dir. Only the work chart table is created here; the schedule table in aaa is left
        // for BuildFixedAssets to make.
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        www.open(tmp.sub(QStringLiteral("work"), true));
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku")));
        // Levels 3 and 2 are headings. 11210 is the accumulated depreciation of 11200 and closes
        // at -3,000,000, while 11400 closes at zero.
        chart({{"10000", "固定資産", 3, 0, 0, 0, 0},
               {"11000", "有形固定資産", 2, 0, 0, 0, 0},
               {"11100", "土　地", 0, 5000000, 0, 0, 5000000},
               {"11200", "建物", 0, 10000000, 500000, 0, 10500000},
               {"11210", "建物減価償却累計額", 0, -2800000, 0, 200000, -3000000},
               {"11300", "機器備品", 0, 100, 0, 0, 100},
               {"11400", "車両", 0, 0, 0, 0, 0},
               {"11500", "投資有価証券", 2, 0, 0, 0, 0},
               {"12000", "その他", 0, 1, 1, 1, 1}});
    }
    void chart(std::initializer_list<Account> as)
    {
        // Each call replaces the whole chart, so a second call stands for accounts that vanished
        // since the last build.
        www.exec(QStringLiteral("DELETE FROM kamoku"));
        auto y = [](qint64 v) { return QVariant::fromValue(Currency::fromYen(v)); };
        for (const Account& a : as)
            www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, \"前残高\", \"借方\", \"貸方\", \"残高合計\") "
                                    "VALUES (?,?,?,?,?,?,?)"),
                     {QString::fromLatin1(a.code), QString::fromUtf8(a.name), a.level, y(a.opening), y(a.debit),
                      y(a.credit), y(a.closing)});
    }
    // Reads the rows through the same display query the screen uses. Amounts are rounded to whole
    // yen so rows compare with plain integers.
    static QList<Shown> shown(db::Database& d)
    {
        QList<Shown> out;
        auto q = d.query(koteimeisaiDisplaySql());
        while (q.next())
            out << Shown{q.toString("code"), int(q.toInt("kubun")), q.toCurrency("ruikei").roundYen(),
                         q.toCurrency("saikin").roundYen(), q.toString("tekiyou")};
        return out;
    }

    peltest::TempDir tmp;
    db::Database aaa, www;
};

TEST_F(Koteimeisai, DepreciationMovesOntoItsAssetAndRemarksStay)
{
    // BuildFixedAssets returns the database it filled; unlocked (false), that is the data folder.
    EXPECT_EQ(&BuildFixedAssets(aaa, www, false), &aaa);
    // Worked: 11200 closes at 10,500,000 and 11210 at -3,000,000, so the row shows depreciation
    // 3,000,000 and net 7,500,000. 11500 opens a second section (kubun 2).
    const QList<Shown> first{{"11000", 1, 0, 0, ""},
                             {"11100", 1, 0, 5000000, ""},
                             {"11200", 1, 3000000, 7500000, ""},
                             {"11300", 1, 0, 100, ""},
                             {"11500", 2, 0, 0, ""}};
    EXPECT_EQ(shown(aaa), first);
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT ruikeikubun FROM koteimeisai WHERE code = '11200'")).toInt(), 1);
    // Nine chart accounts leave seven stored rows but only five shown, so the display query does
    // the hiding.
    EXPECT_EQ(aaa.rowCount(QStringLiteral("koteimeisai")), 7) << "the zero and depreciation rows stay in the table";

    // The remark is typed into the stored row before the rebuild; the new chart then lowers 11200
    // to 10,000,000, for a net of 7,000,000.
    aaa.exec(QStringLiteral("UPDATE koteimeisai SET tekiyou = '本館' WHERE code = '11200'"));
    chart({{"11000", "有形固定資産", 2, 0, 0, 0, 0},
           {"11200", "建物", 0, 10000000, 0, 0, 10000000},
           {"11210", "建物減価償却累計額", 0, -3000000, 0, 0, -3000000}});
    BuildFixedAssets(aaa, www, false);
    EXPECT_EQ(shown(aaa), (QList<Shown>{{"11000", 1, 0, 0, ""}, {"11200", 1, 3000000, 7000000, "本館"}}));
    // Three stored rows remain, matching the three accounts of the new chart.
    EXPECT_EQ(aaa.rowCount(QStringLiteral("koteimeisai")), 3) << "rows of vanished accounts go";
}

TEST_F(Koteimeisai, LockedFolderRebuildsAWorkCopy)
{
    BuildFixedAssets(aaa, www, false);
    // saikin = 1 makes the stored row differ from a fresh build. The locked build must leave it
    // untouched, yet still carry the remark into its copy.
    aaa.exec(QStringLiteral("UPDATE koteimeisai SET tekiyou = '本館', saikin = 1 WHERE code = '11200'"));
    const QList<QVariantList> stored = aaa.rows(QStringLiteral("SELECT * FROM koteimeisai ORDER BY code"));
    EXPECT_EQ(&BuildFixedAssets(aaa, www, true), &www);
    EXPECT_EQ(aaa.rows(QStringLiteral("SELECT * FROM koteimeisai ORDER BY code")), stored);
    // The third shown row is 11200. Its net is rebuilt as 7,500,000 rather than the stored 1,
    // while the remark comes across.
    EXPECT_EQ(shown(www).value(2), (Shown{"11200", 1, 3000000, 7500000, "本館"}));
}

TEST(KoteimeisaiMarks, LandDiagonalOtherAssetsDash)
{
    struct Row {
        const char* name;
        int ruikeikubun;
        bool diagonal, dash, hideZero;
    };
    // Land and construction in progress get the diagonal, other assets without depreciation a
    // dash. Only the row with ruikeikubun 1 shows zero depreciation.
    for (const Row& r : {Row{"土　地", 0, true, false, true}, Row{"建設仮勘定", 0, true, false, true},
                         Row{"機器備品", 0, false, true, true}, Row{"建物", 1, false, false, false}}) {
        const KoteiMarks m = koteimeisaiMarks(QString::fromUtf8(r.name), r.ruikeikubun);
        EXPECT_EQ(m.diagonal, r.diagonal) << r.name;
        EXPECT_EQ(m.dash, r.dash) << r.name;
        EXPECT_EQ(m.hideZeroDepreciation, r.hideZero) << r.name;
    }
}

}  // namespace
