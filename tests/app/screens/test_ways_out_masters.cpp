// The walk's rows for the chart of accounts, the activity-section links, the department
// transfer's marks and the activity-section funds statement, and the screens set aside from it
// with their reasons (the walk itself: WaysOut.h).
#include "WaysOut.h"

#include "controls/TLibGrid.h"
#include "statements/annex/KatudoShikin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <array>

using namespace keyboardtest;
using namespace waysout;

namespace {

// A cell of grid `grid`'s column `field` on the row whose first column shows `row`, typed with
// the n-th value and left open; `table` and `key` say where the year keeps it.
TypedField cellOf(const char* grid, const char* row, const char* field, std::function<QString(int n)> value,
                    const char* table, const char* key)
{
    return TypedField{
        "grid cell open",
        [=](QWidget* d) {
            auto* g = d->findChild<pel::controls::TLibGrid*>(QString::fromLatin1(grid));
            return tabTo(g) && downTo(g, QString::fromLatin1(row)) && rightTo(g, QString::fromUtf8(field));
        },
        value,
        [=](int) {
            return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                .arg(QString::fromUtf8(field), QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(row));
        },
        value,
        [=](QWidget* d, int n) { return inGrid(d, grid, QString::fromUtf8(field), value(n)); },
        value};
}

std::vector<WalkedScreen> walked()
{
    // 勘定科目設定: the name of 21010 長期借入金, an account with sub-accounts.
    const TypedField accountName = cellOf("DBGrid1", "21010", "科目名", [](int n) { return QStringLiteral("Loan%1").arg(n); },
                                          "kamoku", "code");
    // 補助科目の設定: the sub-accounts open over the chart once it let go; closed at once.
    const WayOut toSubAccounts{"補助科目の設定",
                               [](QWidget* d, pel::ui::Answer a) {
                                   if (a != pel::ui::Answer::Cancel) onWindow(QStringLiteral("THojokamoku"), [](QWidget* w) { w->close(); });
                                   press(d, QStringLiteral("補助科目の設定"));
                               },
                               true};
    // 活動区分資金科目の設定: the line of the activity statement 授業料収入 (fund line 20) is tied
    // to, one after another of the detail lines no fund line is tied to, never the one it had.
    const TypedField link = cellOf("DBGrid1", "20", "FlgM",
                                     [](int n) { return QString::number(std::array{210, 220, 320, 570}[size_t(n % 4)]); },
                                     "kamoku2", "SNo");
    // 部門データの入力・出力: the mark of B中学校 (department 3), its cell open.
    const TypedField mark{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<QTableWidget*>();
            if (!tabTo(g)) return false;
            for (int i = 0; i < 20 && g->currentColumn() < 1; ++i) keys(QStringLiteral("Right"));
            for (int i = 0; i < 20 && g->currentItem() && g->item(g->currentRow(), 0)->text() != QStringLiteral("B中学校"); ++i)
                keys(QStringLiteral("Down"));
            return g->currentColumn() == 1 && g->item(g->currentRow(), 0)->text() == QStringLiteral("B中学校");
        },
        [](int n) { return QString::number(n); },
        [](int) { return QStringLiteral("SELECT F15 FROM BUMON WHERE code = 3"); },
        [](int n) { return QString::number(n); },
        [](QWidget* d, int) {
            if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()); e && d->findChild<QTableWidget*>()->isAncestorOf(e))
                return e->text();
            auto* g = d->findChild<QTableWidget*>();
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->item(r, 0)->text() == QStringLiteral("B中学校")) return g->item(r, 1)->text();
            return QStringLiteral("not shown");
        },
        [](int n) { return QString::number(n); }};
    // カデナからのデータ変換: the new fund line an old one (SNo 20) is linked to, on the tab the
    // screen opens on, one after another, never the one it had.
    const TypedField oldFundLine{
        "grid cell open",
        [](QWidget* d) {
            pel::controls::TLibGrid* g = nullptr;
            for (auto* each : d->findChildren<pel::controls::TLibGrid*>())
                if (each->isVisible() && !each->isReadOnly()) g = each;
            return g && tabTo(g) && downTo(g, QStringLiteral("20")) && rightTo(g, QStringLiteral("NSNo"));
        },
        [](int n) { return QString::number(std::array{30, 40, 50, 70}[size_t(n % 4)]); },
        [](int) { return QStringLiteral("SELECT NSNo FROM Convkamoku2 WHERE SNo = 20"); },
        [](int n) { return QString::number(std::array{30, 40, 50, 70}[size_t(n % 4)]); },
        [](QWidget* d, int n) {
            const QString value = QString::number(std::array{30, 40, 50, 70}[size_t(n % 4)]);
            if (const QString open = openCell(); !open.isEmpty()) return open;
            for (auto* g : d->findChildren<pel::controls::TLibGrid*>())
                if (g->isVisible() && !g->isReadOnly())
                    for (int r = 0; r < g->model()->rowCount(); ++r)
                        if (digits(g->cellText(r, g->columnOfField(QStringLiteral("NSNo")))) == value) return value;
            return QStringLiteral("not shown");
        },
        [](int n) { return QString::number(std::array{30, 40, 50, 70}[size_t(n % 4)]); }};
    // 活動区分資金収支計算書: the amount of line 30 (学生生徒等納付金収入, a detail line) in the
    // statement's work table. Its corrections live as long as the screen: after はい enters the
    // amount, closing asks whether to print them first (いいえ: close without printing).
    const auto amount = [](int n) { return QString::number(700000 + n); };
    const TypedField statementAmount{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<pel::controls::TLibGrid*>(QStringLiteral("DBGrid1"));
            return tabTo(g) && downTo(g, QStringLiteral("30")) && rightTo(g, QStringLiteral("残高合計"));
        },
        amount,
        [](int) { return QStringLiteral("SELECT 残高合計 FROM kamoku3 WHERE ID = 30"); },
        amount,
        [amount](QWidget* d, int n) { return inGrid(d, "DBGrid1", QStringLiteral("残高合計"), amount(n)); },
        amount,
        true};
    const auto printFirst = [](WayOut way) {
        return thenAsks(std::move(way), pel::statements::kKatudoChangedQuestion, pel::ui::Answer::No);
    };
    // 部門別名称変更 (window kamoku_hojo), opened from 勘定科目設定 on 21010 with 部門別の名称 する:
    // the name the department it shows gives the sub-account 101, its cell open.
    const auto subName = [](int n) { return QStringLiteral("Bank%1").arg(n); };
    const TypedField departmentSubName{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<pel::controls::TLibGrid*>(QStringLiteral("DBGrid1"));
            return tabTo(g) && downTo(g, QStringLiteral("101")) && rightTo(g, QStringLiteral("補助科目名"));
        },
        subName,
        [](int) {
            return QStringLiteral("SELECT \"補助科目名\" FROM Mhojokamoku WHERE kamoku_CD = '21010' AND hojo_CD = '101' "
                                  "AND \"補助科目名\" LIKE 'Bank%'");
        },
        subName,
        [subName](QWidget* d, int n) { return inGrid(d, "DBGrid1", QStringLiteral("補助科目名"), subName(n)); },
        subName};
    // 補助科目の設定 (THojokamoku), opened from 勘定科目設定 on 21010: the master name of its
    // sub-account 101, its cell open.
    const auto masterName = [](int n) { return QStringLiteral("Fund%1").arg(n); };
    const TypedField subAccountName{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<pel::controls::TLibGrid*>(QStringLiteral("DBGrid1"));
            return tabTo(g) && downTo(g, QStringLiteral("101")) && rightTo(g, QStringLiteral("補助科目名"));
        },
        masterName,
        [](int) { return QStringLiteral("SELECT \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = '21010' AND hojo_CD = '101'"); },
        masterName,
        [masterName](QWidget* d, int n) { return inGrid(d, "DBGrid1", QStringLiteral("補助科目名"), masterName(n)); },
        masterName};
    return {
        {"THojokamoku", "BtnKamoku", 2, {subAccountName}, {escape(), button("閉じる"), windowClose()}, {}, {},
         "THojokamoku", {"補助科目の設定"}},
        {"Tkamoku_hojo", "BtnKamoku", 2, {departmentSubName}, {escape(), button("閉じる"), windowClose()}, {}, {},
         "Tkamoku_hojo", {"部門別の名称"}},
        {"TkatudoShikin", "TkatudoShikin", 2, {statementAmount},
         {escape(), printFirst(button("閉じる")), printFirst(windowClose())}, {}, pel::statements::kKatudoTypedQuestion},
        {"TConvert", "TConvert", 2, {oldFundLine}, {escape(), button("閉じる"), windowClose()},
         {"INSERT INTO Convkamoku2 (SNo, 科目名, FlgA, FlgB, FlgC) VALUES (20, '授業料', 0, 0, 0)"}},
        {"TBumonInOut", "BtnBumonInOut", 2, {mark}, {escape(), button("閉じる"), windowClose()}},
        {"Tkamoku", "BtnKamoku", 2, {accountName}, {escape(), button("閉じる"), windowClose(), toSubAccounts}},
        {"Tkamoku_Pelm", "BtnKatudo", 2, {link}, {escape(), button("閉じる"), windowClose()}},
    };
}

