// Each template of the trial-balance print prepared on a small work chart: title, rows, detail
// lines under their accounts, amounts, zero display and the margin rule.
#include "books/TrialBalancePrint.h"

#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace pel::books;
namespace cp = pel::core::print;

namespace {

// A small year: a balance-sheet total with a posting account and a sub-account, an all-zero
// account, an income account with budget and prior-year figures, a fund line and two description
// lines.
class PrintYear : public ::testing::Test {
protected:
    void SetUp() override
    {
        www.open(tmp.path());
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        pel::engine::recreateWTBL7(www);
        const char* ins = "INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgD, \"予算\", \"前残高\", \"借方\", "
                          "\"貸方\", \"残高合計\", \"差異\", \"比\", \"前年実績\", \"差異２\", \"実績比\") "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        // 01000 is a FlgA 3 total, 01010 its posting account carrying the sub-account みずほ, and
        // 01020 is zero throughout.
        www.exec(QString::fromUtf8(ins), {"01000", "現金預金", 3, 1, 0, 0, 0, 500, 1200, 200, 1500, 1000, 0, 0, 0, 0});
        www.exec(QString::fromUtf8(ins), {"01010", "普通預金", 0, 1, 0, 1, 0, 500, 1200, 200, 1500, 1000, 0, 0, 0, 0});
        www.exec(QString::fromUtf8(ins), {"01020", "小口現金", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        www.exec(QString::fromUtf8(ins), {"04100", "授業料", 0, 2, 1, 0, 3000, 0, 0, 2500, 2500, 500, 83.3, 2000, 500, 125.0});
        www.exec(QStringLiteral("INSERT INTO kamoku2 (SNo, code, \"科目名\", FlgA, FlgB, FlgC, \"予算\", \"前残高\", "
                                "\"借方\", \"貸方\", \"残高合計\", \"差異\", \"比\") VALUES (1, '04100', '授業料収入', 0, 2, 1, "
                                "3000, 0, 0, 2500, 2500, 500, 83.3)"));
        www.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"前残高\", \"借方\", \"貸方\", "
                                "\"残高合計\", \"差異\") VALUES ('01010', '001', 'みずほ', 300, 700, 0, 1000, 700)"));
        // 前期分 has count 3; 空 is all zero with count 0, so the count filter can drop it.
        www.exec(QStringLiteral("INSERT INTO WTBL7 (code, FlgC, tekiyoumei, kin0, kin1, kinL, kinR, kin2, cnt) VALUES "
                                "('04100', 1, '前期分', 0, 2500, 0, 2500, 0, 3), ('04100', 1, '空', 0, 0, 0, 0, 0, 0)"));
        // The head row feeds frxDBDatasetHead, which every check expects to print 学校法人テスト学園.
        head.addRow({QStringLiteral("学校法人テスト学園"), QStringLiteral("法人本部")});
    }
    QString printText(PrintKind kind, int view, const cp::OptionValues& o, double* margin = nullptr)
    {
        auto job = setupTrialBalancePrint(kind, view, o, 0, www);
        if (!job) return QStringLiteral("<none>");
        job->report->setDataSource(QStringLiteral("frxDBDatasetHead"), &head);
        pel::report::Document doc;
        QString err;
        EXPECT_TRUE(job->report->prepare(doc, false, &err)) << err.toStdString();
        if (margin) *margin = job->report->page(QStringLiteral("page1"))->leftMargin;
        QString all;
        for (int i = 0; i < doc.pageCount(); ++i) all += doc.pageText(i);
        return all;
    }
    peltest::TempDir tmp;
    pel::db::Database www;
    pel::report::MemoryTable head{{QStringLiteral("法人名"), QStringLiteral("施設名")}};
};

}  // namespace

TEST_F(PrintYear, EachTemplatePrintsItsView)
{
    cp::OptionValues o(trialBalancePrintOptions());
    struct Case {
        PrintKind kind;
        int view;
        QStringList shows;
        QStringList hides;
    } cases[] = {
        {PrintKind::A, 0, {"試算表（貸借対照表）", "現金預金", "普通預金", "1,500"}, {"小口現金", "みずほ"}},
        {PrintKind::B, 0, {"普通預金", "*  みずほ", "700"}, {"小口現金"}},
        {PrintKind::A, 1, {"試算表（事業活動収支計算書）", "授業料", "3,000", "83.3"}, {"現金預金"}},
        {PrintKind::A, 2, {"試算表（資金収支計算書）", "授業料収入", "2,500"}, {}},
        {PrintKind::A, 3, {"試算表（事業活動収支計算書(前年対比)）", "2,000", "125.0"}, {}},
        {PrintKind::B, 1, {"授業料", "2,500"}, {}},
        {PrintKind::C, 1, {"授業料", "* 前期分", "3"}, {"* 空"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + c.view);
        // Each print must contain every word in shows and none in hides, such as the all-zero 小口現金
        // or the count-0 line "* 空".
        const QString text = printText(c.kind, c.view, o);
        for (const QString& s : c.shows) EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        for (const QString& s : c.hides) EXPECT_FALSE(text.contains(s)) << s.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("学校法人テスト学園")));
    }
    // B has no template for view 2.
    EXPECT_EQ(printText(PrintKind::B, 2, o), QStringLiteral("<none>"));
}

TEST_F(PrintYear, MarginsAndNumbersOfTheEdits)
{
    cp::OptionValues o(trialBalancePrintOptions());
    // A/view 1 prints 10 whatever the edit says. A/view 0 prints 15 as given and falls back to 19
    // for 25 or "x", and B/view 1 prints 12.
    struct Row { PrintKind kind; int view; const char* margin; double printed; } rows[] = {
        {PrintKind::A, 1, "15", 10}, {PrintKind::A, 0, "15", 15}, {PrintKind::A, 0, "25", 19},
        {PrintKind::A, 0, "x", 19},  {PrintKind::B, 1, "12", 12},
    };
    for (const auto& r : rows) {
        o.setText(QStringLiteral("Edit4"), QString::fromLatin1(r.margin));
        double m = 0;
        printText(r.kind, r.view, o, &m);
        EXPECT_DOUBLE_EQ(m, r.printed) << r.margin;
        EXPECT_EQ(o.text(QStringLiteral("Edit4")), QString::fromLatin1(r.margin));  // the edit keeps its text
    }
    // A non-numeric text in Edit1 or Edit2 must throw NotANumber quoting the text; reaching
    // ADD_FAILURE means nothing was thrown.
    for (const char* edit : {"Edit1", "Edit2"}) {
        cp::OptionValues bad(trialBalancePrintOptions());
        bad.setText(QString::fromLatin1(edit), QStringLiteral("a"));
        try {
            setupTrialBalancePrint(PrintKind::A, 0, bad, 0, www);
            ADD_FAILURE() << edit;
        } catch (const cp::NotANumber& e) {
            EXPECT_EQ(e.message(), QStringLiteral("「a」は正しい数値ではありません。"));
        }
    }
}
