// Opening a screen and closing it with nothing typed leaves the year's file byte for byte as it
// was: every screen of the registry opened on the session year of tests/fixtures/entry_session
// (a period asked first run with 実行, every question answered いいえ / キャンセル), closed as it
// showed, the file's bytes compared around each. A fill a screen needs is made in memory or by the
// clerk's first command that writes, never by the opening.
#include "KeyboardFixture.h"

#include "common/FileBytes.h"
#include "common/widgets/Modal.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/ui/TPeriodDialog.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace pel;
using namespace keyboardtest;

namespace {

// Closes every window that shows while it lives, as a clerk who only looks: a period dialog runs
// its period first (実行), as the screens behind one are reached.
class Looker {
public:
    Looker()
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = peltest::clerkWindow();
            if (!w || busy_) return;
            busy_ = true;
            QPointer<QWidget> alive(w);
            if (auto* period = qobject_cast<engine::TPeriodDialog*>(w)) {
                period->BitBtn1->click();
            } else {
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                if (alive && alive->isVisible()) alive->close();
                // One that will not close (a question answered キャンセル) is hidden, which ends its loop.
                if (alive && alive->isVisible()) alive->hide();
            }
            busy_ = false;
        });
        timer_.start();
    }

private:
    QTimer timer_;
    bool busy_ = false;
};

}  // namespace

TEST_F(KeyboardTest, OpeningAndClosingAScreenWritesNothing)
{
    const QString file = (*dm)->AAA().filePath();
    // The repair run (TReIndex) is no screen: it replaces the year's files behind the menu's question.
    QStringList screens = core::ScreenRegistry::names();
    screens.removeAll(QStringLiteral("TReIndex"));
    // The breakdown is made for a total department; everything else for an input one.
    const QStringList forATotal = {QStringLiteral("BtnUtiwake"), QStringLiteral("Tbumonbetu"), QStringLiteral("kikan3C")};
    // Screens that show the figures of a period open after its dialog, as their commands open them.
    const QHash<QString, QString> periodFirst{{QStringLiteral("Tkariiremeisai"), QStringLiteral("kikan")},
                                              {QStringLiteral("Tkihonmeisai"), QStringLiteral("kikan")},
                                              {QStringLiteral("Ttukibetu"), QStringLiteral("kikanD")},
                                              {QStringLiteral("Tbumonbetu"), QStringLiteral("kikan3C")}};
    QStringList wrote;
    for (const QString& name : screens) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(menu->locateBumon(forATotal.contains(name) ? 1 : 2));
        const QByteArray before = peltest::bytesOf(file);
        {
            Looker looker;
            if (!periodFirst.contains(name) || core::ScreenRegistry::open(periodFirst.value(name), menu.get()) == 1)
                core::ScreenRegistry::open(name, menu.get());
        }
        if (peltest::bytesOf(file) != before) wrote << name;
    }
    // Screens that still write the year when they open, each a fault still to be mended (the list
    // is exact: a screen that stops writing is taken off it, one that starts fails the test).
    const QStringList stillWrite = {
        // 部門登録 puts department 0's flags back as it keeps them (F11 of 0, which 合計処理
        // sets, cleared).
        QStringLiteral("TBumonM"),
        // 勘定科目設定 and its funds chart renumber or refill rows of Mkamoku2 and kamoku3.
        QStringLiteral("Tkamoku"), QStringLiteral("Tkamoku_Pelm"),
        // The annexes make their table when it is missing (kariiremeisai, koteimeisai) and store
        // the year-end balances beside the clerk's notes (zaisan).
        QStringLiteral("Tkariiremeisai"), QStringLiteral("Tkoteimeisai"), QStringLiteral("Tzaisan")};
    EXPECT_EQ(wrote, stillWrite) << "written on opening: " << wrote.join(QLatin1Char(' ')).toStdString();
}
