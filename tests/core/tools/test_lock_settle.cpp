// The year's lock after 破損ファイルの修復: a lock that cannot be read back after the repair never
// comes out open. A locked year whose lock page is damaged stays refused for writing until the
// clerk decides (decideLock); a lock read before the repair is kept; an open year stays open.
#include "FileDb.h"
#include "RepairPages.h"

#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "core/tools/LockSettle.h"
#include "core/tools/Repair.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace pel;
using namespace pel::core;

namespace {

const QDateTime kAt(QDate(2025, 6, 1), QTime(10, 0));

struct Year {
    peltest::TempDir tmp;
    QString data = tmp.sub("data", true);
    QString work = tmp.sub("WKData", true);
    QString file = data + "/" + db::Database::FileName;
    explicit Year(bool locked) {
        db::Database aaa;
        aaa.open(data);
        schema::TMakeTable::MakeTableA(aaa);
        repairpages::fillJournal(aaa, 60);
        if (locked) writeLock(aaa, QDate(2025, 3, 31));
    }
    LockState lock() {
        db::Database aaa;
        aaa.open(data, db::OpenOptions{.create = false});
        return readLock(aaa);
    }
    // A write of the journal: refused (its message) or stored (empty).
    QString write() {
        db::Database aaa;
        aaa.open(data, db::OpenOptions{.create = false});
        try {
            aaa.exec("UPDATE denpyou1 SET tekiyou1 = 'x' WHERE SNo = 1");
            return {};
        } catch (const db::DbError& e) {
            return e.message();
        }
    }
};

}  // namespace

TEST(LockAfterRepair, ALockPageDamagedLeavesTheYearRefusedUntilTheClerkDecides) {
    const struct {
        const char* name;
        bool locked;      // the year was locked before its lock page was damaged
        bool decideLock;  // the clerk's decision afterwards
    } cases[] = {
        {"locked, decided locked", true, true},
        {"locked, decided open", true, false},
        {"open, decided open", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Year y(c.locked);
        const int page = repairpages::leavesOf(y.file, "LockF").value(0);
        ASSERT_GT(page, 0);
        repairpages::writePage(y.file, page, QByteArray(repairpages::pageSizeOf(y.file), '\xA5'));
        const RepairReport rep = repairFolders(y.data, y.work, kAt);
        ASSERT_FALSE(rep.files.value(0).leftDamaged());
        // What the lock was cannot be told from the file: never open after the repair.
        EXPECT_TRUE(rep.lockUndecided);
        EXPECT_EQ(rep.lockNote, undecidedNote());
        EXPECT_TRUE(y.lock().undecided);
        const QByteArray before = peltest::bytesOf(y.file);
        EXPECT_EQ(y.write(), db::Database::unreadableLockMessage());
        EXPECT_EQ(peltest::bytesOf(y.file), before);

        ASSERT_TRUE(decideLock(y.data, c.decideLock, QDate(2025, 3, 31)));
        const LockState now = y.lock();
        EXPECT_FALSE(now.unreadable);
        EXPECT_EQ(now.locked, c.decideLock);
        EXPECT_EQ(y.write().isEmpty(), !c.decideLock);
        // Decided once: the question is not taken again.
        EXPECT_FALSE(decideLock(y.data, !c.decideLock, QDate(2025, 3, 31)));
    }
}

// Settled by what the repair found: the lock row read before the repair comes back where the
// lock table lost it; a lock table the repair brought back whole is left alone.
TEST(LockAfterRepair, WhatTheRepairFoundDecidesTheLockTable) {
    const struct {
        const char* name;
        bool lockedBefore;     // the lock row read before the repair
        bool lockTableLost;    // the repair counted rows of LockF lost
        bool leftDamaged;      // the repair could not rebuild the file
        bool undecided;
        bool locked;
        bool written;          // the file was written
    } cases[] = {
        {"lock read before, its row lost", true, true, false, false, true, true},
        {"lock read before, the table emptied whole", true, false, false, false, true, true},
        {"nothing read before, rows lost", false, true, false, true, true, true},
        {"nothing read before, nothing lost", false, false, false, false, false, false},
        {"the file left damaged", false, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Year y(false);
        FileRepair repaired;
        repaired.file = y.file;
        repaired.opened = true;
        repaired.healthy = !c.lockTableLost && !c.leftDamaged;
        repaired.recovered = c.lockTableLost && !c.leftDamaged;
        if (c.lockTableLost) {
            TableSalvage t;
            t.table = "LockF";
            t.lost = 1;
            repaired.tables.append(t);
        }
        LockBeforeRepair before;
        before.locked = c.lockedBefore;
        before.date = QDate(2025, 3, 31);
        const QByteArray bytes = peltest::bytesOf(y.file);
        const LockSettled s = settleLockTable(y.file, before, repaired);
        EXPECT_EQ(s.undecided, c.undecided);
        EXPECT_EQ(peltest::bytesOf(y.file) != bytes, c.written);
        const LockState now = y.lock();
        EXPECT_EQ(now.locked, c.locked);
        EXPECT_EQ(now.undecided, c.undecided);
        if (c.locked && !c.undecided) {
            EXPECT_EQ(now.date, QDate(2025, 3, 31));
        }
    }
}
