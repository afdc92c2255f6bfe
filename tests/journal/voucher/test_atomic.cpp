// A write is all or nothing: a failure inside it leaves the journal as it was, and a writer killed
// at any moment leaves whole vouchers numbered without gaps.
#include "JournalFixture.h"
#include "common/Waits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace pel;
using namespace pel::journal;
using namespace journaltest;

// Gives these tests JournalTest's fresh data folder and voucher state.
class VoucherWriteAtomic : public JournalTest {};

TEST_F(VoucherWriteAtomic, FailureInsideTheWriteChangesNothing)
{
    struct Case {
        const char* name;
        bool existing;
        const char* trigger;
    };
    const Case cases[] = {
        {"new voucher, fifth insert fails", false,
         "CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.Sub_No = 5 BEGIN SELECT RAISE(ABORT, 'x'); END"},
        {"existing voucher, fifth insert fails", true,
         "CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.Sub_No = 5 BEGIN SELECT RAISE(ABORT, 'x'); END"},
        {"existing voucher, deleting its old lines fails", true,
         "CREATE TRIGGER fail BEFORE DELETE ON denpyou1 WHEN OLD.Sub_No = 2 BEGIN SELECT RAISE(ABORT, 'x'); END"},
        {"existing voucher, old rows of denpyou1Sub cannot go", true,
         "CREATE TRIGGER fail BEFORE DELETE ON denpyou1Sub BEGIN SELECT RAISE(ABORT, 'x'); END"},
    };
    const QStringList before{"1|51100|-|100|11100|-|100|旧|-|2|-|-", "2|51100|-|200|11100|-|200|-|-|2|-|-",
                             "4|51100|-|300|11100|-|300|-|-|2|1|-"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same three rows of voucher 8 and one denpyou1Sub row, and the
        // previous case's trigger is dropped first.
        aaa.exec(QStringLiteral(
            "DROP TRIGGER IF EXISTS fail; DELETE FROM denpyou1; DELETE FROM denpyou1Sub;"
            "INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT, FlgU) VALUES"
            " (8, 1, '51100', '11100', 100, 100, '旧', 2, NULL), (8, 2, '51100', '11100', 200, 200, NULL, 2, NULL),"
            " (8, 4, '51100', '11100', 300, 300, NULL, 2, 1);"
            "INSERT INTO denpyou1Sub (SNo, Sub_No) VALUES (8, 1);"));
        aaa.exec(QString::fromLatin1(c.trigger));
        // Existing cases edit voucher 8; the new case takes the next number for department 2 with
        // headPM1 0.
        if (c.existing) existingVoucher(8);
        else newVoucher(2, 0);
        const int shownNo = st.DenpyoNo;
        const int flg = st.DenpyoFlg;
        std::vector<TDenpyou3> lines;
        // Six lines with amounts 1 to 6, so the write reaches Sub_No 5; each grid() call yields a
        // 20-row grid and only its first row is kept.
        for (int k = 1; k <= 6; ++k)
            lines.push_back(grid({{"51100", "", QString::number(k), "11100", "", QString::number(k), "", "", "2"}})[0]);
        lines.resize(20);
        // Each kept row was numbered 1 by grid(), so the padded 20 rows are renumbered 1 to 20.
        for (int k = 0; k < 20; ++k) lines[k].SuB_No = k + 1;
        // Cleared so that only the messages of this write are compared.
        prompt->clear();

        const WriteResult r = write(lines);
        EXPECT_EQ(r.outcome, WriteOutcome::Failed);
        EXPECT_EQ(prompt->texts(), QStringList{"書込み時のエラーB　　ヴェルタにご連絡ください。"});
        // After the abort, voucher 8 reads exactly as before and the two tables keep 3 rows and 1
        // row.
        EXPECT_EQ(storedRows(aaa, 8), before);
        EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1"), 3);
        EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1Sub"), 1);
        // The typed lines, the number and the mode are handed back as they were.
        EXPECT_EQ(st.DenpyoNo, shownNo);
        EXPECT_EQ(st.DenpyoFlg, flg);
        // Index 5 is the sixth typed line, whose amount is "6".
        EXPECT_EQ(lastInput.grid[5].Lkingaku, "6");
        // In voucher.DenpyoLines the same sixth line sits at index 6 and carries the shown number
        // as its SNo.
        EXPECT_EQ(voucher.DenpyoLines[6].Lkingaku, "6");
        EXPECT_EQ(voucher.DenpyoLines[6].SNo, shownNo);
        // The failure leaves no transaction open.
        EXPECT_FALSE(aaa.inTransaction());
    }
}

