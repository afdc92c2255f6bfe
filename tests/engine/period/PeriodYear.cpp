/*
 * Builds the period-dialog fixture on top of the engine year and adds helpers that read the work
 * head, the kamoku rows and the Regist slots, and that type dates into a dialog's six spin boxes.
 * SetUp creates the head tables, installs a fresh TCalc5 in place of the current one, starts a
 * scripted prompt and registers the period screens. TearDown undoes these steps in reverse order:
 * it releases the dialogs, removes the four screen names, drops the script, puts the previous
 * TCalc5 back and only then hands over to the base class. inAnotherProgram forks a child process
 * that opens its own data manager on the same temporary folder, using a copy of the shared state.
 */
#include "PeriodYear.h"

#include "core/schema/MakeTable.h"
#include "engine/ui/PeriodScreens.h"
#include "engine/ui/TPeriodDialog.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"

#include <QSpinBox>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace enginetest {

void PeriodYear::SetUp()
{
    EngineYear::SetUp();
    // Creates the head-side tables in HM, which is where regist() and the dialogs' saved choices
    // read and write Regist.
    pel::schema::TMakeTable::MakeHeadM((*dm)->HM());
    calc5_ = std::make_unique<pel::engine::TCalc5>(**dm);
    // installCalc5 returns the TCalc5 it replaces, and TearDown needs that pointer to restore it.
    previousCalc5_ = pel::engine::installCalc5(calc5_.get());
    script = std::make_unique<pel::ui::ScopedScript>();
    pel::engine::registerPeriodScreens();
}

void PeriodYear::TearDown()
{
    // The steps run in the reverse of SetUp, so the dialogs and screen names are gone before the
    // script and the TCalc5 they were created under.
    pel::engine::releasePeriodDialogs();
    for (const char* n : {"kikan", "kikan1B", "kikan3C", "kikanD"})
        pel::core::ScreenRegistry::remove(QString::fromLatin1(n));
    script.reset();
    pel::engine::installCalc5(previousCalc5_);
    EngineYear::TearDown();
}

void typeParts(pel::engine::TPeriodDialog* d, const QList<int>& parts)
{
    QSpinBox* boxes[] = {d->SpinEdit1, d->SpinEdit2, d->SpinEdit3, d->SpinEdit4, d->SpinEdit5, d->SpinEdit6};
    // For each box, selecting all first makes the typed digits replace the old value instead of
    // being appended, and Enter commits the value. parts must hold at least six entries.
    for (int i = 0; i < 6; ++i) {
        boxes[i]->setFocus();
        boxes[i]->selectAll();
        QTest::keyClicks(boxes[i], QString::number(parts[i]));
        QTest::keyClick(boxes[i], Qt::Key_Return);
    }
}

void typePeriod(pel::engine::TPeriodDialog* d, const QDate& from, const QDate& to)
{
    typeParts(d, {from.year(), from.month(), from.day(), to.year(), to.month(), to.day()});
}

QPair<QDate, QDate> PeriodYear::workPeriod()
{
    const QList<QVariantList> r = www().rows(QStringLiteral("SELECT 自期日, 至期日 FROM head LIMIT 1"));
    // An empty head yields a pair of null QDates.
    if (r.isEmpty()) return {};
    return {QDate::fromString(r[0][0].toString(), Qt::ISODate), QDate::fromString(r[0][1].toString(), Qt::ISODate)};
}

QString PeriodYear::kamokuValue(const QString& code, const QString& column)
{
    const QList<QStringList> rows = tableRows(www(), QStringLiteral("kamoku"), {QStringLiteral("code"), column},
                                              QStringLiteral("code"));
    for (const QStringList& r : rows)
        if (r[0] == code) return r[1];
    // This sentinel tells a missing code apart from a row whose value is the empty string.
    return QStringLiteral("<no row>");
}

QVariant PeriodYear::regist(int id, const QString& slot)
{
    // The slot name is pasted into the SQL text, and only the ID is bound.
    return (*dm)->HM().scalar(QStringLiteral("SELECT %1 FROM Regist WHERE ID = ?").arg(slot), {id});
}

void PeriodYear::setWorkPeriod(const QDate& from, const QDate& to)
{
    pel::core::setWorkPeriod(**dm, from, to);
}

int PeriodYear::inAnotherProgram(const QString& dataFolder, const std::function<int(pel::core::TDM&)>& fn)
{
    pel::core::SharedState state = st();
    state.DataPathName = dataFolder;
    const pid_t pid = fork();
    // Child side: rc stays 1 if fn is never reached. Any exception, including one from opening the
    // data folder, gives 3. _exit ends the child without running atexit handlers.
    if (pid == 0) {
        int rc = 1;
        try {
            pel::core::ScopedDM other(tmp.path());
            other->state() = state;
            other->DataPath();
            rc = fn(*other);
        } catch (...) {
            rc = 3;
        }
        _exit(rc);
    }
    // The loop polls 600 times at 100 ms, so it waits about a minute. A child that did not exit
    // normally, for example one killed by a signal, reports -1.
    for (int i = 0; i < 600; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // On timeout the child is killed and then reaped, so no zombie process is left.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace enginetest
