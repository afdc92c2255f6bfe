// Index trees found among the pages when their entries in the table list were lost, as the repair
// takes them for witnesses of a table's rows. A found index may vote only when it is the index it
// seems to be and says what it seems to say: most of a sample of its entries (more than half) name
// rows the file holds with the values they hold, no other table's index could be it, its entries
// have the width of the index it is taken for, and it is taken to name every live row only when
// it was read whole. Each case damages a small year so that an index found on unreached pages
// fails one of these, repairs it as the repair screen does, and compares the journal row by row
// with the year just before the damage.
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/tools/Repair.h"
#include "core/tools/PageReader.h"
#include "core/tools/Witness.h"
#include "FileDb.h"
#include "RepairPages.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace pel::core;
using peltest::bytesOf;
using peltest::column;
using peltest::FileDb;
using namespace repairpages;

namespace {

const QDateTime kAt(QDate(2025, 3, 10), QTime(17, 45, 0));

constexpr const char* kKeyIndex = "sqlite_autoindex_denpyou1_1";
constexpr const char* kDateIndex = "denpyou1_hizuke";
constexpr const char* kDepartmentIndex = "denpyou1_FlgT";

// A year whose file holds the journal alone (its table list on the first page).
QString journalYear(const peltest::TempDir& tmp, const QString& name, int lines) {
    const QString folder = tmp.sub(name, true);
    pel::db::Database aaa;
    aaa.open(folder);
    aaa.createTable(pel::schema::table(pel::schema::Folder::Data, "denpyou1"));
    fillJournal(aaa, lines);
    aaa.close();
    return folder + "/tables.db";
}

QList<int> pagesOf(const QString& file, const QString& tree) {
    QList<int> out;
    for (const QString& p : column(file, QString("SELECT pageno FROM dbstat WHERE name='%1' ORDER BY path").arg(tree))) out << p.toInt();
    return out;
}

QByteArray pageBytes(const QString& file, int page) {
    const int ps = pageSizeOf(file);
    return bytesOf(file).mid(qint64(page - 1) * ps, ps);
}

// The table list on the first page lost, the header before it kept: every entry is gone, and the
// journal and its indexes are found by their layout.
void listLost(const QString& file) { overwrite(file, 100, QByteArray(pageSizeOf(file) - 100, '\0')); }

struct Repaired {
    FileRepair r;
    QString text;
    QMap<qint64, QString> journal;
};

// The repair as the repair screen runs it, over the year's folder and an empty work folder.
Repaired repair(const QString& file) {
    Repaired out;
    out.r = repairAsTheScreen(file, kAt, &out.text);
    EXPECT_EQ(QFileInfo(out.r.file).fileName(), QStringLiteral("tables.db"));
    out.journal = tableRows(file);
    return out;
}

// The rows that differ between two states of the journal, for a failure's message.
std::string differences(const QMap<qint64, QString>& was, const QMap<qint64, QString>& now) {
    QStringList out;
    for (auto it = was.begin(); it != was.end(); ++it)
        if (now.value(it.key()) != it.value()) out << QString("row %1: %2 -> %3").arg(it.key()).arg(it.value(), now.value(it.key(), "(none)"));
    for (auto it = now.begin(); it != now.end(); ++it)
        if (!was.contains(it.key())) out << QString("row %1 was not there: %2").arg(it.key()).arg(it.value());
    return out.join('\n').toStdString();
}

// Every line of the journal back as it was, none kept apart, and no count of lines lost.
void everyLineBack(const Repaired& got, const QMap<qint64, QString>& was) {
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    EXPECT_TRUE(got.journal == was) << differences(was, got.journal) << "\n" << got.text.toStdString();
    EXPECT_TRUE(got.r.keptApart.isEmpty()) << got.text.toStdString();
    EXPECT_TRUE(got.text.contains(QStringLiteral("・denpyou1：%1 行を復旧、").arg(was.size()))) << got.text.toStdString();
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d+ 行を失いました")).match(got.text).hasMatch()) << got.text.toStdString();
}

}  // namespace

