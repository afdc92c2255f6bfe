// A year laid out as the program lays it out (departments 0 … 40 keyed by their code, fund lines
// numbered 10, 20, 30 …, the ratio table with a column per department, a journal with negative
// amounts and flags), damaged in each way a file gets damaged, repaired, and compared with the
// original table by table, row by row and column by column: every row whose pages survived is
// back exactly as it was, keys included, no row is invented, and the loss the report gives is the
// number of rows missing (or it says plainly that the number cannot be told).
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/tools/Repair.h"
#include "FileDb.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

#include <functional>

using namespace pel::core;
using peltest::FileDb;

namespace {

const QDateTime kAt(QDate(2024, 10, 7), QTime(13, 5, 42));
constexpr int kDepartments = 41;  // codes 0 … 40
constexpr int kFundLines = 60;    // SNo 10 … 600
constexpr int kJournalLines = 3000;
constexpr int kRatioLines = 540;

using peltest::column;

using peltest::bytesOf;

using peltest::writeBytes;

// One table as stored: its columns, and per row number the values as SQL literals.
struct Table {
    QStringList columns;
    QMap<qint64, std::string> rows;  // the values joined by '|'
    QMap<qint64, QSet<int>> pages;  // the pages each row lies on (leaf and overflow), originals only
};
using Tables = QMap<QString, Table>;

QStringList tableNames(const QString& file) {
    return column(file, "SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite%' "
                        "AND name <> '_meta' ORDER BY name");
}

Tables readTables(const QString& file, bool withPages) {
    Tables out;
    for (const QString& name : tableNames(file)) {
        Table& t = out[name];
        t.columns = column(file, QString("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(name));
        QStringList quoted;
        for (const QString& c : t.columns) quoted << QString("quote(\"%1\")").arg(c);
        const QStringList ids = column(file, QString("SELECT rowid FROM \"%1\" ORDER BY rowid").arg(name));
        const QStringList vals = column(file, QString("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                                  .arg(quoted.join(" || '|' || "), name));
        for (int i = 0; i < ids.size() && i < vals.size(); ++i) t.rows.insert(ids[i].toLongLong(), vals[i].toStdString());
        if (!withPages) continue;
        // The leaves in tree order hold the rows in row-number order; a cell's overflow pages
        // carry the leaf's path, the cell's number and a '+'.
        const QStringList stat = column(file, QString("SELECT path || ' ' || pageno || ' ' || pagetype || ' ' || ncell "
                                                      "FROM dbstat WHERE name='%1' ORDER BY path").arg(name));
        const QList<qint64> order = t.rows.keys();
        int next = 0;
        QString leafPath;
        int leafFirst = 0;
        for (const QString& line : stat) {
            const QStringList p = line.split(' ');
            if (p[2] == "leaf") {
                leafPath = p[0];
                leafFirst = next;
                for (int c = 0; c < p[3].toInt() && next < order.size(); ++c) t.pages[order[next++]].insert(p[1].toInt());
            } else if (p[2] == "overflow" && p[0].startsWith(leafPath)) {
                const int cell = p[0].mid(leafPath.size(), 3).toInt(nullptr, 16);
                if (leafFirst + cell < order.size()) t.pages[order[leafFirst + cell]].insert(p[1].toInt());
            }
        }
        EXPECT_EQ(next, order.size()) << name.toStdString();
    }
    return out;
}

// The year: the catalogue's tables made by the program's own routine, then filled.
void buildYear(const QString& folder) {
    pel::db::Database aaa;
    aaa.open(folder);
    pel::schema::TMakeTable::MakeTableA(aaa);
    pel::db::Transaction tr(aaa);
    aaa.exec("INSERT INTO Head(\"法人名\", PM1) VALUES('学校法人　山田学園', -3)");
    for (int code = 0; code < kDepartments; ++code)
        aaa.exec("INSERT INTO BUMON(code, Bumonmei, F1) VALUES(?,?,?)",
                 {code, code == 0 ? QStringLiteral("法人全体") : QStringLiteral("部門%1").arg(code), code % 3 - 1});
    // The ratio table with one column per department but the first, as the department master
    // lays it out.
    pel::db::TableDef ratios = pel::schema::table(pel::schema::Folder::Data, "anbunwari");
    for (int k = 1; k < kDepartments; ++k) ratios.fields.append(pel::db::Int(QString("bumon%1").arg(k)));
    aaa.dropTable("anbunwari");
    aaa.createTable(ratios);
    for (int i = 0; i < kRatioLines; ++i) {
        QStringList cols{"code", "科目名", "FlgA", "合計"}, marks{"?", "?", "?", "?"};
        QVariantList vals{QString::number(10000 + i), QStringLiteral("科目%1").arg(i), i % 2, 1000};
        for (int k = 1; k < kDepartments; ++k) {
            cols << QString("bumon%1").arg(k);
            marks << "?";
            vals << (i * 7 + k) % 50;
        }
        aaa.exec(QString("INSERT INTO anbunwari(%1) VALUES(%2)").arg(cols.join(','), marks.join(',')), vals);
    }
    for (int i = 1; i <= kFundLines; ++i)
        aaa.exec("INSERT INTO kamoku2(SNo, \"科目名\", FlgA, code) VALUES(?,?,?,?)",
                 {i * 10, QStringLiteral("資金%1").arg(i), i % 4 - 1, QString::number(5000 + i)});
    for (int b = 0; b < kDepartments; ++b)
        for (int i = 1; i <= 8; ++i)
            aaa.exec("INSERT INTO Mkamoku2(B_ID, SNo, \"科目名\") VALUES(?,?,?)", {b, i * 10, QStringLiteral("資金%1").arg(i)});
    QRandomGenerator rnd(64);
    for (int i = 0; i < kJournalLines; ++i) {
        // Amounts either side of zero, the largest ones included, and every flag set now and then.
        const qint64 amount = qint64(rnd.bounded(4000001)) - 2000000;
        aaa.exec("INSERT INTO denpyou1(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, LflgS, RflgS,"
                 " FlgT, FlgU, FlgX) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {i / 3 + 1, i % 3 + 1, QDate(2024, 4, 1).addDays(i % 365), QString::number(1000 + i % 90),
                  QString::number(2000 + i % 70), amount, i % 11 == 0 ? -amount : amount,
                  QStringLiteral("摘要 %1 %2").arg(i).arg(QString(i % 40, QChar(u'あ'))), i % 2, -(i % 3),
                  i % kDepartments, i % 5 == 0 ? -1 : 0, i % 7});
    }
    tr.commit();
}

// A file with the departments alone, of exactly two pages: the table list and the one table.
void buildTwoPages(const QString& folder) {
    {
        pel::db::Database aaa;
        aaa.open(folder);
        aaa.createTable(pel::schema::table(pel::schema::Folder::Data, "BUMON"));
        pel::db::Transaction tr(aaa);
        for (int code = 0; code < kDepartments; ++code)
            aaa.exec("INSERT INTO BUMON(code, Bumonmei, F2) VALUES(?,?,?)", {code, QStringLiteral("部門%1").arg(code), -code});
        tr.commit();
    }
    FileDb raw;
    ASSERT_TRUE(raw.open(folder + "/tables.db", FileDb::Mode::ReadWrite));
    ASSERT_TRUE(raw.exec("DROP TABLE _meta; VACUUM")) << raw.error().toStdString();
}

// What a damage did: the pages whose contents are gone.
struct Damage {
    QSet<int> lost;
};

int pageSizeOf(const QString& file) { return column(file, "PRAGMA page_size").value(0).toInt(); }

int pageOf(const QString& file, const QString& sql) { return column(file, sql).value(0).toInt(); }

void overwrite(const QString& file, qint64 at, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(at);
    f.write(bytes);
}

QByteArray garbage(int n) {
    QRandomGenerator rnd(1234);
    QByteArray b(n, '\0');
    for (char& c : b) c = char(rnd.bounded(256));
    return b;
}

Damage garbagePage(const QString& file, int page) {
    overwrite(file, qint64(page - 1) * pageSizeOf(file), garbage(pageSizeOf(file)));
    return {{page}};
}

// The file ends `percent` of the way in, `into` bytes into a page.
Damage cut(const QString& file, int percent, int into) {
    const int ps = pageSizeOf(file);
    const QByteArray b = bytesOf(file);
    const qint64 at = b.size() * percent / 100 / ps * ps + into;
    writeBytes(file, b.left(at));
    Damage d;
    for (qint64 p = at / ps + 1; p <= b.size() / ps; ++p) d.lost.insert(int(p));
    return d;
}

struct Case {
    const char* name;
    bool twoPages;
    std::function<Damage(const QString& file)> damage;
};

const Case kCases[] = {
    {"GarbageOverAJournalLeaf", false,
     [](const QString& f) {
         return garbagePage(f, pageOf(f, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' "
                                         "ORDER BY path LIMIT 1 OFFSET 40"));
     }},
    {"GarbageOverTheJournalRoot", false,
     [](const QString& f) { return garbagePage(f, pageOf(f, "SELECT rootpage FROM sqlite_schema WHERE name='denpyou1'")); }},
    {"GarbageOverTheDepartments", false,
     [](const QString& f) { return garbagePage(f, pageOf(f, "SELECT rootpage FROM sqlite_schema WHERE name='BUMON'")); }},
    {"HeaderZeroed", false,
     [](const QString& f) {
         overwrite(f, 0, QByteArray(100, '\0'));
         return Damage{};
     }},
    {"FirstPageZeroed", false,
     [](const QString& f) {
         overwrite(f, 0, QByteArray(pageSizeOf(f), '\0'));
         return Damage{{1}};
     }},
    {"CutAt5Percent", false, [](const QString& f) { return cut(f, 5, 1234); }},
    {"CutAt50Percent", false, [](const QString& f) { return cut(f, 50, 100); }},
    {"CutAt77Percent", false, [](const QString& f) { return cut(f, 77, 3000); }},
    {"CutAt90Percent", false, [](const QString& f) { return cut(f, 90, 2000); }},
    {"TwoPagesFirstZeroed", true,
     [](const QString& f) {
         EXPECT_EQ(QFileInfo(f).size(), 2 * pageSizeOf(f));
         overwrite(f, 0, QByteArray(pageSizeOf(f), '\0'));
         return Damage{{1}};
     }},
};

}  // namespace

TEST(Repair, DamagedYearComesBackRowByRowWithItsKeysAndTheLossCounted) {
    peltest::TempDir tmp;
    const QString yearDir = tmp.sub("year", true), twoDir = tmp.sub("two", true);
    buildYear(yearDir);
    buildTwoPages(twoDir);
    const Tables year = readTables(yearDir + "/tables.db", true);
    const Tables two = readTables(twoDir + "/tables.db", true);
    // The fixture is what it says.
    ASSERT_EQ(year.value("BUMON").rows.size(), kDepartments);
    ASSERT_EQ(year.value("BUMON").rows.firstKey(), 0);
    ASSERT_EQ(year.value("kamoku2").rows.lastKey(), 10 * kFundLines);
    ASSERT_EQ(year.value("anbunwari").columns.size(), 6 + kDepartments - 1);
    ASSERT_EQ(year.value("denpyou1").rows.size(), kJournalLines);
    const QStringList formats = column(yearDir + "/tables.db", "SELECT name || '=' || format FROM _meta WHERE name NOT LIKE '.%'");
    ASSERT_FALSE(formats.isEmpty());

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString dir = tmp.sub(c.name, true);
        const QString file = dir + "/tables.db";
        ASSERT_TRUE(QFile::copy((c.twoPages ? twoDir : yearDir) + "/tables.db", file));
        const Tables& original = c.twoPages ? two : year;
        const Damage damage = c.damage(file);

        const FileRepair r = repairDatabaseFile(file, kAt);
        ASSERT_FALSE(r.healthy);
        ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
        {
            FileDb db;
            ASSERT_TRUE(db.open(file, FileDb::Mode::ReadOnly));
            QStringList problems;
            ASSERT_TRUE(db.integrityCheck(problems));
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        }
        RepairReport report;
        report.files << r;
        const QString text = report.problemsText();
        const Tables repaired = readTables(file, false);

        bool anyLost = false;
        for (auto t = original.begin(); t != original.end(); ++t) {
            SCOPED_TRACE(t.key().toStdString());
            const Table& was = t.value();
            const Table now = repaired.value(t.key());
            qint64 survivors = 0;
            for (auto row = was.rows.begin(); row != was.rows.end(); ++row) {
                const bool whole = !was.pages.value(row.key()).intersects(damage.lost);
                if (!whole) continue;
                ++survivors;
                EXPECT_EQ(now.rows.value(row.key()), row.value()) << "row " << row.key();
            }
            if (survivors > 0) {
                EXPECT_EQ(now.columns.join('|').toStdString(), was.columns.join('|').toStdString());
            }
            for (auto row = now.rows.begin(); row != now.rows.end(); ++row)
                EXPECT_EQ(row.value(), was.rows.value(row.key())) << "row " << row.key() << " was not there";
            const qint64 missing = was.rows.size() - now.rows.size();
            anyLost |= missing > 0;
            const TableSalvage* s = nullptr;
            for (const TableSalvage& x : r.tables)
                if (x.table.compare(t.key(), Qt::CaseInsensitive) == 0) s = &x;
            if (!s) {
                // A table whose entry in the table list was lost is named as not found (or as
                // made empty).
                bool named = false;
                for (const QString& f : r.failures) named |= f.section(QStringLiteral("："), -1).split(QStringLiteral("、")).contains(t.key());
                if (missing > 0) {
                    EXPECT_TRUE(named) << r.failures.join('\n').toStdString();
                }
                continue;
            }
            if (s->tailLost) {
                EXPECT_TRUE(text.contains(QStringLiteral("・%1：%2 行を復旧、読めない部分の行を失いました（失った行の数は分かりません")
                                              .arg(t.key()).arg(now.rows.size())))
                    << text.toStdString();
            } else {
                EXPECT_EQ(s->recovered, now.rows.size());
                EXPECT_EQ(s->lost, missing);
            }
        }
        if (!anyLost && r.tables.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。"))) << text.toStdString();
        }
        // The tables' format marks come back with them.
        if (!c.twoPages) {
            for (const QString& f : column(file, "SELECT name || '=' || format FROM _meta WHERE name NOT LIKE '.%'"))
                EXPECT_TRUE(formats.contains(f)) << f.toStdString();
        }
    }
}
