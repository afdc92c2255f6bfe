#pragma once
// Journal lines as CSV files.
//
// The voucher CSV file: CP932 without byte-order mark, CR LF, a header of 18 quoted labels, then
// one journal line per line in voucher-number order; numbers bare (amounts as plain decimals),
// texts and dates (yyyy/mm/dd) quoted. FlgY and FlgZ are not part of it. Reading takes the
// columns by position.
//
// The customer file: the 11-column layout one customer's own system produces (department, date,
// debit code and amount, credit code and amount, description, a read mark).
//
// Both imports read and check the whole file first and then write in one transaction: a bad file
// is refused naming its line and column, and nothing is imported. Both keep the record rule
// (platform/text/CsvLayout.h): a line of another count of values than the layout (the voucher
// file's columns after 借方消費税F and the customer file's 読込列 may be left out), a value with
// text after its closing quote or a quote never closed refuses the file; blank lines are skipped
// and named (空白行).
#include "platform/text/Csv.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline constexpr int kRegCsvOut = 501;
inline const QString kMsgCsvDone = QStringLiteral("ＣＳＶ出力が完了しました。");
// Asked before the CSV import writes anything: %1 the file, %2 what the mode does.
inline const QString kAskCsvImport = QStringLiteral("ファイル【%1】の仕訳を読み込みます。\n%2\nよろしいですか。");
inline const QString kCsvOverwriteMode = QStringLiteral("同じ伝票番号の伝票は、ファイルの内容に書き換わります。");
inline const QString kCsvAppendMode = QStringLiteral("新しい伝票番号の伝票として追加します。");

// The header labels, the second tax label with its leading blank.
const QStringList& voucherCsvLabels();

// The file of the vouchers numbered from … to (every department), as bytes.
QByteArray exportVoucherCsv(db::Database& aaa, int from, int to, QList<text::CsvLossyLine>* lossy = nullptr);

enum class CsvImportMode { Overwrite = 0, Append = 1 };

struct VoucherCsvImport {
    CsvImportMode mode = CsvImportMode::Overwrite;
    int headPM1 = 0;   // 1: only lines of department aBID are read (and numbered in its block)
    QString aBID;      // department code as text
    int aBBID = 0;     // the same as a number
    int maxGyou = 20;
};

// "CSVファイルの7行目が正しくありませんので、読み込みを中止しました。（日付）"
QString badCsvLineMessage(int line, const QString& what);

// "CSVファイルの4行目の伝票番号【30001】は部門2の伝票番号の範囲（20001～29999）にありませんので、
// 読み込みを中止しました。": with numbering per department, the overwrite mode takes only numbers of
// the importing department's block.
QString outOfBlockCsvMessage(int line, qint64 sno, int bumon);

// The bytes of the file chosen for an import: a regular file within the CSV readers' limit.
// Throws ToolError naming the file for anything else (a named pipe or a device is refused at
// once, never waited on), and for a lack of memory.
QByteArray readCsvImportFile(const QString& path);

// A line that was not read, and why: it is blank (空白行), it names no department
// (部門区分が空白), or it is of another department (部門3).
struct CsvSkippedLine {
    int line = 0;
    QString why;
    bool operator==(const CsvSkippedLine&) const = default;
};

// Where the reading stopped before the end of the file: the line that ended it (the customer
// file's line without a debit code), why, and how many lines with something on them came after
// it and were not read.
struct CsvReadEnd {
    int line = 0;
    int linesAfter = 0;
    QString why;
};
// "5行目（借方コードが空白）で読み込みを終えました。その後の 2 行は読み込んでいません。"; empty
// when no line was left unread.
QString readEndText(const CsvReadEnd& end);

// Reads the file's bytes into the journal; returns the lines written. Throws ToolError for a bad
// file (nothing written); a DbError of the write (a locked year, a key of another department)
// propagates with nothing written. A blank line, or one that names no department, or, with
// numbering per department, one of another department (its 部門区分 read as a number: "02",
// " 2", "+2" and "2.0" are 2) is not read: its number goes to `skipped` with why (the file's line
// numbers, the header being line 1).
// Every voucher the file brings passes the check voucher entry uses (VoucherCheck): in append
// mode each run of lines with one 伝票番号, in overwrite mode each voucher the file touches as it
// then stands with its other lines. One that is not on one date, not in balance, beyond the money
// range, longer than maxGyou lines or (per department) over two departments refuses the file
// naming its lines; so does, in overwrite mode, a 伝票番号 outside its range (from 1; per
// department the block), in append mode a 伝票番号 met again after another voucher, and a series
// without numbers left for the file's vouchers.
// The first line is the header when it holds the export's labels (or the fields' names); any
// other first line is data and is read, or refused, as line 2 would be. `end` is not set: a
// voucher file is read to its end.
// Lines whose texts hold characters CP932 cannot hold (from a UTF-8 or UTF-16 file) are stored
// as they are and named in `unencodable`: printed or written to CSV they cannot show.
int importVoucherCsv(db::Database& aaa, const QByteArray& bytes, const VoucherCsvImport& how,
                     QList<CsvSkippedLine>* skipped = nullptr, CsvReadEnd* end = nullptr,
                     QList<text::CsvLossyLine>* unencodable = nullptr);
