#include "journal/tools/VoucherCsv.h"

#include "core/settings/Regist.h"
#include "core/tools/TableCsv.h"
#include "journal/Voucher.h"
#include "journal/VoucherCheck.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherTools.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"
#include "platform/text/CsvLayout.h"
#include "platform/text/Era.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <new>
#include <optional>
#include <utility>

namespace pel::journal {

using db::Currency;
using db::Database;
using db::Query;
using db::Transaction;
using text::CsvValue;

namespace {

// Journal fields of the file's columns 2 … 17, in order, and how each converts.
enum class Kind { Int, Date, Code, SubCode, Money, Text };
struct Column {
    const char* field;
    Kind kind;
    int bytes;  // text width of the field
};
constexpr Column kColumns[18] = {
    {"SNo", Kind::Int, 0},         {"Sub_No", Kind::Int, 0},      {"hizuke", Kind::Date, 0},
    {"Lcode", Kind::Code, 5},      {"Rcode", Kind::Code, 5},      {"LHcode", Kind::SubCode, 3},
    {"RHcode", Kind::SubCode, 3},  {"Lkingaku", Kind::Money, 0},  {"Rkingaku", Kind::Money, 0},
    {"tekiyou1", Kind::Text, 40},  {"tekiyou2", Kind::Text, 40},  {"LflgS", Kind::Int, 0},
    {"RflgS", Kind::Int, 0},       {"FlgT", Kind::Int, 0},        {"FlgU", Kind::Int, 0},
    {"FlgV", Kind::Int, 0},        {"FlgW", Kind::Int, 0},        {"FlgX", Kind::Int, 0},
};
// A line with fewer columns cannot be read (the columns after these may be missing).
constexpr int kMinColumns = 12;
constexpr int kColSNo = 0, kColSubNo = 1, kColDate = 2, kColDept = 13;

const QString kColumnCount = QStringLiteral("列数");
const QString kOutOfRange = QStringLiteral("：扱える金額の範囲外");
const QString kTooLong = QStringLiteral("：%1文字を超えています");
const QString kTooManyBytes = QStringLiteral("：%1バイトを超えています");
const QString kBlankLine = QStringLiteral("空白行");
const QString kNoDebitCode = QStringLiteral("借方コードが空白");
const QString kNoDepartment = QStringLiteral("部門区分が空白");
const QString kNoCustomerDepartment = QStringLiteral("部門コードが空白");
const QString kCannotRead = QStringLiteral("ファイル【%1】を読み込めませんでした。");
const QString kNoMemory = QStringLiteral("メモリが足りないため、CSVファイルの読み込みを中止しました。何も書き込んでいません。");

// A date written yyyy/mm/dd (month and day also with one digit); invalid otherwise.
QDate slashDate(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<qint64> integer(const QString& s)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A plain decimal ("1200", "-0.5", ".5").
bool isDecimal(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(s).hasMatch();
}

// An amount of the file: a plain decimal the currency holds. Fifteen digits and more (beyond
// about 922 trillion yen) would otherwise be stored wrapped around, or as 0.
std::optional<Currency> amount(const QString& s)
{
    if (!isDecimal(s)) return std::nullopt;
    bool ok = false;
    const Currency c = Currency::fromString(s, &ok);
    return ok ? std::optional<Currency>(c) : std::nullopt;
}

// What a refusal names for an amount column: the column, and why when the text is a number.
QString amountWhat(const QString& column, const QString& s)
{
    return isDecimal(s) ? column + kOutOfRange : column;
}

QString label(int col)
{
    return voucherCsvLabels()[col].trimmed();
}

// Converts one column for its field: NULL when empty; ToolError naming the line and column when
// the text is not what the field holds.
QVariant convert(int col, const QString& s, int line)
{
    const Column& c = kColumns[col];
    if (s.isEmpty()) {
        // A line without a date would be stored and left out of every period's figures.
        if (c.kind == Kind::Date) throw ToolError(badCsvLineMessage(line, label(col)));
        return {};
    }
    switch (c.kind) {
    case Kind::Int:
        if (auto v = integer(s)) return *v;
        break;
    case Kind::Date:
        if (QDate d = slashDate(s); d.isValid()) return d;
        break;
    case Kind::Money:
        if (auto v = amount(s)) return QVariant::fromValue(v->toDouble());
        throw ToolError(badCsvLineMessage(line, amountWhat(label(col), s)));
    case Kind::SubCode:
        // Sub-account codes are stored with three digits: "7" becomes "007". A number that three
        // digits cannot hold would be stored cut, as another code.
        if (auto v = integer(s); v && *v >= 0 && *v <= 999) return QString::asprintf("%.3lld", *v);
        break;
    case Kind::Code:
    case Kind::Text:
        // A text longer than its field would be stored cut: refused, so that what is stored is
        // what the file says.
        if (text::cp932Length(s) > c.bytes) throw ToolError(badCsvLineMessage(line, label(col) + kTooManyBytes.arg(c.bytes)));
        return s;
    }
    throw ToolError(badCsvLineMessage(line, label(col)));
}

QString columnText(const text::CsvRecord& r, int col)
{
    return col < r.values.size() ? r.values[col].text : QString();
}

// The file's layout for the record rule: the journal's fields and the labels the export writes;
// a line may leave out the columns after 借方消費税F (files of older programs end there).
const text::CsvLayout& voucherLayout()
{
    static const text::CsvLayout layout = [] {
        text::CsvLayout l;
        for (const Column& c : kColumns) l.names << QString::fromLatin1(c.field);
        l.labels = voucherCsvLabels();
        l.optionalTrailing = int(std::size(kColumns)) - kMinColumns;
        return l;
    }();
    return layout;
}

// The header is the line of the export's labels (or the fields' names); any other first line is
// data, converted as every other line is.
bool isHeaderLine(const text::CsvRecord& r)
{
    return text::isCsvLayoutHeader(r, voucherLayout());
}

// Full-width digits, letters and signs (typed with Japanese input in a spreadsheet) as their
// ASCII forms, the ideographic blank as a blank.
QString halfWidth(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000) c = QLatin1Char(' ');
    }
    return out;
}

// A department code as a number, however a file writes it: "07", " 7", "7 ", "+7", "７" and
// "7.0" are department 7. nullopt for anything that is no whole number a department code holds
// ("7.5", "x"): every reader refuses such a line rather than take it for another department.
std::optional<qint64> departmentNumber(const QString& s)
{
    static const QRegularExpression whole(QStringLiteral("^([-+]?\\d+)(\\.0*)?$"));
    const auto m = whole.match(halfWidth(s).trimmed());
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const int v = m.captured(1).toInt(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Why a line of another department was not read: "部門3".
QString otherDepartmentWhy(qint64 dept)
{
    return QStringLiteral("部門%1").arg(dept);
}

QString decode(const QByteArray& bytes)
{
    QString textOut, what;
    int badLine = 0;
    if (!text::decodeCsvBytesChecked(bytes, &textOut, &badLine, &what))
        throw ToolError(badCsvLineMessage(badLine, what));
    return textOut;
}

}  // namespace

const QStringList& voucherCsvLabels()
{
    static const QStringList labels{
        QStringLiteral("伝票番号"),    QStringLiteral("枝番号"),       QStringLiteral("日付"),
        QStringLiteral("借方code"),    QStringLiteral("貸方code"),     QStringLiteral("借方補助科目code"),
        QStringLiteral("貸方補助科目code"), QStringLiteral("借方金額"), QStringLiteral("貸方金額"),
        QStringLiteral("摘要名１"),    QStringLiteral("摘要名２"),     QStringLiteral("借方消費税F"),
        QStringLiteral(" 貸方消費税F"), QStringLiteral("部門区分"),    QStringLiteral("決算整理伝票F"),
        QStringLiteral("未決済伝票F"), QStringLiteral("消費税区分"),   QStringLiteral("FlgX")};
    return labels;
}

QString badCsvLineMessage(int line, const QString& what)
{
    return QStringLiteral("CSVファイルの%1行目が正しくありませんので、読み込みを中止しました。（%2）").arg(line).arg(what);
}

QString outOfBlockCsvMessage(int line, qint64 sno, int bumon)
{
    const auto block = voucherBlock(bumon);
    const QString range = block ? QStringLiteral("（%1～%2）").arg(block->first).arg(block->last) : QString();
    return QStringLiteral("CSVファイルの%1行目の伝票番号【%2】は部門%3の伝票番号の範囲%4にありませんので、読み込みを中止しました。")
        .arg(line)
        .arg(sno)
        .arg(bumon)
        .arg(range);
}

QString skippedLinesText(const QList<CsvSkippedLine>& lines)
{
    if (lines.isEmpty()) return {};
    QStringList named;
    // A run of lines left out for one reason is named as one range (a file of all departments
    // read into one leaves out thousands of lines, a block per department).
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype j = i;
        while (j + 1 < lines.size() && lines[j + 1].line == lines[j].line + 1 && lines[j + 1].why == lines[i].why) ++j;
        named << (j == i ? QStringLiteral("%1行目（%2）").arg(lines[i].line).arg(lines[i].why)
                         : QStringLiteral("%1～%2行目（%3）").arg(lines[i].line).arg(lines[j].line).arg(lines[i].why));
        i = j + 1;
    }
    return QStringLiteral("次の行は読み込みませんでした：") + named.join(QStringLiteral("、"));
}

namespace {

QString withSkipped(const QString& message, const QList<CsvSkippedLine>& skipped)
{
    return skipped.isEmpty() ? message : message + QLatin1Char('\n') + skippedLinesText(skipped);
}

}  // namespace

QString readEndText(const CsvReadEnd& end)
{
    if (end.linesAfter <= 0) return {};
    return QStringLiteral("%1行目（%2）で読み込みを終えました。その後の %3 行は読み込んでいません。")
        .arg(end.line)
        .arg(end.why)
        .arg(end.linesAfter);
}

namespace {

QString withEnd(const QString& message, const CsvReadEnd& end)
{
    const QString t = readEndText(end);
    return t.isEmpty() ? message : message + QLatin1Char('\n') + t;
}

}  // namespace

QString importedMessage(int lines, const QList<CsvSkippedLine>& skipped, const CsvReadEnd& end,
                        const QList<text::CsvLossyLine>& unencodable)
{
    QString message = QStringLiteral(" %1 件の仕訳を読込見ました。").arg(lines);
    // Nothing read: say why, where the lines left out and the end of the reading do not.
    if (lines == 0 && skipped.isEmpty() && end.linesAfter <= 0)
        message += QStringLiteral("\nファイルに仕訳の行がありませんでしたので、何も読み込んでいません。");
    message = withEnd(withSkipped(message, skipped), end);
    if (!unencodable.isEmpty()) message += QLatin1Char('\n') + core::cp932ReportText(unencodable, false);
    return message;
}

QByteArray readCsvImportFile(const QString& path)
{
    QByteArray bytes;
    QString why;
    switch (text::readCsvFileBytes(path, bytes, &why)) {
    case text::CsvFileFailure::None: return bytes;
    case text::CsvFileFailure::Open:
    case text::CsvFileFailure::Read: throw ToolError(kCannotRead.arg(path));
    default: throw ToolError(kCannotRead.arg(path) + QLatin1Char('\n') + why);
    }
}

QByteArray exportVoucherCsv(Database& aaa, int from, int to, QList<text::CsvLossyLine>* lossy)
{
    text::CsvWriter w;
    w.addLine(text::csvQuotedLine(voucherCsvLabels()));
    QStringList cols;
    for (const Column& c : kColumns) cols << QString::fromLatin1(c.field);
    Query q = aaa.query(QStringLiteral("SELECT %1 FROM denpyou1 WHERE SNo>=? AND SNo<=? ORDER BY SNo, Sub_No")
                            .arg(cols.join(QStringLiteral(", "))),
                        {from, to});
    while (q.next()) {
        QList<CsvValue> values;
        for (int i = 0; i < 18; ++i) {
            switch (kColumns[i].kind) {
            case Kind::Int:
                values.append({q.isNull(i) ? QString() : QString::number(q.toInt(i)), false});
                break;
            case Kind::Money:
                values.append({q.isNull(i) ? QString() : q.toCurrency(i).toString(), false});
                break;
            case Kind::Date:
                values.append({q.isNull(i) ? QString() : q.toDate(i).toString(QStringLiteral("yyyy/MM/dd")), true});
                break;
            default:
                values.append({q.toString(i), true});
            }
        }
        w.addValues(values);
    }
    return w.encode(lossy);
}

namespace {

// A voucher's lines as the file numbers them: "4行目", "4～6行目", "4～6行目、9行目".
QString fileLinesText(std::vector<int> lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QStringList runs;
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        runs << (j == i ? QStringLiteral("%1行目").arg(lines[i]) : QStringLiteral("%1～%2行目").arg(lines[i]).arg(lines[j]));
        i = j + 1;
    }
    return runs.join(QStringLiteral("、"));
}

// The refusal of a voucher that is not one voucher entry would store, naming the file's lines of it.
QString voucherFaultMessage(const std::vector<int>& lines, const QString& sno, unsigned faults, int maxGyou)
{
    QString what;
    if (faults & kTwoDates) what = QStringLiteral("一つの伝票の日付が二つに分かれます");
    else if (faults & kTwoDepartments) what = QStringLiteral("一つの伝票の行が二つの部門に分かれます");
    else if (faults & kTooManyLines) what = QStringLiteral("一つの伝票の行数が%1行を超えます").arg(maxGyou);
    else if (faults & kAmountOutOfRange) what = QStringLiteral("伝票の合計が扱える金額の範囲外になります");
    else what = QStringLiteral("借方合計と貸方合計が一致しなくなります");
    return QStringLiteral("CSVファイルの%1の伝票番号【%2】は、読み込むと%3ので、読み込みを中止しました。")
        .arg(fileLinesText(lines), sno, what);
}

// A voucher number the journal cannot hold, with one series (per department the block's message).
QString numberOutOfRangeMessage(int line, const QString& sno)
{
    return QStringLiteral("CSVファイルの%1行目の伝票番号【%2】は伝票番号の範囲（1～%3）にありませんので、読み込みを中止しました。")
        .arg(line)
        .arg(sno)
        .arg(std::numeric_limits<int>::max());
}

// An amount column as the voucher check takes it: empty as 0 (the conversion refused anything
// that is no amount the currency holds).
std::optional<Currency> checkedAmount(const QString& s)
{
    return s.isEmpty() ? std::optional<Currency>(Currency()) : amount(s);
}

QString keyText(const std::optional<qint64>& key)
{
    return key ? QString::number(*key) : QString();
}

int importVoucherLines(Database& aaa, const QByteArray& bytes, const VoucherCsvImport& how, QList<CsvSkippedLine>* skipped,
                       [[maybe_unused]] CsvReadEnd* end, QList<text::CsvLossyLine>* unencodable)
{
    // The file is read twice, record by record: first to check every line, then to write. Only
    // the text and the keys are held meanwhile, never the file's records, so that a year's file
    // takes a few times its size in memory rather than some twenty.
    const QString text = decode(bytes);
    const bool perDept = how.headPM1 == 1;
    const bool overwrite = how.mode == CsvImportMode::Overwrite;
    const int numberingDept = perDept ? how.aBBID : 0;

    struct Row {
        std::optional<qint64> key0;  // column 0 as a number (append mode starts a voucher where it changes)
        QVariantList values;         // columns 0 … 17 converted
        std::optional<Currency> debit, credit;  // the amounts as the voucher check takes them
        int line = 0;                // the file's line
    };
    // The file's vouchers over all of its lines, those of other departments too (first walk). In
    // append mode a voucher is a run of lines with one 伝票番号: a number met again after another
    // voucher would be stored as two vouchers, and is refused. Per department, a voucher of the
    // file over two departments can be no department's voucher (read into one, it would lose the
    // other's lines), and is refused.
    struct FileVoucher {
        std::optional<qint64> key;
        int dept = 0;
        std::vector<int> lines;
    };
    std::optional<FileVoucher> run;
    std::map<std::optional<qint64>, int> seen;  // append: each 伝票番号 -> its first line
    std::map<qint64, FileVoucher> byNumber;     // overwrite, per department
    auto twoDepartments = [&](const FileVoucher& v) {
        return ToolError(voucherFaultMessage(v.lines, keyText(v.key), kTwoDepartments, how.maxGyou));
    };
    auto noteVoucherLine = [&](const std::optional<qint64>& key, int dept, int line) {
        if (overwrite) {
            if (!perDept || !key) return;
            auto [at, added] = byNumber.try_emplace(*key, FileVoucher{key, dept, {}});
            at->second.lines.push_back(line);
            if (at->second.dept != dept) throw twoDepartments(at->second);
            return;
        }
        if (run && run->key == key) {
            run->lines.push_back(line);
            if (perDept && run->dept != dept) throw twoDepartments(*run);
            return;
        }
        if (const auto was = seen.find(key); was != seen.end())
            throw ToolError(QStringLiteral("CSVファイルの%1行目の伝票番号【%2】は%3行目からの伝票と同じ番号ですが、間に別の伝票がありますので、"
                                           "読み込みを中止しました。")
                                .arg(line)
                                .arg(keyText(key))
                                .arg(was->second));
        seen.emplace(key, line);
        run = FileVoucher{key, dept, {line}};
    };
    // Calls take() for each line that is read, converted and checked; a line that cannot be read
    // refuses the file (on the first walk, so that the second never does). The first walk also
    // names the lines left out.
    auto walk = [&](bool first, const std::function<void(const Row&)>& take) {
        text::CsvTokenizer records(text);
        text::CsvRecord r;
        bool atStart = true;
        while (records.next(r)) {
            // The record rule: a quote not closed or followed by text, or a count of values the
            // layout does not have (a value split at an unquoted comma, every column after it
            // shifted), refuses the file naming the line.
            if (std::exchange(atStart, false) && isHeaderLine(r)) continue;
            if (const text::CsvRecordFault f = text::csvRecordFault(r, voucherLayout()))
                throw ToolError(badCsvLineMessage(
                    f.line, f.column == 0 ? kColumnCount : (f.column <= int(std::size(kColumns)) ? label(f.column - 1) : kColumnCount) + QStringLiteral("：") + f.what));
            // A blank line holds no voucher line: skipped and named.
            if (text::isBlankCsvRecord(r)) {
                if (first && skipped) skipped->append({r.line, kBlankLine});
                continue;
            }
            const QString dept = columnText(r, kColDept);
            // A line without a department cannot be stored: not read, and the user is told.
            if (dept.trimmed().isEmpty()) {
                if (first && skipped) skipped->append({r.line, kNoDepartment});
                continue;
            }
            // The department is a number however it is written ("02", " 2", "+2" are 2); per
            // department the lines of another are left out, and named.
            const std::optional<qint64> deptNo = departmentNumber(dept);
            if (!deptNo) throw ToolError(badCsvLineMessage(r.line, label(kColDept)));
            if (first) noteVoucherLine(integer(columnText(r, kColSNo)), *deptNo, r.line);
            if (perDept && *deptNo != how.aBBID) {
                if (first && skipped) skipped->append({r.line, otherDepartmentWhy(*deptNo)});
                continue;
            }
            if (overwrite) {
                for (int col : {kColSNo, kColSubNo})
                    if (columnText(r, col).isEmpty()) throw ToolError(badCsvLineMessage(r.line, label(col)));
            }
            Row row{{}, {}, {}, {}, r.line};
            row.values.reserve(18);
            for (int col = 0; col < 18; ++col)
                row.values << (col == kColDept ? QVariant(*deptNo) : convert(col, columnText(r, col), r.line));
            if (!row.values[kColSNo].isNull()) row.key0 = row.values[kColSNo].toLongLong();
            row.debit = checkedAmount(columnText(r, 7));
            row.credit = checkedAmount(columnText(r, 8));
            if (first && unencodable) {
                QString texts;
                for (int col = 0; col < 18; ++col)
                    if (kColumns[col].kind == Kind::Code || kColumns[col].kind == Kind::Text) texts += columnText(r, col);
                if (!text::isCp932Encodable(texts)) unencodable->append({r.line, text::cp932Unencodable(texts)});
            }
            if (overwrite && (row.values[kColSubNo].toLongLong() > how.maxGyou || row.values[kColSubNo].toLongLong() < 1))
                throw ToolError(badCsvLineMessage(r.line, label(kColSubNo)));
            // A number the journal cannot hold would be stored as another (4294967297 as 1); one
            // of another department's block would be that department's next voucher number,
            // which it could then never store.
            if (overwrite && !voucherNumberFits(row.values[kColSNo].toLongLong(), numberingDept, how.headPM1))
                throw ToolError(perDept ? outOfBlockCsvMessage(r.line, row.values[kColSNo].toLongLong(), how.aBBID)
                                        : numberOutOfRangeMessage(r.line, columnText(r, kColSNo).trimmed()));
            take(row);
        }
    };

    // Overwrite mode keys each line by its voucher and line number: a key the file holds twice
    // would write the first line and then overwrite it with the second.
    struct Key {
        qint64 sno, sub;
        int line;
    };
    std::vector<Key> keys;
    std::map<qint64, std::vector<int>> touched;  // voucher number -> the file's lines of it
    // Append mode: each voucher of the file, a run of lines with one voucher number, is checked
    // as voucher entry checks a voucher before anything is written.
    struct Voucher {
        std::optional<qint64> key;
        std::vector<int> lines;
        VoucherCheck check;
    };
    std::optional<Voucher> current;
    int vouchers = 0;
    std::vector<int> voucherFirstLines;
    auto closeVoucher = [&] {
        if (!current) return;
        const unsigned faults = current->check.faults(1, numberingDept) & ~kNumberOutOfRange;
        if (faults != kVoucherSound)
            throw ToolError(voucherFaultMessage(current->lines, keyText(current->key), faults, how.maxGyou));
        current.reset();
    };
    int count = 0;
    walk(true, [&](const Row& r) {
        ++count;
        if (!overwrite) {
            if (!current || current->key != r.key0) {
                closeVoucher();
                current.emplace(Voucher{r.key0, {}, VoucherCheck(how.headPM1, how.maxGyou)});
                ++vouchers;
                voucherFirstLines.push_back(r.line);
            }
            current->lines.push_back(r.line);
            current->check.add(r.values[kColDate].toDate(), r.debit, r.credit, r.values[kColDept].toInt());
            return;
        }
        keys.push_back({r.values[kColSNo].toLongLong(), r.values[kColSubNo].toLongLong(), r.line});
        touched[keys.back().sno].push_back(r.line);
    });
    closeVoucher();
    seen.clear();
    byNumber.clear();
    if (overwrite) {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& x, const Key& y) { return std::tie(x.sno, x.sub) < std::tie(y.sno, y.sub); });
        // The first line, in the file's order, that repeats a key.
        const Key* second = nullptr;
        const Key* firstOfIt = nullptr;
        for (size_t k = 1; k < keys.size(); ++k)
            if (keys[k].sno == keys[k - 1].sno && keys[k].sub == keys[k - 1].sub && (!second || keys[k].line < second->line) &&
                (k < 2 || keys[k - 2].sno != keys[k].sno || keys[k - 2].sub != keys[k].sub)) {
                second = &keys[k];
                firstOfIt = &keys[k - 1];
            }
        if (second)
            throw ToolError(QStringLiteral("CSVファイルの%1行目の伝票番号【%2】枝番号【%3】は%4行目と同じですので、読み込みを中止しました。")
                                .arg(second->line)
                                .arg(second->sno)
                                .arg(second->sub)
                                .arg(firstOfIt->line));
        keys = {};
    }

    QStringList sets, cols;
    for (int col = 2; col < 18; ++col) {
        sets << QString::fromLatin1(kColumns[col].field) + QStringLiteral("=?");
        cols << QString::fromLatin1(kColumns[col].field);
    }
    Transaction tx(aaa);
    db::Statement ins = aaa.prepare(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, %1) VALUES (?%2)")
                                        .arg(cols.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(17)));
    db::Statement upd = aaa.prepare(QStringLiteral("UPDATE denpyou1 SET %1 WHERE SNo=? AND Sub_No=?%2")
                                        .arg(sets.join(QStringLiteral(", ")),
                                             perDept ? QStringLiteral(" AND COALESCE(FlgT,0)=?") : QString()));
    auto bindFields = [](db::Statement& s, const QVariantList& v, int first) {
        for (int col = 2; col < 18; ++col) s.bind(first + col - 2, v[col]);
    };
    if (overwrite) {
        walk(false, [&](const Row& r) {
            bindFields(upd, r.values, 1);
            upd.bind(17, r.values[kColSNo]).bind(18, r.values[kColSubNo]);
            if (perDept) upd.bind(19, how.aBBID);
            if (upd.exec() == 0) {
                ins.bind(1, r.values[kColSNo]).bind(2, r.values[kColSubNo]);
                bindFields(ins, r.values, 3);
                ins.exec();
            }
        });
        // Every voucher the file touches, as it now stands with the lines the file did not
        // overwrite, is one voucher entry would store; else the transaction goes back.
        for (const auto& [sno, lines] : touched) {
            VoucherCheck check(how.headPM1, how.maxGyou);
            core::forEachJournalLine(aaa, QStringLiteral("denpyou1"),
                                     core::JournalCondition(QStringLiteral("SNo = ?"), {sno}),
                                     [&](const core::JournalLine& l) { check.add(l); });
            const unsigned faults = check.faults(sno, numberingDept) & ~kNumberOutOfRange;
            if (faults != kVoucherSound)
                throw ToolError(voucherFaultMessage(lines, QString::number(sno), faults, how.maxGyou));
        }
    } else {
        VoucherNumbers numbers(aaa, numberingDept, how.headPM1);
        // The file's vouchers take the next numbers of the series: a series that has fewer left
        // than the file has vouchers refuses the file, naming the first voucher without one.
        const int next = NextDenpyoNo(aaa, numberingDept, how.headPM1);
        for (int v = 0; v < vouchers; ++v)
            if (!voucherNumberFits(qint64(next) + v, numberingDept, how.headPM1)) {
                const auto block = voucherBlock(how.aBBID);
                const QString range = !perDept ? QStringLiteral("（1～%1）").arg(std::numeric_limits<int>::max())
                                      : block  ? QStringLiteral("（%1～%2）").arg(block->first).arg(block->last)
                                               : QString();
                throw ToolError(QStringLiteral("CSVファイルの%1行目からの伝票には、伝票番号の範囲%2に空いている番号がありませんので、"
                                               "読み込みを中止しました。")
                                    .arg(voucherFirstLines[size_t(v)])
                                    .arg(range));
            }
        std::optional<std::optional<qint64>> prev;
        int sno = 0, line = 0;
        walk(false, [&](const Row& r) {
            if (!prev || *prev != r.key0) {
                sno = numbers.take();
                line = 0;
            }
            prev = r.key0;
            ins.bindInt(1, sno).bindInt(2, ++line);
            bindFields(ins, r.values, 3);
            ins.exec();
        });
    }
    tx.commit();
    return count;
}

}  // namespace

