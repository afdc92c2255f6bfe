// The year-end carry-forward: the work chart carried into next year's opening state, and the
// journal of the new year cleared of the closed year and renumbered.
#include "EngineYear.h"

#include "engine/CarryForward.h"
#include "engine/EngineError.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Database;

namespace {

// Uses the fixture as it is; each test writes the work rows it checks.
class CalcB1 : public EngineYear {};

TEST_F(CalcB1, ClosingBecomesOpeningAndNextBudgetTheBudget)
{
    // Only the rows inserted below are in the work chart, so each expected cell follows from them
    // alone.
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku"}) www().exec(QStringLiteral("DELETE FROM %1").arg(t));
    www().exec("INSERT INTO kamoku (code, FlgA, FlgB, FlgC, \"前残高\", \"借方\", \"残高\", \"残高合計\", \"差異\", "
               "\"前年実績\", \"予算\") VALUES ('11100', 0, 1, 0, 1000, 200, 200, 1200, 200, 900, 7)");
    www().exec("INSERT INTO kamoku (code, FlgA, FlgB, FlgC, \"予算\", \"次年度予算\", \"補正額１\", \"残高合計\", "
               "\"借方\", \"注記\", \"注記２\", \"予算増減額\", \"予算増減額２\", \"前年実績\") VALUES "
               "('51000', 0, 2, 0, 500, 550, 20, 480, 480, '旧', '新', 3, 4, 470)");
    www().exec("INSERT INTO kamoku (code, FlgA, FlgB, \"予算\", \"残高合計\") VALUES ('90000', 0, NULL, 5, 6)");
    www().exec("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"残高合計\", \"借方\", \"比\") VALUES ('11100', '001', 300, 300, 1)");
    www().exec("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"予算\", \"期首繰越\", \"残高合計\") VALUES ('51000', '001', 5, 6, 7)");
    www().exec("INSERT INTO kamoku2 (SNo, FlgA, FlgB, FlgC, \"予算\", \"次年度予算\", \"比\", \"借方\", \"注記２\") "
               "VALUES (110, 0, 2, 0, 100, 120, 50, 60, '注')");
    // Worked numbers: 11100's 残高合計 of 1200 becomes its 期首繰越. For 51000, 予算 500 becomes 前年度予算,
    // 次年度予算 550 becomes both 予算 and 当初予算, and 残高合計 480 becomes 前年実績. 90000, whose FlgB is NULL,
    // keeps 5 and 6 unchanged.
    calc().CalcB1();

    // Each entry is a table, a key, a column and the expected text, with "" for NULL.
    const std::vector<std::tuple<const char*, const char*, const char*, QString>> cells{
        {"kamoku", "11100", "期首繰越", "1200"}, {"kamoku", "11100", "残高合計", ""},
        {"kamoku", "11100", "前残高", ""}, {"kamoku", "11100", "前年実績", ""}, {"kamoku", "11100", "予算", "7"},
        {"kamoku", "51000", "前年度予算", "500"}, {"kamoku", "51000", "当初予算", "550"},
        {"kamoku", "51000", "予算", "550"}, {"kamoku", "51000", "前年実績", "480"},
        {"kamoku", "51000", "注記", "新"}, {"kamoku", "51000", "注記２", ""}, {"kamoku", "51000", "補正額１", ""},
        {"kamoku", "51000", "次年度予算", ""}, {"kamoku", "51000", "借方", ""}, {"kamoku", "51000", "予算増減額２", ""},
        {"kamoku", "90000", "予算", "5"}, {"kamoku", "90000", "残高合計", "6"},
        {"hojokamoku", "11100", "期首繰越", "300"}, {"hojokamoku", "11100", "借方", ""},
        {"hojokamoku", "11100", "比", ""}, {"hojokamoku", "51000", "予算", ""},
        {"hojokamoku", "51000", "期首繰越", ""},
        {"kamoku2", "110", "前年度予算", "100"}, {"kamoku2", "110", "予算", "120"},
        {"kamoku2", "110", "当初予算", "120"}, {"kamoku2", "110", "比", ""}, {"kamoku2", "110", "借方", ""},
        {"kamoku2", "110", "注記", "注"},
    };
    for (const auto& [table, key, column, value] : cells) {
        const QString t = QString::fromUtf8(table);
        // hojokamoku is keyed by kamoku_CD, which is enough here because each account has only one
        // sub-account row.
        const QString keyCol = t == "kamoku" ? "code" : t == "kamoku2" ? "SNo" : "kamoku_CD";
        const QVariant v = www().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                            .arg(Database::quoteIdent(QString::fromUtf8(column)), t, keyCol),
                                        {QString::fromUtf8(key)});
        // Numbers go through toLongLong, so whole amounts compare without decimals.
        const QString text = v.isNull() ? QString()
            : v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toLongLong());
        EXPECT_EQ(text, value) << table << " " << key << " " << column;
    }
}

