// The sibling product's files: load and links, the import into a department, and what refuses.
#include "journal/tools/ToolsFixture.h"

#include "common/CsvMutations.h"
#include "common/FileBytes.h"
#include "common/LockPeer.h"
#include "core/schema/Catalogue.h"
#include "core/startup/DataLock.h"
#include "journal/tools/ToolError.h"
#include "migration/transfer/SiblingImport.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace pel;
using namespace pel::migration;
using namespace toolstest;

namespace {

// The sibling product's sample files under the fixtures directory set at build time.
const QString kFiles = QStringLiteral(PEL_FIXTURES_DIR "/sibling");

// Every test starts from the same additions. There are three fund lines, the third a heading with
// no code, and two vouchers whose last field is matched by FlgT below: 20007 in series 2 and 30001
// in series 3. Department 2's 前年実績 is set to 123, so the tests can see whether an import cleared
// it or left it.
class Sibling : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        aaa.exec("INSERT INTO kamoku2 (SNo, 科目名, FlgA, FlgC, code) VALUES (1, '授業料収入', 0, 1, '41100'), "
                 "(2, '教員人件費', 0, 0, '51100'), (3, '支出の部', 1, 0, NULL)");
        add({{20007, 1, "2024-04-01", "51100", "11100", "9", "old", 2}, {30001, 1, "2024-04-01", "51100", "11100", "9", "three", 3}});
        aaa.exec("UPDATE Mkamoku SET 前年実績 = 123 WHERE B_ID = 2");
    }
    void loadAndLink(const QString& folder = kFiles)
    {
        EXPECT_EQ(loadSiblingFiles(aaa, www, folder), QStringList{});
        QString msg;
        for (const auto& [s, g] : std::vector<std::pair<QString, QString>>{
                 {"1110", "11100"}, {"4110", "41100"}, {"5110", "51100"}, {"5210", "52100"}})
            EXPECT_TRUE(linkAccount(aaa, s, g, &msg)) << s.toStdString();
        EXPECT_TRUE(linkFundLine(aaa, 1, 2, &msg));
    }
};

TEST_F(Sibling, LoadLinksAndImport)
{
    loadAndLink();
    // The sibling's departments, with P1 set on 本部 and ケアハウス only.
    EXPECT_EQ(rows(www, "SELECT code, bumonmei, P1 FROM SDbumon ORDER BY code"),
              (QStringList{"1|本部|1", "2|ケアハウス|1", "3|保育所|0"}));
    // A heading of this chart does nothing; a sibling heading needs no link.
    QString msg;
    EXPECT_FALSE(linkAccount(aaa, "5110", "10000", &msg));
    EXPECT_EQ(msg, "");
    EXPECT_FALSE(linkAccount(aaa, "1000", "11100", &msg));
    EXPECT_EQ(msg, kMsgNoLinkNeeded);
    EXPECT_FALSE(linkFundLine(aaa, 3, 1, &msg));
    EXPECT_EQ(msg, kMsgNoLinkNeeded);

    // Imports into department 2 with last argument 1. The vouchers are numbered from 20001 in
    // series 2, and the fixture's series-2 voucher 20007 is gone afterwards, while 30001 in series
    // 3 is kept.
    const QString report = importSibling(aaa, www, 2, 1);
    // Voucher 2's first line has the unlinked account 9999 on its counterpart side, so it is
    // skipped and only Sub_No 2 remains. Voucher 4 is kept one-sided, with no Rcode and Rkingaku
    // 0. Both cases are named in the report.
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT FROM denpyou1 "
                        "WHERE COALESCE(FlgT,0) = 2 ORDER BY SNo, Sub_No"),
              (QStringList{"20001|1|2024-04-10|51100|11100|300|300|給料　４月分|2",
                           "20001|2|2024-04-10|52100|11100|1000|1000|文具，封筒|2",
                           "20002|2|2024-04-11|52100|11100|5|5|スキップの後|2",
                           "20003|1|2024-04-12|11100|41100|700|700|介護報酬|2",
                           "20004|1|2024-04-13|51100|-|80|0|片側だけ|2"}));
    EXPECT_EQ(rows(aaa, "SELECT SNo FROM denpyou1 WHERE FlgT = 3"), QStringList{"30001"});
    EXPECT_EQ(report, "社会福祉法人会計の伝票番号【2】の科目コード【9999】の相手科目が、学校法人会計への対応コードが"
                      "設定されていませんのでスキップします。\n"
                      "社会福祉法人会計の伝票番号【4】の科目コード【9999】は学校法人会計への対応コードが設定されて"
                      "いませんので、科目コードなしで読み込みました。");
    // Department 2's figures are replaced by the file's: 11100 opens at 1500.5, 51100 has a budget
    // of 150.25, and the 前年実績 of 123 is cleared to NULL.
    EXPECT_EQ(rows(aaa, "SELECT code, 期首繰越, 前年実績, 予算 FROM Mkamoku WHERE B_ID = 2 ORDER BY code"),
              (QStringList{"11100|1500.5|-|-", "21100|-|-|-", "41100|-|-|-", "51100|-|-|150.25"}));
    EXPECT_EQ(rows(aaa, "SELECT SNo, 当初予算, 予算, 注記 FROM Mkamoku2 WHERE B_ID = 2 ORDER BY SNo"),
              (QStringList{"1|-|-|-", "2|150|150.25|注記二"}));

    // Again: the department is replaced, not added to.
    importSibling(aaa, www, 2, 1);
    // A second import leaves five series-2 lines ending at 20004, and the same opening balance, so
    // nothing is doubled.
    EXPECT_EQ(rows(aaa, "SELECT COUNT(*), MAX(SNo) FROM denpyou1 WHERE FlgT = 2"), QStringList{"5|20004"});
    EXPECT_EQ(rows(aaa, "SELECT 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code = '11100'"), QStringList{"1500.5"});
}

