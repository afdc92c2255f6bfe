// A year laid out as the program lays it out (departments 0 … 40 keyed by their code, fund lines
// numbered 10, 20, 30 …, the ratio table with a column per department, a journal with negative
// amounts and flags), damaged in each way a file gets damaged, repaired, and compared with the
// original table by table, row by row and column by column: every row whose pages survived is
// back exactly as it was, keys included, or (where its table cannot be told for certain) kept
// apart and named; no row is invented, and the loss the report gives is the number of rows
// missing (or it says plainly that the number cannot be told), "no loss" only when none was.
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/tools/Repair.h"
#include "FileDb.h"
#include "NoRoom.h"
#include "RefusingDisk.h"
#include "RepairPages.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/FullDisk.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/syscall.h>
#include <unistd.h>

using namespace pel::core;
using peltest::FileDb;

namespace {

const QDateTime kAt(QDate(2024, 10, 7), QTime(13, 5, 42));
constexpr int kDepartments = 41;  // codes 0 … 40
constexpr int kFundLines = 60;    // SNo 10 … 600
constexpr int kJournalLines = 3000;
constexpr int kRatioLines = 540;
constexpr int kCsvLines = 600;  // the import staging table, of the journal's layout

using peltest::column;

using peltest::bytesOf;

using peltest::writeBytes;

// One table as stored: its columns, and per row number the values as SQL literals.
struct Table {
    QStringList columns;
    int rowidColumn = -1;            // the column that is the row number (its record holds NULL)
    QMap<qint64, std::string> rows;  // the values joined by '|'
    QMap<qint64, QSet<int>> pages;  // the pages each row lies on (leaf and overflow), originals only

    // The values as the row's record holds them.
    std::string recorded(qint64 rowid) const {
        QStringList v = QString::fromStdString(rows.value(rowid)).split('|');
        if (rowidColumn >= 0 && rowidColumn < v.size()) v[rowidColumn] = "NULL";
        return v.join('|').toStdString();
    }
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
        const QStringList key = column(file, QString("SELECT cid || ' ' || upper(type) FROM pragma_table_info('%1') WHERE pk > 0").arg(name));
        if (key.size() == 1 && key[0].endsWith(" INTEGER")) t.rowidColumn = key[0].section(' ', 0, 0).toInt();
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

// The journal: amounts either side of zero, the largest ones included, and every flag set now
// and then.
void fillJournal(pel::db::Database& aaa) {
    QRandomGenerator rnd(64);
    for (int i = 0; i < kJournalLines; ++i) {
        const qint64 amount = qint64(rnd.bounded(4000001)) - 2000000;
        aaa.exec("INSERT INTO denpyou1(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, LflgS, RflgS,"
                 " FlgT, FlgU, FlgX) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {i / 3 + 1, i % 3 + 1, QDate(2024, 4, 1).addDays(i % 365), QString::number(1000 + i % 90),
                  QString::number(2000 + i % 70), amount, i % 11 == 0 ? -amount : amount,
                  QStringLiteral("摘要 %1 %2").arg(i).arg(QString(i % 40, QChar(u'あ'))), i % 2, -(i % 3),
                  i % kDepartments, i % 5 == 0 ? -1 : 0, i % 7});
    }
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
    fillJournal(aaa);
    for (int i = 1; i <= kCsvLines; ++i)
        aaa.exec("INSERT INTO denpyou1CSV(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1) VALUES(?,?,?,?,?,?,?,?)",
                 {9000 + i / 2, i % 2 + 1, QDate(2024, 9, 1).addDays(i % 30), QStringLiteral("取込%1").arg(i % 17),
                  QStringLiteral("相手%1").arg(i % 13), -i * 100, i * 100, QStringLiteral("取込の摘要 %1").arg(i)});
    tr.commit();
}

// A year whose file holds the journal alone: its table list fits on the first page.
void buildJournalOnly(const QString& folder) {
    pel::db::Database aaa;
    aaa.open(folder);
    aaa.createTable(pel::schema::table(pel::schema::Folder::Data, "denpyou1"));
    pel::db::Transaction tr(aaa);
    fillJournal(aaa);
    tr.commit();
}

// A work folder: the total's work journal and the second work journal of the same layout.
void buildWork(const QString& folder) {
    pel::db::Database www;
    www.open(folder);
    for (const char* t : {"BUMON", "denpyou1", "denpyou1B"}) www.createTable(pel::schema::table(pel::schema::Folder::Work, t));
    pel::db::Transaction tr(www);
    fillJournal(www);
    www.exec("INSERT INTO denpyou1B(SNo, Sub_No, FlgT, hizuke, tekiyou1, Lkingaku) "
             "SELECT SNo, Sub_No, FlgT, hizuke, '別 ' || tekiyou1, -Lkingaku FROM denpyou1 WHERE rowid <= 800");
    tr.commit();
}

// The file without the format marks, which name the tables it holds.
void dropFormatMarks(const QString& file) {
    FileDb raw;
    ASSERT_TRUE(raw.open(file, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(raw.exec("DROP TABLE _meta; VACUUM")) << raw.error().toStdString();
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
    dropFormatMarks(folder + "/tables.db");
}

// What a damage did: the pages whose contents are gone.
struct Damage {
    QSet<int> lost;
};

using repairpages::listLeafOf;
using repairpages::overwrite;
using repairpages::pageSizeOf;

int pageOf(const QString& file, const QString& sql) { return column(file, sql).value(0).toInt(); }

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

int rootOf(const QString& file, const QString& table) {
    return pageOf(file, QString("SELECT rootpage FROM sqlite_schema WHERE name='%1'").arg(table));
}

// The interior root of a table leads its `nth` child to a page past the end of the file: that
// leaf is no longer reached, but nothing on it is gone.
void misdirectChild(const QString& file, const QString& table, int nth) {
    const int ps = pageSizeOf(file);
    const qint64 at = qint64(rootOf(file, table) - 1) * ps;
    const QByteArray b = bytesOf(file).mid(at, ps);
    ASSERT_EQ(b[0], char(0x05));
    ASSERT_GT((uchar(b[3]) << 8) | uchar(b[4]), nth);
    const int cell = (uchar(b[12 + 2 * nth]) << 8) | uchar(b[13 + 2 * nth]);
    overwrite(file, at + cell, QByteArray("\x7f\xff\xff\xff", 4));
}

// The `nth` leaf of a table in tree order.
int leafOf(const QString& file, const QString& table, int nth) {
    return pageOf(file, QString("SELECT pageno FROM dbstat WHERE name='%1' AND pagetype='leaf' ORDER BY path LIMIT 1 OFFSET %2")
                            .arg(table).arg(nth));
}

// Page `to` overwritten by a whole, valid copy of page `from`: what was on `to` is gone.
Damage copyPage(const QString& file, int from, int to) {
    const int ps = pageSizeOf(file);
    overwrite(file, qint64(to - 1) * ps, bytesOf(file).mid(qint64(from - 1) * ps, ps));
    return {{to}};
}

// Deletes journal lines the way another tool would, without clearing the pages it frees: those
// still hold the deleted rows.
void deleteWithoutClearing(const QString& file) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(db.exec("PRAGMA secure_delete=OFF; DELETE FROM denpyou1 WHERE rowid BETWEEN 1001 AND 1600"))
        << db.error().toStdString();
}

// The table list's entries of the journal (its own and its indexes') lost, with the header:
// the journal is then found by its layout alone, with no index to witness its rows, and the
// free pages are not known.
Damage journalsEntriesLost(const QString& f) {
    QSet<int> leaves;
    for (const QString& name : column(f, "SELECT name FROM sqlite_schema WHERE tbl_name='denpyou1'")) leaves.insert(listLeafOf(f, name));
    EXPECT_FALSE(leaves.contains(0));
    for (int leaf : leaves) garbagePage(f, leaf);
    return Damage{leaves};
}
Damage journalsEntriesAndTheHeaderLost(const QString& f) {
    const Damage d = journalsEntriesLost(f);
    overwrite(f, 0, QByteArray(100, '\0'));
    return d;
}

// The root pages of the journal's indexes lost (with its own, `withRoot`): nothing witnesses
// its rows.
Damage journalsIndexesLost(const QString& f, bool withRoot = false) {
    Damage d;
    for (const QString& root : column(f, QString("SELECT rootpage FROM sqlite_schema WHERE tbl_name='denpyou1'%1")
                                             .arg(withRoot ? "" : " AND type='index'")))
        d.lost.unite(garbagePage(f, root.toInt()).lost);
    return d;
}
Damage journalsTreesLost(const QString& f) { return journalsIndexesLost(f, true); }

// The journal's root as it was before lines were deleted without clearing their pages, kept
// to be written back over the root later (a write the disk lost); and some of the freed pages
// taken since by new rows of the staging table.
struct OlderRoot {
    std::shared_ptr<QByteArray> bytes = std::make_shared<QByteArray>();
    void prepare(const QString& file) const {
        const int root = rootOf(file, "denpyou1"), ps = pageSizeOf(file);
        *bytes = bytesOf(file).mid(qint64(root - 1) * ps, ps);
        deleteWithoutClearing(file);
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                            "INSERT INTO denpyou1CSV(SNo, Sub_No, tekiyou1) SELECT 20000 + i, 1, '追加の取込 ' || i FROM n"))
            << db.error().toStdString();
    }
    Damage writeBack(const QString& file) const {
        const int root = rootOf(file, "denpyou1");
        overwrite(file, qint64(root - 1) * pageSizeOf(file), *bytes);
        return Damage{{root}};
    }
};

// The pages of one index as they were before a change, written back over it afterwards: the
// writes of that index were lost, while the table and its other indexes hold the change.
struct StaleIndex {
    QString index, change;
    std::shared_ptr<QByteArray> before = std::make_shared<QByteArray>();
    void prepare(const QString& file) const {
        *before = bytesOf(file);
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec(change)) << db.error().toStdString();
    }
    Damage writeBack(const QString& file) const {
        const int ps = pageSizeOf(file);
        int written = 0;
        for (const QString& p : column(file, QString("SELECT pageno FROM dbstat WHERE name='%1'").arg(index))) {
            const qint64 at = qint64(p.toInt() - 1) * ps;
            if (at + ps > before->size() || bytesOf(file).mid(at, ps) == before->mid(at, ps)) continue;
            overwrite(file, at, before->mid(at, ps));
            ++written;
        }
        EXPECT_GT(written, 0);
        // No page of a table is touched: every row stays whole.
        return Damage{};
    }
};

// The row numbers a table leaf holds, read from its bytes.
QList<qint64> rowidsOnLeaf(const QByteArray& page) {
    auto varint = [&](int& at) {
        quint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            const uchar b = uchar(page[at++]);
            if (i == 8) return (v << 8) | b;
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) break;
        }
        return v;
    };
    QList<qint64> out;
    const int cells = (uchar(page[3]) << 8) | uchar(page[4]);
    for (int i = 0; i < cells; ++i) {
        int at = (uchar(page[8 + 2 * i]) << 8) | uchar(page[9 + 2 * i]);
        varint(at);
        out << qint64(varint(at));
    }
    return out;
}

