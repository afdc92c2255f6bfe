#pragma once
// 部門別データの入力・出力: the data of marked departments moved between the open data folder and
// another data folder. The export writes the whole chart, the departments table (departments that
// are not marked blanked) and the year settings, then the marked departments' balances, budgets,
// sub-account rows and vouchers, into the other folder; the import takes the marked departments'
// rows that the open folder already has, and replaces their vouchers.
//
// Each direction runs in one transaction across both files, with the other folder attached and
// held exclusively: a failure transfers nothing. The other folder must be new (or an empty data
// folder) or a data folder of this edition for the same fiscal year.
#include <QString>

#include <functional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::migration {

inline const QString kAskExport = QStringLiteral("マークを付けた部門のデータを　指定したデータフォルダに出力します。");
// Said with kAskExport when the target is a data folder already: what becomes of its departments
// that are not marked.
inline const QString kWarnExportBlanks =
    QStringLiteral("出力先のデータの、マークを付けていない部門は、部門名などが消去されます（伝票はそのまま残ります）。");
// The export's question: kAskExport, the target folder, and for a target that holds data
// already kWarnExportBlanks.
QString exportQuestion(const QString& other);
inline const QString kAskImport = QStringLiteral("マークを付けた部門のデータを 指定したデータフォルダから入力します。");
inline const QString kMsgBadPath = QStringLiteral("パス名が不正であるので、実行できません。");
inline const QString kAskCreateFolder = QStringLiteral("指定したデータフォルダが無いので作成します。");
inline const QString kMsgWrongPath = QStringLiteral("データパス名の設定が間違っていますので、この処理は中止します。");

// The folders the other folder must not be, and the edition stamp of this program.
struct TransferContext {
    QString programFolder;
    QString workFolder;
    QString edition;
    // Called by the export once it has read the target's lock the first time and made its tables,
    // just before it holds the target and reads the lock again inside its transaction: the last
    // moment another program may still change the target (lock it). Left empty by the screen.
    std::function<void()> beforeHoldingTarget;
};

// The codes of the departments marked for the transfer (BUMON.F15 = 1), in code order.
std::vector<int> markedDepartments(db::Database& aaa);
// Department 0 is always marked for a transfer: the screen marks it when the clerk runs one (not
// when it opens, which writes nothing). Nothing is written when it is marked already.
void markDepartmentZero(db::Database& aaa);

// Whether `other` may take part: not the open data folder, the program folder or the work folder
// (compared as canonical paths); new or an empty data folder (export only), or a data folder of
// this edition whose head.会計期首 equals the open year's. Empty when it may, else the message.
QString transferRefusal(db::Database& aaa, const QString& other, bool exporting, const TransferContext& ctx);

// Throws journal::ToolError (kMsgWrongPath) when refused, or with FolderUse's in-use message when
// someone has the other folder open; a DbError of the write propagates. Nothing is transferred
// then. The export creates the folder and its tables when missing.
void exportDepartments(db::Database& aaa, const QString& other, const std::vector<int>& marked,
                       const TransferContext& ctx);
void importDepartments(db::Database& aaa, const QString& other, const std::vector<int>& marked,
                       const TransferContext& ctx);

}  // namespace pel::migration
