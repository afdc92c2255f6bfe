/*
 * Exercises the CSV layer end to end: CsvWriter collects lines and encodes them to CP932,
 * decodeCsvBytes and readCsvFile turn bytes back into text, and parseCsv, parseCsvValues,
 * parseCsvRecords and CsvTokenizer split that text into records. The record-rule tests pass each
 * CsvRecord from the tokenizer to csvRecordFault, isBlankCsvRecord and isCsvLayoutHeader against a
 * CsvLayout. Several tests are tables of cases, and each case name goes into the failure message
 * or SCOPED_TRACE so that a failing row can be told apart.
 */
#include "platform/text/Cp932.h"
#include "platform/text/Csv.h"
#include "platform/text/CsvLayout.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

using namespace pel::text;

namespace {

// Wraps a raw byte literal so it can be joined to the UTF-8 bytes of a QString; the byte-order
// mark below is taken as bytes, not as text.
QByteArray utf8(const char* s) { return QByteArray(s); }

}  // namespace

// Every awkward value survives write, CP932 encoding, decoding and parsing unchanged.
TEST(Csv, RoundTripKeepsEveryValue) {
    // Each CsvValue pairs its text with whether it is written quoted. The values include
    // full-width spaces, embedded quotes and commas, mixed CR LF and LF breaks, leading and
    // trailing blanks, and symbols that must map through CP932, and each must come back exactly.
    const QList<QList<CsvValue>> rows = {
        {{"1", false}, {QStringLiteral("学校法人　山田学園"), true}, {"2024/04/01", true}},
        {{"-1234.5", false}, {QStringLiteral("彼は\"こんにちは\"と言った"), true}, {"", true}},
        {{"", false}, {QStringLiteral("1,234,567円"), true}, {"\"", true}},
        {{"0", false}, {QStringLiteral("一行目\r\n二行目\n三行目"), true}, {",,", true}},
        {{"7", false}, {QStringLiteral("  前後の空白  "), true}, {QStringLiteral("①～￢"), true}},
    };
    CsvWriter w;
    // The header goes in through addLine as one line that is already quoted, not as values.
    w.addLine(csvQuotedLine({QStringLiteral("番号"), QStringLiteral("名称"), QStringLiteral("日付")}));
    for (const auto& r : rows) w.addValues(r);
    QList<CsvLossyLine> lossy;
    // encode fills the list with each line that holds characters CP932 cannot hold, so an empty
    // list means every value can round-trip.
    QByteArray bytes = w.encode(&lossy);
    EXPECT_TRUE(lossy.isEmpty());

    // The bytes carry no byte-order mark, so decodeCsvBytes reads them as CP932. parseCsv returns
    // only the text, and the quoted flags are lost.
    QList<QStringList> back = parseCsv(decodeCsvBytes(bytes));
    // One record per row plus the header: the line breaks inside quoted values must not split a
    // record.
    ASSERT_EQ(back.size(), rows.size() + 1);
    EXPECT_EQ(back[0], QStringList({QStringLiteral("番号"), QStringLiteral("名称"),
                                    QStringLiteral("日付")}));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(back[i + 1].size(), rows[i].size()) << i;
        for (qsizetype j = 0; j < rows[i].size(); ++j)
            EXPECT_EQ(back[i + 1][j], rows[i][j].text) << i << "," << j;
    }
}

// Pins the exact bytes: quoted values are wrapped in quotes, an inner quote is doubled (a"b
// becomes "a""b"), an unquoted empty value leaves nothing after its comma, and every line ends in
// CR LF, the last one included.
TEST(Csv, WrittenBytesAreCp932WithCrLfNoBomQuotesDoubled) {
    CsvWriter w;
    w.addLine(csvQuotedLine({QStringLiteral("科目名"), "SNo"}));
    w.addValues({{QStringLiteral("現金"), true}, {"12", false}});
    w.addValues({{"a\"b", true}, {"", false}});
    // The lossy report is optional, so encode can be called with no list.
    QByteArray bytes = w.encode();
    QByteArray expected = "\"" + toCp932(QStringLiteral("科目名")) + "\",\"SNo\"\r\n\"" +
                          toCp932(QStringLiteral("現金")) + "\",12\r\n\"a\"\"b\",\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(Csv, CharactersCp932CannotHoldAreReportedWithTheirLine) {
    CsvWriter w;
    w.addLine("\"h\"");
    w.addValues({{QStringLiteral("ok"), true}});
    w.addValues({{QStringLiteral("Café 𠮷野家 é"), true}});
    QList<CsvLossyLine> lossy;
    w.encode(&lossy);
    ASSERT_EQ(lossy.size(), 1);
    EXPECT_EQ(lossy[0].line, 3);
    EXPECT_EQ(lossy[0].characters, QStringLiteral("é𠮷"));
}

