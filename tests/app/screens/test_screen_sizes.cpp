// Every screen and dialog fits the smallest screen a school office has, 1280 × 1024 pixels: each
// command of the main menu is run on a year (the period dialogs answered with 実行), every screen of
// the registry is opened, and the dialogs that the screens' print buttons open are opened too.
// Each window is measured as it opens: what it asks for itself, and what its controls need.
#include "core/startup/StartupFixture.h"

#include "app/Screens.h"
#include "books/ui/Tshisanhyou1.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/ui/TPeriodDialog.h"
#include "common/TempDir.h"
#include "journal/ui/SearchTab.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/Tinput4.h"
#include "statements/ui/Tyosan.h"
#include "common/widgets/Modal.h"
#include "controls/TLibGrid.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace pel;
using namespace startup_test;

namespace {

// The screen less the window's frame and title bar and the task bar.
constexpr QSize kFits(1280 - 16, 1024 - 80);

struct Measured {
    QString name;     // class and caption
    QSize size;       // as the window opened
    QSize minimum;    // what its controls need
    bool maximised;
};

// A button that opens a print's dialog: 印刷 in its caption, or voucher entry's 調　書 (the slip
// settings of 調書作成).
bool isPrintButton(const QAbstractButton* b)
{
    QString t = b->text();
    t.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    return (t.contains(QStringLiteral("印刷")) || t == QStringLiteral("調書")) && b->isVisible() && b->isEnabled();
}

// Measures each modal window once as it becomes active, then drives it: a period dialog runs
// (実行), a screen the menu or registry opened has its print buttons pressed one after the other,
// and every window is closed at the end.
class Watch {
public:
    std::vector<Measured> seen;

    // The watch armed for a window that never came ends with the test.
    ~Watch() { delete timer_; }

    void arm()
    {
        auto* timer = new QTimer(qApp);
        timer_ = timer;
        timer->setInterval(2);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget* w = peltest::clerkWindow();
            if (!w || w->property("measured").toBool()) return;
            timer->stop();
            timer->deleteLater();
            w->setProperty("measured", true);
            ++depth_;
            seen.push_back({QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" 「") + w->windowTitle() +
                                QStringLiteral("」"),
                            w->size(), w->minimumSizeHint(), bool(w->windowState() & Qt::WindowMaximized)});
            arm();  // the next window, also one this one opens
            QPointer<QWidget> alive(w);
            drive(w);
            // A dialog kept for the next command (the period dialogs) is measured again then.
            if (alive) alive->setProperty("measured", false);
            --depth_;
        });
        timer->start();
    }

private:
    void drive(QWidget* w)
    {
        QPointer<QWidget> alive(w);
        if (auto* period = qobject_cast<engine::TPeriodDialog*>(w)) {
            period->BitBtn1->click();
        } else if (depth_ == 1) {
            std::vector<QPointer<QAbstractButton>> prints;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (isPrintButton(b)) prints.emplace_back(b);
            for (const auto& b : prints)
                if (alive && alive->isVisible() && b && isPrintButton(b)) b->click();
        }
        if (!alive || !alive->isVisible()) return;
        if (auto* d = qobject_cast<QDialog*>(alive.data())) d->reject();
        if (alive && alive->isVisible()) alive->close();
        // One that refuses to close (a question answered キャンセル) is hidden, which ends its loop.
        if (alive && alive->isVisible()) alive->hide();
    }

    int depth_ = 0;
    QPointer<QTimer> timer_;
};

}  // namespace

