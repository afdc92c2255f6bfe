// The voucher CSV over a generated year: exported and imported into an empty year it gives the
// same rows, and a file with one field changed to a bad value is refused naming its line and
// column, or imported exactly as it reads.
#include "ToolsFixture.h"

#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "platform/text/Cp932.h"
#include "platform/text/Csv.h"

#include "common/CsvMutations.h"
#include "common/FileBytes.h"

#include <QDate>
#include <QDir>

#include <QRegularExpression>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

using namespace pel;
using namespace pel::journal;
using namespace toolstest;
using pel::text::CsvValue;

namespace {

// A year of vouchers with every field kind the file carries: Japanese text, quotes, commas and
// line breaks in the descriptions, negative and fractional amounts, empty amounts and codes,
// sub-accounts, every flag; vouchers on the first and the last day of the year. Each voucher is
// on one date and in balance, as voucher entry leaves them. `blocks`: numbered per department,
// each voucher in its department's block.
void generateYear(db::Database& aaa, unsigned seed, int vouchers, bool blocks = false)
{
    std::mt19937 rng(seed);
    auto pick = [&](const auto& list) { return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng)]; };
    const char* codes[] = {"11100", "51100", "52000", "21100", "41010", "ｶﾅ"};
    const char* subs[] = {nullptr, "001", "012", "999"};
    const char* texts[] = {nullptr,
                           "授業料",
                           "He said \"yes\", twice",
                           "交通費\r\n4月分",
                           "a,b,c",
                           "カンマ,と\"引用\"",
                           "１行目\n２行目",
                           "①～㈱",
                           "  前後の空白  ",
                           "\"\"",
                           ","};
    const char* amounts[] = {"1000", "-300", "1000.5", "0.0001", "-0.25", "0", "922337203685", nullptr};
    const QVariant flags[] = {QVariant(), 0, 1, 2};
    const QDate first(2024, 4, 1), last(2025, 3, 31);
    db::Transaction tx(aaa);
    int sno = 0;
    int inBlock[4] = {0, 0, 0, 0};
    for (int v = 0; v < vouchers; ++v) {
        sno += std::uniform_int_distribution<int>(1, 40)(rng);
        const QDate date = v == 0 ? first : v == vouchers - 1 ? last : first.addDays(std::uniform_int_distribution<int>(0, 364)(rng));
        const int dept = std::uniform_int_distribution<int>(0, 3)(rng);
        if (blocks) sno = (dept == 0 ? 990000 : dept * 10000) + ++inBlock[dept];
        const int lines = std::uniform_int_distribution<int>(1, 4)(rng);
        // Lines in pairs whose sides cross (a, b then b, a) keep the voucher in balance with
        // lines that are not.
        const char* a = pick(amounts);
        const char* b = pick(amounts);
        for (int k = 1; k <= lines; ++k) {
            const bool crossed = lines >= 2 && k <= 2;
            const char* l = crossed ? (k == 1 ? a : b) : a;
            const char* r = crossed ? (k == 1 ? b : a) : a;
            auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
            aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, "
                                    "tekiyou1, tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgX) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {sno, k, date.toString(Qt::ISODate), text(pick(codes)), text(pick(codes)), text(pick(subs)),
                      text(pick(subs)), l ? QVariant(QString(l).toDouble()) : QVariant(),
                      r ? QVariant(QString(r).toDouble()) : QVariant(), text(pick(texts)), text(pick(texts)), pick(flags),
                      pick(flags), dept, pick(flags), pick(flags), pick(flags), pick(flags)});
        }
    }
    tx.commit();
}

// The seeds of the suite; PEL_CSV_ROUNDTRIP_SEEDS=n runs n seeds outside it.
std::vector<unsigned> seeds()
{
    int n = 3;
    if (const char* e = std::getenv("PEL_CSV_ROUNDTRIP_SEEDS")) n = std::max(1, std::atoi(e));
    std::vector<unsigned> out;
    for (int i = 1; i <= n; ++i) out.push_back(unsigned(i));
    return out;
}