int be32At(const QByteArray& b, qint64 at) {
    return (uchar(b[at]) << 24) | (uchar(b[at + 1]) << 16) | (uchar(b[at + 2]) << 8) | uchar(b[at + 3]);
}

// A free page holding an older copy of a live journal leaf: the leaf as it was, copied onto a
// page freed since (a leaf of the free list, not its trunk), and the leaf's lines' amounts
// raised by 1,000 afterwards. The live leaf is then damaged, with the free list (its fields in
// the header zeroed, or its trunk page).
struct OlderLeafOnAFreePage {
    // Which leaf of the free list takes the copy: its first, or the lowest or highest page of it
    // (before or after the live leaf in the file).
    enum class Where { First, Lowest, Highest };
    Where where = Where::First;
    int nth = 10;  // the leaf, in tree order
    std::shared_ptr<int> leaf = std::make_shared<int>(0), rows = std::make_shared<int>(0);
    std::shared_ptr<int> trunk = std::make_shared<int>(0), copy = std::make_shared<int>(0);
    void prepare(const QString& file) const {
        const int ps = pageSizeOf(file);
        // A leaf well before the lines deleted, which the deletion leaves as it is.
        *leaf = journalLeafAt(file, nth);
        const QByteArray older = bytesOf(file).mid(qint64(*leaf - 1) * ps, ps);
        const QList<qint64> ids = rowidsOnLeaf(older);
        *rows = int(ids.size());
        deleteWithoutClearing(file);
        {
            FileDb db;
            ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
            ASSERT_TRUE(db.exec(QString("UPDATE denpyou1 SET Lkingaku = Lkingaku + 1000, Rkingaku = Rkingaku + 1000 "
                                        "WHERE rowid BETWEEN %1 AND %2").arg(ids.first()).arg(ids.last())))
                << db.error().toStdString();
        }
        const QByteArray now = bytesOf(file);
        // The lines stayed on their leaf.
        ASSERT_EQ(rowidsOnLeaf(now.mid(qint64(*leaf - 1) * ps, ps)), ids);
        *trunk = be32At(now, 32);
        ASSERT_GT(*trunk, 1);
        const qint64 t = qint64(*trunk - 1) * ps;
        const int freeLeaves = be32At(now, t + 4);
        ASSERT_GT(freeLeaves, 0);
        QList<int> free;
        for (int i = 0; i < freeLeaves; ++i) free << be32At(now, t + 8 + 4 * i);
        *copy = where == Where::First ? free[0] : where == Where::Lowest ? *std::min_element(free.begin(), free.end())
                                                                         : *std::max_element(free.begin(), free.end());
        if (where == Where::Lowest) {
            ASSERT_LT(*copy, *leaf);
        }
        if (where == Where::Highest) {
            ASSERT_GT(*copy, *leaf);
        }
        overwrite(file, qint64(*copy - 1) * ps, older);
    }
    Damage damage(const QString& file, bool trunkLost, bool listLost = false) const {
        const int list = listLeafOf(file, "denpyou1");
        Damage d = garbagePage(file, *leaf);
        // The list leaf with the journal's entries besides: the journal and its indexes are found
        // by their layouts.
        if (listLost) d.lost.unite(garbagePage(file, list).lost);
        if (trunkLost) d.lost.unite(garbagePage(file, *trunk).lost);
        else overwrite(file, 32, QByteArray(8, '\0'));
        return d;
    }
    // The live leaf intact; the list leaf with the journal's entries, the free-list fields and the
    // journal's root lost: the older copy and the live leaf are both found outside any tree.
    Damage listFreeListAndRoot(const QString& file) const {
        const int list = listLeafOf(file, "denpyou1"), root = rootOf(file, "denpyou1");
        garbagePage(file, list);
        garbagePage(file, root);
        overwrite(file, 32, QByteArray(8, '\0'));
        return Damage{{list, root}};
    }
    static int journalLeafAt(const QString& f, int nth) {
        return pageOf(f, QString("SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' ORDER BY path LIMIT 1 "
                                 "OFFSET %1").arg(nth));
    }
};

// Three lines saved (one voucher) onto the journal's last leaf, and that leaf then written back
// as it was before (a write the disk lost): the journal's tree reads whole without them, while
// its three indexes still name them.
struct SavedLinesLostWrite {
    std::shared_ptr<QByteArray> before = std::make_shared<QByteArray>();
    std::shared_ptr<int> leaf = std::make_shared<int>(0);
    void prepare(const QString& file) const {
        const int ps = pageSizeOf(file);
        const int last = pageOf(file, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' ORDER BY path DESC LIMIT 1");
        *before = bytesOf(file).mid(qint64(last - 1) * ps, ps);
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec("INSERT INTO denpyou1(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1) VALUES"
                            "(5001, 1, '2025-03-31', '1001', '2001', 1000, 1000, '保存'),"
                            "(5001, 2, '2025-03-31', '1002', '2001', 2000, 2000, '保存'),"
                            "(5001, 3, '2025-03-31', '1003', '2001', 3000, 3000, '保存')"))
            << db.error().toStdString();
        db.close();
        // The lines went onto that same leaf: no page above it changed.
        *leaf = pageOf(file, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' ORDER BY path DESC LIMIT 1");
        ASSERT_EQ(*leaf, last);
        ASSERT_EQ(rowidsOnLeaf(bytesOf(file).mid(qint64(last - 1) * ps, ps)).mid(rowidsOnLeaf(*before).size()),
                  QList<qint64>({kJournalLines + 1, kJournalLines + 2, kJournalLines + 3}));
    }
    Damage writeBack(const QString& file) const {
        overwrite(file, qint64(*leaf - 1) * pageSizeOf(file), *before);
        return Damage{{*leaf}};
    }
};

// Lines deleted without clearing the pages they freed, and then writes of the deletion lost:
// page 1's header (its free list and all) written back as it was, with either the index pages
// the deletion changed or the free list's trunk; and the table-list leaf holding the journal's
// entries lost. The journal's tree is whole without the lines; what else speaks of them is stale.
struct DeletionWritesLost {
    bool trunk = false;  // the trunk written back, not the index pages
    std::shared_ptr<QByteArray> before = std::make_shared<QByteArray>();
    void prepare(const QString& file) const {
        *before = bytesOf(file);
        deleteWithoutClearing(file);
    }
    Damage writeBack(const QString& file) const {
        const int ps = pageSizeOf(file);
        const QByteArray now = bytesOf(file);
        QList<int> pages;
        if (trunk) {
            pages << be32At(now, 32);
            EXPECT_GT(pages[0], 1);
        } else {
            for (const QString& p : column(file, "SELECT pageno FROM dbstat WHERE name IN (SELECT name FROM sqlite_schema "
                                                 "WHERE tbl_name='denpyou1' AND type='index')"))
                pages << p.toInt();
        }
        const int list = listLeafOf(file, "denpyou1");
        int written = 0;
        for (int p : pages) {
            const qint64 at = qint64(p - 1) * ps;
            if (at + ps > before->size() || now.mid(at, ps) == before->mid(at, ps)) continue;
            overwrite(file, at, before->mid(at, ps));
            ++written;
        }
        EXPECT_GT(written, 0);
        overwrite(file, 0, before->left(100));
        garbagePage(file, list);
        return Damage{{list}};
    }
};

enum class Fixture { Year, TwoPages, JournalOnly, Work };

using peltest::fullDiskForCopies;

}  // namespace

// While set, the disk has no room for the copies a repair keeps of damaged files: a write to one
// fails as a full disk makes it fail.
std::atomic<bool> peltest::fullDiskForCopies{false};

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    if (fullDiskForCopies.load()) {
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t len = ::readlink(link, path, sizeof path - 1);
        if (len > 0) {
            path[len] = '\0';
            if (std::strstr(path, ".damaged-") && std::strstr(path, ".part")) {
                errno = ENOSPC;
                return -1;
            }
        }
    }
    return ::syscall(SYS_write, fd, buf, n);
}

namespace {

// Where the copy of the damaged file goes: room for it, a folder in the way, a full disk. Or the
// folder itself refuses the repair whatever the file holds: a disk with no room for any write, a
// read-only file system, a file that cannot be opened.
enum class Aside { Room, FolderInTheWay, FullDisk, NoRoomAtAll, ReadOnly, Unreadable };

struct Case {
    using Damaging = std::function<Damage(const QString& file)>;
    using Preparing = std::function<void(const QString& file)>;
    // The report's words beyond those every case is held to, with the tables before and after.
    using Checking = std::function<void(const QString& text, const FileRepair& r, const Tables& was, const Tables& now)>;
    Case(std::string n, Fixture f, Damaging d, QStringList a = {}, Preparing p = {}, Aside s = Aside::Room, Checking w = {})
        : name(std::move(n)), fixture(f), damage(std::move(d)), apart(std::move(a)), prepare(std::move(p)), aside(s),
          words(std::move(w)) {}
    std::string name;
    Fixture fixture;
    Damaging damage;
    // Tables whose rows, though whole, may be kept apart: the file cannot tell for certain whose
    // they are. Every other whole row must be back in its table.
    QStringList apart;
    Preparing prepare;  // done to the file before it is read as the original
    Aside aside;        // without room for the copy the repair stops and writes nothing
    Checking words;
    // A state the repair does not yet answer rightly: run only when named (PEL_REPAIR_CASE) and
    // told as open otherwise, until it is mended and the mark goes.
    bool open = false;
    Case&& stillOpen() && {
        open = true;
        return std::move(*this);
    }
};

// Garbage over the root page of each of the tables.
Case::Damaging garbageOverRoots(const QStringList& tables) {
    return [tables](const QString& f) {
        QList<int> roots;
        for (const QString& t : tables) roots << rootOf(f, t);
        Damage d;
        for (int root : roots) d.lost.unite(garbagePage(f, root).lost);
        return d;
    };
}

Damage firstPageZeroed(const QString& f) {
    overwrite(f, 0, QByteArray(pageSizeOf(f), '\0'));
    return Damage{{1}};
}

// The ratio table has columns beyond its layout (one per department): with its entry in the
// table list lost, its rows can be placed only while the departments tell its columns.
const QStringList kListLost{"anbunwari"};

// The header's page size set to another size the engine would take.
Case::Damaging pageSizeField(int size) {
    return [size](const QString& f) {
        EXPECT_EQ(pageSizeOf(f), 4096);
        QByteArray field(2, '\0');
        field[0] = char(size >> 8);
        field[1] = char(size & 0xff);
        overwrite(f, 16, field);
        return Damage{};
    };
}

Case::Checking readByThePagesSize(int header) {
    return [header](const QString& text, const FileRepair& r, const Tables&, const Tables&) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。"))) << text.toStdString();
        EXPECT_TRUE(r.tables.isEmpty()) << text.toStdString();
        EXPECT_EQ(r.notes, QStringList(QStringLiteral("ファイルの先頭に記録されたページの大きさ（%1 バイト）がページと合わないため、"
                                                      "ページが示す大きさ（4096 バイト）で読みました").arg(header)));
    };
}