TEST(ScreenSizes, EveryScreenAndDialogFits1280x1024)
{
    MenuOnYear menu;
    engine::TCalc1 calc1(*menu.dm);
    engine::TCalc5 calc5(*menu.dm);
    engine::TCalc1* previous1 = engine::installCalc1(&calc1);
    engine::TCalc5* previous5 = engine::installCalc5(&calc5);
    app::registerScreens();
    core::print::setPreviewRunner([](const report::Document&, const QString&) {});
    ui::ScopedScript script;

    Watch watch;
    watch.arm();
    QStringList reached;  // commands and registry names that opened something
    // The breakdown is made for a total department; everything else for an input one.
    auto run = [&](const QString& name, const std::function<void()>& open) {
        const size_t before = watch.seen.size();
        const bool total = name == QLatin1String("BtnUtiwake") || name == QLatin1String("Tbumonbetu");
        ASSERT_TRUE(menu.w->locateBumon(total ? 0 : 1));
        open();
        if (watch.seen.size() > before) reached << name;
    };
    for (const core::MenuCommand& c : core::menuCommands())
        run(c.id, [&] { menu.w->runCommand(c.id); });
    // The repair run (TReIndex) is no screen: it replaces the year's files, behind a question the
    // menu asks first.
    QStringList screens = core::ScreenRegistry::names();
    screens.removeAll(QStringLiteral("TReIndex"));
    // Screens that show the figures of a period open after its dialog, as their commands open them.
    const QHash<QString, QString> periodFirst{{QStringLiteral("Tkariiremeisai"), QStringLiteral("kikan")},
                                              {QStringLiteral("Tkihonmeisai"), QStringLiteral("kikan")},
                                              {QStringLiteral("Ttukibetu"), QStringLiteral("kikanD")},
                                              {QStringLiteral("Tbumonbetu"), QStringLiteral("kikan3C")}};
    for (const QString& name : screens)
        run(name, [&] {
            if (periodFirst.contains(name) && core::ScreenRegistry::open(periodFirst.value(name), menu.w.get()) != 1)
                return;
            core::ScreenRegistry::open(name, menu.w.get());
        });

    watch.seen.push_back({QStringLiteral("Tmain"), menu.w->size(), menu.w->minimumSizeHint(), false});
    for (const Measured& m : watch.seen) {
        SCOPED_TRACE(m.name.toStdString());
        EXPECT_LE(m.minimum.width(), kFits.width());
        EXPECT_LE(m.minimum.height(), kFits.height());
        if (m.maximised) continue;
        EXPECT_LE(m.size.width(), kFits.width());
        EXPECT_LE(m.size.height(), kFits.height());
    }
    // Every registered screen opened (the voucher print dialog among the print buttons' dialogs).
    for (const QString& name : screens) EXPECT_TRUE(reached.contains(name)) << name.toStdString();
    EXPECT_TRUE(std::any_of(watch.seen.begin(), watch.seen.end(), [](const Measured& m) {
        return m.name.contains(QStringLiteral("TInput3Pform"));
    }));
    EXPECT_TRUE(std::any_of(watch.seen.begin(), watch.seen.end(), [](const Measured& m) {
        return m.name.contains(QStringLiteral("Tcyosyosettei"));
    }));

    if (HasFailure()) {
        QStringList all;
        for (const Measured& m : watch.seen)
            all << QStringLiteral("%1 %2x%3 (needs %4x%5)%6").arg(m.name).arg(m.size.width()).arg(m.size.height())
                       .arg(m.minimum.width()).arg(m.minimum.height()).arg(m.maximised ? QStringLiteral(" maximised") : QString());
        ADD_FAILURE() << "windows measured:\n" << all.join(QLatin1Char('\n')).toStdString();
    }

    core::print::setPreviewRunner(nullptr);
    engine::installCalc5(previous5);
    engine::installCalc1(previous1);
}

// Windows as they are after use: 振替仕訳入力 back on 仕訳入力 after a search over a year with
// vouchers (the session year of tests/fixtures/entry_session), a found line opened with a
// double click, keeps the size it had; the search notes and the entry commands once shared the
// top bar for a moment and widened the window past the screen for good.
TEST(ScreenSizes, VoucherEntryAfterASearchFits1280x1024)
{
    ProgramFolder prog;
    ASSERT_TRUE(peltest::copyFixture(QStringLiteral("entry_session"), prog.dir));
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2026/'"));
    core::ScopedDM dm(prog.dir);
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    app::registerScreens();
    ui::ScopedScript script;
    ASSERT_TRUE(w->locateBumon(2));
    QSize before, after, needs;
    int rows = -1, tab = -1;
    onModal<journal::TInput3>([&](journal::TInput3* s) {
        QApplication::processEvents();
        before = s->size();
        s->tabs()->setCurrentIndex(2);
        s->searchTab()->button(QStringLiteral("検索実行"))->click();
        auto* found = s->searchTab()->findChild<QAbstractItemView*>();
        rows = found->model()->rowCount();
        const QModelIndex first = found->model()->index(0, 3);
        found->setCurrentIndex(first);
        emit found->doubleClicked(first);
        QApplication::processEvents();
        tab = s->tabs()->currentIndex();
        after = s->size();
        needs = s->minimumSizeHint();
        s->close();
    });
    w->runCommand(QStringLiteral("BtnInput3"));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(tab, 0);
    // The window keeps its size; a screen smaller than the window's least size (the test
    // platform's) lets it grow to that least size and no further.
    EXPECT_LE(after.width(), std::max(before.width(), needs.width()));
    EXPECT_LE(after.height(), std::max(before.height(), needs.height()));
    EXPECT_LE(needs.width(), kFits.width());
    EXPECT_LE(needs.height(), kFits.height());
}