TEST_F(Sibling, OneSeriesNumbersAfterTheLastVoucher)
{
    // Loads from the utf8 subfolder and imports with last argument 0. Numbering then continues
    // after 30001, the highest voucher number already present, whatever its series.
    loadAndLink(kFiles + "/utf8");
    importSibling(aaa, www, 2, 0);
    EXPECT_EQ(rows(aaa, "SELECT DISTINCT SNo FROM denpyou1 WHERE FlgT = 2 ORDER BY SNo"),
              (QStringList{"30002", "30003", "30004", "30005"}));
}

TEST_F(Sibling, SecondLoadDropsTheLostAccountOnly)
{
    loadAndLink();
    const QString folder = tmp.sub("second", true);
    // The second folder has the file names in lower case. The load is expected to go ahead with
    // them and give only the message below.
    for (const QString& f : siblingFiles()) QFile::copy(kFiles + "/" + f, folder + "/" + f.toLower());
    QFile k(folder + "/skamoku.csv");
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    QByteArray bytes = k.readAll();
    k.close();
    // The sibling's account 4110 becomes 4111 in the copy, so 4110 is the account the second load
    // loses.
    bytes.replace(QByteArray("4110,"), QByteArray("4111,"));
    ASSERT_TRUE(k.open(QIODevice::WriteOnly | QIODevice::Truncate));
    k.write(bytes);
    k.close();
    // A linked account that this chart lost is reported.
    aaa.exec("DELETE FROM kamoku WHERE code = '52100'");
    // 52100 was deleted from the chart, so the load reports that 5210's link points to a school
    // code that no longer exists.
    EXPECT_EQ(loadSiblingFiles(aaa, www, folder),
              QStringList{"社福コード5210に連結している学校コード52100は存在しませんのでご確認ください。"});
    // After the second load, 4110 is gone and 4111 is new and unlinked. 5210 keeps its link to
    // 52100 even though that code was deleted.
    EXPECT_EQ(rows(aaa, "SELECT Skamoku_CD, Gkamoku_CD FROM LinkD ORDER BY Skamoku_CD"),
              (QStringList{"1000|-", "1110|11100", "4111|-", "5110|51100", "5210|52100", "9999|-"}));
}

