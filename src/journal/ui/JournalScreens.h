#pragma once
// The journal screens the main menu opens by name: "TInput3" (振替仕訳入力, the voucher entry
// screen). A ledger's voucher correction opens it through openVoucherCorrection.
#include <QString>

class QWidget;

namespace pel::journal {

void registerJournalScreens();

// 伝票の訂正: the entry screen on the stored voucher `sno` (DenpyoFlg 0, OpenDenpyoNo). The caller
// has set the current department to the voucher line's department and restores its own after.
int openVoucherCorrection(int sno, QWidget* parent = nullptr);

}  // namespace pel::journal
