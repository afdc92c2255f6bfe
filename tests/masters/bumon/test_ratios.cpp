// The apportionment ratio table: rows for the activity accounts, totals, the closing check, the
// copy downwards and the rebuild.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "masters/bumon/Departments.h"
#include "masters/bumon/Ratios.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel;
using db::Database;
using db::Params;

namespace {

// Departments 1 A (input), 2 B (input), 3 小計 (a total department), and four activity accounts
// besides a balance-sheet one.
struct RatioFolder {
    peltest::TempDir tmp;
    Database aaa;
    RatioFolder() {
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        for (const char* t : {"BUMON", "kamoku", "anbunwari"})
            aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
        // Department 1's name has leading and trailing spaces so that the trimmed column caption
        // can be checked.
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F4) VALUES (0, '合　計', 0), "
                                "(1, ' A 幼稚園 ', 1), (2, 'B', 1), (3, '小計', 1)"));
        // Only departments 1 and 2 get F1. Department 3, without it, is the total department whose
        // ratio column is read-only.
        aaa.exec(QStringLiteral("UPDATE BUMON SET F1 = 1 WHERE code IN (1, 2)"));
        // Accounts with FlgB 2 become ratio rows, while 12010 with FlgB 1 does not. FlgA 1 marks
        // 42200 as a total row.
        aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES "
                                "('12010', '現金預金', 0, 1, 0), ('42200', '経費', 1, 2, 0), "
                                "('42210', '消耗品費', 0, 2, 0), ('42220', '光熱水費', 0, 2, 0), "
                                "('42230', '旅費交通費', 0, 2, 0)"));
        // Builds the ratio rows and one bumon column per department, with all ratios empty.
        masters::rebuildRatioTable(aaa);
    }
    void set(const char* code, QVariant a, QVariant b, QVariant c = {}) {
        aaa.exec(QStringLiteral("UPDATE anbunwari SET bumon1 = ?, bumon2 = ?, bumon3 = ? WHERE code = ?"),
                 Params{a, b, c, QString::fromLatin1(code)});
    }
    QVariantList row(const char* code) {
        // value(0) yields an empty list when no row has the code.
        return aaa.rows(QStringLiteral("SELECT 合計, bumon1, bumon2, bumon3 FROM anbunwari WHERE code = ?"),
                        Params{QString::fromLatin1(code)}).value(0);
    }
};

}  // namespace

// Ratio rows take code, 科目名 and FlgA from kamoku, in code order.
TEST(Tanbunsette, RowsAndColumnsFollowTheChartAndTheDepartments) {
    RatioFolder f;
    EXPECT_EQ(f.aaa.rows(QStringLiteral("SELECT code, 科目名, FlgA FROM anbunwari ORDER BY code")),
              (QList<QVariantList>{{QStringLiteral("42200"), QStringLiteral("経費"), 1},
                                   {QStringLiteral("42210"), QStringLiteral("消耗品費"), 0},
                                   {QStringLiteral("42220"), QStringLiteral("光熱水費"), 0},
                                   {QStringLiteral("42230"), QStringLiteral("旅費交通費"), 0}}));
    // There is one column per department other than the total, in code order.
    const QList<masters::RatioColumn> columns = masters::ratioColumns(f.aaa);
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].caption, QStringLiteral("A 幼稚園"));
    EXPECT_FALSE(columns[0].readOnly);
    EXPECT_FALSE(columns[1].readOnly);
    EXPECT_TRUE(columns[2].readOnly);
    // A new account is listed at the next opening, with 合計 0 after 再計算.
    f.aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('42240', '奨学費', 0, 2, 0)"));
    masters::syncRatioRows(f.aaa);
    // The total of a row whose ratios are all empty is 0, not empty.
    masters::recalcRatioTotals(f.aaa);
    EXPECT_EQ(f.row("42240"), (QVariantList{0, QVariant(), QVariant(), QVariant()}));
}

TEST(Tanbunsette, ClosingCheck) {
    struct Case {
        const char* name;
        QVariant a, b;
        const char* blocked;
    };
    const Case cases[] = {
        {"600 and 400", 600, 400, ""},
        {"600 and 300", 600, 300, "42210"},
        {"all empty", QVariant(), QVariant(), ""},
        {"1000 to one department", 1000, QVariant(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RatioFolder f;
        f.set("42210", c.a, c.b);
        masters::recalcRatioTotals(f.aaa);
        // An empty string means no row blocks closing. 600+400 and 1000 alone both reach 1000, and
        // an all-empty row is let through. 600+300 gives 900 and returns 42210.
        EXPECT_EQ(masters::firstUnbalancedRow(f.aaa), QString::fromLatin1(c.blocked));
    }
    EXPECT_EQ(masters::unbalancedMessage(QStringLiteral("42210")),
              QStringLiteral("42210は按分合計が1000になっていませんので、再設定してください。"));
}

TEST(Tanbunsette, CopyDownSkipsTotalsAndTotalDepartments) {
    RatioFolder f;
    f.set("42210", 600, 400, 5);
    f.set("42230", 1, 2, 7);
    f.aaa.exec(QStringLiteral("UPDATE anbunwari SET bumon1 = 9 WHERE code = '42200'"));
    // Rows after 42210 take its bumon1 and bumon2 but keep their own value in the total
    // department's column, and 合計 is worked out again. So 42220 gets 600+400 = 1000 with bumon3
    // still empty, and 42230 gets 600+400+7 = 1007.
    masters::copyRatiosDown(f.aaa, QStringLiteral("42210"));
    EXPECT_EQ(f.row("42220"), (QVariantList{1000, 600, 400, QVariant()}));
    EXPECT_EQ(f.row("42230"), (QVariantList{1007, 600, 400, 7}));  // the total department's column stays
    EXPECT_EQ(f.row("42200").value(1), QVariant(9));                // a total row is not touched
    // The rebuild throws every ratio away.
    masters::rebuildRatioTable(f.aaa);
    EXPECT_EQ(f.row("42210"), (QVariantList{QVariant(), QVariant(), QVariant(), QVariant()}));
}
