// Voucher CSV files: the exact format, the round trip, append numbering, broken files, and the
// customer layout.
#include "ToolsFixture.h"

#include "core/tools/TableCsv.h"
#include "journal/JournalSearch.h"
#include "journal/Voucher.h"
#include "journal/VoucherWrite.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "platform/text/Cp932.h"

#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <future>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pel;
using namespace pel::journal;
using namespace toolstest;

namespace {

// Every reader is given CP932 bytes, as a file from disk would bring them, so each test encodes
// its text here.
QByteArray cp932(const QString& s)
{
    return text::toCp932(s);
}

// Adds a helper to import a file and the exact header the export writes, which the voucher CSV
// tests share.
class VoucherCsv : public ToolsTest {
protected:
    // The department goes into the options twice, as text and as a number. The defaults are one
    // numbering series (headPM1 0), department 2, and a grid of 20 lines.
    int import(const QString& file, CsvImportMode mode, int headPM1 = 0, int dept = 2, int maxGyou = 20)
    {
        return importVoucherCsv(aaa, cp932(file), {mode, headPM1, QString::number(dept), dept, maxGyou});
    }
    // This is byte for byte the header exportVoucherCsv writes, including the blank inside "\"
    // 貸方消費税F\"", since the round trip compares it exactly.
    const QString header = QStringLiteral(
        "\"伝票番号\",\"枝番号\",\"日付\",\"借方code\",\"貸方code\",\"借方補助科目code\",\"貸方補助科目code\",\"借方金額\","
        "\"貸方金額\",\"摘要名１\",\"摘要名２\",\"借方消費税F\",\" 貸方消費税F\",\"部門区分\",\"決算整理伝票F\","
        "\"未決済伝票F\",\"消費税区分\",\"FlgX\"");
};

TEST_F(VoucherCsv, RoundTripLeavesTheJournalIdentical)
{
    // Quotes and a comma in a description, a half yen, a negative amount, a NULL amount and
    // characters outside ASCII exercise quoting and numbers. Voucher 31000 lies outside the range
    // exported below.
    add({{30001, 1, "2024-04-01", "51100", "11100", "1000", "He said \"yes\", twice", 3},
         {30001, 2, "2024-04-01", "52100", "11100", "1000.5", "5月分～6月分①", 3},
         {30002, 1, "2024-04-02", "11200", "41100", "-300", "", 3},
         {30999, 1, "2024-04-03", "51100", "11100", "", "end", 3},
         {31000, 1, "2024-04-03", "51100", "11100", "7", "outside", 3}});
    // FlgY and FlgZ are set although the CSV has no columns for them, so the round trip also shows
    // whether overwrite keeps columns a file does not carry.
    aaa.exec("UPDATE denpyou1 SET LHcode = '001', tekiyou2 = 'x,y', LflgS = 1, FlgU = 1, FlgW = 2, FlgX = 0, "
             "FlgY = 5, FlgZ = 6 WHERE SNo = 30001");
    // The export range 30001–30999 is inclusive: four lines, with 31000 left out.
    const QByteArray bytes = exportVoucherCsv(aaa, 30001, 30999);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = text::fromCp932(bytes);
    const QStringList lines = text.split("\r\n");
    EXPECT_EQ(lines[0], header);
    // Text fields are always quoted and numbers are bare. An embedded quote is doubled, and NULL
    // flags are written as nothing. The last seven fields are LflgS 1, RflgS NULL, FlgT 3, FlgU 1,
    // FlgV NULL, FlgW 2 and FlgX 0; FlgY and FlgZ are not written.
    EXPECT_EQ(lines[1], "30001,1,\"2024/04/01\",\"51100\",\"11100\",\"001\",\"\",1000,1000,"
                        "\"He said \"\"yes\"\", twice\",\"x,y\",1,,3,1,,2,0");
    // A NULL sub-code or description is written as an empty quoted string, and -300 is written
    // bare on both sides.
    EXPECT_EQ(lines[3], "30002,1,\"2024/04/02\",\"11200\",\"41100\",\"\",\"\",-300,-300,\"\",\"\",,,3,,,,");
    EXPECT_EQ(lines.size(), 6);  // header, four lines, and the empty text after the last CR LF
    // Every LF must follow a CR, so no bare line feed can slip into the output.
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
    // The circled digit and the wave dash must reach the file as their CP932 bytes, not as
    // replacement characters.
    EXPECT_TRUE(bytes.contains(cp932("5月分～6月分①")));

    const QStringList before = dump(aaa);
    // The overwrite import writes four lines, and the dump stays identical: 1000.5, the NULL
    // amount, and FlgY 5 and FlgZ 6 all survive, so overwrite leaves alone the columns the file
    // lacks.
    EXPECT_EQ(import(text, CsvImportMode::Overwrite), 4);
    EXPECT_EQ(dump(aaa), before);
}

TEST_F(VoucherCsv, AppendNumbering)
{
    // The file's voucher numbers only group lines in append mode. Line "c" has no department, "d"
    // repeats voucher 6's key after it, and an empty line comes before voucher 9.
    const QString body = header + "\r\n"
        "5,1,\"2024/05/01\",\"51100\",\"11100\",\"7\",\"\",100,100,\"a\",\"\",,,2,,,,\r\n"
        "5,2,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"b\",\"\",,,2,,,,\r\n"
        "6,1,\"2024/05/02\",\"51100\",\"11100\",\"\",\"\",100,100,\"c\",\"\",,,,,,,\r\n"
        "6,1,\"2024/05/02\",\"51100\",\"11100\",\"\",\"\",100,100,\"d\",\"\",,,2,,,,\r\n"
        "\r\n"
        "9,1,\"2024/05/09\",\"51100\",\"11100\",\"\",\"\",100,100,\"after the empty line\",\"\",,,2,,,,\r\n";
    struct Case {
        const char* name;
        int headPM1, dept;
        std::vector<Line> existing;
        QStringList expected;  // SNo|Sub_No|LHcode|tekiyou1 of the lines added
    };
    // Per department (headPM1 1), department 2's block begins at 20001. With an existing 20015,
    // the file's vouchers 5, 6 and 9 become 20016, 20017 and 20018. A department-0 voucher 990003
    // leaves department 2's block empty, so numbering starts at 20001. One series (0) continues
    // after 41. Sub-code "7" is stored as "007", and line "c" is skipped.
    const Case cases[] = {
        {"department 2 after 20015", 1, 2, {{20015, 1, "2024-04-01", "51100", "11100", "1", "old", 2}},
         {"20016|1|007|a", "20016|2|-|b", "20017|1|-|d", "20018|1|-|after the empty line"}},
        {"department 2 without vouchers", 1, 2, {{990003, 1, "2024-04-01", "51100", "11100", "1", "old", 0}},
         {"20001|1|007|a", "20001|2|-|b", "20002|1|-|d", "20003|1|-|after the empty line"}},
        {"one series after 41", 0, 2, {{41, 1, "2024-04-01", "51100", "11100", "1", "old", 2}},
         {"42|1|007|a", "42|2|-|b", "43|1|-|d", "44|1|-|after the empty line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        for (const Line& l : c.existing) addLines(aaa, {l});
        EXPECT_EQ(import(body, CsvImportMode::Append, c.headPM1, c.dept), 4);
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, LHcode, tekiyou1 FROM denpyou1 WHERE tekiyou1 <> 'old' ORDER BY SNo, Sub_No"),
                  c.expected);
    }
    // Department 0 without vouchers, and the same file twice is added twice.
    aaa.exec("DELETE FROM denpyou1");
    // Only the lines marked department 2 become department 0; the line without a department stays
    // without one. Department 0's block begins at 990001, and the second import continues after
    // the first: 990001–990003, then 990004–990006.
    const QString zero = QString(body).replace(",2,,,,\r\n", ",0,,,,\r\n");
    import(zero, CsvImportMode::Append, 1, 0);
    import(zero, CsvImportMode::Append, 1, 0);
    EXPECT_EQ(rows(aaa, "SELECT DISTINCT SNo FROM denpyou1 ORDER BY SNo"),
              (QStringList{"990001", "990002", "990003", "990004", "990005", "990006"}));
}

// A voucher of the file longer than the grid is refused whole, as voucher entry never holds one:
// split into vouchers of the grid's length, a balanced voucher would become vouchers out of
// balance.
TEST_F(VoucherCsv, AppendRefusesAVoucherLongerThanTheGrid)
{
    struct Case {
        const char* name;
        int maxGyou, lines;
        QString refusal;     // empty: read
        QStringList stored;  // SNo|Sub_No after the existing voucher 41
    } const cases[] = {
        {"one line short of the grid", 3, 2, {}, {"42|1", "42|2"}},
        {"exactly the grid", 3, 3, {}, {"42|1", "42|2", "42|3"}},
        {"one line more than the grid", 3, 4,
         "CSVファイルの2～5行目の伝票番号【5】は、読み込むと一つの伝票の行数が3行を超えますので、読み込みを中止しました。", {}},
        {"the screen's twenty lines and one", 20, 21,
         "CSVファイルの2～22行目の伝票番号【5】は、読み込むと一つの伝票の行数が20行を超えますので、読み込みを中止しました。", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        addLines(aaa, {{41, 1, "2024-04-01", "51100", "11100", "1", "old", 2}});
        QString body = header + "\r\n";
        for (int k = 1; k <= c.lines; ++k)
            body += QStringLiteral("5,%1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1,1,\"x\",\"\",,,2,,,,\r\n").arg(k);
        QString refusal;
        try {
            // When accepted, the import returns the number of lines read, equal to the voucher's
            // length.
            EXPECT_EQ(import(body, CsvImportMode::Append, 0, 2, c.maxGyou), c.lines);
        } catch (const ToolError& e) {
            refusal = e.message();
        }
        // An empty refusal means nothing was thrown; after a refusal no "x" line may be stored.
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No FROM denpyou1 WHERE tekiyou1 = 'x' ORDER BY SNo, Sub_No"), c.stored);
    }
}

TEST_F(VoucherCsv, BadFileIsRefusedWhole)
{
    add({{5, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}});
    // The good line reuses voucher 5's key. Only the refusal and the unchanged dump are checked,
    // so it never needs to be stored.
    const QString good = "5,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,\r\n";
    struct Case {
        const char* name;
        QString line;  // the third data line (file line 4)
        CsvImportMode mode;
        QString what;
    };
    // Each case names the column its refusal must name, in both modes. Other cases: a Sub_No of 21
    // against the grid of 20 fails on 枝番号, the sub-code "x" fails on 貸方補助科目code, and flag 1.5
    // fails on 貸方消費税F.
    const Case cases[] = {
        {"short line", "5,3,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\"", CsvImportMode::Append, "列数"},
        {"month 13", "5,3,\"2024-13-01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,", CsvImportMode::Append, "日付"},
        // A line without a date would be stored and left out of every period's figures.
        {"empty quoted date, append", "5,3,\"\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,", CsvImportMode::Append,
         "日付"},
        {"no date, overwrite", "5,3,,\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,", CsvImportMode::Overwrite, "日付"},
        {"amount 12a", "5,3,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",12a,100,\"a\",\"\",,,2,,,,", CsvImportMode::Append,
         "借方金額"},
        {"empty key", ",3,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,", CsvImportMode::Overwrite,
         "伝票番号"},
        {"line above MaxGyou", "5,21,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,",
         CsvImportMode::Overwrite, "枝番号"},
        {"sub-code x", "5,3,\"2024/05/01\",\"51100\",\"11100\",\"\",\"x\",100,100,\"a\",\"\",,,2,,,,", CsvImportMode::Append,
         "貸方補助科目code"},
        {"flag 1.5", "5,3,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,1.5,2,,,,", CsvImportMode::Append,
         "貸方消費税F"},
    };
    const QStringList before = dump(aaa);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad line is the third of four data lines, so two good lines have been read before
        // it. The dump check shows they are not written either.
        try {
            import(header + "\r\n" + good + good + c.line + "\r\n" + good, c.mode);
            ADD_FAILURE() << "not refused";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.message(), badCsvLineMessage(4, c.what));
        }
        EXPECT_EQ(dump(aaa), before);
    }
    // The refusal puts the file line number and, in full-width brackets, the column into one fixed
    // sentence.
    EXPECT_EQ(badCsvLineMessage(7, "日付"), "CSVファイルの7行目が正しくありませんので、読み込みを中止しました。（日付）");
}

// The edge of the money range is the same through every way an amount comes in: the voucher CSV
// (both modes, both sides), the customer file (both sides), the table CSV reader, voucher entry
// and the journal search's bounds. The largest amounts that fit go in as they are; beyond them
// (one yen, a ten-thousandth, the fractions that pass 64 bits and would come back with the other
// sign) each way refuses with its own message naming the line, and nothing is written.
TEST_F(VoucherCsv, TheMoneyRangesEdgeIsTheSameThroughEveryReader)
{
    add({{5, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}});
    struct Amount {
        const char* name;
        QString text;
        const char* stored;  // whole yen as stored; nullptr: refused
    };
    // In ten-thousandths, 922337203685477.5807 is the largest value a signed 64-bit integer holds,
    // and .5808 is one past it. The largest whole-yen amount, 922337203685477, is accepted. Every
    // fraction past it is refused, whether it still fits in 64 bits or not.
    const Amount amounts[] = {
        {"fifteen nines", "999999999999999", nullptr},
        {"four hundred digits", QString(400, QLatin1Char('9')), nullptr},
        {"minus fifteen nines with decimals", "-999999999999999.5", nullptr},
        {"a large amount", "922337203685000", "922337203685000"},
        {"a large negative amount", "-922337203685000", "-922337203685000"},
        {"the largest amount", "922337203685477", "922337203685477"},
        {"the largest negative amount", "-922337203685477", "-922337203685477"},
        {"seven yen below it", "922337203685470", "922337203685470"},
        {"one yen below it", "922337203685476", "922337203685476"},
        {"one yen beyond", "922337203685478", nullptr},
        {"one yen beyond, negative", "-922337203685478", nullptr},
        {"a ten-thousandth beyond", "922337203685477.0001", nullptr},
        {"a fraction beyond, within 64 bits", "922337203685477.5807", nullptr},
        {"a fraction beyond, past 64 bits", "922337203685477.5808", nullptr},
        {"the largest fraction beyond", "922337203685477.9999", nullptr},
        {"the largest fraction beyond, negative", "-922337203685477.9999", nullptr},
    };
    // One way in: the figure it takes (whole yen), or its refusal.
    struct Way {
        const char* name;
        std::function<QString(const QString&)> read;
        std::function<QString(const QString&)> refusal;
    };
    const QString beyond = QStringLiteral("：扱える金額の範囲外");
    auto stored = [&](const char* column) {
        // Casting to INTEGER reads the stored amount as whole yen. Deleting the "big" line and its
        // partner "other side" line returns the journal to its starting state for the next amount;
        // value(0) is empty when nothing was stored.
        const QStringList v = rows(aaa, QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM denpyou1 WHERE tekiyou1 = 'big'").arg(column));
        aaa.exec("DELETE FROM denpyou1 WHERE tekiyou1 IN ('big', 'other side')");
        return v.value(0);
    };
    // A voucher a file brings is in balance, as voucher entry keeps it: the amount on both sides
    // of the line (overwrite), or on the other side of a second line (append), which is read
    // after the first so that the refusal names the column of the first.
    auto voucherFile = [&](CsvImportMode mode, bool debit) {
        return [=, this](const QString& a) {
            const bool sameLine = mode == CsvImportMode::Overwrite;
            const QString other = sameLine ? a : QString();
            const QString second = sameLine ? QString()
                                            : "6,2,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\"," + (debit ? QString() : a) + "," +
                                                  (debit ? a : QString()) + ",\"other side\",\"\",,,2,,,,\r\n";
            try {
                import(header + "\r\n6,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\"," + (debit ? a : other) + "," +
                           (debit ? other : a) + ",\"big\",\"\",,,2,,,,\r\n" + second,
                       mode);
            } catch (const ToolError& e) {
                // A refusal is returned as its message text, to be compared with the way's
                // expected refusal.
                return e.message();
            }
            return stored(debit ? "Lkingaku" : "Rkingaku");
        };
    };
    auto customerFile = [&](bool debit) {
        return [=, this](const QString& a) {
            try {
                // The customer columns are department, name, date, debit code and name, debit
                // amount, credit code and name, credit amount and description. The side not under
                // test gets 1.
                importCustomerCsv(aaa,
                                  cp932("h\r\n2,高校,2024/05/01,51100,給与," + (debit ? a : "1") + ",11100,現金," +
                                        (debit ? "1" : a) + ",big,\r\n"),
                                  2, 1, 20, QDate(2024, 6, 30));
            } catch (const ToolError& e) {
                return e.message();
            }
            return stored(debit ? "Lkingaku" : "Rkingaku");
        };
    };
    auto fileRefusal = [&](const char* column) {
        return [=](const QString&) { return badCsvLineMessage(2, QString::fromUtf8(column) + beyond); };
    };
    const QString tableFile = tmp.path() + "/denpyou1.csv";
    // The search way returns the condition's error, or its first bound truncated to whole yen. The
    // accepted amounts are below 2^53, so going through a double keeps them exact.
    auto search = [](bool upper) {
        return [=](const QString& a) {
            SearchCriteria c;
            (upper ? c.upperAmount : c.lowerAmount) = a;
            c.from = QDate(2024, 4, 1);
            c.to = QDate(2025, 3, 31);
            const SqlCondition q = searchCondition(c);
            if (!q.error.isEmpty()) return q.error;
            return QString::number(qint64(q.params.positional().value(0).toDouble()));
        };
    };
    const Way ways[] = {
        {"voucher CSV, overwrite, debit", voucherFile(CsvImportMode::Overwrite, true), fileRefusal("借方金額")},
        {"voucher CSV, append, credit", voucherFile(CsvImportMode::Append, false), fileRefusal("貸方金額")},
        {"customer file, debit", customerFile(true), fileRefusal("借方金額")},
        {"customer file, credit", customerFile(false), fileRefusal("貸方金額")},
        {"table CSV reader",
         [&](const QString& a) {
             QFile f(tableFile);
             // Each call truncates the file, so the table reader sees a header and exactly one row
             // carrying the amount as Lkingaku.
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(cp932("SNo,Sub_No,hizuke,Lcode,Rcode,LHcode,RHcode,Lkingaku,Rkingaku,tekiyou1,tekiyou2,LflgS,RflgS,FlgT,FlgU,"
                           "FlgV,FlgW,FlgX,FlgY,FlgZ\r\n6,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\"," + a +
                           ",1,\"big\",\"\",,,2,,,,,,\r\n"));
             f.close();
             try {
                 core::CsvToTable(tableFile, aaa, "denpyou1", 2);
             } catch (const db::DbError& e) {
                 return e.message();
             }
             return stored("Lkingaku");
         },
         [](const QString& a) {
             // The table reader quotes at most 30 characters of the value, followed by an
             // ellipsis, so the four-hundred-nines case is cut in its message.
             const QString shown = a.size() > 30 ? a.left(30) + "…" : a;
             return QStringLiteral("2 行目の Lkingaku：'%1' は金額として範囲外です（Lkingaku）。").arg(shown);
         }},
        {"voucher entry",
         [](const QString& a) {
             TDenpyou3 line;
             line.Lkingaku = line.Rkingaku = a;
             // voucherTotals marks the total outOfRange instead of giving a figure. An accepted
             // amount is compared through roundYen of the debit total.
             const VoucherTotals t = voucherTotals({line});
             return t.outOfRange ? kMsgTotalOutOfRange : QString::number(t.debit.roundYen());
         },
         [](const QString&) { return kMsgTotalOutOfRange; }},
        {"journal search, lower bound", search(false), [](const QString&) { return kMsgAmountRangeTooLarge; }},
        {"journal search, upper bound", search(true), [](const QString&) { return kMsgAmountRangeTooLarge; }},
    };
    const QStringList before = dump(aaa);
    // Every way is tried with every amount, and the journal must equal the starting dump after
    // each. That holds only if stored removed an accepted line and a refusal wrote nothing.
    for (const Way& w : ways) {
        for (const Amount& a : amounts) {
            SCOPED_TRACE(std::string(w.name) + ": " + a.name);
            EXPECT_EQ(w.read(a.text), a.stored ? QString::fromUtf8(a.stored) : w.refusal(a.text));
            EXPECT_EQ(dump(aaa), before);
        }
    }
}

// With numbering per department the overwrite mode takes only numbers of the importing
// department's block: another block's number would leave that department unable to store any
// voucher. The file is refused naming the line, nothing imported.
TEST_F(VoucherCsv, OverwriteOutsideTheDepartmentsBlockIsRefused)
{
    // Voucher 20001 of department 2 already exists, so the file's own 20001 line overwrites it.
    add({{20001, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}});
    struct Case {
        const char* name;
        int headPM1;
        int sno;
        bool refused;
    };
    // Per department, department 2's block is 20001–29999: 29999 is taken, while 30001, 990001 and
    // 5 are refused. With one series any number passes.
    const Case cases[] = {
        {"department 3's block", 1, 30001, true},
        {"department 0's block", 1, 990001, true},
        {"below every block", 1, 5, true},
        {"the block's last number", 1, 29999, false},
        {"one series takes any number", 0, 30001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = dump(aaa);
        const QString file = header + "\r\n"
            "20001,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"own\",\"\",,,2,,,,\r\n" +
            QString::number(c.sno) + ",1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"other\",\"\",,,2,,,,\r\n";
        try {
            EXPECT_EQ(import(file, CsvImportMode::Overwrite, c.headPM1, 2), 2);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(rows(aaa, "SELECT SNo, FlgT FROM denpyou1 WHERE tekiyou1 = 'other'"),
                      QStringList{QStringLiteral("%1|2").arg(c.sno)});
            // The written lines are removed and 20001 put back, so the next case starts from the
            // same dump.
            aaa.exec("DELETE FROM denpyou1 WHERE tekiyou1 IN ('own', 'other')");
            add({{20001, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}});
        } catch (const ToolError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.message(), QStringLiteral("CSVファイルの3行目の伝票番号【%1】は部門2の伝票番号の範囲（20001～29999）"
                                                  "にありませんので、読み込みを中止しました。")
                                       .arg(c.sno));
        }
        EXPECT_EQ(dump(aaa), before);
    }
}

// A line whose columns cannot be placed (an unquoted "1,000" adds one) refuses the file naming
// it; a line that names no department, a blank one, or (per department) another department's is
// not read, and its number is given for the closing message.
TEST_F(VoucherCsv, LinesThatCannotBeReadAreNamed)
{
    const QString good = "20001,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1000,1000,\"good\",\"\",,,2,,,,\r\n";
    const QString file = header + "\r\n" + good +
        "20003,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1000,1000,\"no department\",\"\",,,,,,,\r\n"
        "\r\n"
        "30001,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1000,1000,\"other\",\"\",,,3,,,,\r\n";
    QList<CsvSkippedLine> skipped;
    EXPECT_EQ(importVoucherCsv(aaa, cp932(file), {CsvImportMode::Overwrite, 1, "2", 2, 20}, &skipped), 1);
    EXPECT_EQ(skipped, (QList<CsvSkippedLine>{{3, "部門区分が空白"}, {4, "空白行"}, {5, "部門3"}}));
    EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 WHERE SNo > 20000"), QStringList{"20001|good"});
    // Skipped lines are listed in file order, each with its reason in brackets. With nothing
    // skipped, only the count is said.
    EXPECT_EQ(importedMessage(1, skipped),
              " 1 件の仕訳を読込見ました。\n次の行は読み込みませんでした：3行目（部門区分が空白）、4行目（空白行）、5行目（部門3）");
    EXPECT_EQ(importedMessage(4), " 4 件の仕訳を読込見ました。");

    const QStringList before = dump(aaa);
    const QString split = header + "\r\n" +
        "20004,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1000,1000,\"good\",\"\",,,2,,,,\r\n"
        "20002,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1,000,1000,\"split\",\"\",,,2,,,,\r\n";
    try {
        importVoucherCsv(aaa, cp932(split), {CsvImportMode::Overwrite, 1, "2", 2, 20});
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.message(), badCsvLineMessage(3, "列数"));
    }
    EXPECT_EQ(dump(aaa), before);
}

// The shapes a file comes in: with or without its header, ended by a Ctrl-Z, with blank lines.
// No line is dropped without a word: a first line of data is read, a first line that is neither
// the header nor data refuses the file, and blank lines are skipped and named.
TEST_F(VoucherCsv, FileShapes)
{
    // The description repeats the line number, so the stored descriptions show which lines were
    // written and in what order.
    auto line = [](const char* t1, const char* date = "2024/05/01") {
        return QStringLiteral("7,%1,\"%2\",\"51100\",\"11100\",\"\",\"\",100,100,\"%1\",\"\",,,2,,,,\r\n").arg(t1, date);
    };
    auto customer = [](const char* t1) { return QStringLiteral("2,高校,2024/05/01,51100,給与,100,11100,現金,100,%1,\r\n").arg(t1); };
    const QString data = line("1") + line("2") + line("3");
    const QString customers = customer("1") + customer("2") + customer("3");
    struct Case {
        const char* name;
        bool customerFile;
        QByteArray bytes;
        QString message;  // the closing message, or the refusal
        QStringList stored;  // tekiyou1 of the lines written, in order
    };
    const QStringList all{"1", "2", "3"};
    const Case cases[] = {
        {"with the header", false, cp932(header + "\r\n" + data), " 3 件の仕訳を読込見ました。", all},
        {"without the header", false, cp932(data), " 3 件の仕訳を読込見ました。", all},
        {"a header of other labels", false, cp932("\"No\",\"Line\",\"Day\"\r\n" + data), badCsvLineMessage(1, "列数"), {}},
        {"line 1 of data with full-width digits", false, cp932(QString(line("1")).replace(0, 1, "７") + data), badCsvLineMessage(1, "伝票番号"), {}},
        {"CR CR LF line ends", false, cp932(QString(header + "\r\n" + data).replace("\r\n", "\r\r\n")), " 3 件の仕訳を読込見ました。", all},
        {"a first line of data with a bad date", false, cp932(line("1", "2024/13/01") + data),
         badCsvLineMessage(1, "日付"), {}},
        {"a Ctrl-Z after the last line end", false, cp932(header + "\r\n" + data) + "\x1A", " 3 件の仕訳を読込見ました。", all},
        {"a Ctrl-Z and its line end after the last line", false, cp932(header + "\r\n" + data) + "\x1A\r\n",
         " 3 件の仕訳を読込見ました。", all},
        {"a Ctrl-Z ending the last line", false, cp932(header + "\r\n" + data).chopped(2) + "\x1A",
         " 3 件の仕訳を読込見ました。", all},
        {"a blank line before two lines", false, cp932(header + "\r\n" + line("1") + "\r\n" + line("2") + line("3")),
         " 3 件の仕訳を読込見ました。\n次の行は読み込みませんでした：3行目（空白行）", all},
        {"a trailing empty column on every line", false, cp932(header + "\r\n" + QString(data).replace("\r\n", ",\r\n")),
         badCsvLineMessage(2, "列数"), {}},
        {"text after a closing quote", false, cp932(header + "\r\n" + line("1") + QString(line("2")).replace("\"2\",\"\"", "\"2\"5,\"\"") + line("3")),
         badCsvLineMessage(3, "摘要名１：引用符（\"）で囲んだ値の後に文字があります"), {}},
        {"blank lines at the end", false, cp932(header + "\r\n" + data + "\r\n\r\n"),
         " 3 件の仕訳を読込見ました。\n次の行は読み込みませんでした：5～6行目（空白行）", all},
        {"a blank first line", false, cp932("\r\n" + data),
         " 3 件の仕訳を読込見ました。\n次の行は読み込みませんでした：1行目（空白行）", all},
        {"customer file with the header", true, cp932("部門コード,部門名,年月日\r\n" + customers),
         "仕訳件数【3】のデータ読込が完了しました。", all},
        {"customer file without the header", true, cp932(customers), "仕訳件数【3】のデータ読込が完了しました。", all},
        {"customer file with a Ctrl-Z", true, cp932("h\r\n" + customers) + "\x1A", "仕訳件数【3】のデータ読込が完了しました。", all},
        {"customer file with a Ctrl-Z and its line end", true, cp932("h\r\n" + customers) + "\x1A\n",
         "仕訳件数【3】のデータ読込が完了しました。", all},
        {"customer file with a blank first line", true, cp932("\r\n" + customers),
         "仕訳件数【3】のデータ読込が完了しました。\n次の行は読み込みませんでした：1行目（空白行）", all},
        {"customer file with a blank line", true, cp932("h\r\n" + customer("1") + "\r\n" + customer("2") + customer("3")),
         "仕訳件数【3】のデータ読込が完了しました。\n次の行は読み込みませんでした：3行目（空白行）", all},
        {"customer file with a quote closed on a later line", true,
         cp932("h\r\n" + customer("1") + QString(customer("\"交通費Ｂ,")) + customer("\"2\"") + customer("3")),
         badCsvLineMessage(4, "摘要名１：3 行目で始まる引用符（\"）がこの行で閉じ、その後に文字が続いています（3 行目の値の引用符が閉じられていないようです）"), {}},
        {"customer file with a line without a debit code", true,
         cp932("h\r\n" + customer("1") + "2,高校,2024/05/01,,,,,,,,\r\n" + customer("2")),
         "仕訳件数【1】のデータ読込が完了しました。\n3行目（借方コードが空白）で読み込みを終えました。その後の 1 行は読み込んでいません。", {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        QString message;
        try {
            if (c.customerFile) {
                // The customer reader returns its counts, skipped lines and end, which
                // customerDoneMessage puts into words.
                const CustomerImportResult r = importCustomerCsv(aaa, c.bytes, 2, 1, 20, QDate(2024, 6, 30));
                message = customerDoneMessage(r.read, r.skipped, r.end);
            } else {
                QList<CsvSkippedLine> skipped;
                CsvReadEnd end;
                // Append mode, per department, department 2, grid 20.
                const int n = importVoucherCsv(aaa, c.bytes, {CsvImportMode::Append, 1, "2", 2, 20}, &skipped, &end);
                message = importedMessage(n, skipped, end);
            }
        } catch (const ToolError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(rows(aaa, "SELECT tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"), c.stored);
    }
}

// A file chosen for an import that is no regular file is refused at once, never waited on or
// read without end; a file beyond the readers' limit is refused before it is read.
TEST_F(VoucherCsv, SpecialFilesAreRefusedAtOnce)
{
    const QString fifo = tmp.path() + "/pipe.csv";
    // The named pipe is made in the temporary folder, so it is removed with it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Held open for writing, so that a reader that waits would wait on the read, which closing
    // this end then ends: the test fails instead of hanging.
    int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    // Success depends on the non-blocking open for reading and writing; a plain write-only open of
    // a FIFO would wait for a reader.
    ASSERT_GE(writer, 0);
    const QString large = tmp.path() + "/large.csv";
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(text::kCsvMaxBytes + 1));  // sparse: nothing is written
    }
    const QString notAFile = "\n通常のファイルではありません（名前付きパイプ、装置、フォルダーなど）。";
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {"a named pipe", fifo, notAFile},
        {"an endless device", "/dev/zero", notAFile},
        {"a folder", tmp.path(), notAFile},
        {"one byte beyond the limit", large, "\nファイルが大きすぎます（読み込めるのは 256 MB までです）。"},
        {"a file that is not there", tmp.path() + "/none.csv", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The read runs on its own thread, so a reader that blocks is noticed after 60 seconds
        // instead of hanging the test. Closing the writer then lets the blocked read end and get()
        // return.
        auto read = std::async(std::launch::async, [&] {
            try {
                readCsvImportFile(c.path);
            } catch (const ToolError& e) {
                return e.message();
            }
            return QStringLiteral("read");
        });
        if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "still reading";
            ::close(writer);
            writer = -1;
        }
        // Every case begins with the same "could not read the file" sentence; a file that is not
        // there adds nothing after it.
        EXPECT_EQ(read.get(), QStringLiteral("ファイル【%1】を読み込めませんでした。").arg(c.path) + c.message);
    }
    if (writer >= 0) ::close(writer);
}

// A file the memory left cannot hold is told as a lack of memory, not as a crash; nothing is
// written. Run in a child process whose address space is held to what it uses and a little more.
TEST_F(VoucherCsv, ALackOfMemoryIsToldAsSuch)
{
    const QByteArray line = cp932("5,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,\r\n");
    QByteArray bytes = cp932(header + "\r\n");
    while (bytes.size() < 64 * 1024 * 1024) bytes += line;
    const QStringList before = dump(aaa);
    EXPECT_EXIT(
        {
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                // The first field of /proc/self/statm is the process's total size in pages. The 64
                // MB input is already part of it, so the 48 MB allowed on top is less than one
                // more copy of the file.
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            rlimit r{};
            ::getrlimit(RLIMIT_AS, &r);
            r.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(48) << 20);
            ::setrlimit(RLIMIT_AS, &r);
            int code = 3;
            try {
                importVoucherCsv(aaa, bytes, {CsvImportMode::Append, 0, "2", 2, 20});
                code = 2;
            } catch (const ToolError& e) {
                std::fputs(e.message().toLocal8Bit().constData(), stderr);
                // The exit code is 0 only for the lack-of-memory message. It is 1 for any other
                // refusal and 2 for an import that succeeded, so ExitedWithCode(0) fails in both
                // of those cases.
                code = e.message() == QStringLiteral("メモリが足りないため、CSVファイルの読み込みを中止しました。何も書き込んでいません。") ? 0 : 1;
            }
            std::fflush(stderr);
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    // The import in the child may not leave a line behind in the database the parent reads.
    EXPECT_EQ(dump(aaa), before);
}

TEST_F(VoucherCsv, ImportInterrupted)
{
    add({{5, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}});
    // The trigger aborts the insert of "c", the third voucher, after "a" and "b" have been written
    // in the same import.
    aaa.exec("CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.tekiyou1 = 'c' BEGIN SELECT RAISE(ABORT, 'x'); END");
    const QString file = header + "\r\n"
        "5,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"a\",\"\",,,2,,,,\r\n"
        "6,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"b\",\"\",,,2,,,,\r\n"
        "7,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"c\",\"\",,,2,,,,\r\n";
    const QStringList before = dump(aaa);
    for (CsvImportMode mode : {CsvImportMode::Overwrite, CsvImportMode::Append}) {
        // Both modes pass the database error on as DbError, and the unchanged dump shows that "a"
        // and "b" were not kept.
        EXPECT_THROW(import(file, mode), db::DbError);
        EXPECT_EQ(dump(aaa), before);
    }
}

// Overwrite mode writes each line over the line of its voucher and line number. A file that
// holds a key twice, or that would leave a voucher on two dates or out of balance (which voucher
// entry never lets a voucher be), is refused whole naming the line; a file that changes whole
// vouchers, or lines in step with the rest, is written as it reads.
TEST_F(VoucherCsv, OverwriteKeepsEachVoucherWhole)
{
    // A key "90001-2" is split into the voucher number and the line number.
    auto line = [](const char* key, const char* date, const char* debit, const char* credit, const char* t1) {
        const QStringList k = QString::fromUtf8(key).split('-');
        return QStringLiteral("%1,%2,\"%3\",\"51100\",\"11100\",\"\",\"\",%4,%5,\"%6\",\"\",,,2,,,,\r\n")
            .arg(k[0], k[1], date, debit, credit, t1);
    };
    struct Case {
        const char* name;
        QString body;
        QString refusal;     // empty: imported
        QStringList stored;  // SNo|Sub_No|hizuke|Lkingaku|Rkingaku|tekiyou1 of voucher 90001 and 90002
    };
    // These are the three lines each case starts from, and what a refused file must leave.
    const QStringList untouched{"90001|1|2024-05-01|1000|1000|a", "90001|2|2024-05-01|500|500|b",
                                "90001|3|2024-05-01|300|300|c"};
    // Balance is checked over the whole voucher after the file's lines are laid over it. "Two
    // lines changed in step" gives a debit total of 1200+300+300=1800 against a credit total of
    // 1000+500+300=1800, so it passes. Changing one line to 700 against 500 gives 2000 against
    // 1800, which is refused.
    const Case cases[] = {
        {"the same key twice",
         line("90001-1", "2024/05/01", "1000", "1000", "x") + line("90001-1", "2024/05/01", "2500", "2500", "y") +
             line("90001-2", "2024/05/01", "300", "300", "z"),
         "CSVファイルの3行目の伝票番号【90001】枝番号【1】は2行目と同じですので、読み込みを中止しました。", untouched},
        {"one line moved to another date", line("90001-1", "2024/05/02", "1000", "1000", "x"),
         "CSVファイルの2行目の伝票番号【90001】は、読み込むと一つの伝票の日付が二つに分かれますので、読み込みを中止しました。",
         untouched},
        {"one side of a line changed", line("90001-2", "2024/05/01", "700", "500", "x"),
         "CSVファイルの2行目の伝票番号【90001】は、読み込むと借方合計と貸方合計が一致しなくなりますので、読み込みを中止しました。",
         untouched},
        {"a new voucher out of balance", line("90002-1", "2024/05/01", "100", "90", "new"),
         "CSVファイルの2行目の伝票番号【90002】は、読み込むと借方合計と貸方合計が一致しなくなりますので、読み込みを中止しました。",
         untouched},
        {"a whole voucher moved to another date",
         line("90001-1", "2024/05/02", "1000", "1000", "a") + line("90001-2", "2024/05/02", "500", "500", "b") +
             line("90001-3", "2024/05/02", "300", "300", "c"),
         {},
         {"90001|1|2024-05-02|1000|1000|a", "90001|2|2024-05-02|500|500|b", "90001|3|2024-05-02|300|300|c"}},
        {"two lines changed in step", line("90001-1", "2024/05/01", "1200", "1000", "a") + line("90001-2", "2024/05/01", "300", "500", "b"),
         {},
         {"90001|1|2024-05-01|1200|1000|a", "90001|2|2024-05-01|300|500|b", "90001|3|2024-05-01|300|300|c"}},
        {"a line added in balance", line("90001-4", "2024/05/01", "50", "50", "d"), {},
         untouched + QStringList{"90001|4|2024-05-01|50|50|d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        add({{90001, 1, "2024-05-01", "51100", "11100", "1000", "a", 2},
             {90001, 2, "2024-05-01", "51100", "11100", "500", "b", 2},
             {90001, 3, "2024-05-01", "51100", "11100", "300", "c", 2}});
        QString refusal;
        try {
            import(header + "\r\n" + c.body, CsvImportMode::Overwrite);
        } catch (const ToolError& e) {
            refusal = e.message();
        }
        // On a refusal nothing of the file is written, so every refused case must leave exactly
        // the untouched lines.
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, hizuke, Lkingaku, Rkingaku, tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"),
                  c.stored);
    }
}

// The vouchers voucher entry refuses are refused from a file in every mode, naming their lines,
// with nothing written: the symptoms as an office meets them.
TEST_F(VoucherCsv, VouchersEntryRefusesAreRefusedFromAFile)
{
    // Each test line carries its own number, line, date, amounts and department. An empty amount
    // is left as nothing between commas.
    auto line = [](const char* sno, int sub, const char* date, const char* debit, const char* credit, const char* dept) {
        return QStringLiteral("%1,%2,\"%3\",\"51100\",\"11100\",\"\",\"\",%4,%5,\"t\",\"\",,,%6,,,,\r\n")
            .arg(sno)
            .arg(sub)
            .arg(date, debit, credit, dept);
    };
    QString balanced22;
    // Odd lines debit 100 and even lines credit 100, so the 22 lines balance at 1100 each and only
    // their count, over the grid of 20, can refuse them.
    for (int k = 1; k <= 22; ++k) balanced22 += line("8", k, "2024/05/01", k % 2 ? "100" : "", k % 2 ? "" : "100", "2");
    struct Case {
        const char* name;
        CsvImportMode mode;
        int headPM1;
        QString body;
        QString refusal;
    };
    // Voucher numbers must lie between 1 and 2147483647; 4294967297 is beyond the range of a
    // 32-bit int and is still refused by that message. A number seen again after another voucher
    // is refused at its second start, naming where the first began.
    const Case cases[] = {
        {"append: one voucher on two dates", CsvImportMode::Append, 0,
         line("8", 1, "2024/05/01", "100", "", "2") + line("8", 2, "2024/05/02", "", "100", "2"),
         "CSVファイルの2～3行目の伝票番号【8】は、読み込むと一つの伝票の日付が二つに分かれますので、読み込みを中止しました。"},
        {"append: 1,000 against 900", CsvImportMode::Append, 0,
         line("8", 1, "2024/05/01", "1000", "", "2") + line("8", 2, "2024/05/01", "", "900", "2"),
         "CSVファイルの2～3行目の伝票番号【8】は、読み込むと借方合計と貸方合計が一致しなくなりますので、読み込みを中止しました。"},
        {"append per department: over two departments", CsvImportMode::Append, 1,
         line("8", 1, "2024/05/01", "100", "", "2") + line("8", 2, "2024/05/01", "", "100", "3"),
         "CSVファイルの2～3行目の伝票番号【8】は、読み込むと一つの伝票の行が二つの部門に分かれますので、読み込みを中止しました。"},
        {"append: 22 balanced lines, the grid 20", CsvImportMode::Append, 0, balanced22,
         "CSVファイルの2～23行目の伝票番号【8】は、読み込むと一つの伝票の行数が20行を超えますので、読み込みを中止しました。"},
        {"overwrite per department: over two departments", CsvImportMode::Overwrite, 1,
         line("20008", 1, "2024/05/01", "100", "", "2") + line("20008", 2, "2024/05/01", "", "100", "3"),
         "CSVファイルの2～3行目の伝票番号【20008】は、読み込むと一つの伝票の行が二つの部門に分かれますので、読み込みを中止しました。"},
        {"overwrite: number 0", CsvImportMode::Overwrite, 0, line("0", 1, "2024/05/01", "100", "100", "2"),
         "CSVファイルの2行目の伝票番号【0】は伝票番号の範囲（1～2147483647）にありませんので、読み込みを中止しました。"},
        {"overwrite: number -5", CsvImportMode::Overwrite, 0, line("-5", 1, "2024/05/01", "100", "100", "2"),
         "CSVファイルの2行目の伝票番号【-5】は伝票番号の範囲（1～2147483647）にありませんので、読み込みを中止しました。"},
        {"overwrite: number 4294967297", CsvImportMode::Overwrite, 0, line("4294967297", 1, "2024/05/01", "100", "100", "2"),
         "CSVファイルの2行目の伝票番号【4294967297】は伝票番号の範囲（1～2147483647）にありませんので、読み込みを中止しました。"},
        {"append: voucher 8 again after voucher 9", CsvImportMode::Append, 0,
         line("8", 1, "2024/05/01", "100", "100", "2") + line("9", 1, "2024/05/01", "100", "100", "2") +
             line("8", 2, "2024/05/01", "100", "100", "2"),
         "CSVファイルの4行目の伝票番号【8】は2行目からの伝票と同じ番号ですが、間に別の伝票がありますので、読み込みを中止しました。"},
    };
    // Department 2 holds 20001 and 29998, so per department only 29999 is left after its highest
    // number.
    add({{20001, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}, {29998, 1, "2024-04-01", "51100", "11100", "100", "kept", 2}});
    const QStringList before = dump(aaa);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        try {
            import(header + "\r\n" + c.body, c.mode, c.headPM1, 2);
        } catch (const ToolError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(dump(aaa), before);
    }
    // Department 2's block has one number left (29999) for a file of two vouchers.
    try {
        import(header + "\r\n" + line("8", 1, "2024/05/01", "100", "100", "2") + line("9", 1, "2024/05/01", "100", "100", "2"),
               CsvImportMode::Append, 1, 2);
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.message(), "CSVファイルの3行目からの伝票には、伝票番号の範囲（20001～29999）に空いている番号がありませんので、"
                               "読み込みを中止しました。");
    }
    EXPECT_EQ(dump(aaa), before);
}

