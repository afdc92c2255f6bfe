#pragma once
// Bulk changes of a chart and the chart check. Every function takes the chart's database (a data
// folder or a template folder) and, where the tool also reaches the work folder, that one; tables
// the chart's database lacks (a template has no copies, journal or ratios) are skipped. Each
// write runs in one transaction: on any failure nothing is changed and a Japanese message comes
// back (empty on success).
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::chart {

// ---- the chart check ----------------------------------------------------------------------------

// Rebuilds `WTBL` of `work`: one row per account of `chart` in code order with its stripped name
// and seven flags; a posting account (FlgA "0") also with the payment line (L) and the receipt line
// (R) it feeds: the lines of its own code, replaced by the lines of the same FlgH when FlgH is above
// 20 (a receipt line on the R side, any other on the L side; a later match replaces an earlier one).
void kamokuCHK(db::Database& chart, db::Database& work);

// The long-lived check object: the chart tables it reads can be pointed at another database (the
// chart editor points them at its own), the check table stays in the work folder.
class TCalcM {
public:
    void setDatabases(db::Database* chart, db::Database* work) { chart_ = chart; work_ = work; }
    void setChartDatabase(db::Database* chart) { chart_ = chart; }
    db::Database* chartDatabase() const { return chart_; }
    // Raises DbError when no databases are set or a table cannot be read or written.
    void kamokuCHK();

private:
    db::Database* chart_ = nullptr;
    db::Database* work_ = nullptr;
};
// The program's one instance; the start-up points it at the year's folders.
TCalcM& CalcM();

// ---- names ----------------------------------------------------------------------------------------

// The fund line's name derived from an activity account's name (資金収支科目への複写): blanks and
// label dropped, the payment or receipt wording, the indentation of the account's level (and of
// the line's FlgE for a small account).
QString NameToFundLine(const QString& accountName, bool payment, int level, int lineFlgE);

// The indentation of one name by its level and the level-2 rows above it (字頭揃え).
struct NameIndenter {
    bool afterLevel2 = false;
    QString indent(const QString& name, int level, int flgE);
};

// 字頭揃え over every name of `kamoku2` (fundLines) or `kamoku`, in key order.
QString alignNames(db::Database& chart, bool fundLines);

// 資金収支科目への複写: the fund line of the same code (payment for FlgH 13, receipt for FlgH 11)
// of every activity account below "90000" takes the derived name, the account's level and its side.
QString copyNamesToFundLines(db::Database& chart);

// C/F科目連番のﾘﾅﾝﾊﾞﾘﾝｸﾞ: the fund lines numbered 100, 200, … in their order.
QString renumberFundLines(db::Database& chart);

// ---- codes ----------------------------------------------------------------------------------------

// What the code change was asked: each pair is used when both of its fields are filled.
struct CodeChange {
    QString oldCode, newCode;          // 勘定科目のコード
    QString oldReceipt, newReceipt;    // 収入の資金科目の連番
    QString oldPayment, newPayment;    // 支出の資金科目の連番
};
// The message a failed code change or renumbering shows.
QString codeChangeFailedMessage();
QString lineNumberMessage();
// The typed values' fault, empty when they can be used.
QString checkCodeChange(const CodeChange& change);
// The code change in one transaction over the chart's database and (when given) the work folder:
// the account code through the chart, its copies, sub-accounts, ratios and journal and through the
// work folder's dictionary, learning lists and templates; the line numbers through the fund lines
// and their copies.
QString changeCodes(db::Database& chart, db::Database* work, const CodeChange& change);

// Account-code renumbering: the accounts whose codes lie in [start, end] get newStart, newStart +
// step, … with everything the code change carries. The texts are the typed fields (non-numbers 0).
struct Renumbering {
    QString start, end, newStart, step;
};
QString renumberAccounts(db::Database& chart, db::Database* work, const Renumbering& r);

}  // namespace pel::chart
