// The line grid on the screens users have: every field of a line is in view without scrolling
// sideways; the names and descriptions give up width, the codes and amounts keep theirs.
#include "EntryFixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace pel;
using namespace pel::journal;
using namespace entrytest;
using F = DenpyoGrid;

namespace {

class GridWidthTest : public EntryTest {};

}  // namespace

TEST_F(GridWidthTest, EveryFieldInViewOnTheScreenWidth)
{
    struct Case {
        const char* name;
        int headPM1;  // 0: one series, the department fields shown
        int width;
    };
    const Case cases[] = {{"1280 wide, per department", 1, 1280},
                          {"1280 wide, one series", 0, 1280},
                          {"1920 wide, one series", 0, 1920}};
    int amountWidth = -1;
    QMap<int, int> nameWidth;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.headPM1);
        screen->setWindowState(Qt::WindowNoState);
        screen->resize(c.width, 900);
        QTest::qWait(50);
        ASSERT_EQ(screen->width(), c.width);
        auto* scroll = grid().findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        const F::Field last = c.headPM1 == 0 ? F::DeptName : F::KisaiName;
        QLineEdit* rightmost = grid().edit(1, last);
        EXPECT_TRUE(rightmost->isVisible());
        EXPECT_LE(rightmost->mapTo(scroll->viewport(), QPoint(rightmost->width(), 0)).x(), scroll->viewport()->width());
        // Amounts keep their width whatever the room.
        if (amountWidth < 0) amountWidth = grid().edit(1, F::LAmt)->width();
        EXPECT_EQ(grid().edit(1, F::LAmt)->width(), amountWidth);
        EXPECT_EQ(grid().edit(20, F::RAmt)->width(), amountWidth);
        nameWidth[c.width] = grid().edit(1, F::LKamoku)->width();
        close();
    }
    // The account names take back their width where there is room.
    EXPECT_GT(nameWidth[1920], nameWidth[1280]);
}
