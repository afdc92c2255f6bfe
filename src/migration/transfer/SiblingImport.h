#pragma once
// ソルダのインポート: the books of departments of the sibling product (social-welfare accounting),
// left by its converter as six CSV files, loaded into work tables (WWW), linked to this chart
// (LinkD for accounts, LinkCFD for fund-statement lines, in the data folder) and imported into the
// current department: its journal, opening balances and budgets are replaced.
//
// The load reads all six files before any table is touched; the import runs in one transaction of
// the data folder. Either does everything or nothing.
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::migration {

inline constexpr int kRegLinkD = 1526;
inline const QString kMsgNoLinkNeeded = QStringLiteral("この科目には連結は不要です。");
inline const QString kAskSiblingImport =
    QStringLiteral("この処理を実行すると、現在のデータは削除されて読込先のデータで上書されます。実行しますか。");
inline const QString kAskFundTable = QStringLiteral(
    "リンクテーブルが新規に作成されます。\n\n既にテーブルを作成している場合は現在の科目に変更されます。");

// The six file names, in load order.
const QStringList& siblingFiles();

// LinkD and LinkCFD (data folder) and the six work tables (work folder), created when missing:
// by the commands that write them, not by the screen's opening (which writes nothing to the year).
void prepareSiblingTables(db::Database& aaa, db::Database& www);
// The six work tables alone, for the screen's opening.
void prepareSiblingWorkTables(db::Database& www);

// 社福データ読込: the six files of `folder` (names matched ignoring case) into the work tables,
// then the links refreshed. Returns the dead-link messages. Throws journal::ToolError for a
// missing or unreadable file (nothing changed).
QStringList loadSiblingFiles(db::Database& aaa, db::Database& www, const QString& folder);

// Steps 4 and 5 of the refresh for LinkCFD alone (資金収支科目テーブル作成・更新).
void refreshFundLinks(db::Database& aaa, db::Database& www);

// Double-click links: the sibling account `sCode` to this chart's account `gCode` / the sibling
// line `sSNo` to this chart's line `gSNo`. An account or line of this chart that is a heading
// (FlgA not 0) does nothing (empty answer, false); a sibling item that needs no link answers
// kMsgNoLinkNeeded. True when linked.
bool linkAccount(db::Database& aaa, const QString& sCode, const QString& gCode, QString* message);
bool linkFundLine(db::Database& aaa, int sSNo, int gSNo, QString* message);

// 資金収支自動連結.
void autoLinkFundLines(db::Database& aaa);

// LinkDGDel and LinkCFDGDel on every row: a row without a link keeps no linked name or flags.
void clearEmptyLinks(db::Database& aaa);

// インポートの実行 into department `bumon` (an input department). Returns the lines skipped or
// written without an account code, as one message (empty when none).
QString importSibling(db::Database& aaa, db::Database& www, int bumon, int headPM1);

// Regist row 1526, S2: the folder of the six files (empty when none is kept).
QString readSiblingFolder(db::Database& hm);
void writeSiblingFolder(db::Database& hm, const QString& folder);

}  // namespace pel::migration