// Screens opened by the clerk's keys show a screenful of lines on the smallest office screen, and
// keep fitting it whichever tab is shown: the cash book's lines, the trial balance after its totals
// check on the session year of tests/fixtures/entry_session, and
// 予算設定 on its 次年度 tabs, whose extra command once widened the window past the screen.
TEST(ScreenSizes, ScreensShowAScreenfulAndFitOnEveryTab)
{
    ProgramFolder prog;
    ASSERT_TRUE(peltest::copyFixture(QStringLiteral("entry_session"), prog.dir));
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2026/'"));
    core::ScopedDM dm(prog.dir);
    engine::TCalc1 calc1(*dm);
    engine::TCalc5 calc5(*dm);
    engine::TCalc1* previous1 = engine::installCalc1(&calc1);
    engine::TCalc5* previous5 = engine::installCalc5(&calc5);
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    app::registerScreens();
    ui::ScopedScript script;
    ASSERT_TRUE(w->locateBumon(2));
    auto rowsInView = [](QTableView* g) {
        return g->viewport()->height() / std::max(1, g->verticalHeader()->defaultSectionSize());
    };
    QStringList seen;
    auto fits = [&](QWidget* d) {
        return d->width() <= kFits.width() && d->height() <= kFits.height() && d->minimumSizeHint().width() <= kFits.width() &&
               d->minimumSizeHint().height() <= kFits.height();
    };

    onModal<journal::Tinput4>([&](journal::Tinput4* d) {
        QApplication::processEvents();
        seen << QStringLiteral("現金・預金入力 %1, %2").arg(rowsInView(d->grid()) >= 20 ? "20 lines or more" : "fewer lines",
                                                             fits(d) ? "fits" : "too large");
        d->close();
    });
    w->runCommand(QStringLiteral("BtnInput4"));

    onModal<engine::TPeriodDialog>([](engine::TPeriodDialog* d) { d->BitBtn1->click(); });
    onModal<books::Tshisanhyou1>([&](books::Tshisanhyou1* d) {
        QApplication::processEvents();
        seen << QStringLiteral("試算表 %1, %2").arg(rowsInView(d->grid(0)) >= 20 ? "20 lines or more" : "fewer lines",
                                                    fits(d) ? "fits" : "too large");
        d->close();
    });
    w->runCommand(QStringLiteral("BtnShisan"));

    onModal<statements::Tyosan>([&](statements::Tyosan* d) {
        for (int tab = 0; tab < d->PageControl1->count(); ++tab) {
            d->PageControl1->setCurrentIndex(tab);
            QApplication::processEvents();
            seen << d->PageControl1->tabText(tab) + (fits(d) ? QStringLiteral(" fits") : QStringLiteral(" too large"));
        }
        d->close();
    });
    w->runCommand(QStringLiteral("BtnYosan"));

    EXPECT_EQ(seen.join(QLatin1Char('/')).toStdString(),
              "現金・預金入力 20 lines or more, fits/試算表 20 lines or more, fits/事業活動収支予算書 fits/資金収支予算書 fits/"
              "次年度事業活動収支予算書 fits/次年度資金収支予算書 fits");
    engine::installCalc5(previous5);
    engine::installCalc1(previous1);
}
