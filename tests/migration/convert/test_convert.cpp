// Conversion of the older generation's CSV dumps: every option against the fixture "Conv"
// folder, run twice; refusals that change nothing.
#include "../../journal/voucher/JournalFixture.h"

#include "common/FileBytes.h"
#include "common/LockPeer.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "migration/convert/OlderGeneration.h"

#include <QDir>
#include <QFile>

#include <ostream>

// Makes googletest print a QString in a failed comparison as quoted text. It sits in the global
// namespace beside QString, so the argument lookup finds it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace pel;
using namespace pel::migration;

namespace {

const QString kConv = QStringLiteral(PEL_FIXTURES_DIR "/convert/Conv");

// Each test gets a data folder with the links of links.sql and one journal entry, SNo 7. It also
// gets a work folder whose WKTBL0 holds renNo 9. Neither row appears in the expected results,
// which shows that the options replace these tables.
class ConvertOlderGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        journaltest::prepareDataFolder(aaa, tmp.sub("data", true));
        QFile f(QStringLiteral(PEL_FIXTURES_DIR "/convert/links.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        aaa.exec(QString::fromUtf8(f.readAll()));
        aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku) "
                 "VALUES (7, 1, '2024-04-01', '11100', '41100', 1, 1)");
        www.open(tmp.sub("WKData", true));
        schema::TMakeTable::MakeTableW(www);
        www.exec("INSERT INTO WKTBL0 (renNo, code1) VALUES (9, '52100')");
    }
    // Each row becomes its cells joined by "|". Null is shown as "-", and doubles are shown
    // without decimals, so 600.0 reads 600.
    QStringList rows(db::Database& db, const QString& sql)
    {
        QStringList out;
        for (const QVariantList& r : db.rows(sql)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("-")
                                     : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 0) : v.toString());
            out << cells.join('|');
        }
        return out;
    }
    // A copy of the fixture folder without the named file.
    QString convWithout(const QString& file)
    {
        // QFile::copy does not overwrite, so a file already in this folder is kept as it is.
        const QString dir = tmp.sub("Conv", true);
        for (const QString& f : QDir(kConv).entryList(QDir::Files))
            if (f != file) QFile::copy(kConv + "/" + f, dir + "/" + f);
        return dir;
    }

    peltest::TempDir tmp;
    db::Database aaa;
    db::Database www;
    ui::ScopedScript prompt;
};

// One query to run after a conversion, with the rows it must give.
struct Target {
    bool data;  // the data folder (else the work folder)
    const char* sql;
    QStringList expected;
};

// The option to run, the queries to check and the report it must give, which is empty when there
// is none.
struct OptionCase {
    const char* name;
    int option;
    std::vector<Target> targets;
    QString report;
};

}  // namespace

