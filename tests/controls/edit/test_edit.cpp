/*
 * Runs headless tests of the program's edit, button, number-formatting and mail controls. Each
 * test builds a small window, makes it active so focus really moves, and sends key, wheel or
 * input-method events. It then moves the focus to another field, which triggers the control's
 * leaving behaviour. Finally it checks the shown text, the value written to the bound field and
 * the beep count. MemoryField keeps a field's value in memory and counts writes, so a test can see
 * exactly what the control read and stored.
 */
#include <gtest/gtest.h>

#include "controls/DocumentOpener.h"
#include "common/widgets/Modal.h"
#include "controls/FocusNav.h"
#include "controls/NumberText.h"
#include "controls/TLibBtBtn.h"
#include "controls/TLibEdit.h"
#include "controls/TLibMail.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace pel::controls;

namespace {

// A field of a record held in memory: enough to see what the control reads and writes.
struct MemoryField : FieldLink {
    QString value;
    // The field's size in bytes, compared against the typed text's byte length.
    int bytes = 0;
    bool numeric = false;
    bool editing = false;
    // Counts setText calls, so a test can prove that merely showing a value never writes it back.
    int writes = 0;
    bool active() const override { return true; }
    QString text() const override { return value; }
    bool isNumeric() const override { return numeric; }
    int size() const override { return bytes; }
    bool canModify() const override { return true; }
    bool isEditing() const override { return editing; }
    // Returns the result of the assignment, which is always true.
    bool edit() override { return editing = true; }
    // Accepts any value and ignores the error-message out parameter.
    bool setText(const QString& v, QString*) override {
        value = v;
        ++writes;
        return true;
    }
};

// A small form: edits and a button in tab order, shown and active so that focus moves for real.
struct Form {
    QWidget w;
    // The layout is parented to w. Widgets added through it become w's children and are destroyed
    // with the Form, so the tests' bare `new` needs no delete.
    QVBoxLayout* lay = new QVBoxLayout(&w);
    template <class T>
    T* add(T* c) {
        lay->addWidget(c);
        return c;
    }
    void show() {
        w.show();
        w.activateWindow();
        // An ASSERT inside a void helper returns only from show(). The failure is recorded but the
        // calling test carries on.
        ASSERT_TRUE(peltest::waitActive(&w));
    }
};

// Types text key by key, as a keyboard or the input method delivers it (QTest's own helpers take
// ASCII only).
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        int key = 0;
        // Only printable ASCII gets a key code, upper-cased to match Qt::Key values ('a' becomes
        // 0x41, Key_A). Any other character, such as '会', goes with key 0 and only its text.
        if (c.unicode() < 0x80 && c.isPrint()) key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // sendEvent delivers the event synchronously to w itself, without going through the focus
        // widget.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void wheel(QWidget* target, int delta) {
    // The angle delta is in eighths of a degree. 120 is one wheel notch (positive means away from
    // the user), and 60 is half a notch.
    QWheelEvent ev(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
}

}  // namespace

