#pragma once
// The departments of a data folder (`BUMON`) and the renumbering that carries a department code
// through every table keyed by it: the department copies of the chart (`B_ID`), the journal
// (`FlgT`, `FlgW`, and `SNo` when vouchers are numbered per department), the entry templates and
// the description dictionary of the work folder, and the ratio columns of `anbunwari`.
//
// Each command runs in one transaction over the data folder with the work folder attached, so
// that both files change or neither does; a failure comes back as a message, nothing changed.
#include <QString>

#include <functional>

namespace pel::db {
class Database;
}

namespace pel::masters {

// What the department commands need besides the data folder.
struct DeptContext {
    db::Database& aaa;   // the data folder
    QString workFolder;  // the work folder "WKData"; empty: no work tables to follow
    int HeadPM1 = 0;     // 1: vouchers numbered per department (SNo = code × 10000 + n)
    int NaitoriMode = 0;  // 1: FlgW holds the counterpart department's code
};

// The outcome of a command: ok, or refused / failed with the message to show (nothing written).
struct DeptResult {
    bool ok = true;
    bool cancelled = false;  // the user declined a question; nothing to show
    QString message;         // refusal, failure, or (実行) the closing notice
    int code = 0;            // the department added or inserted
    static DeptResult refused(const QString& m) { return {false, false, m, 0}; }
};

namespace depttext {
inline const QString Total = QStringLiteral("合　計");
inline const QString NothingToDelete = QStringLiteral("削除できる部門がありません。");
inline const QString CannotSwap = QStringLiteral("この部門間の移動は出来ません。");
inline const QString TooMany = QStringLiteral("部門コードは98までです。これ以上部門を追加できません。");
inline const QString Failed = QStringLiteral("部門の変更ができませんでした。データは変更していません。");
inline const QString RatiosRebuilt =
    QStringLiteral("按分比の表が部門の数と合わないため作り直しました。按分比を設定し直してください。");
inline const QString ConfirmTemplate = QStringLiteral("雛形科目の選択は間違いないですか。");
inline const QString NextChart =
    QStringLiteral("次に”勘定科目設定”の画面に入りますが、科目変更をしない場合はそのまま閉じてください。");
inline const QString NoLevelSuffix = QStringLiteral(" に部門区分がありません。");
// The question on leaving 部門登録 with names or classes changed since it opened. The grid stores
// a row as it is left, so what is asked about is mostly stored already: the question says what
// the answers do, not that nothing is saved.
inline const QString KeepChanges =
    QStringLiteral("部門の名称・区分を変更しました。この内容で保存しますか。\n（いいえ：この画面を開いた時の内容に戻します）");
}  // namespace depttext

// The highest department code a folder may hold: code 99 would fall into department 0's voucher
// block and past the departmental breakdown's columns.
inline constexpr int MaxDepartmentCode = 98;

// ---- the apportionment table ---------------------------------------------------------------

// Number of BUMON rows, the total row included.
int departmentRows(db::Database& aaa);
// Re-creates `anbunwari` empty when it has not exactly one ratio column "bumon"k per department
// (k = 1 … N−1). Returns true when a table with ratios was thrown away (the user must be told).
bool CreateAnbunwariTable(db::Database& aaa);
// A ratio column for the new department Pcode: the columns from Pcode on move up by one; N is the
// number of BUMON rows before the new one.
void anbunwariAppend(db::Database& aaa, int Pcode, int N);
// The ratio column of the deleted department Pcode goes, the higher ones move down; N counts the
// BUMON rows with the deleted one.
void anbunwariDelete(db::Database& aaa, int Pcode, int N);
// The ratio columns of two departments change places (anbunwariX and anbunwarichange).
void anbunwariSwap(db::Database& aaa, int a1, int a2);

// ---- renumbering (inside a command's transaction; `work` is the alias of the attached work
// folder, empty when there is none) -----------------------------------------------------------

void RowMove(db::Database& aaa, const QString& work, int b, int a, int HeadPM1, int NaitoriMode);
void RowMoveSwp(db::Database& aaa, const QString& work, int a1, int a2, int HeadPM1, int NaitoriMode);

// ---- commands --------------------------------------------------------------------------------

// Opening steps 1-3: the ratio table fitted to the departments and, on a new folder, the total
// row "合　計" made (code 0, F1 and F11 empty, F4 0) and department 1 added. On a working year
// nothing is written unless the ratio table does not fit: the total row's flags are put back by
// the commands that write the departments (add, insert, delete, swap, 実行). `newData` is set when
// this opening created the total row; `ratiosRebuilt` when ratios were thrown away.
struct OpeningResult {
    bool newData = false;
    bool ratiosRebuilt = false;
};
OpeningResult openDepartments(DeptContext& ctx);

DeptResult addDepartment(DeptContext& ctx);
DeptResult insertDepartment(DeptContext& ctx, int Pcode);
DeptResult deleteDepartment(DeptContext& ctx, int Pcode);
DeptResult swapDepartments(DeptContext& ctx, const QString& Bum1, const QString& Bum2);

// 実行: tidies a new folder's departments, requires a level on every department, copies the
// chart template into a data folder without chart (after `confirmTemplate` agrees), marks every
// department F12 1 and F3 empty. The closing notice comes back in the message.
DeptResult finishDepartments(DeptContext& ctx, bool newDataFlag, const QString& templateDir,
                             const std::function<bool()>& confirmTemplate);

}  // namespace pel::masters