// " 12 件の仕訳を読込見ました。", the lines not read after it (skippedLinesText) and where the
// reading stopped (readEndText); " 0 件" says why when nothing else does.
QString importedMessage(int lines, const QList<CsvSkippedLine>& skipped = {}, const CsvReadEnd& end = {},
                        const QList<text::CsvLossyLine>& unencodable = {});
// "次の行は読み込みませんでした：3行目（空白行）、7～9行目（部門3）"; consecutive lines left out for
// one reason as one range; empty when none.
QString skippedLinesText(const QList<CsvSkippedLine>& lines);

// ---- the customer file ----------------------------------------------------------------------

struct CustomerImportResult {
    int read = 0;     // data lines read, skipped ones included
    int written = 0;  // journal lines written
    // Blank lines (why: 空白行), lines of another department (why: 部門3) or of none
    // (部門コードが空白). The file's line numbers.
    QList<CsvSkippedLine> skipped;
    // A line without a debit code ends the reading; the lines after it.
    CsvReadEnd end;
    // Written lines whose 年月日 is in no form a date is read in: they took `today`.
    QList<int> todayLines;
    QDate today;
    // Written lines whose 摘要名１ was longer than the journal's 40 bytes: kept to 40 bytes.
    QList<int> cutLines;
    // Lines were read, but none was of the importing department.
    bool noneForDepartment = false;
    // Written lines whose codes or description hold characters CP932 cannot hold (a UTF-8 file):
    // stored as they are, and named.
    QList<text::CsvLossyLine> unencodable;
};

// The customer splitter: a double quote switches between inside and outside and is dropped, a
// comma inside quotes is dropped, every other comma ends a field. (The customer file itself is
// read by the CSV tokenizer every reader shares.)
QStringList splitCustomerLine(const QString& line);

// A 年月日 of the customer file: yyyy/m/d (also with "-" or "."), yyyy年m月d日, yyyymmdd, the era
// forms (R6.9.15, 令和6年9月16日, 令和元年5月1日), in full-width digits too, and any of them with
// a time of day after it. `form`: written in one of these forms; `date` is invalid when it is
// not, or when the form names no day of the calendar (2024/02/30).
struct CustomerDate {
    QDate date;
    bool form = false;
};
CustomerDate readCustomerDate(const QString& text);

// Reads the customer file into department `bumon`'s vouchers (the first line is the header
// unless its department column holds a number, when it is data), with the CSV tokenizer every
// reader shares (quoted fields keep their commas and line breaks; commas are removed from
// amounts). A new voucher where the date changes (or a voucher reaches maxGyou lines); a line of
// another department (its code read as a number: "07", " 7", "７" and "7.0" are 7) or with a read
// mark is counted but not written, and takes no number; each but the read ones is named in
// `skipped`. A 年月日 that cannot be read takes `today`, and the line is
// named in `todayLines`; a description longer than the journal's 40 bytes is kept to them and
// named in `cutLines`. Throws ToolError for a bad file: an amount that is no number or longer
// than a field's 100 characters, a code longer than 5 bytes, a date that is no day of the
// calendar, a department code that is no whole number, a line that breaks the record rule. The
// file is read twice, record by record (check, then write), holding only its text: a few times
// its size.
CustomerImportResult importCustomerCsv(db::Database& aaa, const QByteArray& bytes, int bumon, int headPM1,
                                       int maxGyou, const QDate& today);
// "仕訳件数【n】のデータ読込が完了しました。", and the lines not read after it (skippedLinesText).
QString customerDoneMessage(int read, const QList<CsvSkippedLine>& skipped = {}, const CsvReadEnd& end = {});
// The same for an import's result, also saying when no line was for department `bumon`, which
// lines' descriptions were kept to 40 bytes, which lines took today's date and which hold
// characters CP932 cannot hold.
QString customerDoneMessage(const CustomerImportResult& r, int bumon);
// The proposed file name: the corporation's name + ".CSV", characters a file name cannot hold
// replaced by "_".
QString customerFileName(const QString& houjinMei);

// Regist row 501, P1: the import mode of the voucher CSV screen.
CsvImportMode readCsvImportMode(db::Database& hm);
void writeCsvImportMode(db::Database& hm, CsvImportMode mode);

}  // namespace pel::journal
