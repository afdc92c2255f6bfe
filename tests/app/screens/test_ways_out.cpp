// The walk's rows for voucher entry, the cash book, the budget, the opening balances and the
// departments (the walk itself: WaysOut.h).
#include "WaysOut.h"

#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/Ttekiyou.h"
#include "journal/ui/Tinput4.h"
#include "masters/bumon/Departments.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace keyboardtest;
using namespace pel;
using namespace waysout;

namespace {

// Gives null when the window is not voucher entry, so the callers below that dereference it rely
// on being handed a TInput3.
journal::TInput3* entry(QWidget* w) { return qobject_cast<journal::TInput3*>(w); }

// The n-th day typed over 20005's (2026-04-03), never its own nor today's (a new voucher shows
// today, 15).
int dayFor(int n)
{
    // n runs 0..23 over days 4..27: for example n = 0 gives 4, n = 10 gives 14, n = 11 gives 15
    // and n = 23 gives 27, and n = 24 wraps back to 4.
    const int day = 4 + n % 24;
    // Days from 15 on move up by one, so 15 is skipped: n = 11 types 16 and n = 23 types 28,
    // giving 24 distinct days, 4 to 14 and 16 to 28.
    return day >= 15 ? day + 1 : day;
}

// Builds the rows for the screens this file covers; each typed field below bundles a way to reach
// it, the keys for round n, a query on the year's file, the row text that query should give, how
// the screen shows the value, and a last per-n string.
std::vector<WalkedScreen> walked()
{
    using F = journal::DenpyoGrid;
    // Each round types 45000 + n, so a value left over from an earlier round never matches the
    // current one.
    const TypedField budget{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
            // The column is reached before the row, and each step must succeed for the field to
            // count as reached.
            return tabTo(g) && rightTo(g, QStringLiteral("当初予算")) && downTo(g, QStringLiteral("41010"));
        },
        [](int n) { return QString::number(45000 + n); },
        [](int) { return QStringLiteral("SELECT 当初予算 FROM Mkamoku WHERE B_ID = 2 AND code = '41010'"); },
        [](int n) { return QString::number(45000 + n); },
        [](QWidget* d, int n) { return inGrid(d, "FixDBGrid1", QStringLiteral("当初予算"), QString::number(45000 + n)); },
        [](int n) { return QString::number(45000 + n); }};
    const TypedField opening{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
            return tabTo(g) && downTo(g, QStringLiteral("12010"));
        },
        [](int n) { return QString::number(500000 + n); },
        [](int) { return QStringLiteral("SELECT 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code = '12010'"); },
        [](int n) { return QString::number(500000 + n); },
        [](QWidget* d, int n) { return inGrid(d, "FixDBGrid1", QStringLiteral("期首繰越"), QString::number(500000 + n)); },
        [](int n) { return QString::number(500000 + n); }};
    // Makes a department-name field of the given kind; `after` is typed after the name, so ""
    // leaves the cell open and "Up" moves off the row to post it.
    auto deptName = [](const char* kind, const char* after) {
        return TypedField{
            kind,
            [](QWidget* d) {
                auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
                return tabTo(g) && downTo(g, QStringLiteral("3")) && rightTo(g, QStringLiteral("Bumonmei"));
            },
            [after](int n) { return QStringLiteral("Dorm%1 ").arg(n) + QString::fromLatin1(after); },
            [](int) { return QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = 3"); },
            [](int n) { return QStringLiteral("Dorm%1").arg(n); },
            [](QWidget* d, int n) {
                // While the cell is still open its editor text is what is shown; only once it
                // closes are the rows scanned for the name.
                if (const QString open = openCell(); !open.isEmpty()) return open;
                auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
                const int col = g->columnOfField(QStringLiteral("Bumonmei"));
                for (int r = 0; r < g->model()->rowCount(); ++r)
                    if (g->cellText(r, col) == QStringLiteral("Dorm%1").arg(n)) return g->cellText(r, col);
                // The name is returned only when a row holds it exactly, so a trailing space or an
                // unposted row reads as "not shown".
                return QStringLiteral("not shown");
            },
            [](int n) { return QStringLiteral("Dorm%1").arg(n); }};
    };
    // The cash book: a receipt for 41010 on the line 新規伝票 adds, its amount open or the row
    // posted (Up) but not written.
    auto receipt = [](const char* kind, const char* after) {
        // The cash-book field of the given kind: with "" the amount cell stays open, and with
        // "Enter Up" the row is posted but, per the comment above, not written.
        return TypedField{
            kind,
            [](QWidget* d) {
                auto* book = qobject_cast<journal::Tinput4*>(d);
                if (!tabTo(book->grid())) return false;
                // The key goes to the button itself, so the new line is added without leaving the
                // keyboard; reaching only counts if the book's grid then holds the cursor.
                QTest::keyClick(book->button(QStringLiteral("新規伝票")), Qt::Key_Space);
                return gridWithCursor() == book->grid();
            },
            [after](int n) { return QStringLiteral("Enter 41010 Enter %1 ").arg(12000 + n) + QString::fromLatin1(after); },
            [](int n) { return QStringLiteral("SELECT Rcode, Lkingaku FROM denpyou1 WHERE Lkingaku = %1").arg(12000 + n); },
            [](int n) { return QStringLiteral("41010|%1").arg(12000 + n); },
            [](QWidget* d, int n) { return inGrid(d, nullptr, QStringLiteral("Ikingaku"), QString::number(12000 + n)); },
            [](int n) { return QString::number(12000 + n); }};
    };
    // Voucher entry: a balanced line of a new voucher, its 摘要 still being typed; the day of a
    // stored voucher typed anew.
    const TypedField line{
        "a line being typed",
        [](QWidget* w) { return waitForCursor(w) && entry(w)->dayField()->hasFocus(); },
        [](int n) { return QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter Bus%1").arg(n); },
        [](int n) { return QStringLiteral("SELECT LCode, Lkingaku, RCode, tekiyou1 FROM denpyou1 WHERE tekiyou1 = 'Bus%1'").arg(n); },
        [](int n) { return QStringLiteral("42230|440|12010|Bus%1").arg(n); },
        [](QWidget* w, int) { return entry(w)->grid()->edit(1, F::T1)->text(); },
        [](int n) { return QStringLiteral("Bus%1").arg(n); }};
    const TypedField day{
        "a plain field",
        [](QWidget* w) {
            journal::TInput3* s = entry(w);
            // The day being changed belongs to a stored voucher, so voucher 20005 is first called
            // up by its number.
            if (!tabTo(s->searchNumber(), true)) return false;
            keys(QStringLiteral("20005 Enter"));
            return tabTo(s->dayField(), true);
        },
        [](int n) { return QString::number(dayFor(n)); },
        [](int) { return QStringLiteral("SELECT DISTINCT substr(hizuke, 9, 2) FROM denpyou1 WHERE SNo = 20005"); },
        [](int n) { return QStringLiteral("%1").arg(dayFor(n), 2, 10, QLatin1Char('0')); },
        [](QWidget* w, int) {
            journal::TInput3* s = entry(w);
            // If another voucher came up, the day field is not read at all, so that round cannot
            // pass by accident.
            return s->numberField()->text() == QStringLiteral("20005") ? s->dayField()->text() : QStringLiteral("another voucher");
        },
        [](int n) { return QString::number(dayFor(n)); }};

    // The cash book's 会計部門: chosen by keys (the list opened, the next department, Enter).
    const WayOut department{"another 会計部門",
                            [](QWidget* d, ui::Answer) {
                                auto* book = qobject_cast<journal::Tinput4*>(d);
                                // Out of the lines first: BackTab there goes from cell to cell.
                                if (gridWithCursor()) keys(QStringLiteral("Ctrl+Shift+Tab"));
                                // A department list that cannot be reached is reported, but the
                                // keys are still sent so the walk carries on.
                                if (!tabTo(book->deptList(), true)) ADD_FAILURE() << "会計部門 not reached";
                                // Opens the list, moves to the next department and takes it with
                                // Enter.
                                keys(QStringLiteral("Alt+Down Down Enter"));
                            },
                            false};
    // 振替仕訳画面へ: voucher entry opens on a new voucher once the book let go; closed at once.
    const WayOut toEntry{"振替仕訳画面へ",
                         [](QWidget* d, ui::Answer a) {
                             // The close is armed before the press, because the press is what
                             // brings voucher entry up; after キャンセル no entry window is waited for.
                             if (a != ui::Answer::Cancel) onWindow(QStringLiteral("TInput3"), [](QWidget* w) { w->close(); });
                             press(d, QStringLiteral("振替仕訳画面へ"));
                         },
                         true};
    const WayOut search{"伝票番号検索",
                        [](QWidget* w, ui::Answer) {
                            if (!tabTo(entry(w)->searchNumber(), true)) ADD_FAILURE() << "伝票番号検索 not reached";
                            // Moving to voucher 20003 leaves the one being typed, which is the way
                            // out under test.
                            keys(QStringLiteral("20003 Enter"));
                        },
                        false};
    const WayOut tab{"仕訳一覧表's tab",
                     [](QWidget* w, ui::Answer) {
                         if (!tabTo(entry(w)->tabs()->tabBar(), true)) ADD_FAILURE() << "tab bar not reached";
                         // Right on the focused tab bar switches to the next tab.
                         keys(QStringLiteral("Right"));
                     },
                     false};

    // 摘要の選択, opened from voucher entry on a line of 42230 against 12010 with its 摘要 left
    // empty: a new description typed on the blank row, its cell open.
    const auto description = [](int n) { return QStringLiteral("Bus%1").arg(n); };
    const TypedField newDescription{
        "grid cell open",
        [](QWidget* d) {
            // The field counts as reached only when the dictionary's list has focus; nothing is
            // typed to get there.
            auto* list = d->findChild<QTableWidget*>();
            return list && list->hasFocus();
        },
        description,
        [description](int n) {
            return QStringLiteral("SELECT \"摘要名\" FROM TEKIYOU WHERE code1 = '42230' AND code2 = '12010' AND \"摘要名\" = '%1'")
                .arg(description(n));
        },
        description,
        [description](QWidget* d, int n) {
            auto* list = d->findChild<QTableWidget*>();
            // An open editor in the list wins; otherwise the first column of every row is searched
            // for the description.
            if (const QString open = openCellIn(list); !open.isEmpty()) return open;
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->item(r, 0) && list->item(r, 0)->text() == description(n)) return description(n);
            return QStringLiteral("not shown");
        },
        description,
        true};
    const WayOut dictionarySearch{"検索",
                                  [](QWidget* d, ui::Answer) {
                                      auto* dict = qobject_cast<journal::Ttekiyou*>(d);
                                      if (!tabTo(dict->searchBox(), true)) ADD_FAILURE() << "検索 not reached";
                                      // Enter on the search box runs the search with whatever the
                                      // box holds.
                                      keys(QStringLiteral("Enter"));
                                  },
                                  false};
    // 補助科目繰越金設定 (Tkurikoshi2), opened from 繰越金設定 on 21010: the opening balance of
    // its sub-account 101, its cell open.
    const auto subOpening = [](int n) { return QString::number(300000 + n); };
    const TypedField subAccountOpening{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
            // Targets sub-account 101 of 21010, whose screen the openings below bring up; n = 5
            // types 300005.
            return tabTo(g) && downTo(g, QStringLiteral("101")) && rightTo(g, QStringLiteral("期首繰越"));
        },
        subOpening,
        [](int) { return QStringLiteral("SELECT 期首繰越 FROM Mhojokamoku WHERE B_ID = 2 AND kamoku_CD = '21010' AND hojo_CD = '101'"); },
        subOpening,
        [subOpening](QWidget* d, int n) { return inGrid(d, "DBGrid1", QStringLiteral("期首繰越"), subOpening(n)); },
        subOpening};
    // The department list is walked on department 0 and the other screens on department 2; the
    // first two rows also name the screen and caption they are opened from, matching the openings
    // below.
    return {
        {"Tkurikoshi2", "BtnKurikoshi", 2, {subAccountOpening}, {escape(), button("閉じる"), windowClose()}, {}, {},
         "Tkurikoshi2", {"補助科目繰越金設定"}},
        {"Ttekiyou", "BtnInput3", 2, {newDescription}, {escape(), windowClose(), button("挿入"), dictionarySearch}, {}, {},
         "Ttekiyou", {"摘要の選択"}},
        {"Tyosan", "BtnYosan", 2, {budget}, {escape(), button("閉じる"), windowClose()}},
        {"Tkurikoshi", "BtnKurikoshi", 2, {opening}, {escape(), button("閉じる"), windowClose()}},
        {"TBumonM", "BtnBumon", 0, {deptName("grid cell open", ""), deptName("grid row posted", "Up")},
         {escape(), button("キャンセル"), windowClose()}, {}, masters::depttext::KeepChanges},
        {"Tinput4", "BtnInput4", 2, {receipt("grid cell open", ""), receipt("grid row posted, not written", "Enter Up")},
         {escape(), button("閉じる"), windowClose(), department, toEntry}, {}, journal::kMsgAskStoreLines},
        {"TInput3", "BtnInput3", 2, {line, day},
         {escape(), button("閉じる"), windowClose(), key("F5"), key("PageUp"), key("PageDown"), button("<"), button(">"),
          search, tab}},
    };
}

