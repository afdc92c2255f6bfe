// CSV import of files that are empty, damaged or wrong: nothing is imported, the table keeps its
// rows, and the message leads the user to the physical line of the file.
#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

#include <QFile>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pel::core;
using namespace pel::db;

namespace {

TableDef kamokuDef() {
    TableDef d;
    d.name = "k";
    d.fields = {VarChar("code", 10), VarChar("科目名", 40), DateF("日付"), Money("金額"), Int("件数")};
    d.key = {"code"};
    return d;
}

struct CsvCase {
    const char* name;
    QByteArray bytes;
    int keyMode;
    QString error;  // the exact message of the refusal; empty: nothing to import
};

// The header the export writes: the fields' names.
const QByteArray kHead = pel::text::toCp932(QStringLiteral("\"code\",\"科目名\",\"日付\",\"金額\",\"件数\"\r\n"));

QList<CsvCase> cases(const QString& file) {
    const QString unreadable = QStringLiteral("ファイルを読めません。\n%1\n").arg(file);
    return {
        {"EmptyFile", "", 0, {}},
        {"HeaderOnly", kHead, 0, {}},
        {"ByteOrderMarkOnly", "\xEF\xBB\xBF", 0, {}},
        {"HeaderAndBlankLines", kHead + "\r\n\r\n", 0, {}},
        {"DuplicateKeyNamesTheLineAndTheKey", kHead + "\"10\",\"a\",,,\r\n\"11\",\"b\",,,\r\n\"10\",\"c\",,,\r\n", 0,
         QStringLiteral("4 行目：キーが重複しています（code=10）。")},
        {"QuotedLineBreakCountsAsALine",
         kHead + pel::text::toCp932(QStringLiteral("\"10\",\"一行目\r\n二行目\",\"2024/04/01\",,\r\n"
                                                   "\"11\",\"b\",\"2024/13/45\",,\r\n")), 0,
         QStringLiteral("4 行目の 日付：'2024/13/45' は日付として無効です（日付）。")},
        {"LongBadValueIsCutInTheMessage", kHead + "\"10\",\"a\",,\"" + QByteArray(1 << 18, '9') + "x\",\r\n", 0,
         QStringLiteral("2 行目の 金額：'%1…' は数値として無効です（金額）。").arg(QString(30, '9'))},
        {"BytesThatAreNotShiftJis", kHead + "\"10\",\"a\"\r\n\"11\",\"b\x81\"\r\n", 0,
         unreadable + QStringLiteral("3 行目にシフトJISとして読めないバイトがあります。")},
        {"BadUtf8AfterItsMark", "\xEF\xBB\xBF" + QStringLiteral("\"code\",\"科目名\",\"日付\",\"金額\",\"件数\"\r\n").toUtf8() + "\"10\",\"a\xC3\",,,\r\n", 0,
         unreadable + QStringLiteral("2 行目に文字コードとして読めないバイトがあります。")},
        {"NulByte", kHead + "\"10\",\"a\"\r\n\"11\",\"b" + QByteArray(1, '\0') + "c\"\r\n", 1,
         unreadable + QStringLiteral("3 行目にNUL文字があります。")},
        {"MoneyTooLarge", kHead + "\"10\",\"a\",,1e15,\r\n", 0,
         QStringLiteral("2 行目の 金額：'1e15' は金額として範囲外です（金額）。")},
        {"MoneyFarTooLarge", kHead + "\"10\",\"a\",,1e20,\r\n", 0,
         QStringLiteral("2 行目の 金額：'1e20' は金額として範囲外です（金額）。")},
        {"MoneyFarTooSmall", kHead + "\"10\",\"a\",,-1e19,\r\n", 0,
         QStringLiteral("2 行目の 金額：'-1e19' は金額として範囲外です（金額）。")},
        // The top whole yen with a fraction passes 64 bits from .5808 on: refused, never stored
        // with the other sign.
        {"MoneyAFractionBeyondWithin64Bits", kHead + "\"10\",\"a\",,922337203685477.5807,\r\n", 0,
         QStringLiteral("2 行目の 金額：'922337203685477.5807' は金額として範囲外です（金額）。")},
        {"MoneyAFractionBeyondPast64Bits", kHead + "\"10\",\"a\",,922337203685477.5808,\r\n", 0,
         QStringLiteral("2 行目の 金額：'922337203685477.5808' は金額として範囲外です（金額）。")},
        {"MoneyTheLargestFractionBeyondNegative", kHead + "\"10\",\"a\",,-922337203685477.9999,\r\n", 0,
         QStringLiteral("2 行目の 金額：'-922337203685477.9999' は金額として範囲外です（金額）。")},
        {"MoneyATenThousandthBeyond", kHead + "\"10\",\"a\",,922337203685477.0001,\r\n", 0,
         QStringLiteral("2 行目の 金額：'922337203685477.0001' は金額として範囲外です（金額）。")},
        // The end-of-file mark some programs write is no line of data.
        {"HeaderAndCtrlZ", kHead + "\x1A", 0, {}},
        // Stored cut it would be another text than the file's.
        {"TextLongerThanItsField", kHead + pel::text::toCp932(QStringLiteral("\"10\",\"%1\",,,\r\n").arg(QString(21, QChar(u'あ')))), 0,
         QStringLiteral("2 行目の 科目名：「%1」は40バイトを超えています。").arg(QString(21, QChar(u'あ')))},
        {"AQuoteNeverClosed", kHead + "\"10\",\"a\",,,\r\n\"11\",\"b\r\n12,c\r\n", 0,
         QStringLiteral("3 行目の 2 列目：引用符（\"）が閉じられていません。")},
        {"TextAfterAClosingQuote", kHead + "\"10\",\"a\",,\"2500\"5,\r\n", 0,
         QStringLiteral("2 行目の 4 列目：引用符（\"）で囲んだ値の後に文字があります。")},
        {"OneValueMore", kHead + "\"10\",\"a\",,1,234.5,1\r\n", 0,
         QStringLiteral("2 行目：値の数が 6 個です（この表は 5 個）。カンマを含む値は引用符（\"）で囲んでください。")},
        {"OneValueFewer", kHead + "\"10\",\"a\",,1\r\n", 0,
         QStringLiteral("2 行目：値の数が 4 個です（この表は 5 個）。カンマを含む値は引用符（\"）で囲んでください。")},
        {"Line1OfOtherLabelsIsData", "\"code\",\"name\",\"date\",\"amount\",\"count\"\r\n\"10\",\"a\",,,\r\n", 0,
         QStringLiteral("1 行目の 日付：'date' は日付として無効です（日付）。")},
        {"Line1WithFullWidthDigits", pel::text::toCp932(QStringLiteral("\"10\",\"a\",,,３\r\n")), 0,
         QStringLiteral("1 行目の 件数：'３' は整数値として無効です（件数）。")},
        {"MoneyNotANumber", kHead + "\"10\",\"a\",,NaN,\r\n", 0,
         QStringLiteral("2 行目の 金額：'NaN' は数値として無効です（金額）。")},
        {"MoneyInfinite", kHead + "\"10\",\"a\",,inf,\r\n", 0,
         QStringLiteral("2 行目の 金額：'inf' は数値として無効です（金額）。")},
    };
}

}  // namespace

