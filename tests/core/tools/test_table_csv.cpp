/*
 * Tests the CSV export and import between database tables and CP932 or UTF-8 files, and
 * table-to-table copying. Each test builds a fresh database in a temporary directory through Db.
 * It fills tables defined by kamokuDef or by ad hoc TableDefs, then calls TableToCsv, QueryToCsv,
 * CsvToTable or CopyTableData. It compares the stored rows through all, which orders by rowid, so
 * insertion order is compared as well as values. ScopedScript records the prompts, so a test can
 * check which messages appeared and can script answers to questions. As the assertions show, key
 * mode 0 replaces a table's contents, while key mode 1 updates rows that match on the key and
 * appends the rest.
 */
#include "core/tools/TableCsv.h"
#include "core/tools/ui/CsvAsk.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace pel::core;
using namespace pel::db;

namespace {

// Builds an eight-field table keyed on code that covers each kind of field the CSV code formats
// differently: text, date, money, integer, float and boolean. The round-trip rows below fill the
// fields in this order.
TableDef kamokuDef(const QString& name) {
    TableDef d;
    d.name = name;
    d.fields = {VarChar("code", 10), VarChar("科目名", 40), DateF("日付"), Money("金額"),
                Int("件数"), Flt("比"), Bool("可"), VarChar("注記", 100)};
    d.key = {"code"};
    return d;
}

// Owns a temporary directory and a database opened on its data subdirectory. tmp is declared
// before db, so it is built first and destroyed last, and it exists whenever db is open.
struct Db {
    peltest::TempDir tmp;
    Database db;
    Db() { db.open(tmp.sub("data", true)); }
    QString file(const QString& n) const { return tmp.sub(n); }
};

// Quotes the table name with quoteIdent before putting it into the SQL text. Ordering by rowid
// means that two tables compare equal only if they hold the same rows in the same insertion order.
QList<QVariantList> all(Database& db, const QString& table) {
    return db.rows("SELECT * FROM " + Database::quoteIdent(table) + " ORDER BY rowid");
}

using peltest::writeBytes;

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expectation instead of throwing.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A null QVariant, used in expected rows and in parameters wherever a column should hold SQL NULL.
const QVariant N;  // NULL

}  // namespace

// Every value of a table with Japanese text, quotes, commas, line breaks, empty text, NULL,
// dates and money comes back unchanged through TableToCsv and CsvToTable.
TEST(TableCsv, RoundTripKeepsEveryValue) {
    Db d;
    d.db.createTable(kamokuDef("src"));
    // dst has the same layout as src, so the rows read back into dst can be compared with src
    // directly.
    d.db.createTable(kamokuDef("dst"));
    // The rows cover full-width spaces, half-width kana, embedded quotes and commas, CR LF inside
    // a value, empty text beside NULL, negative and tiny numbers, and zero.
    const QList<QVariantList> rows = {
        {"1000", QStringLiteral("学校法人　現金"), QDate(2024, 4, 1), 1234567.5, 12, 0.25, true,
         QStringLiteral("彼は\"はい\"と言った, そして")},
        {"1001", QStringLiteral("ｶﾅ①～"), QDate(2025, 3, 31), -0.0001, -3, 1e-7, false,
         QStringLiteral("一行目\r\n二行目")},
        {"1002", QString(""), N, N, N, N, N, N},
        {"1003", QStringLiteral("\""), QDate(1999, 12, 31), 0.0, 0, 0.0, false, QStringLiteral(",")},
    };
    // Dates are stored as ISO text and booleans as 1 or 0; the NULLs of row 1002 pass through
    // unchanged.
    for (const auto& r : rows)
        d.db.exec("INSERT INTO src VALUES(?,?,?,?,?,?,?,?)",
                  Params({r[0], r[1], r[2].isNull() ? N : QVariant(r[2].toDate().toString(Qt::ISODate)),
                          r[3], r[4], r[5], r[6].isNull() ? N : QVariant(r[6].toBool() ? 1 : 0), r[7]}));
    // Records every prompt; the export is expected to show none.
    pel::ui::ScopedScript script;
    // The two labels replace the names of the first two fields in the header; the other six fields
    // keep their own names, as the expected header shows.
    CsvWriteResult w = TableToCsv(d.db, "src", d.file("k.csv"),
                                  {QStringLiteral("コード"), QStringLiteral("科目")});
    ASSERT_TRUE(w.written);
    EXPECT_EQ(w.rows, 4);
    EXPECT_TRUE(script->texts().isEmpty());

    // The layout: labels in quotes, numbers bare, text and dates quoted, CP932, CR LF.
    const QString text = pel::text::fromCp932(readBytes(d.file("k.csv")));
    // Row 1001 holds CR LF inside its quoted note, so this split cuts that row into two pieces;
    // that is why row 1002 sits at index 4 rather than 3.
    QStringList lines = text.split("\r\n");
    EXPECT_EQ(lines[0], QStringLiteral("\"コード\",\"科目\",\"日付\",\"金額\",\"件数\",\"比\",\"可\",\"注記\""));
    // The boolean is written as a quoted True, the date with slashes, and each embedded quote is
    // doubled.
    EXPECT_EQ(lines[1], QStringLiteral("\"1000\",\"学校法人　現金\",\"2024/04/01\",1234567.5,12,0.25,\"True\","
                                       "\"彼は\"\"はい\"\"と言った, そして\""));
    // Empty text is written as two quotes, while NULL is written as nothing between the commas,
    // which lets the reader tell them apart again.
    EXPECT_EQ(lines[4], QStringLiteral("\"1002\",\"\",,,,,,"));

    // Read with the same labels: line 1 is the header.
    CsvReadOptions withLabels;
    withLabels.labels = {QStringLiteral("コード"), QStringLiteral("科目")};
    // Passing the same labels lets the reader take the first line as a header. lines counts data
    // rows only, so it is 4 even though the file holds an extra line break inside a value.
    CsvReadResult r = CsvToTable(d.file("k.csv"), d.db, "dst", 0, withLabels);
    EXPECT_TRUE(r.header);
    EXPECT_EQ(r.lines, 4);
    EXPECT_EQ(r.appended, 4);
    // Comparing whole rows also checks the types, e.g. 1234567.5 stays a number and the empty
    // string stays distinct from NULL.
    EXPECT_EQ(all(d.db, "dst"), all(d.db, "src"));
}

