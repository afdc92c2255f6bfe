#pragma once
// The period of the work folder as a value: the dates a period run (or the opening of a year, the
// tax and budget screens, the new-year run) set, and the choices of the run that made the work
// tables. A run returns it and the data module keeps it (TDM::period()); screens, stages and prints
// take it from there. The work head (head.会計期首, 自期日, 至期日) keeps the same dates for the
// report templates that print them; C++ code does not read them back from the row.
#include <QDate>

namespace pel::db {
class Database;
}

namespace pel::core {

class TDM;

// The four period dialogs.
enum class PeriodForm {
    Kikan,    // the statements
    Kikan1B,  // the ledgers and the trial balance (with the same-period comparison)
    Kikan3C,  // the departmental breakdown
    KikanD,   // the monthly summary
};

// A dialog's choices as item indexes of its groups.
struct PeriodChoices {
    int seiri = 0;       // 整理伝票の扱い: 0 include, 1 leave out, 2 only (Tkikan1B)
    int mikessai = 0;    // 未決済伝票の扱い: 0 include, 1 leave out
    int naitori = 0;     // 内部取引仕訳 (Tkikan, Tkikan1B): 1 leaves internal transactions out
    int comparison = 0;  // 過年度との差異 (Tkikan1B): 1 same period of the past year
    int amounts = 0;     // 集計金額の選択 (Tkikan3C): handed to the breakdown tables
    int flg999 = 0;      // FlgH=999の科目の出力 (Tkikan3C): 0 する, 1 しない
    bool operator==(const PeriodChoices&) const = default;
};

struct Period {
    QDate K;  // 会計期首 of the work head: the start of the fiscal year the period lies in
    QDate S;  // 自期日
    QDate E;  // 至期日

    // The run that made the work tables of this period; false when the dates were set without a
    // run (the opening of a year, a tax or budget screen) or restored from the work head.
    bool ran = false;
    PeriodForm form = PeriodForm::Kikan;
    int bumonNo = -1;    // CurBumonNo of the run
    int inputBumon = 0;  // InputBumon of the run: 1 input, 0 total, 999 automatic apportionment
    PeriodChoices choices;

    bool operator==(const Period&) const = default;
};

// The dates the work head holds, for the period a run of an earlier session left there: the data
// module reads them once when the work folder is bound. Invalid dates when the head has no row.
Period readWorkHead(pel::db::Database& www);

// Writes S and E into the work head's first row (appending a row when there is none) for the
// templates, and makes them the data module's period; K and the run stay unless withK, which
// writes K as 会計期首 too. A period set this way was made by no run.
void setWorkPeriod(TDM& dm, const QDate& S, const QDate& E);
void setWorkPeriod(TDM& dm, const QDate& K, const QDate& S, const QDate& E);

}  // namespace pel::core
