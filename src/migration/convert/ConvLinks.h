#pragma once
// The four link tables of the older-generation conversion (data folder): Convkamoku (accounts),
// Convkamoku2 (fund-statement lines), Convhojokamoku (sub-accounts), ConvBUMON (departments).
// Each row is one old item; the fields beginning with N describe the new item it is linked to.
#include "platform/ui/Message.h"

#include <QString>
#include <QVariant>

namespace pel::db {
class Database;
}

namespace pel::migration {

inline const QString kMsgBadAccountLinks = QStringLiteral(
    "不正な勘定科目コードで連結されている科目があります。N科目名が空白になっているものは現存する科目コードがありませんので、"
    "連結をしなおしてください。");
inline const QString kMsgLevelZeroOnly = QStringLiteral("FlgA=0の科目をダブルクリックして選択してください。");
inline const QString kMsgDeleteLinks = QStringLiteral("すべての連結を削除します。");

// The check on activation: links to accounts of the new chart take their names and flags again;
// links to accounts that are gone lose them (Ncode stays). True when such a link was found.
bool checkAccountLinks(db::Database& aaa);

// Links the old account / fund line to the new one. The new item must be of level 0 or 10 (7 too
// for accounts): otherwise kMsgLevelZeroOnly and nothing changes. An old item of another level
// than 0 or 10 is not linked (empty result). Either way the caller moves on with nextLinkRow.
QString linkAccount(db::Database& aaa, const QString& oldCode, const QString& newCode);
QString linkFundLine(db::Database& aaa, int oldSNo, int newSNo);
void linkSubAccount(db::Database& aaa, const QString& oldAccount, const QString& oldSub, const QString& newAccount,
                    const QString& newSub);
void linkDepartment(db::Database& aaa, int oldCode, int newCode);

// The key of the next link row after `key` whose old level is 0 or 10 (table Convkamoku by code,
// Convkamoku2 by SNo); an invalid value when there is none.
QVariant nextLinkRow(db::Database& aaa, bool fundLines, const QVariant& key);

// 連結複写: fund lines linked through their accounts' links (first new line of that account and
// side). One transaction.
int copyFundLinks(db::Database& aaa);
// 科目名複写 of a tab (0 accounts, 1 fund lines, 2 sub-accounts): links without a new name whose
// new item exists give the new item the old name. One transaction.
int copyNames(db::Database& aaa, int tab);
// 消費税複写: the new accounts take the old tax categories. One transaction.
int copyTaxCategories(db::Database& aaa);
// 旧データのCSV取込 from the "Conv" folder: the four link files with their key modes (a missing file
// is passed over). Empty on success, else the message (nothing changed). `shown`, when given,
// receives the messages of the files read for the screen (a file without data), in order.
QString loadLinkFiles(db::Database& aaa, db::Database& www, const QString& convFolder,
                      ui::Messages* shown = nullptr);
// 連結テーブル削除: the four tables emptied in one transaction.
void deleteLinks(db::Database& aaa);

}  // namespace pel::migration
