#pragma once
// Check and save of a voucher: the one routine behind the entry screen's write command (書込（F7)
// and the question about unsaved lines), and the delete command 伝票削除.
//
// The checks run in a fixed order and stop at the first refusal, which is shown through the
// prompt with its exact text; nothing is written unless all pass. The write then rewrites the
// voucher whole (its old rows deleted, its non-empty lines inserted) in one transaction of the
// data folder: either all of it is stored or none of it.
#include "journal/OtherClerks.h"
#include "journal/Voucher.h"
#include "platform/ui/Message.h"

#include <QDate>
#include <QString>

#include <exception>
#include <vector>


namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

// Texts shown by the write and the delete.
inline const QString kMsgBeforeKisyu =
    QStringLiteral("会計期首よりも古い年月日になっていますので、訂正してください。");
inline const QString kMsgNoSubAccount = QStringLiteral("【%1】に補助科目がありませんので登録できません。");
// The same refusal for an account that has sub-accounts, none of which the line names: saying it
// has none would send the clerk to the chart for nothing.
inline const QString kMsgSubAccountNotGiven = QStringLiteral("【%1】の補助科目が入力されていませんので登録できません。");
inline const QString kMsgIncomplete = QStringLiteral("伝票が不備ですから登録できません。");
inline const QString kMsgNotApportioned =
    QStringLiteral("番号【%1】の仕訳は、按分科目ではありませんので、伝票登録は出来ません。");
inline const QString kMsgBothApportioned =
    QStringLiteral("番号【%1】の仕訳は、按分科目どうしの仕訳ですので、伝票登録は出来ません。");
inline const QString kMsgCompound =
    QStringLiteral("番号【%1】の仕訳は複合仕訳になっていますので、伝票登録は出来ません。");
inline const QString kMsgWriteErrorB = QStringLiteral("書込み時のエラーB　　ヴェルタにご連絡ください。");
inline const QString kMsgWriteErrorD = QStringLiteral("書込み時のエラーD　　ヴェルタにご連絡ください。");
// What a write that failed and went back tells the clerk: a refused write (a locked or read-only
// year) and a full disk say so in the database layer's words, which the clerk can act on; any
// other failure is error B.
QString writeFailedMessage(const std::exception& e);
// After a write of a voucher dated after the year's last day (%1 the voucher's date, %2 that day).
inline const QString kMsgNextYearVoucher =
    QStringLiteral("伝票の日付 %1 は今年度の期末 %2 より後ですので、次年度の伝票として登録しました。"
                   "新年度更新処理で次年度へ引き継がれます。");
// The notice a screen shows after it stored lines dated up to `latest` in the year that starts
// at `kisyu`: such lines are stored all the same, and the new-year update carries them into the
// next year. Empty while `latest` lies within the year.
QString nextYearNotice(const QDate& kisyu, const QDate& latest);
inline const QString kMsgOutOfBlock =
    QStringLiteral("伝票番号が部門の範囲を超えますので、登録できません。");
inline const QString kMsgTotalOutOfRange =
    QStringLiteral("伝票の金額が扱える範囲（±922,337,203,685,477円）を超えますので、登録できません。");
inline const QString kMsgTooManyLines =
    QStringLiteral("この伝票は１伝票の行数を超えていますので、この画面では訂正できません。");
inline const QString kMsgNumberTaken =
    QStringLiteral("伝票番号【%1】は他の部門の伝票に使われていますので、登録できません。");
inline const QString kMsgNotInteger = QStringLiteral("「%1」は正しい整数ではありません。");
// A tax class typed that the year's consumption-tax method does not have (%1 the class).
inline const QString kMsgNoTaxClass = QStringLiteral("消費税区分【%1】はありません。");

// Whether a line may carry the tax class `code`: empty (no consumption tax), or one of the classes
// the entry screen lists for the year's method (SyohizeiMode 0: 0-6, 11-13, 21, 22, 31, 32, 41,
// 42, 51, 52; otherwise 0-12).
bool taxClassListed(const core::SharedState& st, const QString& code);
inline const QString kErrorPrefix = QStringLiteral("[エラー] ");
inline const QString kAskDelete = QStringLiteral("画面の仕訳を削除します。\n削除してもよろしいですか。");

