#pragma once
// Conversion of the older product generation's data: CSV dumps in the folder "Conv" of the
// program folder are carried into the open data folder (AAA) and the work folder (WWW) through
// the four link tables (Convkamoku, Convkamoku2, Convhojokamoku, ConvBUMON of the data folder).
//
// One option at a time (the radio group's item index):
//   0 繰越金・前年実績   1 予算   2 科目の学習箱L   3 科目の学習箱R   4 摘要名の学習箱
//   5 雛形   6 伝票   7 前年度予算のみ   8 消費収支予算
//
// Every file of an option is read into a staging table of the work folder first; a missing or
// unreadable file stops the option before anything is cleared. Then the option writes its
// targets in one transaction per database.
#include "platform/ui/Message.h"

#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::migration {

inline const QString kMsgNoConvFolder = QStringLiteral("Convフォルダがありませんので、この処理は実行できません。");
inline const QString kMsgNoConvFile = QStringLiteral("「%1」がありませんので、この処理は実行できません。");
inline const QString kMsgRenumberAfter =
    QStringLiteral("伝票の取込をした後に振替仕訳入力の補助作業から伝票番号の付け替えを実行してください。");
inline const QString kMsgUnlinkedLines = QStringLiteral("連結のない伝票行があります。");

struct ConvertOutcome {
    bool ran = false;      // false: nothing chosen, or refused before anything changed
    QString error;         // the message of a refusal or of a failed run (nothing changed)
    QString report;        // option 6: the lines dropped or written with an empty code
    ui::Messages shown;    // of the files read, in order, shown before the error or report
};

// The files an option reads, in the order it reads them.
QStringList convertFiles(int option);

// Runs one option (-1: none chosen, nothing happens). convFolder: the "Conv" folder.
ConvertOutcome runConversion(int option, const QString& convFolder, db::Database& aaa, db::Database& www);

}  // namespace pel::migration
