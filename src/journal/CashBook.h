#pragma once
// The cash and deposit book: one fund account (and sub-account) of one department kept like a
// cash book. Every row is a simple journal line (debit and credit amounts equal) with the fund
// account on one side; the rows of the period are copied into the work table InputMoto, edited
// there and written back into denpyou1.
//
// A receipt (Ikingaku) is a line debiting the fund account, a payment (Okingaku) one crediting
// it; the counterpart (BCode, BHcode) is the other side.
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

#include <set>
#include <utility>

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

class CashBook {
public:
    CashBook(db::Database& aaa, db::Database& www, core::SharedState& st);

    // getdata: InputMoto := the simple lines of the scope's department, fund account and period
    // (every sub-account of the fund), in one transaction. Rows added before are forgotten.
    void load(const CashScope& scope);
    // The InputMoto filter that shows the chosen sub-account's rows.
    static QString shownFilter(const CashScope& scope);

    // putdata: every shown row is checked first; the first bad row's message is returned and
    // nothing is written. Otherwise all shown rows are written in one transaction: stored ones
    // over their journal lines, added ones inserted with the voucher number / line number taken
    // again inside the transaction. Empty on success. A locked or view-only year writes nothing.
    QString write(const CashScope& scope);
    bool lastWriteFailed() const { return failed_; }

    // append: a new row in InputMoto for a new voucher (sno 0) or a line of voucher sno after
    // line lastSub; returns its key. The numbers are provisional until the write.
    std::pair<int, int> append(const CashScope& scope, const QDate& day, int sno = 0, int lastSub = 0);
    // The highest line number of a voucher in the journal and among the book's added rows.
    int highestLine(int sno) const;
    bool isAdded(int sno, int sub) const { return added_.count({sno, sub}) > 0; }

    // 削　除: the journal line goes and the voucher's remaining lines are numbered 1, 2, 3 …, in
    // one transaction; the row leaves InputMoto.
    void remove(int sno, int sub);

    // The balance panel over the scope: opening balance, then the lines before and within the
    // period (every line of the department on the fund account, unequal ones included).
    CashBalance balance(const CashScope& scope) const;

private:
    QString checkRow(const QVariantList& r, const CashScope& scope) const;

    db::Database& aaa_;
    db::Database& www_;
    core::SharedState& st_;
    std::set<std::pair<int, int>> added_;  // rows added in this showing (provisional keys)
    std::set<int> newVouchers_;            // provisional numbers of new vouchers
    bool failed_ = false;
};

}  // namespace pel::journal