// The ratio table, its entry lost, found whole by its layout: all its columns (one per department)
// and every row, nothing said lost.
void ratiosFoundWhole(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    EXPECT_EQ(now.value("anbunwari").columns, was.value("anbunwari").columns);
    EXPECT_EQ(now.value("anbunwari").rows, was.value("anbunwari").rows);
    EXPECT_TRUE(r.notes.value(0).section(QStringLiteral("："), -1).split(QStringLiteral("、")).contains("anbunwari")) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("・anbunwari："))) << text.toStdString();
}

int journalLeaf(const QString& f, int nth) {
    return pageOf(f, QString("SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' ORDER BY path LIMIT 1 "
                             "OFFSET %1").arg(nth));
}

// A table whose every row came back is never said to have lost rows.
void noLineSaysLossOfATableThatCameBackWhole(const QString& text, const FileRepair&, const Tables& was, const Tables& now) {
    for (auto t = was.begin(); t != was.end(); ++t) {
        if (now.value(t.key()).rows != t.value().rows) continue;
        EXPECT_FALSE(text.contains(QStringLiteral("・%1：").arg(t.key()) + QString::number(t.value().rows.size()) +
                                   QStringLiteral(" 行を復旧、読めない部分の行を失いました")))
            << text.toStdString();
    }
}

// The places of lost rows are named in key order: of the two rows named around a place, the one
// with the lower key first, and the places one after the other in key order.
void placesInKeyOrder(const QString& text, const FileRepair&, const Tables&, const Tables&) {
    static const QRegularExpression between(QStringLiteral("SNo=(\\d+) Sub_No=(\\d+)[^、]* と SNo=(\\d+) Sub_No=(\\d+)"));
    int named = 0;
    for (auto m = between.globalMatch(text); m.hasNext(); ++named) {
        const auto g = m.next();
        EXPECT_LT(std::pair(g.captured(1).toLongLong(), g.captured(2).toInt()), std::pair(g.captured(3).toLongLong(), g.captured(4).toInt()))
            << g.captured(0).toStdString();
    }
    EXPECT_GT(named, 0) << text.toStdString();
}

// The journal numbered against the order its lines were written in.
void numberedBackwards(const QString& file) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(db.exec("UPDATE denpyou1 SET SNo = 100000 - SNo")) << db.error().toStdString();
}

// A year repaired once with the journal's and the staging table's roots lost, and the roots of
// their indexes: no index tells whose each leaf is, so rows of the two are kept apart in their own
// table, over several pages.
void repairedWithRowsKeptApart(const QString& file) {
    QList<int> roots;
    for (const QString& root :
         column(file, "SELECT rootpage FROM sqlite_schema WHERE tbl_name IN ('denpyou1', 'denpyou1CSV') ORDER BY rootpage"))
        roots << root.toInt();
    for (int root : roots) garbagePage(file, root);
    const FileRepair r = repairDatabaseFile(file, kAt);
    ASSERT_TRUE(r.recovered);
    ASSERT_GT(pageOf(file, QString("SELECT count(*) FROM dbstat WHERE name='%1' AND pagetype='leaf'").arg(keptApartTable())), 2);
}

// A place in the table of rows kept apart is named by the page and the row number read around it.
void keptApartPlacesNamedByWhereTheyWereRead(const QString& text, const FileRepair&, const Tables&, const Tables&) {
    static const QRegularExpression twice(QStringLiteral("(ページ=\\d+) と \\1 の間"));
    EXPECT_FALSE(twice.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("・%1：\\d+ 行を復旧、[^\n]*ページ=\\d+ 行番号=\\d+ と ページ=\\d+ 行番号=\\d+ の間の行")
                                       .arg(keptApartTable()))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

// Rows kept apart by an earlier repair are back as they were, their table found by its layout:
// never nested in rows of their own, nor told as kept apart anew.
void keptApartRowsAsTheyWere(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    EXPECT_EQ(now.value(keptApartTable()).rows, was.value(keptApartTable()).rows) << text.toStdString();
    EXPECT_EQ(now.value(keptApartTable()).columns, was.value(keptApartTable()).columns);
    EXPECT_TRUE(r.keptApart.isEmpty()) << text.toStdString();
    EXPECT_TRUE(r.notes.value(0).startsWith(QStringLiteral("テーブルの一覧の一部が読めないため、次のテーブルはページに残っていた行を")) &&
                r.notes.value(0).section(QStringLiteral("："), -1).split(QStringLiteral("、")).contains(keptApartTable()))
        << text.toStdString();
}

// The staging table holding the journal's first 600 lines as they are, under the same row
// numbers (an import staged from the journal itself): the two tables' indexes name those rows alike.
void stagedFromTheJournal(const QString& file) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(db.exec("DELETE FROM denpyou1CSV; INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 600"))
        << db.error().toStdString();
    ASSERT_EQ(column(file, "SELECT count(*) FROM denpyou1CSV c JOIN denpyou1 j ON j.rowid = c.rowid AND j.SNo = c.SNo AND "
                           "j.Sub_No = c.Sub_No AND j.tekiyou1 = c.tekiyou1"),
              QStringList({"600"}));
}

// A journal leaf as it was before its lines were deleted, left as a page past the last page the
// header counts (the file grew and the header's write was lost): a page no tree leads to and
// no free list names, holding lines deleted since, outside any place the journal's tree lost.
void deletedLinesLeftPastTheEnd(const QString& file) {
    const int ps = pageSizeOf(file);
    const int leaf = pageOf(file, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' ORDER BY path LIMIT 1 OFFSET 45");
    const QByteArray older = bytesOf(file).mid(qint64(leaf - 1) * ps, ps);
    ASSERT_GT(rowidsOnLeaf(older).first(), 1000);
    ASSERT_LE(rowidsOnLeaf(older).last(), 1600);
    deleteWithoutClearing(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(older);
}

// The year comes back whole and is said to: no table's line, nothing kept apart, no backup.
void everyRowBackAndSaidSo(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    EXPECT_EQ(now.keys(), was.keys());
    for (auto t = was.begin(); t != was.end(); ++t) EXPECT_TRUE(now.value(t.key()).rows == t.value().rows) << t.key().toStdString();
    EXPECT_TRUE(r.tables.isEmpty()) << text.toStdString();
    EXPECT_TRUE(r.keptApart.isEmpty()) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
}

// A page copied over another holds rows that are back from their own page: nothing is kept
// apart for them.
void copiedRowsNotKeptApart(const QString& text, const FileRepair& r, const Tables&, const Tables&) {
    EXPECT_TRUE(r.keptApart.isEmpty()) << text.toStdString();
}

// The older copy of the leaf is kept apart as such, never put back, and the live lines it stood
// for are counted lost.
Case::Checking olderCopyKeptApart(std::shared_ptr<int> rows) {
    return [rows](const QString& text, const FileRepair& r, const Tables&, const Tables&) {
        ASSERT_GT(*rows, 20);
        EXPECT_TRUE(text.contains(QStringLiteral("denpyou1 の行と同じ番号の行（使われていないページにあったため、古い内容か削除済みの行かもしれません）：%1 行")
                                      .arg(*rows)))
            << text.toStdString();
        // Beside deleted lines free pages still hold, kept apart as maybe the journal's when the
        // free list cannot tell them.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("・denpyou1：\\d+ 行を復旧、(\\d+ 行を分けて残し、)?%1 行を失いました").arg(*rows))
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("失われたデータはありません"))) << text.toStdString();
        EXPECT_TRUE(std::any_of(r.keptApart.begin(), r.keptApart.end(),
                                [&](const KeptApart& k) { return k.older && k.tables == QStringList{"denpyou1"} && k.rows == *rows; }))
            << text.toStdString();
    };
}

// Two different rows for each number of the leaf (its older copy and the live one), both found
// outside the journal's tree: both kept apart and named, never settled by the order of the pages,
// and the live lines counted lost.
Case::Checking bothVersionsKeptApart(std::shared_ptr<int> rows) {
    return [rows](const QString& text, const FileRepair& r, const Tables&, const Tables&) {
        ASSERT_GT(*rows, 20);
        EXPECT_TRUE(std::any_of(r.keptApart.begin(), r.keptApart.end(), [&](const KeptApart& k) {
            return k.versions && k.tables == QStringList{"denpyou1"} && k.rows == 2 * *rows;
        })) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("denpyou1 の行で、同じ行番号に内容の違う行が見つかり、どれが今の行か分からない行（古い内容かもしれません）：%1 行")
                                      .arg(2 * *rows)))
            << text.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("・denpyou1：\\d+ 行を復旧、(\\d+ 行を分けて残し、)?%1 行を失いました").arg(*rows))
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("失われたデータはありません"))) << text.toStdString();
    };
}

// The import staging table grown to 5,000 lines (its tree, of the journal's layout, deeper than
// the small tables beside it), and sub-accounts under some accounts.
void fiveThousandStagedLines(const QString& file) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
                        "INSERT INTO hojokamoku(kamoku_CD, hojo_CD, \"補助科目名\") "
                        "SELECT 1000 + i % 9, printf('%03d', i), '補助' || i FROM n"))
        << db.error().toStdString();
    ASSERT_TRUE(db.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO denpyou1CSV(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1) "
                                "SELECT 30000 + i / 2, i % 2 + 1, date('2024-10-01', '+' || (i % 30) || ' days'), "
                                "'取込' || (i % 17), '相手' || (i % 13), -i * 10, i * 10, '追加の取込の摘要 ' || i FROM n")
                            .arg(5000 - kCsvLines)))
        << db.error().toStdString();
    ASSERT_EQ(column(file, "SELECT count(*) FROM denpyou1CSV"), QStringList({"5000"}));
}

// The tables the report says had no rows, made empty.
QStringList tablesSaidToHaveHadNone(const FileRepair& r) {
    const QString said = QStringLiteral("テーブルの一覧の一部が読めませんでしたが、次のテーブルは行がなかったため、空で作りました：");
    for (const QString& n : r.notes)
        if (n.startsWith(said)) return n.mid(said.size()).split(QStringLiteral("、"));
    return {};
}

