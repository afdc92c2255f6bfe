#pragma once
// The CSV files that the table routines exchange with spreadsheets and with other installations.
//
// Written files: system code page (CP932) without byte-order mark, lines ended by CR LF, numbers
// bare and every other value in double quotes. A double quote inside a value is doubled, so that
// what is written reads back the same.
//
// Read files: CP932 unless the file begins with a byte-order mark of UTF-8 or UTF-16 (little or
// big endian). A value that begins with a double quote runs to its closing quote and may hold
// commas and line breaks; a doubled quote inside it stands for one quote.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pel::text {

// One value of a written line: bare (numbers) or quoted (text, dates, flags, everything else).
struct CsvValue {
    QString text;
    bool quoted = true;
};

// "value" with inner quotes doubled.
QString csvQuote(const QString& value);

// One line without its line end.
QString csvLine(const QList<CsvValue>& values);
// A line of quoted values (the header of display labels).
QString csvQuotedLine(const QStringList& values);

// A line that CP932 cannot hold as it is: its 1-based line number in the file and the characters
// that would not read back the same.
struct CsvLossyLine {
    int line = 0;
    QString characters;
};

// The characters of s that CP932 cannot hold (or not read back the same), each once, in order.
QString cp932Unencodable(const QString& s);

// Builds a file in memory, line by line, and encodes it to CP932 with CR LF line ends.
class CsvWriter {
public:
    void addLine(const QString& line) { lines_.append(line); }
    void addValues(const QList<CsvValue>& values) { lines_.append(csvLine(values)); }
    int lineCount() const { return static_cast<int>(lines_.size()); }

    // The file's bytes; *lossy (when given) receives every line holding characters that CP932
    // cannot hold (they are written as "?", never silently dropped from the report).
    QByteArray encode(QList<CsvLossyLine>* lossy = nullptr) const;

    // Writes the file (created or overwritten). Returns false with *error set when the file
    // cannot be written whole.
    bool save(const QString& path, QList<CsvLossyLine>* lossy = nullptr,
              QString* error = nullptr) const;

private:
    QStringList lines_;
};

// The same file written as its lines come, for files of any length: each line is encoded and
// handed to the file at once, so nothing of the file is held. The file appears, whole, only at
// commit(); a writer dropped before commit() leaves any file of that name as it was.
class CsvFileWriter {
public:
    explicit CsvFileWriter(const QString& path);
    ~CsvFileWriter();
    CsvFileWriter(const CsvFileWriter&) = delete;
    CsvFileWriter& operator=(const CsvFileWriter&) = delete;

    // False when the file cannot be written (error() says why); later lines are then ignored.
    bool addLine(const QString& line);
    bool addValues(const QList<CsvValue>& values) { return addLine(csvLine(values)); }
    // A line already in CP932 that reads back as it was made (nothing lost), without its line end.
    bool addEncodedLine(const QByteArray& cp932);
    int lineCount() const { return lines_; }
    // Every line so far holding characters CP932 cannot hold (written as "?").
    const QList<CsvLossyLine>& lossy() const { return lossy_; }

    // Puts the file in place. False with error() set when it could not be written whole.
    bool commit();
    // The same while waiting is called every few hundredths of a second: the file is flushed to
    // the disk as it is put in place, which takes seconds for a long file on a busy machine.
    bool commit(const std::function<void()>& waiting);
    QString error() const { return error_; }

private:
    void fail();
    struct File;
    File* file_;
    bool failed_ = false;
    int lines_ = 0;
    QList<CsvLossyLine> lossy_;
    QString error_;
};

// The largest file a CSV reader takes: a year of several hundred thousand journal lines fits
// many times over, whereas an endless source (a device, a file grown without end) is stopped
// before it takes the memory.
inline constexpr qint64 kCsvMaxBytes = qint64(256) * 1024 * 1024;

// Why a file chosen as CSV could not be read.
enum class CsvFileFailure {
    None,
    Open,        // the system refused to open it (error: the system's text)
    NotAFile,    // a named pipe, a device, a folder or a socket: refused at once, never waited on
    TooLarge,    // more than the limit
    NoMemory,    // not enough memory to hold it
    Read,        // the system failed while reading (error: the system's text)
};

// Reads a file chosen as CSV whole: only a regular file (a link to one included), at most
// maxBytes. *error, when given, receives the reason: our own words for NotAFile, TooLarge and
// NoMemory (csvFileFailureText), the system's text for Open and Read.
CsvFileFailure readCsvFileBytes(const QString& path, QByteArray& bytes, QString* error = nullptr,
                                qint64 maxBytes = kCsvMaxBytes);
