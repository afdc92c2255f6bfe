#pragma once
// The bulk tasks of 補助作業 over the year's journal (denpyou1 of the data folder) and the entry
// aids of the work folder. Each runs in one transaction per database it writes: it changes
// everything it should or, on a failure (a locked year, a broken file), nothing.
#include <QDate>
#include <QString>

#include <optional>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const QString kMsgAuxBanner =
    QStringLiteral("この操作を実行すると、データは元には復元できませんので、バックアップコピーをしてから行ってください。");
inline const QString kMsgCannotRun = QStringLiteral("実行できません。");
inline const QString kAskDeleteRange = QStringLiteral("指定した範囲の伝票を削除します。");
inline const QString kAskRenumber = QStringLiteral("伝票番号を日付順に付け直します。");
inline const QString kAskRebuild = QStringLiteral("学習箱の再構築を実行します。");
inline const QString kAskBulkSet = QStringLiteral("消費税区分を一括設定します。");
inline const QString kMsgNoTaxCode = QStringLiteral("消費税コードが指定されていませんので変更を実行できませんでした。");
inline const QString kAskBulkChange = QStringLiteral(
    "消費税区分を変更しますので、必ずバックアップを取ってください。復元は出来ません。実行してもよいですか？");
inline const QString kMsgNoAccount = QStringLiteral("勘定科目が指定されていません。");
inline const QString kMsgHasSubAccounts = QStringLiteral("補助科目がついている科目ですので処理を中止します。");
inline const QString kMsgPickedHasSubAccounts =
    QStringLiteral("この科目には補助コードが付いていますので、選択できません。");
inline const QString kAskRemoveSubCodesTail = QStringLiteral("の補助コードをすべて削除します。");
inline const QString kMsgEnterNumber = QStringLiteral("数値を入力してください。");

// A box's text as a whole number (blanks around it allowed); nullopt when it is empty or not one.
std::optional<int> wholeNumber(const QString& text);

// Item 1: deletes the vouchers numbered from … to, of every department. Returns the lines deleted.
int deleteVoucherRange(db::Database& aaa, int from, int to);

// Item 5: empties WKTBL0, WKTBL1 and TEKIYOU of the work folder and fills them again from every
// journal line in key order: the debit list keeps the first 40 debit accounts and, in place 41,
// the latest new one; per debit account every credit account used with it; per account pair
// every description (cut as the dictionary cuts it) with the department of its first line. Empty
// codes and descriptions count as entries too.
void rebuildLearningLists(db::Database& aaa, db::Database& www);

// Item 8: tax categories of the lines dated from … to, from the accounts' default categories
// (kamoku.FlgF within lo … hi). On a simple line (both amounts equal) only the side facing a fund
// account (FlgG 1) carries a category; the other side is cleared.
enum class BulkTax { Set, Clear, ClearAll };
int bulkSetTax(db::Database& aaa, const QDate& from, const QDate& to, int lo, int hi, BulkTax how);

// Item 9: every side holding category `oldCode` gets `newCode`. Returns the lines changed.
int bulkChangeTax(db::Database& aaa, int oldCode, int newCode);

// Item 11: the sub-account codes of every line side booked on the account are removed.
int removeSubCodes(db::Database& aaa, const QString& code);

// The account's name (科目名) and whether it has sub-accounts (FlgD 1); nullopt when the chart
// has no such account.
struct AccountInfo {
    QString name;
    bool hasSubAccounts = false;
};
std::optional<AccountInfo> accountInfo(db::Database& aaa, const QString& code);

// Item 6: headM.PM15 (0 descriptions shared, 1 per department).
int descriptionsMode(db::Database& hm);
void setDescriptionsMode(db::Database& hm, int mode);

}  // namespace pel::journal
