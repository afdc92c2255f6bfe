#pragma once
// The cash and deposit book: one fund account (and sub-account) of one department kept like a
// cash book. Every row is a simple journal line (debit and credit amounts equal) with the fund
// account on one side; the rows of the period are copied into the work table InputMoto, edited
// there and written back into denpyou1.
//
// A receipt (Ikingaku) is a line debiting the fund account, a payment (Okingaku) one crediting
// it; the counterpart (BCode, BHcode) is the other side.
//
// Other clerks enter vouchers in the same year while the book is open. The book keeps each line
// as it read it and writes back only the rows its clerk changed; a line that another clerk
// changed or deleted since is never written over nor made again: the write names its voucher
// and the screen reloads.
#include "core/dm/JournalLine.h"
#include "journal/OtherClerks.h"
#include "journal/Voucher.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

inline const QString kMsgRowIncomplete = QStringLiteral("は伝票が不備です。");
inline const QString kMsgRowBadSubCode = QStringLiteral("補助科目コードが不正です。");
inline const QString kMsgRowBeforeKisyu = QStringLiteral("会計期首よりも古い年月日になっていますので、訂正してください。");
inline const QString kMsgNoSubAccountB = QStringLiteral(" この科目には補助コードはありませんので、補助コードを削除します。");
inline const QString kMsgBadSubAccountB = QStringLiteral("不正な補助コードです。もしくは補助コードがありません。");
inline const QString kMsgSameDate = QStringLiteral("同じ伝票番号には同じ日付で入力してください。");
inline const QString kMsgNotApportionedB = QStringLiteral("この科目は按分対象科目ではありません。");
inline const QString kMsgNoVoucherYet = QStringLiteral("伝票がありませんので伝票新規ボタンをクリックしてください。");
inline const QString kMsgDeleteFailed = QStringLiteral("削除処理がうまくできませんでした。");
inline const QString kMsgAskDeleteLine = QStringLiteral("の伝票を削除してもよいですか？");
inline const QString kMsgVoucherFull = QStringLiteral("この伝票は%1行に達していますので、新しい伝票を作成します。");
inline const QString kMsgAddLineOrNew = QStringLiteral("枝番追加ですか？");
// The book's question before typed lines that are not stored go: a question that says what
// each answer does with them.
inline const QString kMsgAskStoreLines =
    QStringLiteral("入力された行はまだ保存されていません。保存しますか。\n（いいえ：入力された行を取り消します）");
// Under the balance panel: the lines the book leaves out (their two sides differ) that its
// figures count, named "12-1、12-3".
inline const QString kMsgUnequalLeftOut =
    QStringLiteral("※ %1 は借方と貸方の金額が異なる仕訳の行のため一覧に表示していませんが、収入・支出には含まれています。");

// What the book shows: department, fund account, fund sub-account (empty: none) and period.
struct CashScope {
    int dept = 0;
    QString fund;
    QString fundSub;
    QDate from, to;
};

// "12-2" for a row's messages.
QString rowName(int sno, int sub);

struct CashBalance {
    db::Currency kurikoshi, syunyu, shisyutu, zandaka;
};

enum class CashWriteOutcome {
    Written,   // every row the clerk changed is stored (or there was nothing to write)
    Refused,   // a row failed its check (the message names the row) or the journal refused the
               // write: nothing written
    Conflict,  // another clerk changed or deleted lines the book shows: those are left as
               // they are, the rest is written; the message names the vouchers
};
struct CashWriteResult {
    CashWriteOutcome outcome = CashWriteOutcome::Written;
    QString message;  // empty when written
    QString notice;   // told after a write that stored lines dated after the year's last day
    bool written() const { return outcome == CashWriteOutcome::Written; }
};

class CashBook {
public:
    CashBook(db::Database& aaa, db::Database& www, core::SharedState& st);

    // getdata: InputMoto := the simple lines of the scope's department, fund account and period
    // (every sub-account of the fund), in one transaction. Rows added before are forgotten; the
    // lines are kept as read, for the writes to compare with.
    void load(const CashScope& scope);
    // The InputMoto filter that shows the chosen sub-account's rows.
    static QString shownFilter(const CashScope& scope);
    // The lines of the book's scope whose two sides differ (a compound voucher's line): not
    // loaded, since a row writes both sides alike, but counted by the balance panel. As rows in
    // columns() order, with the fund side's amount, for the chosen sub-account.
    QList<QVariantList> unequalRows(const CashScope& scope) const;
    // InputMoto's columns as the book reads a row.
    static const QStringList& columns();

