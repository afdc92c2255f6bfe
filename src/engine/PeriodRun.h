#pragma once
// What a period dialog does once its dates and choices are accepted, without widgets: the work
// head's period, the period state of the shared state, the stages of the engine in the order of
// the dialog and path, and the current department kept. The dialogs (engine/ui/PeriodDialogs.h)
// and the screens that recompute a period without showing a dialog call runPeriod.
#include "core/dm/DM.h"
#include "core/settings/Regist.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace pel::engine {

class EngineProgress;
class TCalc1;
class TCalc5;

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
};

enum class Stage {
    MakeDenpyou,
    MakeDenpyouB,
    NaitoriDenpyou,
    CreateTable,
    Calc1,
    Calc1B,
    Calc2,
    CalcC,
    UtiwakeCreateTable,
    UtiwakeCalc1,
    UtiwakeCalc2,
    UtiwakeCalc3,
    UtiwakeZero,
    TukibetuCreateTB2,
};

// One stage call: flag is the Boolean argument of the stages that take one (CreateTable's flg, the
// naitoriF of Calc1, Calc1B, Calc2, utiwakeCreateTable, utiwakeCalc1), value the 集計金額 index of
// utiwakeCreateTable.
struct StageStep {
    Stage stage;
    bool flag = false;
    int value = 0;
    bool operator==(const StageStep&) const = default;
};

// The stages of a run in order. aggregate: the current department is a total (InputBumon <= 0).
std::vector<StageStep> stagePlan(PeriodForm form, bool aggregate, const PeriodChoices& choices);
// The plan as text, one call a line ("CreateTable(False)", "Calc1(K, S, E, True)" …).
QStringList describePlan(const std::vector<StageStep>& plan);

struct PeriodRequest {
    PeriodForm form = PeriodForm::Kikan;
    QDate from;  // 自 as typed (a real date)
    QDate to;    // 至
    PeriodChoices choices;
};

struct PeriodResult {
    QDate K, S, E;
    // What the stages found for the user: vouchers whose fund side had no line, and figures that
    // did not read as money.
    QStringList invalidVouchers;
    QStringList badFigures;
};

// The findings of a run as the text of one box; empty when there are none.
QString findingsText(const PeriodResult& result);

// The run of a period dialog's 実行 after its checks: the work head's 自期日 and 至期日 written and
// read back as S and E; K the fiscal-year start (the data folder's, the work head's for the
// breakdown); TaxInclFlg, TaxInclMode := 0, SeiriMode, MikessaiFlg (and Flg999Out for the
// breakdown) from the choices; the stages of stagePlan; and the current department (CurBumonNo,
// CurBumonCode) as it was before, also when a stage fails. A failing stage has rolled its own
// writes back; its exception reaches the caller. The comparison stages read BBB, which the
// caller binds first (bindComparisonFolder). When the work tables are those of the same request
// and nothing was written to the data or work folder since, no stage runs and the findings are
// those of that run.
PeriodResult runPeriod(pel::core::TDM& dm, TCalc1& calc1, TCalc5& calc5, const PeriodRequest& request,
                       EngineProgress* progress = nullptr,
                       const std::function<void(int done, int total)>& stageDone = {});

// How many runs found the work tables of the same request current and ran no stage (for tests
// and benchmarks).
inline int periodRunsReused = 0;

// A date of the settings table head of a data or work folder (会計期首, 自期日, 至期日); invalid when
// there is none.
QDate headDate(pel::db::Database& db, const QString& field);

// The monthly summary's limit: its tables hold at most twelve month columns.
inline const QString kMonthlyTooLongMessage = QStringLiteral("月別集計の期間は12か月以内で指定してください。");
inline const QString kBadDateMessage = QStringLiteral("日付に誤りがあります。");
inline const QString kBadPastYearMessage =
    QStringLiteral("過年度のデータパス名が間違っていますので、実行できません。");
inline const QString kRunFailedMessage = QStringLiteral("集計できませんでした。");

// Binds BBB, read-only, to the past year's data folder typed in the comparison panel (a relative
// folder is taken from the program folder). False, with BBB unbound, when the folder holds no data
// folder with the year's settings (head) and journal (denpyou1).
bool bindComparisonFolder(pel::core::TDM& dm, const QString& folder);

// --- saved options (Regist of the program folder) ------------------------------------------

inline constexpr int kLedgerOptionsId = 3759;     // Tkikan and Tkikan1B
inline constexpr int kBreakdownOptionsId = 7352;  // Tkikan3C

// A stored choice as an item index of a group of `items` items: NULL (or nothing stored) reads
// 0, an index beyond the group selects its last item.
int storedIndex(const QVariant& value, int items);

// The saved options are read and written through the Regist read model of the program folder.
using pel::core::RegistRow;
using pel::core::readRegist;
using pel::core::writeRegist;

}  // namespace pel::engine
