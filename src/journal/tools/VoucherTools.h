#pragma once
// The four voucher tools: the department move, the loader (vouchers of a period from another data
// folder), the account-code mapper and the fraction check; and the numbering of vouchers that a
// tool appends. Every writing tool runs in one transaction: all of it or nothing.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const QString kMsgSubtotal = QStringLiteral("ここは小計ですので、選択できません。");
inline const QString kMsgMoveIncomplete = QStringLiteral("設定項目が不備ですので、中断します。");
inline const QString kAskMove = QStringLiteral("伝票の部門を変更します。");
inline const QString kAskLoad = QStringLiteral(
    "この処理を実行すると、読込先データから期間指定された伝票を読込ます。実行する前には必ず、バックアップを取ってください。実行してもよいですか。");
inline const QString kMsgBadSource =
    QStringLiteral("読込先のデータフォルダが正しくありませんので、読み込みできません。");
inline const QString kAskMapCodes = QStringLiteral("科目コードの変更を行います。");
inline constexpr int kRegDenpyoLoad = 220;

// ---- numbers of appended vouchers -------------------------------------------------------------

// Hands out the numbers of new vouchers of one department: the first is NextDenpyoNo's, each
// further one the next; with per-department numbering a number outside the department's block
// is refused (ToolError "伝票番号が部門の範囲を超えますので、登録できません。").
class VoucherNumbers {
public:
    VoucherNumbers(db::Database& aaa, int bumon, int headPM1);
    int take();
    int last() const { return next_ - 1; }

private:
    int next_;
    int bumon_;
    int headPM1_;
};

// The fields of denpyou1 in their order, for tools that copy or build whole lines.
QStringList journalFields(db::Database& aaa);

// ---- department move --------------------------------------------------------------------------

// Whether a department may be chosen in the move tool: an input department (BUMON.F1 = 1).
bool isInputDepartment(db::Database& aaa, int code);

// Moves the lines of vouchers from … to (with one series only those of department `source`) to
// department `target`, then renumbers every voucher by date in mode `renumberMode` (head.PM1
// takes it), all in one transaction. Returns the lines moved.
int moveDepartment(db::Database& aaa, int from, int to, std::optional<int> source, int target, int renumberMode);

// ---- loader -----------------------------------------------------------------------------------

struct LoadResult {
    int lines = 0;    // lines appended
    int skipped = 0;  // lines of a department this year does not have (per-department numbering)
};

// The final message of the loader.
QString loadMessage(const LoadResult& r);

// Appends the lines dated from … to of the journal in `sourceFolder` (opened read-only) with new
// numbers: a new voucher where the source number changes or a voucher reaches maxGyou lines.
// Refused (ToolError kMsgBadSource, nothing read) when the folder is the open one, has no journal,
// carries another edition's stamp or a journal of another layout.
LoadResult loadVouchers(db::Database& aaa, const QString& sourceFolder, const QDate& from, const QDate& to,
                        int headPM1, int maxGyou, const QString& edition);

struct LoadOptions {
    QString folder;
    QDate from, to;
};
// Regist row 220 of the program folder: nullopt when it has no D1.
std::optional<LoadOptions> readLoadOptions(db::Database& hm);
void writeLoadOptions(db::Database& hm, const LoadOptions& o);

// ---- code mapper ------------------------------------------------------------------------------

inline const QString kConvTable = QStringLiteral("Conv$$");
// Conv$$ of the work folder made afresh and empty.
void prepareCodeMap(db::Database& www);
// Replaces Lcode and Rcode of every line through the pairs of Conv$$, each field looked up once
// (chains are not followed). A new code that is not an account of the chart refuses the whole
// mapping (ToolError). Returns the lines changed.
int mapAccountCodes(db::Database& aaa, db::Database& www);

// ---- fraction check ---------------------------------------------------------------------------

// The lines whose amount is not whole yen, as "SNo-Sub_No": debit amounts first, then credit
// amounts, each in date order.
QStringList fractionFindings(db::Database& aaa);

}  // namespace pel::journal