class VoucherCsvRoundTrip : public ToolsTest {
protected:
    int importOverwrite(const QByteArray& bytes)
    {
        return importVoucherCsv(aaa, bytes, {CsvImportMode::Overwrite, 0, QString(), 0, 20});
    }
};

TEST_F(VoucherCsvRoundTrip, ExportedYearImportsIntoAnEmptyYearUnchanged)
{
    for (unsigned seed : seeds()) {
        SCOPED_TRACE(seed);
        aaa.exec("DELETE FROM denpyou1");
        generateYear(aaa, seed, 80);
        const QStringList before = dump(aaa);
        const QByteArray bytes = exportVoucherCsv(aaa, 0, 999999);
        aaa.exec("DELETE FROM denpyou1");
        EXPECT_EQ(importOverwrite(bytes), before.size());
        EXPECT_EQ(dump(aaa), before);
    }
}

// One field of one line changed, one case per field kind: refused naming the line and column with
// nothing written, or read exactly as it is written.
TEST_F(VoucherCsvRoundTrip, OneBadFieldIsRefusedOrReadExactly)
{
    struct Case {
        const char* name;
        int column;
        QString text;
        bool quoted;
        QString refusal;  // the column a refusal names; empty: read
        QString stored;   // what the field then holds
    };
    const Case cases[] = {
        {"voucher number not a number", 0, "x", false, "伝票番号", {}},
        {"voucher number empty", 0, "", false, "伝票番号", {}},
        {"line number 0", 1, "0", false, "枝番号", {}},
        {"line number beyond the grid", 1, "21", false, "枝番号", {}},
        {"line number with a fraction", 1, "1.5", false, "枝番号", {}},
        {"date that is no day", 2, "2024/02/30", true, "日付", {}},
        {"date empty", 2, "", true, "日付", {}},
        {"date in another form", 2, "令和6年5月1日", true, "日付", {}},
        {"code", 3, "99999", true, {}, "99999"},
        {"code longer than its field", 3, "123456", true, "借方code：5バイトを超えています", {}},
        {"sub-account beyond three digits", 5, "1000", true, "借方補助科目code", {}},
        {"sub-account negative", 5, "-1", true, "借方補助科目code", {}},
        {"description longer than its field", 9, QString(21, QChar(u'あ')), true, "摘要名１：40バイトを超えています", {}},
        {"sub-account written short", 5, "7", true, {}, "007"},
        {"sub-account not a number", 5, "x", true, "借方補助科目code", {}},
        {"amount not a number", 7, "12a", false, "借方金額", {}},
        {"amount with an exponent", 7, "1e3", false, "借方金額", {}},
        {"amount beyond the range", 7, "999999999999999", false, "借方金額：扱える金額の範囲外", {}},
        {"description with quotes, commas and a line break", 9, "新\"摘要\", 改行\r\nあり", true, {}, "新\"摘要\", 改行\r\nあり"},
        {"tax flag with a fraction", 11, "1.5", false, "借方消費税F", {}},
        {"department not a number", 13, "x", false, "部門区分", {}},
        {"last flag not a number", 17, "a", false, "FlgX", {}},
    };
    const char* fields[] = {"SNo", "Sub_No", "hizuke", "Lcode", "Rcode", "LHcode", "RHcode", "Lkingaku", "Rkingaku",
                            "tekiyou1", "tekiyou2", "LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX"};
    for (unsigned seed : seeds()) {
        aaa.exec("DELETE FROM denpyou1");
        generateYear(aaa, seed, 30);
        const QStringList before = dump(aaa);
        const QList<text::CsvRecord> records = text::parseCsvRecords(text::decodeCsvBytes(exportVoucherCsv(aaa, 0, 999999)));
        std::mt19937 rng(seed);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(seed) + ": " + c.name);
            // A data line (record 0 is the header).
            const int at = std::uniform_int_distribution<int>(1, int(records.size()) - 1)(rng);
            QList<text::CsvRecord> changed = records;
            changed[at].values[c.column] = {c.text, c.quoted};
            QString file;
            for (const text::CsvRecord& r : changed) file += text::csvLine(r.values) + "\r\n";
            const qint64 sno = records[at].values[0].text.toLongLong(), sub = records[at].values[1].text.toLongLong();
            aaa.exec("DELETE FROM denpyou1");
            QString refusal;
            try {
                importOverwrite(text::toCp932(file));
            } catch (const ToolError& e) {
                refusal = e.message();
            }
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(refusal, badCsvLineMessage(records[at].line, c.refusal));
                EXPECT_EQ(dump(aaa), QStringList());
                continue;
            }
            ASSERT_EQ(refusal, QString());
            const QString field = QString::fromLatin1(fields[c.column]);
            EXPECT_EQ(rows(aaa, QStringLiteral("SELECT %1 FROM denpyou1 WHERE SNo = ? AND Sub_No = ?").arg(field), {sno, sub}),
                      QStringList{c.stored});
            // Every other field and row as exported.
            const QString was = records[at].values[c.column].text;
            aaa.exec(QStringLiteral("UPDATE denpyou1 SET %1 = ? WHERE SNo = ? AND Sub_No = ?").arg(field),
                     {was.isEmpty() ? QVariant() : QVariant(was), sno, sub});
            EXPECT_EQ(dump(aaa), before);
        }
    }
}