// The date index as it was before the dates of every other line moved (its write lost), beside
// the list and the other two indexes lost: half of its entries name the lines with the values
// they hold. Such a tree cannot be told to be the journal's index: it does not vote, and every
// line comes back as it is, none kept apart as deleted, none counted lost.
TEST(RepairFoundIndex, AnIndexHalfOfWhoseSampleAgreesDoesNotVote) {
    peltest::TempDir tmp;
    // Sixteen lines: the sample is every entry.
    const QString file = journalYear(tmp, "half", 16);
    ASSERT_EQ(pagesOf(file, kDateIndex).size(), 1);
    const int dateIndex = pagesOf(file, kDateIndex)[0];
    const QByteArray before = pageBytes(file, dateIndex);
    {
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec("UPDATE denpyou1 SET hizuke = date(hizuke, '+1 month') WHERE rowid % 2 = 0"));
    }
    const QMap<qint64, QString> was = tableRows(file);
    ASSERT_EQ(was.size(), 16);
    ASSERT_EQ(pagesOf(file, kDateIndex), QList<int>{dateIndex});
    writePage(file, dateIndex, before);
    for (const char* ix : {kKeyIndex, kDepartmentIndex})
        for (int p : pagesOf(file, ix)) zeroPage(file, p);
    listLost(file);

    everyLineBack(repair(file), was);
}

// Three lines saved, the write of their journal leaf lost, and the writes of the key and
// department indexes torn (the first sector new, the rest as it was): those two name every line
// but the three and were not read whole; the date index names the three. With the list lost, all
// three indexes are found by their layout. Two indexes read in part cannot say that the three
// lines never lived: the date index counts them lost.
TEST(RepairFoundIndex, IndexesReadInPartDoNotOutvoteOneReadWhole) {
    peltest::TempDir tmp;
    const QString file = journalYear(tmp, "torn", 60);
    ASSERT_FALSE(leavesOf(file, "denpyou1").isEmpty());
    const int last = leavesOf(file, "denpyou1").last();
    const QMap<qint64, QString> was = tableRows(file);
    QMap<int, QByteArray> before;
    before.insert(last, pageBytes(file, last));
    for (const char* ix : {kKeyIndex, kDepartmentIndex, kDateIndex}) {
        ASSERT_EQ(pagesOf(file, ix).size(), 1) << ix;
        before.insert(pagesOf(file, ix)[0], pageBytes(file, pagesOf(file, ix)[0]));
    }
    {
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec("INSERT INTO denpyou1(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) VALUES"
                            "(21, 1, '2024-06-01', '1001', '2001', 5000, 5000, '保存', 1),"
                            "(21, 2, '2024-06-01', '1002', '2001', 6000, 6000, '保存', 1),"
                            "(21, 3, '2024-06-01', '1003', '2001', 7000, 7000, '保存', 1)"))
            << db.error().toStdString();
    }
    // The lines went onto the same pages: none was added or split.
    ASSERT_EQ(leavesOf(file, "denpyou1").last(), last);
    for (const char* ix : {kKeyIndex, kDepartmentIndex, kDateIndex}) ASSERT_EQ(pagesOf(file, ix).size(), 1) << ix;
    writePage(file, last, before.value(last));
    for (const char* ix : {kKeyIndex, kDepartmentIndex}) {
        const int p = pagesOf(file, ix)[0];
        QByteArray torn = pageBytes(file, p);
        torn.replace(512, torn.size() - 512, before.value(p).mid(512));
        writePage(file, p, torn);
    }
    listLost(file);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    EXPECT_TRUE(got.journal == was) << differences(was, got.journal) << "\n" << got.text.toStdString();
    EXPECT_TRUE(got.text.contains(QStringLiteral("・denpyou1：60 行を復旧、3 行を失いました\n"))) << got.text.toStdString();
    EXPECT_FALSE(got.text.contains(QStringLiteral("失われたデータはありません"))) << got.text.toStdString();
    EXPECT_TRUE(got.text.contains(QStringLiteral("バックアップをしたデータファイルで復旧"))) << got.text.toStdString();
}

