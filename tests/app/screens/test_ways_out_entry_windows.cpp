// The ways voucher entry and its 補助作業 open their windows, the walk's rows for those that keep
// typed work, and those set aside with their reasons (the walk itself: WaysOut.h).
#include "WaysOut.h"

#include "controls/TLibEdit.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "controls/TLibGrid.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput_Work2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>

#include <memory>

using namespace keyboardtest;
using namespace pel;
using namespace waysout;

namespace {

journal::TInput3* entry(QWidget* w) { return qobject_cast<journal::TInput3*>(w); }

// A button of the window by its caption, as press() takes it.
Opening pressing(const char* host, const char* caption)
{
    return {host, caption, [caption](QWidget* w) {
                press(w, QString::fromUtf8(caption));
                return true;
            }};
}

// Voucher entry opens on a new voucher of A高等学校; a stored voucher (20005) is loaded by
// 伝票番号検索 first where the window registers it.
bool loadVoucher(QWidget* w, const char* number)
{
    journal::TInput3* s = entry(w);
    if (!tabTo(s->searchNumber(), true)) return false;
    keys(QString::fromLatin1(number) + QStringLiteral(" Enter"));
    return s->numberField()->text() == QString::fromLatin1(number);
}

// One numbering series for the whole year: each line of a voucher has a department of its own.
const WalkPass oneSeries{"on a year with one numbering series", {"UPDATE head SET PM1 = 0"}, {"UPDATE head SET PM1 = 1"}};

const Openings ways({
    pressing("TInput3", "補助作業"),
    // On a new voucher (F5 first) the button reads a template into it.
    {"TInput3", "雛型読出",
     [](QWidget* w) {
         keys(QStringLiteral("F5"));
         press(w, QStringLiteral("雛型読出"));
         return true;
     }},
    // On a stored voucher the button registers its lines as a template.
    {"TInput3", "雛型登録",
     [](QWidget* w) {
         if (!loadVoucher(w, "20005")) return false;
         press(w, QStringLiteral("雛型登録"));
         return true;
     }},
    pressing("TInput3", "消費税記載特例"),
    // Enter on the empty debit account of a new voucher's first line (F5 first): the accounts
    // used last, or the accounts to pick from.
    {"TInput3", "借方科目の選択",
     [](QWidget* w) {
         keys(QStringLiteral("F5"));
         if (!tabTo(entry(w)->dayField(), true)) return false;
         keys(QStringLiteral("Enter Enter"));
         return true;
     }},
    // Enter on the empty credit account of a line whose debit account has a credit account used
    // with it: the first line of a new voucher is typed 42230 against 12010 (leaving the credit
    // code learns the pair), then its credit code is emptied and Enter pressed on it.
    {"TInput3", "貸方科目の選択",
     [](QWidget* w) {
         keys(QStringLiteral("F5"));
         if (!tabTo(entry(w)->dayField(), true)) return false;
         keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Left Backspace Enter"));
         return true;
     }},
    // An account taken with 予算表示 on shows its budget (the box put back afterwards, so that
    // the ways after this one meet no budget).
    {"TInput3", "予算表示の情報",
     [](QWidget* w) {
         journal::TInput3* s = entry(w);
         const auto toBox = [s] { return tabTo(s->dayField(), true) && tabTo(s->budgetBox()); };
         if (!toBox()) return false;
         keys(QStringLiteral("Space"));
         const bool on = s->budgetBox()->isChecked();
         if (on && tabTo(s->dayField(), true)) keys(QStringLiteral("Enter 42230 Enter"));
         // The cursor comes back to the voucher once the budget has closed.
         if (waitForCursor(w) && toBox() && s->budgetBox()->isChecked()) keys(QStringLiteral("Space"));
         return on && !s->budgetBox()->isChecked();
     }},
    // Enter on the empty sub-account of 21010 長期借入金, an account with sub-accounts.
    {"TInput3", "補助科目の選択",
     [](QWidget* w) {
         if (!tabTo(entry(w)->dayField(), true)) return false;
         keys(QStringLiteral("Enter 21010 Enter Enter"));
         return true;
     }},
    // Enter on the emptied department of a new voucher's first line (its accounts, amount and
    // 摘要 typed first), which shows under one numbering series only.
    {"TInput3", "部門の選択",
     [](QWidget* w) {
         keys(QStringLiteral("F5"));
         if (!tabTo(entry(w)->dayField(), true)) return false;
         keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter One Enter Enter Backspace Enter"));
         return true;
     },
     &oneSeries},
    pressing("TInput3", "伝票印刷"),
    // The print of the voucher shown: a stored one.
    {"TInput3", "単票印刷",
     [](QWidget* w) {
         if (!loadVoucher(w, "20005")) return false;
         press(w, QStringLiteral("単票印刷"));
         return true;
     }},
    pressing("TInput3", "日記帳印刷"),
    pressing("TInput3", "調書"),
    pressing("TInput_Work2", "ＣＳＶ入力・出力"),
    pressing("TInput_Work2", "伝票の部門変更"),
    pressing("TInput_Work2", "期間指定した伝票の読込"),
    // The button behind the captionless label's double-click.
    {"TInput_Work2", "CSV伝票入力",
     [](QWidget* w) {
         auto* aux = qobject_cast<journal::TInput_Work2*>(w);
         aux->toggleCustomerButton();
         press(w, QStringLiteral("CSV伝票入力"));
         return true;
     }},
    // Enter on an account code shorter than a code opens the accounts to pick from.
    {"TInput_Work2", "補助コードの削除の科目",
     [](QWidget* w) {
         auto* aux = qobject_cast<journal::TInput_Work2*>(w);
         if (!tabTo(aux->subCodeAccount())) return false;
         keys(QStringLiteral("Enter"));
         return true;
     }},
    // Last of its window's: 補助作業 closes once the codes' window has closed.
    pressing("TInput_Work2", "科目コードの付け替え"),
});

// A name in the grid of `window`'s only grid: column `field` of the row whose first column shows
// `row`, typed with the n-th value and left open; `query` reads it where the window keeps it.
TypedField nameCell(const char* row, const char* field, std::function<QString(int n)> value, QString query, bool inWork)
{
    TypedField f{
        "grid cell open",
        [=](QWidget* w) {
            auto* g = w->findChild<controls::TLibGrid*>();
            return tabTo(g) && downTo(g, QString::fromLatin1(row)) && rightTo(g, QString::fromLatin1(field));
        },
        value,
        [query](int) { return query; },
        value,
        [=](QWidget* w, int n) { return inGrid(w, nullptr, QString::fromLatin1(field), value(n)); },
        value};
    f.inWork = inWork;
    return f;
}

std::vector<WalkedScreen> walked()
{
    // 仕訳の雛型 on a stored voucher registers: the name of a head of A高等学校 (一時記憶, ID 1),
    // its cell open.
    const TypedField headName = nameCell("1", "Name", [](int n) { return QStringLiteral("Rent%1").arg(n); },
                                         QStringLiteral("SELECT Name FROM DMemH WHERE ID = 1"), true);
    // 消費税記載特例: the name of the exception 1, its cell open.
    const TypedField exceptionName = nameCell("1", "Skisaimei", [](int n) { return QStringLiteral("Exc%1").arg(n); },
                                              QStringLiteral("SELECT Skisaimei FROM syohizeiset WHERE SkisaiID = 1"),
                                              false);
    // The members of the total 高校法人計 (department 1), chosen before 繰越金設定 opens on it: the
    // total's name typed anew.
    const auto totalName = [](int n) { return QStringLiteral("Sum%1").arg(n); };
    const TypedField heigouName{
        "a plain field",
        [](QWidget* w) { return tabTo(qobject_cast<core::Theigou*>(w)->Edit1); },
        totalName,
        [](int) { return QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = 1"); },
        totalName,
        [](QWidget* w, int) { return qobject_cast<core::Theigou*>(w)->Edit1->text(); },
        totalName};
    // B中学校's 集計対象, its cell open: typed the other way from what the year holds.
    auto flagTyped = std::make_shared<QMap<int, QString>>();
    const TypedField heigouMark{
        "grid cell open",
        [](QWidget* w) {
            auto* g = qobject_cast<core::Theigou*>(w)->FixDBGrid1;
            if (!tabTo(g)) return false;
            auto code = [g] { return g->model()->index(g->currentIndex().row(), core::HeigouModel::ColCode).data().toString(); };
            for (int i = 0; i < 20 && code() != QStringLiteral("3"); ++i) keys(QStringLiteral("Down"));
            for (int i = 0; i < 10 && g->currentIndex().column() < core::HeigouModel::ColF12; ++i) keys(QStringLiteral("Right"));
            return code() == QStringLiteral("3") && g->currentIndex().column() == core::HeigouModel::ColF12;
        },
        [flagTyped](int n) {
            const QString held = core::DM().AAA().scalar(QStringLiteral("SELECT COALESCE(F12, 0) FROM BUMON WHERE code = 3")).toString();
            return (*flagTyped)[n] = held == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
        },
        [](int) { return QStringLiteral("SELECT COALESCE(F12, 0) FROM BUMON WHERE code = 3"); },
        [flagTyped](int n) { return flagTyped->value(n); },
        [](QWidget* w, int) {
            auto* g = qobject_cast<core::Theigou*>(w)->FixDBGrid1;
            if (const QString open = openCellIn(g); !open.isEmpty()) return open;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (g->model()->index(r, core::HeigouModel::ColCode).data().toString() == QStringLiteral("3"))
                    return g->model()->index(r, core::HeigouModel::ColF12).data().toString();
            return QStringLiteral("not shown");
        },
        [flagTyped](int n) { return flagTyped->value(n); }};
    return {
        {"TShiwakeMem3", "BtnInput3", 2, {headName}, {escape(), button("キャンセル"), windowClose()}, {}, {}, "TShiwakeMem3",
         {"雛型登録"}, {"INSERT INTO DMemH (GID, ID, Name) VALUES (2, 1, '一時記憶')"}},
        {"Tsyohizeiset", "BtnInput3", 2, {exceptionName}, {escape(), button("閉じる"), windowClose()}, {}, {},
         "Tsyohizeiset", {"消費税記載特例"}},
        {"Theigou", "BtnKurikoshi", 1, {heigouName, heigouMark}, {escape(), button("キャンセル"), windowClose()}, {}, {}, "Theigou"},
    };
}

const WalkRows rows(walked);

const WalkRows aside(std::vector<SetAside>{
    {"TInput_Work2", "the range, dates and codes are what each task's button runs with, after its question; nothing is "
                     "written before, and they are not kept"},
    {"TCSV_Out", "the file and the voucher range are what 出力 and 入力 run with; nothing is written before"},
    {"TInput3Pform", "a print's range and choices: 実行 prints them and nothing of the year is written"},
    {"TInput3Pform2", "a print's period and choices: 実行 prints them and nothing of the year is written"},
    {"Tcyosyosettei", "the slips' texts and options are the print's settings: every close keeps them (only those "
                      "changed), as 会計期首 keeps its fields; it has no way to discard, so nothing typed is lost", true},
    {"TdenpyoReNo", "the pairs of codes are what 変換実行 replaces the journal's codes with, in a work table made "
                    "afresh at each opening; nothing is written before 変換実行"},
    {"Tdenpyo_Bhenkou", "the range and the departments are what 実行 moves; nothing is written before"},
    {"Tdenpyo_Load", "the folder and the period are what 実行 reads from; nothing is written before"},
});

}  // namespace
