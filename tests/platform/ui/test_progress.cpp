// The progress dialog of long work: it appears once the work lasts, moves with the steps (also for
// counts beyond the dialog's int range) and its 中止 button stops the work.
#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/ui/DialogProgress.h"

TEST(DialogProgress, ShowsTheWorkAndItsStopButtonStopsIt) {
    struct Case {
        const char* name;
        qint64 total;
        qint64 half;
        int shownValue;
    };
    const Case cases[] = {
        {"rows", 200, 100, 100},
        {"bytes beyond int", 8'000'000'000LL, 4'000'000'000LL, 500},  // shown per mille
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.show();
        pel::ui::DialogProgress progress(&window);
        progress.start(QStringLiteral("作業用仕訳の作成"), c.total);
        auto* dlg = window.findChild<QProgressDialog*>();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->labelText(), QStringLiteral("作業用仕訳の作成"));
        // Steps by elapsed time until the dialog shows itself.
        for (int i = 1; i <= 100 && !dlg->isVisible(); ++i) {
            QTest::qWait(20);
            EXPECT_TRUE(progress.step(c.half * std::min(i, 40) / 40));
        }
        ASSERT_TRUE(dlg->isVisible());
        QTest::qWait(120);
        EXPECT_TRUE(progress.step(c.half));
        EXPECT_EQ(dlg->value(), c.shownValue);

        QPushButton* stop = nullptr;
        for (auto* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("中止")) stop = b;
        ASSERT_NE(stop, nullptr);
        QTest::mouseClick(stop, Qt::LeftButton);
        QTest::qWait(120);
        EXPECT_FALSE(progress.step(c.half + 1));
        progress.end();
        EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
    }
}

// A piece of work's start and end run the window's events (a commit or a file's flush between two
// pieces is no freeze added to the next piece's first steps); the user's input waits for a step.
TEST(DialogProgress, EachPieceOfWorkStartsAndEndsServingTheWindow) {
    QWidget window;
    window.show();
    pel::ui::DialogProgress progress(&window);
    int served = 0;
    QTimer due;
    due.setInterval(0);
    QObject::connect(&due, &QTimer::timeout, [&] { ++served; });
    due.start();
    progress.start(QStringLiteral("総勘定元帳を作成しています"), 10);
    EXPECT_GT(served, 0);
    served = 0;
    progress.end();
    EXPECT_GT(served, 0);
}
