/*
 * Builds the entry screen's test world and the second clerk. SetUp fixes today's date and fills
 * three folders in a temporary directory: the data folder gets the schema, the fixture chart and
 * two extra accounts; the work folder gets copies of the chart and sub-accounts plus two
 * dictionary entries; the program folder gets HeadM and Regist. open builds a TInput3 over those
 * databases and the shared state, and the key helpers send into focus(), which first waits for the
 * screen to become active again after a modal. OtherClerk owns its own database, shared state and
 * voucher state and writes through VoucherWriter, meant to run in a child forked by
 * inAnotherProcess. TearDown destroys the screen before it clears the fixed date.
 */
#include "EntryFixture.h"
#include "common/widgets/Modal.h"

#include "controls/TLibGrid.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "core/startup/Today.h"
#include "journal/VoucherWrite.h"
#include "journal/tools/Renumbering.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pel;
using namespace pel::journal;

namespace entrytest {

// Forks; the parent polls the child every 10 ms until kWaitMs has passed. It returns the child's
// exit code, or -1 when fork fails, the child dies from a signal, or it is killed at the deadline.
int inAnotherProcess(const std::function<int()>& fn)
{
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Stays 1 when fn throws, because the exception is swallowed before exit.
        int rc = 1;
        try {
            rc = fn();
        } catch (...) {
        }
        // _exit skips atexit handlers and static destructors, so the child does not run the
        // cleanup of the test runner and Qt objects it inherited.
        _exit(rc);
    }
    int status = 0;
    const QDeadlineTimer deadline(peltest::kWaitMs);
    // With WNOHANG, waitpid returns 0 while the child is still running.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child, so no zombie is left behind.
            waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(10);
    }
    // WEXITSTATUS keeps only the low 8 bits, so the child's code should stay within 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Opens the data folder in this object, which is why it has to be constructed inside the child;
// HeadPM1 1 gives per-department numbering, and dept sets both the department number and its code,
// so 3 becomes "3".
OtherClerk::OtherClerk(const QString& dataFolder, int dept)
{
    data_.open(dataFolder);
    st_.KisyuDate = QDate(2024, 4, 1);
    st_.HeadPM1 = 1;
    st_.MaxGyou = 20;
    v_.DenpyoBumonNo = dept;
    v_.DenpyoBumonCode = QString::number(dept);
}

bool OtherClerk::write(const QDate& day, std::vector<TDenpyou3> lines)
{
    VoucherInput in;
    // The date parts are passed without zero padding, so 2024-05-07 becomes "2024", "5" and "7".
    in.year = QString::number(day.year());
    in.month = QString::number(day.month());
    in.day = QString::number(day.day());
    in.grid = std::move(lines);
    // Pads with blank lines or cuts to MaxGyou, and then every line's Sub_No is reset to its
    // position, from 1 to 20, whatever the lines carried.
    in.grid.resize(size_t(st_.MaxGyou));
    for (int k = 0; k < st_.MaxGyou; ++k) in.grid[size_t(k)].SuB_No = k + 1;
    return VoucherWriter(data_, st_, v_).write(in).written();
}

bool OtherClerk::correct(int sno, const std::function<void(std::vector<TDenpyou3>&)>& edit)
{
    const std::optional<LoadedVoucher> loaded = loadVoucher(data_, data_, sno);
    // A voucher that cannot be loaded is reported as not done.
    if (!loaded) return false;
    // DenpyoFlg 0 with DenpyoNo marks a correction of an existing voucher, where add uses 1 for a
    // new one.
    st_.DenpyoFlg = 0;
    st_.DenpyoNo = sno;
    // The loaded lines and deletions are recorded, so the writer is given the voucher as it stood
    // when it was loaded.
    v_.asLoaded = loaded->stored;
    v_.deletionsAtLoad = loaded->deletions;
    std::vector<TDenpyou3> lines = loaded->lines;
    edit(lines);
    const QDate day = lines.front().hizuke;  // line 1's date, as edit left it, is the voucher's
    return write(day, std::move(lines));
}

bool OtherClerk::remove(int sno)
{
    st_.DenpyoFlg = 0;
    st_.DenpyoNo = sno;
    // The same state as correct sets up, but read directly from the stored lines instead of
    // through loadVoucher.
    v_.asLoaded = storedVoucherLines(data_, sno);
    v_.deletionsAtLoad = voucherDeletions(data_, sno);
    return bool(VoucherWriter(data_, st_, v_).remove());
}

