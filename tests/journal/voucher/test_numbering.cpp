// Voucher numbers: one series, or per department inside each department's block.
#include "JournalFixture.h"

using namespace pel;
using namespace pel::journal;
using namespace journaltest;

namespace {

// A voucher to store: its number and the department written to FlgT.
struct Existing {
    int sno;
    int dept;
};

void store(db::Database& aaa, const std::vector<Existing>& vouchers)
{
    // All vouchers go in one transaction, one line each with the same date, accounts and amount
    // 100, so only SNo and FlgT tell them apart.
    db::Transaction tx(aaa);
    for (const Existing& v : vouchers)
        aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, "
                                "Rkingaku, FlgT) VALUES (?, 1, '2024-05-01', '51100', '11100', 100, 100, ?)"),
                 {v.sno, v.dept});
    tx.commit();
}

}  // namespace

class NextDenpyoNo : public JournalTest {};

TEST_F(NextDenpyoNo, Blocks)
{
    // Department d from 1 to 98 owns d·10000+1 to d·10000+9999 (3 gives 30001–39999); department 0
    // takes 990001–999999, just after 98's 989999, and 99 gets no block because its numbers would
    // be department 0's.
    EXPECT_EQ(voucherBlock(3)->first, 30001);
    EXPECT_EQ(voucherBlock(3)->last, 39999);
    EXPECT_EQ(voucherBlock(0)->first, 990001);
    EXPECT_EQ(voucherBlock(0)->last, 999999);
    EXPECT_EQ(voucherBlock(98)->last, 989999);
    EXPECT_FALSE(voucherBlock(99));
    // 990000 falls between department 98's last number and department 0's first, so no department
    // owns it.
    EXPECT_EQ(departmentOfNumber(990001), 0);
    EXPECT_FALSE(departmentOfNumber(990000));
}


