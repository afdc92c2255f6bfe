// Screens as the program shows them: one that opens maximised fills the available area of the
// display at once, also where nothing applies the maximised state (no window manager), whether it
// asked for the state before or after its controls existed; one that does not keeps the size of
// its own controls.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

struct Screen : QDialog {
    enum Open { Plain, MaximisedFirst, MaximisedLast };
    explicit Screen(Open how) {
        if (how == MaximisedFirst) setWindowState(windowState() | Qt::WindowMaximized);
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("勘定元帳の期間と科目を選んでください。"), this));
        l->addWidget(new QPushButton(QStringLiteral("閉じる"), this));
        if (how == MaximisedLast) setWindowState(windowState() | Qt::WindowMaximized);
    }
};

}  // namespace

TEST(WindowSize, MaximisedScreensFillTheAvailableArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        Screen::Open how;
    } cases[] = {{"maximised before its controls exist", Screen::MaximisedFirst},
                 {"maximised after its controls exist", Screen::MaximisedLast},
                 {"not maximised", Screen::Plain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(c.how);
        s.show();
        // Read before any window-system event arrives: what the window asked for itself.
        if (c.how == Screen::Plain) {
            EXPECT_EQ(s.size(), s.sizeHint());
            EXPECT_FALSE(s.windowState() & Qt::WindowMaximized);
        } else {
            EXPECT_EQ(s.size(), area.size());
            EXPECT_TRUE(s.windowState() & Qt::WindowMaximized);
        }
        s.close();
    }
}
