// Index labels: the statement of the screen's choices, the refusals, and 43 accounts laid out on
// two A4 sheets of 42 labels, column by column, names without blanks.
#include "books/IndexLabels.h"

#include "common/TempDir.h"
#include "core/print/PrintConventions.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace pel::books;

TEST(TIndex, Statement)
{
    IndexChoice c;
    EXPECT_EQ(IndexSql(c), QStringLiteral(
                               " Select * from kamoku Where ( FlgA=0 ) and ( (FlgB=1 and FlgC=0) or (FlgB=1 and FlgC=1)"
                               " or (FlgB>=2 and FlgC=1) or (FlgB>=2 and FlgC=0)) and (借方<>0 or 貸方<>0 or 残高合計<>0)"
                               " Order By code "));
    c.CF = 1;
    c.kinds = {false, false, true, true};
    c.levels = {true, false, false, true};
    c.usedOnly = false;
    EXPECT_EQ(IndexSql(c), QStringLiteral(" Select * from kamoku2 Where Not (FlgG<500 or FlgG>510) and ( FlgA=3  or FlgA=0 )"
                                          " and ( (FlgB>=2 and FlgC=1) or (FlgB>=2 and FlgC=0)) Order By SNo "));
}

TEST(TIndex, LabelsFillTwoSheetsColumnByColumn)
{
    peltest::TempDir tmp;
    pel::db::Database www;
    www.open(tmp.path());
    www.createTable(pel::schema::table(pel::schema::Folder::Work, QStringLiteral("kamoku")));
    pel::db::Transaction tx(www);
    for (int i = 1; i <= 43; ++i)
        www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, \"借方\") VALUES (?,?,0,2,0,1)"),
                 {QStringLiteral("5%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("科 目　%1").arg(i)});
    // Not printed by default: a total, and an account without amounts.
    www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, \"借方\") VALUES "
                            "('59000','支出計',3,2,0,43), ('59999','未使用',0,2,0,0)"));
    tx.commit();

    struct Case {
        const char* name;
        int stock;
        double left, top;  // the sheet's margins
    };
    const Case cases[] = {{"KPC-T691B-R", 0, 10, 11}, {"LBP-T691B-R(販売完了品)", 1, 9, 11.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexChoice choice;
        choice.stock = c.stock;
        IndexPrintJob job = setupIndexPrint(www, choice);
        ASSERT_EQ(job.rows->rowCount(), 43);
        pel::report::Document doc;
        QString err;
        ASSERT_TRUE(job.report->prepare(doc, false, &err)) << err.toStdString();
        ASSERT_EQ(doc.pageCount(), 2);
        // Both names of each label, in the order printed.
        std::vector<std::pair<QString, QPointF>> labels;
        for (int p = 0; p < 2; ++p)
            for (const auto& it : doc.pages[size_t(p)].items)
                if (it.kind == pel::report::Item::Kind::Text && it.vertical) labels.push_back({it.text, it.rect.topLeft()});
        ASSERT_EQ(labels.size(), 86u);  // two names a label
        auto at = [&](int label) { return labels[size_t(label * 2)]; };
        EXPECT_EQ(at(0).first, QStringLiteral("科目1"));
        EXPECT_NEAR(at(0).second.x(), c.left + 7.5, 0.01);
        EXPECT_NEAR(at(0).second.y(), c.top + 1.5, 0.01);
        // The seventh label closes the first column; the eighth opens the second, 33 mm across.
        EXPECT_NEAR(at(6).second.y(), c.top + 1.5 + 6 * 40, 0.01);
        EXPECT_EQ(at(7).first, QStringLiteral("科目8"));
        EXPECT_NEAR(at(7).second.x(), c.left + 7.5 + 33, 0.01);
        EXPECT_NEAR(at(7).second.y(), c.top + 1.5, 0.01);
        EXPECT_NEAR(at(41).second.x(), c.left + 7.5 + 5 * 33, 0.01);
        // The 43rd starts the second sheet; the second name of a label lies 19 mm below the first.
        EXPECT_EQ(at(42).first, QStringLiteral("科目43"));
        EXPECT_NEAR(at(42).second.x(), c.left + 7.5, 0.01);
        EXPECT_NEAR(labels[1].second.y() - labels[0].second.y(), 19, 0.01);
    }

    // Nothing ticked in a group: refused with its message; a font count that is no number.
    IndexChoice noLevel;
    noLevel.levels = {false, false, false, false};
    IndexChoice noKind;
    noKind.kinds = {false, false, false, false};
    IndexChoice badFont;
    badFont.fontCount = QStringLiteral("八");
    const std::pair<IndexChoice, QString> refusals[] = {{noLevel, kMsgIndexNoLevel}, {noKind, kMsgIndexNoKind}};
    for (const auto& [choice, message] : refusals) {
        try {
            setupIndexPrint(www, choice);
            ADD_FAILURE() << message.toStdString();
        } catch (const IndexRefused& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    EXPECT_THROW(setupIndexPrint(www, badFont), pel::core::print::NotANumber);
}
