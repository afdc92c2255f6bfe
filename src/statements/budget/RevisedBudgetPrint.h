#pragma once
// The supplementary-budget print (補正予算書): for revision n (1 to 4) each line of the current
// department's activity budget, funds budget or personnel breakdown shows the budget before the
// revision (既定予算額), the revision (補正予算額) and the budget after it (補正後予算額), worked
// out from 当初予算 and 補正額１ … 補正額４ alone (the budget screen's revision ticks play no part).
// The work tables WKTBL (funds, personnel) and $$wk (activity) are written in the work folder.
#include "core/print/PrintConventions.h"
#include "platform/db/Currency.h"
#include "statements/kessan/StatementPrint.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <optional>

namespace pel::core {
class TDM;
}

namespace pel::statements {

inline constexpr int kRegYosanPForm2 = 204;

// "選　　択": revision n is item n − 1.
QStringList revisionItems();
// The statement (RadioGroup5).
enum RevisedStatement { RevisedActivity = 0, RevisedFunds = 1, RevisedPersonnel = 2 };
QStringList revisedStatementItems();

// The options (Regist row 204). Names are the slots P1, P2, P4, P6 … P14, S1, S2, S4; PageNo and
// StartPage are not kept.
std::vector<pel::core::print::OptionSpec> revisedPrintOptions();
// What the screen mends after reading a kept row: a row pitch above 10 or no number becomes "5",
// a left margin below 10 "20".
void applyRevisedOpeningFixes(pel::core::print::OptionValues& o);

// kin1 既定予算額, kin2 補正予算額, kin3 補正後予算額 of revision n from 当初予算 and 補正額１ … ４
// (amounts[0] … amounts[4], empty counting 0).
struct RevisionAmounts {
    pel::db::Currency kin1, kin2, kin3;
};
RevisionAmounts revisionAmounts(int n, const std::array<std::optional<pel::db::Currency>, 5>& amounts);

struct RevisedFilterOptions {
    int zeroRows = 0;  // "０円科目の印刷": 0 する, 1 しない
    int majors = 0;    // "大科目の印刷": 0 する, 1 しない
    int level = 0;     // "小科目の印刷"
};
RevisedFilterOptions revisedFilterOptions(const pel::core::print::OptionValues& o);
// Over WKTBL: the revision amounts, the totals at the chosen level and the lines always kept; the
// funds statement adds the FlgG 112 line after an unbracketed "or".
QString BuildRevisedFilter(bool fundsStatement, const RevisedFilterOptions& o);
// Over Mkamoku: 予算 and 当初予算 decide (not the revision amounts); the reserve line comes back when
// its 当初予算 is not 0.
QString BuildRevisedActivityFilter(const RevisedFilterOptions& o);

// "第２回資金収支補正予算書" …
QString revisedTitle(int revision, int statement);

// Drops WKTBL (a missing table is no error), creates it and writes one row per line of the
// department's funds chart with revision n's amounts; headings without amounts. One transaction.
void fillRevisionTable(pel::db::Database& aaa, pel::db::Database& www, int bumon, int revision);

// What the screen hands to a print besides its options.
struct RevisedPrintRequest {
    int revision = 1;                  // 1 … 4
    int statement = RevisedActivity;
    QString printDateText;             // the print-date edit's text
    std::optional<QDate> endDate;      // "下記の年月日を至期日に指定する" ticked: its date
};

// The print of one statement; NotANumber when the row pitch, the font size or the left margin is no
// whole number, before any work table is touched. sqlShown: the activity statement's SQL, for the
// text box at the foot of the screen.
std::optional<StatementPrintJob> setupRevisedPrint(const RevisedPrintRequest& req, const pel::core::print::OptionValues& o,
                                                   pel::core::TDM& dm, QString* sqlShown = nullptr);

}  // namespace pel::statements
