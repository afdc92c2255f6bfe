#include "platform/text/Csv.h"

#include "platform/text/Cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <chrono>
#include <future>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pel::text {

QString csvQuote(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString csvLine(const QList<CsvValue>& values) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        line += values[i].quoted ? csvQuote(values[i].text) : values[i].text;
    }
    return line;
}

QString csvQuotedLine(const QStringList& values) {
    QList<CsvValue> vs;
    vs.reserve(values.size());
    for (const QString& v : values) vs.append({v, true});
    return csvLine(vs);
}

QString cp932Unencodable(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size();) {
        qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
        QString ch = s.mid(i, n);
        if (!isCp932Encodable(ch) && !out.contains(ch)) out += ch;
        i += n;
    }
    return out;
}

QByteArray CsvWriter::encode(QList<CsvLossyLine>* lossy) const {
    QByteArray out;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        bool bad = false;
        out += toCp932(lines_[i], &bad);
        out += "\r\n";
        if (bad && lossy) lossy->append({static_cast<int>(i + 1), cp932Unencodable(lines_[i])});
    }
    return out;
}

bool CsvWriter::save(const QString& path, QList<CsvLossyLine>* lossy, QString* error) const {
    // Written to a temporary file and renamed, so that a failed write leaves no half file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    QByteArray bytes = encode(lossy);
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

struct CsvFileWriter::File {
    explicit File(const QString& path) : f(path) {}
    QSaveFile f;
    bool open = false;
};

CsvFileWriter::CsvFileWriter(const QString& path) : file_(new File(path)) {
    file_->open = file_->f.open(QIODevice::WriteOnly);
    if (!file_->open) fail();
}

CsvFileWriter::~CsvFileWriter() {
    delete file_;  // without commit() the temporary file is removed
}

bool CsvFileWriter::addLine(const QString& line) {
    if (failed_) return false;
    ++lines_;
    bool bad = false;
    QByteArray bytes = toCp932(line, &bad);
    bytes += "\r\n";
    if (bad) lossy_.append({lines_, cp932Unencodable(line)});
    if (file_->f.write(bytes) != bytes.size()) fail();
    return !failed_;
}

bool CsvFileWriter::addEncodedLine(const QByteArray& cp932) {
    if (failed_) return false;
    ++lines_;
    if (file_->f.write(cp932) != cp932.size() || file_->f.write("\r\n", 2) != 2) fail();
    return !failed_;
}

void CsvFileWriter::fail() {
    failed_ = true;
    error_ = file_->f.errorString();
}

bool CsvFileWriter::commit() {
    if (!failed_ && !file_->f.commit()) fail();
    return !failed_;
}

bool CsvFileWriter::commit(const std::function<void()>& waiting) {
    if (failed_ || !waiting) return commit();
    // The commit runs on a thread of its own while the caller waits; nothing else touches the file
    // meanwhile.
    std::future<bool> put = std::async(std::launch::async, [f = &file_->f] { return f->commit(); });
    while (put.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) waiting();
    if (!put.get()) fail();
    return !failed_;
}

namespace {
QString decodeByMark(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    return fromCp932(bytes);
}
}  // namespace

QString decodeCsvBytes(const QByteArray& bytes) {
    QString text = decodeByMark(bytes);
    // The end-of-file mark, alone or with the line end an editor put after it.
    for (const QLatin1String end : {QLatin1String("\x1A"), QLatin1String("\x1A\r\n"), QLatin1String("\x1A\n"),
                                    QLatin1String("\x1A\r")}) {
        if (text.endsWith(end)) {
            text.chop(end.size());
            break;
        }
    }
    return text;
}

QList<QStringList> parseCsv(const QString& text, int maxValues) {
    QList<QStringList> records;
    for (const QList<CsvValue>& r : parseCsvValues(text, maxValues)) {
        QStringList values;
        values.reserve(r.size());
        for (const CsvValue& v : r) values.append(v.text);
        records.append(values);
    }
    return records;
}

bool CsvTokenizer::next(CsvRecord& record) {
    const QString& text = text_;
    const qsizetype n = text.size();
    qsizetype& i = at_;
    int& line = line_;
    if (i >= n) return false;
    // A line break inside a quoted value: CR LF, LF or CR each count one physical line.
    auto countBreak = [&](qsizetype at) {
        if (text[at] == QLatin1Char('\n') || (text[at] == QLatin1Char('\r') && (at + 1 >= n || text[at + 1] != QLatin1Char('\n'))))
            ++line;
    };
    record = CsvRecord();
    record.line = line;
    QList<CsvValue>& values = record.values;
    // One record: values up to an unquoted line end or the end of the text.
    for (;;) {
        QString value;
        const bool quoted = i < n && text[i] == QLatin1Char('"');
        if (quoted) {
            const int opened = line;
            ++i;
            for (;;) {
                if (i >= n) {  // unterminated quote: the value runs to the end
                    record.unclosedQuote = static_cast<int>(values.size());
                    break;
                }
                QChar c = text[i];
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                countBreak(i);
                value += c;
                ++i;
            }
            // Blanks up to the separator are layout; anything else there is text after the closing
            // quote, which makes the record a fault (it is kept in the value, as a reader that
            // refuses the record shows nothing of it).
            while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
            if (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n') &&
                record.textAfterQuote < 0) {
                record.textAfterQuote = static_cast<int>(record.valueCount);
                record.textAfterQuoteLine = line;
                record.textAfterQuoteOpened = opened;
            }
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) {
                value += text[i];
                ++i;
            }
        } else {
            const qsizetype from = i;
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) ++i;
            value = text.mid(from, i - from);
        }
        if (values.size() < maxValues_) values.append({value, quoted});
        ++record.valueCount;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            continue;
        }
        break;
    }
    // The line end; CRs before an LF are one line end with it (CR CR LF), each counted as a line.
    if (i < n && text[i] == QLatin1Char('\r')) {
        qsizetype crs = 0;
        while (i + crs < n && text[i + crs] == QLatin1Char('\r')) ++crs;
        if (i + crs < n && text[i + crs] == QLatin1Char('\n')) {
            i += crs + 1;
            line += static_cast<int>(crs);
        } else {
            ++i;
            ++line;
        }
    } else if (i < n && text[i] == QLatin1Char('\n')) {
        ++i;
        ++line;
    }
    return true;
}