// A journal line: number, line, date, department, a tag to follow it.
struct Line {
    int SNo, Sub_No;
    const char* date;
    // A QVariant, so a line can carry a NULL department.
    QVariant FlgT;
    const char* tag;
};

struct NumberingCase {
    const char* name;
    bool perDepartment;
    std::vector<Line> lines;
    // Written as "new SNo/Sub_No tag" and listed in the new numbering order.
    QStringList expected;  // "SNo/Sub_No tag" in new-number order
};

class CalcB2 : public EngineYear {
protected:
    void put(const std::vector<Line>& lines)
    {
        // Clears the data folder's journal; every line gets the same accounts and amounts, and the
        // tag is kept in tekiyou1.
        aaa().exec("DELETE FROM denpyou1");
        for (const Line& l : lines)
            aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) "
                       "VALUES (?,?,?,'51000','11100',100,100,?,?)",
                       {l.SNo, l.Sub_No, QDate::fromString(QString::fromUtf8(l.date), Qt::ISODate),
                        QString::fromUtf8(l.tag), l.FlgT});
    }
    // Reads the journal sorted by number, then line, as "SNo/Sub_No tag".
    QStringList journal()
    {
        QStringList out;
        for (const QVariantList& r : aaa().rows("SELECT SNo, Sub_No, tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"))
            out << QStringLiteral("%1/%2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
};

// NULL department for a line.
const QVariant none;

TEST_F(CalcB2, DeletesTheClosedYearAndRenumbers)
{
    // Case one orders by date, then old number: 128 and 130 share 2025-04-02, so 128 becomes 2.
    // The lines of 140 have two dates and become 4/1 and 5/1. Case two numbers each department in
    // its own block: department 3 from 30001, 7 from 70001, and 0 and NULL together from 990001.
    // The 2025-03-31 line is dropped in both cases.
    const NumberingCase cases[] = {
        {"one series: date, then number; a voucher over two dates is split",
         false,
         {{5, 1, "2025-03-31", 2, "closed"}, {130, 1, "2025-04-02", 2, "130a"}, {130, 2, "2025-04-02", 2, "130b"},
          {128, 1, "2025-04-02", 3, "128"}, {131, 1, "2025-04-03", 0, "131"},
          {140, 1, "2025-04-05", 2, "140a"}, {140, 2, "2025-04-06", 2, "140b"}},
         {"1/1 128", "2/1 130a", "2/2 130b", "3/1 131", "4/1 140a", "5/1 140b"}},
        {"per department, every department present kept",
         true,
         {{5, 1, "2025-03-31", 3, "closed"}, {30010, 1, "2025-04-02", 3, "d3"}, {30011, 1, "2025-04-01", 3, "d3first"},
          {990005, 1, "2025-04-02", 0, "d0"}, {990006, 1, "2025-04-03", none, "null"},
          {70003, 1, "2025-05-01", 7, "d7"}, {70003, 2, "2025-05-01", 7, "d7b"}},
         {"30001/1 d3first", "30002/1 d3", "70001/1 d7", "70001/2 d7b", "990001/1 d0", "990002/1 null"}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.lines);
        st().HeadPM1 = c.perDepartment ? 1 : 0;
        calc().CalcB2(QDate(2025, 3, 31));
        EXPECT_EQ(journal(), c.expected);
        EXPECT_TRUE(aaa().tableExists("denpyou1"));
        // The work table W$$$ mustn't be left behind.
        EXPECT_FALSE(aaa().tableExists("W$$$"));
    }
    // The journal keeps its indexes under its own name.
    EXPECT_EQ(aaa().scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='denpyou1' "
                           "AND name LIKE '%hizuke%'").toInt(), 1);
}