// The list leaf with the journal's entries (its own, its indexes', and those of the small tables
// made before and after it) lost with the journal's root: the tables are found by their layout,
// and the index trees of the lost entries, found by theirs, witness that every row is back. The
// small tables with no row are said to be empty, not to be unknown.
void everyRowBackByTheWitnessesFoundByLayout(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    EXPECT_EQ(now.keys(), was.keys());
    for (auto t = was.begin(); t != was.end(); ++t) EXPECT_TRUE(now.value(t.key()).rows == t.value().rows) << t.key().toStdString();
    EXPECT_TRUE(r.keptApart.isEmpty()) << text.toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("読み取れたデータで作り直しました。失われたデータはありません。"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("分かりません"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("失いました"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
    const QStringList layout{"BUMON", "Head", "denpyou1", "hojokamoku"};
    for (const QString& t : layout) {
        EXPECT_TRUE(r.notes.value(0).section(QStringLiteral("："), -1).split(QStringLiteral("、")).contains(t)) << text.toStdString();
        EXPECT_GT(was.value(t).rows.size(), 0) << t.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("・%1：%2 行を復旧、失った行はありません").arg(t).arg(was.value(t).rows.size())) ||
                    !text.contains(QStringLiteral("・%1：").arg(t)))
            << text.toStdString();
    }
    // The small tables with no row (every table so named had none: see the check of every case).
    const QStringList empty = tablesSaidToHaveHadNone(r);
    EXPECT_TRUE(empty.contains("LockF") && empty.contains("SakujoDenpyou")) << text.toStdString();
}

// The journal's loss is counted, exactly, by its indexes found by their layout.
void journalsLossCountedByItsWitnessFoundByLayout(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    const qsizetype lost = was.value("denpyou1").rows.size() - now.value("denpyou1").rows.size();
    EXPECT_GT(lost, 20);
    EXPECT_TRUE(text.contains(QStringLiteral("・denpyou1：%1 行を復旧、%2 行を失いました\n").arg(now.value("denpyou1").rows.size()).arg(lost)))
        << text.toStdString();
    EXPECT_TRUE(r.keptApart.isEmpty()) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("修復できなかったものがあります。"))) << text.toStdString();
}

// Free pages still holding deleted lines, and the header's free-list fields zeroed, with no other
// damage: the lines are kept apart as maybe deleted, and that is no failure of the repair.
void deletedLinesKeptApartBesideARepair(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    for (auto t = was.begin(); t != was.end(); ++t) EXPECT_TRUE(now.value(t.key()).rows == t.value().rows) << t.key().toStdString();
    ASSERT_EQ(r.keptApart.size(), 1) << text.toStdString();
    EXPECT_TRUE(r.keptApart[0].notLive);
    EXPECT_GT(r.keptApart[0].rows, 100);
    EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("読み取れたデータで作り直しました。失われたデータはありません。"))) << text.toStdString();
    // The staging table has the journal's layout, and its indexes do not name them either.
    EXPECT_TRUE(text.contains(QStringLiteral("denpyou1、denpyou1CSV の行の形をした行（索引にないため、削除済みの行かもしれません）：%1 行")
                                  .arg(r.keptApart[0].rows)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("完全ではありません"))) << text.toStdString();
    RepairReport report;
    report.files << r;
    EXPECT_TRUE(report.lostNothing());
}

// The journal came back as the clerk left it, and its line says no loss.
void journalBackWhole(const QString& text, const FileRepair&, const Tables& was, const Tables& now) {
    EXPECT_TRUE(now.value("denpyou1").rows == was.value("denpyou1").rows);
    EXPECT_FALSE(QRegularExpression(QStringLiteral("・denpyou1：[^\n]*失いました")).match(text).hasMatch()) << text.toStdString();
}

// The journal rebuilt by copy the way another tool does it, without clearing the pages it frees:
// renamed aside, made again with its indexes, its lines copied (numbered afresh) and the old one
// dropped. The freed pages still hold the whole old journal and its indexes.
void journalRebuiltByCopyWithoutClearing(const QString& file) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
    QStringList made, cols;
    db.column("SELECT sql FROM sqlite_schema WHERE tbl_name='denpyou1' AND sql IS NOT NULL ORDER BY type DESC", made);
    db.column("SELECT '\"' || name || '\"' FROM pragma_table_info('denpyou1') ORDER BY cid", cols);
    ASSERT_GT(made.size(), 2);
    QStringList sql{"PRAGMA secure_delete=OFF", "BEGIN", "ALTER TABLE denpyou1 RENAME TO rebuild_old"};
    for (const QString& name : column(file, "SELECT name FROM sqlite_schema WHERE tbl_name='denpyou1' AND type='index' AND sql IS NOT NULL"))
        sql << QString("DROP INDEX \"%1\"").arg(name);
    sql += made;
    sql << QString("INSERT INTO denpyou1(%1) SELECT %1 FROM rebuild_old ORDER BY rowid").arg(cols.join(','));
    sql << "DROP TABLE rebuild_old" << "COMMIT";
    ASSERT_TRUE(db.exec(sql.join(";\n"))) << db.error().toStdString();
}

// The departments' leaf as it was, copied onto a free page, and one department renamed since:
// the list leaf with the departments' entry and the free-list fields are then lost.
struct OlderDepartmentsLeaf {
    static constexpr int kRenamed = 5;
    void prepare(const QString& file) const {
        const int ps = pageSizeOf(file), root = rootOf(file, "BUMON");
        const QByteArray older = bytesOf(file).mid(qint64(root - 1) * ps, ps);
        ASSERT_EQ(older[0], char(0x0d));
        deleteWithoutClearing(file);
        {
            FileDb db;
            ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
            ASSERT_TRUE(db.exec(QString("UPDATE BUMON SET Bumonmei = Bumonmei || '改' WHERE code = %1").arg(kRenamed)));
        }
        const QByteArray now = bytesOf(file);
        const int trunk = be32At(now, 32);
        ASSERT_GT(trunk, 1);
        ASSERT_GT(be32At(now, qint64(trunk - 1) * ps + 4), 0);
        overwrite(file, qint64(be32At(now, qint64(trunk - 1) * ps + 8) - 1) * ps, older);
    }
    static Damage damage(const QString& file) {
        const int list = listLeafOf(file, "BUMON");
        overwrite(file, 32, QByteArray(8, '\0'));
        return garbagePage(file, list);
    }
};

// Every department but the renamed one is back; that one's two versions are kept apart, and its
// line counts it lost.
void departmentsBackButTheRenamedOne(const QString& text, const FileRepair& r, const Tables& was, const Tables& now) {
    const auto& before = was.value("BUMON").rows;
    const auto& after = now.value("BUMON").rows;
    EXPECT_EQ(after.size(), before.size() - 1) << text.toStdString();
    for (auto row = before.begin(); row != before.end(); ++row)
        if (row.key() != OlderDepartmentsLeaf::kRenamed) {
            EXPECT_EQ(after.value(row.key()), row.value()) << row.key();
        }
    EXPECT_TRUE(text.contains(QStringLiteral("・BUMON：%1 行を復旧、1 行を失いました").arg(before.size() - 1))) << text.toStdString();
    EXPECT_TRUE(std::any_of(r.keptApart.begin(), r.keptApart.end(), [](const KeptApart& k) { return k.tables == QStringList{"BUMON"} && k.rows == 2; }))
        << text.toStdString();
}

// The tables named came back whole, and no line tells a loss of them, counted or not.
Case::Checking backWholeWithNoLineOf(const QStringList& tables) {
    return [tables](const QString& text, const FileRepair&, const Tables& was, const Tables& now) {
        for (const QString& t : tables) {
            EXPECT_TRUE(now.value(t).rows == was.value(t).rows) << t.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("・%1：").arg(t))) << text.toStdString();
        }
    };
}