// The bytes of every file of a folder (the lock's shared memory aside).
QByteArray folderBytes(const QString& folder)
{
    QByteArray all;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (!f.endsWith(QLatin1String("-shm"))) all += f.toUtf8() + '\0' + peltest::bytesOf(QDir(folder).filePath(f));
    return all;
}

// The voucher file our export writes, and the customer file as offices make it, each changed by
// one structural fault drawn from the shared table: read as the file reads (into a journal that
// was empty), or refused naming a line with the journal's rows and bytes as they were.
TEST_F(VoucherCsvRoundTrip, StructuralFaultsAreReadExactlyOrRefusedNamingALine)
{
    const QString folder = aaa.folder();
    auto runWith = [&](const std::function<void(const QByteArray&)>& read) {
        return [&, read](const std::optional<QByteArray>& bytes) {
            aaa.exec("DELETE FROM denpyou1");
            peltest::CsvRun out;
            if (bytes) {
                const QByteArray before = folderBytes(folder);
                try {
                    read(*bytes);
                } catch (const ToolError& e) {
                    out.refusal = e.message();
                }
                out.bytesKept = folderBytes(folder) == before;
            }
            out.rows = dump(aaa);
            return out;
        };
    };
    using Run = std::function<peltest::CsvRun(const std::optional<QByteArray>&)>;
    const Run vouchers = runWith([&](const QByteArray& b) { importOverwrite(b); });
    const Run customers = runWith([&](const QByteArray& b) { importCustomerCsv(aaa, b, 2, 0, 20, QDate(2024, 6, 30)); });
    // A customer file: every column, 読込列 empty, descriptions with commas and quotes.
    peltest::CsvShape customerFile;
    customerFile.required = 10;  // 読込列 may be left out
    customerFile.records << QStringList{"部門コード", "部門名", "年月日", "借方コード", "借方科目", "借方金額", "貸方コード", "貸方科目", "貸方金額", "摘要名１", "読込列"};
    customerFile.records << QStringList{"2", "\"高校\"", "2024/05/01", "51100", "給与", "\"1,000\"", "11100", "現金", "1000", "\"交通費, \"\"Ａ\"\"\"", ""};
    customerFile.records << QStringList{"2", "\"高校\"", "2024/05/01", "52000", "旅費", "500", "11100", "現金", "500", "\"バス代\"", ""};
    customerFile.records << QStringList{"3", "\"中学\"", "2024/05/02", "51100", "給与", "700", "11100", "現金", "700", "\"他部門\"", ""};
    customerFile.records << QStringList{"2", "\"高校\"", "2024/05/03", "41010", "授業料", "30000", "11100", "現金", "30000", "\"４月分\"", ""};
    for (unsigned seed : peltest::csvMutationSeeds("PEL_CSV_STRUCTURE_SEEDS", 4)) {
        aaa.exec("DELETE FROM denpyou1");
        generateYear(aaa, seed, 12);
        peltest::CsvShape voucherFile = peltest::csvShapeOf(exportVoucherCsv(aaa, 0, 999999));
        voucherFile.required = 12;  // the columns after 借方消費税F may be left out
        std::mt19937 rng(seed);
        for (int k = 0; k < 16; ++k) {
            const bool customer = k % 2 == 1;
            const auto drawn = peltest::drawCsvMutant(customer ? customerFile : voucherFile, rng);
            if (!drawn) continue;
            SCOPED_TRACE(QStringLiteral("seed %1, %2 file: %3 %4")
                             .arg(seed)
                             .arg(customer ? "customer" : "voucher", drawn->first, drawn->second.where)
                             .toStdString());
            peltest::expectCsvInvariant(drawn->second, customer ? customers : vouchers);
        }
    }
}