const WalkRows rows(walked);

// 勘定科目設定's doors on 21010 長期借入金, an account with sub-accounts: its sub-accounts, and
// the names its departments give them (部門別の名称 する chosen first).
const Openings ways({
    {"Tkamoku", "補助科目の設定",
     [](QWidget* d) {
        auto* chart = d->findChild<pel::controls::TLibGrid*>(QStringLiteral("DBGrid1"));
        if (!tabTo(chart) || !downTo(chart, QStringLiteral("21010"))) return false;
        keys(QStringLiteral("Ctrl+Tab"));
        if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BtnHojo")))) return false;
        keys(QStringLiteral("Enter"));
        return true;
    }},
    {"Tkamoku", "部門別の名称",
     [](QWidget* d) {
        auto* chart = d->findChild<pel::controls::TLibGrid*>(QStringLiteral("DBGrid1"));
        if (!tabTo(chart) || !downTo(chart, QStringLiteral("21010"))) return false;
        keys(QStringLiteral("Ctrl+Tab"));
        auto* own = d->findChild<QRadioButton*>(QStringLiteral("NamesOwn"));
        if (!own->isChecked()) {
            // The radio buttons of 部門別の名称 are one stop of Tab, on する: Space chooses it.
            if (!tabTo(own)) return false;
            keys(QStringLiteral("Space"));
            if (!own->isChecked()) return false;
        }
        if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BtnHojoName")))) return false;
        keys(QStringLiteral("Enter"));
        return true;
    }},
});

