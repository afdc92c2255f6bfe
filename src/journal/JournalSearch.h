#pragma once
// The journal seen as lines: the line list (仕訳一覧表), the search with its in-place correction of
// simple lines (仕訳検索) and the check of the lines against the chart (仕訳点検). Plain logic over
// the data folder (denpyou1, kamoku, hojokamoku, anbunwari, Bumon) and the work folder (the chart
// copies, wdenpyo, WTBL10); the tabs of the entry screen wire their controls to it.
#include "core/dm/JournalLine.h"
#include "journal/ShownVoucher.h"
#include "masters/chart/ChartRules.h"
#include "platform/db/Currency.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <map>
#include <optional>
#include <utility>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const QString kMsgSaveChanges = QStringLiteral("変更したデータを保存しますか。");
inline const QString kMsgBadSearchLine = QStringLiteral("伝票番号【%1-%2】の仕訳が不備ですから登録できません。");
inline const QString kMsgCheckClean =
    QStringLiteral("点検の結果、不正な伝票はありませんでした。ただし、仕訳の間違いなどは点検の対象外です。");
inline const QString kMsgBadAmountRange = QStringLiteral("金額範囲には数値を入力してください。");
// A number, but beyond what an amount can be.
inline const QString kMsgAmountRangeTooLarge =
    QStringLiteral("金額範囲の数値が扱える範囲（±922,337,203,685,477円）を超えます。");
inline const QString kMsgBadPeriod = QStringLiteral("期間範囲には正しい日付を入力してください。");

// The entry rule: an account lines may be posted to (a detail account, not a taxable heading of
// the balance-sheet kind, not a fund-total account).
bool isPostableAccount(const QVariant& flgA, const QVariant& flgB, const QVariant& flgH, const QVariant& flgG);
// The same rule on an account of the chart's read model (an empty level is no detail account).
bool isPostableAccount(const chart::ChartRow& account);
// The check's own, older rule: an account the check lists as "不正な科目コード2".
bool checkRefusesAccount(const QVariant& flgA, const QVariant& flgB, const QVariant& flgH);

// ---- 仕訳一覧表 -------------------------------------------------------------------------------

enum class LineOrder { Number, Date };

// The line list: every line with its account and sub-account names, in the order; limited to one
// department's lines when deptCode is given and to one day when day is valid.
struct LineQuery {
    QString sql;
    db::Params params;
};
LineQuery lineListQuery(LineOrder order, const std::optional<int>& dept, const QDate& day = {});

// ---- 仕訳検索 ---------------------------------------------------------------------------------

enum class VoucherKind { All, Seiri, Mikessai, Naitori };

struct SearchCriteria {
    QString debitCode, creditCode;  // 科目 借方 / 貸方
    QString debitSub, creditSub;    // 補助科目
    QString description;            // 摘要名, matched literally in either description
    std::optional<int> dept;        // 部門別 with its department; none: すべて
    QString lowerAmount, upperAmount;  // as typed; an upper "0" is no limit
    QDate from, to;
    VoucherKind kind = VoucherKind::All;
};

// The condition as SQL text with every typed value bound (the order and the meaning of the terms
// are those of the search: equal codes either side, different codes both sides, the same for
// the sub-accounts, the description on both fields, the department, the amounts, the period, the
// kind). error is set, and the text empty, when an amount is not a number (or a number beyond the
// money range) or a date is missing.
struct SqlCondition {
    QString text;
    db::Params params;
    QString error;
};
SqlCondition searchCondition(const SearchCriteria& c);
// The whole search statement over denpyou1 for the condition, in voucher order.
QString searchStatement(const QString& condition);

struct SearchTotals {
    int count = 0;
    db::Currency debit, credit;
};

// The fields of a result row the user may change, as wdenpyo names them.
inline const QStringList kEditableSearchFields = {
    QStringLiteral("FlgU"), QStringLiteral("FlgV"), QStringLiteral("Lkingaku"), QStringLiteral("LflgS"),
    QStringLiteral("Lcode"), QStringLiteral("LHcode"), QStringLiteral("RflgS"), QStringLiteral("Rcode"),
    QStringLiteral("RHcode"), QStringLiteral("tekiyou1"), QStringLiteral("tekiyou2"), QStringLiteral("FlgW"),
    QStringLiteral("FlgT")};