// ---- vouchers that are not what voucher entry stores ----------------------------------------

// One structural fault of a voucher, applied to a file our export wrote.
enum class Mutation { None, TwoDates, TwoDepartments, OutOfBalance, OverTheLineLimit, RepeatedKey, NumberOutOfRange, DepartmentSpelling };

const char* mutationName(Mutation m)
{
    switch (m) {
    case Mutation::None: return "none";
    case Mutation::TwoDates: return "voucher over two dates";
    case Mutation::TwoDepartments: return "voucher over two departments";
    case Mutation::OutOfBalance: return "voucher out of balance";
    case Mutation::OverTheLineLimit: return "voucher over the line limit";
    case Mutation::RepeatedKey: return "a repeated key";
    case Mutation::NumberOutOfRange: return "a number out of range";
    case Mutation::DepartmentSpelling: return "department written otherwise";
    }
    return "";
}

struct ImportMode {
    const char* name;
    CsvImportMode mode;
    int headPM1;
    int dept;  // the importing department (per department)
};

constexpr int kMaxGyou = 5;
const QString kColumnsSql = QStringLiteral(
    "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2, LflgS, RflgS, FlgT, "
    "FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ FROM denpyou1 ORDER BY SNo, Sub_No");

// One line of the file with the row it stands for, as the year stores it (the oracle's view).
struct Item {
    QList<CsvValue> values;
    QStringList row;   // SNo|Sub_No|… as stored for the unchanged line; the FlgT the line means
    int voucher = 0;   // the generated voucher it belongs to (inserted copies: their original's)
    bool inserted = false;
};

QStringList cellsOf(const QString& row)
{
    return row.split(QLatin1Char('|'));
}

// Whether the refusal names a line of `lines` ("4行目", "2～6行目").
bool namesOneOf(const QString& message, const std::set<int>& lines)
{
    static const QRegularExpression re(QStringLiteral("(\\d+)(?:～(\\d+))?行目"));
    for (auto it = re.globalMatch(message); it.hasNext();) {
        const auto m = it.next();
        const int a = m.captured(1).toInt(), b = m.captured(2).isEmpty() ? a : m.captured(2).toInt();
        for (int l : lines)
            if (l >= a && l <= b) return true;
    }
    return false;
}

class VoucherCsvMutations : public ToolsTest {};