// The customer file is read by the tokenizer every CSV reader shares: quotes, doubled quotes and
// line breaks inside quotes are read as the voucher CSV reads them; a quote never closed refuses
// the file naming the line and the column.
TEST_F(VoucherCsv, CustomerFileQuotes)
{
    struct Case {
        const char* name;
        QString body;        // after the header line
        QString refusal;     // empty: imported
        QStringList stored;  // Lcode|Rcode|Lkingaku|Rkingaku|tekiyou1
        int read;
    };
    // A quoted "1,000" is read as 1000, while the CR LF and the doubled quotes inside a quoted
    // description are kept as one line break and single quotes. "511000" is six bytes, over the
    // debit code's five.
    const Case cases[] = {
        {"quoted fields with commas, doubled quotes and a line break",
         "2,\"高校\",\"2024/05/01\",\"51100\",\"給与\",\"1,000\",\"11100\",\"現金\",\"1,000\",\"交通費\r\n(4月分), \"\"定期\"\"\",\r\n"
         "2,高校,2024/05/01,51100,給与,5,11100,現金,5,next,\r\n",
         {}, {"51100|11100|1000|1000|交通費\r\n(4月分), \"定期\"", "51100|11100|5|5|next"}, 2},
        {"a code longer than its field", "2,高校,2024/05/01,511000,給与,5,11100,現金,5,x,\r\n",
         badCsvLineMessage(2, "借方コード：5バイトを超えています"), {}, 0},
        {"an unclosed quote before the debit code",
         "2,高校,2024/05/01,\"20020,給与,2500,11100,現金,2500,x,\r\n2,高校,2024/05/01,51100,給与,5,11100,現金,5,next,\r\n",
         badCsvLineMessage(2, "借方コード：引用符（\"）が閉じられていません"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        QString refusal;
        CustomerImportResult r;
        try {
            // The arguments are department 2, per-department numbering, a grid of 20 lines, and
            // 2024-06-30 as today.
            r = importCustomerCsv(aaa, cp932("部門コード,部門名,年月日\r\n" + c.body), 2, 1, 20, QDate(2024, 6, 30));
        } catch (const ToolError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        // After a refusal, r stays as it was constructed, and the expected count is 0.
        EXPECT_EQ(r.read, c.read);
        QStringList stored;
        for (const QVariantList& v : aaa.rows("SELECT Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"))
            stored << QStringList{v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(), v[4].toString()}.join('|');
        EXPECT_EQ(stored, c.stored);
    }
}

// The customer file's dates in the forms an office writes them are read as the dates they are;
// a date in none of them takes today's date and its line is named; a date that is no day of the
// calendar refuses the file naming the line. Departments are read as numbers.
TEST_F(VoucherCsv, CustomerFileDatesAndDepartments)
{
    struct Case {
        const char* name;
        QString dept, date;
        QString stored;   // hizuke written, or empty when nothing is
        QString message;  // the closing message after 仕訳件数【1】…, or the refusal
    };
    const QString done = "仕訳件数【1】のデータ読込が完了しました。";
    const QString today = "\n次の行は年月日が読めないため、今日の日付（2024/06/30）で読み込みました：2行目";
    // R6 is Reiwa 6, which is 2024, and H31 is Heisei 31, which is 2019. An unreadable date takes
    // the given today, 2024-06-30, and names the line. A date of the right form that no calendar
    // has, such as 2/30, refuses the file.
    const Case cases[] = {
        {"yyyy/mm/dd", "2", "2024/09/15", "2024-09-15", done},
        {"yyyy/m/d", "2", "2024/9/5", "2024-09-05", done},
        {"yyyy-mm-dd", "2", "2024-09-17", "2024-09-17", done},
        {"yyyymmdd", "2", "20240915", "2024-09-15", done},
        {"yyyy年m月d日", "2", "2024年9月15日", "2024-09-15", done},
        {"with a time of day", "2", "2024/9/15 0:00", "2024-09-15", done},
        {"full-width digits", "2", "２０２４／０９／１５", "2024-09-15", done},
        {"R6.9.15", "2", "R6.9.15", "2024-09-15", done},
        {"令和6年9月16日", "2", "令和6年9月16日", "2024-09-16", done},
        {"令和元年5月1日", "2", "令和元年5月1日", "2019-05-01", done},
        {"平成31.4.30", "2", "H31.4.30", "2019-04-30", done},
        {"empty", "2", "", "2024-06-30", done + today},
        {"words", "2", "未定", "2024-06-30", done + today},
        {"2024/02/30", "2", "2024/02/30", {}, badCsvLineMessage(2, "年月日")},
        {"20240230", "2", "20240230", {}, badCsvLineMessage(2, "年月日")},
        {"R6.2.30", "2", "R6.2.30", {}, badCsvLineMessage(2, "年月日")},
        {"平成32年1月1日 (平成 ended in its 31st year)", "2", "平成32年1月1日", {}, badCsvLineMessage(2, "年月日")},
        {"department 07", "07", "2024/09/15", "2024-09-15", done},
        {"department blank 7", " 7", "2024/09/15", "2024-09-15", done},
        {"department full-width 7", "７", "2024/09/15", "2024-09-15", done},
        {"department 7.0", "7.0", "2024/09/15", "2024-09-15", done},
        {"department +7 and a blank after it", "+7 ", "2024/09/15", "2024-09-15", done},
        {"department 7.5 is no department", "7.5", "2024/09/15", {}, badCsvLineMessage(2, "部門コード")},
        {"department in words is no department", "本部", "2024/09/15", {}, badCsvLineMessage(2, "部門コード")},
        {"another department", "8", "2024/09/15", {},
         done + "\n次の行は読み込みませんでした：2行目（部門8）\n部門コードが7の行はありませんでしたので、何も読み込んでいません。"},
        {"another department's impossible date is not its to refuse", "8", "2024/02/30", {},
         done + "\n次の行は読み込みませんでした：2行目（部門8）\n部門コードが7の行はありませんでしたので、何も読み込んでいません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        // Cases named "department…" or "another…" import as department 7; the rest import as
        // department 2.
        const int dept = QString(c.name).startsWith("department") || QString(c.name).startsWith("another") ? 7 : 2;
        const QString body = "部門コード,部門名,年月日\r\n\"" + c.dept + "\",x,\"" + c.date + "\",51100,給与,100,11100,現金,100,t,\r\n";
        QString message;
        try {
            // One numbering series, so a department is compared and never mapped to a block.
            const CustomerImportResult r = importCustomerCsv(aaa, cp932(body), dept, 0, 20, QDate(2024, 6, 30));
            // This overload adds to the closing message the skipped lines and, when nothing was
            // written, that no line of the given department was found.
            message = customerDoneMessage(r, dept);
        } catch (const ToolError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(rows(aaa, "SELECT hizuke FROM denpyou1"), c.stored.isEmpty() ? QStringList{} : QStringList{c.stored});
    }
}

// What the closing messages say beyond the count: why nothing was read, the characters of a
// UTF-8 file that CP932 cannot hold (stored, and named), and never "no line of department 7"
// of a file whose every line was department 7.
TEST_F(VoucherCsv, WhatTheClosingMessagesSay)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QString voucher = "5,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"雪☃\",\"\",,,2,,,,\r\n";
    const QString said = "次の行にはシフトJISで表せない文字があります。そのまま取り込みましたが、印刷やCSV出力では正しく表せません。";
    struct Case {
        const char* name;
        bool customerFile;
        QByteArray bytes;
        QString message;
        QStringList stored;  // tekiyou1 of the lines written
    };
    // A voucher file holding only its header reads as an empty file, with the same message. A
    // UTF-8 file with a BOM is read, and a character CP932 cannot hold is stored as it is and
    // named with its line. Department 2 written as 2.0 or 02 is read as 2.
    const Case cases[] = {
        {"a voucher file of its header alone", false, cp932(header + "\r\n"),
         " 0 件の仕訳を読込見ました。\nファイルに仕訳の行がありませんでしたので、何も読み込んでいません。", {}},
        {"an empty voucher file", false, QByteArray(),
         " 0 件の仕訳を読込見ました。\nファイルに仕訳の行がありませんでしたので、何も読み込んでいません。", {}},
        {"a voucher file of another department's lines", false, cp932(header + "\r\n" + QString(voucher).replace(",2,,,,", ",3,,,,")),
         " 0 件の仕訳を読込見ました。\n次の行は読み込みませんでした：2行目（部門3）", {}},
        {"a UTF-8 voucher file with a snowman", false, bom + (header + "\r\n" + voucher).toUtf8(),
         " 1 件の仕訳を読込見ました。\n" + said + "\n　2 行目：☃", {"雪☃"}},
        {"a UTF-8 customer file with a snowman", true, bom + QString("h\r\n2,高校,2024/05/01,51100,給与,100,11100,現金,100,雪☃,\r\n").toUtf8(),
         "仕訳件数【1】のデータ読込が完了しました。\n" + said + "\n　2 行目：☃", {"雪☃"}},
        {"a customer file of department 2 written 2.0 and 02", true,
         cp932("h\r\n2.0,高校,2024/05/01,51100,給与,100,11100,現金,100,a,\r\n02,高校,2024/05/01,51100,給与,5,11100,現金,5,b,\r\n"),
         "仕訳件数【2】のデータ読込が完了しました。", {"a", "b"}},
        {"a customer file of department 2 whose only line is split: refused", true,
         cp932("h\r\n2,高校,2024/05/01,51100,給与,1,000,11100,現金,1000,a,\r\n"), badCsvLineMessage(2, "列数"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        QString message;
        try {
            if (c.customerFile) {
                message = customerDoneMessage(importCustomerCsv(aaa, c.bytes, 2, 1, 20, QDate(2024, 6, 30)), 2);
            } else {
                QList<CsvSkippedLine> skipped;
                CsvReadEnd end;
                QList<text::CsvLossyLine> unencodable;
                // The optional outputs collect the skipped lines, how reading ended, and the lines
                // with characters CP932 lacks, which importedMessage puts into words.
                const int n = importVoucherCsv(aaa, c.bytes, {CsvImportMode::Append, 1, "2", 2, 20}, &skipped, &end, &unencodable);
                message = importedMessage(n, skipped, end, unencodable);
            }
        } catch (const ToolError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(rows(aaa, "SELECT tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"), c.stored);
    }
}

// The department is read as a number wherever it is compared: with numbering per department the
// lines written 02, " 2", "2 ", "+2" and 2.0 are department 2's, as one series reads them; a
// line of another department is named; a department that is no whole number refuses the file.
TEST_F(VoucherCsv, TheDepartmentIsReadAsANumber)
{
    auto line = [](int sub, const QString& dept, const char* t1) {
        return QStringLiteral("5,%1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",100,100,\"%2\",\"\",,,%3,,,,\r\n").arg(sub).arg(t1, dept);
    };
    struct Case {
        const char* name;
        int headPM1;
        QString dept;
        QString message;     // the closing message, or the refusal
        QStringList stored;  // tekiyou1|FlgT
    };
    // The forms 02, " 2", "2 ", "+2" and 2.0 all read as department 2 in both modes. 3 is skipped
    // per department, and 2.5 refuses the file in both.
    const Case cases[] = {
        {"02, per department", 1, "02", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"blank 2, per department", 1, " 2", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"2 blank, per department", 1, "2 ", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"+2, per department", 1, "+2", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"2.0, per department", 1, "2.0", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"02, one series", 0, "02", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"2.0, one series", 0, "2.0", " 1 件の仕訳を読込見ました。", {"a|2"}},
        {"3, per department", 1, "3", " 0 件の仕訳を読込見ました。\n次の行は読み込みませんでした：2行目（部門3）", {}},
        {"2.5, per department", 1, "2.5", badCsvLineMessage(2, "部門区分"), {}},
        {"2.5, one series", 0, "2.5", badCsvLineMessage(2, "部門区分"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        QString message;
        try {
            QList<CsvSkippedLine> skipped;
            const int n = importVoucherCsv(aaa, cp932(header + "\r\n" + line(1, c.dept, "a")),
                                           {CsvImportMode::Append, c.headPM1, "2", 2, 20}, &skipped);
            message = importedMessage(n, skipped);
        } catch (const ToolError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(rows(aaa, "SELECT tekiyou1, FlgT FROM denpyou1 ORDER BY SNo, Sub_No"), c.stored);
    }
}

// Shares ToolsTest's folders, but not VoucherCsv's header or import helper; these tests call
// importCustomerCsv directly.
class TCSV_denpyo : public ToolsTest {};

TEST_F(TCSV_denpyo, CustomerFile)
{
    const QString longText = QString(120, QChar(u'あ'));
    // The last column, 読込列, marks a line: the "読んだ" line carries 1 and is not written.
    const QString file = "部門コード,部門名,年月日,借方コード,借方科目,借方金額,貸方コード,貸方科目,貸方金額,摘要名１,読込列\r\n"
        "2,高校,2024/05/01,51100,給与,\"1,000\",11100,現金,1000,一,\r\n"
        "2,高校,2024/05/01,52100,消耗,200,11100,現金,200,二,\r\n"
        "2,高校,2024/05/02,51100,給与,300,11100,現金,300,読んだ,1\r\n"
        "3,中学,2024/05/03,51100,給与,300,11100,現金,300,他部門,\r\n"
        "2,高校,2024/05/03,51100,給与,400,11100,現金,400," + longText + ",\r\n"
        "2,高校,bad,51100,給与,500,11100,現金,500,今日,\r\n"
        ",,,,,,,,,,\r\n"
        "2,高校,2024/05/04,51100,給与,600,11100,現金,600,after,\r\n";
    // The existing 20004 makes department 2's numbering continue at 20005.
    add({{20004, 1, "2024-04-01", "51100", "11100", "1", "old", 2}});
    const CustomerImportResult r = importCustomerCsv(aaa, cp932(file), 2, 1, 20, QDate(2024, 6, 30));
    // Read counts seven of the eight data lines, all but the blank one. Written is five: the "読んだ"
    // line and the department 3 line are left out.
    EXPECT_EQ(r.read, 7);
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(customerDoneMessage(r.read), "仕訳件数【7】のデータ読込が完了しました。");
    // The other department's line, the description kept to the journal's 40 bytes and the date
    // taken from today are named; the spreadsheet's empty row is a blank line, skipped and named.
    EXPECT_EQ(customerDoneMessage(r, 2), QString("仕訳件数【7】のデータ読込が完了しました。\n"
                                         "次の行は読み込みませんでした：5行目（部門3）、8行目（空白行）\n"
                                         "次の行は摘要名１が40バイトを超えるため、40バイトまでを読み込みました：6行目\n"
                                         "次の行は年月日が読めないため、今日の日付（2024/06/30）で読み込みました：7行目"));
    // The expected text is first cut to the field's 100 characters, then to 40 CP932 bytes. Each
    // "あ" takes two bytes, so 20 characters remain.
    const QString cut = text::leftCp932Bytes(longText.left(100), 40);
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, hizuke, FlgT, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2 "
                        "FROM denpyou1 WHERE SNo > 20004 ORDER BY SNo, Sub_No"),
              (QStringList{"20005|1|2024-05-01|2|51100|11100|1000|1000|一|-",
                           "20005|2|2024-05-01|2|52100|11100|200|200|二|-",
                           "20006|1|2024-05-03|2|51100|11100|400|400|" + cut + "|-",
                           "20007|1|2024-06-30|2|51100|11100|500|500|今日|-",
                           "20008|1|2024-05-04|2|51100|11100|600|600|after|-"}));

    // 25 lines of one date with MaxGyou 20 become 20 + 5.
    aaa.exec("DELETE FROM denpyou1");
    QString many = "header\r\n";
    for (int i = 0; i < 25; ++i) many += "2,高校,2024/05/01,51100,給与,1,11100,現金,1,x,\r\n";
    importCustomerCsv(aaa, cp932(many), 2, 1, 20, QDate(2024, 6, 30));
    // The table was emptied, so department 2's block starts at 20001. The grid of 20 cuts the 25
    // lines into 20001 with 20 lines and 20002 with 5.
    EXPECT_EQ(rows(aaa, "SELECT SNo, COUNT(*) FROM denpyou1 GROUP BY SNo ORDER BY SNo"),
              (QStringList{"20001|20", "20002|5"}));

    // An amount that is no number refuses the file.
    const QStringList before = dump(aaa);
    try {
        importCustomerCsv(aaa, cp932("h\r\n2,高校,2024/05/01,51100,給与,12a,11100,現金,1,x,\r\n"), 2, 1, 20, QDate(2024, 6, 30));
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.message(), badCsvLineMessage(2, "借方金額"));
    }
    EXPECT_EQ(dump(aaa), before);

    // An amount longer than a field's 100 characters refuses the file: cut there, it would be
    // another amount (here 100 zeros, stored as 0). At 100 characters it is read whole.
    for (const bool debit : {true, false}) {
        SCOPED_TRACE(debit ? "debit" : "credit");
        // 97 zeros and "1000" make 101 characters, one over the field. Cut at 100 they would read
        // as zeros only.
        const QString tooLong = QString(97, QLatin1Char('0')) + "1000";
        const QString amounts = debit ? tooLong + ",11100,現金,1000" : "1000,11100,現金," + tooLong;
        try {
            importCustomerCsv(aaa, cp932("h\r\n2,高校,2024/05/01,51100,給与," + amounts + ",long,\r\n"), 2, 1, 20,
                              QDate(2024, 6, 30));
            ADD_FAILURE() << "not refused";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.message(), badCsvLineMessage(2, debit ? "借方金額：100文字を超えています" : "貸方金額：100文字を超えています"));
        }
        EXPECT_EQ(dump(aaa), before);
    }
    // 96 zeros and "1000" make exactly 100 characters, which are read whole as 1000.
    importCustomerCsv(aaa, cp932("h\r\n2,高校,2024/05/01,51100,給与," + QString(96, QLatin1Char('0')) +
                                 "1000,11100,現金,1000,hundred,\r\n"),
                      2, 1, 20, QDate(2024, 6, 30));
    EXPECT_EQ(rows(aaa, "SELECT Lkingaku, Rkingaku FROM denpyou1 WHERE tekiyou1 = 'hundred'"), QStringList{"1000|1000"});
    aaa.exec("DELETE FROM denpyou1 WHERE tekiyou1 = 'hundred'");

    // A line split by an unquoted "1,000" refuses the file naming it; a line without 読込列 is whole.
    const QStringList before2 = dump(aaa);
    try {
        importCustomerCsv(aaa,
                          cp932("h\r\n2,高校,2024/05/01,51100,給与,5,11100,現金,5,ok,\r\n"
                                "2,高校,2024/05/01,51100,給与,5,11100,現金,1,000,,\r\n"),
                          2, 1, 20, QDate(2024, 6, 30));
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.message(), badCsvLineMessage(3, "列数"));
    }
    EXPECT_EQ(dump(aaa), before2);
    // A line of ten columns, without the trailing 読込列 field, is read whole.
    const CustomerImportResult short10 =
        importCustomerCsv(aaa, cp932("h\r\n2,高校,2024/05/01,51100,給与,5,11100,現金,5,ok\r\n"), 2, 1, 20, QDate(2024, 6, 30));
    EXPECT_EQ(short10.written, 1);
    EXPECT_EQ(rows(aaa, "SELECT Lkingaku, Rkingaku FROM denpyou1 WHERE tekiyou1 = 'ok'"), QStringList{"5|5"});

    // A quoted field loses its quotes and any comma inside them, and a doubled quote becomes one:
    // "b,c" gives bc and "d""e" gives de.
    EXPECT_EQ(splitCustomerLine("a,\"b,c\",\"d\"\"e\",f"), (QStringList{"a", "bc", "de", "f"}));
    // A slash or a colon becomes an underscore and ".CSV" is appended, while the blank is kept.
    EXPECT_EQ(customerFileName("学校法人 A/B:C"), "学校法人 A_B_C.CSV");
}

TEST_F(TCSV_denpyo, ImportInterrupted)
{
    add({{20001, 1, "2024-04-01", "51100", "11100", "1", "old", 2}});
    // The second line, dated 2024-05-02, forms its own voucher, and its insert is aborted after
    // the first voucher's.
    aaa.exec("CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.tekiyou1 = 'c' BEGIN SELECT RAISE(ABORT, 'x'); END");
    const QStringList before = dump(aaa);
    EXPECT_THROW(importCustomerCsv(aaa, cp932("h\r\n2,,2024/05/01,51100,,1,11100,,1,a,\r\n2,,2024/05/02,51100,,1,11100,,1,c,\r\n"),
                                   2, 1, 20, QDate(2024, 6, 30)),
                 db::DbError);
    EXPECT_EQ(dump(aaa), before);
}

TEST_F(VoucherCsv, ImportModeKeptInRegist)
{
    // With no mode stored yet in the program folder, Overwrite is read; a mode written there is
    // read back.
    EXPECT_EQ(readCsvImportMode(hm), CsvImportMode::Overwrite);
    writeCsvImportMode(hm, CsvImportMode::Append);
    EXPECT_EQ(readCsvImportMode(hm), CsvImportMode::Append);
}

}  // namespace
