#pragma once
// The per-department display marks of the accounts (kamoku.B00 … B20): empty or 1 in each column,
// B00 for the automatic apportionment and Bk for department k. The account view maintains them;
// they are only stored, no list filters by them yet.
//
// Every routine here writes the marks and nothing else of kamoku, each bulk change in one
// transaction. On a locked or view-only data folder the database refuses the write with its own
// message (DbError) and nothing changes.
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
class Dataset;
}

namespace pel::masters {

// The mark columns the account view has: B00 … B20.
inline constexpr int kLastMarkColumn = 20;
QString markField(int k);  // "B00" … "B20"

// Captions of the mark columns B00 … B20 (index k): "自動按分科目" for B00; for department k its
// name without half- and full-width blanks, or one blank when it has no name; the number "%2d"
// for a column without a department.
QStringList markCaptions(db::Database& aaa);

// The marks the CSV file exchanges: code, 科目名 and B00 … B20.
QStringList markCsvFields();

// [全] 一括設定: columns B00 up to B<bumonCount> (at most B20) of every account set to 1 (on) or
// emptied. After setting, B00 is emptied again on the posting accounts (FlgA 0) whose A00 is 0 and
// whose FlgG is not 1 (no fund account): those are not offered for automatic apportionment.
void setAllMarks(db::Database& aaa, bool on, int bumonCount);

// [列] 一括設定: column k of every account set to 1 or emptied.
void setColumnMarks(db::Database& aaa, int k, bool on);

// Double-click: the mark of column k of the dataset's current row between empty and 1.
void toggleMark(db::Dataset& kamoku, int k);

// CSV出力: code, 科目名 and the marks of every account in code order. Returns false with *error
// set when the file cannot be written.
bool writeMarksCsv(db::Database& aaa, const QString& fileName, QString* error = nullptr);

// CSV入力: each line's marks go to the account with the line's code (the first value); lines of
// codes the chart does not hold are skipped and named, and names and every other field stay as
// they are. Values are empty or whole numbers (commas removed). Line 1 is the header only when it
// holds the field names the export writes, and an account's line otherwise. Blank lines are
// skipped and counted. Returns the accounts updated; raises DbError naming the line when a value
// is not a number, a line holds another count of values than code, 科目名 and the 21 marks, a
// quote is never closed or followed by text, a code comes twice, or the file holds bytes that
// are no text.
struct MarksCsvResult {
    bool fileFound = false;
    int updated = 0;
    int skipped = 0;
    QList<int> skippedLines;  // the file's line numbers of the codes the chart does not hold
    int blankLines = 0;       // blank lines skipped
    int firstBlankLine = 0;
};
MarksCsvResult readMarksCsv(db::Database& aaa, const QString& fileName);
// "科目表にないコードの行は読み込みませんでした：3行目" and the blank lines skipped; empty when
// every line was read.
QString skippedMarksText(const MarksCsvResult& r);

}  // namespace pel::masters