// A typed line as the voucher write stores it: dated `date`, the voucher's marks on it (整理伝票
// FlgU 1 and 未決済伝票 FlgV 1 when ticked, else NULL). The cash book stores its lines through
// here too, so that a line carries the same flags whichever screen it was typed in.
core::JournalLine storedLine(const TDenpyou3& line, const QDate& date, bool seiri, bool mikessai);

// What the entry screen hands to the write: the header and the grid lines.
struct VoucherInput {
    QString year, month, day;  // the three date fields as typed
    bool seiri = false;        // 整理伝票 ticked: FlgU 1 on every line, else NULL
    bool mikessai = false;     // 未決済伝票 ticked: FlgV 1 on every line, else NULL
    // The grid lines 1 … MaxGyou in order (element k − 1 is grid line k). The sub-account check
    // empties the sub-account code and name of a side whose account has none; the caller shows
    // the grid as it is handed back, whatever the outcome.
    std::vector<TDenpyou3> grid;
};

enum class WriteOutcome {
    Written,  // committed
    Refused,  // a check refused; nothing written
    Failed,   // the transaction failed and was rolled back; nothing written
    Conflict, // another clerk changed or deleted the voucher since it was loaded; nothing written,
              // the message names it, and the screen shows the voucher as now stored
};

// How the screen shows the refusal.
enum class MessageKind { None, Message, ErrorBox };

// The field a refusal is about, where the screen puts the cursor: a grid line (1 …) and the side's
// sub-account or tax class. Line 0: the refusal names no field.
struct WriteFault {
    enum class Field { SubAccount, TaxClass };
    int line = 0;
    Field field = Field::SubAccount;
    bool credit = false;
};

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Refused;
    QString message;  // the text the screen shows, empty when written
    MessageKind kind = MessageKind::None;
    int DenpyoNo = 0;  // the number written (on a new voucher: the one taken inside the write)
    WriteFault fault;  // a refusal's field
    bool written() const { return outcome == WriteOutcome::Written; }
    // The message as the screen shows it (none when written).
    ui::Messages shown() const {
        if (kind == MessageKind::None) return {};
        return {{message, kind == MessageKind::ErrorBox ? ui::Message::Box::Error : ui::Message::Box::Plain}};
    }
};

// The voucher's context: the data folder, the shared state (KisyuDate, HeadPM1, MaxGyou,
// DenpyoFlg, DenpyoNo) and the voucher department with its line records.
class VoucherWriter {
public:
    VoucherWriter(db::Database& aaa, core::SharedState& state, VoucherState& voucher);

    // Check and save. On success DenpyoNo holds the number written and DenpyoLines the lines as
    // stored; a refusal or a failure leaves DenpyoNo and DenpyoFlg as they were. An existing
    // voucher is rewritten only while it is stored as it was loaded (voucher.asLoaded), compared
    // inside the write's transaction: a later clerk never overwrites an earlier one's correction
    // unseen, nor makes again a voucher that was deleted (Conflict).
    WriteResult write(VoucherInput& input);

    // The delete command, after the screen asked kAskDelete and the user said はい: both tables in
    // one transaction; refused with the database's message when the delete failed, and with the
    // other clerk's when the voucher was changed or deleted since it was loaded (nothing is
    // deleted).
    ui::Outcome remove();

    // The date of the three fields, or the text of the exception that makes it fail.
    static QDate voucherDate(const VoucherInput& input, QString* error);

private:
    WriteResult refuse(const QString& text, MessageKind kind);
    // Inside the transaction: whether voucher sno is still stored as it was loaded.
    using SinceLoaded = SinceRead;
    SinceLoaded sinceLoaded(int sno);
    // The account named by the refusal (empty: none), its line and side in *at.
    QString checkSubAccounts(std::vector<TDenpyou3>& grid, WriteFault* at);
    void copyToLines(const std::vector<TDenpyou3>& grid, const QDate& date);
    QString checkApportioned();
    void insertLines(const VoucherInput& input, const QDate& date, int sno);

    db::Database& aaa_;
    core::SharedState& state_;
    VoucherState& voucher_;
};

}  // namespace pel::journal
