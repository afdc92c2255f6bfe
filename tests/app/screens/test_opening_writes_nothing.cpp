// Opening a screen and closing it with nothing typed leaves the year's file byte for byte as it
// was: every screen of the registry opened on the session year of tests/fixtures/entry_session
// (a period asked first and a total's member choice run with 実行, every question answered
// いいえ / キャンセル), closed as it showed, the file's bytes compared around each. A fill a screen needs is made in memory or by the
// clerk's first command that writes, never by the opening.
#include "KeyboardFixture.h"

#include "common/FileBytes.h"
#include "common/widgets/Modal.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "engine/ui/TPeriodDialog.h"
#include "migration/ui/Tkurikoshi.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace pel;
using namespace keyboardtest;

namespace {

// Closes every window that shows while it lives, as a clerk who only looks: a period dialog runs
// its period first (実行), and a total's member choice (合計処理) runs as it opened (実行), as the
// screens behind them are reached.
class Looker {
public:
    // `parent`, when given, is the class of a window from which the clerk opens a sub-screen
    // (`openSub`, run once, on its first showing) before closing it.
    explicit Looker(const char* parent = nullptr, std::function<void(QWidget*)> openSub = {})
        : parent_(parent), openSub_(std::move(openSub))
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = peltest::clerkWindow();
            if (!w || busy_) return;
            if (parent_ && !subOpened_ && QByteArray(w->metaObject()->className()).endsWith(parent_)) {
                // Opened from the event loop, not from here: the sub-screen's own loop then runs
                // this timer, which closes it.
                subOpened_ = true;
                QPointer<QWidget> alive(w);
                QTimer::singleShot(0, w, [this, alive] {
                    if (alive) openSub_(alive);
                    subRan_ = true;
                });
                return;
            }
            if (parent_ && subOpened_ && !subRan_) {
                // The parent stays until its sub-screen has been shown and closed.
                if (QByteArray(w->metaObject()->className()).endsWith(parent_)) return;
            }
            busy_ = true;
            QPointer<QWidget> alive(w);
            if (auto* period = qobject_cast<engine::TPeriodDialog*>(w)) {
                period->BitBtn1->click();
            } else if (auto* total = qobject_cast<core::Theigou*>(w)) {
                totalRun_ = true;
                total->BtnJikkou->click();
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

    bool subRan() const { return subRan_; }
    bool totalRun() const { return totalRun_; }

private:
    QTimer timer_;
    bool busy_ = false;
    const char* parent_ = nullptr;
    std::function<void(QWidget*)> openSub_;
    bool subOpened_ = false;
    bool subRan_ = false;
    bool totalRun_ = false;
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
    EXPECT_EQ(wrote, QStringList()) << "written on opening: " << wrote.join(QLatin1Char(' ')).toStdString();
}

// The same for the screens a clerk opens from inside another, on a year as a clerk may leave it
// (balances never typed are empty, no print options kept, department 0's mark as a command of the
// departments leaves it): opened and closed with nothing typed (a total's member choice run as it
// opened), the parent then closed, the year's file keeps its bytes.
TEST_F(KeyboardTest, OpeningAndClosingASubScreenWritesNothing)
{
    db::Database& aaa = (*dm)->AAA();
    const QString file = aaa.filePath();
    const struct {
        const char* name;
        const char* screen;  // a registered screen, or a menu command run on the department `dept`
        int dept;
        const char* parent;  // the class of the window the sub-screen is opened from (none: the
                             // menu command's member choice is what is run)
        const char* year;    // the year as the clerk left it, made before the opening
        std::function<void(QWidget*)> openSub;
    } cases[] = {
        {"繰越金設定 and its 補助科目繰越金設定, no balance ever typed", "Tkurikoshi", 2, "Tkurikoshi",
         "UPDATE Mkamoku SET 期首繰越 = NULL WHERE FlgB = 1; UPDATE Mhojokamoku SET 期首繰越 = NULL",
         [](QWidget* w) {
             auto* k = qobject_cast<migration::Tkurikoshi*>(w);
             ASSERT_TRUE(k);
             ASSERT_TRUE(k->AMkamokuTB.locate(QStringLiteral("FlgD"), {1}));
             k->Button3Click();
         }},
        {"振替仕訳入力 and its 調書作成, no options kept", "TInput3", 2, "TInput3", "DELETE FROM Regist2",
         [](QWidget* w) {
             for (QPushButton* b : w->findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("調　書")) {
                     b->click();
                     return;
                 }
             ADD_FAILURE() << "no 調書 button";
         }},
        {"合計処理 on the corporation total, its members as stored, then 試算表", "BtnShisan", 0, nullptr,
         "UPDATE BUMON SET F11 = NULL WHERE code = 0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec(QString::fromUtf8(c.year));
        ASSERT_TRUE(menu->locateBumon(c.dept));
        const QByteArray before = peltest::bytesOf(file);
        bool ran = false;
        {
            Looker looker(c.parent, c.openSub);
            const QString screen = QString::fromLatin1(c.screen);
            if (core::findMenuCommand(screen))
                menu->runCommand(screen);
            else
                core::ScreenRegistry::open(screen, menu.get());
            ran = c.parent ? looker.subRan() : looker.totalRun();
        }
        EXPECT_TRUE(ran);
        EXPECT_TRUE(peltest::bytesOf(file) == before) << "written";
    }
}
