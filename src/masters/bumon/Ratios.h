#pragma once
// The apportionment ratios kept per account in `anbunwari`: per-mille shares of the departments
// ("bumon"k for department k), 合計 their sum, 1000 for an apportioned account and 0 for one that
// is not. These are the table operations of the ratio screen, without widgets.
#include "platform/ui/Message.h"

#include <QList>
#include <QString>
#include <QStringList>


namespace pel::db {
class Database;
}

namespace pel::masters {

// Per mille: an apportioned account's ratios add up to this.
inline constexpr int ApportionBase = 1000;

// One ratio column as the screen shows it.
struct RatioColumn {
    int department = 0;  // k of "bumon"k
    QString field;       // "bumon"k
    QString caption;     // the department's name with its blanks trimmed
    bool readOnly = false;  // a total department (F1 not 1) takes no ratios
};

// The ratio columns present in the table, in department order, with their captions.
QList<RatioColumn> ratioColumns(db::Database& aaa);

// Every account of the activity sections (kamoku FlgB 2, 3 or 4) gets its row, found by the
// decimal form of its code or appended, with 科目名 and FlgA copied; rows of accounts that left
// the chart stay. Only rows that differ are written; returns how many were (0: the table was in
// step with the chart and nothing was written).
int syncRatioRows(db::Database& aaa);

// テーブル新規作成: the table created empty with a column for every department (BUMON code > 0)
// and its rows filled again; every ratio is lost.
void rebuildRatioTable(db::Database& aaa);

// How an empty 合計 whose ratios add up to 0 is treated: made 0 (再計算, the clerk's command), or
// left empty (the closing check, which reads it as 0 and so stores no change of a figure).
enum class EmptyTotal { MadeZero, LeftEmpty };

// 再計算: 合計 of every posting row := the sum of its ratio columns (empty counts 0). Only rows whose
// 合計 differs are written.
void recalcRatioTotals(db::Database& aaa, EmptyTotal empty = EmptyTotal::MadeZero);

// 按分比自動設定: the ratios of the row `code` copied into every posting row whose code is greater
// (as text), skipping the read-only columns; then 再計算.
void copyRatiosDown(db::Database& aaa, const QString& code);

// The closing check after 再計算: the first posting row whose 合計 is neither 1000 nor 0 (empty
// when every row is right), and the message for it.
QString firstUnbalancedRow(db::Database& aaa);
QString unbalancedMessage(const QString& code);

}  // namespace pel::masters

namespace pel::masters {

// The account selection marks of `kamoku` carried through a CSV file: code, 科目名, A00 … A20.
QStringList markColumns();
// Writes the marks; `shown` receives the messages for the screen (a failure, lossy lines).
bool writeMarksCsv(db::Database& aaa, const QString& fileName, ui::Messages& shown, QString* error);
// Reads the marks onto the chart's accounts, found by code; the whole file or nothing. A code the
// chart lacks, or written twice, refuses the file naming its line; names are never changed.
// Raises pel::db::DbError. `shown` receives the messages for the screen (no data, unencodable
// lines).
int readMarksCsv(db::Database& aaa, const QString& fileName, ui::Messages& shown);

}  // namespace pel::masters
