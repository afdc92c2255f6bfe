// One keyboard rule on every screen, checked by keys only on the session year: digits typed on a
// heading row change nothing, a value typed where the cursor arrives replaces the old one, Enter
// in a date moves on and presses a button only when the cursor is on it, every grid is left with
// Ctrl+Tab (and Tab from its end), and every command is reached by keys.
#include "KeyboardFixture.h"

#include "controls/FocusNav.h"
#include "controls/GridModel.h"
#include "controls/TLibGrid.h"
#include "core/startup/ui/U_main.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/LineListTab.h"
#include "journal/ui/TInput3.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace keyboardtest;
using namespace pel;
using F = journal::DenpyoGrid;

namespace {

controls::TLibGrid* gridWithCursor()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* g = qobject_cast<controls::TLibGrid*>(w)) return g;
    return nullptr;
}

// Down (or Up) until the grid's cursor stands on the row whose first column shows `code`.
bool downTo(controls::TLibGrid* g, const QString& code)
{
    for (int i = 0; i < 400 && g->cellText(g->currentIndex().row(), 0) != code; ++i)
        keys(QStringLiteral("Down"));
    return g->cellText(g->currentIndex().row(), 0) == code;
}

// Right until the grid's cursor stands in the column of `field`.
bool rightTo(controls::TLibGrid* g, const QString& field)
{
    for (int i = 0; i < 20 && g->currentIndex().column() != g->columnOfField(field); ++i) keys(QStringLiteral("Right"));
    return g->currentIndex().column() == g->columnOfField(field);
}

// The beeps of the keys typed by fn.
int beepsOf(const std::function<void()>& fn)
{
    const int before = controls::beepCount();
    fn();
    return controls::beepCount() - before;
}

// The year, month and day parts of a date dialog: Enter after the year and after the month moves
// on, and nothing runs (no preview) until the cursor is on the command.
QString enterThroughDate(QWidget* dialog, int* previews)
{
    const QList<QSpinBox*> parts = dialog->findChildren<QSpinBox*>();
    if (parts.size() < 3 || !tabTo(parts[0])) return QStringLiteral("no date");
    const int before = *previews;
    keys(QStringLiteral("2026 Enter"));
    const bool toMonth = parts[1]->hasFocus();
    keys(QStringLiteral("5 Enter"));
    const bool toDay = parts[2]->hasFocus();
    keys(QStringLiteral("31 Enter"));
    return QStringLiteral("month %1, day %2, %3/%4/%5, runs %6")
        .arg(toMonth ? "next" : "not next", toDay ? "next" : "not next")
        .arg(parts[0]->value())
        .arg(parts[1]->value())
        .arg(parts[2]->value())
        .arg(*previews - before);
}

}  // namespace

