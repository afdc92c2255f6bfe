#pragma once
// What a period dialog does once its dates and choices are accepted, without widgets: the work
// head's period, the period state of the shared state, the stages of the engine in the order of
// the dialog and path, and the current department kept. The dialogs (engine/ui/TPeriodDialog.h)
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

// The four period dialogs and their choices (core/dm/Period.h, where the period value keeps them).
using PeriodForm = pel::core::PeriodForm;
using PeriodChoices = pel::core::PeriodChoices;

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
// What each stage of the plan does when runPeriod runs it, one line a stage: a total's work
// journal is posted as it is built, so there the journal's stage does nothing of its own and the
// posting's stage only hands on what the build found.
QStringList describeRun(const std::vector<StageStep>& plan, bool aggregate);

struct PeriodRequest {
    PeriodForm form = PeriodForm::Kikan;
    QDate from;  // 自 as typed (a real date)
    QDate to;    // 至
    PeriodChoices choices;
};

struct PeriodResult {
    QDate K, S, E;
    // The period the run made, as the data module keeps it (TDM::period()); its K is the work
    // head's 会計期首, which the K above equals for the breakdown only.
    pel::core::Period period;
    // What the stages found for the user: vouchers whose fund side had no line, and figures that
    // did not read as money.
    QStringList invalidVouchers;
    QStringList badFigures;
};

// The findings of a run as the text of one box; empty when there are none.
QString findingsText(const PeriodResult& result);

// The run of a period dialog's 実行 after its checks: the work head's 自期日 and 至期日 written as S
// and E; K the fiscal-year start (the data folder's, the period's K for the breakdown); the
// period value with the run's choices and department made the data module's period once every
// stage went through; TaxInclFlg, TaxInclMode := 0, SeiriMode, MikessaiFlg (and Flg999Out for the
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

// A date of the settings table head of a data folder (会計期首); invalid when there is none. The
// work folder's period is a value (TDM::period()), not read back from its head.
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