// A period typed into a period dialog chooses what its print or total covers: nothing of it is
// written until 実行 runs it, and キャンセル, Escape or the close leave the year and the work
// folder as they were.
const char* const kPeriodOnly = "the period chooses what the print or total covers; nothing is written until 実行";
const WalkRows aside(std::vector<SetAside>{
    {"kikan", kPeriodOnly},
    {"kikan1B", kPeriodOnly},
    {"kikan3C", kPeriodOnly},
    {"kikanD", kPeriodOnly},
    {"Thead", "writes every field back on every close by design (閉じる, Escape or the window's close); it has no "
              "way to discard, so nothing typed is lost", true},
    {"TShinnendo", "the new year's folder and boundary date are what 実行 creates the new year with; nothing is written before"},
    {"TdataBackUpB", "the backup folder is where 実行 copies to; every close keeps it in the program folder as the next "
                     "proposal, so nothing typed is lost and the year is not touched"},
    // Dialogs outside the registry, opened by a command of the menu or over a screen's field.
    {"TDataPath", "the data folder typed is the one 実行 opens (asking before it makes a new one); キャンセル, Escape or "
                  "the close give up the change with the year open as it was, and nothing is written"},
    {"TLockFm", "the date is the one 実行 locks the year on, after asking 実行してもよいですか。; キャンセル, Escape or the "
                "close leave the year unlocked, and nothing is written"},
    {"Tkamoku_SEL", "a picker: the name typed narrows the accounts shown and is no work; the account chosen is read by "
                    "the screen that opened it, and nothing is written"},
    {"Tkamoku2_SEL", "a picker: the line number typed moves to a fund line and is no work; the line chosen is read by "
                     "the screen that opened it, and nothing is written"},
});

}  // namespace