TEST_F(NextDenpyoNo, Cases)
{
    struct Case {
        const char* name;
        // 1 numbers per department, 0 numbers in one series, as the case names show.
        int headPM1;
        int dept;
        std::vector<Existing> stored;
        int expected;
    };
    // Worked cases: a department's one-series numbers count as offsets in its block, so 12 and 57
    // of department 3 give 30000+57+1 = 30058, and 58 of department 2 is not counted; in one
    // series the department is ignored and the largest number plus one is taken, which is 1 on an
    // empty journal.
    const Case cases[] = {
        {"department 3 without vouchers", 1, 3, {{20001, 2}}, 30001},
        {"department 0 without vouchers", 1, 0, {{30001, 3}}, 990001},
        {"department 0 continues", 1, 0, {{990007, 0}, {30001, 3}}, 990008},
        {"last 30041", 1, 3, {{30040, 3}, {30041, 3}, {40002, 4}}, 30042},
        {"one-series numbers 12 and 57 stay inside the block", 1, 3, {{12, 3}, {57, 3}, {58, 2}}, 30058},
        {"one series: last 4711 whatever the department", 0, 3, {{4700, 1}, {4711, 2}}, 4712},
        {"one series, empty journal", 0, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty journal, so no case sees another's numbers.
        aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
        store(aaa, c.stored);
        EXPECT_EQ(journal::NextDenpyoNo(aaa, c.dept, c.headPM1), c.expected);
    }
}

TEST_F(NextDenpyoNo, NumberWrittenIsTheNumberShown)
{
    store(aaa, {{12, 3}, {57, 3}});
    newVoucher(3, 1);
    EXPECT_EQ(st.DenpyoNo, 30058);
    // The line's department field is empty, yet the row is stored with FlgT 3, the department the
    // voucher was opened with.
    const WriteResult r = write(grid({{"51100", "", "1000", "11100", "", "1000", "", "", ""}}));
    ASSERT_TRUE(r.written()) << r.message.toStdString();
    EXPECT_EQ(r.DenpyoNo, 30058);
    EXPECT_EQ(st.DenpyoNo, 30058);
    EXPECT_EQ(storedRows(aaa, 30058), QStringList{"1|51100|-|1000|11100|-|1000|-|-|3|-|-"});
}

// A department whose block is full, or whose code would reach department 0's block, gets no
// number; nothing is written.
TEST_F(NextDenpyoNo, BeyondTheBlockIsRefused)
{
    struct Case {
        const char* name;
        int dept;
        std::vector<Existing> stored;
    };
    // 9999 is department 3's one-series offset, so the next number would be 40000, past 39999; 99
    // has no block at all.
    const Case cases[] = {
        {"last 39999", 3, {{39999, 3}}},
        {"one-series number 9999", 3, {{9999, 3}}},
        {"department code 99", 99, {}},
        {"department 0 full", 0, {{999999, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
        store(aaa, c.stored);
        newVoucher(c.dept, 1);
        prompt->clear();
        const WriteResult r = write(grid({{"52100", "", "500", "11100", "", "500", "", "", ""}}));
        EXPECT_EQ(r.outcome, WriteOutcome::Refused);
        EXPECT_EQ(prompt->texts(), QStringList{kMsgOutOfBlock});
        // An unchanged row count shows the refused write stored nothing.
        EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1"), qint64(c.stored.size()));
    }
}

// A number of the department's block that a voucher of another department still holds (left from
// one-series days) is not taken over: that voucher's lines stay.
TEST_F(NextDenpyoNo, NumberHeldByAnotherDepartmentIsRefused)
{
    // Department 3's last is 30057, so its next is 30058, but a department 2 voucher holds that
    // number; the write is refused rather than replacing it.
    store(aaa, {{30057, 3}, {30058, 2}});
    newVoucher(3, 1);
    const WriteResult r = write(grid({{"51100", "", "700", "11100", "", "700", "", "", ""}}));
    EXPECT_EQ(r.outcome, WriteOutcome::Refused);
    EXPECT_EQ(prompt->texts(), QStringList{kMsgNumberTaken.arg(30058)});
    EXPECT_EQ(storedRows(aaa, 30058), QStringList{"1|51100|-|100|11100|-|100|-|-|2|-|-"});
}

// The number shown is provisional: another user storing it first moves this voucher on.
TEST_F(NextDenpyoNo, TakenAgainInsideTheWrite)
{
    store(aaa, {{30020, 3}});
    newVoucher(3, 1);
    ASSERT_EQ(st.DenpyoNo, 30021);

    // A second connection to the same folder, with copies of this screen's state, writes a voucher
    // first, as another user would.
    db::Database other;
    other.open(aaa.folder());
    core::SharedState otherState = st;
    VoucherState otherVoucher = voucher;
    VoucherInput in;
    in.year = "2024";
    in.month = "6";
    in.day = "1";
    in.grid = grid({{"51100", "", "200", "11100", "", "200", "他の利用者", "", ""}});
    ASSERT_TRUE(VoucherWriter(other, otherState, otherVoucher).write(in).written());
    // The other writer stores 30021, the very number this screen shows.
    EXPECT_EQ(otherState.DenpyoNo, 30021);

    const WriteResult r = write(grid({{"51100", "", "300", "11100", "", "300", "", "", ""}}));
    ASSERT_TRUE(r.written());
    // This write, begun from 30021, is stored under 30022.
    EXPECT_EQ(r.DenpyoNo, 30022);
    EXPECT_EQ(storedRows(aaa, 30021), QStringList{"1|51100|-|200|11100|-|200|他の利用者|-|3|-|-"});
    EXPECT_EQ(storedRows(aaa, 30022), QStringList{"1|51100|-|300|11100|-|300|-|-|3|-|-"});
    EXPECT_EQ(journal::NextDenpyoNo(aaa, 3, 1), 30023);
}

TEST_F(NextDenpyoNo, VoucherList)
{
    // The extra rows give 30001 a second line and 990002 a NULL department.
    store(aaa, {{30002, 3}, {30001, 3}, {20001, 2}, {990001, 0}});
    aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, FlgT) VALUES (30001, 2, 3), (990002, 1, NULL)"));
    // Per department only that department's numbers come back, ascending; in one series every
    // number, each once although 30001 has two rows.
    EXPECT_EQ(voucherList(aaa, 3, 1), (std::vector<int>{30001, 30002}));
    EXPECT_EQ(voucherList(aaa, 0, 1), (std::vector<int>{990001, 990002}));
    EXPECT_EQ(voucherList(aaa, 3, 0), (std::vector<int>{20001, 30001, 30002, 990001, 990002}));
    // A NULL department counts as department 0.
    EXPECT_EQ(journal::NextDenpyoNo(aaa, 0, 1), 990003);
}

// The last number comes from the index, not from reading the journal.
TEST_F(NextDenpyoNo, LastNumberIsOneSeek)
{
    // Column 3 of EXPLAIN QUERY PLAN is the step's detail text: SEARCH means a lookup through an
    // index, SCAN a pass over a whole table or index; both the per-department and the one-series
    // maximum are checked.
    for (const QString& sql : {QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(SNo) FROM denpyou1 WHERE FlgT = 3"),
                               QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(SNo) FROM denpyou1")}) {
        QStringList plan;
        for (const QVariantList& row : aaa.rows(sql)) plan << row.value(3).toString();
        SCOPED_TRACE(plan.join('\n').toStdString());
        EXPECT_TRUE(plan.join(' ').contains("SEARCH"));
        EXPECT_FALSE(plan.join(' ').contains("SCAN"));
    }
}