TEST_F(KeyboardTest, TypedByKeys)
{
    auto journal = [](QWidget* w) { return qobject_cast<journal::TInput3*>(w); };
    const QString kamoku12010 = QStringLiteral("SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code IN ('12000', '12010') ORDER BY code");

    const KeyCase cases[] = {
        // Item: digits on a heading row. The 5 of 520000 once found 12010 and 20000 became its balance.
        {"繰越金設定, digits on the heading 12000 then an amount on 12010", "BtnKurikoshi", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("12000"))) return QStringLiteral("no heading row");
             const int beeps = beepsOf([] { keys(QStringLiteral("520000")); });
             const QString at = g->cellText(g->currentIndex().row(), 0);
             keys(QStringLiteral("Enter 500000 Enter"));
             return QStringLiteral("%1 beeps on %2; ").arg(beeps).arg(at) +
                    stored(QStringLiteral("SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code = '12010'"));
         },
         "6 beeps on 12000; 12010|500000"},
        {"予算設定, digits on the heading 41000 then an amount on 41010", "BtnYosan", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !rightTo(g, QStringLiteral("当初予算")) || !downTo(g, QStringLiteral("41000")))
                 return QStringLiteral("no heading row");
             const int beeps = beepsOf([] { keys(QStringLiteral("350000")); });
             const QString at = g->cellText(g->currentIndex().row(), 0);
             keys(QStringLiteral("Enter 300000 Enter"));
             return QStringLiteral("%1 beeps on %2; ").arg(beeps).arg(at) +
                    stored(QStringLiteral("SELECT code, 当初予算 FROM Mkamoku WHERE B_ID = 2 AND code = '41010'"));
         },
         "6 beeps on 41000; 41010|300000"},

        // Item: what is typed where the cursor arrives replaces the value; a tax class outside the
        // list is refused as an unknown code is.
        {"振替仕訳入力, a loaded line's amount and tax class typed anew", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20005 Enter"));
             if (!tabTo(s->yearField(), true)) return QStringLiteral("year not reached");
             // Year, month, day, then right from the debit code to the debit amount.
             keys(QStringLiteral("Enter Enter Enter Right 22000 Enter"));
             const QString amount = s->grid()->lines()[0].Lkingaku;
             const bool onTax = s->grid()->edit(1, F::LTax)->hasFocus();
             keys(QStringLiteral("10 Enter"));
             const bool stays = s->grid()->edit(1, F::LTax)->hasFocus();
             keys(QStringLiteral("2 Enter"));
             return QStringLiteral("amount %1, on tax %2, 10 %3, class %4")
                 .arg(amount, onTax ? "yes" : "no", stays ? "refused" : "taken", s->grid()->lines()[0].LflgS);
         },
         "amount 22000, on tax yes, 10 refused, class 2 boxes:消費税区分【10】はありません。"},
        {"振替仕訳入力, a number not found is typed over", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20999 Enter 20005"));
             const QString typed = s->searchNumber()->text();
             keys(QStringLiteral("Enter"));
             return QStringLiteral("typed %1, shows %2").arg(typed, s->numberField()->text());
         },
         "typed 20005, shows 20005 boxes:伝票番号【20999】はありません。"},

        // Item: Enter in a date moves on; the command runs when the cursor is on it.
        {"伝票印刷, Enter through the dates", "BtnInput3", 2,
         [&](QWidget* w) {
             QString seen = QStringLiteral("dialog never opened");
             onWindow(QStringLiteral("TInput3Pform"), [&](QWidget* d) {
                 seen = enterThroughDate(d, &previews);
                 d->close();
             });
             if (!tabTo(journal(w)->button(QStringLiteral("伝票印刷")), true)) return QStringLiteral("button not reached");
             keys(QStringLiteral("Enter"));
             return seen;
         },
         "month next, day next, 2026/5/31, runs 0"},
        {"日記帳印刷, Enter through the dates", "BtnInput3", 2,
         [&](QWidget* w) {
             QString seen = QStringLiteral("dialog never opened");
             onWindow(QStringLiteral("TInput3Pform2"), [&](QWidget* d) {
                 seen = enterThroughDate(d, &previews);
                 d->close();
             });
             if (!tabTo(journal(w)->button(QStringLiteral("日記帳印刷")), true)) return QStringLiteral("button not reached");
             keys(QStringLiteral("Enter"));
             return seen;
         },
         "month next, day next, 2026/5/31, runs 0"},
        {"消費税計算, Enter through the period", "BtnSyohizei", 2,
         [&](QWidget* d) { return enterThroughDate(d, &previews); }, "month next, day next, 2026/5/31, runs 0"},
        {"決算書's 集計期間, Enter on the focused 実行", "BtnKessan", 2,
         [&](QWidget* d) {
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return d->isVisible() ? QStringLiteral("still open") : QStringLiteral("ran");
         },
         // The session year's statement does not balance, and says so.
         "ran boxes:この決算書は正しくありません。\n試算表などで調べてください。"},
        {"総勘定元帳's 集計期間, Enter on the focused 実行", "BtnMotocyou", 2,
         [&](QWidget* d) {
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return d->isVisible() ? QStringLiteral("still open") : QStringLiteral("ran");
         },
         "ran"},

        // Item: no dead ends. Ctrl+Tab leaves a grid; the commands are met by Tab.
        {"振替仕訳入力, its commands in the Tab order", "BtnInput3", 2,
         [&](QWidget* w) {
             // A stored voucher, which 伝票削除 and 単票印刷 act on.
             if (!tabTo(journal(w)->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20005 Enter"));
             if (!tabTo(journal(w)->yearField(), true)) return QStringLiteral("year not reached");
             QStringList met = tabbedButtons(8);
             tabTo(journal(w)->yearField(), true);
             met += tabbedButtons(30, true);
             QStringList missing;
             for (const char* c : {"伝票削除", "行挿入", "行削除", "伝票印刷", "補助作業", "単票印刷", "書込（F7)", "閉じる"})
                 if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
             return QStringLiteral("missing: ") + missing.join(QLatin1Char(' '));
         },
         "missing: "},
        {"仕訳一覧表, from the grid to 仕訳検索", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             QTabBar* bar = s->tabs()->tabBar();
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached");
             keys(QStringLiteral("Right"));
             controls::TLibGrid* list = s->listTab()->findChild<controls::TLibGrid*>();
             if (!tabTo(list)) return QStringLiteral("list not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             const QString left = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             if (!tabTo(list) || !tabTo(bar)) return QStringLiteral("tab bar not reached from the list");
             keys(QStringLiteral("Right"));
             return left + QLatin1Char(' ') + s->tabs()->tabText(s->tabs()->currentIndex());
         },
         "left 仕訳検索"},
        {"部門登録, out of the grid to its commands", "BtnBumon", 0,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(g)) return QStringLiteral("grid not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             const QString left = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             tabTo(g);
             keys(QStringLiteral("Ctrl+Shift+Tab"));
             const QString back = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             const QStringList met = tabbedButtons();
             QStringList missing;
             for (const char* c : {"部門の新規追加", "実行", "キャンセル"})
                 if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
             return left + QLatin1Char(' ') + back + QStringLiteral(", missing: ") + missing.join(QLatin1Char(' '));
         },
         "left left, missing: "},
        {"現金・預金入力, out of the grid to its commands", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>();
             if (!tabTo(g)) return QStringLiteral("grid not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             const QString left = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             const QStringList met = tabbedButtons();
             QStringList missing;
             for (const char* c : {"新規伝票", "データ書込", "削除", "閉じる"})
                 if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
             return left + QStringLiteral(", missing: ") + missing.join(QLatin1Char(' '));
         },
         "left, missing: "},
    };
    for (const KeyCase& c : cases) run(c);
}

