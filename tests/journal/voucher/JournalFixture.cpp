/*
 * Sets up and drives voucher writes against a real data folder. prepareDataFolder opens the
 * database, makes the tables and can load the chart script; grid turns short line specs into a
 * fixed-size grid of voucher rows; storedRows and count read back what was stored.
 * JournalTest::SetUp prepares a fresh folder and starts a new voucher. newVoucher and
 * existingVoucher set the numbering mode and number in st. write then packs the lines, the date
 * and the seiri/mikessai flags into lastInput, hands them to VoucherWriter with the fixture's
 * database, shared state and voucher state, and passes the result's text to the prompt.
 */
#include "JournalFixture.h"

#include "core/schema/MakeTable.h"
#include "platform/ui/Tell.h"

#include <QFile>

using namespace pel;
using namespace pel::journal;

namespace journaltest {

void prepareDataFolder(db::Database& aaa, const QString& folder, bool loadChart)
{
    aaa.open(folder);
    // The tables are made even when loadChart is false, so a folder without the chart still has
    // the schema.
    schema::TMakeTable::MakeTableA(aaa);
    if (!loadChart) return;
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/chart.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("fixture chart.sql missing");
    // The whole chart script is committed as one unit.
    db::Transaction tx(aaa);
    aaa.exec(QString::fromUtf8(f.readAll()));
    tx.commit();
}

std::vector<TDenpyou3> grid(std::initializer_list<L> lines, int maxGyou)
{
    // The grid always has maxGyou rows and the rows past the given lines stay default, so the
    // lines passed in must number no more than maxGyou.
    std::vector<TDenpyou3> g(maxGyou);
    int k = 0;
    for (const L& l : lines) {
        TDenpyou3& r = g[k];
        r.LCode = l.lcode;
        r.LHCode = l.lh;
        r.Lkingaku = l.lamt;
        r.RCode = l.rcode;
        r.RHCode = l.rh;
        r.Rkingaku = l.ramt;
        r.tekiyou1 = l.t1;
        r.tekiyou2 = l.t2;
        r.flgT = l.dept;
        ++k;
    }
    // Every row, filled or blank, gets its 1-based line number; a 20-row grid is numbered 1 to 20.
    for (int i = 0; i < maxGyou; ++i) g[i].SuB_No = i + 1;
    return g;
}

QStringList storedRows(db::Database& aaa, int sno)
{
    QStringList out;
    db::Query q = aaa.query(QStringLiteral(
                                "SELECT Sub_No, Lcode, LHcode, Lkingaku, Rcode, RHcode, Rkingaku, tekiyou1, "
                                "tekiyou2, FlgT, FlgU, FlgV FROM denpyou1 WHERE SNo = ? ORDER BY Sub_No"),
                            {sno});
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            // NULL prints as "-" so that it differs from an empty string.
            if (q.isNull(i)) cells << "-";
            else if (i == 3 || i == 6) cells << QString::number(q.toDouble(i), 'f', 0);
            else cells << q.toString(i);
        }
        out << cells.join('|');
    }
    return out;
}

qint64 count(db::Database& aaa, const QString& sql)
{
    return aaa.scalar(sql).toLongLong();
}

void JournalTest::SetUp()
{
    // Each test gets its own data folder under its temporary directory, with the chart loaded.
    prepareDataFolder(aaa, tmp.sub("data", true));
    st.KisyuDate = QDate(2024, 4, 1);
    // 20 lines matches grid()'s default size.
    st.MaxGyou = 20;
    newVoucher(2, 0);
}

void JournalTest::newVoucher(int dept, int headPM1)
{
    st.HeadPM1 = headPM1;
    st.DenpyoFlg = 1;
    voucher.DenpyoBumonNo = dept;
    voucher.DenpyoBumonCode = QString::number(dept);
    // The number comes from NextDenpyoNo for this department and mode, so it depends on what is
    // already stored.
    st.DenpyoNo = NextDenpyoNo(aaa, dept, headPM1);
}

void JournalTest::existingVoucher(int sno)
{
    // DenpyoFlg is 0 here and 1 in newVoucher; write passes it to the writer through st.
    st.DenpyoFlg = 0;
    st.DenpyoNo = sno;
    // These snapshots are taken when this is called, so a test must call it after storing the rows
    // it wants the writer to treat as loaded.
    voucher.asLoaded = storedVoucherLines(aaa, sno);  // as the screen loaded it
    voucher.deletionsAtLoad = voucherDeletions(aaa, sno);
}

WriteResult JournalTest::write(std::vector<TDenpyou3> lines, const QString& day, const QString& month,
                               const QString& year)
{
    // Reset so that nothing from an earlier write carries over; tests read lastInput back after
    // the call.
    lastInput = VoucherInput{};
    lastInput.year = year;
    lastInput.month = month;
    lastInput.day = day;
    lastInput.grid = std::move(lines);
    lastInput.seiri = seiri;
    lastInput.mikessai = mikessai;
    // The writer works on the fixture's database, shared state and voucher state, and the tests
    // check st and voucher after it returns.
    VoucherWriter w(aaa, st, voucher);
    const WriteResult r = w.write(lastInput);
    // Sending the text to the scripted prompt lets tests compare it through prompt->texts().
    pel::ui::tell(r.shown());  // as the entry screen shows it
    return r;
}

}  // namespace journaltest
