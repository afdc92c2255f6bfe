#include "DmTables.h"

#include "common/TempDir.h"
#include "core/dm/Apportion.h"
#include "core/dm/DM.h"
#include "core/dm/WorkJournal.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Progress.h"
#include "platform/ui/Message.h"

#include <QRandomGenerator>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace pel::core;
using pel::db::Currency;
using pel::db::Database;

namespace {

// ---- apportionment ------------------------------------------------------------------------

struct ApportionCase {
    const char* name;
    qint64 amount;
    RatioRow ratios;
    std::vector<qint64> shares;
};

TEST(Apportion, SharesAreTruncatedAndTheRemainderGoesToTheFirstLargest)
{
    const ApportionCase cases[] = {
        {"remainder of one yen", 1'000'001, {500, 300, 200}, {500'001, 300'000, 200'000}},
        {"two largest, the first wins", 999, {400, 400, 200}, {401, 399, 199}},
        {"negative amount, truncated toward zero", -1'001, {300, 300, 400}, {-300, -300, -401}},
        {"nothing left over", 1'000, {333, 333, 334}, {333, 333, 334}},
        {"halves", 1'001, {500, 500}, {501, 500}},
        {"row totalling 900 still hands out everything", 1'000, {600, 300, 0}, {700, 300, 0}},
        {"row totalling 1100 takes back from the largest", 1'000, {600, 500}, {500, 500}},
        {"all zero hands out nothing", 5'000, {0, 0, 0}, {0, 0, 0}},
        {"zero amount", 0, {500, 500}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shares = apportion(Currency::fromYen(c.amount), c.ratios);
        ASSERT_EQ(shares.size(), c.shares.size());
        Currency sum;
        for (std::size_t k = 0; k < shares.size(); ++k) {
            EXPECT_EQ(shares[k], Currency::fromYen(c.shares[k])) << "department " << k + 1;
            sum += shares[k];
        }
        if (apportions(c.ratios)) {
            EXPECT_EQ(sum, Currency::fromYen(c.amount));
        }
        EXPECT_EQ(apportionShare(Currency::fromYen(c.amount), c.ratios, 1),
                  Currency::fromYen(c.shares[0]));
    }
    EXPECT_FALSE(apportions({0, 0, 0}));
    EXPECT_FALSE(apportions({}));
    EXPECT_TRUE(apportions({0, 1000}));
    EXPECT_EQ(apportionShare(Currency::fromYen(100), {500, 500}, 3), Currency());
}

TEST(Apportion, FractionsOfAYenAreCutFromEveryShare)
{
    // 100.5 yen at 500/500: 50.25 -> 50 each, the 0.5 left over to department 1.
    const auto shares = apportion(Currency::fromRaw(1'005'000), {500, 500});
    EXPECT_EQ(shares[0], Currency::fromRaw(505'000));
    EXPECT_EQ(shares[1], Currency::fromYen(50));
}

// ---- the work journal over the fixture year -------------------------------------------------

const QStringList kColumns{"SNo", "Sub_No", "FlgT", "Lcode", "Rcode", "Lkingaku", "Rkingaku", "FlgW"};
const QString kOrder = QStringLiteral("SNo, Sub_No, FlgT");

QString fixture(const QString& file)
{
    return QStringLiteral(PEL_FIXTURES_DIR "/dm_workjournal/") + file;
}

QList<QStringList> expected(const QString& file)
{
    auto rows = dmtest::readCsv(fixture(file));
    rows.removeFirst();
    for (auto& r : rows)
        while (r.size() < kColumns.size()) r << QString();
    return rows;
}

class WorkJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<ScopedDM>(tmp.path());
        SharedState& s = st();
        s.DataPathName = tmp.sub("2024", true);
        s.WorkPath = tmp.sub("WKData", true);
        (*dm)->DataPath();
        dmtest::createDataTables(aaa(), 3);
        dmtest::createWorkTables(www());
        dmtest::loadCsv(aaa(), "BUMON", fixture("bumon.csv"));
        dmtest::loadCsv(aaa(), "anbunwari", fixture("anbunwari.csv"));
        dmtest::loadCsv(aaa(), "denpyou1", fixture("denpyou1.csv"));
    }

    SharedState& st() { return (*dm)->state(); }
    Database& aaa() { return (*dm)->AAA(); }
    Database& www() { return (*dm)->WWW(); }
    QList<QStringList> work(const QString& table = "denpyou1")
    {
        return dmtest::tableText(www(), table, kColumns, kOrder);
    }
    // The total's journal as the data module builds it (the year read whole, piece 0) or as the
    // readers' step does (read in pieces of `piece` lines, each checked).
    WorkJournalResult buildTotal(const std::vector<int>& members, int piece, pel::Progress* progress = nullptr)
    {
        if (piece == 0) return (*dm)->WdenpyoMakeTotal(members);
        WorkJournalSource src;
        src.journal = src.ratios = &aaa();
        src.work = &www();
        src.readCheck = [] {};
        src.readPiece = piece;
        src.progress = progress;
        return buildTotalJournal(src, members);
    }
    // True when the work journal's row ids are 1, 2, ... in key order, as a build in key order
    // into the emptied table numbers them.
    bool rowIdsInKeyOrder()
    {
        pel::db::Query q = www().query("SELECT rowid FROM denpyou1 ORDER BY SNo, Sub_No, FlgT");
        for (qint64 n = 1; q.next(); ++n)
            if (q.toInt(0) != n) return false;
        return true;
    }
    void makeCurrent(int code, int inputBumon)
    {
        st().CurBumonNo = code;
        st().CurBumonCode = QString::number(code);
        st().InputBumon = inputBumon;
    }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
};

TEST_F(WorkJournal, InputDepartmentGetsItsLinesAndItsShares)
{
    pel::ui::Messages told;
    (*dm)->setNotices([&](const pel::ui::Message& m) { told << m; });
    makeCurrent(2, 1);
    const WorkJournalResult r = (*dm)->WdenpyoMake();
    EXPECT_EQ(work(), expected("expected_bumon2.csv"));
    EXPECT_EQ(r.rows, 9);

    // The voucher that no ratio row covers is kept whole and reported once, as the build goes.
    ASSERT_EQ(r.unapportioned.size(), 1u);
    EXPECT_EQ(r.unapportioned[0], (UnapportionedLine{990005, 1, QDate(2024, 6, 10), "1110", "1120"}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].box, pel::ui::Message::Box::Warning);
    EXPECT_TRUE(told[0].text.startsWith(
        QStringLiteral("按分比が設定されていない科目の自動按分仕訳が1件あります。")));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("伝票番号 990005-1　2024/06/10　借方 1110　貸方 1120")));

    // A second build replaces the first, and the same lines are not announced again.
    (*dm)->WdenpyoMake();
    EXPECT_EQ(work(), expected("expected_bumon2.csv"));
    EXPECT_EQ(told.size(), 1);
    makeCurrent(1, 1);
    (*dm)->WdenpyoMake();
    EXPECT_EQ(told.size(), 1);
    // After the folder is opened again they are.
    (*dm)->DataPath();
    (*dm)->WdenpyoMake();
    EXPECT_EQ(told.size(), 2);

    // With no sink the notice waits for whoever runs the data module to take it.
    (*dm)->setNotices({});
    (*dm)->DataPath();
    (*dm)->WdenpyoMake();
    const pel::ui::Messages kept = (*dm)->takeNotices();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0], told[0]);
    EXPECT_TRUE((*dm)->takeNotices().isEmpty());
}

TEST_F(WorkJournal, OpenWorkJournalDatasetSeesTheNewLines)
{
    (*dm)->setApportionWarnings(false);
    pel::db::Dataset& w = (*dm)->Wden1TB();
    w.open();
    EXPECT_EQ(w.recordCount(), 0);
    makeCurrent(2, 1);
    (*dm)->WdenpyoMake();
    w.first();
    EXPECT_EQ(w.recordCount(), 9);
    EXPECT_EQ(w.field("SNo").asInteger(), 20001);
    (*dm)->WdenpyoMakeTotal({1, 2, 3});
    w.first();
    EXPECT_EQ(w.recordCount(), int(expected("expected_total.csv").size()));
    // Binding the folders again closes it; it opens again on the new binding.
    (*dm)->DataPath();
    EXPECT_FALSE(w.isActive());
    w.open();
    EXPECT_EQ(w.recordCount(), int(expected("expected_total.csv").size()));
    w.close();
}

TEST_F(WorkJournal, ZeroShareLeavesNoLineAndOtherDepartmentsStayOut)
{
    (*dm)->setApportionWarnings(false);
    makeCurrent(3, 1);
    (*dm)->WdenpyoMake();
    const auto rows = work();
    for (const auto& r : rows) EXPECT_EQ(r[2], "3");
    // 990006 at 600/300/0 gives department 3 nothing; its own empty line 30002 stays.
    EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const QStringList& r) { return r[0] == "990006"; }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QStringList& r) { return r[0] == "30002"; }));
    EXPECT_EQ(rows.size(), 9);
}

TEST_F(WorkJournal, TotalDepartmentAddsUpItsMembersInOnePass)
{
    (*dm)->setApportionWarnings(false);
    makeCurrent(0, 0);
    std::vector<std::pair<qint64, qint64>> reported;
    pel::FunctionProgress progress([&](qint64 done, qint64 total) {
        reported.emplace_back(done, total);
        return true;
    });
    (*dm)->setWorkProgress(&progress);
    const WorkJournalResult r = (*dm)->WdenpyoMakeTotal({1, 2, 3});
    (*dm)->setWorkProgress(nullptr);
    EXPECT_EQ(work(), expected("expected_total.csv"));
    // 13 lines, then three indexes of a quarter of them (3) each, told as each is made: 22 in all.
    using Told = std::vector<std::pair<qint64, qint64>>;
    ASSERT_GE(reported.size(), 5u);
    EXPECT_EQ(reported.front(), (std::pair<qint64, qint64>{1, 22}));
    EXPECT_EQ(Told(reported.end() - 4, reported.end()), (Told{{16, 22}, {19, 22}, {22, 22}, {22, 22}}));
    EXPECT_EQ(r.rows, expected("expected_total.csv").size());
    EXPECT_EQ(r.unapportioned.size(), 1u);
    // The loop leaves the last member current.
    EXPECT_EQ(st().CurBumonNo, 3);
    EXPECT_EQ(st().CurBumonCode, "3");
}

TEST_F(WorkJournal, OnePassGivesTheSameRowsAsTheMemberLoop)
{
    (*dm)->setApportionWarnings(false);
    const QStringList all{"SNo",      "Sub_No",   "hizuke", "Lcode", "Rcode", "LHcode", "RHcode",
                          "Lkingaku", "Rkingaku", "tekiyou1", "tekiyou2", "LflgS", "RflgS", "FlgT",
                          "FlgU",     "FlgV",     "FlgW",   "FlgX",  "FlgY",  "FlgZ"};
    for (const std::vector<int>& members : {std::vector<int>{1, 2, 3}, std::vector<int>{1, 3},
                                            std::vector<int>{2}}) {
        // The loop: the caller empties the work journal and builds every member in turn, row by
        // row.
        www().exec("DELETE FROM denpyou1");
        for (int m : members) {
            makeCurrent(m, 0);
            (*dm)->WdenpyoMake();
        }
        const auto looped = dmtest::tableText(www(), "denpyou1", all, kOrder);
        // The one pass writes each piece of the year by one statement: the year whole, and in
        // pieces that end inside a voucher and on the last line.
        for (int piece : {0, 1, 4, 13}) {
            buildTotal(members, piece);
            EXPECT_EQ(dmtest::tableText(www(), "denpyou1", all, kOrder), looped)
                << "members " << members.size() << ", pieces of " << piece;
            EXPECT_TRUE(rowIdsInKeyOrder()) << "pieces of " << piece;
        }
        // A statement of the work folder still reading keeps SQLite from dropping a table: the
        // journal is then written again into its own table, to the same rows.
        pel::db::Query reading = www().query("SELECT name FROM sqlite_master");
        ASSERT_TRUE(reading.next());
        buildTotal(members, 4);
        EXPECT_EQ(dmtest::tableText(www(), "denpyou1", all, kOrder), looped) << "beside a reading statement";
        EXPECT_TRUE(rowIdsInKeyOrder());
        EXPECT_TRUE(reading.next());
        reading = pel::db::Query();
        // A statement that begins reading while the screen is told, between pieces: the rows are
        // copied into the journal's own table, and the next build clears what the first left.
        std::optional<pel::db::Query> begun;
        pel::FunctionProgress told([&](qint64, qint64) {
            if (!begun) {
                begun = www().query("SELECT name FROM sqlite_master");
                EXPECT_TRUE(begun->next());
            }
            return true;
        });
        buildTotal(members, 4, &told);
        EXPECT_EQ(dmtest::tableText(www(), "denpyou1", all, kOrder), looped) << "a statement began reading";
        EXPECT_TRUE(rowIdsInKeyOrder());
        begun.reset();
        buildTotal(members, 4);
        EXPECT_EQ(dmtest::tableText(www(), "denpyou1", all, kOrder), looped);
        EXPECT_FALSE(www().tableExists("denpyou1_new"));
    }
}

TEST_F(WorkJournal, OnePassMatchesTheLoopOnARandomYear)
{
    (*dm)->setApportionWarnings(false);
    QRandomGenerator rng(7);
    aaa().exec("DELETE FROM denpyou1");
    aaa().exec("DELETE FROM anbunwari");
    // Ratio rows over departments 1-3: some apportion (not always to 1000), some are zeros.
    for (int a = 0; a < 8; ++a) {
        const int r1 = int(rng.bounded(600)), r2 = int(rng.bounded(400));
        const bool zero = a % 3 == 0;
        aaa().exec("INSERT INTO anbunwari (code, FlgA, \"合計\", bumon1, bumon2, bumon3) VALUES (?,0,?,?,?,?)",
                   {QString::number(5000 + a), zero ? 0 : 1000, zero ? 0 : r1, zero ? 0 : r2,
                    zero ? 0 : 1000 - r1 - r2});
    }
    pel::db::Transaction tx(aaa());
    for (int i = 0; i < 400; ++i) {
        const auto code = [&] { return QString::number(rng.bounded(4) == 0 ? 1110 : 5000 + int(rng.bounded(10))); };
        const qint64 yen = qint64(rng.bounded(2'000'001)) - 1'000'000;
        const int t = rng.bounded(3) == 0 ? 0 : int(rng.bounded(4));  // 0 to 3, 0 twice as often
        aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT, FlgW) "
                   "VALUES (?,?,?,?,?,?,?,?,?)",
                   {i / 3 + 1, i % 3 + 1, QDate(2024, 4, 1).addDays(i % 300), code(), code(),
                    double(yen) + (i % 7 == 0 ? 0.5 : 0.0), double(rng.bounded(3) ? yen : 0), t,
                    rng.bounded(2) ? QVariant(1) : QVariant()});
    }
    tx.commit();