TEST(TableCsv, Utf8FileWithBomReadsLikeCp932) {
    Db d;
    d.db.createTable(kamokuDef("a"));
    d.db.createTable(kamokuDef("b"));
    // The header names four of the eight fields, and each data row has eight values. The first row
    // has a quoted number with thousands separators; the second has unquoted text, a lone quote
    // inside a value and an ISO date.
    const QString text = QStringLiteral(
        "\"code\",\"科目名\",\"日付\",\"金額\"\r\n\"2000\",\"預金, 普通\",\"2024/05/01\",\"1,234,567\",,,,\r\n"
        "2001,あ\"い,2024-05-02,-5,,,,\r\n");
    // The UTF-8 file starts with a byte order mark, and the other file holds the same text in
    // CP932; both must load identically.
    writeBytes(d.file("u.csv"), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    writeBytes(d.file("s.csv"), pel::text::toCp932(text));
    CsvToTable(d.file("u.csv"), d.db, "a", 0);
    CsvToTable(d.file("s.csv"), d.db, "b", 0);
    EXPECT_EQ(all(d.db, "a"), all(d.db, "b"));
    // The quoted 1,234,567 is stored as the number 1234567.0, the slash date as ISO text, and the
    // trailing empty values as NULL.
    EXPECT_EQ(all(d.db, "a").value(0),
              QVariantList({"2000", QStringLiteral("預金, 普通"), "2024-05-01", 1234567.0, N, N, N, N}));
    EXPECT_EQ(all(d.db, "a").value(1).mid(0, 4),
              QVariantList({"2001", QStringLiteral("あ\"い"), "2024-05-02", -5.0}));
}

TEST(TableCsv, KeyModes) {
    Db d;
    pel::ui::ScopedScript script;
    d.db.createTable(kamokuDef("k"));
    // Two rows with only code, name and count set; every other column is NULL.
    d.db.exec("INSERT INTO k(code, \"科目名\", \"件数\") VALUES('1','一',1),('2','二',2)");
    const auto before = all(d.db, "k");

    // A file holding only a header line; in key mode 1 it leaves the table exactly as it was.
    writeBytes(d.file("h.csv"), "\"code\"\r\n");
    CsvToTable(d.file("h.csv"), d.db, "k", 1);
    EXPECT_EQ(all(d.db, "k"), before);

    // Key mode 1: row 2 updated, row 3 appended.
    writeBytes(d.file("u.csv"), pel::text::toCp932(QStringLiteral("\"code\"\r\n\"2\",\"弐\",,,2,,,\r\n\"3\",\"三\",,9,,,,\r\n")));
    CsvReadResult r = CsvToTable(d.file("u.csv"), d.db, "k", 1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.appended, 1);
    auto rows = all(d.db, "k");
    ASSERT_EQ(rows.size(), 3);
    // In row 2, the fields the file leaves empty are stored as NULL, and the count comes from the
    // file's value of 2.
    EXPECT_EQ(rows[1].mid(0, 5), QVariantList({"2", QStringLiteral("弐"), N, N, 2}));
    // Amounts come back as doubles (9.0), and the count left empty in the file is NULL.
    EXPECT_EQ(rows[2].mid(0, 5), QVariantList({"3", QStringLiteral("三"), N, 9.0, N}));

    // A filtered table takes updates only.
    writeBytes(d.file("f.csv"), "\"code\"\r\n\"1\",\"x\",,,,,,\r\n\"9\",\"y\",,,,,,\r\n");
    // With appendNotFound off, a code not in the table is counted as skipped instead of appended,
    // so code 9 is skipped and only code 1 is updated.
    CsvReadOptions noAppend;
    noAppend.appendNotFound = false;
    r = CsvToTable(d.file("f.csv"), d.db, "k", 1, noAppend);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(all(d.db, "k").size(), 3);

    // Key mode 0: emptied first, but a header-only file changes nothing and says so; a blank line
    // between data lines is no row, and is said.
    script->clear();
    // In key mode 0 the table would be emptied first, yet a header-only file leaves all three
    // rows. The message comes back in the result for the caller to show rather than as a prompt.
    const CsvReadResult h = CsvToTable(d.file("h.csv"), d.db, "k", 0);
    EXPECT_TRUE(h.noData);
    EXPECT_EQ(all(d.db, "k").size(), 3);
    EXPECT_EQ(h.messages, pel::ui::Messages({{QStringLiteral("取り込むデータがありません。")}}));
    EXPECT_TRUE(script->texts().isEmpty());  // the screen shows it
    // The third line of the file is empty. It is skipped and reported by its line number, and key
    // mode 0 leaves just the two rows from the file.
    writeBytes(d.file("b.csv"), "\"code\"\r\n\"1\",,,,,,,\r\n\r\n\"2\",,,,,,,\r\n");
    const CsvReadResult b = CsvToTable(d.file("b.csv"), d.db, "k", 0);
    EXPECT_EQ(all(d.db, "k").size(), 2);
    EXPECT_EQ(b.messages, pel::ui::Messages({{QStringLiteral("3 行目の空白行は読み飛ばしました。")}}));

    // A missing file changes nothing.
    EXPECT_FALSE(CsvToTable(d.file("none.csv"), d.db, "k", 0).fileFound);
    EXPECT_EQ(all(d.db, "k").size(), 2);
}

TEST(TableCsv, AutoIncrementFirstFieldIsNumberedAnew) {
    Db d;
    TableDef t;
    t.name = "cw";
    t.fields = {AutoInc("ID"), VarChar("name", 20)};
    t.key = {"ID"};
    d.db.createTable(t);
    // The file supplies 50 and 60 for the auto-increment ID; the stored IDs are expected not to
    // keep them, so the first row's ID is not 50.
    writeBytes(d.file("a.csv"), "\"ID\",\"name\"\r\n50,\"a\"\r\n60,\"b\"\r\n");
    CsvReadOptions o;
    QList<QPair<int, int>> steps;
    // progress is called once before the first row and once after each row, always with the total
    // of data rows: (0,2), (1,2), (2,2) for two rows.
    o.progress = [&](int done, int total) { steps.append({done, total}); };
    CsvToTable(d.file("a.csv"), d.db, "cw", 0, o);
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    auto rows = all(d.db, "cw");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0][0].toLongLong(), 50);
    EXPECT_EQ(rows[1][1], "b");
}

