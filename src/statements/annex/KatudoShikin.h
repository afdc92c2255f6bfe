#pragma once
// The funds statement by activity section: its lines (kamoku3) copied into the work folder, each
// filled with the period's fund lines tied to it, and the subtotals and totals worked out over them.
#include "platform/db/Currency.h"

#include <QString>

#include <vector>

namespace pel::db {
class Database;
}

namespace pel::statements {

// The line whose amount is receipts less payments of its tied fund lines; every other line takes
// the plain sum of its tied lines.
inline constexpr int kKatudoNetLine = 170;

// Empties the work kamoku3 of www, copies every line of aaa's kamoku3 into it, gives each line the
// sum of the work kamoku2 lines whose FlgM names it (0 when none) and runs SumSections. Nothing is
// written to aaa.
void openKatudoShikin(pel::db::Database& aaa, pel::db::Database& www);

// One pass over the work kamoku3 in ID order: detail lines (FlgA 0) feed the level-3 and level-4
// totals plainly and the levels 6, 7, 8 and 11 as receipts (FlgC 1) less payments; each total line
// takes its level's running amount and resets it (7 resets 6 too; 8 never resets; a subsection
// heading, FlgA 9, resets 3 and 4). A NULL amount counts as 0.
void SumSections(pel::db::Database& www);

// The statement's closing funds (its last level-8 line, 翌年度繰越支払資金) set against the funds
// statement's closing line "#0020" of the work kamoku2, which holds the cash accounts' balance.
// They differ when a fund line carries no tie or the funds statement itself does not balance.
struct KatudoClosing {
    bool checked = false;  // both lines present
    pel::db::Currency statement;
    pel::db::Currency funds;
    bool agrees() const { return !checked || statement == funds; }
};
KatudoClosing katudoClosing(pel::db::Database& www);

// Shown when the closing funds of the two statements differ.
inline const QString kKatudoUnbalancedMessage = QStringLiteral(
    "活動区分資金収支計算書の翌年度繰越支払資金が資金収支計算書と一致しません。\n"
    "連結コードの設定と資金収支計算書を調べてください。");

// The rows the print shows: every total and heading line and each detail line that is not 0.
QString katudoShikinPrintSql();

// What the user may change on a line of the work kamoku3: its amount and its level.
struct KatudoLine {
    int id = 0;
    pel::db::Currency amount;
    int flgA = 0;
    bool operator==(const KatudoLine&) const = default;
};
// The lines of the work kamoku3 in ID order (a NULL amount or level counts as 0). The screen keeps
// them as filled at opening and compares them on closing: what the user corrected is not kept,
// since every opening fills the statement again.
std::vector<KatudoLine> katudoLines(pel::db::Database& www);

// Asked on closing the screen after amounts were changed: はい prints first, いいえ closes,
// キャンセル stays.
inline const QString kKatudoChangedQuestion = QStringLiteral(
    "金額が変更されています。\n"
    "変更した金額は保存されません。次にこの画面を開くと、資金収支計算書から集計し直した金額に戻ります。\n\n"
    "閉じる前に印刷しますか？");

// Asked when Escape would put back an amount or level typed on a line and not yet entered:
// はい enters it, いいえ puts the line back, キャンセル goes on typing.
inline const QString kKatudoTypedQuestion = QStringLiteral(
    "入力された金額はまだ確定していません。確定しますか？\n"
    "（いいえ：入力前の金額に戻します）");

// A detail line keeps FlgA 0: any other level takes its amount out of the sums (a heading, 9,
// even resets the running subtotals) without a word. %1 is the level typed.
inline const QString kKatudoLevelRefused = QStringLiteral(
    "FlgAに%1は入力できません。\n"
    "金額を入力する行（FlgA＝0）を集計行や見出しに変えると、その行の金額が合計から外れます。");
bool katudoLevelAllowed(int flgA);

}  // namespace pel::statements