    const QStringList all{"SNo", "Sub_No", "hizuke", "Lcode", "Rcode", "Lkingaku", "Rkingaku", "FlgT", "FlgW"};
    for (const std::vector<int>& members : {std::vector<int>{1, 2, 3}, std::vector<int>{2, 3}}) {
        www().exec("DELETE FROM denpyou1");
        std::size_t looseLines = 0;
        for (int m : members) {
            makeCurrent(m, 0);
            looseLines += (*dm)->WdenpyoMake().unapportioned.size();
        }
        const auto looped = dmtest::tableText(www(), "denpyou1", all, kOrder);
        for (int piece : {0, 7}) {
            const WorkJournalResult r = buildTotal(members, piece);
            EXPECT_EQ(dmtest::tableText(www(), "denpyou1", all, kOrder), looped) << "pieces of " << piece;
            EXPECT_TRUE(rowIdsInKeyOrder()) << "pieces of " << piece;
            EXPECT_EQ(r.rows, looped.size());
            EXPECT_EQ(r.unapportioned.size() * members.size(), looseLines);
        }
    }
}

TEST_F(WorkJournal, EveryLoadLeavesTheSecondaryIndexesInPlace)
{
    (*dm)->setApportionWarnings(false);
    const QStringList wanted{"denpyou1_Lcode", "denpyou1_Rcode", "denpyou1_hizuke"};
    auto indexes = [&] {
        QStringList names;
        for (const auto& r : www().rows("SELECT name FROM sqlite_master WHERE type = 'index'"
                                        " AND tbl_name = 'denpyou1' AND sql IS NOT NULL ORDER BY name"))
            names << r.value(0).toString();
        return names;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> loads{
        {"total", [&] { makeCurrent(0, 0); (*dm)->WdenpyoMakeTotal({1, 2, 3}); }},
        {"input department", [&] { makeCurrent(2, 2); (*dm)->WdenpyoMake(); }},
        {"added department", [&] { makeCurrent(1, 0); (*dm)->WdenpyoMake(); }},
        {"input department beside a reading statement",
         [&] {
             pel::db::Query reading = www().query("SELECT name FROM sqlite_master");
             ASSERT_TRUE(reading.next());
             makeCurrent(2, 2);
             (*dm)->WdenpyoMake();
         }},
        {"total beside a reading statement",
         [&] {
             pel::db::Query reading = www().query("SELECT name FROM sqlite_master");
             ASSERT_TRUE(reading.next());
             makeCurrent(0, 0);
             (*dm)->WdenpyoMakeTotal({1, 2, 3});
         }},
    };
    // The work file's whole layout, as the table list states it (not where the pages are).
    auto layout = [&] {
        return www().rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    };
    const auto fresh = layout();
    www().dropIndex("denpyou1", "Lcode");  // a work folder made before the side indexes
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        load();
        EXPECT_EQ(indexes(), wanted);
        EXPECT_EQ(layout(), fresh);
        EXPECT_EQ(www().scalar("PRAGMA integrity_check").toString(), "ok");
    }
}