TEST(TableCsv, BadValueLeavesTheTableAsItWasAndNamesTheLine) {
    Db d;
    d.db.createTable(kamokuDef("k"));
    // This row must survive, even though key mode 0 empties the table before importing.
    d.db.exec("INSERT INTO k(code) VALUES('keep')");
    // The first data row is valid and the second has a bad date. Neither row may be kept, and the
    // error must name the third CSV line and the date field.
    writeBytes(d.file("bad.csv"), "\"code\"\r\n\"1\",\"a\",\"2024/01/01\",,,,,\r\n\"2\",\"b\",\"not a date\",,,,,\r\n");
    try {
        CsvToTable(d.file("bad.csv"), d.db, "k", 0);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("3 行目の 日付"))) << e.message().toStdString();
    }
    EXPECT_EQ(all(d.db, "k").size(), 1);
    EXPECT_EQ(all(d.db, "k")[0][0], "keep");
}

TEST(TableCsv, OverwriteQuestionAndCp932Report) {
    Db d;
    d.db.createTable(kamokuDef("k"));
    d.db.exec("INSERT INTO k(code, \"科目名\") VALUES('1','Café'),('2','ok'),('3','𠮷野')");
    writeBytes(d.file("o.csv"), "old");
    pel::ui::ScopedScript script;
    // As the screens write: the question first when the file exists.
    auto write = [&] {
        // The lambda gets its overwrite flag from writeCsvAsking; as the assertions show,
        // writeCsvAsking first asks whether to overwrite the existing file.
        return writeCsvAsking([&](bool overwrite) { return TableToCsv(d.db, "k", d.file("o.csv"), {}, overwrite); },
                              nullptr);
    };
    // Called directly without permission, TableToCsv only reports that the file exists; it neither
    // writes the file nor prompts.
    EXPECT_TRUE(TableToCsv(d.db, "k", d.file("o.csv")).exists);
    EXPECT_TRUE(script->texts().isEmpty());
    // Answering No leaves the old bytes untouched and the result unwritten. The question is asked
    // with Yes, No and Cancel buttons.
    script->answer(pel::ui::Answer::No);
    EXPECT_FALSE(write().written);
    EXPECT_EQ(readBytes(d.file("o.csv")), "old");
    EXPECT_EQ(script->lastText(), QStringLiteral("同名のファイルがあります。上書をしてもよいですか？"));
    EXPECT_EQ(script->shown.last().buttons, pel::ui::Buttons::YesNoCancel);

    script->clear();
    script->answer(pel::ui::Answer::Yes);
    // After Yes, the file is written and the unencodable characters are listed by CSV line, each
    // with the characters that were replaced.
    CsvWriteResult w = write();
    ASSERT_TRUE(w.written);
    ASSERT_EQ(w.lossy.size(), 2);
    EXPECT_EQ(w.lossy[0].line, 2);
    EXPECT_EQ(w.lossy[1].line, 4);
    EXPECT_EQ(script->lastText(),
              QStringLiteral("次の行にはシフトJISで表せない文字があるため、その文字を「?」にして書き出しました。\n"
                             "　2 行目：é\n　4 行目：𠮷"));

    // Read: stored as they are, and reported.
    script->clear();
    writeBytes(d.file("in.csv"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("\"code\"\r\n\"9\",\"𠮷\",,,,,,\r\n").toUtf8());
    CsvReadResult r = toldCsv(CsvToTable(d.file("in.csv"), d.db, "k", 1), nullptr);
    ASSERT_EQ(r.unencodable.size(), 1);
    EXPECT_EQ(r.unencodable[0].line, 2);
    EXPECT_EQ(d.db.scalar("SELECT \"科目名\" FROM k WHERE code='9'").toString(), QStringLiteral("𠮷"));
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("2 行目：𠮷")));
}

