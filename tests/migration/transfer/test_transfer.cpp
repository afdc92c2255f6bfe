// Department data between two data folders: what the export writes, what the import takes, the
// folders refused, and failures that transfer nothing.
#include "journal/tools/ToolsFixture.h"

#include "common/FileBytes.h"
#include "common/LockPeer.h"
#include "core/schema/Catalogue.h"
#include "core/startup/DataLock.h"
#include "journal/tools/ToolError.h"
#include "migration/transfer/DepartmentTransfer.h"

#include <QDir>

using namespace pel;
using namespace pel::migration;
using namespace toolstest;

namespace {

class DepartmentTransfer : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        aaa.exec("UPDATE head SET 会計期首 = '2024-04-01'");
        add({{20001, 1, "2024-04-03", "51100", "11100", "100", "two", 2}, {30001, 1, "2024-04-04", "51100", "11100", "200", "three", 3},
             {990001, 1, "2024-04-05", "52100", "11100", "300", "zero", 0}});
        ctx = {tmp.sub("prog"), tmp.sub("WKData"), "Pelmora", {}};
        other = tmp.sub("other");
    }
    // Everything of a folder that the transfer touches, as text.
    QStringList image(const QString& folder)
    {
        db::Database d;
        db::OpenOptions ro;
        ro.readOnly = true;
        ro.create = false;
        d.open(folder, ro);
        QStringList out;
        for (const char* t : {"hojokamoku", "kamoku", "BUMON", "Head", "Mkamoku", "Mkamoku2", "Mhojokamoku", "denpyou1"})
            out << QString::fromLatin1(t) + ": " + rows(d, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(t)).join(" / ");
        return out;
    }
    QStringList otherRows(const QString& sql)
    {
        db::Database d;
        d.open(other);
        return rows(d, sql);
    }
    TransferContext ctx;
    QString other;
};

TEST_F(DepartmentTransfer, ExportWithoutMarksCopiesTheChartAndBlanksDepartments)
{
    markDepartmentZero(aaa);
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    EXPECT_EQ(otherRows("SELECT code, Bumonmei, F1, F15 FROM BUMON ORDER BY code"),
              (QStringList{"0|法人|0|1", "1|-|-|-", "2|-|-|-", "3|-|-|-", "4|-|-|-"}));
    EXPECT_EQ(otherRows("SELECT COUNT(*) FROM kamoku"), rows(aaa, "SELECT COUNT(*) FROM kamoku"));
    EXPECT_EQ(otherRows("SELECT PM1, PassWord, 会計期首 FROM Head"), QStringList{"0|Pelmora|2024-04-01"});
    EXPECT_EQ(otherRows("SELECT SNo, tekiyou1 FROM denpyou1"), QStringList{"990001|zero"});
    EXPECT_EQ(otherRows("SELECT B_ID, code FROM Mkamoku"), QStringList{"0|52100"});
    // Twice gives the same folder.
    const QStringList once = image(other);
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    EXPECT_EQ(image(other), once);
}

TEST_F(DepartmentTransfer, ExportOfAMarkedDepartment)
{
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    EXPECT_EQ(otherRows("SELECT SNo, tekiyou1 FROM denpyou1 ORDER BY SNo"), QStringList{"20001|two"});
    EXPECT_EQ(otherRows("SELECT B_ID, code, 期首繰越 FROM Mkamoku ORDER BY code"),
              (QStringList{"2|11100|1000000", "2|21100|0", "2|41100|0", "2|51100|0"}));
    EXPECT_EQ(otherRows("SELECT code, Bumonmei FROM BUMON WHERE Bumonmei IS NOT NULL ORDER BY code"), QStringList{"2|高等学校"});
}

