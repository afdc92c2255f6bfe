// The repair of a year that lies with the journal of a write stopped before its end: the write is
// undone on a copy and the year's file is replaced only by the repair's finished result. A repair
// that stops at any step after the undo (the copy or the fresh file cannot take the file's place,
// no room for the fresh file) leaves the year's file and its journal byte for byte as they lay and
// says that nothing was changed; run again, it undoes the write and says so.
#include "core/schema/MakeTable.h"
#include "core/tools/Repair.h"
#include "FileDb.h"
#include "NoRoom.h"
#include "RepairPages.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/FullDisk.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace pel::core;
using peltest::bytesOf;
using peltest::column;
using peltest::FileDb;
using namespace repairpages;

namespace {

const QDateTime kAt(QDate(2025, 3, 10), QTime(17, 45, 0));

// Where the repair is stopped after the write was undone on its copy.
enum class Stop {
    CopyToPlace,   // the copy, the write undone, cannot take the year's file's place
    NoRoomFresh,   // the disk has no room for the fresh file the rows are written into
    FreshToPlace,  // the fresh file cannot take the year's file's place
};

struct Case {
    const char* name;
    bool headerLost;  // the journal's header zeros: its page images are read by their checksums
    bool damaged;     // a leaf of one of the journal's indexes lost as well (no page the write changed)
    Stop stop;
};

void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A year as the clerk left it, then a write of raised amounts stopped before its end: its pages did
// not fit the cache, so the engine wrote some of them into the file (their older contents into
// the journal first); the file and its journal are taken as they lie then.
struct UnfinishedWrite {
    QMap<qint64, QString> lines;  // the journal's lines before the write
    QByteArray hotFile, hotJournal;
    int indexLeaf = 0;  // a leaf of one of the journal's indexes, which the write did not change
};

void makeUnfinishedWrite(peltest::TempDir& tmp, UnfinishedWrite& w) {
    const QString yearDir = tmp.sub("year", true), yearFile = yearDir + "/tables.db";
    {
        pel::db::Database aaa;
        aaa.open(yearDir);
        pel::schema::TMakeTable::MakeTableA(aaa);
        aaa.exec("INSERT INTO Head(\"法人名\", \"会計期首\") VALUES('学校法人　北山学園', '2024-04-01')");
        fillJournal(aaa, 3000, 365);
    }
    w.lines = tableRows(yearFile);
    const QString index = column(yearFile, "SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name='denpyou1' ORDER BY name").value(0);
    ASSERT_FALSE(index.isEmpty());
    w.indexLeaf = leavesOf(yearFile, index).value(2);
    ASSERT_GT(w.indexLeaf, 0);
    const QByteArray yearBytes = bytesOf(yearFile);
    const QString hot = tmp.sub("hot", true) + "/tables.db";
    writeBytes(hot, yearBytes);
    FileDb h;
    ASSERT_TRUE(h.open(hot, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(h.exec("PRAGMA cache_size=10; BEGIN; UPDATE denpyou1 SET Lkingaku = Lkingaku + 777, Rkingaku = Rkingaku + 777 "
                       "WHERE rowid % 3 = 0"))
        << h.error().toStdString();
    w.hotFile = bytesOf(hot);
    w.hotJournal = bytesOf(hot + "-journal");
    ASSERT_TRUE(h.exec("ROLLBACK"));
    ASSERT_NE(w.hotFile, yearBytes);
    ASSERT_GT(w.hotJournal.size(), 4 * pageSizeOf(yearFile));
}

TEST(RepairOfAnUnfinishedWrite, AStoppedRepairLeavesTheFileAndItsJournalAsTheyLay) {
    peltest::TempDir tmp;
    UnfinishedWrite w;
    ASSERT_NO_FATAL_FAILURE(makeUnfinishedWrite(tmp, w));
    const QByteArray &hotFile = w.hotFile, &hotJournal = w.hotJournal;
    const QMap<qint64, QString>& lines = w.lines;
    const int lostLeaf = w.indexLeaf;

    const Case cases[] = {
        {"WholeJournalCopyToPlace", false, false, Stop::CopyToPlace},
        {"HeaderLostCopyToPlace", true, false, Stop::CopyToPlace},
        {"WholeJournalNoRoomForTheFreshFile", false, true, Stop::NoRoomFresh},
        {"HeaderLostFreshToPlace", true, true, Stop::FreshToPlace},
        {"WholeJournalFreshToPlace", false, true, Stop::FreshToPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = tmp.sub(c.name, true), file = folder + "/tables.db", journal = file + "-journal";
        QByteArray j = hotJournal;
        if (c.headerLost) j.replace(0, 512, QByteArray(512, '\0'));
        writeBytes(file, hotFile);
        writeBytes(journal, j);
        if (c.damaged) zeroPage(file, lostLeaf);
        const QByteArray before = bytesOf(file);

        std::unique_ptr<peltest::FullDisk> full;
        switch (c.stop) {
        case Stop::CopyToPlace: peltest::noRoomToRename = ".undoing/"; break;
        case Stop::NoRoomFresh: full = std::make_unique<peltest::FullDisk>(64 * 1024, ".recovering/"); break;
        case Stop::FreshToPlace: peltest::noRoomToRename = ".recovering/"; break;
        }
        QString text;
        const FileRepair stopped = repairAsTheScreen(file, kAt, &text);
        full.reset();
        peltest::noRoomToRename = nullptr;

        // The file and its journal as they lay; nothing beside them but the copy kept of both.
        EXPECT_TRUE(bytesOf(file) == before);
        EXPECT_TRUE(bytesOf(journal) == j);
        EXPECT_NE(stopped.stopped, RepairStop::None) << text.toStdString();
        EXPECT_FALSE(stopped.undone);
        EXPECT_TRUE(stopped.leftDamaged());
        EXPECT_TRUE(text.contains(QStringLiteral("何も変更していません"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("取り消しました"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
        QStringList left = QDir(folder).entryList({"tables.db*"}, QDir::AllEntries | QDir::System);
        left.removeAll("tables.db");
        left.removeAll("tables.db-journal");
        if (!stopped.keptAside.isEmpty()) {
            EXPECT_TRUE(bytesOf(stopped.keptAside) == before);
            EXPECT_TRUE(bytesOf(stopped.keptAside + "-journal") == j);
            left.removeAll(QFileInfo(stopped.keptAside).fileName());
            left.removeAll(QFileInfo(stopped.keptAside).fileName() + "-journal");
        }
        EXPECT_EQ(left, QStringList()) << text.toStdString();

        // Run again with the room and the rights: the write undone, every line as the year held it.
        const FileRepair done = repairAsTheScreen(file, kAt, &text);
        EXPECT_TRUE(done.undone) << text.toStdString();
        EXPECT_EQ(done.healthy, !c.damaged) << text.toStdString();
        EXPECT_EQ(done.recovered, c.damaged) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("その変更を取り消しました"))) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(tableRows(file) == lines);
        EXPECT_FALSE(QFileInfo::exists(file + ".undoing"));
        EXPECT_FALSE(QFileInfo::exists(file + ".held-journal"));
    }
}

// A repair killed while its result took the file's place, the journal moved out of the way: the
// next repair puts the journal back where the file is still the one it belongs to (and undoes the
// write), and drops it where the repaired file took the place.
TEST(RepairOfAnUnfinishedWrite, AJournalMovedOutOfTheWayByAKilledRepair) {
    peltest::TempDir tmp;
    UnfinishedWrite w;
    ASSERT_NO_FATAL_FAILURE(makeUnfinishedWrite(tmp, w));
    struct Row {
        const char* name;
        bool replaced;  // the repaired file (the write undone) had taken the file's place
    };
    for (const Row& c : {Row{"KilledBeforeTheFileWasReplaced", false}, Row{"KilledAfterTheFileWasReplaced", true}}) {
        SCOPED_TRACE(c.name);
        const QString folder = tmp.sub(c.name, true), file = folder + "/tables.db";
        // The copy the killed repair kept of the file and its journal.
        writeBytes(file + ".damaged-20250310-174500", w.hotFile);
        writeBytes(file + ".damaged-20250310-174500-journal", w.hotJournal);
        writeBytes(file + ".held-journal", w.hotJournal);
        if (c.replaced) {
            writeBytes(file, w.hotFile);
            writeBytes(file + "-journal", w.hotJournal);
            QString text;
            ASSERT_TRUE(repairAsTheScreen(file, kAt, &text).undone) << text.toStdString();
            writeBytes(file + ".held-journal", w.hotJournal);
        } else {
            writeBytes(file, w.hotFile);
        }
        QString text;
        const FileRepair r = repairAsTheScreen(file, kAt, &text);
        EXPECT_EQ(r.undone, !c.replaced) << text.toStdString();
        EXPECT_TRUE(r.healthy) << text.toStdString();
        EXPECT_TRUE(tableRows(file) == w.lines);
        EXPECT_FALSE(QFileInfo::exists(file + "-journal"));
        EXPECT_FALSE(QFileInfo::exists(file + ".held-journal"));
    }
}

}  // namespace