bool OtherClerk::add(const QDate& day, const QString& lcode, const QString& rcode, const QString& amount, const QString& t1)
{
    st_.DenpyoFlg = 1;
    // Takes the next number of this clerk's department in per-department numbering.
    st_.DenpyoNo = NextDenpyoNo(data_, v_.DenpyoBumonNo, st_.HeadPM1);
    TDenpyou3 l;
    l.LCode = lcode;
    l.RCode = rcode;
    // One balanced line: the same amount on both sides, tagged with this clerk's department code.
    l.Lkingaku = l.Rkingaku = amount;
    l.tekiyou1 = t1;
    l.flgT = v_.DenpyoBumonCode;
    return write(day, {l});
}

bool OtherClerk::lockYear()
{
    // The lock date is the last day of the year that starts on 2024-04-01; only a Locked result
    // counts as done.
    return core::writeLock(data_, QDate(2025, 3, 31)) == core::LockResult::Locked;
}

bool OtherClerk::lockYearBesideAStrayRow()
{
    if (!lockYear()) return false;
    // Adds a second LockF row with key 1 after the lock row is written.
    data_.exec("INSERT INTO LockF (Fkey, Fdate) VALUES (1, '2026-01-01')");
    return true;
}

bool OtherClerk::leaveLockUnreadable()
{
    db::Database past;
    // A second connection opened with pastDataLock and create false, so it only opens the existing
    // folder.
    past.open(data_.folder(), db::OpenOptions{.create = false, .pastDataLock = true});
    // The table is dropped and rebuilt inside one immediate transaction, so the data folder never
    // shows it half rewritten.
    past.exec("BEGIN IMMEDIATE; DROP TABLE IF EXISTS LockF; CREATE TABLE LockF (Fdate DATE); "
              "INSERT INTO LockF VALUES ('2025-03-31'); COMMIT");
    return true;
}

bool OtherClerk::alter(const QString& sql)
{
    // Done only when exec returns a positive count, so an UPDATE that matches no row reports
    // false.
    return data_.exec(sql) > 0;
}

bool OtherClerk::renumber()
{
    renumberVouchers(data_, 1);
    return true;
}

QString fieldName(DenpyoGrid::Field f)
{
    static const char* names[] = {"No", "LCode", "LKamoku", "LHCode", "LHKamoku", "LAmt", "LTax", "LCap",
                                  "RCode", "RKamoku", "RHCode", "RHKamoku", "RAmt", "RTax", "RCap",
                                  "T1", "T2", "Kisai", "KisaiName", "Dept", "DeptName"};
    // Indexed by the Field value, so the array has to keep Field's declaration order; these names
    // are what at() prints, such as "2:LAmt".
    return QString::fromLatin1(names[f]);
}

void EntryTest::SetUp()
{
    // The screens propose today's date and the cash book shows the 60 days up to it: a day of its
    // own, so that what the tests see does not move with the calendar.
    pel::core::setToday(QDate(2026, 6, 15));
    // The sub folder is created, then MakeTableA lays down the data schema in it.
    aaa.open(tmp.sub("data", true));
    schema::TMakeTable::MakeTableA(aaa);
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/chart.sql"));
    // ASSERT in SetUp stops the test when the chart file cannot be read.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    {
        // The chart script and the two extra accounts are written in one transaction.
        db::Transaction tx(aaa);
        aaa.exec(QString::fromUtf8(f.readAll()));
        // A heading-like account of the payments statement that cannot be posted (FlgB 2, FlgH 25)
        // and one beyond that range that can.
        aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgH, FlgD) VALUES "
                                "('61100', '資金収入調整', 0, 2, 25, 0), ('61200', '前期末未払金', 0, 2, 80, 0)"));
        tx.commit();
    }

    www.open(tmp.sub("WKData", true));
    {
        db::Transaction tx(www);
        for (const char* t : {"kamoku", "hojokamoku", "TEKIYOU", "WKTBL0", "WKTBL1", "DMemH", "DMem"})
            www.createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
        // The work copy carries the same flags as the data chart, so account checks made against
        // it give the same results.
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT code, 科目名, FlgA, FlgB, FlgD, FlgF, FlgH FROM kamoku")))
            www.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgD, FlgF, FlgH) VALUES (?,?,?,?,?,?,?)"),
                     db::Params(r));
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, 補助科目名 FROM hojokamoku")))
            www.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, 補助科目名) VALUES (?,?,?)"), db::Params(r));
        // Two dictionary entries for the pair 52100/11100.
        www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名, BMNFlg) VALUES "
                                "('52100', '11100', 1, 'コピー用紙', 2), ('52100', '11100', 2, '文具', 2)"));
        tx.commit();
    }
    hm.open(tmp.sub("prog", true));
    for (const char* t : {"HeadM", "Regist"}) hm.createTable(schema::table(schema::Folder::Program, QString::fromLatin1(t)));
    // One HeadM row with PM15 0, which the screens read.
    hm.exec(QStringLiteral("INSERT INTO HeadM (PM15) VALUES (0)"));

    st.KisyuDate = QDate(2024, 4, 1);
    st.MaxGyou = 20;
    st.SyohizeiMode = 0;
    st.TaxCodeName[0] = QStringLiteral("非課税");
    st.TaxCodeName[1] = QStringLiteral("課税");
    // The trailing slash makes the path usable as a prefix for file names.
    st.DataPathName = tmp.sub("data") + QLatin1Char('/');
}

