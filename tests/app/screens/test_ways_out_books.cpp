// The walk's rows for the screens of the statements' schedules, the prior year's actuals and the
// apportionment ratios (the walk itself: WaysOut.h), and the screens of the books and prints whose
// fields only choose what is shown, set aside with the reason.
#include "WaysOut.h"

#include "controls/TLibGrid.h"
#include "migration/ui/TLinkD.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace keyboardtest;
using namespace pel;
using namespace waysout;

namespace {

controls::TLibGrid* gridOf(QWidget* screen, const char* name)
{
    return screen->findChild<controls::TLibGrid*>(QString::fromLatin1(name));
}

// A text typed into the cell of `field` on the first row whose first column shows `code`, in grid
// `grid` over the data folder's `table` (that row found by `where`): its cell left open, or left by
// Enter for the next column (the row not posted yet).
TypedField cellOf(const char* kind, const char* grid, const char* field, const char* code, const char* table,
                  const char* where, const char* prefix, const char* after)
{
    const QString f = QString::fromUtf8(field);
    const QString value = QString::fromUtf8(prefix) + QStringLiteral("%1");
    return TypedField{
        kind,
        [grid, f, code](QWidget* s) {
            controls::TLibGrid* g = gridOf(s, grid);
            return g && tabTo(g) && rightTo(g, f) && downTo(g, QString::fromLatin1(code));
        },
        [value, after](int n) { return value.arg(n) + QLatin1Char(' ') + QString::fromLatin1(after); },
        [f, table, where](int) {
            return QStringLiteral("SELECT \"%1\" FROM %2 WHERE %3").arg(f, QString::fromLatin1(table), QString::fromLatin1(where));
        },
        [value](int n) { return value.arg(n); },
        [grid, f, value](QWidget* s, int n) { return inGrid(s, grid, f, value.arg(n)); },
        [value](int n) { return value.arg(n); }};
}

// The value typed n-th where a stored value must stay one of two (a ratio's row balanced at 1000
// or 0, a 選択 of 1 or 0): each way is answered はい, いいえ, キャンセル in turn, so (n + 1) / 3 はい
// came before; `a` while their count is even (the year holds `b` or what it held), else `b`: every
// value typed differs from what the year holds.
QString alternate(int n, const char* a, const char* b)
{
    return QString::fromLatin1(((n + 1) / 3) % 2 == 0 ? a : b);
}

// The open cell, else the text of the cell of `field` on the row whose first column shows `code`.
QString cellOn(QWidget* screen, const char* grid, const QString& field, const QString& code)
{
    if (const QString open = openCell(); !open.isEmpty()) return open;
    controls::TLibGrid* g = gridOf(screen, grid);
    if (!g) return QStringLiteral("no grid");
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->cellText(r, 0) == code) return digits(g->cellText(r, g->columnOfField(field)));
    return QStringLiteral("no row ") + code;
}

// 按分比設定: the ratio of A高等学校 (bumon2) for 42210 消耗品費, its cell left open. A table never
// filled is shown from memory, read-only: 再計算 writes its rows first, as the note asks.
TypedField ratio()
{
    const QString f = QStringLiteral("bumon2"), code = QStringLiteral("42210");
    return TypedField{
        "grid cell open",
        [f, code](QWidget* s) {
            controls::TLibGrid* g = gridOf(s, "DBGrid1");
            if (!g) return false;
            if (g->isReadOnly()) {
                // Out of the grid first (Tab there goes from cell to cell), then back round to it.
                if (gridWithCursor()) keys(QStringLiteral("Ctrl+Tab"));
                if (!tabTo(s->findChild<QPushButton*>(QStringLiteral("Button1")), true)) return false;
                keys(QStringLiteral("Space"));
            }
            return !g->isReadOnly() && tabTo(g) && rightTo(g, f) && downTo(g, code);
        },
        [](int n) { return alternate(n, "1000", "0"); },
        [](int) { return QStringLiteral("SELECT bumon2 FROM anbunwari WHERE code = '42210'"); },
        [](int n) { return alternate(n, "1000", "0"); },
        [f, code](QWidget* s, int) { return cellOn(s, "DBGrid1", f, code); },
        [](int n) { return alternate(n, "1000", "0"); }};
}