QList<CsvRecord> parseCsvRecords(const QString& text, int maxValues) {
    QList<CsvRecord> records;
    CsvTokenizer tokenizer(text, maxValues);
    CsvRecord record;
    while (tokenizer.next(record)) records.append(std::move(record));
    return records;
}

QList<QList<CsvValue>> parseCsvValues(const QString& text, int maxValues) {
    QList<QList<CsvValue>> records;
    for (CsvRecord& r : parseCsvRecords(text, maxValues)) records.append(std::move(r.values));
    return records;
}

bool decodeCsvBytesChecked(const QByteArray& bytes, QString* text, int* badLine, QString* what) {
    *text = decodeCsvBytes(bytes);
    // Every decoder here turns a byte sequence it cannot read into U+FFFD, which CP932 itself
    // cannot hold: finding one in the text finds the bad bytes.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    int line = 1;
    const qsizetype n = text->size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text->at(i);
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= n || text->at(i + 1) != QLatin1Char('\n')))) {
            ++line;
        } else if (c.unicode() == 0) {
            *badLine = line;
            *what = QStringLiteral("NUL文字");
            return false;
        } else if (c.unicode() == 0xFFFD) {
            *badLine = line;
            *what = bom ? QStringLiteral("文字コードとして読めないバイト") : QStringLiteral("シフトJISとして読めないバイト");
            return false;
        }
    }
    return true;
}

QString csvFileFailureText(CsvFileFailure failure, qint64 maxBytes) {
    switch (failure) {
    case CsvFileFailure::NotAFile:
        return QStringLiteral("通常のファイルではありません（名前付きパイプ、装置、フォルダーなど）。");
    case CsvFileFailure::TooLarge:
        return QStringLiteral("ファイルが大きすぎます（読み込めるのは %1 MB までです）。").arg(maxBytes / (1024 * 1024));
    case CsvFileFailure::NoMemory:
        return QStringLiteral("メモリが足りないため、ファイルを読み込めません。");
    default: return {};
    }
}

CsvFileFailure readCsvFileBytes(const QString& path, QByteArray& bytes, QString* error, qint64 maxBytes) {
    bytes.clear();
    auto failed = [&](CsvFileFailure why, const QString& text) {
        bytes = QByteArray();
        if (error) *error = text.isEmpty() ? csvFileFailureText(why, maxBytes) : text;
        return why;
    };
    // Opened without waiting and only then looked at, so that what is read is what was looked
    // at: a named pipe opened the usual way waits for a writer that never comes, and a device
    // such as /dev/zero never ends.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failed(CsvFileFailure::Open, qt_error_string(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return failed(CsvFileFailure::NotAFile, {});
    if (st.st_size > maxBytes) return failed(CsvFileFailure::TooLarge, {});
    try {
        bytes.reserve(qsizetype(st.st_size));
        // The size said is not trusted: a file that grows while it is read is still cut off at
        // the limit.
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return failed(CsvFileFailure::Read, qt_error_string(errno));
            }
            if (n == 0) break;
            if (bytes.size() + n > maxBytes) return failed(CsvFileFailure::TooLarge, {});
            bytes.append(buf, n);
        }
    } catch (const std::bad_alloc&) {
        return failed(CsvFileFailure::NoMemory, {});
    }
    return CsvFileFailure::None;
}

namespace {
bool readBytes(const QString& path, QByteArray& bytes, QString* error) {
    return readCsvFileBytes(path, bytes, error) == CsvFileFailure::None;
}
}  // namespace

bool readCsvFileValues(const QString& path, QList<QList<CsvValue>>& records, QString* error,
                       int maxValues) {
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    records = parseCsvValues(decodeCsvBytes(bytes), maxValues);
    return true;
}

bool readCsvFileText(const QString& path, QString& text, QString* error) {
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    QString what;
    int line = 0;
    if (!decodeCsvBytesChecked(bytes, &text, &line, &what)) {
        if (error) *error = QStringLiteral("%1 行目に%2があります。").arg(line).arg(what);
        text.clear();
        return false;
    }
    return true;
}

bool readCsvFileRecords(const QString& path, QList<CsvRecord>& records, QString* error, int maxValues) {
    QString text;
    if (!readCsvFileText(path, text, error)) return false;
    records = parseCsvRecords(text, maxValues);
    return true;
}

bool readCsvFile(const QString& path, QList<QStringList>& records, QString* error, int maxValues) {
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    records = parseCsv(decodeCsvBytes(bytes), maxValues);
    return true;
}

QString removeCsvCommas(const QString& value) {
    QString v = value;
    v.remove(QLatin1Char(','));
    return v;
}

}  // namespace pel::text