TEST_F(WorkJournal, DepartmentZeroCopiesTheJournalUnsplit)
{
    (*dm)->setApportionWarnings(false);
    makeCurrent(0, kInputBumonAuto);
    const WorkJournalResult r = (*dm)->WdenpyoMake();
    const auto rows = work();
    EXPECT_EQ(rows.size(), 13);
    EXPECT_EQ(r.unapportioned.size(), 0u);
    for (const auto& row : rows) EXPECT_EQ(row[2], "0");
    EXPECT_EQ(rows[5], (QStringList{"990001", "1", "0", "5100", "1110", "1000001", "1000001", ""}));
}

TEST_F(WorkJournal, NewYearRunReplacesEvenForATotal)
{
    (*dm)->setApportionWarnings(false);
    makeCurrent(1, 1);
    (*dm)->WdenpyoMake();
    st().NewYearMode = 1;
    makeCurrent(2, 0);
    (*dm)->WdenpyoMake();
    const auto rows = work();
    for (const auto& r : rows) EXPECT_NE(r[2], "1");
}

TEST_F(WorkJournal, PastYearJournalUsesTheOpenYearsRatios)
{
    (*dm)->setApportionWarnings(false);
    // The past year: the same journal in another folder.
    Database past;
    past.open(tmp.sub("2023", true));
    past.createTable(dmtest::denpyou1());
    dmtest::loadCsv(past, "denpyou1", fixture("denpyou1.csv"));
    past.close();
    (*dm)->bindPastYear(tmp.sub("2023"));
    ASSERT_TRUE((*dm)->isPastYearBound());

    makeCurrent(2, 1);
    (*dm)->WdenpyoBMake();
    EXPECT_EQ(work("denpyou1B"), expected("expected_bumon2.csv"));
    (*dm)->WdenpyoBMakeTotal({1, 2, 3});
    EXPECT_EQ(work("denpyou1B"), expected("expected_total.csv"));
    EXPECT_TRUE(work("denpyou1").isEmpty());
}

