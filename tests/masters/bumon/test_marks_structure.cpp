// The two readers of an account's marks (按分比設定's ratios A00…A20 and 科目表示設定's marks
// B00…B20) over the file their own export wrote, changed by one structural fault of the shared
// table (common/CsvMutations.h): the chart afterwards equals the chart before plus exactly what
// the file says, or the file is refused naming a line with the chart's rows and bytes as they were.
// Hand cases beside them: what a marks file never does to the chart (add an account, rename one,
// take a repeated code).
#include "core/schema/Catalogue.h"
#include "masters/bumon/Ratios.h"
#include "masters/pickers/AccountMarks.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp932.h"

#include "common/CsvMutations.h"
#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>

using namespace pel;
using db::Database;

namespace {

// A temporary directory holding a data folder whose kamoku table is built from the catalogue;
// file() names marks.CSV in the same directory.
struct Year {
    peltest::TempDir tmp;
    Database aaa;
    QString folder;
    Year()
    {
        folder = tmp.sub(QStringLiteral("data"), true);
        aaa.open(folder);
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku")));
    }
    QString file() const { return tmp.sub(QStringLiteral("marks.CSV")); }
};

// A chart of eight accounts, names with quotes and commas, marks and ratios set and NULL.
void fillChart(Database& aaa, unsigned seed)
{
    // The same seed always gives the same chart, so a failing seed can be run again.
    std::mt19937 rng(seed);
    const char* names[] = {"現金", "消耗品費", "He said \"yes\"", "旅費, 交通費", "授業料"};
    db::Transaction tx(aaa);
    aaa.exec(QStringLiteral("DELETE FROM kamoku"));
    // Codes run 41000 to 41700 in steps of 100; FlgA 0 and FlgB 2 are the same for every account.
    for (int i = 0; i < 8; ++i) {
        QStringList cols{QStringLiteral("code"), QStringLiteral("科目名"), QStringLiteral("FlgA"), QStringLiteral("FlgB")};
        db::Params p;
        p.add(QString::number(41000 + 100 * i));
        p.add(QString::fromUtf8(names[std::uniform_int_distribution<int>(0, 4)(rng)]));
        p.add(0);
        p.add(2);
        for (int k = 0; k <= 20; ++k) {
            // A draw of -1 stores NULL: a ratio is 0–600 or NULL, a mark 0, 1 or NULL.
            const int a = std::uniform_int_distribution<int>(-1, 600)(rng);
            const int b = std::uniform_int_distribution<int>(-1, 1)(rng);
            cols << QStringLiteral("A%1").arg(k, 2, 10, QLatin1Char('0')) << QStringLiteral("B%1").arg(k, 2, 10, QLatin1Char('0'));
            p.add(a < 0 ? QVariant() : QVariant(a));
            p.add(b < 0 ? QVariant() : QVariant(b));
        }
        // One ? per column, 4 fixed plus 42 for A00–A20 and B00–B20, 46 in all.
        aaa.exec(QStringLiteral("INSERT INTO kamoku (%1) VALUES (%2)")
                     .arg(cols.join(QLatin1Char(',')), QStringLiteral("?,").repeated(int(cols.size()) - 1) + QStringLiteral("?")),
                 p);
    }
    tx.commit();
}

QStringList chartRows(Database& aaa)
{
    QStringList out;
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT * FROM kamoku ORDER BY code"))) {
        QStringList cells;
        // NULL is written as the word NULL, so it is not confused with an empty string.
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QByteArray folderBytes(const QString& folder)
{
    QByteArray all;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (!f.endsWith(QLatin1String("-shm"))) all += f.toUtf8() + '\0' + peltest::bytesOf(QDir(folder).filePath(f));
    return all;
}

// Reader 0 the ratios of 按分比設定, reader 1 the marks of 科目表示設定.
void writeMarks(Database& aaa, int reader, const QString& file)
{
    QString error;
    ui::Messages shown;
    // The ratios writer also takes a ui::Messages; the marks writer does not.
    const bool written = reader == 0 ? masters::writeMarksCsv(aaa, file, shown, &error) : masters::writeMarksCsv(aaa, file, &error);
    ASSERT_TRUE(written) << error.toStdString();
}

// The refusal of a read, none when it read the file.
std::optional<QString> readMarks(Database& aaa, int reader, const QString& file)
{
    // A refusal comes back as a thrown DbError; a read that throws nothing counts as accepted.
    try {
        ui::Messages shown;
        if (reader == 0) masters::readMarksCsv(aaa, file, shown);
        else masters::readMarksCsv(aaa, file);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return std::nullopt;
}

}  // namespace

TEST(MarksCsvStructure, StructuralFaultsAreReadExactlyOrRefusedNamingALine)
{
    Year y;
    for (unsigned seed : peltest::csvMutationSeeds("PEL_CSV_STRUCTURE_SEEDS", 4)) {
        for (int reader = 0; reader < 2; ++reader) {
            fillChart(y.aaa, seed);
            // The chart is kept before export so each run can restore it exactly.
            const QList<QVariantList> chart = y.aaa.rows(QStringLiteral("SELECT * FROM kamoku ORDER BY code"));
            writeMarks(y.aaa, reader, y.file());
            const peltest::CsvShape shape = peltest::csvShapeOf(peltest::bytesOf(y.file()));
            // run first restores the chart in one transaction; given bytes, it writes them as the
            // file, reads it and records the refusal and whether the data folder's bytes stayed
            // the same; without bytes it records only the restored chart.
            auto run = [&](const std::optional<QByteArray>& bytes) {
                {
                    db::Transaction tx(y.aaa);
                    y.aaa.exec(QStringLiteral("DELETE FROM kamoku"));
                    // Every row has as many columns as the first one.
                    const int n = int(chart[0].size());
                    for (const QVariantList& r : chart)
                        y.aaa.exec(QStringLiteral("INSERT INTO kamoku VALUES (%1)").arg(QStringLiteral("?,").repeated(n - 1) + QStringLiteral("?")),
                                   db::Params(r));
                    tx.commit();
                }
                peltest::CsvRun out;
                if (bytes) {
                    peltest::writeBytes(y.file(), *bytes);
                    const QByteArray before = folderBytes(y.folder);
                    out.refusal = readMarks(y.aaa, reader, y.file());
                    out.bytesKept = folderBytes(y.folder) == before;
                }
                out.rows = chartRows(y.aaa);
                return out;
            };
            // The generator depends on both seed and reader, seed 3 with reader 1 giving 22, so
            // each run is repeatable.
            std::mt19937 rng(seed * 7 + unsigned(reader));
            for (int k = 0; k < 12; ++k) {
                const auto drawn = peltest::drawCsvMutant(shape, rng);
                // A draw may give no mutant; it is skipped, so fewer than twelve may be tried.
                if (!drawn) continue;
                SCOPED_TRACE(QStringLiteral("seed %1, reader %2: %3 %4").arg(seed).arg(reader).arg(drawn->first, drawn->second.where).toStdString());
                peltest::expectCsvInvariant(drawn->second, run);
            }
        }
    }
}

// What neither marks file does to the chart: add an account the chart lacks (按分比設定 refuses
// it, 科目表示設定 names it and leaves it out), rename one, or take one code twice.
TEST(MarksCsvStructure, AMarksFileNeverAddsRenamesOrRepeatsAnAccount)
{
    Year y;
    fillChart(y.aaa, 1);
    // 41000 is renamed so the cases can check that its name outlives the file.
    y.aaa.exec(QStringLiteral("UPDATE kamoku SET 科目名 = '消耗品費' WHERE code = '41000'"));
    // A line quotes code and name, then repeats the mark 21 times, one value per A00–A20 or
    // B00–B20, and ends in CR LF.
    auto line = [](const char* code, const char* name, const char* mark) {
        QStringList v{QStringLiteral("\"%1\"").arg(QString::fromUtf8(code)), QStringLiteral("\"%1\"").arg(QString::fromUtf8(name))};
        for (int k = 0; k <= 20; ++k) v << QString::fromUtf8(mark);
        return v.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    struct Case {
        const char* name;
        int reader;
        QString file;
        QString refusal;   // "" when read
        QString name41000; // 科目名 of 41000 afterwards
        QString marks41000;  // A00 and B00 of 41000 afterwards
        int accounts;
    };
    const Case cases[] = {
        {"a code the chart lacks: ratios refuse it", 0, line("41000", "消耗品費", "1") + line("99999", "新科目", "1"),
         QStringLiteral("2 行目：コード「99999」は科目表にありませんので、読み込みを中止しました。"), "消耗品費", "", 8},
        {"a code the chart lacks: marks leave it out", 1, line("41000", "消耗品費", "1") + line("99999", "新科目", "1"), "", "消耗品費",
         "B=1", 8},
        {"an empty name renames nothing (ratios)", 0, line("41000", "", "7"), "", "消耗品費", "A=7", 8},
        {"another name renames nothing (ratios)", 0, line("41000", "別名", "7"), "", "消耗品費", "A=7", 8},
        {"an empty name renames nothing (marks)", 1, line("41000", "", "1"), "", "消耗品費", "B=1", 8},
        {"a repeated code (ratios)", 0, line("41000", "a", "1") + line("41000", "a", "0"),
         QStringLiteral("2 行目：キーが重複しています（code=41000）。"), "消耗品費", "", 8},
        {"a repeated code (marks)", 1, line("41000", "a", "1") + line("41000", "a", "0"),
         QStringLiteral("2 行目：コード「41000」は 1 行目にもあります。"), "消耗品費", "", 8},
    };
    const QList<QVariantList> chart = y.aaa.rows(QStringLiteral("SELECT * FROM kamoku ORDER BY code"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            db::Transaction tx(y.aaa);
            y.aaa.exec(QStringLiteral("DELETE FROM kamoku"));
            for (const QVariantList& r : chart)
                y.aaa.exec(QStringLiteral("INSERT INTO kamoku VALUES (%1)").arg(QStringLiteral("?,").repeated(int(r.size()) - 1) + QStringLiteral("?")),
                           db::Params(r));
            tx.commit();
        }
        const QStringList before = chartRows(y.aaa);
        // The file is written as CP932 bytes.
        peltest::writeBytes(y.file(), text::toCp932(c.file));
        const std::optional<QString> refusal = readMarks(y.aaa, c.reader, y.file());
        EXPECT_EQ(refusal.value_or(QString()).toStdString(), c.refusal.toStdString());
        // On a refusal the chart must be as before, and the remaining checks are skipped.
        if (refusal) {
            EXPECT_EQ(chartRows(y.aaa), before);
            continue;
        }
        EXPECT_EQ(y.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku")).toInt(), c.accounts);
        EXPECT_EQ(y.aaa.scalar(QStringLiteral("SELECT 科目名 FROM kamoku WHERE code = '41000'")).toString().toStdString(),
                  c.name41000.toStdString());
        // Reader 0 checks A00, reader 1 B00, formatted as "A=7" or "B=1".
        const QString field = c.reader == 0 ? QStringLiteral("A00") : QStringLiteral("B00");
        EXPECT_EQ(QStringLiteral("%1=%2").arg(field.left(1), y.aaa.scalar(QStringLiteral("SELECT %1 FROM kamoku WHERE code = '41000'").arg(field)).toString())
                      .toStdString(),
                  c.marks41000.toStdString());
    }
}
