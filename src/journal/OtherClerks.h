#pragma once
// What a screen that writes back what it loaded tells its clerk when other clerks changed or
// deleted vouchers since the screen read them. The cash book and the voucher entry say it in the
// same words: each voucher named, what of the clerk's own typing was not done, and that the
// screen shows the journal as it now is.
#include <QString>

#include <set>

namespace pel::journal {

// %1: the voucher number in 【】.
inline const QString kMsgChangedByOther = QStringLiteral("伝票番号%1は他のユーザーが訂正しました。");
inline const QString kMsgDeletedByOther = QStringLiteral("伝票番号%1は他のユーザーが削除しました。");
inline const QString kMsgEditNotWritten =
    QStringLiteral("この画面で変更した伝票番号%1の内容は書き込んでいませんので、もう一度入力してください。");
inline const QString kMsgLineNotDeleted = QStringLiteral("伝票番号%1の行は削除していません。");
inline const QString kMsgReloading = QStringLiteral("最新の内容を読み込み直します。");
// A list read earlier shows a voucher whose number now holds other lines: the vouchers were
// renumbered, or the voucher corrected, since the list was read.
inline const QString kMsgRenumberedOrChanged =
    QStringLiteral("伝票番号%1は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。");

// "【20002】【20003】".
QString voucherNumbers(const std::set<int>& numbers);

// One line per voucher another clerk changed, one per voucher another clerk deleted, then
// notDone (what of this clerk's work was left undone; none when empty), then kMsgReloading.
QString otherClerksMessage(const std::set<int>& changed, const std::set<int>& deleted, const QString& notDone);

}  // namespace pel::journal