std::vector<Case> cases(const QString& year) {
    const OlderRoot older, olderLost, olderListZeroed;
    // Lines of one journal leaf changed in an indexed column, that one index's pages written back.
    const QString someLines = "rowid BETWEEN 1201 AND 1252";
    const StaleIndex staleDates{"denpyou1_hizuke", "UPDATE denpyou1 SET hizuke = date(hizuke, '+1 day') WHERE " + someLines};
    const StaleIndex staleDepartments{"denpyou1_FlgT", "UPDATE denpyou1 SET FlgT = (FlgT + 1) % 41 WHERE " + someLines};
    const StaleIndex staleNumbers{"sqlite_autoindex_denpyou1_1", "UPDATE denpyou1 SET SNo = SNo + 100000 WHERE " + someLines};
    // One voucher deleted, the leaf of the key index that named it written back.
    const StaleIndex staleDeletion{"sqlite_autoindex_denpyou1_1", "DELETE FROM denpyou1 WHERE SNo = 500"};
    const StaleIndex staleDeletionListLost{"sqlite_autoindex_denpyou1_1", "DELETE FROM denpyou1 WHERE SNo = 500"};
    const OlderLeafOnAFreePage olderLeaf, olderLeafTrunk, olderLeafList, olderLeafTrunkList;
    const OlderLeafOnAFreePage olderLeafBelow{OlderLeafOnAFreePage::Where::Lowest, 58},
        olderLeafAbove{OlderLeafOnAFreePage::Where::Highest};
    const SavedLinesLostWrite savedLost;
    const OlderDepartmentsLeaf olderDepartments;
    const DeletionWritesLost deletionIndexesLost, deletionTrunkLost{true};
    std::vector<Case> out{
        {"GarbageOverAJournalLeaf", Fixture::Year,
         [](const QString& f) {
             return garbagePage(f, pageOf(f, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' "
                                             "ORDER BY path LIMIT 1 OFFSET 40"));
         }},
        // A leaf whose sectors came back as zeros, and the header with them: the leaf looks like
        // a cleared free page, yet held rows.
        {"ZerosOverAJournalLeafAndTheHeader", Fixture::Year,
         [](const QString& f) {
             const int leaf = pageOf(f, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='leaf' "
                                        "ORDER BY path LIMIT 1 OFFSET 20");
             overwrite(f, qint64(leaf - 1) * pageSizeOf(f), QByteArray(pageSizeOf(f), '\0'));
             overwrite(f, 0, QByteArray(100, '\0'));
             return Damage{{leaf}};
         }},
        {"GarbageOverTheJournalRoot", Fixture::Year, garbageOverRoots({"denpyou1"})},
        {"GarbageOverTheDepartments", Fixture::Year, garbageOverRoots({"BUMON"})},
        {"HeaderZeroed", Fixture::Year,
         [](const QString& f) {
             overwrite(f, 0, QByteArray(100, '\0'));
             return Damage{};
         }},
        {"FirstPageZeroed", Fixture::Year, firstPageZeroed},
        {"CutAt5Percent", Fixture::Year, [](const QString& f) { return cut(f, 5, 1234); }},
        {"CutAt50Percent", Fixture::Year, [](const QString& f) { return cut(f, 50, 100); }},
        {"CutAt77Percent", Fixture::Year, [](const QString& f) { return cut(f, 77, 3000); }},
        {"CutAt90Percent", Fixture::Year, [](const QString& f) { return cut(f, 90, 2000); }},
        {"TwoPagesFirstZeroed", Fixture::TwoPages,
         [](const QString& f) {
             EXPECT_EQ(QFileInfo(f).size(), 2 * pageSizeOf(f));
             return firstPageZeroed(f);
         }},
        // The staging table's entry and the journal's root: the journal's leaves and the
        // staging table's tree could each be either table's by their layout, but the journal's
        // indexes name the journal's rows.
        {"ListPageAndTheRootOfASameLayoutTable", Fixture::Year,
         [](const QString& f) {
             const int list = listLeafOf(f, "denpyou1CSV"), root = rootOf(f, "denpyou1");
             garbagePage(f, list);
             garbagePage(f, root);
             return Damage{{list, root}};
         },
         kListLost},
        // Both roots lost: the tables' key indexes tell whose each leaf is.
        {"SameLayoutTablesLoseTheSameRowIds", Fixture::Year, garbageOverRoots({"denpyou1", "denpyou1CSV"})},
        // A leaf of deleted lines no tree leads to, past the end the header knows, while a journal
        // leaf elsewhere and the journal's indexes are lost: its rows lie outside the place the
        // journal's tree lost, so they are no rows of it, and are not put back.
        {"DeletedLinesPastTheEndAndAJournalLeafWithTheJournalsIndexesLost", Fixture::Year,
         [](const QString& f) {
             Damage d = garbagePage(f, journalLeaf(f, 20));
             d.lost.unite(journalsIndexesLost(f).lost);
             return d;
         },
         {}, deletedLinesLeftPastTheEnd},
        // The same when their indexes name the same rows alike: those are kept apart, and are
        // no loss of either table.
        {"SameLayoutTablesNamingTheSameRowsLoseTheirRoots", Fixture::Year, garbageOverRoots({"denpyou1", "denpyou1CSV"}),
         {"denpyou1", "denpyou1CSV"}, stagedFromTheJournal},
        // Leaves of the two that no tree leads to, over row numbers only one of them lost: each
        // goes back to its own table.
        {"SameLayoutTablesLoseDifferentRowIds", Fixture::Year,
         [](const QString& f) {
             misdirectChild(f, "denpyou1", 40);
             misdirectChild(f, "denpyou1CSV", 2);
             return Damage{};
         }},
        // Free pages that still hold deleted lines, and the free list cannot be read: leaves no
        // tree leads to may be those, so none goes back into the journal.
        {"StaleFreePagesAndTheHeaderLost", Fixture::Year,
         [](const QString& f) {
             const int root = rootOf(f, "denpyou1");
             overwrite(f, 0, QByteArray(100, '\0'));
             garbagePage(f, root);
             return Damage{{root}};
         },
         {"denpyou1"}, deleteWithoutClearing},
        {"StaleFreePagesAndTheFreeListTrunkLost", Fixture::Year,
         [](const QString& f) {
             const QByteArray head = bytesOf(f).left(40);
             const int trunk = (uchar(head[32]) << 24) | (uchar(head[33]) << 16) | (uchar(head[34]) << 8) | uchar(head[35]);
             EXPECT_GT(trunk, 1);
             const int root = rootOf(f, "denpyou1");
             garbagePage(f, trunk);
             garbagePage(f, root);
             return Damage{{trunk, root}};
         },
         {"denpyou1"}, deleteWithoutClearing},
        // The whole table list on the first page, lost: the journal's layout fits the staging
        // table too, but the file's format marks name the journal alone.
        {"JournalOnlyFirstPageZeroed", Fixture::JournalOnly, firstPageZeroed},
        // Without the marks either table could own the journal's tree: it is kept apart, and
        // the year is still rebuilt.
        {"JournalOnlyWithoutFormatMarksFirstPageZeroed", Fixture::JournalOnly, firstPageZeroed, {"denpyou1"}, dropFormatMarks},
        {"WorkJournalsLoseTheSameRowIds", Fixture::Work, garbageOverRoots({"denpyou1", "denpyou1B"}), {"denpyou1", "denpyou1B"}},
        // The work folder's table list lost: each index tree found among the pages fits the rows
        // of both journals (one layout, neither's entry left), so none witnesses either and no
        // line goes to a journal on the word of the other's index.
        {"WorkFirstPageZeroed", Fixture::Work, firstPageZeroed, {"denpyou1", "denpyou1B"}},
        {"NoRoomToKeepTheDamagedFile", Fixture::Year, garbageOverRoots({"denpyou1"}), {}, {}, Aside::FolderInTheWay},
        // A healthy year whose repair cannot run: nothing is changed, nothing lost.
        {"HealthyYearOnAFullDisk", Fixture::Year, [](const QString&) { return Damage{}; }, {}, {}, Aside::NoRoomAtAll},
        {"HealthyYearOnAReadOnlyDisk", Fixture::Year, [](const QString&) { return Damage{}; }, {}, {}, Aside::ReadOnly},
        {"HealthyYearInAFileThatCannotBeOpened", Fixture::Year, [](const QString&) { return Damage{}; }, {}, {}, Aside::Unreadable},
        // A damaged year on a read-only disk: the copy aside is made elsewhere than the engine
        // writes, so the fresh file is what cannot be made.
        {"DamagedYearOnAReadOnlyDisk", Fixture::Year, garbageOverRoots({"denpyou1"}), {}, {}, Aside::ReadOnly},
        // Three lines saved, their leaf's write lost: the indexes name them, so they are lost,
        // and counted, though the tree reads whole.
        {"SavedLinesWhoseLeafWriteWasLost", Fixture::Year, [savedLost](const QString& f) { return savedLost.writeBack(f); }, {},
         [savedLost](const QString& f) { savedLost.prepare(f); }},
        // A stale key leaf naming a deleted voucher, and the list leaf with the journal's entries:
        // the other two indexes, found by their layout, and the journal agree that it is gone.
        {"StaleKeyIndexLeafNamesADeletedVoucherWithTheListLeafLost", Fixture::Year,
         [staleDeletionListLost](const QString& f) {
             Damage d = staleDeletionListLost.writeBack(f);
             garbagePage(f, listLeafOf(f, "denpyou1"));
             return d;
         },
         {}, [staleDeletionListLost](const QString& f) { staleDeletionListLost.prepare(f); }, Aside::Room, journalBackWhole},
        // Damage only in the work folder: its tables come back with the next run of a total.
        {"WorkJournalLeafLost", Fixture::Work, [](const QString& f) { return garbagePage(f, journalLeaf(f, 10)); }},
        {"FullDiskForTheDamagedFilesCopy", Fixture::Year, garbageOverRoots({"denpyou1"}), {}, {}, Aside::FullDisk},
        {"PageSizeFieldReads8192", Fixture::Year, pageSizeField(8192), {}, {}, Aside::Room, readByThePagesSize(8192)},
        {"PageSizeFieldReads1024", Fixture::Year, pageSizeField(1024), {}, {}, Aside::Room, readByThePagesSize(1024)},
        // The departments' entry and a journal leaf: the tables found by their layout came back
        // whole, which their lines say. The same list leaf holds the journal's entry and its
        // indexes'. The file has no free pages: every tree no walk reached is the one tree of
        // one lost table, the journal's whole but for the leaf overwritten, so the header's empty
        // free list is believed and the journal's rows go back (the lost leaf's, uncounted with
        // no index, said to be lost), none kept apart.
        {"ListLeafOfTheDepartmentsAndAJournalLeaf", Fixture::Year,
         [](const QString& f) {
             const int list = listLeafOf(f, "BUMON"), leaf = journalLeaf(f, 40);
             EXPECT_EQ(listLeafOf(f, "denpyou1"), list);
             garbagePage(f, list);
             garbagePage(f, leaf);
             return Damage{{list, leaf}};
         },
         {}, {}, Aside::Room, noLineSaysLossOfATableThatCameBackWhole},
        {"JournalLeafOfKeysAgainstTheRowOrder", Fixture::Year, [](const QString& f) { return garbagePage(f, journalLeaf(f, 30)); },
         {}, numberedBackwards, Aside::Room, placesInKeyOrder},
        {"LeafOfTheRowsKeptApart", Fixture::Year,
         [](const QString& f) {
             return garbagePage(f, pageOf(f, QString("SELECT pageno FROM dbstat WHERE name='%1' AND pagetype='leaf' ORDER BY path "
                                                     "LIMIT 1 OFFSET 1").arg(keptApartTable())));
         },
         {}, repairedWithRowsKeptApart, Aside::Room, keptApartPlacesNamedByWhereTheyWereRead},
        {"ListEntryOfTheRowsKeptApart", Fixture::Year,
         [](const QString& f) { return garbagePage(f, listLeafOf(f, keptApartTable())); },
         kListLost, repairedWithRowsKeptApart, Aside::Room, keptApartRowsAsTheyWere},
        // A whole, valid leaf where another one was: its rows lie outside the bounds its parent
        // gives, so it is not that place's leaf, and the journal's key index counts the loss.
        {"JournalLeafOverwrittenByAnotherJournalLeaf", Fixture::Year,
         [](const QString& f) { return copyPage(f, leafOf(f, "denpyou1", 10), leafOf(f, "denpyou1", 40)); }},
        // The same with no index to count the loss: the copy is still no leaf of that place.
        {"JournalLeafOverwrittenByAnotherJournalLeafAndTheJournalsIndexesLost", Fixture::Year,
         [](const QString& f) {
             Damage d = copyPage(f, leafOf(f, "denpyou1", 10), leafOf(f, "denpyou1", 40));
             d.lost.unite(journalsIndexesLost(f).lost);
             return d;
         },
         {}, {}, Aside::Room, copiedRowsNotKeptApart},
        {"JournalLeafOverwrittenByAStagingLeaf", Fixture::Year,
         [](const QString& f) { return copyPage(f, leafOf(f, "denpyou1CSV", 3), leafOf(f, "denpyou1", 5)); }},
        // The header's free-list fields read as an empty list, over free pages that still hold
        // deleted lines: no index names those, so none of them comes back.
        {"FreeListFieldsZeroedOverStaleFreePages", Fixture::Year,
         [](const QString& f) {
             overwrite(f, 32, QByteArray(8, '\0'));
             return garbagePage(f, leafOf(f, "denpyou1", 20));
         },
         {}, deleteWithoutClearing},
        // The same with no index to tell live rows: pages no tree reaches beside an empty free
        // list may be free ones, so none of them goes back into the journal.
        {"FreeListFieldsZeroedOverStaleFreePagesAndTheJournalsTreesLost", Fixture::Year,
         [](const QString& f) {
             overwrite(f, 32, QByteArray(8, '\0'));
             return journalsTreesLost(f);
         },
         {"denpyou1"}, deleteWithoutClearing},
        // A journal-only file whose table list is lost and whose end is cut off: its rows are
        // kept apart and its line says so, and that rows were lost.
        {"JournalOnlyFirstPageZeroedAndCutAt50Percent", Fixture::JournalOnly,
         [](const QString& f) {
             Damage d = cut(f, 50, 100);
             d.lost.unite(firstPageZeroed(f).lost);
             return d;
         },
         {"denpyou1"}},
        // The free list cannot be read and the journal is found by its layout alone: its own
        // tree and the free pages that still hold deleted lines all fit it, so none is its for
        // certain.
        {"StaleFreePagesWithTheJournalsEntriesAndTheHeaderLost", Fixture::Year, journalsEntriesAndTheHeaderLost,
         kListLost + QStringList{"denpyou1"}, deleteWithoutClearing},
        // A free list shorter than the header's count of free pages is not known whole: pages
        // it no longer names may be free ones, and no index tells the journal's rows.
        {"StaleFreePagesAShortFreeListAndTheJournalsTreesLost", Fixture::Year,
         [](const QString& f) {
             const QByteArray head = bytesOf(f).left(40);
             const int trunk = (uchar(head[32]) << 24) | (uchar(head[33]) << 16) | (uchar(head[34]) << 8) | uchar(head[35]);
             const qint64 at = qint64(trunk - 1) * pageSizeOf(f);
             const QByteArray t = bytesOf(f).mid(at, 8);
             const int leaves = (uchar(t[4]) << 24) | (uchar(t[5]) << 16) | (uchar(t[6]) << 8) | uchar(t[7]);
             EXPECT_GT(leaves, 10);
             overwrite(f, at + 4, QByteArray::fromHex(QByteArray::number(leaves - 10, 16).rightJustified(8, '0')));
             return journalsTreesLost(f);
         },
         {"denpyou1"}, deleteWithoutClearing},
        // The journal's root written back as it was before lines were deleted: it leads to free
        // pages that still hold them. The journal's indexes do not name those rows; without
        // them (its entries lost), the older root's tree is not whole, some of its pages being
        // the staging table's now, and is no tree to trust.
        {"JournalRootOverwrittenByItsOlderCopy", Fixture::Year, [older](const QString& f) { return older.writeBack(f); },
         {}, [older](const QString& f) { older.prepare(f); }},
        {"JournalRootOverwrittenByItsOlderCopyWithTheJournalsEntriesAndTheHeaderLost", Fixture::Year,
         [olderLost](const QString& f) {
             Damage d = olderLost.writeBack(f);
             d.lost.unite(journalsEntriesAndTheHeaderLost(f).lost);
             return d;
         },
         kListLost + QStringList{"denpyou1"}, [olderLost](const QString& f) { olderLost.prepare(f); }},
        // The same with the header there but its free-list fields reading as an empty list: the
        // older root's tree leads into the staging table's pages, so it is no tree whole but for
        // pages damage overwrote, and the empty list is not believed for it.
        {"JournalRootOverwrittenByItsOlderCopyWithTheJournalsEntriesLostAndTheFreeListFieldsZeroed", Fixture::Year,
         [olderListZeroed](const QString& f) {
             Damage d = olderListZeroed.writeBack(f);
             d.lost.unite(journalsEntriesLost(f).lost);
             overwrite(f, 32, QByteArray(8, '\0'));
             return d;
         },
         kListLost + QStringList{"denpyou1"}, [olderListZeroed](const QString& f) { olderListZeroed.prepare(f); }},
        // An indexed column of some lines changed, and the writes of that one index lost: the
        // table's tree reads whole and is the witness of its rows; the stale index is outvoted.
        {"StaleDateIndexAfterTheDatesOfSomeLinesMoved", Fixture::Year, [staleDates](const QString& f) { return staleDates.writeBack(f); },
         {}, [staleDates](const QString& f) { staleDates.prepare(f); }, Aside::Room, everyRowBackAndSaidSo},
        {"StaleDepartmentIndexAfterADepartmentChange", Fixture::Year,
         [staleDepartments](const QString& f) { return staleDepartments.writeBack(f); }, {},
         [staleDepartments](const QString& f) { staleDepartments.prepare(f); }, Aside::Room, everyRowBackAndSaidSo},
        {"StaleKeyIndexAfterARenumbering", Fixture::Year, [staleNumbers](const QString& f) { return staleNumbers.writeBack(f); },
         {}, [staleNumbers](const QString& f) { staleNumbers.prepare(f); }, Aside::Room, everyRowBackAndSaidSo},
        // The key index still names the lines of a deleted voucher: the journal's whole tree says
        // they are gone, so nothing is lost and no backup is advised.
        {"StaleKeyIndexLeafNamesADeletedVoucher", Fixture::Year, [staleDeletion](const QString& f) { return staleDeletion.writeBack(f); },
         {}, [staleDeletion](const QString& f) { staleDeletion.prepare(f); }, Aside::Room, everyRowBackAndSaidSo},
        // A leaf no interior page leads to any more, the date and department indexes lost and a
        // leaf of the key index: the key index, read in part, still names the leaf's rows, and
        // they go back.
        {"UnreachedJournalLeafNamedByAPartlyReadKeyIndex", Fixture::Year,
         [](const QString& f) {
             misdirectChild(f, "denpyou1", 40);
             Damage d;
             for (const QString& root : column(f, "SELECT rootpage FROM sqlite_schema WHERE name IN ('denpyou1_hizuke', 'denpyou1_FlgT')"))
                 d.lost.unite(garbagePage(f, root.toInt()).lost);
             d.lost.unite(garbagePage(f, pageOf(f, "SELECT pageno FROM dbstat WHERE name='sqlite_autoindex_denpyou1_1' AND "
                                                   "pagetype='leaf' ORDER BY path LIMIT 1")).lost);
             return d;
         }},
        // A free page holds an older copy of a live journal leaf, the live leaf is damaged and
        // the free list cannot tell the free pages: the copy is kept apart as possibly older,
        // and the live lines counted lost.
        {"OlderCopyOfAJournalLeafOnAFreePageAndTheFreeListFieldsZeroed", Fixture::Year,
         [olderLeaf](const QString& f) { return olderLeaf.damage(f, false); }, {},
         [olderLeaf](const QString& f) { olderLeaf.prepare(f); }, Aside::Room, olderCopyKeptApart(olderLeaf.rows)},
        {"OlderCopyOfAJournalLeafOnAFreePageAndTheFreeListTrunkLost", Fixture::Year,
         [olderLeafTrunk](const QString& f) { return olderLeafTrunk.damage(f, true); }, {},
         [olderLeafTrunk](const QString& f) { olderLeafTrunk.prepare(f); }, Aside::Room, olderCopyKeptApart(olderLeafTrunk.rows)},
        {"OlderCopyOfAJournalLeafOnAFreePageWithTheListLeafAndTheFreeListFieldsLost", Fixture::Year,
         [olderLeafList](const QString& f) { return olderLeafList.damage(f, false, true); }, kListLost,
         [olderLeafList](const QString& f) { olderLeafList.prepare(f); }, Aside::Room, olderCopyKeptApart(olderLeafList.rows)},
        {"OlderCopyOfAJournalLeafOnAFreePageWithTheListLeafAndTheFreeListTrunkLost", Fixture::Year,
         [olderLeafTrunkList](const QString& f) { return olderLeafTrunkList.damage(f, true, true); }, kListLost,
         [olderLeafTrunkList](const QString& f) { olderLeafTrunkList.prepare(f); }, Aside::Room,
         olderCopyKeptApart(olderLeafTrunkList.rows)},
        // The older copy of a leaf on a free page before the live leaf, and after it, with the live
        // leaf intact and the list leaf, the free-list fields and the journal's root lost.
        {"OlderCopyOfAJournalLeafOnALowerFreePageWithTheListLeafTheFreeListAndTheRootLost", Fixture::Year,
         [olderLeafBelow](const QString& f) { return olderLeafBelow.listFreeListAndRoot(f); }, {"denpyou1"},
         [olderLeafBelow](const QString& f) { olderLeafBelow.prepare(f); }, Aside::Room, bothVersionsKeptApart(olderLeafBelow.rows)},
        {"OlderCopyOfAJournalLeafOnAHigherFreePageWithTheListLeafTheFreeListAndTheRootLost", Fixture::Year,
         [olderLeafAbove](const QString& f) { return olderLeafAbove.listFreeListAndRoot(f); }, {"denpyou1"},
         [olderLeafAbove](const QString& f) { olderLeafAbove.prepare(f); }, Aside::Room, bothVersionsKeptApart(olderLeafAbove.rows)},
        // A journal leaf overwritten by a copy of another, and the list leaf with the journal's
        // entry and its indexes': the journal is found by its layout and walked within its
        // pages' bounds, so the copy is no leaf of that place, and the place is a loss.
        {"JournalLeafOverwrittenByAnotherJournalLeafWithTheJournalsEntriesLost", Fixture::Year,
         [](const QString& f) {
             Damage d = copyPage(f, leafOf(f, "denpyou1", 10), leafOf(f, "denpyou1", 40));
             d.lost.unite(journalsEntriesLost(f).lost);
             return d;
         },
         {}, {}, Aside::Room, copiedRowsNotKeptApart},
        // The list leaf with the journal's entries and the journal's root, beside 5,000 staged
        // lines: every row comes back, and the witnesses found by their layout say so.
        {"ListLeafOfTheJournalsEntriesAndTheJournalRootBesideFiveThousandStagedLines", Fixture::Year,
         [](const QString& f) {
             const int list = listLeafOf(f, "denpyou1"), root = rootOf(f, "denpyou1");
             garbagePage(f, list);
             garbagePage(f, root);
             return Damage{{list, root}};
         },
         {}, fiveThousandStagedLines, Aside::Room, everyRowBackByTheWitnessesFoundByLayout},
        // The same with a journal leaf lost besides: the key index found by its layout counts the
        // leaf's lines, while the tables with no witness may have lost rows on that page.
        {"ListLeafOfTheJournalsEntriesTheJournalRootAndAJournalLeafBesideFiveThousandStagedLines", Fixture::Year,
         [](const QString& f) {
             const int list = listLeafOf(f, "denpyou1"), root = rootOf(f, "denpyou1"), leaf = journalLeaf(f, 40);
             garbagePage(f, list);
             garbagePage(f, root);
             garbagePage(f, leaf);
             return Damage{{list, root, leaf}};
         },
         {}, fiveThousandStagedLines, Aside::Room, journalsLossCountedByItsWitnessFoundByLayout},
        // Deleted lines whose deletion's writes of the header and the indexes (or the free list's
        // trunk) were lost, with the list leaf of the journal's entries: the journal's tree, found
        // by its layout, reads whole without them, so none of them comes back.
        {"DeletedLinesWithTheHeaderAndTheIndexesWrittenBackAndTheListLeafLost", Fixture::Year,
         [deletionIndexesLost](const QString& f) { return deletionIndexesLost.writeBack(f); }, kListLost,
         [deletionIndexesLost](const QString& f) { deletionIndexesLost.prepare(f); }},
        {"DeletedLinesWithTheHeaderAndTheTrunkWrittenBackAndTheListLeafLost", Fixture::Year,
         [deletionTrunkLost](const QString& f) { return deletionTrunkLost.writeBack(f); }, kListLost,
         [deletionTrunkLost](const QString& f) { deletionTrunkLost.prepare(f); }},
        // The journal rebuilt by copy earlier, its old tree left on free pages, then the list leaf
        // with its entries and the free-list fields lost: the journal's one tree that its
        // indexes name holds every live line, and no live line is kept apart.
        Case{"JournalRebuiltByCopyThenItsListLeafAndTheFreeListFieldsLost", Fixture::Year,
         [](const QString& f) {
             overwrite(f, 32, QByteArray(8, '\0'));
             return journalsEntriesLost(f);
         },
         kListLost, journalRebuiltByCopyWithoutClearing, Aside::Room, journalBackWhole},
        // An older copy of the departments' leaf on a free page, one department renamed since,
        // the list leaf and the free-list fields lost: the departments both copies hold alike
        // are back; the renamed one's two versions are kept apart and it is counted lost.
        Case{"OlderDepartmentsLeafOnAFreePageWithTheListLeafAndTheFreeListFieldsLost", Fixture::Year,
         [](const QString& f) { return OlderDepartmentsLeaf::damage(f); }, kListLost + QStringList{"BUMON"},
         [olderDepartments](const QString& f) { olderDepartments.prepare(f); }, Aside::Room, departmentsBackButTheRenamedOne},
        // Three damages: the list leaf with the departments' and the header's entries, the
        // free-list fields and a journal leaf. The departments and the header come back whole
        // and no line says their loss is not known.
        Case{"ListLeafOfTheDepartmentsTheFreeListFieldsAndAJournalLeaf", Fixture::Year,
         [](const QString& f) {
             // The pages are found before any is damaged: the engine reads no damaged list.
             const QList<int> pages{listLeafOf(f, "BUMON"), listLeafOf(f, "Head"), journalLeaf(f, 25)};
             EXPECT_FALSE(pages.contains(0));
             Damage d;
             for (int p : pages) d.lost.unite(garbagePage(f, p).lost);
             overwrite(f, 32, QByteArray(8, '\0'));
             return d;
         },
         kListLost, deleteWithoutClearing, Aside::Room, backWholeWithNoLineOf({"BUMON", "Head"})},
        // Deleted lines on free pages the header no longer leads to, and nothing else.
        {"FreeListFieldsZeroedOverStaleFreePagesAlone", Fixture::Year,
         [](const QString& f) {
             overwrite(f, 32, QByteArray(8, '\0'));
             return Damage{};
         },
         {}, deleteWithoutClearing, Aside::Room, deletedLinesKeptApartBesideARepair},
    };
    // Each leaf page of the table list in turn: the tables whose entries it held are found by
    // their layouts.
    const QStringList leaves = column(year, "SELECT pageno FROM dbstat WHERE name IN ('sqlite_schema', 'sqlite_master') "
                                            "AND pagetype='leaf' ORDER BY pageno");
    EXPECT_GT(leaves.size(), 2);
    // The ratio table's columns follow from the departments: its rows go back to it unless the
    // departments' entry was lost with its own.
    const int departments = listLeafOf(year, "BUMON"), ratios = listLeafOf(year, "anbunwari");
    EXPECT_NE(ratios, departments);
    for (const QString& leaf : leaves)
        out.push_back({"GarbageOverListLeaf" + leaf.toStdString(), Fixture::Year,
                       [n = leaf.toInt()](const QString& f) { return garbagePage(f, n); },
                       leaf.toInt() == departments ? kListLost : QStringList(), {}, Aside::Room,
                       leaf.toInt() == ratios ? Case::Checking(ratiosFoundWhole) : Case::Checking()});
    return out;
}