// Hands over the function itself, not its result.
const WalkRows rows(walked);

// Voucher entry's 摘要の選択 (Enter on the empty 摘要 of a new voucher's balanced line of 42230
// against 12010, F5 first), and 繰越金設定's sub-accounts of 21010.
const Openings ways({
    {"TInput3", "摘要の選択",
     [](QWidget* w) {
        journal::TInput3* s = entry(w);
        // F5 comes first so that typing starts on a new voucher.
        keys(QStringLiteral("F5"));
        if (!tabTo(s->dayField(), true)) return false;
        // The same keys as the `line` field up to 12010, but the 摘要 is left empty, and the last
        // Enter on it opens 摘要の選択.
        keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter Enter"));
        return true;
    }},
    {"Tkurikoshi", "補助科目繰越金設定",
     [](QWidget* d) {
        auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
        if (!tabTo(g) || !downTo(g, QStringLiteral("21010"))) return false;
        // Ctrl+Tab moves the focus out of the grid with 21010 still the current row, so the button
        // opens the sub-accounts of that account.
        keys(QStringLiteral("Ctrl+Tab"));
        if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("Button3")))) return false;
        keys(QStringLiteral("Enter"));
        return true;
    }},
});
// TReIndex is listed with its reason instead of being walked.
const WalkRows aside(std::vector<SetAside>{
    {"TReIndex", "shows no window of its own: the repair runs once asked, and its closing message is all it shows"}});

}  // namespace