// Each option runs twice and must give the same rows and report both times, so a run replaces what
// the earlier run wrote instead of adding to it. The cases share one fixture and run in list
// order, so a later case sees the rows of the earlier ones.
TEST_F(ConvertOlderGeneration, EveryOptionGivesTheExpectedRowsTwice)
{
    const char* mkamoku = "SELECT B_ID, code, 前年実績, 期首繰越, 当初予算, 予算, 前年度予算 FROM Mkamoku ORDER BY B_ID, code";
    const char* mkamoku2 = "SELECT B_ID, SNo, 当初予算, 予算, 前年度予算, 次年度予算 FROM Mkamoku2 ORDER BY B_ID, SNo";
    const std::vector<OptionCase> cases = {
        {"0 opening balances: two departments add up, the sign rule, totals and department 0 carry nothing", 0,
         {{true, mkamoku,
           {"0|52100|-|-|-|-|-", "2|11100|600|1200|-|-|-", "2|21100|-|-|-|-|-", "2|41100|-300|-1000|-|-|-",
            "2|51100|-|-|-|-|-"}},
          {true, "SELECT B_ID, kamoku_CD, hojo_CD, 期首繰越 FROM Mhojokamoku ORDER BY B_ID, kamoku_CD, hojo_CD",
           {"0|11200|001|-", "2|11200|001|3500", "2|11200|002|40"}}}, {}},
        {"1 budgets of the fund lines", 1, {{true, mkamoku2, {"0|3|-|-|-|-", "2|1|1005|1015|905|1105", "2|2|-|-|-|-"}}}, {}},
        // Runs after option 1: only the previous-year budgets change.
        {"7 previous-year budgets only", 7,
         {{true, mkamoku2, {"0|3|-|-|-|-", "2|1|1005|1015|905|1105", "2|2|-|-|-|-"}},
          {true, "SELECT B_ID, code, 前年度予算 FROM Mkamoku ORDER BY B_ID, code",
           {"0|52100|-", "2|11100|720", "2|21100|-", "2|41100|60", "2|51100|-"}}}, {}},
        {"8 budgets of the accounts, no sign rule", 8,
         {{true, "SELECT B_ID, code, 当初予算, 補正額１, 予算, 次年度予算 FROM Mkamoku ORDER BY B_ID, code",
           {"0|52100|-|-|-|-", "2|11100|600|1|610|830", "2|21100|-|-|-|-", "2|41100|300|0|50|70", "2|51100|-|-|-|-"}}}, {}},
        {"2 left list keeps an unlinked code", 2,
         {{false, "SELECT renNo, code1, F FROM WKTBL0 ORDER BY renNo", {"1|11100|0", "2|888|0", "3|-|1"}}}, {}},
        {"3 right list: both codes empty dropped, numbered per code", 3,
         {{false, "SELECT code1, renNo, code2, F FROM WKTBL1 ORDER BY code1, renNo",
           {"11100|1|41100|0", "11100|2|51100|0", "51100|1|11100|1"}}}, {}},
        {"4 dictionary: departments linked, a comma and a quote", 4,
         {{false, "SELECT code1, code2, RenNo, 摘要名, BMNFlg FROM TEKIYOU ORDER BY code1, code2, RenNo",
           {"51100|-|1|片方だけ|9", "51100|11100|1|給与, \"本俸\"|2", "51100|11100|2|賞与|0"}}}, {}},
        {"5 templates: sub-account padded, a file with a byte-order mark", 5,
         {{false, "SELECT GID, ID, Name FROM DMemH ORDER BY ID", {"-|1|家賃", "-|2|給与"}},
          {false, "SELECT SNo, Lcode, Rcode, LHcode, RHcode, FlgT, Lkamoku FROM DMem",
           {"1|11200|11100|002|-|1|普通預金"}}}, {}},
        {"6 journal: dropped, empty code and empty department lines listed", 6,
         {{true, "SELECT SNo, Sub_No, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, FlgT, FlgU, FlgW "
                 "FROM denpyou1 ORDER BY SNo, Sub_No",
           {"1|1|11100|41100|-|-|500|500|授業料, \"前期\"|2|-|-", "2|1|-|-|-|-|500|-|片側|2|-|-",
            "3|1|11200|11100|002|-|300|300|部門なし|-|1|2", "3|2|11200|11100|001|-|200|200|-|2|-|-"}}},
         kMsgUnlinkedLines + "\n伝票番号【1】行【2】\n伝票番号【2】行【1】\n伝票番号【3】行【1】"},
    };
    for (const OptionCase& k : cases) {
        SCOPED_TRACE(k.name);
        for (int round = 0; round < 2; ++round) {
            const ConvertOutcome out = runConversion(k.option, kConv, aaa, www);
            EXPECT_TRUE(out.ran) << out.error.toStdString();
            EXPECT_EQ(out.report, k.report);
            for (const Target& t : k.targets) EXPECT_EQ(rows(t.data ? aaa : www, t.sql), t.expected) << t.sql;
        }
    }
}

