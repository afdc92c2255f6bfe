#include "KeyboardFixture.h"
#include "common/widgets/Modal.h"

#include "common/widgets/KeyNames.h"

#include "app/Screens.h"
#include "common/TempDir.h"
#include "controls/TLibGrid.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "platform/db/Database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

namespace keyboardtest {

using namespace pel;

namespace {

QWidget* cursor()
{
    // An open list or calendar takes the keys, as the window system gives them to it.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* w = QApplication::focusWidget();
    if (!w) w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// A window the clerk types into has the keyboard.
void activate(QWidget* w)
{
    // Over a shown main window the platform leaves the activation where it was: given here.
    QApplication::setActiveWindow(w);
    (void)peltest::waitActive(w);
}

QString plain(QString s)
{
    s.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('&'));
    return s;
}

}  // namespace

void keys(const QString& script)
{
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (auto it = peltest::namedKeys().find(word); it != peltest::namedKeys().end()) {
            if (QWidget* w = cursor()) QTest::keyClick(w, it->key, it->mods);
            continue;
        }
        for (QChar c : word)
            if (QWidget* w = cursor()) QTest::keyClick(w, c.toLatin1());
    }
}

bool tabTo(QWidget* target, bool back, int most)
{
    if (!target) return false;
    for (int i = 0; i < most && !target->hasFocus(); ++i) keys(back ? QStringLiteral("BackTab") : QStringLiteral("Tab"));
    return target->hasFocus();
}

QStringList tabbedButtons(int most, bool back)
{
    QStringList met;
    for (int i = 0; i < most; ++i) {
        keys(back ? QStringLiteral("BackTab") : QStringLiteral("Tab"));
        if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); b && !met.contains(plain(b->text())))
            met << plain(b->text());
    }
    return met;
}

QString cursorAt()
{
    QWidget* w = QApplication::focusWidget();
    if (!w) return QStringLiteral("nothing");
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + plain(b->text());
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

controls::TLibGrid* gridWithCursor()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* g = qobject_cast<controls::TLibGrid*>(w)) return g;
    return nullptr;
}

bool downTo(controls::TLibGrid* g, const QString& code)
{
    for (int i = 0; i < 400 && g->cellText(g->currentIndex().row(), 0) != code; ++i)
        keys(QStringLiteral("Down"));
    return g->cellText(g->currentIndex().row(), 0) == code;
}

bool rightTo(controls::TLibGrid* g, const QString& field)
{
    const int to = g->columnOfField(field);
    for (int i = 0; i < 20 && g->currentIndex().column() != to; ++i)
        keys(g->shownColumns().indexOf(g->currentIndex().column()) < g->shownColumns().indexOf(to) ? QStringLiteral("Right")
                                                                                                   : QStringLiteral("Left"));
    return g->currentIndex().column() == to;
}

namespace {
// Windows that onWindow waits for: the case's closer leaves windows open meanwhile.
int awaited = 0;
// Windows an onWindow act is driving.
QList<QWidget*> acting;
}  // namespace

namespace {
// Runs act on the next active modal window `matches` takes, named `what` when it never comes.
void onWindowWhere(std::function<bool(QWidget*)> matches, const QString& what, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QElapsedTimer since;
    since.start();
    ++awaited;
    peltest::detail::waitArmed();
    QObject::connect(timer, &QTimer::timeout, [timer, act, matches, what, since] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && matches(w)) {
            timer->stop();
            timer->deleteLater();
            --awaited;
            peltest::detail::waitEnded();
            // Waiting for its activation lets the case's closer run, which must leave the window
            // the act is about to drive alone (the windows the act opens in turn it closes).
            acting.append(w);
            activate(w);
            act(w);
            acting.removeAll(w);
            return;
        }
        if (since.elapsed() < peltest::kWaitMs) return;
        timer->stop();
        timer->deleteLater();
        --awaited;
        peltest::detail::waitEnded();
        peltest::detail::modalMissed(what, peltest::kWaitMs);
    });
    timer->start();
}
}  // namespace

void onWindow(const QString& className, std::function<void(QWidget*)> act)
{
    onWindowWhere([className](QWidget* w) { return QString::fromLatin1(w->metaObject()->className()).endsWith(className); },
                  className, std::move(act));
}

void onWindowOver(QWidget* host, std::function<void(QWidget*)> act)
{
    QPointer<QWidget> under(host);
    onWindowWhere([under](QWidget* w) { return w != under.data() && !qobject_cast<QProgressDialog*>(w); },
                  QStringLiteral("a window over ") + windowClass(host), std::move(act));
}

QString windowClass(const QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1) : QStringLiteral("nothing");
}

bool waitForCursor(QWidget* window)
{
    return peltest::waitUntil(
        [window] {
            QWidget* f = QApplication::focusWidget();
            return f && f->window() == window;
        });
}