// The export's warning says what each character became: "?" for most, but − and 〜 take the
// CP932 characters －/～, which the file then holds, and the warning says so.
TEST(TableCsv, TheExportWarningSaysWhatEachCharacterBecame) {
    struct Case {
        const char* name;
        QList<pel::text::CsvLossyLine> lines;
        QString text;
    } const cases[] = {
        {"every character a question mark", {{2, QStringLiteral("é")}, {4, QStringLiteral("𠮷")}},
         QStringLiteral("次の行にはシフトJISで表せない文字があるため、その文字を「?」にして書き出しました。\n"
                        "　2 行目：é\n　4 行目：𠮷")},
        {"the minus sign and the wave dash", {{3, QStringLiteral("−〜")}},
         QStringLiteral("次の行にはシフトJISで表せない文字があるため、その文字を「→」の右の文字にして書き出しました。\n"
                        "　3 行目：−→－、〜→～")},
        {"both kinds", {{2, QStringLiteral("𠮷−")}, {5, QStringLiteral("é")}},
         QStringLiteral("次の行にはシフトJISで表せない文字があるため、その文字を「→」の右の文字にして書き出しました。\n"
                        "　2 行目：𠮷→?、−→－\n　5 行目：é→?")},
    };
    // With true, cp932ReportText gives the export's wording. When any character becomes something
    // other than ?, the heading changes and every character is listed with its replacement, even
    // those that became ?.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932ReportText(c.lines, true), c.text);
    }
    // What the file holds is what the warning says.
    EXPECT_EQ(pel::text::toCp932(QStringLiteral("−〜")), pel::text::toCp932(QStringLiteral("－～")));
}