// A second export after the source changed: the department's vouchers in the other folder are
// replaced (a voucher deleted since the first export goes, a new one comes), its sub-account rows
// go along, and another department's vouchers there stay.
TEST_F(DepartmentTransfer, SecondExportReplacesTheDepartmentsVouchersAndCarriesSubAccounts)
{
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
    aaa.exec("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 補助科目名) VALUES (2, '11100', '001', '小口現金')");
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    {
        db::Database o;
        o.open(other);
        o.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT, tekiyou1) VALUES (30009, 1, '2024-06-01', 3, 'kept')");
    }
    aaa.exec("DELETE FROM denpyou1 WHERE SNo = 20001");
    add({{20002, 1, "2025-03-31", "51100", "11100", "400", "added", 2}});
    aaa.exec("UPDATE Mhojokamoku SET 補助科目名 = '小口' WHERE B_ID = 2");
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    EXPECT_EQ(otherRows("SELECT SNo, hizuke, tekiyou1 FROM denpyou1 ORDER BY SNo"),
              (QStringList{"20002|2025-03-31|added", "30009|2024-06-01|kept"}));
    EXPECT_EQ(otherRows("SELECT B_ID, kamoku_CD, hojo_CD, 補助科目名 FROM Mhojokamoku ORDER BY 1, 2, 3"),
              QStringList{"2|11100|001|小口"});
}

TEST_F(DepartmentTransfer, ImportUpdatesKnownRowsAndReplacesVouchers)
{
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code IN (2, 3)");
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    {
        db::Database o;
        o.open(other);
        o.exec("UPDATE Mkamoku SET 期首繰越 = 5 WHERE B_ID = 2 AND code = '11100'");
        o.exec("INSERT INTO Mkamoku (B_ID, code, 科目名) VALUES (2, '99999', 'only there')");
        o.exec("UPDATE denpyou1 SET tekiyou1 = 'changed' WHERE SNo = 20001");
        o.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT, tekiyou1) VALUES (20002, 1, '2024-05-01', 2, 'new')");
        o.exec("DELETE FROM denpyou1 WHERE FlgT = 3");
    }
    importDepartments(aaa, other, markedDepartments(aaa), ctx);
    EXPECT_EQ(rows(aaa, "SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 2 ORDER BY code"),
              (QStringList{"11100|5", "21100|0", "41100|0", "51100|0"}));
    EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 ORDER BY SNo"),
              (QStringList{"20001|changed", "20002|new", "990001|zero"}));
}

TEST_F(DepartmentTransfer, RefusedFoldersAreLeftAlone)
{
    // Another year's data folder.
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    {
        db::Database o;
        o.open(other);
        o.exec("UPDATE Head SET 会計期首 = '2023-04-01'");
    }
    const QStringList before = image(other);
    const QStringList mine = dump(aaa);
    const QStringList folders{aaa.folder(), aaa.folder() + "/", aaa.folder() + "/../data", tmp.sub("prog"), tmp.sub("WKData"), other};
    for (const QString& f : folders) {
        SCOPED_TRACE(f.toStdString());
        for (bool exporting : {true, false}) {
            try {
                if (exporting) exportDepartments(aaa, f, {2}, ctx);
                else importDepartments(aaa, f, {2}, ctx);
                ADD_FAILURE() << "not refused";
            } catch (const journal::ToolError& e) {
                EXPECT_EQ(e.message(), kMsgWrongPath);
            }
        }
    }
    EXPECT_EQ(transferRefusal(aaa, "  ", true, ctx), kMsgBadPath);
    EXPECT_EQ(image(other), before);
    EXPECT_EQ(dump(aaa), mine);
}