#ifdef PEL_VOUCHER_WRITER
// Built only when the path of the writer program is defined for the tests.
class VoucherWriteKill : public ::testing::Test {};

// About twenty writers killed with SIGKILL at random moments, in both numbering modes.
TEST_F(VoucherWriteKill, KilledWriterLeavesWholeVouchers)
{
    struct Case {
        const char* name;
        int headPM1;
        int dept;
        int first;
    };
    // Mode 0 numbers department 2 from 1; mode 1 numbers department 3 from 30001.
    const Case cases[] = {{"one series", 0, 2, 1}, {"per department", 1, 3, 30001}};
    // A fixed seed makes the kill delays repeat from run to run.
    QRandomGenerator rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peltest::TempDir tmp;
        const QString folder = tmp.sub("data", true);
        {
            db::Database aaa;
            prepareDataFolder(aaa, folder);
        }
        for (int round = 0; round < 10; ++round) {
            QProcess p;
            // The writer takes the folder, the numbering mode and the department as arguments.
            p.start(QStringLiteral(PEL_VOUCHER_WRITER),
                    {folder, QString::number(c.headPM1), QString::number(c.dept)});
            ASSERT_TRUE(p.waitForStarted());
            ASSERT_TRUE(p.waitForReadyRead(peltest::kWaitMs)) << p.readAllStandardError().toStdString();
            // A voucher of this round written whole first, however slow a busy machine is, so
            // that the rounds always leave vouchers to check; then the kill at a random moment.
            QByteArray out = p.readAllStandardOutput();
            QElapsedTimer waited;
            waited.start();
            // Waits up to 60 s for "saved", stopping early if the process exits.
            while (!out.contains("saved") && p.state() == QProcess::Running && waited.elapsed() < 60000) {
                p.waitForReadyRead(1000);
                out += p.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains("saved")) << p.readAllStandardError().toStdString();
            // bounded(75) gives 0 to 74, so the kill comes 5 to 79 ms after the first saved
            // voucher.
            QThread::msleep(5 + rng.bounded(75));
            // The writer must still be running, or the kill would land on nothing.
            EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
            p.kill();
            p.waitForFinished();
        }
        db::Database aaa;
        aaa.open(folder);
        // An empty result from the integrity check means the file is sound.
        EXPECT_TRUE(aaa.maintenance().integrityCheck().isEmpty());
        const int last = int(aaa.scalar("SELECT MAX(SNo) FROM denpyou1").toLongLong());
        // Over ten rounds, more than the first voucher must have been saved.
        EXPECT_GT(last, c.first);
        // Every number from the first to the last, each voucher with all its lines.
        const auto rows = aaa.rows(QStringLiteral("SELECT SNo, COUNT(*), MAX(Sub_No), SUM(Lkingaku), "
                                                  "SUM(Rkingaku) FROM denpyou1 GROUP BY SNo ORDER BY SNo"));
        // One group per number from first to last means no gaps; with first 1 and last 12 there
        // must be 12 groups.
        ASSERT_EQ(rows.size(), last - c.first + 1);
        int expected = c.first;
        for (const QVariantList& row : rows) {
            const int sno = row[0].toInt();
            ASSERT_EQ(sno, expected++);
            // Voucher sno is expected to have sno % 7 + 1 lines: voucher 1 has 2, and voucher
            // 30001 (30001 % 7 = 6) has 7.
            const int lines = sno % 7 + 1;
            EXPECT_EQ(row[1].toInt(), lines) << sno;
            EXPECT_EQ(row[2].toInt(), lines) << sno;
            // Within each voucher the debit total equals the credit total.
            EXPECT_EQ(row[3].toDouble(), row[4].toDouble()) << sno;
        }
    }
}
#endif