TEST(TableCsv, QueryToCsvWritesComputedNumbersBare) {
    Db d;
    d.db.createTable(kamokuDef("k"));
    // Row 2 has a NULL date and a fractional amount.
    d.db.exec("INSERT INTO k(code, \"金額\", \"日付\") VALUES('1', 10, '2024-04-01'),('2', 20.5, NULL)");
    pel::ui::ScopedScript script;
    writeBytes(d.file("q.csv"), "old");
    // The query mixes stored columns, a computed column w and a literal t. The expected file has
    // computed numbers bare (20.5 times 2 written as 41) and literal text quoted. The one label
    // renames only the first column, and the existing file is replaced without any prompt.
    ASSERT_TRUE(QueryToCsv(d.db, "SELECT code, \"日付\", \"金額\", \"金額\"*2 AS w, 'x' AS t FROM k ORDER BY code",
                           {}, d.file("q.csv"), {QStringLiteral("コード")})
                    .written);
    EXPECT_TRUE(script->texts().isEmpty());
    EXPECT_EQ(readBytes(d.file("q.csv")),
              pel::text::toCp932(QStringLiteral("\"コード\",\"日付\",\"金額\",\"w\",\"t\"\r\n"
                                                "\"1\",\"2024/04/01\",10,20,\"x\"\r\n"
                                                "\"2\",,20.5,41,\"x\"\r\n")));
}

TEST(CopyTableData, KeyModes) {
    Db d;
    Database other;
    // A second database in its own subdirectory of the same temporary tree.
    other.open(d.tmp.sub("other", true));
    d.db.createTable(kamokuDef("k"));
    d.db.exec("INSERT INTO k(code, \"科目名\", \"金額\") VALUES('1','一',1),('2','二',2),('3','三',3)");

    // A missing target is created with the source's layout; several rows stay several rows.
    EXPECT_EQ(CopyTableData(d.db, "k", other, "k2", 0), 3);
    EXPECT_EQ(other.tableDef("k2").key, QStringList({"code"}));
    EXPECT_EQ(all(other, "k2"), all(d.db, "k"));

    // Key mode 0 onto a one-row table overwrites that row.
    TableDef head;
    head.name = "Head";
    head.fields = {VarChar("法人名", 100), Int("PM1")};
    d.db.createTable(head);
    other.createTable(head);
    d.db.exec("INSERT INTO Head VALUES('新', 1)");
    other.exec("INSERT INTO Head VALUES('旧', 0)");
    CopyTableData(d.db, "Head", other, "Head", 0);
    EXPECT_EQ(all(other, "Head"), QList<QVariantList>({{QStringLiteral("新"), 1}}));

    // Key mode 1: rows with the same code are updated, others appended.
    other.exec("DELETE FROM k2 WHERE code='3'");
    other.exec("UPDATE k2 SET \"科目名\"='古' WHERE code='1'");
    CopyTableData(d.db, "k", other, "k2", 1);
    EXPECT_EQ(other.rows("SELECT code, \"科目名\" FROM k2 ORDER BY code"),
              QList<QVariantList>({{"1", QStringLiteral("一")}, {"2", QStringLiteral("二")},
                                   {"3", QStringLiteral("三")}}));
}