// The rows the repair kept apart: per row number, the tables named as possible owners and the
// values as text, as many as `width`.
QMultiMap<qint64, QPair<QStringList, std::string>> keptApart(const QString& file, int width) {
    QMultiMap<qint64, QPair<QStringList, std::string>> out;
    const QString table = keptApartTable();
    const int have = column(file, QString("SELECT count(*) FROM pragma_table_info('%1') WHERE name LIKE '値%'").arg(table))
                         .value(0).toInt();
    if (have < width) return out;
    QStringList vals;
    for (int i = 1; i <= width; ++i) vals << QString("quote(\"値%1\")").arg(i);
    const QStringList rows = column(file, QString("SELECT \"行番号\" || '\t' || \"候補\" || '\t' || %1 FROM \"%2\"")
                                              .arg(vals.join(" || '|' || "), table));
    for (const QString& r : rows)
        out.insert(r.section('\t', 0, 0).toLongLong(),
                   {r.section('\t', 1, 1).split(QStringLiteral("、"), Qt::SkipEmptyParts), r.section('\t', 2).toStdString()});
    return out;
}

// How many rows kept apart are no live row of any table the original held (a row deleted
// before the damage, left on a free page). Rows an earlier repair kept apart, back as they were,
// are rows the original held.
qint64 apartRowsNotLive(const QString& file, const Tables& original) {
    const QString table = keptApartTable();
    const int have = column(file, QString("SELECT count(*) FROM pragma_table_info('%1') WHERE name LIKE '値%'").arg(table))
                         .value(0).toInt();
    if (have == 0) return 0;
    QSet<std::string> live;
    for (const Table& t : original)
        for (auto row = t.rows.begin(); row != t.rows.end(); ++row)
            live.insert(std::to_string(row.key()) + "|" + t.recorded(row.key()));
    const Table& before = original.value(table);
    QStringList whole;
    for (const QString& c : column(file, QString("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table)))
        whole << QString("quote(\"%1\")").arg(c);
    QStringList vals;
    for (int i = 1; i <= have; ++i) vals << QString("quote(\"値%1\")").arg(i);
    qint64 stale = 0;
    for (const QString& r : column(file, QString("SELECT rowid || '\t' || %3 || '\t' || \"行番号\" || '\t' || %1 FROM \"%2\"")
                                             .arg(vals.join(" || '|' || "), table, whole.join(" || '|' || ")))) {
        const QStringList parts = r.split('\t');
        if (before.rows.value(parts[0].toLongLong()) == parts[1].toStdString()) continue;
        QStringList v = r.section('\t', 3).split('|');
        // The row's own values, the columns kept apart beyond them empty.
        while (!v.isEmpty() && v.last() == "NULL") v.removeLast();
        bool found = false;
        for (QStringList w = v; !found && w.size() <= have; w << "NULL")
            found = live.contains(r.section('\t', 2, 2).toStdString() + "|" + w.join('|').toStdString());
        stale += !found;
    }
    return stale;
}

}  // namespace

TEST(Repair, DamagedYearComesBackRowByRowWithItsKeysAndTheLossCounted) {
    peltest::TempDir tmp;
    const QString yearDir = tmp.sub("year", true), twoDir = tmp.sub("two", true), journalDir = tmp.sub("journal", true);
    const QString workDir = tmp.sub("work", true), wkDataDir = tmp.sub("WKData", true);
    buildYear(yearDir);
    buildTwoPages(twoDir);
    buildJournalOnly(journalDir);
    buildWork(wkDataDir);
    const QMap<Fixture, QString> fixtures{
        {Fixture::Year, yearDir}, {Fixture::TwoPages, twoDir}, {Fixture::JournalOnly, journalDir}, {Fixture::Work, wkDataDir}};
    QMap<Fixture, Tables> originals;
    for (auto f = fixtures.begin(); f != fixtures.end(); ++f) originals[f.key()] = readTables(f.value() + "/tables.db", true);
    const Tables& year = originals[Fixture::Year];
    // The fixture is what it says.
    ASSERT_EQ(year.value("BUMON").rows.size(), kDepartments);
    ASSERT_EQ(year.value("BUMON").rows.firstKey(), 0);
    ASSERT_EQ(year.value("kamoku2").rows.lastKey(), 10 * kFundLines);
    ASSERT_EQ(year.value("anbunwari").columns.size(), 6 + kDepartments - 1);
    ASSERT_EQ(year.value("denpyou1").rows.size(), kJournalLines);
    ASSERT_EQ(year.value("denpyou1CSV").rows.size(), kCsvLines);
    ASSERT_EQ(originals[Fixture::JournalOnly].keys(), QStringList({"denpyou1"}));
    ASSERT_EQ(originals[Fixture::Work].value("denpyou1B").rows.size(), 800);
    ASSERT_EQ(column(journalDir + "/tables.db", "SELECT count(*) FROM dbstat WHERE name='sqlite_schema'"), QStringList({"1"}));
    const QStringList formats = column(yearDir + "/tables.db", "SELECT name || '=' || format FROM _meta WHERE name NOT LIKE '.%'");
    ASSERT_FALSE(formats.isEmpty());

    // PEL_REPAIR_CASE names one case to run alone, when looking into it.
    const QByteArray only = qgetenv("PEL_REPAIR_CASE");
    for (const Case& c : cases(yearDir + "/tables.db")) {
        if (!only.isEmpty() && c.name != only.toStdString()) continue;
        if (c.open && only.isEmpty()) {
            std::fprintf(stderr, "known open: %s\n", c.name.c_str());
            continue;
        }
        SCOPED_TRACE(c.name);
        const QString dir = tmp.sub(QString::fromStdString(c.name), true);
        const QString file = dir + "/tables.db";
        ASSERT_TRUE(QFile::copy(fixtures[c.fixture] + "/tables.db", file));
        Tables prepared;
        if (c.prepare) {
            c.prepare(file);
            prepared = readTables(file, true);
        }
        const Tables& original = c.prepare ? prepared : originals[c.fixture];
        const Damage damage = c.damage(file);

        if (c.aside == Aside::NoRoomAtAll || c.aside == Aside::ReadOnly || c.aside == Aside::Unreadable) {
            // The repair cannot run at all: the year stays as it was, table by table, and the report
            // says so and what to do, never that data was lost.
            const QByteArray before = bytesOf(file);
            RepairReport report;
            {
                std::unique_ptr<peltest::FullDisk> full;
                std::unique_ptr<peltest::RefusingDisk> refusing;
                if (c.aside == Aside::NoRoomAtAll) full = std::make_unique<peltest::FullDisk>(0, dir.toStdString());
                else
                    refusing = std::make_unique<peltest::RefusingDisk>(
                        c.aside == Aside::ReadOnly ? peltest::RefusingDisk::Mode::ReadOnly : peltest::RefusingDisk::Mode::Unreadable,
                        dir.toStdString());
                report = repairFolders(dir, workDir, kAt);
            }
            EXPECT_EQ(bytesOf(file), before);
            if (damage.lost.isEmpty()) {
                const Tables now = readTables(file, false);
                for (auto t = original.begin(); t != original.end(); ++t)
                    EXPECT_TRUE(now.value(t.key()).rows == t.value().rows) << t.key().toStdString();
            }
            const QString text = report.problemsText();
            ASSERT_FALSE(report.files.isEmpty());
            EXPECT_FALSE(report.files[0].recovered);
            EXPECT_TRUE(text.startsWith(QStringLiteral("修復できなかったものがあります。"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("何も変更していません"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("失われ"))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(c.aside == Aside::NoRoomAtAll
                                          ? QStringLiteral("\n\nディスクの空きを増やしてから、もう一度実行してください。")
                                          : QStringLiteral("\n\nデータフォルダと作業フォルダに書き込めるか（読み取り専用になっていないか、"
                                                           "ファイルを読み書きする権限があるか）を確かめてから、もう一度実行してください。")))
                << text.toStdString();
            continue;
        }
        if (c.aside != Aside::Room) {
            // The copy cannot be written (a folder stands where it would go, or the disk is full):
            // the repair stops, and neither it nor the key rebuild after it writes to the damaged
            // file.
            if (c.aside == Aside::FolderInTheWay) {
                ASSERT_TRUE(QDir().mkpath(file + ".damaged-20241007-130542.part"));
            }
            fullDiskForCopies = c.aside == Aside::FullDisk;
            const QByteArray damaged = bytesOf(file);
            const RepairReport report = repairFolders(dir, workDir, kAt);
            fullDiskForCopies = false;
            EXPECT_EQ(bytesOf(file), damaged);
            ASSERT_FALSE(report.files.isEmpty());
            EXPECT_FALSE(report.files[0].recovered);
            EXPECT_TRUE(report.files[0].failures.value(0).startsWith(QStringLiteral("破損したファイルを残せないため、修復を中止しました")));
            EXPECT_TRUE(report.problemsText().startsWith(QStringLiteral("修復できなかったものがあります。")));
            EXPECT_FALSE(QFileInfo::exists(file + ".recovering"));
            if (c.aside == Aside::FullDisk) {
                EXPECT_EQ(report.files[0].failures,
                          QStringList(QStringLiteral("破損したファイルを残せないため、修復を中止しました（ディスクに空きがありません）")));
                // The file is as it was: room and another run repair it, no backup is needed.
                EXPECT_TRUE(report.problemsText().endsWith(QStringLiteral("\n\nディスクの空きを増やしてから、もう一度実行してください。")))
                    << report.problemsText().toStdString();
                EXPECT_FALSE(report.problemsText().contains(QStringLiteral("バックアップ"))) << report.problemsText().toStdString();
                EXPECT_EQ(QDir(dir).entryList({"tables.db.*"}, QDir::AllEntries | QDir::System), QStringList());
            }
            continue;
        }

        const FileRepair r =
            repairDatabaseFile(file, kAt, c.fixture == Fixture::Work ? pel::schema::Folder::Work : pel::schema::Folder::Data);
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
            const auto apart = keptApart(file, int(was.columns.size()));
            qint64 survivors = 0, keptApartRows = 0, lostRows = 0;
            for (auto row = was.rows.begin(); row != was.rows.end(); ++row) {
                const bool whole = !was.pages.value(row.key()).intersects(damage.lost);
                bool inApart = false;
                QSet<std::string> versions;
                for (const auto& a : apart.values(row.key())) {
                    inApart |= a.first.contains(t.key()) && a.second == was.recorded(row.key());
                    if (a.first == QStringList{t.key()}) versions.insert(a.second);
                }
                // Kept apart beside another row of its number and table with other values: which
                // is live is not known, and the live row is counted lost.
                const bool keptWithAnother = inApart && versions.size() > 1;
                if (keptWithAnother) inApart = false;
                keptApartRows += inApart && !now.rows.contains(row.key());
                lostRows += !inApart && !now.rows.contains(row.key());
                if (!whole) continue;
                ++survivors;
                // A whole row is back as it was, or kept apart where its table cannot be told.
                if ((inApart || keptWithAnother) && !now.rows.contains(row.key()))
                    EXPECT_TRUE(c.apart.contains(t.key())) << "row " << row.key() << " kept apart";
                else
                    EXPECT_EQ(now.rows.value(row.key()), row.value()) << "row " << row.key();
            }
            if (survivors > 0 && !now.rows.isEmpty()) {
                EXPECT_EQ(now.columns.join('|').toStdString(), was.columns.join('|').toStdString());
            }
            // Nothing is stored that was not a live row of this table.
            for (auto row = now.rows.begin(); row != now.rows.end(); ++row)
                EXPECT_EQ(row.value(), was.rows.value(row.key())) << "row " << row.key() << " was not there";
            const qint64 missing = was.rows.size() - now.rows.size();
            anyLost |= lostRows > 0;
            const TableSalvage* s = nullptr;
            for (const TableSalvage& x : r.tables)
                if (x.table.compare(t.key(), Qt::CaseInsensitive) == 0) s = &x;
            // Rows kept apart as maybe this table's (not those its indexes deny), and those no
            // other table could own.
            bool namedApart = false;
            qint64 ownApart = 0;
            for (const KeptApart& k : r.keptApart) {
                namedApart |= !k.notLive && k.tables.contains(t.key());
                if (!k.notLive && !k.older && k.tables == QStringList{t.key()}) ownApart += k.rows;
            }
            if (keptApartRows > 0) {
                EXPECT_TRUE(namedApart);
            }
            if (!s) {
                // A table whose rows are missing is named: kept apart, or made empty not knowing
                // whether it had rows.
                bool named = namedApart;
                for (const QString& f : r.failures) named |= f.section(QStringLiteral("："), -1).split(QStringLiteral("、")).contains(t.key());
                if (missing > 0) {
                    EXPECT_TRUE(named) << text.toStdString();
                }
                continue;
            }
            // The table's line speaks of its own rows: found, kept apart, lost (with the count
            // when it is known), and "no loss" only when none was lost.
            const QString found = QStringLiteral("・%1：%2 行を復旧").arg(t.key()).arg(now.rows.size()) +
                                  (ownApart > 0 ? QStringLiteral("、%1 行を分けて残し").arg(ownApart) : QString());
            if (lostRows > 0) {
                EXPECT_FALSE(s->lostNothing()) << text.toStdString();
            }
            if (s->lost < 0) {
                EXPECT_TRUE(text.contains(QStringLiteral("・%1：テーブルを復旧できませんでした").arg(t.key()))) << text.toStdString();
            } else if (s->unproved && s->lost == 0 && !s->tailLost) {
                // Nothing known lost, but the file does not prove every row back: no claim either way.
                EXPECT_TRUE(text.contains(found + QStringLiteral("、失った行がないことは確かめられません"))) << text.toStdString();
            } else if (s->lostNothing()) {
                EXPECT_EQ(lostRows, 0);
                EXPECT_TRUE(text.contains(found + QStringLiteral("、失った行はありません"))) << text.toStdString();
            } else if (s->tailLost) {
                EXPECT_TRUE(text.contains(found + QStringLiteral("、読めない部分の行を失いました（失った行の数は分かりません")))
                    << text.toStdString();
            } else {
                // A count is given only where it is known, and rows kept apart are not lost; a
                // count the file tells exactly is written without "約".
                EXPECT_EQ(s->recovered, now.rows.size());
                EXPECT_EQ(s->lost, lostRows);
                EXPECT_TRUE(text.contains(found + QStringLiteral("、%1 行を失いました").arg(lostRows)))
                    << text.toStdString();
            }
            EXPECT_EQ(s->apartMayHold, namedApart);
        }
        // A table said to have had no rows had none.
        for (const QString& t : tablesSaidToHaveHadNone(r)) {
            EXPECT_TRUE(original.contains(t) && original.value(t).rows.isEmpty()) << t.toStdString() << " had rows";
        }
        // A table the original did not hold holds no rows now.
        for (auto t = repaired.begin(); t != repaired.end(); ++t)
            if (!original.contains(t.key()) && t.key() != keptApartTable()) {
                EXPECT_TRUE(t.value().rows.isEmpty()) << t.key().toStdString() << " was empty";
            }
        // Rows kept apart that were no live row of any table the original held (deleted rows
        // on free pages) are said to be maybe deleted; rows that may be live ones leave the
        // year's figures incomplete, and the heading says so.
        const qint64 staleApart = apartRowsNotLive(file, original);
        bool maybeLive = false;
        for (const KeptApart& k : r.keptApart) {
            maybeLive |= !k.notLive && !k.older;
            if (k.mayBeDeleted) {
                EXPECT_TRUE(text.contains(QStringLiteral("削除済みの行かもしれません"))) << text.toStdString();
            }
        }
        if (staleApart > 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("削除済みの行かもしれません"))) << text.toStdString();
        }
        EXPECT_EQ(text.contains(QStringLiteral("に分けて残した行を元のテーブルに戻すまで、この年度の集計は完全ではありません。")), maybeLive)
            << text.toStdString();
        // The report says what happened: "no loss" and the repaired heading only when every row
        // is back, rows kept apart named with the table that holds them.
        qint64 apartTotal = 0;
        for (const KeptApart& k : r.keptApart) apartTotal += k.rows;
        // Beside the rows an earlier repair kept apart, as they were.
        qint64 keptBefore = 0;
        const Table& apartWas = original.value(keptApartTable());
        for (auto row = apartWas.rows.begin(); row != apartWas.rows.end(); ++row)
            keptBefore += repaired.value(keptApartTable()).rows.value(row.key()) == row.value();
        EXPECT_EQ(column(file, QString("SELECT count(*) FROM \"%1\"").arg(keptApartTable())).value(0, "0").toLongLong(),
                  apartTotal + keptBefore);
        if (apartTotal > 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("テーブル「%1」に分けて残しました").arg(keptApartTable()))) << text.toStdString();
        }
        // Rows kept apart as maybe deleted (their table's whole indexes do not name them) are
        // no failure of the repair by themselves: they are told beside the repaired heading.
        if (anyLost || maybeLive) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("修復できなかったものがあります。"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("失われたデータはありません。"))) << text.toStdString();
        } else if (r.failures.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("破損したデータファイルを修復しました。"))) << text.toStdString();
        }
        // The user is sent to a backup only when rows were lost, or may have been.
        const bool mayHaveLost = anyLost || !r.failures.isEmpty() ||
                                 std::any_of(r.tables.begin(), r.tables.end(), [](const TableSalvage& t) { return t.tailLost; });
        // What the work folder lost of the tables a total's run makes (every table of this one)
        // comes back with the next run: no backup for it.
        const bool remadeOnly = c.fixture == Fixture::Work && r.failures.isEmpty();
        EXPECT_EQ(text.contains(QStringLiteral("バックアップをしたデータファイルで復旧")), mayHaveLost && !remadeOnly) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("作業フォルダの失われたデータは集計用のもので、次に期間を指定して集計したときに作り直されます。")),
                  mayHaveLost && remadeOnly)
            << text.toStdString();
        if (c.words) c.words(text, r, original, repaired);
        // The tables' format marks come back with them.
        if (c.fixture == Fixture::Year) {
            for (const QString& f : column(file, "SELECT name || '=' || format FROM _meta WHERE name NOT LIKE '.%'"))
                EXPECT_TRUE(formats.contains(f)) << f.toStdString();
        }
    }
}
