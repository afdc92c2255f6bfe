// The keyboard rule every screen shares (controls/FocusNav): a short field selects its text and
// takes the focus colour however the cursor arrives, Ctrl+Tab leaves a panel of fields as it
// leaves a grid (unless the panel refuses the value under the cursor), and Enter never presses a
// button the cursor is not on.
#include <gtest/gtest.h>

#include "controls/FocusNav.h"
#include "common/widgets/Modal.h"
#include "controls/KeyAccess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace pel::controls;

namespace {

QColor base(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Base);
}

// A window of named fields in tab order, shown and active so that the focus moves for real.
struct Form {
    QWidget w;
    QVBoxLayout* lay = new QVBoxLayout(&w);
    QLineEdit* field(const char* name, const QString& text, QWidget* parent = nullptr)
    {
        auto* e = new QLineEdit(text, parent ? parent : &w);
        e->setObjectName(QString::fromLatin1(name));
        if (!parent) lay->addWidget(e);
        return e;
    }
    void show()
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(peltest::waitActive(&w));
    }
    QString focused() const
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("nothing");
    }
};

}  // namespace

// However the cursor arrives in a short field, typing replaces what it shows: a date part typed
// after a click must not become "20265" or be refused at the field's length.
TEST(FocusRule, ArrivalSelectsAndPaints)
{
    struct Case {
        const char* name;
        std::function<void(QLineEdit* from, QLineEdit* to)> arrive;
    };
    const Case cases[] = {
        {"Tab", [](QLineEdit* from, QLineEdit*) { QTest::keyClick(from, Qt::Key_Tab); }},
        {"BackTab", [](QLineEdit*, QLineEdit* to) {
             // From the field after it.
             QWidget* after = to->nextInFocusChain();
             after->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(after, Qt::Key_Backtab);
         }},
        {"the program", [](QLineEdit*, QLineEdit* to) { enterField(to); }},
        {"a click into the middle", [](QLineEdit*, QLineEdit* to) {
             QTest::mouseClick(to, Qt::LeftButton, {}, to->rect().center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        QLineEdit* year = f.field("year", QStringLiteral("2026"));
        QLineEdit* amount = f.field("amount", QStringLiteral("1500000"));
        f.field("after", QStringLiteral("x"));
        for (QLineEdit* e : {year, amount}) selectOnEntry(e);
        const QColor plain = base(amount);
        f.show();
        year->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(year->hasFocus());
        c.arrive(year, amount);
        ASSERT_TRUE(amount->hasFocus());
        EXPECT_EQ(amount->selectedText(), QStringLiteral("1500000"));
        EXPECT_EQ(base(amount), kFocusColor);
        EXPECT_NE(base(year), kFocusColor);
        QTest::keyClicks(amount, QStringLiteral("22"));
        EXPECT_EQ(amount->text(), QStringLiteral("22"));
        // Leaving gives the field its own colour back.
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_EQ(base(amount), plain);
    }
}

// A click that drags a selection keeps it: only a plain click selects the whole field.
TEST(FocusRule, DraggedSelectionKept)
{
    Form f;
    QLineEdit* year = f.field("year", QStringLiteral("2026"));
    QLineEdit* amount = f.field("amount", QStringLiteral("1500000"));
    for (QLineEdit* e : {year, amount}) selectOnEntry(e);
    f.show();
    year->setFocus(Qt::OtherFocusReason);
    QTest::mousePress(amount, Qt::LeftButton, {}, QPoint(2, amount->height() / 2));
    amount->setSelection(0, 3);
    QTest::mouseRelease(amount, Qt::LeftButton, {}, QPoint(2, amount->height() / 2));
    EXPECT_EQ(amount->selectedText(), QStringLiteral("150"));
}

// Ctrl+Tab and Ctrl+Shift+Tab leave a panel of fields as a whole; a panel that refuses the value
// under the cursor keeps it there; plain Tab moves between the panel's fields.
TEST(FocusRule, CtrlTabLeavesPanel)
{
    struct Case {
        const char* name;
        const char* start;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool panelLets;
        const char* expected;
    };
    const Case cases[] = {
        {"Ctrl+Tab from the first line", "a1", Qt::Key_Tab, Qt::ControlModifier, true, "after"},
        {"Ctrl+Tab from the middle", "b2", Qt::Key_Tab, Qt::ControlModifier, true, "after"},
        {"Ctrl+Shift+Tab from the last line", "b2", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true, "before"},
        {"Ctrl+Tab refused by the panel", "a2", Qt::Key_Tab, Qt::ControlModifier, false, "a2"},
        {"Tab within the panel", "a1", Qt::Key_Tab, Qt::NoModifier, true, "a2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        f.field("before", QString());
        auto* panel = new QWidget(&f.w);
        auto* pl = new QVBoxLayout(panel);
        for (const char* n : {"a1", "a2", "b1", "b2"}) pl->addWidget(f.field(n, QString(), panel));
        f.lay->addWidget(panel);
        auto* after = new QPushButton(QStringLiteral("after"), &f.w);
        after->setObjectName(QStringLiteral("after"));
        f.lay->addWidget(after);
        int asked = 0;
        keyboardGrid(panel, [&] {
            ++asked;
            return c.panelLets;
        });
        f.show();
        auto* start = f.w.findChild<QLineEdit*>(QString::fromLatin1(c.start));
        start->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(start->hasFocus());
        QTest::keyClick(start, c.key, c.mods);
        EXPECT_EQ(f.focused(), QString::fromLatin1(c.expected));
        EXPECT_EQ(asked, (c.mods & Qt::ControlModifier) ? 1 : 0);
    }
}

// Enter in a field of a dialog presses no button, not even the first one the dialog would make
// its default; Enter on a focused button presses it.
TEST(FocusRule, EnterPressesOnlyTheFocusedButton)
{
    QDialog d;
    auto* lay = new QVBoxLayout(&d);
    auto* from = new QLineEdit(&d);
    auto* run = new QPushButton(QStringLiteral("新規伝票"), &d);
    auto* close = new QPushButton(QStringLiteral("閉じる"), &d);
    for (QWidget* w : {static_cast<QWidget*>(from), static_cast<QWidget*>(run), static_cast<QWidget*>(close)})
        lay->addWidget(w);
    int runs = 0, closes = 0;
    QObject::connect(run, &QPushButton::clicked, [&] { ++runs; });
    QObject::connect(close, &QPushButton::clicked, [&] { ++closes; });
    d.show();
    d.activateWindow();
    ASSERT_TRUE(peltest::waitActive(&d));
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(runs + closes, 0);
    EXPECT_TRUE(d.isVisible());
    // Over a button and back: the field still presses nothing.
    QTest::keyClick(from, Qt::Key_Tab);
    ASSERT_TRUE(run->hasFocus());
    QTest::keyClick(run, Qt::Key_Backtab);
    ASSERT_TRUE(from->hasFocus());
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(runs + closes, 0);
    // On the button, Enter presses it.
    QTest::keyClick(from, Qt::Key_Tab);
    QTest::keyClick(run, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(closes, 0);
}

// What a clerk without a mouse must still be able to do in any window: leave a note with Tab, open
// a date's calendar, pass over a list that reloads the screen, act on a help label, and go on from
// the first number of a range with Enter.
TEST(FocusRule, KeysReachWhatTheMouseReaches)
{
    installKeyboardRule();
    QDialog d;
    auto* lay = new QVBoxLayout(&d);
    auto* from = new QLineEdit(&d);
    auto* to = new QLineEdit(&d);
    auto* note = new QPlainTextEdit(&d);
    auto* date = new QDateEdit(QDate(2026, 6, 15), &d);
    date->setCalendarPopup(true);
    auto* list = new QComboBox(&d);
    list->addItems({QStringLiteral("A高等学校"), QStringLiteral("B中学校")});
    auto* help = new QLabel(QStringLiteral("説明はここをダブルクリック"), &d);
    auto* run = new QPushButton(QStringLiteral("実行"), &d);
    for (QWidget* w : std::initializer_list<QWidget*>{from, to, note, date, list, help, run}) lay->addWidget(w);
    int runs = 0, helps = 0, chosen = 0;
    QObject::connect(run, &QPushButton::clicked, [&] { ++runs; });
    QObject::connect(list, &QComboBox::activated, [&] { ++chosen; });
    enterMovesOn(from);
    chooseDeliberately(list);
    actAsButton(help, [&] { ++helps; });
    d.show();
    d.activateWindow();
    ASSERT_TRUE(peltest::waitActive(&d));

    // Enter in the first number goes on to the second, and runs nothing.
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(from, QStringLiteral("20001"));
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_TRUE(to->hasFocus());
    EXPECT_EQ(runs, 0);

    // Tab leaves the note without typing a tab character.
    note->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(note, QStringLiteral("Paid"));
    QTest::keyClick(note, Qt::Key_Tab);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Paid"));
    EXPECT_TRUE(date->hasFocus());

    // Alt+Down opens the calendar instead of stepping the year; Enter there takes the day.
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(peltest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup && popup->findChild<QCalendarWidget*>());
    QWidget* days = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(date->date(), QDate(2026, 6, 16));

    // The arrows and letters pass over the list; Alt+Down opens it and Enter chooses.
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(chosen, 0);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(peltest::waitUntil([list] { return list->view()->isVisible(); }));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(chosen, 1);

    // Tab reaches the help label; Space and Enter act on it, as the double click does.
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(help->hasFocus());
    QTest::keyClick(help, Qt::Key_Space);
    QTest::keyClick(help, Qt::Key_Return);
    EXPECT_EQ(helps, 2);
    EXPECT_EQ(runs, 0);
}