TEST(NumberText, TypedNumbersFormatExactly) {
    // Commas are ignored, only the first point is kept, and a hyphen anywhere negates, so
    // "9,876.5.4-" becomes -9876.54.
    EXPECT_EQ(typedNumber(QStringLiteral("9,876.5.4-")).plain(), QStringLiteral("-9876.54"));
    EXPECT_EQ(typedNumber(QStringLiteral("-")).plain(), QStringLiteral("0"));
    EXPECT_EQ(typedNumber(QStringLiteral("１２3")).plain(), QStringLiteral("3"));  // full-width digits do not count
    EXPECT_FALSE(typedNumber(QStringLiteral(".")).valid);
    EXPECT_FALSE(typedNumber(QStringLiteral("-.")).valid);
    struct Case { const char* in; const char* pattern; const char* out; };
    // A pattern can have positive, negative and zero sections separated by ';'. That is why -5
    // shows as "(5)" and 0 as "ゼロ". With "#,#" zero has no required digit and shows "". Rounding
    // is to the pattern's places: 999.99995 rounds to "1,000", and -0.00004 rounds to an unsigned
    // "0".
    const Case cases[] = {
        {"1234567.5", "###,###,###,###,##0.####", "1,234,567.5"},
        {"0", "###,###,###,###,##0.####", "0"},
        {"0", "#,#", ""},
        {"-1234", "#,#", "-1,234"},
        {"1.23455", "#,##0.####", "1.2346"},
        {"-0.00004", "#,##0.####", "0"},
        {"999.99995", "#,##0.####", "1,000"},
        {"5", "0.00", "5.00"},
        {"-5", "#,##0;(#,##0);ゼロ", "(5)"},
        {"0", "#,##0;(#,##0);ゼロ", "ゼロ"},
        {"1500", "#,##0円", "1,500円"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the input to any failure reported in this iteration.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(formatDecimal(Decimal::parse(QString::fromUtf8(c.in)), QString::fromUtf8(c.pattern)),
                  QString::fromUtf8(c.out));
    }
}

// What a Numin field shows after typing and leaving it, starting from the shown "100".
TEST(LibEdit, NuminTypingAndLeaving) {
    struct Case {
        const char* name;
        const char* typed;
        const char* shown;
        bool beeps;
    };
    const Case cases[] = {
        {"thousands and decimals", "1234567.5", "1,234,567.5", false},
        {"stray comma and sign anywhere", "-1,2.3", "-12.3", false},
        {"leading point", ".5", "0.5", false},
        {"rounded to four places", "1.23456", "1.2346", false},
        {"lone hyphen is zero", "-", "0", false},
        {"second point dropped", "1.2.3", "1.23", false},
        {"at the limit", "500000000000", "500,000,000,000", false},
        {"beyond the limit restores", "500000000001", "100", true},
        {"negative beyond the limit", "-600000000000", "100", true},
        {"no number restores", ".", "100", true},
        {"letters refused", "12a3", "123", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case, so focus and text from one case never carry into the next.
        Form f;
        auto* e = f.add(new TLibEdit);
        e->setEditType(TEditType::Numin);
        auto* other = f.add(new TLibEdit);
        e->setText(QStringLiteral("100"));
        f.show();
        e->setFocus();
        // beepCount is cumulative, so a beep is detected by comparing against this snapshot.
        const int beeps = beepCount();
        type(e, QString::fromUtf8(c.typed));  // the first key replaces "100"
        // Leaving the field triggers formatting or restoring. For example, "500000000001" is over
        // the 500,000,000,000 limit, so the field goes back to "100" with a beep.
        other->setFocus();
        EXPECT_EQ(e->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(beepCount() > beeps, c.beeps);
    }
}

TEST(LibEdit, NuminFirstKeyReplacesOnlyOnce) {
    Form f;
    auto* e = f.add(new TLibEdit);
    e->setEditType(TEditType::Numin);
    auto* other = f.add(new TLibEdit);
    e->setText(QStringLiteral("1,234"));
    f.show();
    e->setFocus();
    e->deselect();
    e->setCursorPosition(0);
    // The caret is at the start with nothing selected, yet the first key still replaces "1,234"
    // whole. The result is "98", not "981,234".
    type(e, QStringLiteral("98"));
    other->setFocus();
    EXPECT_EQ(e->text(), QStringLiteral("98"));
    EXPECT_EQ(e->exitValue(), QStringLiteral("98"));
    EXPECT_DOUBLE_EQ(e->value(), 98.0);
    // Entering again with the caret at the end appends.
    e->setFocus();
    e->deselect();
    // Moves the caret to the end without selecting. Unlike the first entry, typing now appends.
    e->end(false);
    type(e, QStringLiteral("7"));
    other->setFocus();
    EXPECT_EQ(e->text(), QStringLiteral("987"));
}

TEST(LibEdit, StrinBoundToTenByteFieldKeepsItsSize) {
    Form f;
    auto* e = f.add(new TLibEdit);
    auto* other = f.add(new TLibEdit);
    // The edit takes ownership of the link. The raw pointer stays valid while e lives, which is as
    // long as the form.
    auto link = std::make_unique<MemoryField>();
    link->bytes = 10;
    MemoryField* field = link.get();
    e->setFieldLink(std::move(link));
    f.show();
    e->setFocus();
    int beeps = beepCount();
    // Eleven one-byte characters into ten bytes: the eleventh is refused, with exactly one beep.
    type(e, QStringLiteral("abcdefghijk"));
    EXPECT_EQ(e->text(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(beepCount(), beeps + 1);
    other->setFocus();
    EXPECT_EQ(field->value, QStringLiteral("abcdefghij"));

    // Double-byte characters count two bytes each: five fit, the sixth is refused.
    e->setFocus();
    e->selectAll();
    // Each of these six characters counts two bytes, so five fill the ten bytes and the sixth is
    // refused.
    type(e, QStringLiteral("学校法人会計"));
    EXPECT_EQ(e->text(), QStringLiteral("学校法人会"));

    // Blanks typed after the text are not stored.
    e->selectAll();
    // The text ends with an ASCII space, a full-width space and another ASCII space. Both kinds of
    // blank are dropped on leaving.
    type(e, QStringLiteral("ab 　 "));
    other->setFocus();
    EXPECT_EQ(field->value, QStringLiteral("ab"));
    EXPECT_EQ(e->text(), QStringLiteral("ab"));
}

TEST(LibEdit, StrinCharacterLimitAndOverwrite) {
    Form f;
    auto* e = f.add(new TLibEdit);
    e->setMaxLength(4);
    f.show();
    e->setFocus();
    e->deselect();
    type(e, QStringLiteral("abcde"));
    EXPECT_EQ(e->text(), QStringLiteral("abcd"));
    // Insert toggles overwrite: typed characters replace the one after the caret.
    e->setCursorPosition(1);
    QTest::keyClick(e, Qt::Key_Insert);
    EXPECT_TRUE(e->OverWrite());
    type(e, QStringLiteral("XY"));
    // With the caret after 'a' in overwrite mode, X replaces 'b' and Y replaces 'c', giving
    // "aXYd".
    EXPECT_EQ(e->text(), QStringLiteral("aXYd"));
    // A character outside the basic plane is replaced whole.
    e->setText(QStringLiteral("a𠀋b"));
    e->setCursorPosition(1);
    type(e, QStringLiteral("c"));
    EXPECT_EQ(e->text(), QStringLiteral("acb"));
}

// Letters take the field's case however they arrive; other characters and the length stay.
TEST(LibEdit, CharCaseConvertsLetters) {
    enum class Way { Typed, Pasted, InputMethod, SetByProgram, FromField };
    struct Case {
        const char* name;
        TEditCharCase charCase;
        Way way;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"typed upper", TEditCharCase::ecUpperCase, Way::Typed, "ab-1c", "AB-1C"},
        {"typed lower", TEditCharCase::ecLowerCase, Way::Typed, "AbC", "abc"},
        {"typed as is", TEditCharCase::ecNormal, Way::Typed, "aBc", "aBc"},
        {"pasted", TEditCharCase::ecUpperCase, Way::Pasted, "abc", "ABC"},
        {"full-width and kana", TEditCharCase::ecUpperCase, Way::InputMethod, "ａｂ会計かな", "ＡＢ会計かな"},
        {"sharp s keeps its length", TEditCharCase::ecUpperCase, Way::Typed, "straße", "STRAßE"},
        {"set by the program", TEditCharCase::ecLowerCase, Way::SetByProgram, "ABC", "abc"},
        {"shown from the field", TEditCharCase::ecUpperCase, Way::FromField, "abc", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        auto* e = f.add(new TLibEdit);
        auto* other = f.add(new TLibEdit);
        e->setCharCase(c.charCase);
        MemoryField* field = nullptr;
        // Only the FromField case binds a field, so the text arrives from the link when
        // setFieldLink is called.
        if (c.way == Way::FromField) {
            auto link = std::make_unique<MemoryField>();
            link->value = QString::fromUtf8(c.in);
            field = link.get();
            e->setFieldLink(std::move(link));
        }
        f.show();
        e->setFocus();
        const QString in = QString::fromUtf8(c.in);
        switch (c.way) {
            case Way::Typed: type(e, in); break;
            case Way::Pasted:
                QApplication::clipboard()->setText(in);
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                break;
            case Way::InputMethod: {
                // Delivers the whole string in one commit, as an input method does when
                // composition finishes.
                QInputMethodEvent ime;
                ime.setCommitString(in);
                QApplication::sendEvent(e, &ime);
                break;
            }
            case Way::SetByProgram: e->setText(in); break;
            case Way::FromField: break;
        }
        EXPECT_EQ(e->text(), QString::fromUtf8(c.out));
        // The text is checked again after leaving, so a conversion or rewrite on exit would show
        // up here.
        other->setFocus();
        EXPECT_EQ(e->text(), QString::fromUtf8(c.out));
        if (field) {
            EXPECT_EQ(field->writes, 0) << "showing a value does not write it back";
        }
    }
    // Setting the case converts what is already there.
    TLibEdit e;
    e.setText(QStringLiteral("Kaikei"));
    e.setCharCase(TEditCharCase::ecUpperCase);
    EXPECT_EQ(e.text(), QStringLiteral("KAIKEI"));
}

// In overwrite mode a text field's caret covers the character it will replace.
TEST(LibEdit, OverwriteCaretIsAsWideAsTheCharacter) {
    Form f;
    auto* e = f.add(new TLibEdit);
    auto* n = f.add(new TLibEdit);
    n->setEditType(TEditType::Numin);
    f.show();
    e->setFocus();
    e->setText(QStringLiteral("W会"));
    e->setCursorPosition(0);
    EXPECT_EQ(e->caretWidth(), 2);
    // Taken before overwrite is switched on, so the two images differ only where the caret
    // differs.
    const QImage narrow = e->grab().toImage();
    QTest::keyClick(e, Qt::Key_Insert);
    ASSERT_TRUE(e->OverWrite());
    const int w = e->fontMetrics().horizontalAdvance(QStringLiteral("W"));
    EXPECT_EQ(e->caretWidth(), qMax(2, w));
    // What is painted: past the 2 pixels both carets invert, the wide one changes a band of the
    // rest of the letter's width.
    const QImage wide = e->grab().toImage();
    ASSERT_EQ(wide.size(), narrow.size());
    // first starts at the width and last at -1. If no pixel differs, the band width comes out at
    // zero or below and fails the check at 662.
    int first = wide.width(), last = -1;
    for (int x = 0; x < wide.width(); ++x)
        for (int y = 0; y < wide.height(); ++y)
            if (wide.pixel(x, y) != narrow.pixel(x, y)) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    // The changed band must be between w-3 and w columns wide. For example, with w = 11 anything
    // from 8 to 11 passes.
    EXPECT_GE(last - first + 1, w - 3);
    EXPECT_LE(last - first + 1, w);
    e->setCursorPosition(1);
    // At position 1 the caret covers the wide character and takes its advance.
    EXPECT_EQ(e->caretWidth(), e->fontMetrics().horizontalAdvance(QStringLiteral("会")));
    e->end(false);
    EXPECT_EQ(e->caretWidth(), 2);  // nothing to replace at the end

    // A number field keeps the narrow caret.
    n->setFocus();
    n->setText(QStringLiteral("123"));
    n->setCursorPosition(0);
    QTest::keyClick(n, Qt::Key_Insert);
    ASSERT_TRUE(n->OverWrite());
    EXPECT_EQ(n->caretWidth(), 2);
}

TEST(LibEdit, HomeTwiceEmptiesAndEscapeRestoresStoredValue) {
    Form f;
    auto* e = f.add(new TLibEdit);
    auto* other = f.add(new TLibEdit);
    auto link = std::make_unique<MemoryField>();
    link->value = QStringLiteral("現金");
    MemoryField* field = link.get();
    e->setFieldLink(std::move(link));
    f.show();
    e->setFocus();
    e->end(false);
    // The first Home only moves the caret to the start, leaving the text as it is.
    QTest::keyClick(e, Qt::Key_Home);
    EXPECT_EQ(e->text(), QStringLiteral("現金"));
    // The second Home empties the field and puts the bound field into editing.
    QTest::keyClick(e, Qt::Key_Home);
    EXPECT_EQ(e->text(), QString());
    EXPECT_TRUE(field->editing);

    type(e, QStringLiteral("預金"));
    // Escape brings back the stored "現金", not the typed "預金". Leaving afterwards writes the
    // original value back.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(e->text(), QStringLiteral("現金"));
    other->setFocus();
    EXPECT_EQ(field->value, QStringLiteral("現金"));
}

TEST(LibEdit, NuminBoundWritesPlainNumber) {
    Form f;
    auto* e = f.add(new TLibEdit);
    e->setEditType(TEditType::Numin);
    auto* other = f.add(new TLibEdit);
    auto link = std::make_unique<MemoryField>();
    link->numeric = true;
    link->value = QStringLiteral("1500");
    MemoryField* field = link.get();
    e->setFieldLink(std::move(link));
    // Checked before showing: binding a numeric field already displays its value with separators.
    EXPECT_EQ(e->text(), QStringLiteral("1,500"));
    f.show();
    e->setFocus();
    type(e, QStringLiteral("1234567.89"));
    other->setFocus();
    // The field receives the plain number; only the display gets separators.
    EXPECT_EQ(field->value, QStringLiteral("1234567.89"));
    EXPECT_EQ(e->text(), QStringLiteral("1,234,567.89"));
}

TEST(LibEdit, FocusColourAndPasswordMask) {
    Form f;
    auto* e = f.add(new TLibEdit);
    auto* other = f.add(new TLibEdit);
    e->setPasswordChar(u'*');
    f.show();
    e->setFocus();
    // While the field has focus its base colour is exactly this RGB value, and leaving replaces
    // it.
    EXPECT_EQ(e->palette().color(QPalette::Base), QColor(250, 190, 211));
    other->setFocus();
    EXPECT_NE(e->palette().color(QPalette::Base), QColor(250, 190, 211));
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
}

// Enter, Up, Down and the wheel across a small form of edits and a button.
TEST(LibEdit, KeyboardNavigationAcrossAForm) {
    Form f;
    auto* a = f.add(new TLibEdit);
    auto* b = f.add(new TLibEdit);
    b->setEditType(TEditType::Numin);
    auto* c = f.add(new TLibEdit);
    auto* ok = f.add(new TLibBtBtn(QStringLiteral("実行")));
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    f.show();

    a->setFocus();
    type(a, QStringLiteral("東京"));
    // Both Return and the keypad Enter (752) move on to the next field without adding text.
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(a->text(), QStringLiteral("東京"));  // Enter is never typed
    type(b, QStringLiteral("25"));
    QTest::keyClick(b, Qt::Key_Enter);
    EXPECT_TRUE(c->hasFocus());
    EXPECT_EQ(b->text(), QStringLiteral("25"));
    QTest::keyClick(c, Qt::Key_Up);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Down);
    EXPECT_TRUE(c->hasFocus());

    // The wheel moves the focus and does not change the value.
    wheel(c, 120);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(b->text(), QStringLiteral("25"));
    // A half-notch delta of 60 moves nothing.
    wheel(b, 60);  // a touch-pad step is not a notch
    EXPECT_TRUE(b->hasFocus());
    wheel(b, -120);
    EXPECT_TRUE(c->hasFocus());

    // A TabStopEnter target takes the place of the next field.
    a->TabStopEnter = c;
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(c->hasFocus());
    // ...but not when it cannot take the focus.
    c->setEnabled(false);
    a->TabStopEnter = c;
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    c->setEnabled(true);

    // Enter on the button clicks it once and leaves the focus on it.
    ok->setFocus();
    // Enter clicks the focused button once and the focus stays on it.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ok->hasFocus());
    // With a TabStopEnter it clicks and moves there; Up goes back.
    ok->TabStopEnter = a;
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(a->hasFocus());
    ok->setFocus();
    // Up from the button goes back to the field before it, c. Wheeling up at 796 does the same.
    QTest::keyClick(ok, Qt::Key_Up);
    EXPECT_TRUE(c->hasFocus());
    ok->setFocus();
    wheel(ok, 120);
    EXPECT_TRUE(c->hasFocus());
}

TEST(LibMail, AnAddressNoHandlerOpensLeavesTheFlagCleared) {
    pel::ui::ScopedScript script;
    QStringList opened;
    // Records each address and reports success only for https, so "nohandler:x" counts as a failed
    // open.
    ScopedDocumentOpener opener([&](const QString& a) {
        opened << a;
        return a.startsWith(QStringLiteral("https://"));
    });
    TLibMail mail;
    EXPECT_EQ(mail.HomePageAddress, QStringLiteral("http://"));
    mail.HomePageAddress = QStringLiteral("https://example.invalid/help.pdf");
    mail.GoHomePage();
    EXPECT_TRUE(mail.Result());
    mail.HomePageAddress = QStringLiteral("nohandler:x");
    mail.GoHomePage();
    EXPECT_FALSE(mail.Result());
    // Both addresses reached the opener, the failing one included. 816 checks that the scripted
    // prompt's shown list is still empty.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(script->shown.isEmpty());
}