// "通常のファイルではありません…" and the like, for the failures described in our words.
QString csvFileFailureText(CsvFileFailure failure, qint64 maxBytes = kCsvMaxBytes);

// The text of a file's bytes: UTF-8 or UTF-16 when a byte-order mark says so, CP932 otherwise.
// A Ctrl-Z at the very end, or followed only by a line end, is the end-of-file mark older
// programs write, not a line of the file.
QString decodeCsvBytes(const QByteArray& bytes);

// The text of a read file's bytes as decodeCsvBytes gives it, refusing what cannot be text of the
// detected encoding: a byte sequence that is not CP932 (or not UTF-8 / UTF-16 after their
// byte-order mark) and a NUL byte, which no text field holds. False with *badLine (the 1-based
// physical line of the first such place) and *what (a short Japanese description) set.
bool decodeCsvBytesChecked(const QByteArray& bytes, QString* text, int* badLine, QString* what);

// A record of a read file and the physical line (1-based) it begins on: a quoted value with line
// breaks makes one record span several lines, and messages must lead the user to the line.
struct CsvRecord {
    int line = 0;
    QList<CsvValue> values;
    // The value (0-based) whose opening quote is never closed: it ran to the end of the file, so
    // every line after its quote is inside it. -1 when every quote is closed. Readers refuse such
    // a file, naming the line and the column.
    int unclosedQuote = -1;
    // The first value (0-based) with text after its closing quote (`"2500"5`, `"ab"cd`): a value is
    // bare or quoted whole, so such a record is not what it looks like and readers refuse it.
    // Blanks between a closing quote and the separator are no such text. -1 when none.
    int textAfterQuote = -1;
    // The physical line of that text, and the line its opening quote is on: a quote opened on an
    // earlier line and closed here took the lines between into the value.
    int textAfterQuoteLine = 0;
    int textAfterQuoteOpened = 0;
    // Every value of the record, those beyond the tokenizer's limit included.
    int valueCount = 0;
};
QList<CsvRecord> parseCsvRecords(const QString& text, int maxValues = 1001);

// The same records one at a time, for a reader that need not hold them all: a file of a year's
// journal held as records takes some twenty times its size. The text must outlive the tokenizer.
class CsvTokenizer {
public:
    explicit CsvTokenizer(const QString& text, int maxValues = 1001) : text_(text), maxValues_(maxValues) {}
    // The next record; false at the end of the text.
    bool next(CsvRecord& record);

private:
    const QString& text_;
    int maxValues_;
    qsizetype at_ = 0;
    int line_ = 1;
};

// Reads a file's text, its bytes checked by decodeCsvBytesChecked (the bytes are not kept): false
// with *error set when the file cannot be read, or "N 行目に…" naming the line the check refuses.
// A reader walks the text with CsvTokenizer, never holding all of its records.
bool readCsvFileText(const QString& path, QString& text, QString* error = nullptr);

// Reads a file as parseCsvRecords, its bytes checked by decodeCsvBytesChecked. False with *error
// set when the file cannot be read, or "N 行目に…" naming the line that the check refuses.
bool readCsvFileRecords(const QString& path, QList<CsvRecord>& records, QString* error = nullptr,
                        int maxValues = 1001);

// Splits text into records of values. Line ends are CR LF, LF or CR outside quotes (CR CR LF, as a
// file converted twice has, is one line end, counted as the two lines an editor shows); a blank
// line is a record of one empty value; a final line end adds no record. A record keeps at most
// maxValues values (the rest of the line is dropped; CsvRecord::valueCount counts them).
QList<QStringList> parseCsv(const QString& text, int maxValues = 1001);

// The same, telling for each value whether it was written in quotes (an empty quoted value is
// empty text, an empty bare value is no value at all).
QList<QList<CsvValue>> parseCsvValues(const QString& text, int maxValues = 1001);
bool readCsvFileValues(const QString& path, QList<QList<CsvValue>>& records,
                       QString* error = nullptr, int maxValues = 1001);

// Reads and parses a file. Returns false with *error set when the file cannot be read.
bool readCsvFile(const QString& path, QList<QStringList>& records, QString* error = nullptr,
                 int maxValues = 1001);

// The value with every comma removed (thousands separators in numbers typed in spreadsheets).
QString removeCsvCommas(const QString& value);

}  // namespace pel::text