void EntryTest::TearDown()
{
    // The screen is destroyed while the fixed date is still set.
    close();
    pel::core::setToday({});
}

TInput3& EntryTest::open(int headPM1, int dept)
{
    st.HeadPM1 = headPM1;
    st.CurBumonNo = dept;
    st.CurBumonCode = QString::number(dept);
    // Replaces any earlier screen, which is destroyed here.
    screen = std::make_unique<TInput3>(aaa, www, hm, st);
    screen->show();
    screen->activateWindow();
    // EXPECT rather than ASSERT, so the screen is still returned when activation times out.
    EXPECT_TRUE(peltest::waitActive(screen.get()));
    return *screen;
}

void EntryTest::close()
{
    // No-op when no screen is open, so TearDown can call it after a test has already closed it.
    if (!screen) return;
    screen->hide();
    screen.reset();
}

void EntryTest::store(int sno, const QString& date, const QStringList& lines)
{
    db::Transaction tx(aaa);
    int k = 0;
    for (const QString& line : lines) {
        const QStringList c = line.split(QLatin1Char('|'));
        // A field that is missing or empty becomes NULL.
        auto v = [&](int i) { return i < c.size() && !c[i].isEmpty() ? QVariant(c[i]) : QVariant(); };
        aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, LHcode, Lkingaku, Rcode, RHcode, "
                                "Rkingaku, tekiyou1, FlgT) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                 {sno, c.size() > 8 ? c[8].toInt() : ++k, date, v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7)});
    }
    tx.commit();
}

QStringList EntryTest::rows(db::Database& db, const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const QVariantList& r : db.rows(sql, params)) {
        QStringList cells;
        for (const QVariant& v : r) {
            // NULL prints as "-", and doubles print with no decimals, so 1500.0 gives "1500".
            if (v.isNull()) cells << QStringLiteral("-");
            else if (v.typeId() == QMetaType::Double) cells << QString::number(v.toDouble(), 'f', 0);
            else cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QWidget* EntryTest::focus() const
{
    // A picker or a message box that just closed: the screen gets the activation back first.
    if (screen && !screen->isActiveWindow()) {
        EXPECT_TRUE(peltest::waitActive(screen.get()));
    }
    // Can be null when no widget has the focus.
    return QApplication::focusWidget();
}

void EntryTest::type(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            // keyClick sends a press and a release carrying the Latin-1 character.
            QTest::keyClick(focus(), ch.toLatin1());
            continue;
        }
        // Typed through an input method: a key event carrying the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focus(), &press);
    }
}

void EntryTest::key(int k)
{
    QTest::keyClick(focus(), Qt::Key(k));
}

void EntryTest::cell(controls::TLibGrid* g, int sno, int sub, const QString& field)
{
    // locate finds the row by SNo and Sub_No; when there is no dataset or no such row the ASSERT
    // returns from cell and leaves the cursor where it was.
    ASSERT_TRUE(g->dataset() && g->dataset()->locate("SNo;Sub_No", {sno, sub}));
    g->setSelectedColumn(g->columnOfField(field));
    g->setFocus();
    // Lets the focus change be handled before the caller sends keys.
    QApplication::processEvents();
}

QString EntryTest::at() const
{
    // Called for its wait, so a screen that is regaining the activation reports its real focus.
    focus();
    const auto [line, f] = screen->grid()->focused();
    if (line == 0) {
        QWidget* w = QApplication::focusWidget();
        if (w == screen->dayField()) return QStringLiteral("day");
        if (w == screen->monthField()) return QStringLiteral("month");
        if (w == screen->yearField()) return QStringLiteral("year");
        return QStringLiteral("?");
    }
    return QString::number(line) + QLatin1Char(':') + fieldName(f);
}

}  // namespace entrytest