// Each file is read into a table of six rows, through the table routine and through a dataset.
TEST(CsvImport, EmptyOrBadFilesImportNothingAndNameTheLine) {
    peltest::TempDir tmp;
    const QString file = tmp.sub("in.csv");
    for (const CsvCase& c : cases(file)) {
        for (bool viaDataset : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaDataset ? " (dataset)" : ""));
            Database db;
            db.open(tmp.sub(QString(c.name) + (viaDataset ? "d" : "t"), true));
            db.createTable(kamokuDef());
            for (int i = 1; i <= 6; ++i) db.exec("INSERT INTO k(code, \"科目名\") VALUES(?, 'x')", {QString::number(i)});
            const QList<QVariantList> before = db.rows("SELECT * FROM k ORDER BY code");
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(c.bytes);
            }
            pel::ui::ScopedScript script;
            QString error;
            CsvReadResult r;
            try {
                if (viaDataset) {
                    Dataset ds(db);
                    ds.setTableName("k");
                    r = CsvToTable(file, ds, c.keyMode);
                } else {
                    r = CsvToTable(file, db, "k", c.keyMode);
                }
            } catch (const DbError& e) {
                error = e.message();
            }
            EXPECT_EQ(error, c.error) << error.toStdString() << "\n expected: " << c.error.toStdString();
            EXPECT_EQ(db.rows("SELECT * FROM k ORDER BY code"), before);
            if (c.error.isEmpty()) {
                EXPECT_TRUE(r.noData);
                EXPECT_EQ(r.lines, 0);
                EXPECT_EQ(r.messages, pel::ui::Messages({{QStringLiteral("取り込むデータがありません。")}}));
                EXPECT_TRUE(script->texts().isEmpty());  // the screen shows it
            } else {
                EXPECT_TRUE(script->texts().isEmpty());
            }
        }
    }
}

// A file that is no regular file is refused at once (a named pipe would be waited on for ever, a
// device read without end), naming the file; the table keeps its rows.
TEST(CsvImport, SpecialFilesAreRefusedAtOnce) {
    peltest::TempDir tmp;
    const QString fifo = tmp.sub("pipe.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Held open for writing, so that a reader that waits would wait on the read, which closing
    // this end then ends: the test fails instead of hanging.
    int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    Database db;
    db.open(tmp.sub("data", true));
    db.createTable(kamokuDef());
    db.exec("INSERT INTO k(code, \"科目名\") VALUES('1', 'x')");
    const QList<QVariantList> before = db.rows("SELECT * FROM k ORDER BY code");
    const QString notAFile = QStringLiteral("通常のファイルではありません（名前付きパイプ、装置、フォルダーなど）。");
    const QString folder = QStringLiteral("ファイルではなくフォルダが指定されています。");
    for (const auto& [path, why] : {std::pair{fifo, notAFile}, std::pair{QStringLiteral("/dev/zero"), notAFile},
                                    std::pair{tmp.path(), folder}}) {
        SCOPED_TRACE(path.toStdString());
        auto read = std::async(std::launch::async, [&] {
            try {
                CsvToTable(path, db, "k", 0);
            } catch (const DbError& e) {
                return e.message();
            }
            return QStringLiteral("read");
        });
        if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "still reading";
            ::close(writer);
            writer = -1;
        }
        EXPECT_EQ(read.get(), QStringLiteral("ファイルを読めません。\n%1\n%2").arg(path, why));
        EXPECT_EQ(db.rows("SELECT * FROM k ORDER BY code"), before);
    }
    if (writer >= 0) ::close(writer);
}