// A leaf of the key index overwritten by a copy of a leaf of the date index (three values to an
// entry, not two) whose lines lie in the same span, and the list lost, with the roots of the date
// and department indexes (their leaves, found one by one, are parts of one index and witness
// nothing): the key index found by its layout holds entries of another width. They are no
// entries of it: it names none of those lines with other values, and every line comes back.
TEST(RepairFoundIndex, EntriesOfAnotherWidthAreNoEntriesOfTheIndex) {
    peltest::TempDir tmp;
    const QString file = journalYear(tmp, "width", 1500);
    const QMap<qint64, QString> was = tableRows(file);
    const QList<int> keyLeaves = leavesOf(file, kKeyIndex), dateLeaves = leavesOf(file, kDateIndex);
    ASSERT_GE(keyLeaves.size(), 3);
    const QList<qint64> span = rowidsNamedOn(file, keyLeaves[1]);
    ASSERT_FALSE(span.isEmpty());
    int copy = 0;
    for (int leaf : dateLeaves) {
        const QList<qint64> ids = rowidsNamedOn(file, leaf);
        if (!ids.isEmpty() && ids.first() >= span.first() && ids.last() <= span.last()) copy = leaf;
    }
    ASSERT_GT(copy, 0);
    const QList<int> dateRoot = pagesOf(file, kDateIndex).mid(0, 1), departmentRoot = pagesOf(file, kDepartmentIndex).mid(0, 1);
    ASSERT_GT(pagesOf(file, kDepartmentIndex).size(), 2);
    writePage(file, keyLeaves[1], pageBytes(file, copy));
    zeroPage(file, dateRoot[0]);
    zeroPage(file, departmentRoot[0]);
    listLost(file);

    everyLineBack(repair(file), was);
}

// A year with every table of the catalogue, its table list over several pages: the journal's
// 1,200 lines (lines 1,201 … 1,260 deleted since, so the free list is known), and the import
// staging table (the journal's layout) holding lines 1 … 1,000 as imported, their descriptions
// marked. The staging table's entries in the list lost, with a leaf of its key index and a
// journal leaf whose lines lie where that key leaf's did. The journal's indexes (read whole; they
// index no description) name every staged line; the staging table's own key index, found by its
// layout, was read in part and does not name those of the leaf it lost, so it cannot say they
// are not its lines. None of them is taken into the journal (in the place of its lost lines, or
// beside its own line of that number, where it would vanish), none gone from the staging table
// without a trace (back in it, or kept apart and named with it), and the journal's lost lines
// are counted.
TEST(RepairFoundIndex, AnIndexReadInPartDoesNotSayWhoseALineIsNot) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("owners", true), file = folder + "/tables.db";
    {
        pel::db::Database aaa;
        aaa.open(folder);
        pel::schema::TMakeTable::MakeTableA(aaa);
        fillJournal(aaa, 1260);
        aaa.exec("INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 1000");
    }
    // The staging table's lines named by one leaf of its key index, and a journal leaf among them.
    const QList<int> stagedKeyLeaves = leavesOf(file, "sqlite_autoindex_denpyou1CSV_1");
    ASSERT_GE(stagedKeyLeaves.size(), 3);
    const QList<qint64> span = rowidsNamedOn(file, stagedKeyLeaves[1]);
    ASSERT_GT(span.size(), 100);
    int journalLeaf = 0;
    QList<qint64> journalLines;
    {
        tools::PageReader pages;
        ASSERT_TRUE(pages.open(file));
        for (int leaf : leavesOf(file, "denpyou1")) {
            QList<qint64> ids;
            for (const tools::PageRow& r : pages.leafRows(leaf, nullptr, nullptr)) ids << r.rowid;
            if (!journalLeaf && !ids.isEmpty() && ids.first() > span.first() && ids.last() < span.last()) {
                journalLeaf = leaf;
                journalLines = ids;
            }
        }
    }
    ASSERT_GT(journalLeaf, 0);
    {
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec("UPDATE denpyou1CSV SET tekiyou1 = '取込 ' || tekiyou1; DELETE FROM denpyou1 WHERE rowid > 1200"))
            << db.error().toStdString();
    }
    ASSERT_EQ(leavesOf(file, "sqlite_autoindex_denpyou1CSV_1"), stagedKeyLeaves);
    ASSERT_GT(column(file, "PRAGMA freelist_count").value(0).toInt(), 0);
    const QMap<qint64, QString> journal = tableRows(file), staged = tableRows(file, "denpyou1CSV");
    const int list = listLeafOf(file, "denpyou1CSV");
    ASSERT_EQ(listLeafOf(file, "sqlite_autoindex_denpyou1CSV_1"), list);
    for (const QString& name : column(file, "SELECT name FROM sqlite_schema WHERE tbl_name='denpyou1'")) ASSERT_NE(listLeafOf(file, name), list);
    zeroPage(file, journalLeaf);
    zeroPage(file, stagedKeyLeaves[1]);
    zeroPage(file, list);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    // The journal: every line back as it was but those of the leaf lost, none of which is taken
    // from the staging table.
    QMap<qint64, QString> journalBack = journal;
    for (qint64 id : journalLines) journalBack.remove(id);
    EXPECT_TRUE(got.journal == journalBack) << differences(journalBack, got.journal) << "\n" << got.text.toStdString();
    // The staging table: each line back in it as it was, or kept apart and named with it.
    const QMap<qint64, QString> stagedNow = tableRows(file, "denpyou1CSV");
    QSet<qint64> keptAsStaged;
    for (const QString& id : column(file, QString("SELECT \"行番号\" FROM \"%1\" WHERE \"候補\" LIKE '%%denpyou1CSV%%'").arg(keptApartTable())))
        keptAsStaged.insert(id.toLongLong());
    qint64 gone = 0;
    for (auto it = staged.begin(); it != staged.end(); ++it)
        gone += stagedNow.value(it.key()) != it.value() && !keptAsStaged.contains(it.key());
    EXPECT_EQ(gone, 0) << got.text.toStdString();
    // The journal's lines of the lost leaf are not back anywhere as the journal's: counted lost.
    EXPECT_TRUE(got.text.contains(QStringLiteral("・denpyou1：%1 行を復旧、%2 行を失いました")
                                      .arg(journalBack.size()).arg(journalLines.size())))
        << got.text.toStdString();
}