// Line 1 is read as data unless it holds the fields' names: a chart, a department list or a
// payroll file whose header was taken off keeps its first row; a line 1 of other words, or partly
// labels and partly values, is data and is refused naming line 1, with the table as it was.
TEST(TableCsv, FirstLineIsDataUnlessItHoldsLabels) {
    // Three layouts: a text key with a small integer flag, an integer key, and a two-field text
    // key with only text fields.
    auto chart = [] {
        TableDef t;
        t.name = "chart";
        t.fields = {VarChar("code", 5), VarChar("科目名", 40), Small("FlgA")};
        t.key = {"code"};
        return t;
    };
    auto dept = [] {
        TableDef t;
        t.name = "dept";
        t.fields = {Int("code"), VarChar("Bumonmei", 40), Int("F1")};
        t.key = {"code"};
        return t;
    };
    auto sub = [] {
        TableDef t;
        t.name = "sub";
        t.fields = {VarChar("kamoku_CD", 5), VarChar("hojo_CD", 3), VarChar("補助科目名", 20)};
        t.key = {"kamoku_CD", "hojo_CD"};
        return t;
    };
    struct Case {
        const char* name;
        std::function<TableDef()> def;
        int keyMode;
        QString text;
        QList<QVariantList> rows;  // the table afterwards (before: every table holds one row, see below)
        bool header;
        QString refusal;  // the start of the error, when refused
    };
    // FullWidthFlags: the full-width digit cannot be read into the numeric FlgA field, and the
    // line is not labels either, so it is refused naming FlgA. UnquotedNumbersAlone: a single
    // value per line against three fields is refused by count instead of being taken for a header.
    const QList<Case> cases = {
        {"ChartWithoutHeader", chart, 0, QStringLiteral("\"0\",\"資産グループ0計\",1\r\n\"10000\",\"現金\",2\r\n"),
         {{"0", QStringLiteral("資産グループ0計"), 1}, {"10000", QStringLiteral("現金"), 2}}, false, {}},
        {"ChartWithItsFieldNames", chart, 0, QStringLiteral("\"code\",\"科目名\",\"FlgA\"\r\n\"10000\",\"現金\",2\r\n"),
         {{"10000", QStringLiteral("現金"), 2}}, true, {}},
        {"ChartWithOwnCaptionsIsData", chart, 0, QStringLiteral("\"コード\",\"名称\",\"区分\"\r\n\"10000\",\"現金\",2\r\n"), {}, false,
         QStringLiteral("1 行目の code")},
        {"ChartWithFullWidthFlagsOnLine1", chart, 0, QStringLiteral("\"10000\",\"資産グループ0計\",３\r\n\"10100\",\"現金\",2\r\n"), {}, false,
         QStringLiteral("1 行目の FlgA")},
        {"DepartmentsWithoutHeaderKeyed", dept, 1, QStringLiteral("0,\"法人\",1\r\n1,\"本部\",\r\n"),
         {{0, QStringLiteral("法人"), 1}, {1, QStringLiteral("本部"), N}}, false, {}},
        {"DepartmentsUnquotedNumbersAlone", dept, 0, QStringLiteral("0\r\n7\r\n"), {}, false,
         QStringLiteral("1 行目：値の数が 1 個です（この表は 3 個）。")},
        {"TextTableWithoutHeader", sub, 0, QStringLiteral("\"1000\",\"001\",\"普通\"\r\n"),
         {{"1000", "001", QStringLiteral("普通")}}, false, {}},
        {"TextTableWithFieldNames", sub, 0, QStringLiteral("\"kamoku_CD\",\"hojo_CD\",\"補助科目名\"\r\n\"1000\",\"001\",\"普通\"\r\n"),
         {{"1000", "001", QStringLiteral("普通")}}, true, {}},
        {"PartlyLabelsIsRefused", dept, 0, QStringLiteral("\"部門\",\"法人\",1\r\n1,\"本部\",\r\n"), {}, false,
         QStringLiteral("1 行目の code")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db d;
        const TableDef def = c.def();
        d.db.createTable(def);
        // One row before, so that key mode 1 has one to update and key mode 0 one to replace.
        d.db.exec("INSERT INTO " + def.name + " VALUES(?,?,?)",
                  Params({def.fields[0].isText() ? QVariant("0") : QVariant(0), "old", def.fields[2].isText() ? QVariant("x") : QVariant(9)}));
        const auto before = all(d.db, def.name);
        writeBytes(d.file("f.csv"), pel::text::toCp932(c.text));
        // A refused file must leave the seeded row exactly as it was, whatever the key mode.
        if (!c.refusal.isEmpty()) {
            try {
                CsvToTable(d.file("f.csv"), d.db, def.name, c.keyMode);
                ADD_FAILURE() << "not refused";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().startsWith(c.refusal)) << e.message().toStdString();
            }
            EXPECT_EQ(all(d.db, def.name), before);
            continue;
        }
        const CsvReadResult r = CsvToTable(d.file("f.csv"), d.db, def.name, c.keyMode);
        EXPECT_EQ(r.header, c.header);
        // lines counts data lines only. Key mode 0 drops the seed row, while the keyed departments
        // case updates code 0 in place and appends code 1 with a NULL flag.
        EXPECT_EQ(r.lines, c.rows.size());
        EXPECT_EQ(all(d.db, def.name), c.rows);
    }
}