TEST_F(ConvertOlderGeneration, RefusalsChangeNothing)
{
    // Snapshots taken before any refusal; each refusal must leave them as they were.
    const QStringList mkamoku = rows(aaa, "SELECT * FROM Mkamoku ORDER BY B_ID, code");
    const QStringList journal = rows(aaa, "SELECT * FROM denpyou1");
    // No option chosen.
    EXPECT_FALSE(runConversion(-1, kConv, aaa, www).ran);
    // No "Conv" folder.
    EXPECT_EQ(runConversion(0, tmp.sub("nowhere"), aaa, www).error, kMsgNoConvFolder);
    // A missing file.
    const QString without = convWithout("ConvMkamoku.csv");
    EXPECT_EQ(runConversion(0, without, aaa, www).error, kMsgNoConvFile.arg("ConvMkamoku.csv"));
    EXPECT_EQ(rows(aaa, "SELECT * FROM Mkamoku ORDER BY B_ID, code"), mkamoku);
    // A file with two lines of the same key: the reader's message, nothing emptied.
    QFile bad(without + "/Convdenpyou1.csv");
    ASSERT_TRUE(bad.open(QIODevice::Append));
    bad.write("1,1,2024-04-05,111,411,,,1,1,dup,,,,1,,,,,,\n");
    bad.close();
    const ConvertOutcome out = runConversion(6, without, aaa, www);
    EXPECT_FALSE(out.ran);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1"), journal);
    // A line of another count, or text after a closing quote: refused naming the line.
    struct Fault {
        const char* line;
        QString error;
    };
    const Fault faults[] = {
        {"9,1,2024-04-05,111,411,,,1,1,short\n", QStringLiteral("7 行目：値の数が 10 個です（この表は 20 個）。カンマを含む値は引用符（\"）で囲んでください。")},
        {"9,1,2024-04-05,111,411,,,1,1,\"x\"y,,,,1,,,,,,\n", QStringLiteral("7 行目の 10 列目：引用符（\"）で囲んだ値の後に文字があります。")},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.line);
        const QString folder = convWithout("Convdenpyou1.csv");
        // This folder's journal file may still hold the line appended above, and the copy below
        // would not overwrite it, so it is removed first.
        QFile::remove(folder + "/Convdenpyou1.csv");
        ASSERT_TRUE(QFile::copy(kConv + "/Convdenpyou1.csv", folder + "/Convdenpyou1.csv"));
        // QFile::copy keeps the source's permissions, so the copy is made writable before the
        // append.
        QFile::setPermissions(folder + "/Convdenpyou1.csv", QFile::ReadOwner | QFile::WriteOwner);
        QFile faulty(folder + "/Convdenpyou1.csv");
        ASSERT_TRUE(faulty.open(QIODevice::Append));
        faulty.write(f.line);
        faulty.close();
        const ConvertOutcome refused = runConversion(6, folder, aaa, www);
        EXPECT_FALSE(refused.ran);
        EXPECT_EQ(refused.error, f.error);
        EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1"), journal);
    }
}

TEST_F(ConvertOlderGeneration, FailureHalfWayLeavesTheJournal)
{
    const QStringList journal = rows(aaa, "SELECT * FROM denpyou1");
    // A trigger aborts the insert of entry 3 part way through the fixture's journal. The journal
    // must still equal its state before the run, so option 6 writes all of it or none of it.
    aaa.exec("CREATE TRIGGER fail_third BEFORE INSERT ON denpyou1 WHEN NEW.SNo = 3 "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const ConvertOutcome out = runConversion(6, kConv, aaa, www);
    EXPECT_FALSE(out.ran);
    EXPECT_TRUE(out.error.contains("injected")) << out.error.toStdString();
    EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1"), journal);
}

// The year locked by another program since it was opened (or left with a lock row this program
// cannot read): every option is refused before a file is staged or anything written, naming the
// year's folder; the year's file and the work folder's stay byte for byte.
TEST_F(ConvertOlderGeneration, ALockedYearIsRefusedBeforeAnythingIsWritten)
{
    for (const peltest::LockLeft how : {peltest::LockLeft::Locked, peltest::LockLeft::Unreadable}) {
        SCOPED_TRACE(how == peltest::LockLeft::Locked ? "locked" : "lock unreadable");
        {
            // The lock table as a new year has it.
            db::Database fix;
            // The year is opened past its lock to give it a fresh LockF table.
            fix.open(aaa.folder(), db::OpenOptions{.pastDataLock = true});
            fix.dropTable("LockF");
            fix.createTable(schema::table(schema::Folder::Data, "LockF"));
        }
        // Another program now holds the year's lock, or has left a lock row that this program
        // cannot read.
        ASSERT_TRUE(peltest::lockInAnotherProgram(aaa.folder(), how));
        const QString file = aaa.folder() + "/" + db::Database::FileName;
        // Byte copies of both folders' files, compared once every option has been refused.
        const QByteArray before = peltest::bytesOf(file);
        ASSERT_FALSE(before.isEmpty());
        const QString workFile = www.folder() + "/" + db::Database::FileName;
        const QByteArray work = peltest::bytesOf(workFile);
        // Every option from 0 through 8 must be refused the same way.
        for (int option = 0; option <= 8; ++option) {
            SCOPED_TRACE(option);
            const ConvertOutcome out = runConversion(option, kConv, aaa, www);
            EXPECT_FALSE(out.ran);
            // A lock that cannot be read is not said to be a lock.
            EXPECT_EQ(out.error, how == peltest::LockLeft::Locked ? core::lockedFolderMessage(aaa.folder())
                                                                  : core::lockUnreadableFolderMessage(aaa.folder()));
            EXPECT_TRUE(out.shown.isEmpty());
        }
        EXPECT_TRUE(peltest::bytesOf(file) == before);
        EXPECT_TRUE(peltest::bytesOf(workFile) == work);
    }
}
