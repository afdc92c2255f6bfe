#include <gtest/gtest.h>

#include "GridFixture.h"
#include "controls/DatasetFieldLink.h"
#include "controls/TLibEdit.h"
#include "platform/ui/ScriptedPrompt.h"

using namespace gridtest;
using namespace pel::controls;

// Entry fields bound to the fields of a real table, beside the grid over the same dataset.
TEST(LibEditBinding, ShowsTheRecordAndWritesItBack) {
    GridFixture f(3);
    auto* name = new TLibEdit(&f.form);
    auto* amount = new TLibEdit(&f.form);
    amount->setEditType(TEditType::Numin);
    name->setFieldLink(std::make_unique<DatasetFieldLink>(*f.ds, QStringLiteral("Bumonmei")));
    amount->setFieldLink(std::make_unique<DatasetFieldLink>(*f.ds, QStringLiteral("Kingaku")));
    f.show();
    f.form.layout()->addWidget(name);
    f.form.layout()->addWidget(amount);
    EXPECT_EQ(name->text(), QStringLiteral("部門1"));
    EXPECT_EQ(amount->text(), QStringLiteral("1,000.5"));

    f.grid->setCurrentIndex(f.grid->model()->index(1, 1));  // the grid moves the record
    EXPECT_EQ(name->text(), QStringLiteral("部門2"));

    name->setFocus();
    typeText(name, QStringLiteral("総務　"));
    QTest::keyClick(name, Qt::Key_Return);  // on to the amount; the name goes into the record
    EXPECT_TRUE(amount->hasFocus());
    EXPECT_EQ(f.ds->state(), Dataset::State::Edit);
    typeText(amount, QStringLiteral("-12.34567"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(amount->text(), QStringLiteral("-12.3457"));
    f.ds->post();
    EXPECT_EQ(f.stored(2, "Bumonmei"), QStringLiteral("総務"));
    EXPECT_DOUBLE_EQ(f.db.scalar(QStringLiteral("SELECT Kingaku FROM BUMON WHERE code=2")).toDouble(), -12.3457);
    EXPECT_EQ(f.grid->cellText(1, 1), QStringLiteral("総務"));

    // A 40-byte field takes twenty double-byte characters and no more.
    name->setFocus();
    name->selectAll();
    typeText(name, QString(21, QChar(0x5B66)));
    EXPECT_EQ(name->text(), QString(20, QChar(0x5B66)));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("総務"));
}

// Enter in the grid: the screen's own handler first, otherwise down the column in NextRow mode.
TEST(LibGridEnter, ScreenHandlerAndNextRowMode) {
    GridFixture f(3);
    f.show();
    TLibGrid* g = f.grid;
    g->setEnterMode(TLibGrid::EnterMode::NextRow);
    g->setCurrentIndex(g->model()->index(0, 2));
    typeText(g, QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(f.stored(1, "Kingaku"), QStringLiteral("5"));  // leaving the row posted it

    int calls = 0;
    g->OnEnter = [&](TLibGrid& grid) {
        ++calls;
        grid.setSelectedColumn(1);
        return true;
    };
    key(Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(g->currentIndex().column(), 1);
}