migration::TLinkD* linkScreen(QWidget* w) { return qobject_cast<migration::TLinkD*>(w); }

// The cursor to cell (row, column) of a table by keys.
bool toCell(QTableWidget* t, int row, int column)
{
    if (!tabTo(t)) return false;
    for (int i = 0; i < 40 && t->currentRow() != row; ++i) keys(t->currentRow() < row ? QStringLiteral("Down") : QStringLiteral("Up"));
    for (int i = 0; i < 10 && t->currentColumn() != column; ++i)
        keys(t->currentColumn() < column ? QStringLiteral("Right") : QStringLiteral("Left"));
    return t->currentRow() == row && t->currentColumn() == column;
}

int rowOf(QTableWidget* t, const QString& code)
{
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == code) return r;
    return -1;
}

// A tab of ソルダのインポート's steps chosen on its tab bar, reached backwards (forwards, Tab
// goes from cell to cell of the tables after it).
bool toStep(migration::TLinkD* s, int step)
{
    if (!tabTo(s->PageControl1->tabBar(), true)) return false;
    while (s->PageControl1->currentIndex() != step)
        keys(s->PageControl1->currentIndex() < step ? QStringLiteral("Right") : QStringLiteral("Left"));
    return true;
}

// ソルダのインポート with the sibling product's files loaded, as the clerk loads them: the folder
// typed, 社福データ読込.
bool siblingLoaded(migration::TLinkD* s)
{
    if (s->DBGrid1->rowCount() > 0) return true;
    if (!toStep(s, 0) || !tabTo(s->Edit1, true)) return false;
    keys(QStringLiteral(PEL_FIXTURES_DIR "/sibling"));
    auto* load = s->button(QStringLiteral("社福データ読込"));
    if (!tabTo(load)) return false;
    keys(QStringLiteral("Space"));
    return s->DBGrid1->rowCount() > 0;
}

// The text of the open cell editor of `t`, else the cell's.
QString tableCell(QTableWidget* t, int row, int column)
{
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (e && t->isAncestorOf(e)) return QStringLiteral("open ") + e->text();
    return t->item(row, column) ? t->item(row, column)->text() : QStringLiteral("no cell");
}

// The 選択 of the sibling's department 3 (stored 0 by the load), in the work folder; its cell open.
TypedField choice()
{
    TypedField f{
        "grid cell open",
        [](QWidget* w) {
            migration::TLinkD* s = linkScreen(w);
            return siblingLoaded(s) && toStep(s, 1) && toCell(s->DBGrid1, rowOf(s->DBGrid1, QStringLiteral("3")), 2);
        },
        [](int n) { return alternate(n, "1", "0"); },
        [](int) { return QStringLiteral("SELECT P1 FROM SDbumon WHERE code = 3"); },
        [](int n) { return alternate(n, "1", "0"); },
        [](QWidget* w, int) {
            QTableWidget* t = linkScreen(w)->DBGrid1;
            return tableCell(t, rowOf(t, QStringLiteral("3")), 2).remove(QStringLiteral("open "));
        },
        [](int n) { return alternate(n, "1", "0"); }};
    f.inWork = true;
    return f;
}

