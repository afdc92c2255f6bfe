// A total department's standard-method tables are built straight from the journal (no work journal
// in between): they must be exactly those of building the members' work journal and reading it
// back with the voucher query, value for value and storage class for storage class.
#include "TaxYear.h"

#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/tax/ConsumptionTax.h"

using namespace taxtest;
using pel::db::Database;
using pel::db::Statement;

namespace {

const QDate kFrom(2019, 4, 1);
const QDate kTo(2020, 3, 31);

// Every row of a work table with the storage class of each value, and the table's definition.
QStringList stored(Database& db, const QString& table, const QString& orderBy)
{
    QStringList out{db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString()};
    pel::db::Query q =
        db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(Database::quoteIdent(table), orderBy));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            switch (q.stored(i)) {
            case Statement::Stored::Null: cells << QStringLiteral("-"); break;
            case Statement::Stored::Integer: cells << QStringLiteral("i") + QString::number(q.toInt(i)); break;
            case Statement::Stored::Real: cells << QStringLiteral("r") + QString::number(q.toDouble(i), 'g', 17); break;
            case Statement::Stored::Text: cells << QStringLiteral("t") + q.toString(i); break;
            case Statement::Stored::Blob: cells << QStringLiteral("b") + q.value(i).toByteArray().toHex(); break;
            }
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

struct Outcome {
    QStringList summary;
    QStringList detail;
    int curBumonNo = 0;
    QString curBumonCode;
    double grossFactor = 0;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "CurBumonNo " << o.curBumonNo << ", factor " << o.grossFactor << "\nWTBL9a:\n"
        << o.summary.join('\n').toStdString() << "\nWTBL9b:\n" << o.detail.join('\n').toStdString();
}

}  // namespace

class SyohizeiTotal : public TaxYear {
protected:
    void SetUp() override
    {
        TaxYear::SetUp();
        const QVariant none;
        auto at = [](Line l, int department, int sub = 1) {
            l.FlgT = department;
            l.Sub_No = sub;
            return l;
        };
        Line withNote = at(voucherLine(30002, {2019, 6, 3}, "11100", "41000", 3000, none, 0), 3);
        withNote.FlgX = 2;
        withNote.tekiyou2 = QStringLiteral("追記");
        Line unknown = at(voucherLine(30003, {2020, 3, 31}, "99999", "45000", 400, 2, 7), 3);
        unknown.FlgX = 1;
        const std::vector<Line> lines = {
            at(voucherLine(10001, {2019, 6, 1}, "52000", "11100", 1000, 1, none), 1),
            at(voucherLine(20001, {2019, 6, 1}, "52000", "11100", 5000, 1, none), 2),
            withNote,
            unknown,
            at(voucherLine(30004, {2019, 4, 1}, "59000", "41000", 800, 1, 0), 3),  // FlgB 0 on the debit
            at(voucherLine(10002, {2020, 4, 1}, "52000", "11100", 999, 1, none), 1),  // after the period
            at(voucherLine(10003, {2019, 3, 31}, "52000", "11100", 998, 1, none), 1),  // before it
            // Department 0: split by the debit's ratio row (the remainder to department 3) ...
            at(voucherLine(990001, {2019, 9, 30}, "52000", "11100", 1001, 1, none), 0, 1),
            at(voucherLine(990001, {2019, 9, 30}, "52000", "21100", 333.3, 13, 1), 0, 2),
            // ... by the credit's when the debit has none, a credit category on a debit-natured account
            at(voucherLine(990002, {2019, 10, 1}, "11100", "52000", 2000, none, 13), 0),
            // ... not at all: full amounts for every member, reported once
            at(voucherLine(990003, {2019, 10, 2}, "53000", "21100", 700, 10, 52), 0),
            // ... nothing to split: no rows
            at(voucherLine(990004, {2019, 10, 3}, "52000", "11100", 0, 1, none), 0),
            at(voucherLine(990005, {2020, 5, 1}, "52000", "11100", 4000, 1, none), 0),  // after the period
        };
        for (const Line& l : lines) add(l);
        // A department-0 line without FlgT at all.
        aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                  "tekiyou1, LflgS, RflgS) VALUES (990006, 1, '2019-11-01', '52000', '41000', "
                                  "600, 600, 'FlgT なし', 4, 0)"));
    }

    Outcome outcome()
    {
        return {stored(www(), QStringLiteral("WTBL9a"), QStringLiteral("code")),
                stored(www(), QStringLiteral("WTBL9b"), QStringLiteral("SNo")), st().CurBumonNo,
                st().CurBumonCode, st().TaxGrossFactor};
    }
};

TEST_F(SyohizeiTotal, TablesStraightFromTheJournalAreThoseOfTheMembersWorkJournal)
{
    struct Case {
        const char* name;
        std::vector<int> members;
    };
    const std::vector<Case> cases = {
        {"members 1 and 3", {1, 3}},
        {"every department", {1, 2, 3}},
        {"only the department without a share", {2}},
        {"no member", {}},
    };
    pel::ui::Messages told;
    dm().setNotices([&](const pel::ui::Message& m) { told << m; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        selectTotal(0, c.members);
        dm().ConstInitil2(kFrom);
        pel::statements::MakeTaxWorkVouchers(dm());
        pel::statements::MakeTaxSummaryTable(www(), kFrom, kTo);
        pel::statements::MakeTaxDetailTable(dm(), kFrom, kTo);
        const Outcome viaWorkJournal = outcome();
        ASSERT_TRUE(pel::statements::buildsTotalJournal(st()));

        selectTotal(0, c.members);
        dm().ConstInitil2(kFrom);
        www().exec(QStringLiteral("DROP TABLE WTBL9a"));
        www().exec(QStringLiteral("DROP TABLE WTBL9b"));
        pel::statements::MakeTaxTablesOfTotal(dm(), kFrom, kTo);
        EXPECT_EQ(outcome(), viaWorkJournal);
        EXPECT_EQ(www().rowCount(QStringLiteral("denpyou1")), 0);
    }
    // The line that cannot be split is reported once: every later run found the same lines.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("990003"))) << told[0].text.toStdString();
}

TEST_F(SyohizeiTotal, RunOfATotalGivesTheTablesOfItsWorkJournal)
{
    // The dialog's run takes the direct way for a total department and the work journal for an
    // input department; a total's run gives what the work journal would.
    pel::ui::ScopedScript script;
    selectTotal(0, {1, 3});
    pel::statements::MakeTaxWorkVouchers(dm());
    pel::statements::MakeTaxSummaryTable(www(), kFrom, kTo);
    pel::statements::MakeTaxDetailTable(dm(), kFrom, kTo);
    dm().ConstInitil2(kFrom);
    const Outcome viaWorkJournal = outcome();

    selectTotal(0, {1, 3});
    pel::statements::runStandardMethod(dm(), kFrom, kTo);
    EXPECT_EQ(outcome(), viaWorkJournal);
    EXPECT_EQ(www().rowCount(QStringLiteral("denpyou1")), 0);

    selectInput(3);
    pel::statements::runStandardMethod(dm(), kFrom, kTo);
    EXPECT_GT(www().rowCount(QStringLiteral("denpyou1")), 0);  // an input department's own journal
}
