// The walk's rows for the screens of the statements' schedules, the prior year's actuals and the
// apportionment ratios (the walk itself: WaysOut.h), and the screens of the books and prints whose
// fields only choose what is shown, set aside with the reason.
#include "WaysOut.h"

#include "controls/TLibGrid.h"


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
    };
});

}  // namespace

namespace {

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