TEST_F(Sibling, RefusalsChangeNothing)
{
    loadAndLink();
    // Snapshots of the links and the work journal, which every refused load must leave as they
    // are.
    const QStringList links = rows(aaa, "SELECT * FROM LinkD ORDER BY 1");
    const QStringList work = rows(www, "SELECT * FROM SDdenpyou1 ORDER BY 1, 2");
    const QString folder = tmp.sub("missing", true);
    // Every file but SMkamoku2.CSV is copied, so that file is the one missing from the load.
    for (const QString& f : siblingFiles())
        if (f != "SMkamoku2.CSV") QFile::copy(kFiles + "/" + f, folder + "/" + f);
    // The file missing, then a named pipe under its name (no file of the load: refused at once,
    // never waited on): each refused, nothing changed.
    for (const char* shape : {"missing", "a named pipe"}) {
        SCOPED_TRACE(shape);
        if (QByteArray(shape) == "a named pipe") {
            // A FIFO with the missing file's name. The load must refuse it at once with the same
            // message, rather than block on reading it.
            ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/SMkamoku2.CSV").constData(), 0600), 0);
        }
        try {
            loadSiblingFiles(aaa, www, folder);
            ADD_FAILURE() << "not refused";
        } catch (const journal::ToolError& e) {
            EXPECT_EQ(e.message(), "「SMkamoku2.CSV」がありませんので、読み込めません。");
        }
        EXPECT_EQ(rows(aaa, "SELECT * FROM LinkD ORDER BY 1"), links);
        EXPECT_EQ(rows(www, "SELECT * FROM SDdenpyou1 ORDER BY 1, 2"), work);
    }

    // The whole year is dumped before the refused import and before the failing one.
    const QStringList before = dump(aaa);
    try {
        importSibling(aaa, www, 4, 1);
        ADD_FAILURE() << "not refused";
    } catch (const journal::ToolError& e) {
        EXPECT_EQ(e.message(), "ここは入力部門ではないので、選択できません。");
    }
    // A failure half-way leaves the department as it was.
    aaa.exec("CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.tekiyou1 = '介護報酬' BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_THROW(importSibling(aaa, www, 2, 1), db::DbError);
    EXPECT_EQ(dump(aaa), before);
    EXPECT_EQ(rows(aaa, "SELECT 前年実績 FROM Mkamoku WHERE B_ID = 2 AND code = '11100'"), QStringList{"123"});
}

// Without loadAndLink's explicit fund link, only the two account links are made before
// autoLinkFundLines.
TEST_F(Sibling, AutomaticFundLinksAndEmptiedLinks)
{
    EXPECT_EQ(loadSiblingFiles(aaa, www, kFiles), QStringList{});
    QString msg;
    linkAccount(aaa, "5110", "51100", &msg);
    linkAccount(aaa, "5210", "52100", &msg);
    autoLinkFundLines(aaa);
    EXPECT_EQ(rows(aaa, "SELECT Skamoku_SNo, Gkamoku_SNo, Gkamoku_CD, Gkamokumei FROM LinkCFD ORDER BY 1"),
              (QStringList{"1|2|51100|教員人件費", "2|-|-|-", "3|-|-|-"}));
    // A link emptied to '' is cleared by clearEmptyLinks together with its name and flag. 5210's
    // link keeps 消耗品費 and GFlgC 0.
    aaa.exec("UPDATE LinkD SET Gkamoku_CD = '' WHERE Skamoku_CD = '5110'");
    clearEmptyLinks(aaa);
    EXPECT_EQ(rows(aaa, "SELECT Gkamokumei, GFlgC FROM LinkD WHERE Skamoku_CD IN ('5110', '5210') ORDER BY 1"),
              (QStringList{"-|-", "消耗品費|0"}));
}

// The bytes of every file of a folder (the lock's shared memory aside).
QByteArray folderBytes(const QString& folder)
{
    // Each file contributes its name, a NUL, and its bytes, in name order, so a renamed or added
    // file also changes the result.
    QByteArray all;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (!f.endsWith(QLatin1String("-shm"))) all += f.toUtf8() + '\0' + peltest::bytesOf(QDir(folder).filePath(f));
    return all;
}

// Each of the sibling's files (departments, chart, fund lines, amounts and budgets, journal)
// changed by one structural fault of the shared table: the work tables and links afterwards are
// those of the file as it reads, or the load is refused naming a line with nothing changed.
TEST_F(Sibling, StructuralFaultsAreReadExactlyOrRefusedNamingALine)
{
    // The mutated files are written to this folder; the originals in kFiles are never changed.
    const QString folder = tmp.path() + "/faults";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Snapshot of the six work tables and the two link tables in rowid order, with each table's
    // name before its rows, so rows moving between tables are visible.
    auto tables = [&] {
        QStringList out;
        for (const char* t : {"SDbumon", "SDkamoku", "SDkamoku2", "SDMkamoku", "SDMkamoku2", "SDdenpyou1"})
            out << QString::fromLatin1(t) << rows(www, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(t)));
        for (const char* t : {"LinkD", "LinkCFD"})
            out << QString::fromLatin1(t) << rows(aaa, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(t)));
        return out;
    };
    // Each seed drives its own mt19937, and the seed is printed in the trace, so a failing mutant
    // can be drawn again.
    for (unsigned seed : peltest::csvMutationSeeds("PEL_CSV_STRUCTURE_SEEDS", 3)) {
        std::mt19937 rng(seed);
        for (int f = 0; f < siblingFiles().size(); ++f) {
            const QString name = siblingFiles()[f];
            const peltest::CsvShape shape = peltest::csvShapeOf(peltest::bytesOf(kFiles + "/" + name));
            // Every run first reloads the original files, so each mutant starts from the same
            // tables. With bytes, the original files are copied into the folder and one file is
            // overwritten with the mutant. The run records any refusal and whether both database
            // folders kept their bytes. Without bytes, only the baseline tables are returned.
            auto run = [&](const std::optional<QByteArray>& bytes) {
                loadSiblingFiles(aaa, www, kFiles);  // the year before: the files as they are
                peltest::CsvRun out;
                if (bytes) {
                    for (const QString& other : siblingFiles()) {
                        QFile::remove(folder + "/" + other);
                        QFile::copy(kFiles + "/" + other, folder + "/" + other);
                    }
                    peltest::writeBytes(folder + "/" + name, *bytes);
                    const QByteArray before = folderBytes(aaa.folder()) + folderBytes(www.folder());
                    try {
                        loadSiblingFiles(aaa, www, folder);
                    } catch (const journal::ToolError& e) {
                        out.refusal = e.message();
                    }
                    out.bytesKept = folderBytes(aaa.folder()) + folderBytes(www.folder()) == before;
                }
                out.rows = tables();
                return out;
            };
            // Up to three mutants per file and seed. A draw that returns nothing for this file's
            // shape is skipped.
            for (int k = 0; k < 3; ++k) {
                const auto drawn = peltest::drawCsvMutant(shape, rng);
                if (!drawn) continue;
                SCOPED_TRACE(QStringLiteral("seed %1, %2: %3 %4").arg(seed).arg(name, drawn->first, drawn->second.where).toStdString());
                peltest::expectCsvInvariant(drawn->second, run);
            }
        }
    }
}

