#pragma once
// The record rule every CSV reader applies above the tokenizer (Csv.h): a record is what it looks
// like or it is refused. Each reader declares the layout of its file: its columns in order, with
// the field name and the label its own export writes as the header, and how many of the last
// columns a file may leave out (columns an older export of the same file did not write).
//
// A record is refused, naming its line and column, when a value has text after its closing quote
// (a quote that closes on a later line and runs on into text is the same fault, named with both
// lines), when a quote is never closed, and when it holds more values than the layout or fewer
// than its required columns. A blank line (nothing, or only empty values) is no record: every
// reader skips it, counts it and says so in its closing message, and never stores an empty row.
// A quote opened and not closed, or closed and followed by text, is checked first: such a line
// is never blank.
// Line 1 is the header only when it holds the layout's own labels; any other line 1 is data.
#include "platform/text/Csv.h"

#include <QString>
#include <QStringList>

namespace pel::text {

struct CsvLayout {
    QStringList names;   // field names, in column order
    QStringList labels;  // what the export writes as the header (empty: the names)
    int optionalTrailing = 0;  // the last columns a file may leave out
    // Further columns after the layout's are not read (a file of an older program whose later
    // columns no reader here takes); without it more values than the layout are refused.
    bool extraColumnsIgnored = false;

    int columns() const { return static_cast<int>(names.size()); }
    int required() const { return columns() - optionalTrailing; }
};

// What is wrong with a record against its layout: the physical line, the column (1-based; 0 when
// it is the record as a whole) and what, in Japanese, without the line ("値の数が違います…").
struct CsvRecordFault {
    int line = 0;
    int column = 0;
    QString what;
    explicit operator bool() const { return line > 0; }
};

// A blank line: no values, or only empty ones (a spreadsheet's empty row ",,,,", or `"",""`): it
// holds no row.
bool isBlankCsvRecord(const CsvRecord& r);

// The first fault of a record that is not blank; none when it is what it looks like.
CsvRecordFault csvRecordFault(const CsvRecord& r, const CsvLayout& layout);

// The quote faults alone (text after a closing quote, a quote never closed), for a reader whose
// count of values is checked in its own words.
CsvRecordFault csvQuoteFault(const CsvRecord& r);

// Whether line 1 is the header: each of its values is the name or the label of its column
// (blanks around and letter case aside), and it has no more values than the layout.
bool isCsvLayoutHeader(const CsvRecord& r, const CsvLayout& layout);

// "3 行目の 2 列目：…。" / "3 行目：…。"
QString csvRecordFaultText(const CsvRecordFault& f);

// "空白行が 2 行ありましたので、読み飛ばしました（5 行目ほか）。"; empty when none.
QString skippedBlankLinesText(int count, int firstLine);

}  // namespace pel::text