TEST_F(CalcB2, DepartmentBlocksThatWouldOverlapAreRefusedWithTheJournalUnchanged)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        // The bulk lines get numbers 100001–110000 and dated 2025-04-10, which pushes department 4
        // past 9,999 vouchers.
        int bulkDepartment;  // that many extra vouchers (10,000) of this department, or -1
        QString message;
    };
    const Case cases[] = {
        {"department code 99",
         {{5, 1, "2025-03-31", 2, "closed"}, {20001, 1, "2025-04-02", 2, "ok"}, {12, 1, "2025-04-02", 99, "x"},
          {11, 1, "2025-04-03", 120, "y"}},
         -1,
         pel::engine::badDepartmentMessage("11、12")},
        {"more than 9,999 vouchers in one department", {{5, 1, "2025-03-31", 2, "closed"}}, 4,
         pel::engine::tooManyVouchersMessage(4)},
    };
    // Both cases use per-department numbering, where the block limits apply.
    st().HeadPM1 = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.lines);
        if (c.bulkDepartment >= 0)
            aaa().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10000) "
                       "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT) SELECT 100000+i, 1, '2025-04-10', ? FROM n",
                       {c.bulkDepartment});
        const QStringList before = journal();
        try {
            calc().CalcB2(QDate(2025, 3, 31));
            ADD_FAILURE() << "no error";
        } catch (const pel::engine::EngineError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A refused run must leave the journal exactly as it was.
        EXPECT_EQ(journal(), before);
        EXPECT_FALSE(aaa().tableExists("W$$$"));
    }
}

}  // namespace

namespace {

class NewYear : public EngineYear {};

// Each department with master rows is run through a full year and carried forward (CalcB1), and
// its work data is then copied back into the master rows. After the loop the journal is renumbered
// once. 31000's 8699598 is 9799598 − 1100000, the cash less the payable.
TEST_F(NewYear, DepartmentCopiesCarriedAndJournalRenumbered)
{
    const QDate K(2024, 4, 1), end(2025, 3, 31);
    st().NewYearMode = 1;
    st().BumonCount = 5;
    st().HeadPM1 = 1;
    for (int g = 1; g < st().BumonCount; ++g) {
        // Departments with no Mkamoku rows are skipped.
        if (aaa().scalar("SELECT COUNT(*) FROM Mkamoku WHERE B_ID=?", {g}).toInt() == 0) continue;
        st().CurBumonNo = g;
        st().CurBumonCode = QString::number(g);
        st().SeiriMode = 0;
        calc().makeDenpyou();
        calc().CreateTable(false);
        calc().Calc1(K, K, end, false);
        calc().Calc2(false);
        calc().CalcB1();
        (*dm)->CopyWdataToMdata();
    }
    calc().CalcB2(end);
    st().NewYearMode = 0;

    const std::vector<std::tuple<const char*, const char*, QString>> copy2{
        {"11100", "期首繰越", "9799598"}, {"21100", "期首繰越", "1100000"}, {"31000", "期首繰越", "8699598"},
        {"41000", "前年度予算", "6500000"}, {"41000", "当初予算", "6600000"}, {"41000", "予算", "6600000"},
        {"41000", "前年実績", "6000000"}, {"41000", "次年度予算", ""}, {"11100", "残高合計", ""},
    };
    for (const auto& [code, column, value] : copy2) {
        const QVariant v = aaa().scalar(QStringLiteral("SELECT %1 FROM Mkamoku WHERE B_ID=2 AND code=?")
                                            .arg(Database::quoteIdent(QString::fromUtf8(column))),
                                        {QString::fromUtf8(code)});
        EXPECT_EQ(v.isNull() ? QString() : QString::number(v.toLongLong()), value) << code << " " << column;
    }
    QStringList numbers;
    for (const QVariantList& r : aaa().rows("SELECT DISTINCT SNo FROM denpyou1 ORDER BY SNo")) numbers << r[0].toString();
    // Only the new year's lines remain: two of department 2 and one of department 0.
    EXPECT_EQ(numbers, (QStringList{"20001", "20002", "990001"}));
}

}  // namespace