// What 変更を確定 did.
struct ConfirmResult {
    enum class Outcome {
        Written,   // every changed row is stored (or none was changed)
        Refused,   // a changed row failed its check, or the journal refused the write: nothing
                   // written, the changes stay pending
        Conflict,  // rows another clerk changed or deleted since the search are not written, the
                   // others are; the result is searched again
    };
    Outcome outcome = Outcome::Written;
    QString message;  // empty when written
    bool written() const { return outcome == Outcome::Written; }
};

// One search and its pending corrections. wdenpyo (work folder) holds the result; the lines as
// the search read them are kept here, so that a correction is written only over a journal line
// nobody changed since.
class JournalSearch {
public:
    JournalSearch(db::Database& aaa, db::Database& www);

    // 検索実行: empties wdenpyo and fills it in one transaction (names trimmed, descriptions cut to
    // 40 bytes without splitting a character). Throws db::DbError when the query fails; the
    // previous result is then kept. Pending changes are dropped.
    SearchTotals run(const SearchCriteria& c);
    bool hasRun() const { return ran_; }
    const SearchCriteria& criteria() const { return criteria_; }
    SearchTotals totals() const;

    // The result rows in the order (all wdenpyo columns by name, see rowField).
    struct Row {
        int sno = 0, sub = 0;
        QVariantMap v;
        bool compound() const;  // debit and credit amounts differ: read-only, drawn blue
    };
    std::vector<Row> rows(bool byDate) const;
    Row row(int sno, int sub) const;

    // Changes one field of a simple line (chkmdy set, the credit amount follows the debit); false
    // for a compound line or a field that cannot be changed.
    bool setField(int sno, int sub, const QString& field, const QVariant& value);
    // Enter on a code column: the name from the work chart / sub-accounts goes beside it; an
    // unknown code cancels the row's change (the row as the search read it) and gives false.
    bool lookupName(int sno, int sub, const QString& codeField);
    bool pending() const;

    // 変更を確定 without the question: checks every changed row (the first bad one refuses the
    // whole, naming it), then writes them in one transaction. Inside it each changed row's
    // voucher is compared whole with the voucher as the search read it (every line, every
    // column, the lines the result does not show among them): the rows of a voucher another
    // clerk changed, added a line to or deleted since are not written over nor made again; the
    // other rows are written,
    // the message names the vouchers and the changes not written, and the search runs again so
    // that the result shows the journal as it now is.
    ConfirmResult confirm();
    // What became of the voucher of the result row (sno, sub) since the search read it (or since
    // this search wrote it): before the entry tab opens it.
    ShownVoucher shownSince(int sno, int sub) const;

private:
    QString checkRow(const Row& r) const;
    void cancelRow(int sno, int sub);

    db::Database& aaa_;
    db::Database& www_;
    SearchCriteria criteria_;
    bool ran_ = false;
    std::map<std::pair<int, int>, QVariantList> read_;  // the shown fields as the search read them
    std::map<std::pair<int, int>, core::JournalLine> lines_;  // the journal lines as read, whole
    std::map<int, int> deletions_;  // voucherDeletions() noted before the lines were read
    ListRead listRead_;             // the mark and the vouchers of the lines, read with them
};

// ---- 仕訳点検 ---------------------------------------------------------------------------------

struct CheckOutcome {
    int listed = 0;   // rows of WTBL10
    int cleared = 0;  // tax categories cleared (0 while locked)
    // What the list was read from, and the journal lines it lists (by SNo, Sub_No) as read then:
    // what opening a listed voucher later compares with.
    ListRead read;
    std::map<std::pair<int, int>, core::JournalLine> lines;
};
// 仕訳の点検: WTBL10 (work folder) is made again and filled with the lines whose codes do not fit
// the work chart; tax categories of accounts without a default class are cleared in one
// transaction, unless the data folder is locked (then only listed). The lines are read in one
// transaction with the deletions noted for `read`.
CheckOutcome checkJournal(db::Database& aaa, db::Database& www, bool locked);

}  // namespace pel::journal
