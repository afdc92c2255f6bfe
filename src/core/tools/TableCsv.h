#pragma once
// The shared table routines: CopyTableData copies the rows of one table into another, TableToCsv
// and QueryToCsv write a table or a query result as a CSV file, CsvToTable reads such a file into
// a table. Every write runs in one transaction of the target database: a failure leaves the
// target as it was.
//
// The CSV layout (platform/text/Csv.h for the codec): line 1 the display label of every field in
// double quotes; then one line per row, every field in field order; numbers (SMALLINT, INTEGER,
// FLOAT, MONEY, AUTOINC) bare, everything else (text, dates as yyyy/mm/dd, True/False) in double
// quotes with inner quotes doubled. An empty field is written as nothing; empty text as "".
//
// Reading: every line keeps the record rule (platform/text/CsvLayout.h) against the table's
// fields; values go to the table's fields by position (value i to field i); when the first
// field is an auto-increment field position 0 is skipped on both sides and the engine numbers
// the row. Commas are removed from values of number fields ("1,234" is 1234); text keeps them.
// A value of nothing stores NULL; "" stores empty text in a text field and NULL elsewhere.
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Csv.h"
#include "platform/text/CsvLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ui/Message.h"

#include <functional>

namespace pel {
class Progress;
}

namespace pel::core {

// Key mode of CopyTableData and CsvToTable: 0 no key; 1, 2 or 3 the first one, two or three
// values of the row are looked up in the target's key.
struct CsvWriteResult {
    bool written = false;  // false: the file exists and was not to be overwritten, or the write failed
    bool exists = false;   // not written because the file exists (the screen asks kAskOverwrite)
    int rows = 0;
    bool stopped = false;  // the user stopped the write through its progress: no file was written
    QString error;
    // Lines with characters CP932 cannot hold; they are written as "?" and reported.
    QList<pel::text::CsvLossyLine> lossy;
    // For the screen to show: the failure (an error box), or the report of the lossy lines.
    ui::Messages messages;
};

// The question before a file of the same name is written over (only はい writes).
inline const QString kAskOverwrite = QStringLiteral("同名のファイルがあります。上書をしてもよいですか？");

struct CsvReadResult {
    bool fileFound = false;
    int lines = 0;     // data lines read (the header not counted)
    int appended = 0;
    int updated = 0;
    int skipped = 0;   // lines whose key was not found when appending is off
    bool noData = false;  // the file holds no data line: nothing was changed
    bool header = false;  // line 1 was the header (labels); otherwise it was read as data
    int blankLines = 0;      // blank lines skipped (said in messages)
    int firstBlankLine = 0;  // the first of them
    // With CsvReadOptions::keepLines: the file's line of each data line read, in order (a row
    // appended in key mode 0 is the row of that data line).
    QList<int> dataLines;
    // Data lines (1-based line numbers of the file) holding characters CP932 cannot hold; they
    // are stored as they are and reported, as a later CSV or print in CP932 cannot show them.
    QList<pel::text::CsvLossyLine> unencodable;
    // For the screen to show: noDataMessage(), or the report of the unencodable lines (warn).
    ui::Messages messages;
};

// The report of characters that CP932 cannot hold, for a message box; empty when none.
QString cp932ReportText(const QList<pel::text::CsvLossyLine>& lines, bool writing);

// TableToCsv: writes over an existing file only with overwrite (the screen asks kAskOverwrite
// first; without it the result says exists and nothing is written). labels: display labels by
// field position (missing ones: the field name). The rows in key order (insertion order for a
// table without key). A warning names the lines whose characters CP932 cannot hold.
CsvWriteResult TableToCsv(pel::db::Database& db, const QString& table, const QString& fileName,
                          const QStringList& labels = {}, bool overwrite = false);

// QueryToCsv: the result of a SELECT in the same layout, without the question. Columns of a table
// take the kind of their declared type; computed columns are bare when they hold numbers.
CsvWriteResult QueryToCsv(pel::db::Database& db, const QString& sql,
                          const pel::db::Params& params, const QString& fileName,
                          const QStringList& labels = {});

// QueryToCsvFile: the same layout written row by row as the rows are read, so that a result of
// millions of rows is never held (neither its rows nor the file's text); the file appears whole
// or not at all. Without overwrite an existing file is left alone (the result says exists). The
// progress, when given, counts the rows written against `rows` and may stop the write: nothing is
// written then and the result says stopped.
struct CsvFileOptions {
    bool overwrite = true;
    pel::Progress* progress = nullptr;
    QString what;   // the progress's text
    qint64 rows = 0;  // the rows expected, 0 when not known
};
CsvWriteResult QueryToCsvFile(pel::db::Database& db, const QString& sql, const pel::db::Params& params,
                              const QString& fileName, const QStringList& labels = {},
                              const CsvFileOptions& options = {});

struct CsvReadOptions {
    // false: a line whose key is not found is not appended (the filtered-table case: the table
    // takes updates of the rows it already holds and nothing else).
    bool appendNotFound = true;
    // Warn the user about characters CP932 cannot hold.
    bool warn = true;
    // Called before each data line and once at the end (done == total), for a progress bar.
    std::function<void(int done, int total)> progress;
    // The last fields a line may leave out (columns an older export of the file did not write):
    // they take nothing then. Every other line holds exactly one value per field.
    int optionalTrailing = 0;
    // Values after the table's fields are not read (the file of an older program, of which the
    // table takes the first columns); without it a line with more values is refused.
    bool extraColumnsIgnored = false;
    // Keep the line of every data line in the result (dataLines).
    bool keepLines = false;
    // The captions a header of the file may hold besides the fields' names, by field position.
    QStringList labels;
};

// The record rule's layout of a table: its fields' names and labels, the options' leeway.
pel::text::CsvLayout csvLayoutOf(const QList<pel::db::FieldDef>& fields, const QStringList& labels = {},
                                 const CsvReadOptions& options = {});

// CsvToTable: nothing when the file does not exist. Line 1 is the header only when it holds the
// fields' names or labels, and is otherwise read as data: a file without its header loses no row.
// Every line is checked by the record rule (platform/text/CsvLayout.h) against the table's fields
// before anything is written: one value per field (the options' leeway aside), no text after a
// closing quote, every quote closed. Blank lines are skipped and said in the messages. A file
// without data lines (empty, a header or a byte-order mark alone, blank lines) changes nothing
// and says noDataMessage(). Key mode 0 empties the table and appends every line; key modes 1 to 3
// update the row with the same first values or append one. Raises DbError (nothing changed) when
// a line breaks the record rule, a value does not convert to its field's type or is longer than
// its text field, when a key clashes, or when the file holds bytes that are not text of its
// encoding (a NUL, a sequence that is not CP932); the message names the physical line of the
// file (a quoted line break counts), the field, the column or the key, and shows long values cut.
CsvReadResult CsvToTable(const QString& fileName, pel::db::Database& db, const QString& table,
                         int keyMode, const CsvReadOptions& options = {});

// Whether a file's first line is its header rather than a row of the table whose fields are
// given: each of its values is its field's name or label. Any other line 1 is data, which its
// conversion then reads or refuses naming line 1.
bool isCsvHeaderLine(const pel::text::CsvRecord& r, const QList<pel::db::FieldDef>& fields,
                     const QStringList& labels = {});

// 取り込むデータがありません。
QString noDataMessage();

// CopyTableData: every row of the source (in key order) into the target, field by field by
// position, creating the target with the source's layout when it does not exist. Key mode 0
// writes the source rows over the target's rows in order and appends the rest (a one-row table
// like Head is overwritten; several rows stay several rows); key modes 1 to 3 update the row with
// the same key or append. Returns the rows copied.
int CopyTableData(pel::db::Database& source, const QString& sourceTable,
                  pel::db::Database& target, const QString& targetTable, int keyMode);

// The same routines over datasets, as the screens hold their tables and queries. The dataset is
// opened when it is closed and closed again afterwards; an open one keeps its position.
//  - TableToCsv / QueryToCsv: the display label of every field (calculated ones included) and
//    every row of the dataset's view (filter, range and order applied) from the first to the last.
//  - CsvToTable: key lookups in the dataset's current order (findKey); a filtered dataset takes
//    updates of the rows it shows and appends nothing. Calculated fields take no values.
//  - CopyTableData: the source's rows as its view shows them; key lookups in the target's current
//    order.
CsvWriteResult TableToCsv(pel::db::Dataset& table, const QString& fileName, bool overwrite = false);
CsvWriteResult QueryToCsv(pel::db::Dataset& query, const QString& fileName);
CsvReadResult CsvToTable(const QString& fileName, pel::db::Dataset& table, int keyMode,
                         const CsvReadOptions& options = {});
int CopyTableData(pel::db::Dataset& source, pel::db::Dataset& target, int keyMode);

}  // namespace pel::core
