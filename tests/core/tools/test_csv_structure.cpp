// The table reader over files our own export wrote, changed by one structural fault (the table of
// common/CsvMutations.h), for the tables the chart screen, the budget and the wage hours read:
// the year afterwards equals the year before plus exactly what the file says, or the file is
// refused naming a line and the year keeps its rows and its bytes.
#include "core/schema/MakeTable.h"
#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include "common/CsvMutations.h"
#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>

#include <random>

using namespace pel;
using namespace pel::core;
using namespace pel::db;

namespace {

// The wage hours' work table, as the wage ledger makes it.
TableDef cworkDef()
{
    TableDef t;
    t.name = QStringLiteral("CWork");
    t.fields = {Int(QStringLiteral("ID")),      VarChar(QStringLiteral("name"), 20), Int(QStringLiteral("bumon")),
                Int(QStringLiteral("bumon2")),  Flt(QStringLiteral("kainiti")),       Flt(QStringLiteral("kinniti")),
                Flt(QStringLiteral("jikan"))};
    t.key = {QStringLiteral("ID"), QStringLiteral("bumon2")};
    return t;
}

// Rows of every kind a field holds: texts with quotes, commas, line breaks and Japanese, numbers
// with fractions and signs, NULLs; the key fields numbered so that no key repeats.
void fill(Database& db, const QString& table, unsigned seed, int rows)
{
    std::mt19937 rng(seed);
    auto pick = [&](const auto& list) { return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng)]; };
    const char* texts[] = {"現金", "He said \"yes\", twice", "交通費\r\n4月分", "a,b", "  前後  ", "①～", ""};
    const double amounts[] = {1234.5, -300, 0, 1515155, 0.25};
    const QStringList key = db.tableDef(table).key;
    const QList<FieldDef> fields = db.fields(table);
    QStringList names, marks;
    for (const FieldDef& f : fields) {
        names << Database::quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    Transaction tx(db);
    for (int i = 0; i < rows; ++i) {
        Params p;
        for (const FieldDef& f : fields) {
            const bool isKey = key.contains(f.name, Qt::CaseInsensitive);
            const bool null = !isKey && std::uniform_int_distribution<int>(0, 5)(rng) == 0;
            if (null) {
                p.add(QVariant());
                continue;
            }
            switch (f.type) {
            case FieldType::VarChar:
            case FieldType::Char: {
                QString t = isKey ? QString::number(100 + i) : QString::fromUtf8(pick(texts));
                while (f.size > 0 && text::cp932Length(t) > f.size) t.chop(1);
                p.add(t);
                break;
            }
            case FieldType::Integer:
            case FieldType::SmallInt:
            case FieldType::AutoInc: p.add(isKey ? i + 1 : std::uniform_int_distribution<int>(-2, 12)(rng)); break;
            case FieldType::Money:
            case FieldType::Float: p.add(pick(amounts)); break;
            case FieldType::Date: p.add(QDate(2024, 4, 1).addDays(std::uniform_int_distribution<int>(0, 364)(rng))); break;
            case FieldType::Boolean: p.add(bool(std::uniform_int_distribution<int>(0, 1)(rng))); break;
            default: p.add(QVariant()); break;
            }
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(Database::quoteIdent(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                p);
    }
    tx.commit();
}

// The rows in order; an auto-increment first field, which the reader numbers anew, left out.
QStringList dumpOf(Database& db, const QString& table)
{
    QStringList out;
    const int from = db.fields(table).value(0).type == FieldType::AutoInc ? 1 : 0;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteIdent(table)))) {
        QStringList cells;
        for (const QVariant& v : r.mid(from)) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The bytes of every file of the year's folder.
QByteArray folderBytes(const QString& folder)
{
    QByteArray all;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (f.endsWith(QLatin1String("-shm"))) continue;  // the lock's memory, not the data
        all += f.toUtf8() + '\0' + peltest::bytesOf(QDir(folder).filePath(f));
    }
    return all;
}

}  // namespace

TEST(CsvStructure, TableReaderReadsAFileExactlyOrRefusesItNamingALine)
{
    peltest::TempDir tmp;
    Database db;
    const QString folder = tmp.sub(QStringLiteral("data"), true);
    db.open(folder);
    schema::MkTableA(db);
    db.createTable(cworkDef());
    const QStringList tables = {QStringLiteral("kamoku"), QStringLiteral("Mkamoku"), QStringLiteral("Mkamoku2"),
                                QStringLiteral("BUMON"), QStringLiteral("hojokamoku"), QStringLiteral("CWork")};
    const QString file = tmp.sub(QStringLiteral("table.csv"));
    for (unsigned seed : peltest::csvMutationSeeds("PEL_CSV_STRUCTURE_SEEDS", 4)) {
        for (const QString& table : tables) {
            db.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(table)));
            fill(db, table, seed, 6);
            const QList<QVariantList> original = db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteIdent(table)));
            ASSERT_TRUE(TableToCsv(db, table, file, {}, true).written);
            const peltest::CsvShape shape = peltest::csvShapeOf(peltest::bytesOf(file));
            // The year before: the table as exported.
            auto reset = [&] {
                Transaction tx(db);
                db.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(table)));
                const int n = int(db.fields(table).size());
                for (const QVariantList& r : original)
                    db.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                .arg(Database::quoteIdent(table), QStringLiteral("?,").repeated(n - 1) + QStringLiteral("?")),
                            Params(r));
                tx.commit();
            };
            auto run = [&](const std::optional<QByteArray>& bytes) {
                reset();
                peltest::CsvRun out;
                if (!bytes) {
                    out.rows = dumpOf(db, table);
                    return out;
                }
                peltest::writeBytes(file, *bytes);
                const QByteArray before = folderBytes(folder);
                try {
                    CsvToTable(file, db, table, 0);
                } catch (const DbError& e) {
                    out.refusal = e.message();
                }
                out.rows = dumpOf(db, table);
                out.bytesKept = folderBytes(folder) == before;
                return out;
            };
            std::mt19937 rng(seed);
            for (int k = 0; k < 12; ++k) {
                const auto drawn = peltest::drawCsvMutant(shape, rng);
                if (!drawn) continue;
                SCOPED_TRACE(QStringLiteral("seed %1, %2: %3 %4").arg(seed).arg(table, drawn->first, drawn->second.where).toStdString());
                peltest::expectCsvInvariant(drawn->second, run);
            }
        }
    }
}