// A file written elsewhere in UTF-8 or UTF-16 with a byte-order mark reads like our own CP932 file.
TEST(Csv, ByteOrderMarksSelectTheEncoding) {
    // The quoted values hold commas, so a reader that guessed the wrong encoding or split on every
    // comma would not give the two expected records.
    const QString text = QStringLiteral("\"名称\",\"金額\"\r\n\"学校法人「あ」, 本部\",\"1,500\"\r\n");
    const QList<QStringList> expected = {
        {QStringLiteral("名称"), QStringLiteral("金額")},
        {QStringLiteral("学校法人「あ」, 本部"), QStringLiteral("1,500")}};

    // These encoders write UTF-16 with no mark of their own, so the mark bytes are added by hand
    // below.
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const QList<QPair<const char*, QByteArray>> files = {
        {"cp932", toCp932(text)},
        {"utf8-bom", utf8("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le-bom", QByteArray("\xFF\xFE", 2) + QByteArray(le(text))},
        {"utf16be-bom", QByteArray("\xFE\xFF", 2) + QByteArray(be(text))},
    };
    // The bytes go through real files because readCsvFile takes a path.
    peltest::TempDir tmp;
    for (const auto& [name, bytes] : files) {
        QString path = tmp.sub(QString::fromLatin1(name) + ".csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QList<QStringList> got;
        // readCsvFile reports success through its result and fills got with the records.
        ASSERT_TRUE(readCsvFile(path, got)) << name;
        EXPECT_EQ(got, expected) << name;
    }
}

// Line ends are CR, LF or CR LF, and CR CR LF counts as one. A final line end adds no record, but
// a blank line inside gives a record with one empty value. A quote opens a value only at its start
// and is kept literally anywhere else. Text after a closing quote is appended, while blanks there
// are dropped. An unclosed quote takes in the rest of the text.
TEST(Csv, ParserCases) {
    struct Case {
        const char* name;
        QString text;
        QList<QStringList> records;
    };
    const QList<Case> cases = {
        {"final line end adds nothing", "a,b\r\n", {{"a", "b"}}},
        {"no final line end", "a,b", {{"a", "b"}}},
        {"blank line inside", "h\r\n\r\n1\r\n", {{"h"}, {""}, {"1"}}},
        {"LF and CR line ends", "a\nb\rc", {{"a"}, {"b"}, {"c"}}},
        {"blank LF lines", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"empty values", ",,", {{"", "", ""}}},
        {"bare quote inside unquoted value", "ab\"c,d", {{"ab\"c", "d"}}},
        {"text after closing quote (kept, and the record marked)", "\"ab\"c,d", {{"abc", "d"}}},
        {"blanks after a closing quote are layout", "\"ab\"  ,\"c\"\t\r\n", {{"ab", "c"}}},
        {"CR CR LF is one line end", "a,b\r\r\nc\r\r\n", {{"a", "b"}, {"c"}}},
        {"CRs alone each end a line", "a\r\rb", {{"a"}, {""}, {"b"}}},
        {"unterminated quote runs to end", "\"a,b\r\nc", {{"a,b\r\nc"}}},
        {"quoted empty", "\"\",1", {{"", "1"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCsv(c.text), c.records) << c.name;
}

// Of 1005 values only the first 1001 are kept, indexes 0 to 1000, so the last kept value is
// "1000". parseCsv drops the rest without a sign.
TEST(Csv, ValuesBeyondTheLimitAreDropped) {
    QStringList many;
    for (int i = 0; i < 1005; ++i) many << QString::number(i);
    QList<QStringList> got = parseCsv(many.join(','));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].size(), 1001);
    EXPECT_EQ(got[0].last(), "1000");
}

// Thousands separators are stripped and a leading sign is kept.
TEST(Csv, CommaRemovalForNumbers) {
    EXPECT_EQ(removeCsvCommas("1,234,567"), "1234567");
    EXPECT_EQ(removeCsvCommas("-12"), "-12");
}

// A plain file named "file" stands where a folder must be, so "file/out.csv" cannot be created.
// save returns false and fills err, and the same writer then saves to a good path, so the failure
// leaves the writer usable. A null lossy list is accepted.
TEST(Csv, SaveFailsWhenTheFolderIsMissing) {
    peltest::TempDir tmp;
    QFile blocker(tmp.sub("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CsvWriter w;
    w.addLine("x");
    QString err;
    EXPECT_FALSE(w.save(tmp.sub("file") + "/out.csv", nullptr, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(w.save(tmp.sub("ok.csv"), nullptr, &err));
}

// The reader tells an empty quoted value (empty text) from an empty bare one (no value).
TEST(Csv, QuotedFlagsOfValues) {
    // Four values: a quoted empty one, a bare empty one, a quoted a" whose doubled quote is
    // reduced to one, and a bare 1. The final CR LF adds no record.
    QList<QList<CsvValue>> got = parseCsvValues("\"\",,\"a\"\"\",1\r\n");
    ASSERT_EQ(got.size(), 1);
    ASSERT_EQ(got[0].size(), 4);
    const bool quoted[] = {true, false, true, false};
    const char* texts[] = {"", "", "a\"", "1"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[0][i].quoted, quoted[i]) << i;
        EXPECT_EQ(got[0][i].text, QString::fromLatin1(texts[i])) << i;
    }
}

// The records a reader sees: the physical line each begins on (a quoted line break counts), the
// value whose quote is never closed, and the end-of-file mark with or without its line end.
TEST(Csv, RecordsTheirLinesAndUnclosedQuotes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<int> lines;  // the line of each record
        int unclosed;      // the unclosed value of the last record, -1 when none
        int records;
    };
    const Case cases[] = {
        {"quoted line breaks of every kind", "a,\"1\r\n2\n3\r4\"\r\nb\r\n", {1, 5}, -1, 2},
        {"a quote never closed", "a\r\nb,\"c\r\nd\r\n", {1, 2}, 1, 2},
        {"an end-of-file mark", "a\r\nb\r\n\x1A", {1, 2}, -1, 2},
        {"an end-of-file mark and CR LF", "a\r\nb\r\n\x1A\r\n", {1, 2}, -1, 2},
        {"an end-of-file mark and LF", "a\nb\n\x1A\n", {1, 2}, -1, 2},
        {"an end-of-file mark ending the last line", "a\r\nb\x1A", {1, 2}, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = decodeCsvBytes(c.bytes);
        QList<int> lines;
        // Starts at -2 so that a case giving no records at all cannot pass as -1.
        int unclosed = -2;
        CsvTokenizer tokenizer(text);
        // next fills r and returns false when no record is left, and the same CsvRecord is reused
        // for each record.
        for (CsvRecord r; tokenizer.next(r);) {
            lines << r.line;
            unclosed = r.unclosedQuote;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(unclosed, c.unclosed);
        // parseCsvRecords must agree with the tokenizer on the record count.
        EXPECT_EQ(parseCsvRecords(text).size(), c.records);
    }
}

// The record rule's view of a line: text after a closing quote (on the same line, or after a
// quote that opened lines before), the count of values against the layout, blank lines, the
// header, and the lines a message names (CR CR LF counts the two lines an editor shows).
TEST(Csv, RecordRule) {
    // A line is a header when each value matches the label or the name of its column, ignoring
    // case and surrounding blanks (see "code , NAME,flga,flgb"). Only the first two columns have
    // labels, so the last two must match names.
    CsvLayout layout;
    layout.names = {"code", "name", "FlgA", "FlgB"};
    layout.labels = {"コード", "科目名"};
    CsvLayout optional = layout;
    // One optional trailing column allows 3 or 4 values, which the message shows as "3～4".
    optional.optionalTrailing = 1;
    struct Case {
        const char* name;
        QString text;
        const CsvLayout* layout;
        QStringList faults;  // csvRecordFaultText of each record, "" when none
        QList<bool> blank;
        QList<bool> header;
    };
    const Case cases[] = {
        {"a good line", "\"1\",\"a\",1,2\r\n", &layout, {""}, {false}, {false}},
        {"text after a closing quote", "\"1\",\"ab\"cd,1,2\r\n", &layout,
         {"1 行目の 2 列目：引用符（\"）で囲んだ値の後に文字があります。"}, {false}, {false}},
        {"a number after a closing quote", "\"1\",\"a\",\"2500\"5,2\r\n", &layout,
         {"1 行目の 3 列目：引用符（\"）で囲んだ値の後に文字があります。"}, {false}, {false}},
        {"a quote closed on a later line and followed by text", "\"1\",\"a,1,2\r\n\"2\",\"b\",1,2\r\n", &layout,
         {"2 行目の 2 列目：1 行目で始まる引用符（\"）がこの行で閉じ、その後に文字が続いています（1 行目の値の引用符が閉じられていないようです）。"},
         {false}, {false}},
        {"a quote never closed", "\"1\",\"a,1,2\r\n", &layout, {"1 行目の 2 列目：引用符（\"）が閉じられていません。"}, {false}, {false}},
        {"one value more", "\"1\",\"a\",1,2,3\r\n", &layout,
         {"1 行目：値の数が 5 個です（この表は 4 個）。カンマを含む値は引用符（\"）で囲んでください。"}, {false}, {false}},
        {"one value fewer", "\"1\",\"a\",1\r\n", &layout,
         {"1 行目：値の数が 3 個です（この表は 4 個）。カンマを含む値は引用符（\"）で囲んでください。"}, {false}, {false}},
        {"an optional last column left out", "\"1\",\"a\",1\r\n", &optional, {""}, {false}, {false}},
        {"two fewer than an optional tail allows", "\"1\",\"a\"\r\n", &optional,
         {"1 行目：値の数が 2 個です（この表は 3～4 個）。カンマを含む値は引用符（\"）で囲んでください。"}, {false}, {false}},
        {"blank lines: nothing, or only empty values", "\r\n,,,\r\n\"\",,,\r\n", &layout, {"", "", ""}, {true, true, true}, {false, false, false}},
        {"the header of labels and of names", "\"コード\",\"科目名\",\"FlgA\",\"FlgB\"\r\ncode , NAME,flga,flgb\r\n", &layout,
         {"", ""}, {false, false}, {true, true}},
        {"a header with one word of its own is data", "\"コード\",\"名前\",\"FlgA\",\"FlgB\"\r\n", &layout, {""}, {false}, {false}},
        {"lines counted across CR CR LF", "\"1\",\"a\",1,2\r\r\n\"1\",\"a\",1\r\r\n", &layout,
         {"", "3 行目：値の数が 3 個です（この表は 4 個）。カンマを含む値は引用符（\"）で囲んでください。"}, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList faults;
        QList<bool> blank, header;
        CsvTokenizer t(c.text);
        for (CsvRecord r; t.next(r);) {
            // CsvRecordFault tests false when the record has no fault.
            const CsvRecordFault f = csvRecordFault(r, *c.layout);
            faults << (f ? csvRecordFaultText(f) : QString());
            blank << isBlankCsvRecord(r);
            header << isCsvLayoutHeader(r, *c.layout);
        }
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(blank, c.blank);
        EXPECT_EQ(header, c.header);
    }
}

// Values beyond the tokenizer's limit are counted, so that the record rule refuses the line.
TEST(Csv, ValuesBeyondTheLimitAreCounted) {
    // values stops at 1001 entries, while valueCount keeps counting to 1005, which the record rule
    // compares with the layout.
    QStringList many;
    for (int i = 0; i < 1005; ++i) many << QString::number(i);
    const QString text = many.join(',');
    CsvTokenizer t(text);
    CsvRecord r;
    ASSERT_TRUE(t.next(r));
    EXPECT_EQ(r.values.size(), 1001);
    EXPECT_EQ(r.valueCount, 1005);
}