TEST_F(DepartmentTransfer, FailureHalfWayTransfersNothing)
{
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code IN (2, 3)");
    exportDepartments(aaa, other, markedDepartments(aaa), ctx);
    aaa.exec("UPDATE denpyou1 SET tekiyou1 = 'later'");
    aaa.exec("UPDATE Mkamoku SET 期首繰越 = 7");
    {
        db::Database o;
        o.open(other);
        o.exec("CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.FlgT = 3 BEGIN SELECT RAISE(ABORT, 'x'); END");
    }
    const QStringList before = image(other);
    const QStringList mine = image(aaa.folder());
    EXPECT_THROW(exportDepartments(aaa, other, markedDepartments(aaa), ctx), db::DbError);
    EXPECT_EQ(image(other), before);

    {
        db::Database o;
        o.open(other);
        o.exec("DROP TRIGGER fail");
    }
    aaa.exec("CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.FlgT = 3 BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_THROW(importDepartments(aaa, other, markedDepartments(aaa), ctx), db::DbError);
    EXPECT_EQ(image(aaa.folder()), mine);
    EXPECT_EQ(image(other), before);
}

TEST_F(DepartmentTransfer, LockedYearExportsButDoesNotImport)
{
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
    hm.exec("INSERT INTO Regist (ID) VALUES (1)");
    core::writeLock(aaa, QDate(2025, 5, 31));
    core::applyLockGuard(aaa, true);
    exportDepartments(aaa, other, {2}, ctx);
    EXPECT_EQ(otherRows("SELECT SNo FROM denpyou1"), QStringList{"20001"});
    const QStringList mine = dump(aaa);
    try {
        importDepartments(aaa, other, {2}, ctx);
        ADD_FAILURE() << "not refused";
    } catch (const journal::ToolError& e) {
        EXPECT_EQ(e.message(), core::lockedFolderMessage(aaa.folder()));
    }
    EXPECT_EQ(dump(aaa), mine);
}

// A year another program locked (or left with a lock row this one cannot read) is written by
// neither direction, whichever connection would write it: the export into it and the import into
// the open year, locked since it was opened, are refused before anything is written, naming the
// locked folder. The locked file stays byte for byte.
TEST_F(DepartmentTransfer, AYearAnotherProgramLockedIsWrittenByNeitherDirection)
{
    const struct {
        const char* name;
        bool exporting;  // the lock is on the other folder (export) or on the open year (import)
        peltest::LockLeft how;
        // The export's target locked by the other program only after the export read its lock the
        // first time: the reading inside the export's transaction, of the attached target, refuses.
        bool lateInTheExport = false;
    } cases[] = {
        {"export into a locked year", true, peltest::LockLeft::Locked},
        {"export into a year whose lock cannot be read", true, peltest::LockLeft::Unreadable},
        {"export into a year locked after the export first read its lock", true, peltest::LockLeft::Locked, true},
        {"export into a year whose lock turned unreadable after the first reading", true,
         peltest::LockLeft::Unreadable, true},
        {"import into this year, locked since it was opened", false, peltest::LockLeft::Locked},
        {"import into this year, its lock unreadable since", false, peltest::LockLeft::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from two open years: the other folder made again, the open year's lock table
        // as a new year has it.
        ASSERT_TRUE(QDir(other).removeRecursively());
        {
            db::Database fix;
            fix.open(aaa.folder(), db::OpenOptions{.pastDataLock = true});
            fix.dropTable("LockF");
            fix.createTable(schema::table(schema::Folder::Data, "LockF"));
        }
        core::applyLockGuard(aaa, false);
        aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
        exportDepartments(aaa, other, markedDepartments(aaa), ctx);
        // What a transfer would now change: the open year's line and the other folder's.
        aaa.exec("UPDATE denpyou1 SET tekiyou1 = 'two-site' WHERE SNo = 20001");
        {
            db::Database o;
            o.open(other);
            o.exec("UPDATE denpyou1 SET tekiyou1 = 'two-other' WHERE SNo = 20001");
        }
        const QString lockedFolder = c.exporting ? other : aaa.folder();
        const QString file = lockedFolder + "/" + db::Database::FileName;
        QByteArray before;
        TransferContext run = ctx;
        bool lockedLate = false;
        auto lock = [&] {
            if (!peltest::lockInAnotherProgram(lockedFolder, c.how)) return false;
            before = peltest::bytesOf(file);
            return !before.isEmpty();
        };
        if (c.lateInTheExport) {
            run.beforeHoldingTarget = [&] { lockedLate = lock(); };
        } else {
            ASSERT_TRUE(lock());
        }
        try {
            if (c.exporting)
                exportDepartments(aaa, other, markedDepartments(aaa), run);
            else
                importDepartments(aaa, other, markedDepartments(aaa), run);
            ADD_FAILURE() << "written into the locked year";
        } catch (const journal::ToolError& e) {
            // A lock that cannot be read is not said to be a lock.
            EXPECT_EQ(e.message(), c.how == peltest::LockLeft::Locked ? core::lockedFolderMessage(lockedFolder)
                                                                      : core::lockUnreadableFolderMessage(lockedFolder));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "refused by a write, not by the export's own reading: " << e.message().toStdString();
        }
        if (c.lateInTheExport) {
            ASSERT_TRUE(lockedLate);
        }
        EXPECT_TRUE(peltest::bytesOf(file) == before);
    }
}

}  // namespace