// Every voucher a file brings passes the check voucher entry uses, in every mode: the year
// afterwards equals the year before plus exactly what the file says, or the file is refused
// naming a line of the faulty voucher and the year is unchanged. The oracle works from the
// generated year's own rows, never from the import.
TEST_F(VoucherCsvMutations, EveryVoucherIsOneVoucherEntryWouldStore)
{
    const ImportMode modes[] = {
        {"overwrite, one series", CsvImportMode::Overwrite, 0, 0},
        {"overwrite, per department", CsvImportMode::Overwrite, 1, 2},
        {"append, one series", CsvImportMode::Append, 0, 0},
        {"append, per department", CsvImportMode::Append, 1, 2},
    };
    const Mutation mutations[] = {Mutation::None, Mutation::TwoDates, Mutation::TwoDepartments, Mutation::OutOfBalance,
                                  Mutation::OverTheLineLimit, Mutation::RepeatedKey, Mutation::NumberOutOfRange,
                                  Mutation::DepartmentSpelling};
    for (unsigned seed : seeds()) {
        std::mt19937 rng(seed * 7919u);
        auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        aaa.exec("DELETE FROM denpyou1");
        generateYear(aaa, seed, 40, true);
        const QStringList generated = rows(aaa, kColumnsSql);
        const QList<text::CsvRecord> records = text::parseCsvRecords(text::decodeCsvBytes(exportVoucherCsv(aaa, 0, 999999)));
        ASSERT_EQ(records.size(), generated.size() + 1);
        // The file's lines with their rows, numbered by voucher in the file's order.
        std::vector<Item> lines;
        for (qsizetype i = 1; i < records.size(); ++i) {
            const bool next = i == 1 || records[i].values[0].text != records[i - 1].values[0].text;
            lines.push_back({records[i].values, cellsOf(generated[i - 1]), (lines.empty() ? 0 : lines.back().voucher) + (next && i > 1),
                             false});
        }
        const int vouchers = lines.back().voucher + 1;
        auto dept = [](const Item& it) { return it.row[13].toInt(); };

        for (const ImportMode& mode : modes) {
            const bool perDept = mode.headPM1 == 1;
            const bool overwrite = mode.mode == CsvImportMode::Overwrite;
            auto read = [&](const Item& it) { return !perDept || dept(it) == mode.dept; };
            for (const Mutation mutation : mutations) {
                SCOPED_TRACE(std::to_string(seed) + ", " + mode.name + ": " + mutationName(mutation));
                // The year before: the generated year, less every other voucher in overwrite
                // mode, so that the file both rewrites vouchers and adds them.
                aaa.exec("DELETE FROM denpyou1");
                generateYear(aaa, seed, 40, true);
                if (overwrite)
                    for (const Item& it : lines)
                        if (it.voucher % 2 == 1)
                            aaa.exec("DELETE FROM denpyou1 WHERE SNo = ?", {it.values[0].text.toLongLong()});
                const QStringList before = rows(aaa, kColumnsSql);

                // The voucher to change: one the mode reads, with two lines where the fault needs them.
                std::vector<Item> file = lines;
                const bool needsTwo = mutation == Mutation::TwoDates || mutation == Mutation::TwoDepartments;
                std::vector<int> candidates;
                for (int v = 0; v < vouchers; ++v) {
                    int n = 0;
                    bool readIt = false;
                    for (const Item& it : lines)
                        if (it.voucher == v) {
                            ++n;
                            readIt = read(it);
                        }
                    if (readIt && (!needsTwo || n >= 2)) candidates.push_back(v);
                }
                ASSERT_FALSE(candidates.empty());
                const int target = candidates[size_t(draw(int(candidates.size())))];
                std::vector<size_t> at;  // the target's lines in `file`
                for (size_t i = 0; i < file.size(); ++i)
                    if (file[i].voucher == target) at.push_back(i);
                bool refused = true;
                switch (mutation) {
                case Mutation::None:
                    refused = false;
                    break;
                case Mutation::TwoDates: {
                    CsvValue& d = file[at[1]].values[2];
                    d.text = QDate::fromString(d.text, "yyyy/MM/dd").addDays(1).toString("yyyy/MM/dd");
                    break;
                }
                case Mutation::TwoDepartments: {
                    // With one series voucher entry takes a department per line: stored as written.
                    Item& it = file[at[1]];
                    const int other = (dept(it) + 1 + draw(3)) % 4;
                    it.values[13].text = QString::number(other);
                    QStringList cells = it.row;
                    cells[13] = QString::number(other);
                    it.row = cells;
                    refused = perDept;
                    break;
                }
                case Mutation::OutOfBalance: {
                    CsvValue& a = file[at[size_t(draw(int(at.size())))]].values[7];
                    a.text = (db::Currency::fromString(a.text) + db::Currency::fromYen(1)).toString();
                    break;
                }
                case Mutation::OverTheLineLimit: {
                    // Copies of a balanced part (the one line, or the crossed first two) until the
                    // voucher is longer than the grid; in balance all the same.
                    const size_t part = at.size() >= 2 ? 2 : 1;
                    std::vector<Item> copies;
                    int sub = int(at.size());
                    while (int(at.size() + copies.size()) <= kMaxGyou)
                        for (size_t k = 0; k < part; ++k) {
                            Item copy = file[at[k]];
                            copy.values[1].text = QString::number(++sub);
                            copy.inserted = true;
                            copies.push_back(copy);
                        }
                    file.insert(file.begin() + qsizetype(at.back() + 1), copies.begin(), copies.end());
                    break;
                }
                case Mutation::RepeatedKey: {
                    // A line of the voucher once more, away from it: at the end of the file, or
                    // at its start when the voucher is the last.
                    Item copy = file[at[size_t(draw(int(at.size())))]];
                    copy.inserted = true;
                    if (target == vouchers - 1) file.insert(file.begin(), copy);
                    else file.push_back(copy);
                    break;
                }
                case Mutation::NumberOutOfRange: {
                    // Append mode stores no number of the file: there it only keys the voucher.
                    const char* numbers[] = {"0", "-5", "4294967297"};
                    const QString n = QString::fromLatin1(numbers[draw(3)]);
                    for (size_t i : at) file[i].values[0].text = n;
                    refused = overwrite;
                    break;
                }
                case Mutation::DepartmentSpelling: {
                    Item& it = file[at[size_t(draw(int(at.size())))]];
                    const QString d = QString::number(dept(it));
                    const QString forms[] = {"0" + d, " " + d, d + " ", "+" + d, d + ".0"};
                    it.values[13].text = forms[draw(5)];
                    refused = false;
                    break;
                }
                }

                // The file, and where each of its lines begins.
                QString body = text::csvLine(records[0].values) + "\r\n";
                for (const Item& it : file) body += text::csvLine(it.values) + "\r\n";
                const QList<text::CsvRecord> written = text::parseCsvRecords(body);
                std::set<int> faulty;
                for (size_t i = 0; i < file.size(); ++i)
                    if (file[i].voucher == target) faulty.insert(written[qsizetype(i) + 1].line);

                QString refusal;
                try {
                    importVoucherCsv(aaa, text::toCp932(body), {mode.mode, mode.headPM1, QString::number(mode.dept), mode.dept, kMaxGyou});
                } catch (const ToolError& e) {
                    refusal = e.message();
                }
                if (refused) {
                    EXPECT_TRUE(namesOneOf(refusal, faulty)) << refusal.toStdString();
                    EXPECT_EQ(rows(aaa, kColumnsSql), before);
                    continue;
                }
                ASSERT_EQ(refusal, QString());
                // The oracle: the year before plus the lines the mode reads, by key (overwrite)
                // or as new vouchers numbered on from the series' last (append).
                std::map<std::pair<qint64, qint64>, QString> expected;
                for (const QString& r : before) {
                    const QStringList cells = cellsOf(r);
                    expected[{cells[0].toLongLong(), cells[1].toLongLong()}] = r;
                }
                if (overwrite) {
                    for (const Item& it : file)
                        if (read(it)) expected[{it.row[0].toLongLong(), it.row[1].toLongLong()}] = it.row.join('|');
                } else {
                    qint64 next = perDept ? mode.dept * 10000 : 0;
                    for (const QString& r : before) {
                        const QStringList cells = cellsOf(r);
                        if (!perDept || cells[13].toInt() == mode.dept) next = std::max(next, cells[0].toLongLong());
                    }
                    int voucher = -1, sub = 0;
                    for (const Item& it : file) {
                        if (!read(it)) continue;
                        if (it.voucher != voucher) {
                            voucher = it.voucher;
                            ++next;
                            sub = 0;
                        }
                        QStringList cells = it.row;
                        cells[0] = QString::number(next);
                        cells[1] = QString::number(++sub);
                        expected[{next, sub}] = cells.join('|');
                    }
                }
                QStringList want;
                for (const auto& [key, r] : expected) want << r;
                EXPECT_EQ(rows(aaa, kColumnsSql), want);
            }
        }
    }
}

}  // namespace