// The main menu's department list: Tab and Enter go on to the commands, 振替仕訳入力 first, and
// Enter on a command runs it.
TEST_F(KeyboardTest, MenuCommandsFromTheDepartmentList)
{
    auto* list = menu->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(tabTo(list));
    keys(QStringLiteral("Tab"));
    EXPECT_EQ(cursorAt(), QStringLiteral("QPushButton 振替仕訳入力"));
    keys(QStringLiteral("BackTab"));
    EXPECT_TRUE(list->hasFocus());
    // The department 2 A高等学校 chosen with the arrows, Enter goes on to the commands.
    keys(QStringLiteral("Up Up Up Up Down Down Enter"));
    EXPECT_EQ(cursorAt(), QStringLiteral("QPushButton 振替仕訳入力"));
    const QStringList met = tabbedButtons(30);
    for (const char* c : {"現金・預金入力", "総勘定元帳", "試算表", "決算書", "終了"})
        EXPECT_TRUE(met.contains(QString::fromUtf8(c))) << c;
    ASSERT_TRUE(tabTo(menu->commandButton(QStringLiteral("BtnInput3"))));
    QString opened;
    onWindow(QStringLiteral("TInput3"), [&](QWidget* s) {
        opened = s->windowTitle();
        s->close();
    });
    keys(QStringLiteral("Enter"));
    EXPECT_TRUE(opened.startsWith(QStringLiteral("データパス名【"))) << opened.toStdString();
    EXPECT_EQ(script->texts(), QStringList{});
}
