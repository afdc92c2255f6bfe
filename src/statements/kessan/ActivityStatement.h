#pragma once
// The activity statement's preparation over the work chart: the carry-forward lines, the print
// copy with its filler rows and the reference table of the receipt and payment totals.
#include "platform/db/Currency.h"
#include "statements/kessan/StatementRows.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::statements {

// The carry-forward lines of the work chart kamoku, run each time the print screen opens. A FlgG
// 118 line is named "当年度消費収入超過額" (FlgG 120: "翌年度繰越消費収入超過額"); its surplus stays
// on the line and a deficit moves, as a positive amount, to the line with the next code, FlgG 1181
// "当年度消費支出超過額" (1201: "翌年度繰越消費支出超過額"), appended when missing. When neither
// amount is positive both become 0 (on the 120 line its 前残高 too). A deficit only leaves the line
// when it lands on the carry line: when the next code is another account the line stays as it was.
// Every line present at the start is visited; a second run changes nothing. One transaction.
void CarryLines(pel::db::Database& www);

// The print work table of the activity statement.
inline const QString kActivityPrintTable = QStringLiteral("$$wk");

// Refills the print copy Wkamoku with the activity rows of the work chart (FlgB 2, a level other
// than 5), creating it from kamoku's layout when it is missing.
void refillActivityWkamoku(pel::db::Database& www);

// The rows of Wkamoku that the activity statement prints (where: StatementWhere of statement 1),
// in code order.
std::vector<PrintRow> activityRows(pel::db::Database& www, const QString& where);

// Drops and creates $$wk and writes the rows into it in order (ID = print order), all in one
// transaction.
void writeActivityPrintTable(pel::db::Database& www, const std::vector<PrintRow>& rows);

// A column of a print table after its ID, code and 科目名: name, SQL type and the value of a row.
struct PrintColumn {
    QString name;
    QString type;
    std::function<QVariant(const PrintRow&)> value;
};
// The flag columns FlgA … of a print table, in the order given ("ABCEGKL").
std::vector<PrintColumn> flagColumns(const QString& letters);
// Drops and creates a print table (ID INTEGER PRIMARY KEY AUTOINCREMENT, code VARCHAR(5),
// 科目名 VARCHAR(40), the columns) and writes the rows in order, so ID is the print order; filler
// rows without code and name. One transaction.
void writePrintTable(pel::db::Database& www, const QString& table, const std::vector<PrintColumn>& columns,
                     const std::vector<PrintRow>& rows);

// The vertical labels (kamokuK, kamokuL) of every row of a print table by ID, worked out afresh
// over the table in ID order (not in a calculated-field callback, whose call order the report
// engine does not promise).
using VerticalLabelMap = QHash<qint64, std::pair<QString, QString>>;
VerticalLabelMap verticalLabelsOf(pel::db::Database& www, const QString& table);

// The reference table under the statement: the level-4 totals and the reserve line of Wkamoku
// summed by FlgC, receipts first, an empty amount counting as 0.
QString activityReferenceSql();
// Its row label: "事業活動収入計" for receipts (FlgC other than 0), "事業活動支出計" for payments.
QString activityReferenceLabel(const std::optional<int>& flgC);

// What one printed row of the activity statement shows.
struct ActivityRow {
    QString name;                          // Tkamokumei
    std::optional<pel::db::Currency> kin1, kin2, kin3, kin4;
    bool visible = true;                   // MasterData1: headings (9, 10) and FlgG 999 below 87070 hidden
    bool reserveLine = false;              // FlgG 991: the reserve in parentheses, no result
    bool carryLine = false;                // Shape4: the diagonal over the difference cell
    bool filler = false;                   // prints blank
    bool shaded = false;                   // FlgA 3
    bool singleRule = true;                // L2, L3 (else L4)
    bool closingRule = false;              // L5
};
// row: the values of one row by field name; reserve: the activity reserve amount.
ActivityRow QueryPLCalcFields(const std::function<QVariant(const QString&)>& row, bool justify,
                        const std::optional<pel::db::Currency>& reserve);

}  // namespace pel::statements