// The link of the sibling's account 1110 to 12010 現金預金, typed away (a link is made only by
// choosing the account in the right-hand table, which no key does: made as the double-click makes
// it, each time a はい took it away).
TypedField linkErased()
{
    return TypedField{
        "grid cell open",
        [](QWidget* w) {
            migration::TLinkD* s = linkScreen(w);
            if (!siblingLoaded(s) || !toStep(s, 0)) return false;
            const int row = rowOf(s->LibXGrid2, QStringLiteral("1110"));
            if (row < 0) return false;
            if (s->LibXGrid2->item(row, 2)->text().isEmpty()) {
                s->LibXGrid2->setCurrentCell(row, 0);
                s->LibXGrid1DblClick(rowOf(s->LibXGrid1, QStringLiteral("12010")));
            }
            return s->LibXGrid2->item(row, 2)->text() == QStringLiteral("12010") && toCell(s->LibXGrid2, row, 2);
        },
        [](int) { return QStringLiteral("F2 Backspace Backspace Backspace Backspace Backspace Backspace"); },
        [](int) { return QStringLiteral("SELECT Skamoku_CD, COALESCE(Gkamoku_CD, '-') FROM LinkD WHERE Skamoku_CD = '1110'"); },
        [](int) { return QStringLiteral("1110|-"); },
        [](QWidget* w, int) {
            QTableWidget* t = linkScreen(w)->LibXGrid2;
            return tableCell(t, rowOf(t, QStringLiteral("1110")), 2);
        },
        [](int) { return QStringLiteral("open "); }};
}

const WalkRows rows([] {
    const std::vector<WayOut> closing{escape(), button("閉じる"), windowClose()};
    return std::vector<WalkedScreen>{
        {"Tzenjitu", "BtnZenjitu", 2,
         {cellOf("grid cell open", "LibXGrid1", "前年実績", "41010", "Mkamoku", "B_ID = 2 AND code = '41010'", "30000", "")},
         closing},
        {"Tzaisan", "Tzaisan", 2,
         {cellOf("grid cell open", "DBGrid1", "注記", "11110", "zaisan", "code = '11110'", "Note", ""),
          cellOf("grid row typed, cell left", "DBGrid1", "注記", "11110", "zaisan", "code = '11110'", "Note", "Enter")},
         closing},
        {"Tkoteimeisai", "Tkoteimeisai", 2,
         {cellOf("grid cell open", "LibXGrid1", "tekiyou", "11140", "koteimeisai", "code = '11140'", "Desk", "")}, closing},
        {"Tkariiremeisai", "Tkariiremeisai", 2,
         {cellOf("grid cell open", "LibXGrid1", "tekiyou3", "21010", "kariiremeisai",
                 "rowid = (SELECT rowid FROM kariiremeisai WHERE kamoku_CD = '21010' ORDER BY hojo_CD LIMIT 1)", "Bank", "")},
         closing},
        {"Tanbunsette", "BtnAnbun", 2, {ratio()}, closing},
        // The folder of the sibling's files is a setting kept on every closing, as a print keeps its
        // choices: not walked.
        {"TLinkD", "TLinkD", 2, {choice(), linkErased()}, closing},
    };
});

}  // namespace

namespace {

// 実行 of the tax computation shows its result, then closes the period's window: it is taken in a
// pass of its own, after the first has typed into the period and left it.
const WalkPass taxRun{"the tax computed"};
const Openings ways({
    {"Tsyohizei", "実行",
     [](QWidget* w) {
         press(w, QStringLiteral("実行"));
         return true;
     },
     &taxRun},
});

const WalkRows aside(std::vector<SetAside>{
    {"Tkihonmeisai", "its table is made anew at every opening: what is typed serves the print from the screen (印刷 "
                     "writes the open cell first) and is not kept once it closes"},
    {"Tsyohizei", "the period chooses what 実行 computes; only the run keeps it"},
    {"Tsyohizei2", "the period chooses what 実行 computes (only the run keeps it); the rounding is a choice, not typed"},
    {"Ttukibetu", "monthly totals shown; nothing is typed"},
    {"Tbumonbetu", "department totals shown; nothing is typed"},
    {"Tkessansyo1", "the statements shown; the schedules it opens are walked by their own rows"},
    {"Tshisanhyou1", "the trial balance shown; nothing is typed"},
    {"Tmotocyou", "a ledger shown: its period and account are chosen in their own dialogs; a correction goes through "
                  "voucher entry"},
    {"Tmotocyou2", "a funds ledger shown: its period and account are chosen in their own dialogs"},
    {"TyosanPForm", "the print's choices (dates, options), kept as the print's settings"},
    {"TyosanPForm2", "the print's choices (revision, dates, options), kept as the print's settings"},
});

}  // namespace
