// Which accounts and fund lines the pickers accept, and how they draw the rest.
#include "ChartFixture.h"

#include "masters/chart/SelectableAccount.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using pel::chart::RowInk;

namespace {

// The five flag values the selection rule reads from a chart row. The brace order in the case
// table follows the field order, so {0, 2, 0, 0, 0} means FlgA 0 and FlgB 2 with the rest 0.
struct Flags {
    int FlgA, FlgB, FlgD, FlgG, FlgH;
};

// One row of the case table: a label shown through SCOPED_TRACE, the flags to test, and the
// expected verdict and ink.
struct SelectCase {
    const char* name;
    Flags flags;
    bool selectable;
    RowInk ink;
};

// Builds a ChartRow that carries only these five flags; every other field keeps its default.
pel::chart::ChartRow account(const Flags& f) {
    pel::chart::ChartRow r;
    r.flgA = f.FlgA;
    r.flgB = f.FlgB;
    r.flgD = f.FlgD;
    r.flgG = f.FlgG;
    r.flgH = f.FlgH;
    return r;
}

// The cases pin the rule down. Any nonzero FlgA is refused. FlgG 110, 112, 119 and 120 are
// refused, but 111 is accepted. FlgG 31 and 41 are refused with FlgB 3 and 4, while 30 is
// accepted. FlgH 130 is refused and 131 accepted. With FlgB 1, FlgG 901 to 919 are refused but 900
// and 920 pass, and 905 passes with FlgB 2.
TEST(PickerSelectableAccount, CaseTable) {
    const SelectCase cases[] = {
        {"plain posting account", {0, 2, 0, 0, 0}, true, RowInk::Normal},
        {"middle total", {1, 2, 0, 0, 0}, false, RowInk::Refused},
        {"semi-major total", {2, 2, 0, 0, 0}, false, RowInk::Refused},
        {"major total", {3, 2, 0, 0, 0}, false, RowInk::Refused},
        {"block total", {4, 1, 0, 0, 0}, false, RowInk::Refused},
        {"section heading", {10, 2, 0, 0, 0}, false, RowInk::Refused},
        {"carry-forward 110", {0, 1, 0, 110, 0}, false, RowInk::Refused},
        {"carry-forward 112", {0, 2, 0, 112, 0}, false, RowInk::Refused},
        {"carry-forward 119", {0, 2, 0, 119, 0}, false, RowInk::Refused},
        {"carry-forward 120", {0, 2, 0, 120, 0}, false, RowInk::Refused},
        {"paired section 31", {0, 3, 0, 31, 0}, false, RowInk::Refused},
        {"paired section 41", {0, 4, 0, 41, 0}, false, RowInk::Refused},
        {"paired section 30 accepted", {0, 3, 0, 30, 0}, true, RowInk::Normal},
        {"role 111 accepted", {0, 2, 0, 111, 0}, true, RowInk::Normal},
        {"FlgH 130", {0, 2, 0, 0, 130}, false, RowInk::Refused},
        {"FlgH 131 accepted", {0, 2, 0, 0, 131}, true, RowInk::Normal},
        {"balance sheet 901", {0, 1, 0, 901, 0}, false, RowInk::Refused},
        {"balance sheet 905", {0, 1, 0, 905, 0}, false, RowInk::Refused},
        {"balance sheet 919", {0, 1, 0, 919, 0}, false, RowInk::Refused},
        {"balance sheet 920", {0, 1, 0, 920, 0}, true, RowInk::Normal},
        {"balance sheet 900", {0, 1, 0, 900, 0}, true, RowInk::Normal},
        {"activity 905", {0, 2, 0, 905, 0}, true, RowInk::Normal},
        {"sub-accounts red", {0, 2, 1, 0, 0}, true, RowInk::HasSubAccounts},
        {"refused with sub-accounts stays blue", {0, 1, 1, 905, 0}, false, RowInk::Refused},
        {"fund account", {0, 1, 0, 1, 10}, true, RowInk::Normal},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks two things: the verdict, and the ink that the verdict and FlgD together
        // produce.
        const bool ok = pel::chart::SelectableAccount(account(c.flags));
        EXPECT_EQ(ok, c.selectable);
        // The ink depends on the verdict first. A refused row stays Refused even with FlgD 1, as
        // the "stays blue" case shows, and only an accepted row with FlgD 1 becomes
        // HasSubAccounts.
        EXPECT_EQ(pel::chart::accountRowInk(ok, c.flags.FlgD), c.ink);
    }
    EXPECT_EQ(pel::chart::inkColor(RowInk::Refused), QColor(Qt::blue));
    EXPECT_EQ(pel::chart::inkColor(RowInk::HasSubAccounts), QColor(Qt::red));
    // An invalid QColor for Normal means no colour override, so the row is drawn in the default
    // colour.
    EXPECT_FALSE(pel::chart::inkColor(RowInk::Normal).isValid());
}

// The same rule read from the table: empty flags count as 0.
TEST(PickerSelectableAccount, ReadsRowsWithEmptyFlagsAsZero) {
    // The expected verdicts mirror the case table. A row with every flag empty passes like a plain
    // account, and FlgA 3 is refused. The two rows carrying 905 differ only in their fourth field,
    // empty versus 1, and only the empty one is accepted.
    pickertest::Folders f;
    f.addKamoku({
        {"10010", "空の区分", {}, {}, {}, {}, {}, {}, {}},
        {"10020", "空の区分の大科目", 3},
        {"10030", "空の種類の特別仕訳", 0, {}, {}, {}, {}, 905},
        {"10040", "貸借の特別仕訳", 0, 1, {}, {}, {}, 905},
    });
    pel::db::Dataset ds(f.aaa);
    ds.setTableName(QStringLiteral("kamoku"));
    ds.open();
    // Verdicts are listed in insertion order, and ds.next() moves one row per check. The loop
    // therefore relies on the dataset yielding rows in the order addKamoku wrote them.
    const bool expected[] = {true, false, true, false};
    for (bool e : expected) {
        SCOPED_TRACE(ds.field(QStringLiteral("code")).asString().toStdString());
        EXPECT_EQ(pel::chart::SelectableAccount(ds), e);
        ds.next();
    }
}

// A nonzero FlgA refuses a fund line. Codes starting with '#' are refused, except "#0011", which
// is accepted. The empty code carries FlgA 1, so it is refused by the FlgA rule as well.
TEST(PickerSelectableFundLine, FundBalanceLinesAndTotalsRefused) {
    struct Case {
        int FlgA;
        const char* code;
        bool selectable;
    };
    const Case cases[] = {
        {0, "11000", true}, {0, "#0020", false}, {0, "#1020", false},
        {0, "#0011", true}, {3, "11000", false}, {1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pel::chart::ChartRow line;
        line.flgA = c.FlgA;
        line.code = QString::fromUtf8(c.code);
        EXPECT_EQ(pel::chart::SelectableFundLine(line), c.selectable);
    }
}

}  // namespace
