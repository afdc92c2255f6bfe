// The repair on files damaged the ways files get damaged: a journal lost in the middle of a
// transaction, a file cut short, a lost header or first page, a stored table text that carries
// more than one statement, a flipped byte that makes two rows share a key. Each must end, save
// every row that can be read, report the rest and run nothing that the file holds.
#include "core/schema/MakeTable.h"
#include "core/tools/ReadBudget.h"
#include "core/tools/Repair.h"
#include "FileDb.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/FullDisk.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <QMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace pel::core;
using peltest::FileDb;

namespace {

const QDateTime kAt(QDate(2024, 10, 7), QTime(13, 5, 42));

using peltest::column;

qint64 count(const QString& file, const QString& table) {
    return column(file, QString("SELECT count(*) FROM %1").arg(table)).value(0, "-1").toLongLong();
}

// A raw connection that may do what the program never does (rewrite the stored table list).
struct Raw {
    FileDb db;
    explicit Raw(const QString& file) {
        EXPECT_TRUE(db.open(file, FileDb::Mode::Create));
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    }
    void exec(const QString& sql) { EXPECT_TRUE(db.exec(sql)) << db.error().toStdString() << "\n" << sql.toStdString(); }
};

using peltest::bytesOf;

using peltest::writeBytes;

// Replaces the one place where `from` occurs in the file.
void patch(const QString& path, const QByteArray& from, const QByteArray& to) {
    QByteArray b = bytesOf(path);
    const qsizetype at = b.indexOf(from);
    ASSERT_GE(at, 0);
    ASSERT_EQ(b.indexOf(from, at + 1), -1);
    b.replace(at, from.size(), to);
    writeBytes(path, b);
}

// Garbage over one leaf page of a table.
void spoilLeaf(const QString& file, const QString& table, int nth) {
    const int pageSize = column(file, "PRAGMA page_size").value(0).toInt();
    const QStringList pages = column(file, QString("SELECT pageno FROM dbstat WHERE name='%1' AND pagetype='leaf' "
                                                   "ORDER BY pageno").arg(table));
    ASSERT_GT(pages.size(), nth);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(qint64(pages[nth].toInt() - 1) * pageSize + 8);
    f.write(QByteArray(pageSize - 16, '\xA5'));
}

// Ends the test program with a failure when the work it guards has not ended in time, so that a
// repair that does not end fails the test instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit, const char* what)
        : thread_([this, limit, what] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "%s did not end within %lld s\n", what, static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// The values of every denpyou1 row by row number, as text.
const char kRowText[] = "quote(SNo)||'|'||quote(Sub_No)||'|'||quote(hizuke)||'|'||quote(tekiyou1)||'|'||quote(Lkingaku)";

QMap<qint64, QString> rowsOf(const QString& file) {
    const QStringList ids = column(file, "SELECT rowid FROM denpyou1 ORDER BY rowid");
    const QStringList texts = column(file, QString("SELECT %1 FROM denpyou1 ORDER BY rowid").arg(kRowText));
    QMap<qint64, QString> out;
    for (int i = 0; i < ids.size() && i < texts.size(); ++i) out.insert(ids[i].toLongLong(), texts[i]);
    return out;
}

// The denpyou1 rows that the engine itself still reads one by one by row number from a damaged
// file (a file cut short included), up to row number `upTo`.
QMap<qint64, QString> readableOneByOne(const QString& file, qint64 upTo) {
    QMap<qint64, QString> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        sqlite3_exec(h, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QString("SELECT %1 FROM denpyou1 WHERE rowid=?").arg(kRowText).toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            for (qint64 i = 1; i <= upTo; ++i) {
                sqlite3_reset(st);
                sqlite3_bind_int64(st, 1, i);
                if (sqlite3_step(st) == SQLITE_ROW)
                    out.insert(i, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

struct Folder {
    peltest::TempDir tmp;
    QString data = tmp.sub("2024", true);
    QString outside = tmp.sub("outside.db");
    QString dbFile = data + "/tables.db";
    qint64 vouchers = 0;  // rows of denpyou1 before the damage
    int broken = 0;       // the row made unreadable
    QMap<qint64, QString> before;  // denpyou1 before the damage
    QStringList formats;           // the tables' format marks before the damage
};

// A year as the program lays it out, with vouchers.
void catalogueYear(Folder& f, int vouchers) {
    pel::db::Database aaa;
    aaa.open(f.data);
    pel::schema::TMakeTable::MakeTableA(aaa);
    pel::db::Transaction tr(aaa);
    aaa.exec("INSERT INTO Head(\"法人名\") VALUES('学校法人　山田学園')");
    aaa.exec("INSERT INTO BUMON(code, Bumonmei) VALUES(0,'法人全体'),(1,'本部')");
    for (int i = 1; i <= vouchers; ++i)
        aaa.exec("INSERT INTO denpyou1(SNo, Sub_No, FlgT, hizuke, tekiyou1, Lkingaku) VALUES(?,1,0,'2024-05-01',?,?)",
                 {i, QString("授業料 %1 %2").arg(i).arg(QString(60, QChar('x'))), i * 1000});
    tr.commit();
    f.vouchers = vouchers;
}

// Zeros over the first `bytes` bytes of the file.
void zeroHead(const QString& file, int bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(bytes, '\0'));
}

// A year whose file has lost the start of its first page; every row is still on its pages.
void lostHead(Folder& f, int bytes) {
    catalogueYear(f, 3000);
    f.before = rowsOf(f.dbFile);
    f.formats = column(f.dbFile, "SELECT name || '=' || format FROM _meta ORDER BY name");
    zeroHead(f.dbFile, bytes);
}

// Every row is back as it was and nothing is reported lost.
void everyRowBack(Folder& f, const FileRepair& r) {
    ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
    EXPECT_TRUE(r.tables.isEmpty());
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join('\n').toStdString();
    EXPECT_EQ(f.before.size(), f.vouchers);
    EXPECT_EQ(rowsOf(f.dbFile), f.before);
    EXPECT_FALSE(f.formats.isEmpty());
    EXPECT_EQ(column(f.dbFile, "SELECT name || '=' || format FROM _meta ORDER BY name"), f.formats);
    EXPECT_EQ(column(f.dbFile, "SELECT \"法人名\" FROM Head"), QStringList({QStringLiteral("学校法人　山田学園")}));
    EXPECT_EQ(column(f.dbFile, "SELECT group_concat(Bumonmei, '|') FROM BUMON"), QStringList({QStringLiteral("法人全体|本部")}));
}

// A small year of hand-made tables.
void smallYear(Folder& f) {
    Raw r(f.dbFile);
    r.exec("PRAGMA page_size=1024;"
           "CREATE TABLE BUMON(code INTEGER, Bumonmei VARCHAR(40), PRIMARY KEY(code));"
           "CREATE TABLE Mkamoku(B_ID SMALLINT, code VARCHAR(5), \"科目名\" VARCHAR(40), FlgB SMALLINT,"
           " FlgC SMALLINT, PRIMARY KEY(B_ID, code));"
           "CREATE TABLE denpyou1(SNo INTEGER, Sub_No INTEGER, FlgT BOOLEAN, hizuke DATE, tekiyou1 VARCHAR(40),"
           " Lkingaku MONEY, PRIMARY KEY(SNo, Sub_No, FlgT));"
           "INSERT INTO BUMON VALUES(0,'法人全体'),(1,'本部'),(2,'高等学校');"
           "INSERT INTO Mkamoku VALUES(1,'1000','現金',1,1),(1,'2000','預金',1,1);"
           "BEGIN;");
    for (int i = 1; i <= 2000; ++i)
        r.exec(QString("INSERT INTO denpyou1 VALUES(%1,1,0,'2024-05-01','授業料 %1',%1.5)").arg(i));
    r.exec("COMMIT");
    f.vouchers = 2000;
}

// The table tree of denpyou1 answers a search for the rows just past an unreadable row with
// rows below the one asked for: its interior page says a leaf ends later than it does.
int misleadingTree(Folder& f) {
    smallYear(f);
    const int root = column(f.dbFile, "SELECT rootpage FROM sqlite_schema WHERE name='denpyou1'").value(0).toInt();
    QByteArray b = bytesOf(f.dbFile);
    auto* pg = reinterpret_cast<uchar*>(b.data()) + qint64(root - 1) * 1024;
    EXPECT_EQ(pg[0], 0x05);
    const int cells = (pg[3] << 8) | pg[4];
    auto cellKeyAt = [&](int i) { return pg + ((pg[12 + 2 * i] << 8) | pg[13 + 2 * i]) + 4; };
    auto key = [&](int i) {
        const uchar* k = cellKeyAt(i);
        return k[0] & 0x80 ? ((k[0] & 0x7f) << 7) | k[1] : int(k[0]);
    };
    int j = 1;
    while (j < cells - 1 && key(j - 1) < 1000) ++j;  // four digits: the text header below
    const int broken = key(j - 1) + 5;  // a row inside the leaf that ends at key(j)
    EXPECT_LT(broken + 5, key(j));
    const int raised = key(j) - 1;
    uchar* k = cellKeyAt(j - 1);
    k[0] = uchar(0x80 | (raised >> 7));
    k[1] = uchar(raised & 0x7f);
    writeBytes(f.dbFile, b);
    // The broken row's header claims a longer text than the row holds.
    const char head[] = {0x02, 0x09, 0x08, 0x21, 0x29, 0x07, char(broken >> 8), char(broken & 0xff)};
    QByteArray spoilt(head, sizeof head);
    spoilt[4] = 0x7f;
    patch(f.dbFile, QByteArray(head, sizeof head), spoilt);
    return broken;
}

struct DamageCase {
    const char* name;
    std::function<void(Folder&)> make;
    std::function<void(Folder&, const FileRepair&)> check;
};

// Every denpyou1 row in the repaired file is a row that was there, whole.
void rowsAreOriginals(const Folder& f) {
    EXPECT_EQ(column(f.dbFile, "SELECT count(*) FROM denpyou1 WHERE tekiyou1 NOT LIKE '授業料 ' || SNo || '%'"),
              QStringList({"0"}));
}

const DamageCase kCases[] = {
    {"JournalLostInTheMiddleOfATransaction",
     [](Folder& f) {
         smallYear(f);
         // A transaction larger than the page cache writes pages into the file before it commits;
         // the file as it stands then, without its journal, is what a lost journal leaves.
         Raw r(f.dbFile);
         r.exec("PRAGMA cache_size=4; BEGIN;"
                "UPDATE denpyou1 SET tekiyou1 = tekiyou1 || ' ' || hex(randomblob(40)) WHERE SNo % 3 = 0;"
                "DELETE FROM denpyou1 WHERE SNo % 7 = 0;"
                "INSERT INTO denpyou1 SELECT SNo + 5000, 1, 0, hizuke, tekiyou1, Lkingaku FROM denpyou1 WHERE SNo < 700;");
         const QByteArray midway = bytesOf(f.dbFile);
         r.exec("ROLLBACK");
         r.db.close();
         writeBytes(f.dbFile, midway);
     },
     [](Folder& f, const FileRepair& r) {
         EXPECT_TRUE(r.recovered);
         EXPECT_GT(count(f.dbFile, "denpyou1"), 0);
         EXPECT_EQ(count(f.dbFile, "BUMON"), 3);
     }},
    {"JournalLostInTheMiddleOfABigTransaction",
     [](Folder& f) {
         catalogueYear(f, 20000);
         // Pages that the transaction wrote before it ended lead the engine's search through
         // the same pages again and again.
         Raw r(f.dbFile);
         r.exec("PRAGMA cache_size=4; BEGIN;"
                "UPDATE denpyou1 SET tekiyou1 = tekiyou1 || printf('%060d', SNo * 7919) WHERE SNo % 3 = 0;"
                "DELETE FROM denpyou1 WHERE SNo % 5 = 1;");
         const QByteArray midway = bytesOf(f.dbFile);
         r.exec("ROLLBACK");
         r.db.close();
         writeBytes(f.dbFile, midway);
     },
     [](Folder& f, const FileRepair& r) {
         ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
         // Every row the engine can still find by its number is saved as it reads.
         const QMap<qint64, QString> readable = readableOneByOne(r.keptAside, 2 * f.vouchers);
         const QMap<qint64, QString> saved = rowsOf(f.dbFile);
         EXPECT_GT(readable.size(), 0);
         EXPECT_GE(saved.size(), readable.size());
         const QStringList savedTexts = saved.values();
         for (auto it = readable.begin(); it != readable.end(); ++it)
             EXPECT_TRUE(savedTexts.contains(it.value())) << it.key() << " " << it.value().toStdString();
         EXPECT_EQ(count(f.dbFile, "BUMON"), 2);
     }},
    {"HeaderZeroed", [](Folder& f) { lostHead(f, 100); }, everyRowBack},
    {"FirstPageZeroed", [](Folder& f) { lostHead(f, 4096); }, everyRowBack},
    {"TreeAnswersBelowTheRowAskedFor", [](Folder& f) { f.broken = misleadingTree(f); },
     [](Folder& f, const FileRepair& r) {
         ASSERT_TRUE(r.recovered);
         ASSERT_EQ(r.tables.size(), 1);
         const qint64 saved = count(f.dbFile, "denpyou1");
         EXPECT_EQ(r.tables[0].recovered, saved);
         EXPECT_GT(saved, f.vouchers - 40);
         EXPECT_LT(saved, f.vouchers);
         EXPECT_EQ(column(f.dbFile, QString("SELECT count(*) FROM denpyou1 WHERE SNo=%1").arg(f.broken)), QStringList({"0"}));
         EXPECT_EQ(column(f.dbFile, "SELECT max(SNo) FROM denpyou1"), QStringList({"2000"}));
         rowsAreOriginals(f);
     }},
    {"FileCutShort",
     [](Folder& f) {
         catalogueYear(f, 3000);
         {
             // Tables added after the vouchers put part of the table list at the end of the file.
             Raw r(f.dbFile);
             r.exec("BEGIN");
             for (int i = 0; i < 40; ++i)
                 r.exec(QString("CREATE TABLE later%1(a VARCHAR(200) DEFAULT '%2', b INTEGER)").arg(i).arg(QString(300, 'y')));
             r.exec("COMMIT");
         }
         QByteArray b = bytesOf(f.dbFile);
         writeBytes(f.dbFile, b.left(b.size() * 85 / 100 / 4096 * 4096 + 1000));
         // The engine itself can no longer read the table list.
         FileDb db;
         ASSERT_TRUE(db.open(f.dbFile, FileDb::Mode::ReadOnly));
         QStringList names;
         EXPECT_FALSE(db.column("SELECT name FROM sqlite_schema", names));
     },
     [](Folder& f, const FileRepair& r) {
         ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
         const qint64 saved = count(f.dbFile, "denpyou1");
         EXPECT_GT(saved, f.vouchers / 3);
         EXPECT_LE(saved, f.vouchers);
         rowsAreOriginals(f);
         EXPECT_EQ(column(f.dbFile, "SELECT \"法人名\" FROM Head"), QStringList({QStringLiteral("学校法人　山田学園")}));
         EXPECT_EQ(column(f.dbFile, "SELECT Lkingaku FROM denpyou1 WHERE SNo=12"), QStringList({"12000"}));
         bool reported = false;
         for (const TableSalvage& t : r.tables)
             if (t.table == "denpyou1") reported = t.tailLost && t.recovered == saved;
         EXPECT_TRUE(reported || saved == f.vouchers);
         EXPECT_EQ(r.failures.size(), 1);
         EXPECT_TRUE(r.failures.value(0).startsWith(QStringLiteral("テーブルの一覧の一部が読めないため")));
     }},
    {"StoredTableTextWithASecondStatement",
     [](Folder& f) {
         smallYear(f);
         Raw r(f.dbFile);
         const QString attach = QString("ATTACH '%1' AS o; CREATE TABLE o.t(x); INSERT INTO o.t VALUES(1)").arg(f.outside);
         r.exec("CREATE TABLE notes(a TEXT); INSERT INTO notes VALUES('メモ');"
                "PRAGMA writable_schema=ON;");
         r.exec(QString("UPDATE sqlite_schema SET sql = sql || '; %1' WHERE name IN ('notes', 'BUMON')")
                    .arg(QString(attach).replace("'", "''")));
         r.exec("PRAGMA writable_schema=OFF");
         r.db.close();
         spoilLeaf(f.dbFile, "denpyou1", 5);
     },
     [](Folder& f, const FileRepair& r) {
         EXPECT_TRUE(r.recovered);
         EXPECT_FALSE(QFileInfo::exists(f.outside));
         // The catalogue's table comes back from its own layout, with its rows.
         EXPECT_EQ(count(f.dbFile, "BUMON"), 3);
         EXPECT_FALSE(column(f.dbFile, "SELECT sql FROM sqlite_schema WHERE name='BUMON'").value(0).contains("ATTACH"));
         // The unknown table with the doubtful text is left out, and said so.
         EXPECT_EQ(count(f.dbFile, "notes"), -1);
         bool reported = false;
         for (const TableSalvage& t : r.tables)
             if (t.table == "notes") reported = t.lost == -1 && t.note.contains("CREATE TABLE 文一つではない");
         EXPECT_TRUE(reported);
     }},
    {"FlippedByteMakesTwoRowsShareAKey",
     [](Folder& f) {
         smallYear(f);
         patch(f.dbFile, QByteArray("2000") + QByteArray("預金"), QByteArray("1000") + QByteArray("預金"));
     },
     [](Folder& f, const FileRepair& r) {
         // The key's index names the row with the code it had: the row is kept apart as maybe
         // changed, the index's values beside it, never put back under a key that is not its.
         EXPECT_TRUE(r.recovered);
         EXPECT_EQ(column(f.dbFile, "SELECT \"科目名\" FROM Mkamoku"), QStringList({QStringLiteral("現金")}));
         ASSERT_EQ(r.tables.size(), 1);
         EXPECT_EQ(r.tables[0].table, "Mkamoku");
         EXPECT_TRUE(r.tables[0].clashes.isEmpty());
         EXPECT_FALSE(r.tables[0].lostNothing());
         ASSERT_EQ(r.keptApart.size(), 1);
         EXPECT_TRUE(r.keptApart[0].changed);
         EXPECT_EQ(r.keptApart[0].rows, 1);
         EXPECT_EQ(column(f.dbFile, QString("SELECT \"値2\" || ' ' || \"値3\" FROM \"%1\"").arg(keptApartTable())),
                   QStringList({QStringLiteral("1000 預金")}));
         RepairReport rep;
         rep.files << r;
         const QString text = rep.problemsText();
         EXPECT_TRUE(text.contains(QStringLiteral("Mkamoku の行で、索引の値と合わない行（破損で値が変わったかもしれません）：1 行"))) << text.toStdString();
         EXPECT_TRUE(text.contains(QStringLiteral("code=2000"))) << text.toStdString();
         EXPECT_TRUE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
     }},
};

}  // namespace

TEST(Repair, DamagedFilesEndSaveWhatCanBeReadAndRunNothingFromTheFile) {
    Watchdog watchdog(std::chrono::seconds(300), "the repair of the damaged files");
    for (const DamageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Folder f;
        c.make(f);
        const QByteArray damaged = bytesOf(f.dbFile);
        int steps = 0;
        const FileRepair r = repairDatabaseFile(f.dbFile, kAt, pel::schema::Folder::Data, [&](int, int) { ++steps; });
        EXPECT_FALSE(r.healthy);
        EXPECT_EQ(bytesOf(r.keptAside), damaged);
        EXPECT_GT(steps, 0);
        if (r.recovered) {
            FileDb db;
            ASSERT_TRUE(db.open(f.dbFile, FileDb::Mode::ReadOnly));
            QStringList problems;
            ASSERT_TRUE(db.integrityCheck(problems));
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(f.dbFile + ".recovering"));
        }
        c.check(f, r);
    }
}

// A file cut short anywhere: every row whose values are all still in the file is kept, and the
// report says that how many rows were lost is not known. The rows are written from the last
// number back, so that the end of the table lies early in the file and every lost page lies
// between rows that remain: the gaps in the row numbers are still no count (deleted rows leave
// gaps too).
TEST(Repair, FileCutShortKeepsEveryWholeRowAndSaysTheLossIsNotKnown) {
    Watchdog watchdog(std::chrono::seconds(300), "the repair of the cut files");
    constexpr int kRows = 3000;
    Folder whole;
    {
        pel::db::Database aaa;
        aaa.open(whole.data);
        pel::schema::TMakeTable::MakeTableA(aaa);
        pel::db::Transaction tr(aaa);
        for (int i = kRows; i >= 1; --i)
            aaa.exec("INSERT INTO denpyou1(rowid, SNo, Sub_No, FlgT, hizuke, tekiyou1, Lkingaku) VALUES(?,?,1,0,'2024-05-01',?,?)",
                     {i, i, QString("授業料 %1 %2").arg(i).arg(QString(i % 50, QChar('x'))), i * 1000});
        tr.commit();
    }
    const QMap<qint64, QString> original = rowsOf(whole.dbFile);
    ASSERT_EQ(original.size(), kRows);
    const QByteArray bytes = bytesOf(whole.dbFile);
    // Where the file ends: a share of its length, and bytes into the page that is cut.
    const struct {
        int percent, into;
    } cuts[] = {{35, 1234}, {45, 100}, {52, 2000}, {60, 4000}, {68, 1234}, {77, 3000}, {86, 600}, {95, 1234}};
    for (const auto& cut : cuts) {
        const qsizetype at = bytes.size() * cut.percent / 100 / 4096 * 4096 + cut.into;
        SCOPED_TRACE(at);
        Folder f;
        writeBytes(f.dbFile, bytes.left(at));
        QMap<qint64, QString> readable = readableOneByOne(f.dbFile, kRows);
        // The row cut through reads with zeros where its bytes are missing: that is no row.
        for (auto it = readable.begin(); it != readable.end();)
            it = it.value() == original.value(it.key()) ? std::next(it) : readable.erase(it);
        ASSERT_LT(readable.size(), kRows);

        const FileRepair r = repairDatabaseFile(f.dbFile, kAt);
        ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
        const QMap<qint64, QString> saved = rowsOf(f.dbFile);
        for (auto it = readable.begin(); it != readable.end(); ++it)
            EXPECT_EQ(saved.value(it.key()), it.value()) << it.key();
        for (auto it = saved.begin(); it != saved.end(); ++it)
            EXPECT_EQ(it.value(), original.value(it.key())) << it.key();
        const TableSalvage* t = nullptr;
        for (const TableSalvage& s : r.tables)
            if (s.table == "denpyou1") t = &s;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->recovered, saved.size());
        EXPECT_TRUE(t->tailLost);
        EXPECT_LE(t->lost, kRows - saved.size());
    }
}

// Whatever a damaged file makes a statement do, it stops when its budget is spent (here one that
// would count for ever), and the next statement has a budget of its own.
TEST(Repair, ReadBudgetStopsAStatementThatWouldNotEnd) {
    Watchdog watchdog(std::chrono::seconds(120), "the bounded statement");
    Folder f;
    smallYear(f);
    pel::db::Database db;
    db.openFile(f.dbFile, pel::db::OpenOptions{.create = false, .verify = false});
    pel::core::tools::ReadBudget budget(db, QFileInfo(f.dbFile).size());
    pel::db::Statement endless(db, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                   "SELECT count(*) FROM c");
    EXPECT_THROW(endless.next(), pel::db::DbError);
    EXPECT_TRUE(budget.spent());
    budget.arm();
    pel::db::Statement bumon(db, "SELECT count(*) FROM BUMON");
    ASSERT_TRUE(bumon.next());
    EXPECT_EQ(bumon.toInt(0), 3);
}

// The disk fills up while the fresh copy is written: the damaged file stays where it was, as it
// was (the key rebuild after the repair leaves it alone too), and the report says that the disk
// is full and nothing was changed, blaming no table.
using peltest::FullDisk;

TEST(Repair, FullDiskLeavesTheDamagedFileAndSaysSo) {
    Watchdog watchdog(std::chrono::seconds(120), "the repair on a full disk");
    Folder f;
    catalogueYear(f, 3000);
    spoilLeaf(f.dbFile, "denpyou1", 5);
    const QByteArray damaged = bytesOf(f.dbFile);
    FileRepair r;
    {
        FullDisk disk(256 * 1024, ".recovering/");
        const RepairReport all = repairFolders(f.data, f.tmp.sub("WKData", true), kAt);
        ASSERT_FALSE(all.files.isEmpty());
        r = all.files[0];
        EXPECT_TRUE(all.keyFailures.isEmpty());
        EXPECT_GT(FullDisk::refused(), 0);
    }
    EXPECT_FALSE(r.recovered);
    EXPECT_EQ(bytesOf(f.dbFile), damaged);
    EXPECT_EQ(bytesOf(r.keptAside), damaged);
    EXPECT_FALSE(QFileInfo::exists(f.dbFile + ".recovering"));
    EXPECT_TRUE(r.tables.isEmpty());
    EXPECT_EQ(r.failures, QStringList({QStringLiteral("ディスクに空きがないため、修復したデータを書き込めませんでした。"
                                                      "破損したファイルは元のまま残してあり、何も変更していません")}));
    RepairReport rep;
    rep.files << r;
    EXPECT_FALSE(rep.problemsText().contains("transaction")) << rep.problemsText().toStdString();
    // The file is as it was: room and another run repair it, no backup is needed.
    EXPECT_TRUE(rep.problemsText().endsWith(QStringLiteral("\n\nディスクの空きを増やしてから、もう一度実行してください。")))
        << rep.problemsText().toStdString();
    EXPECT_FALSE(rep.problemsText().contains(QStringLiteral("バックアップ"))) << rep.problemsText().toStdString();
}

// A damaged work folder: its tables come back with their format marks and the notes the
// database layer keeps beside them (a table whose rows are still owed stays owed), but the
// file's change mark is new, so that nothing a run noted before the repair reads as current.
TEST(Repair, RepairedWorkFolderKeepsItsFormatMarksButNoRunNoteAndIsNoLongerCurrent) {
    peltest::TempDir tmp;
    const QString work = tmp.sub("WKData", true);
    const QString file = work + "/tables.db";
    QString mark;
    {
        pel::db::Database www;
        www.open(work);
        www.keepChangeMark();
        www.createTable(pel::schema::table(pel::schema::Folder::Work, "BUMON"));
        www.createTable(pel::schema::table(pel::schema::Folder::Work, "denpyou1"));
        pel::db::Transaction tr(www);
        for (int code = 0; code < 5; ++code) www.exec("INSERT INTO BUMON(code, Bumonmei) VALUES(?,?)", {code * 10, QString("部門%1").arg(code)});
        for (int i = 1; i <= 3000; ++i)
            www.exec("INSERT INTO denpyou1(SNo, Sub_No, FlgT, tekiyou1, Lkingaku) VALUES(?,1,0,?,?)",
                     {i, QString("摘要 %1 %2").arg(i).arg(QString(50, QChar('x'))), -i});
        www.setLayerNote(".owed.kamoku", "owed by the last run");
        www.setLayerNote(".run", "the last run");
        tr.commit();
        mark = www.changeMark();
    }
    ASSERT_FALSE(mark.isEmpty());
    const QStringList marks = column(file, "SELECT name || '=' || format FROM _meta WHERE name NOT LIKE '.%' ORDER BY name");
    ASSERT_EQ(marks.size(), 2);
    spoilLeaf(file, "denpyou1", 7);

    const FileRepair r = repairDatabaseFile(file, kAt, pel::schema::Folder::Work);
    ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
    // The format marks stay; the notes of what a run left do not vouch for the repaired tables.
    EXPECT_EQ(column(file, "SELECT name || '=' || format FROM _meta WHERE name <> '.changes' ORDER BY name"), marks);
    EXPECT_EQ(column(file, "SELECT group_concat(code, ',') FROM BUMON"), QStringList({"0,10,20,30,40"}));
    pel::db::Database www;
    www.open(work);
    www.keepChangeMark();
    EXPECT_FALSE(www.changeMark().isEmpty());
    EXPECT_NE(www.changeMark(), mark);
}

// A repair that was stopped part way (killed, the machine off) left its fresh file in the making,
// a copy of the damaged file cut short and two whole copies of it. The next repair keeps one
// whole copy (the file it repairs is still that one) and clears the rest.
TEST(Repair, NextRepairClearsWhatAStoppedOneLeft) {
    Folder f;
    catalogueYear(f, 3000);
    spoilLeaf(f.dbFile, "denpyou1", 5);
    const QByteArray damaged = bytesOf(f.dbFile);
    ASSERT_TRUE(QDir().mkpath(f.dbFile + ".recovering"));
    writeBytes(f.dbFile + ".recovering/tables.db", damaged.left(5000));
    writeBytes(f.dbFile + ".damaged-20241006-090000", damaged);
    writeBytes(f.dbFile + ".damaged-20241006-093000", damaged);
    writeBytes(f.dbFile + ".damaged-20241006-100000.part", damaged.left(8192));
    // A copy of another, older damage stays: it is not this file.
    writeBytes(f.dbFile + ".damaged-20240401-120000", damaged.left(4096));

    const FileRepair r = repairDatabaseFile(f.dbFile, kAt);
    ASSERT_TRUE(r.recovered) << r.failures.join('\n').toStdString();
    EXPECT_EQ(r.keptAside, f.dbFile + ".damaged-20241006-090000");
    EXPECT_EQ(bytesOf(r.keptAside), damaged);
    EXPECT_FALSE(QFileInfo::exists(f.dbFile + ".recovering"));
    EXPECT_EQ(QDir(f.data).entryList({"tables.db.*"}, QDir::AllEntries, QDir::Name),
              QStringList({"tables.db.damaged-20240401-120000", "tables.db.damaged-20241006-090000"}));
}