QString selection(QWidget* field)
{
    auto* line = qobject_cast<QLineEdit*>(field);
    if (!line && field) line = field->findChild<QLineEdit*>();
    if (!line) return QStringLiteral("no field");
    const bool whole = !line->text().isEmpty() && line->selectedText() == line->text();
    return line->text() + (whole ? QStringLiteral(" selected") : QStringLiteral(" not selected"));
}

void KeyboardTest::SetUp()
{
    ASSERT_TRUE(peltest::copyFixture(QStringLiteral("entry_session"), prog.dir));
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2026/'"));
    today = std::make_unique<startup_test::TodayIs>(QDate(2026, 6, 15));
    dm = std::make_unique<core::ScopedDM>(prog.dir);
    calc1_ = new engine::TCalc1(**dm);
    calc5_ = new engine::TCalc5(**dm);
    engine::installCalc1(calc1_);
    engine::installCalc5(calc5_);
    app::registerScreens();
    core::print::setPreviewRunner([this](const report::Document&, const QString&) { ++previews; });
    menu = startup_test::startMenu(**dm);
    menu->show();
    menu->activateWindow();
    ASSERT_TRUE(peltest::waitActive(menu.get()));
}

void KeyboardTest::TearDown()
{
    menu.reset();
    core::print::setPreviewRunner(nullptr);
    engine::installCalc1(nullptr);
    engine::installCalc5(nullptr);
    delete calc5_;
    delete calc1_;
}

void KeyboardTest::run(const KeyCase& c)
{
    SCOPED_TRACE(c.name);
    script->clear();
    later.clear();
    ASSERT_TRUE(menu->locateBumon(c.dept));
    QString result = QStringLiteral("(screen never opened)");
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (awaited > 0) return;
        if (QWidget* w = peltest::clerkWindow(); w && !acting.contains(w)) w->close();
    });
    // The screen is found as the modal window the command opens.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = peltest::clerkWindow();
        if (!w) return;
        timer.stop();
        QPointer<QWidget> opened(w);
        activate(w);
        result = c.drive(w);
        if (opened && opened->isVisible()) {
            // Leaving the screen drops what the case typed: いいえ to the question a screen asks
            // before typed work is dropped, which is no part of what the case shows.
            const auto seen = script->shown.size();
            script->answer(ui::Answer::No);
            opened->close();
            while (script->shown.size() > seen) script->shown.removeLast();
        }
        // What the command opens after its first window (a report after its period) is closed.
        closer.start();
    });
    timer.start();
    // A screen no menu command opens first opens by its registered name, as the screen before it
    // opens it: a schedule behind the statements, or the trial balance, on the department of the
    // case after the year's period was run, as 決算書 and 試算表 run it; any other (one the menu
    // reaches only through a notice) as it is.
    const QString command = QString::fromLatin1(c.command);
    static const QStringList behindTheStatements{QStringLiteral("Tzaisan"), QStringLiteral("Tkoteimeisai"),
                                                 QStringLiteral("Tkariiremeisai"), QStringLiteral("Tshisanhyou1")};
    if (pel::core::findMenuCommand(command)) {
        menu->runCommand(command);
    } else if (!behindTheStatements.contains(command)) {
        pel::core::ScreenRegistry::open(command, menu.get());
    } else {
        ASSERT_TRUE(pel::core::BumonChk(**dm, c.dept, false, menu.get()));
        engine::PeriodRequest year;
        year.from = (*dm)->period().K.isValid() ? (*dm)->period().K : QDate(2026, 4, 1);
        year.to = year.from.addYears(1).addDays(-1);
        engine::runPeriod(**dm, *calc1_, *calc5_, year);
        script->clear();
        pel::core::ScreenRegistry::open(command, menu.get());
    }
    timer.stop();
    closer.stop();
    if (!later.isEmpty()) result += QStringLiteral(" then: ") + later;
    if (!script->texts().isEmpty()) result += QStringLiteral(" boxes:") + script->texts().join(QLatin1Char('/'));
    EXPECT_EQ(result.toStdString(), c.expected.toStdString());
}

QString KeyboardTest::stored(const QString& sql, bool work) { return rowsText(work ? (*dm)->WWW() : (*dm)->AAA(), sql); }

QString KeyboardTest::storedWork(const QString& sql) { return rowsText((*dm)->WWW(), sql); }

QString KeyboardTest::rowsText(db::Database& db, const QString& sql)
{
    QStringList out;
    QList<QVariantList> rows;
    try {
        rows = db.rows(sql);
    } catch (const db::DbError& e) {
        // A schedule's table is made by the clerk's first write, not by the opening.
        if (e.message().contains(QStringLiteral("no such table"))) return QStringLiteral("(no table)");
        throw;
    }
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QStringLiteral(", "));
}

}  // namespace keyboardtest