    // putdata, over the shown rows. The rows the clerk added or changed are checked first; the
    // first bad row's message is returned (Refused) and nothing is written. Otherwise, in one
    // transaction: every shown stored row's line is compared with the line as read; one that
    // another clerk changed or deleted meanwhile is left as it is (Conflict, naming its voucher,
    // and saying so when the clerk had changed it); the changed rows are written over their
    // lines, a side whose account changed taking that account's default tax class; added rows
    // are inserted as the voucher entry stores a typed line, with the voucher number / line
    // number taken again inside the transaction, never one the book still shows; a new voucher
    // whose number would lie past the department's number block is refused as voucher entry
    // refuses it (Refused, nothing written); a line added to a stored voucher is stored only
    // while that voucher still holds every line the book read of it (in the book or not) as read,
    // lines another clerk added beside (otherwise Conflict: nothing of it is stored, and a voucher
    // deleted since, its number empty or taken by a new voucher, is told as deleted). A journal that refuses the write stores nothing (Refused, in the
    // clerk's words); when the book cannot follow a stored write it reads the journal again. A
    // locked or view-only year writes nothing.
    CashWriteResult write(const CashScope& scope);
    bool lastWriteFailed() const { return failed_; }

    // append: a new row in InputMoto for a new voucher (sno 0) or a line of voucher sno after
    // line lastSub; returns its key. The numbers are provisional until the write.
    std::pair<int, int> append(const CashScope& scope, const QDate& day, int sno = 0, int lastSub = 0);
    // The highest line number of a voucher in the journal and among the book's added rows.
    int highestLine(int sno) const;
    bool isAdded(int sno, int sub) const { return added_.count({sno, sub}) > 0; }
    // Whether the shown rows hold typed work the journal does not: a stored row that differs from
    // the row as loaded (or last written), a row added here that differs from the row as the
    // book made it (a new line with nothing typed in it is no work, and is not kept).
    bool typedSinceLoad(const CashScope& scope) const;

    // 削　除: the journal line goes and the voucher's remaining lines are numbered 1, 2, 3 …, in
    // one transaction; the row leaves InputMoto. A line another clerk changed or deleted since
    // the book read it is left alone (Conflict).
    CashWriteResult remove(int sno, int sub);

    // The balance panel over the scope from the journal as stored: opening balance, then the
    // lines before and within the period (every line of the department on the fund account,
    // unequal ones included).
    CashBalance balance(const CashScope& scope) const;
    // The same panel as the book stands: the shown rows in place of the lines they were read
    // from, typed rows not yet written included; `editing` (columns() order) in place of the
    // shown row of its key, for a row still being typed.
    CashBalance shownBalance(const CashScope& scope, const QVariantList* editing = nullptr) const;

private:
    using Key = std::pair<int, int>;
    QString checkRow(const QVariantList& r, const CashScope& scope) const;
    QVariantList readLine(const Key& key) const;  // the journal line's columns; empty when gone
    bool showsVoucher(int sno) const;             // the book shows a stored line of voucher sno
    int freeNumber(const CashScope& scope) const;  // the number a new voucher takes in the write
    QList<QVariantList> shownRows(const CashScope& scope) const;
    CashBalance sums(const CashScope& scope, const QList<QVariantList>* rows) const;

    db::Database& aaa_;
    db::Database& www_;
    core::SharedState& st_;
    std::set<Key> added_;                   // rows added in this showing (provisional keys)
    std::map<Key, QVariantList> asAppended_;  // the added rows as append() made them
    std::set<int> newVouchers_;             // provisional numbers of new vouchers
    std::map<Key, QVariantList> asRead_;    // the journal lines of the stored rows, as last read
    std::map<Key, QVariantList> asShown_;   // the stored rows as loaded or last written
    // Every voucher the book shows a line of, whole (its lines outside the book too), and its
    // deletions count (voucherDeletions), as loaded or last written.
    std::map<int, std::vector<core::JournalLine>> vouchersRead_;
    std::map<int, int> deletionsRead_;
    // Whether voucher sno was deleted since the book read it (its number empty, or deleted and
    // taken again); inside the write's transaction.
    bool deletedSinceRead(int sno) const;
    // What became of voucher sno, which the book read, for a line added to it.
    SinceRead sinceRead(int sno) const;
    bool failed_ = false;
};

}  // namespace pel::journal