TEST_F(WorkJournal, FailureLeavesTheWorkJournalAsItWasAndNoTransactionOpen)
{
    (*dm)->setApportionWarnings(false);
    makeCurrent(2, 1);
    (*dm)->WdenpyoMake();
    const auto before = work();
    // Building a member twice without emptying collides on the work key.
    makeCurrent(2, 0);
    EXPECT_THROW((*dm)->WdenpyoMake(), pel::db::DbError);
    EXPECT_FALSE(www().inTransaction());
    EXPECT_EQ(work(), before);
    // A journal table that is missing fails the same way.
    aaa().exec("ALTER TABLE denpyou1 RENAME TO denpyou1_gone");
    makeCurrent(2, 1);
    EXPECT_THROW((*dm)->WdenpyoMake(), pel::db::DbError);
    EXPECT_FALSE(www().inTransaction());
    EXPECT_EQ(work(), before);
}

}  // namespace

// A build stopped through its progress ends with Cancelled and leaves the work journal as it was,
// for one department and for a total department alike.
TEST_F(WorkJournal, StoppedBuildLeavesTheWorkJournalAsItWas)
{
    (*dm)->setApportionWarnings(false);
    makeCurrent(1, 1);
    (*dm)->WdenpyoMake();
    const auto before = work();
    ASSERT_FALSE(before.empty());
    pel::FunctionProgress stop([](qint64, qint64) { return false; });
    (*dm)->setWorkProgress(&stop);
    const std::pair<const char*, std::function<void()>> builds[] = {
        {"one department", [&] { makeCurrent(2, 1); (*dm)->WdenpyoMake(); }},
        {"total department", [&] { makeCurrent(0, 0); (*dm)->WdenpyoMakeTotal({1, 2, 3}); }},
    };
    for (const auto& [name, build] : builds) {
        SCOPED_TRACE(name);
        EXPECT_THROW(build(), pel::Cancelled);
        EXPECT_EQ(work(), before);
    }
    (*dm)->setWorkProgress(nullptr);

    // A total's build read in pieces, stopped at each report in turn: at its first line, after
    // each piece of the year, between the indexes it makes at the end. Every stop leaves the
    // journal as it was; the build goes through once no report is left to stop it.
    int stops = 0;
    for (int k = 1; k < 100; ++k) {
        SCOPED_TRACE(k);
        int calls = 0;
        pel::FunctionProgress stopAtK([&](qint64, qint64) { return ++calls != k; });
        try {
            buildTotal({1, 2, 3}, 4, &stopAtK);
        } catch (const pel::Cancelled&) {
            ++stops;
            EXPECT_EQ(work(), before);
            EXPECT_FALSE(www().inTransaction());
            continue;
        }
        break;
    }
    // The first line, the four pieces of 13 lines and the three indexes (more when the machine
    // is slow enough for a report by time).
    EXPECT_GE(stops, 8);
    EXPECT_EQ(work(), expected("expected_total.csv"));
}