// The journal's 300 lines and the import staging table (the journal's layout) staged from them
// after a correction of one leaf's lines (a day later, another department), the leaf as it was
// before left as a page past the end the header counts (the file grew, the header's write lost),
// and the list lost. The staging table has the journal's key and its lines: each key index tree
// could be either table's, so it is not known whose the other indexes found are, and the
// journal's date and department indexes, which the staging table lacks, do not vote. Voting, they
// would deny the older lines to the journal and leave the staging table their one owner. No
// older line is live in either table, and every line of both is back or kept apart named with
// its table.
TEST(RepairFoundIndex, IndexesOfATableWhoseKeyTreeCouldBeAnothersDoNotVote) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("unsure", true), file = folder + "/tables.db";
    {
        pel::db::Database aaa;
        aaa.open(folder);
        aaa.createTable(pel::schema::table(pel::schema::Folder::Data, "denpyou1"));
        aaa.createTable(pel::schema::table(pel::schema::Folder::Data, "denpyou1CSV"));
        fillJournal(aaa, 300);
    }
    ASSERT_GT(leavesOf(file, "denpyou1").size(), 4);
    const int leaf = leavesOf(file, "denpyou1")[3];
    const QByteArray older = pageBytes(file, leaf);
    QList<qint64> ids;
    {
        tools::PageReader pages;
        ASSERT_TRUE(pages.open(file));
        for (const tools::PageRow& r : pages.leafRows(leaf, nullptr, nullptr)) ids << r.rowid;
    }
    ASSERT_GT(ids.size(), 20);
    {
        FileDb db;
        ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
        ASSERT_TRUE(db.exec(QString("UPDATE denpyou1 SET hizuke = date(hizuke, '+1 day'), FlgT = FlgT + 10 WHERE rowid BETWEEN %1 AND %2; "
                                    "INSERT INTO denpyou1CSV SELECT * FROM denpyou1")
                                .arg(ids.first())
                                .arg(ids.last())))
            << db.error().toStdString();
    }
    const QMap<QString, QMap<qint64, QString>> was{{"denpyou1", tableRows(file)}, {"denpyou1CSV", tableRows(file, "denpyou1CSV")}};
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write(older), older.size());
    }
    listLost(file);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    for (auto t = was.begin(); t != was.end(); ++t) {
        SCOPED_TRACE(t.key().toStdString());
        const QMap<qint64, QString> now = tableRows(file, t.key());
        QSet<qint64> kept;
        for (const QString& id : column(file, QString("SELECT \"行番号\" FROM \"%1\" WHERE \"候補\" LIKE '%%%2%%'").arg(keptApartTable(), t.key())))
            kept.insert(id.toLongLong());
        qint64 gone = 0;
        for (auto it = t.value().begin(); it != t.value().end(); ++it) gone += !now.contains(it.key()) && !kept.contains(it.key());
        EXPECT_EQ(gone, 0) << got.text.toStdString();
        // Nothing live that the table did not hold: no older line.
        for (auto it = now.begin(); it != now.end(); ++it)
            EXPECT_EQ(it.value(), t.value().value(it.key())) << "row " << it.key() << "\n" << got.text.toStdString();
    }
}