TEST_F(Sibling, FolderKeptInRegist)
{
    // No folder is stored until one is written.
    EXPECT_EQ(readSiblingFolder(hm), "");
    writeSiblingFolder(hm, "/srv/convert/");
    EXPECT_EQ(readSiblingFolder(hm), "/srv/convert/");
}

}  // namespace

// The year locked by another program since it was opened (or left with a lock row this program
// cannot read): the load and the import are refused before anything is written, naming the
// year's folder; the year's file and the work folder's stay byte for byte.
TEST_F(Sibling, ALockedYearIsRefusedBeforeAnythingIsWritten)
{
    // The links are made before the lock, so an import has something to write.
    loadAndLink();
    const struct {
        const char* name;
        bool import;  // else the load
        peltest::LockLeft how;
    } cases[] = {
        {"load, locked", false, peltest::LockLeft::Locked},
        {"load, lock unreadable", false, peltest::LockLeft::Unreadable},
        {"import, locked", true, peltest::LockLeft::Locked},
        {"import, lock unreadable", true, peltest::LockLeft::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock table as a new year has it.
            db::Database fix;
            // Each case drops LockF and recreates it from the schema catalogue, so the lock left
            // by the previous case does not carry over.
            fix.open(aaa.folder(), db::OpenOptions{.pastDataLock = true});
            fix.dropTable("LockF");
            fix.createTable(schema::table(schema::Folder::Data, "LockF"));
        }
        ASSERT_TRUE(peltest::lockInAnotherProgram(aaa.folder(), c.how));
        const QString file = aaa.folder() + "/" + db::Database::FileName;
        const QString workFile = www.folder() + "/" + db::Database::FileName;
        const QByteArray year = peltest::bytesOf(file), work = peltest::bytesOf(workFile);
        // The year's file must exist, so that an unchanged file proves nothing was written, rather
        // than nothing being there.
        ASSERT_FALSE(year.isEmpty());
        try {
            if (c.import)
                importSibling(aaa, www, 2, 1);
            else
                loadSiblingFiles(aaa, www, kFiles);
            ADD_FAILURE() << "not refused";
        } catch (const journal::ToolError& e) {
            // A lock that cannot be read is not said to be a lock.
            EXPECT_EQ(e.message(), c.how == peltest::LockLeft::Locked ? core::lockedFolderMessage(aaa.folder())
                                                                      : core::lockUnreadableFolderMessage(aaa.folder()));
        }
        // Neither the year's database file nor the work folder's may change after the refusal.
        EXPECT_TRUE(peltest::bytesOf(file) == year);
        EXPECT_TRUE(peltest::bytesOf(workFile) == work);
    }
}