int importVoucherCsv(Database& aaa, const QByteArray& bytes, const VoucherCsvImport& how, QList<CsvSkippedLine>* skipped,
                     CsvReadEnd* end, QList<text::CsvLossyLine>* unencodable)
{
    try {
        return importVoucherLines(aaa, bytes, how, skipped, end, unencodable);
    } catch (const std::bad_alloc&) {
        // Thrown before the write, or in it, which the transaction then rolled back.
        throw ToolError(kNoMemory);
    }
}

// ---- the customer file ----------------------------------------------------------------------------

QStringList splitCustomerLine(const QString& line)
{
    QStringList out;
    QString field;
    bool inside = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            inside = !inside;
        } else if (c == QLatin1Char(',')) {
            if (!inside) {
                out << field;
                field.clear();
            }
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

QString customerDoneMessage(int read, const QList<CsvSkippedLine>& skipped, const CsvReadEnd& end)
{
    return withEnd(withSkipped(QStringLiteral("仕訳件数【%1】のデータ読込が完了しました。").arg(read), skipped), end);
}

QString customerDoneMessage(const CustomerImportResult& r, int bumon)
{
    QString message = customerDoneMessage(r.read, r.skipped, r.end);
    if (r.noneForDepartment)
        message += QStringLiteral("\n部門コードが%1の行はありませんでしたので、何も読み込んでいません。").arg(bumon);
    if (!r.cutLines.isEmpty()) {
        QStringList named;
        for (int n : r.cutLines) named << QStringLiteral("%1行目").arg(n);
        message += QStringLiteral("\n次の行は摘要名１が40バイトを超えるため、40バイトまでを読み込みました：") + named.join(QStringLiteral("、"));
    }
    if (!r.todayLines.isEmpty()) {
        QStringList named;
        for (int n : r.todayLines) named << QStringLiteral("%1行目").arg(n);
        message += QStringLiteral("\n次の行は年月日が読めないため、今日の日付（%1）で読み込みました：")
                       .arg(r.today.toString(QStringLiteral("yyyy/MM/dd"))) +
                   named.join(QStringLiteral("、"));
    }
    if (!r.unencodable.isEmpty()) message += QLatin1Char('\n') + core::cp932ReportText(r.unencodable, false);
    return message;
}

QString customerFileName(const QString& houjinMei)
{
    QString name = houjinMei;
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(bad, QStringLiteral("_"));
    return name + QStringLiteral(".CSV");
}

namespace {

// The customer file's columns, as a refusal names them.
const QString kCustomerColumns[] = {
    QStringLiteral("部門コード"), QStringLiteral("部門名"),   QStringLiteral("年月日"),  QStringLiteral("借方コード"),
    QStringLiteral("借方科目"),   QStringLiteral("借方金額"), QStringLiteral("貸方コード"), QStringLiteral("貸方科目"),
    QStringLiteral("貸方金額"),   QStringLiteral("摘要名１"), QStringLiteral("読込列")};
constexpr int kCustomerFields = 11;

// The customer file's layout for the record rule; 読込列 (the mark of a line already read) may be
// left out.
const text::CsvLayout& customerLayout()
{
    static const text::CsvLayout layout = [] {
        text::CsvLayout l;
        for (const QString& c : kCustomerColumns) l.names << c;
        l.optionalTrailing = 1;
        return l;
    }();
    return layout;
}

}  // namespace

CustomerDate readCustomerDate(const QString& text)
{
    QString s = halfWidth(text).trimmed();
    // A spreadsheet's date cell written with its time of day ("2024/9/15 0:00").
    static const QRegularExpression time(QStringLiteral("^(\\S+)\\s+\\d{1,2}:\\d{2}(:\\d{2})?$"));
    if (const auto m = time.match(s); m.hasMatch()) s = m.captured(1);
    static const QRegularExpression western(
        QStringLiteral("^(\\d{4})(?:([/.-])(\\d{1,2})\\2(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression era(
        QStringLiteral("^(\\D+?)\\s*(\\d{1,2}|元)(?:([/.-])(\\d{1,2})\\3(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)$"));
    auto number = [](const QRegularExpressionMatch& m, int a, int b) {
        return (m.captured(a).isEmpty() ? m.captured(b) : m.captured(a)).toInt();
    };
    CustomerDate d;
    if (const auto m = western.match(s); m.hasMatch()) {
        d.form = true;
        d.date = QDate(m.captured(1).toInt(), number(m, 3, 5), number(m, 4, 6));
    } else if (const auto c = compact.match(s); c.hasMatch()) {
        d.form = true;
        d.date = QDate(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt());
    } else if (const auto e = era.match(s); e.hasMatch() && text::findEra(e.captured(1))) {
        d.form = true;
        const int year = e.captured(2) == QStringLiteral("元") ? 1 : e.captured(2).toInt();
        d.date = text::dateOfEra(e.captured(1), year, number(e, 4, 6), number(e, 5, 7));
    }
    return d;
}

namespace {

CustomerImportResult importCustomerLines(Database& aaa, const QByteArray& bytes, int bumon, int headPM1, int maxGyou,
                                         const QDate& today)
{
    constexpr int kFieldChars = 100;
    constexpr int kCodeBytes = 5, kTekiyouBytes = 40;
    // The file is read twice, record by record, as the voucher file is: first to check every
    // line and gather what the closing message says, then to write. Only the text is held
    // meanwhile, never the file's records (held at once they took some thirty times the file).
    const QString text = decode(bytes);

    struct Row {
        QDate date;
        bool write = false;
        QStringList f;
        bool newVoucher = false;
        int line = 0;
    };
    // Hands each line read to take() and returns what the reading found; the first walk
    // refuses a bad file, so that the second never does.
    auto walk = [&](const std::function<void(const Row&)>& take) {
        CustomerImportResult res;
        std::optional<QDate> prevDate;
        bool anyForDepartment = false;
        text::CsvTokenizer records(text);
        text::CsvRecord r;
        // The lines after the one that ends the reading: counted when they hold anything.
        auto endAt = [&](const QString& why) {
            int after = 0;
            for (text::CsvRecord x; records.next(x);)
                if (!text::isBlankCsvRecord(x)) ++after;
            res.end = {r.line, after, why};
        };
        bool atStart = true;
        while (records.next(r)) {
            // The record rule: a quote never closed (it would take the rest of the file into one
            // field) or closed and followed by text, or a count of values the layout does not
            // have (a value split at an unquoted comma), refuses the file naming the line.
            // The header, a label where data holds its department's number, is the customer's
            // own: only its quotes are checked. A blank line 1 is a blank line, as anywhere else.
            const bool headerLine =
                std::exchange(atStart, false) && !text::isBlankCsvRecord(r) && !departmentNumber(columnText(r, 0));
            if (const text::CsvRecordFault f = headerLine ? text::csvQuoteFault(r) : text::csvRecordFault(r, customerLayout()))
                throw ToolError(badCsvLineMessage(
                    f.line, f.column == 0 ? kColumnCount
                                          : kCustomerColumns[qMin(f.column - 1, kCustomerFields - 1)] + QStringLiteral("：") + f.what));
            if (headerLine) continue;
            // A blank line holds no journal line: skipped and named.
            if (text::isBlankCsvRecord(r)) {
                res.skipped.append({r.line, kBlankLine});
                continue;
            }
            QStringList whole;
            for (const CsvValue& v : r.values) whole << v.text;
            while (whole.size() < kCustomerFields) whole << QString();
            QStringList f = whole;
            for (QString& s : f) s = s.left(kFieldChars);
            if (f[3].isEmpty()) {
                endAt(kNoDebitCode);
                break;
            }
            ++res.read;
            Row row;
            row.line = r.line;
            // The department is read as a number ("07", " 7", "７", "7.0" are 7); a code that is no
            // whole number is refused rather than taken for another department's line.
            const bool noDept = f[0].trimmed().isEmpty();
            const std::optional<qint64> dept = departmentNumber(f[0]);
            if (!noDept && !dept) throw ToolError(badCsvLineMessage(r.line, kCustomerColumns[0]));
            row.write = dept == bumon && f[10].isEmpty();
            if (dept == bumon) anyForDepartment = true;
            else res.skipped.append({r.line, noDept ? kNoCustomerDepartment : otherDepartmentWhy(*dept)});
            // A date in none of the forms read takes today's date, as it always did, and the line is
            // named; a date in one of them that is no day of the calendar refuses the file.
            const CustomerDate date = readCustomerDate(f[2]);
            row.date = date.date.isValid() ? date.date : today;
            if (row.write && date.form && !date.date.isValid())
                throw ToolError(badCsvLineMessage(r.line, kCustomerColumns[2]));
            row.newVoucher = !prevDate || *prevDate != row.date;
            prevDate = row.date;
            if (row.write) {
                if (!date.date.isValid()) res.todayLines << r.line;
                for (int col : {5, 8}) {
                    const QString& what = kCustomerColumns[col];
                    const QString value = text::removeCsvCommas(whole[col]);
                    if (!value.isEmpty() && !amount(value))
                        throw ToolError(badCsvLineMessage(r.line, amountWhat(what, value)));
                    // An amount longer than the field: cut, it would be another one (or 0).
                    if (value.size() > kFieldChars)
                        throw ToolError(badCsvLineMessage(r.line, what + kTooLong.arg(kFieldChars)));
                    f[col] = value;
                }
                // A code cut to its field would be another account: refused.
                for (int col : {3, 6})
                    if (text::cp932Length(whole[col]) > kCodeBytes)
                        throw ToolError(badCsvLineMessage(r.line, kCustomerColumns[col] + kTooManyBytes.arg(kCodeBytes)));
                // A description is kept to what its field holds, as the screen's field and the
                // journal's do, and the line is named.
                if (text::cp932Length(whole[9]) > kTekiyouBytes) res.cutLines << r.line;
                if (const QString texts = whole[3] + whole[6] + whole[9]; !text::isCp932Encodable(texts))
                    res.unencodable.append({r.line, text::cp932Unencodable(texts)});
            }
            row.f = std::move(f);
            take(row);
        }
        res.noneForDepartment = res.read > 0 && !anyForDepartment;
        res.today = today;
        return res;
    };
    CustomerImportResult res = walk([](const Row&) {});

    Transaction tx(aaa);
    db::Statement ins = aaa.prepare(QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    VoucherNumbers numbers(aaa, bumon, headPM1);
    bool pendingNew = true;
    int sno = 0, line = 0;
    auto money = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(amount(s)->toDouble()); };
    walk([&](const Row& r) {
        // A number is taken only for a line that is written, so skipped lines leave no gaps.
        if (r.newVoucher) pendingNew = true;
        if (!r.write) return;
        if (pendingNew || line >= maxGyou) {
            sno = numbers.take();
            line = 0;
            pendingNew = false;
        }
        ins.bindAll({sno, ++line, r.date, bumon, r.f[3], r.f[6], money(r.f[5]), money(r.f[8]),
                     text::leftCp932Bytes(r.f[9], kTekiyouBytes)})
            .exec();
        ++res.written;
    });
    tx.commit();
    return res;
}

}  // namespace

CustomerImportResult importCustomerCsv(Database& aaa, const QByteArray& bytes, int bumon, int headPM1, int maxGyou,
                                       const QDate& today)
{
    try {
        return importCustomerLines(aaa, bytes, bumon, headPM1, maxGyou, today);
    } catch (const std::bad_alloc&) {
        throw ToolError(kNoMemory);
    }
}

CsvImportMode readCsvImportMode(Database& hm)
{
    return core::readRegist(hm, kRegCsvOut).choice(1) == 1
        ? CsvImportMode::Append
        : CsvImportMode::Overwrite;
}

void writeCsvImportMode(Database& hm, CsvImportMode mode)
{
    const int p1 = int(mode);
    core::writeRegist(hm, kRegCsvOut, {{1, p1}});
}

}  // namespace pel::journal
