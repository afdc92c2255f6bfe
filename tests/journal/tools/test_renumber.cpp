// 伝票番号の付替え: numbers by date in both modes, the refusals, the mode stored with the numbers,
// and a failure after the old journal was dropped leaving everything as it was.
#include "ToolsFixture.h"

#include "engine/CarryForward.h"
#include "engine/EngineError.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "platform/text/Progress.h"

using namespace pel;
using namespace pel::journal;
using namespace toolstest;

namespace {

class Renumber : public ToolsTest {};

TEST_F(Renumber, NumbersByDateInEachMode)
{
    // Each Line lists the old voucher number, the line number, the date, two account codes, the
    // amount, a text and the department (FlgT); an empty QVariant stores a NULL department, which
    // keys() shows as "-".
    struct Case {
        const char* name;
        int mode;
        std::vector<Line> lines;
        QStringList expected;  // SNo|Sub_No|hizuke|FlgT in key order
    };
    // Mode 0 numbers every voucher in one series from 1, ordered by date. Voucher 5 (04-03)
    // therefore becomes 1 with both of its lines, and voucher 3 (04-05) becomes 2. Mode 1 gives
    // department d the block d*10000+1 onward. In the third case, department 2 gets 20001 for SNo
    // 5 (04-01) and 20002 for SNo 1 (04-02), department 7 gets 70001, and department 0 and NULL
    // share one block from 990001 in date order.
    const Case cases[] = {
        {"entered out of order: 5 before 3",
         0,
         {{3, 1, "2024-04-05", "51100", "11100", "100", "a", 2}, {5, 1, "2024-04-03", "51100", "11100", "200", "b", 2},
          {5, 2, "2024-04-03", "52100", "11100", "300", "c", 2}},
         {"1|1|2024-04-03|2", "1|2|2024-04-03|2", "2|1|2024-04-05|2"}},
        {"a voucher with two dates becomes two, line numbers closed up",
         0,
         {{7, 1, "2024-04-03", "51100", "11100", "100", "", 1}, {7, 3, "2024-04-04", "51100", "11100", "100", "", 1},
          {7, 4, "2024-04-03", "51100", "11100", "100", "", 1}},
         {"1|1|2024-04-03|1", "1|2|2024-04-03|1", "2|1|2024-04-04|1"}},
        {"per department: blocks of 2 and 0, NULL and a stale code keep their lines",
         1,
         {{1, 1, "2024-04-02", "51100", "11100", "100", "", 2}, {2, 1, "2024-04-01", "51100", "11100", "100", "", 0},
          {3, 1, "2024-04-03", "51100", "11100", "100", "", QVariant()}, {4, 1, "2024-04-04", "51100", "11100", "100", "", 7},
          {5, 1, "2024-04-01", "51100", "11100", "100", "", 2}},
         {"20001|1|2024-04-01|2", "20002|1|2024-04-02|2", "70001|1|2024-04-04|7", "990001|1|2024-04-01|0",
          "990002|1|2024-04-03|-"}},
        {"per department: one old number over two departments becomes a voucher in each",
         1,
         {{9, 1, "2024-04-02", "51100", "11100", "100", "", 1}, {9, 2, "2024-04-02", "51100", "11100", "100", "", 3}},
         {"10001|1|2024-04-02|1", "30001|1|2024-04-02|3"}},
    };
    // Each case empties the journal first, so no case sees the lines of the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
        for (const Line& l : c.lines) addLines(aaa, {l});
        // Afterwards the head must record the mode just used, and the scratch table must be gone.
        renumberVouchers(aaa, c.mode);
        EXPECT_EQ(keys(), c.expected);
        EXPECT_EQ(headNumberingMode(aaa), c.mode);
        EXPECT_FALSE(aaa.tableExists(kRenumberScratch));
        // The journal keeps its indexes under their names.
        EXPECT_EQ(aaa.tableDef(QStringLiteral("denpyou1")).indexes.size(), 2);
    }
}

TEST_F(Renumber, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void()> fill;
        QString message;
    };
    // The second case is one voucher too many for a block: department 2's numbers run from 20001
    // to 29999, which is 9999 vouchers.
    const Case cases[] = {
        {"a department code of 99", [&] { add({{4, 1, "2024-04-01", "51100", "11100", "1", "", 99}}); },
         "部門が正しくない伝票がありますので、伝票番号を振り直せません。（伝票番号 4）"},
        {"10000 vouchers in department 2",
         [&] {
             // One transaction with a single prepared statement rebound per row, so the 10000
             // inserts commit once.
             db::Transaction tx(aaa);
             db::Statement s = aaa.prepare(QStringLiteral(
                 "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT) VALUES (?, 1, '2024-05-01', 2)"));
             for (int i = 1; i <= 10000; ++i) s.bindInt(1, i).exec();
             tx.commit();
         },
         "部門2の伝票が9999件を超えますので、伝票番号を振り直せません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
        c.fill();
        // The snapshot is taken after filling, so the comparison covers only what the refused run
        // might have written.
        const QStringList before = dump(aaa);
        try {
            // Both cases are refused in mode 1, per department. The head mode stays at the
            // fixture's 0.
            renumberVouchers(aaa, 1);
            ADD_FAILURE() << "not refused";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(dump(aaa), before);
        EXPECT_EQ(headNumberingMode(aaa), 0);
        // The year-end carry refuses with the same text.
        try {
            // The engine's journal renumbering must refuse the same data with identical text,
            // raised as EngineError rather than ToolError.
            engine::renumberJournal(aaa, QDate(2024, 3, 31), true);
            ADD_FAILURE() << "carry not refused";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(Renumber, RenumberInterrupted)
{
    add({{5, 1, "2024-04-03", "51100", "11100", "100", "x", 2}, {3, 1, "2024-04-05", "51100", "11100", "100", "y", 2}});
    // Renaming the new journal into place fails after the old one was dropped.
    aaa.exec(QStringLiteral("CREATE VIEW broken AS SELECT * FROM nosuchtable"));
    const QStringList before = dump(aaa);
    // The failure surfaces as DbError. The journal's rows, the head mode and both indexes must
    // then be exactly as before, so the old journal is back in place.
    EXPECT_THROW(renumberVouchers(aaa, 1), db::DbError);
    EXPECT_EQ(dump(aaa), before);
    EXPECT_EQ(headNumberingMode(aaa), 0);
    EXPECT_EQ(aaa.tableDef(QStringLiteral("denpyou1")).indexes.size(), 2);

    // Stopped through its progress, the same.
    aaa.exec(QStringLiteral("DROP VIEW broken"));
    {
        db::Transaction tx(aaa);
        // This raises the journal to 1292 vouchers, all in department 1 on one date. The cancel
        // below depends on the progress object being called during the run.
        for (int i = 10; i < 1300; ++i)
            aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT) VALUES (?, 1, '2024-06-01', 1)"), {i});
        tx.commit();
    }
    const QStringList many = dump(aaa);
    // The callback answers false to every report, which asks the run to stop. It must end in
    // Cancelled with nothing changed.
    FunctionProgress stop([](qint64, qint64) { return false; });
    EXPECT_THROW(renumberVouchers(aaa, 1, &stop), Cancelled);
    EXPECT_EQ(dump(aaa), many);
    EXPECT_EQ(headNumberingMode(aaa), 0);
}

}  // namespace
