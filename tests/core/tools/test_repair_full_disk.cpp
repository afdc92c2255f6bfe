// The disk fills up at each step the repair writes, on a healthy year and on a damaged one, the
// repair run as the repair screen runs it: the year's file stays byte for byte as it was (or, once
// the fresh file is in place, the fresh file stays as made), and the report says in plain words
// that the disk is full, that nothing was changed, and to free space and run again; never to
// restore a backup, for nothing was lost.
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
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

std::atomic<const char*> peltest::noRoomToRename{nullptr};

extern "C" int rename(const char* from, const char* to) {
    if (const char* where = peltest::noRoomToRename.load(); where && from && std::strstr(from, where)) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

using namespace pel::core;
using peltest::bytesOf;
using peltest::column;
using peltest::FileDb;
using namespace repairpages;

namespace {

const QDateTime kAt(QDate(2025, 3, 10), QTime(17, 45, 0));

const QString kRunAgain = QStringLiteral("\n\nディスクの空きを増やしてから、もう一度実行してください。");

// The step the disk fills at.
enum class Step {
    Optimise,        // a healthy year's optimising and index rebuild, and the keys after it
    Vacuum,          // room for an index rebuild, none for the file rewritten whole
    CopyAside,       // the copy of the damaged file kept beside it
    CopyNamed,       // that copy put under its name
    FreshFile,       // the fresh file the rows are written into
    SwapIntoPlace,   // the fresh file put in the damaged file's place
    Keys,            // the keys rebuilt on the repaired file
};

struct Case {
    const char* name;
    bool damaged;
    Step step;
    // The report's lines about the year's file (after its name), with `<aside>` for the copy's name.
    QStringList lines;
};

// Every table of the year, row by row.
QMap<QString, QMap<qint64, QString>> everyTable(const QString& file) {
    QMap<QString, QMap<qint64, QString>> out;
    for (const QString& t : column(file, "SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name"))
        out.insert(t, tableRows(file, t));
    return out;
}

TEST(RepairOnAFullDisk, EachStepTheRepairWritesLeavesTheYearAndSaysSo) {
    const QString aside = QStringLiteral("<aside>");
    const QString nothingChanged = QStringLiteral("　修復を実行できなかったため、このファイルは何も変更していません。");
    const QString damagedFound = QStringLiteral("　破損が見つかりました。");
    const QString keptAt = QStringLiteral("　破損したファイルは <aside> に残してあります。");
    const Case cases[] = {
        {"HealthyYear", false, Step::Optimise,
         {nothingChanged, QStringLiteral("　・最適化に失敗しました（ディスクに空きがありません）")}},
        {"HealthyYearsVacuum", false, Step::Vacuum,
         {nothingChanged, QStringLiteral("　・最適化に失敗しました（ディスクに空きがありません）")}},
        {"DamagedYearsCopy", true, Step::CopyAside,
         {damagedFound, nothingChanged, QStringLiteral("　・破損したファイルを残せないため、修復を中止しました（ディスクに空きがありません）")}},
        {"DamagedYearsCopyNamed", true, Step::CopyNamed,
         {damagedFound, nothingChanged, QStringLiteral("　・破損したファイルを残せないため、修復を中止しました（ディスクに空きがありません）")}},
        {"DamagedYearsFreshFile", true, Step::FreshFile,
         {damagedFound, keptAt,
          QStringLiteral("　・ディスクに空きがないため、修復したデータを書き込めませんでした。破損したファイルは元のまま残してあり、何も変更していません")}},
        {"DamagedYearsSwap", true, Step::SwapIntoPlace,
         {damagedFound, keptAt,
          QStringLiteral("　・ディスクに空きがないため、修復したデータを書き込めませんでした。破損したファイルは元のまま残してあり、何も変更していません")}},
        {"DamagedYearsKeys", true, Step::Keys, {}},
    };
    peltest::TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = tmp.sub(c.name, true), file = folder + "/tables.db";
        {
            pel::db::Database aaa;
            aaa.open(folder);
            pel::schema::TMakeTable::MakeTableA(aaa);
            // Its settings' one row, as every year has.
            aaa.exec("INSERT INTO Head(\"法人名\", \"会計期首\") VALUES('学校法人　北山学園', '2024-04-01')");
            fillJournal(aaa, 3000, 365);
        }
        const auto healthy = everyTable(file);
        // A leaf of one of the journal's indexes lost: the rows are all there to be read, so a repair
        // that runs loses none.
        if (c.damaged) {
            const QString index = column(file, "SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name='denpyou1' "
                                               "ORDER BY name").value(0);
            ASSERT_FALSE(index.isEmpty());
            ASSERT_GT(leavesOf(file, index).size(), 3);
            zeroPage(file, leavesOf(file, index).value(2));
        }
        const QByteArray before = bytesOf(file);

        std::unique_ptr<peltest::FullDisk> full;
        switch (c.step) {
        case Step::Optimise: full = std::make_unique<peltest::FullDisk>(0, folder.toStdString()); break;
        case Step::Vacuum:
            full = std::make_unique<peltest::FullDisk>(before.size() / 2, (folder + "/tables.db-journal").toStdString());
            break;
        case Step::CopyAside: peltest::fullDiskForCopies = true; break;
        case Step::CopyNamed: peltest::noRoomToRename = ".part"; break;
        case Step::FreshFile: full = std::make_unique<peltest::FullDisk>(64 * 1024, ".recovering/"); break;
        case Step::SwapIntoPlace: peltest::noRoomToRename = ".recovering/"; break;
        // The fresh file is in place; its journal (the one beside the year's file) has no room.
        case Step::Keys: full = std::make_unique<peltest::FullDisk>(0, (folder + "/tables.db-journal").toStdString()); break;
        }
        QString text;
        const RepairReport report = [&] {
            const QString work = folder + "/work";
            QDir().mkpath(work);
            return repairFolders(folder, work, kAt);
        }();
        text = report.problemsText();
        full.reset();
        peltest::fullDiskForCopies = false;
        peltest::noRoomToRename = nullptr;
        ASSERT_FALSE(report.files.isEmpty());
        const FileRepair& r = report.files[0];

        // The disk was full, nothing was lost: never the backup's advice, always what to do.
        EXPECT_FALSE(text.contains(QStringLiteral("バックアップ"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("失われ")) && !text.contains(QStringLiteral("失われたデータはありません")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(kRunAgain)) << text.toStdString();
        EXPECT_TRUE(report.renumbered);
        // Nothing of the attempt is left beside the file but the copy of a damaged one.
        QStringList left = QDir(folder).entryList({"tables.db*"}, QDir::AllEntries | QDir::System);
        left.removeAll("tables.db");
        if (!r.keptAside.isEmpty()) left.removeAll(QFileInfo(r.keptAside).fileName());
        EXPECT_EQ(left, QStringList()) << text.toStdString();

        if (c.step == Step::Keys) {
            // The repair itself was done: the fresh file is whole and holds every row.
            ASSERT_TRUE(r.recovered) << text.toStdString();
            const auto now = everyTable(file);
            for (auto t = healthy.begin(); t != healthy.end(); ++t) EXPECT_EQ(now.value(t.key()), t.value()) << t.key().toStdString();
            EXPECT_TRUE(text.startsWith(QStringLiteral("修復できなかったものがあります。")));
            EXPECT_TRUE(text.contains(QStringLiteral("\n\n　・Mkamoku のキーを再構築できません（ディスクに空きがありません）\n\n")))
                << text.toStdString();
            continue;
        }
        EXPECT_EQ(bytesOf(file), before);
        if (!c.damaged) {
            EXPECT_EQ(everyTable(file), healthy);
        }
        EXPECT_FALSE(r.recovered);
        if (c.damaged && !r.keptAside.isEmpty()) {
            EXPECT_EQ(bytesOf(r.keptAside), before);
        }
        QStringList lines = c.lines;
        lines.replaceInStrings(aside, r.keptAside);
        EXPECT_EQ(text, QStringLiteral("修復できなかったものがあります。\n\n") + file + "\n" + lines.join('\n') + kRunAgain)
            << text.toStdString();
    }
}

}  // namespace
