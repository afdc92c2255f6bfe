// Every way out of every screen with editable fields passes the one guard on typed work. For each
// screen of the registry that takes typed figures or names, each kind of field it has (a grid
// cell still open, a grid row posted but not written, a plain field) is typed by keys, then each
// way out the screen offers is taken: the question is asked; はい stores exactly what was typed,
// いいえ stores nothing (a row a grid stored as it was posted is put back), キャンセル stores
// nothing more and stays with the typed text (and the cursor, where the way out did not move it).
// A new screen is walked by adding its row to the table below.
#include "KeyboardFixture.h"

#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/Tinput4.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace keyboardtest;
using namespace pel;

namespace {

// A way out of a screen: what the clerk does (the answer the question will get is known, for a way
// that opens another screen), and whether the cursor stays where the typing left it.
struct WayOut {
    const char* name;
    std::function<void(QWidget* screen, ui::Answer answer)> take;
    bool keepsCursor;
};

// A field of one kind on a screen: how the cursor gets there, what n-th value is typed (the keys,
// leaving the field as the kind says), what the year holds of it and what はい stores.
struct TypedField {
    const char* kind;
    std::function<bool(QWidget* screen)> arrive;
    std::function<QString(int n)> keysFor;
    std::function<QString(int n)> query;
    std::function<QString(int n)> written;
    // What the screen shows of the typed value (commas removed), for キャンセル.
    std::function<QString(QWidget* screen, int n)> shown;
    std::function<QString(int n)> typedText;
};

struct WalkedScreen {
    const char* registered;  // its name in the screen registry
    const char* command;     // the main menu's command that opens it
    int dept;
    std::vector<TypedField> fields;
    std::vector<WayOut> ways;
};

// Presses a button of the screen by its caption with the space bar, where the cursor is.
void press(QWidget* screen, const QString& caption)
{
    for (auto* b : screen->findChildren<QPushButton*>()) {
        QString c = b->text();
        c.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('&'));
        if (c == caption && b->isVisible()) {
            QTest::keyClick(b, Qt::Key_Space);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

QString digits(QString s) { return s.remove(QLatin1Char(',')).trimmed(); }

// The text of the open cell editor, if the cursor is in one.
QString openCell()
{
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return e && gridWithCursor() ? digits(e->text()) : QString();
}

// The first cell of `field`'s column in `screen`'s grid `name` that shows `value`, else the open cell.
QString inGrid(QWidget* screen, const char* name, const QString& field, const QString& value)
{
    if (const QString open = openCell(); !open.isEmpty()) return open;
    auto* g = name ? screen->findChild<controls::TLibGrid*>(QString::fromLatin1(name)) : screen->findChild<controls::TLibGrid*>();
    if (!g) return QStringLiteral("no grid");
    const int col = g->columnOfField(field);
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (digits(g->cellText(r, col)) == value) return value;
    return QStringLiteral("not shown");
}

// The ways out every window has.
WayOut escape() { return {"Escape", [](QWidget*, ui::Answer) { keys(QStringLiteral("Esc")); }, true}; }
WayOut windowClose() { return {"the window's close", [](QWidget* s, ui::Answer) { s->close(); }, true}; }
WayOut button(const char* caption)
{
    return {caption, [caption](QWidget* s, ui::Answer) { press(s, QString::fromUtf8(caption)); }, true};
}
WayOut key(const char* name) { return {name, [name](QWidget*, ui::Answer) { keys(QString::fromLatin1(name)); }, true}; }

journal::TInput3* entry(QWidget* w) { return qobject_cast<journal::TInput3*>(w); }

// The n-th day typed over 20005's (2026-04-03), never its own nor today's (a new voucher shows
// today, 15).
int dayFor(int n)
{
    const int day = 4 + n % 24;
    return day >= 15 ? day + 1 : day;
}

std::vector<WalkedScreen> walked()
{
    using F = journal::DenpyoGrid;
    const TypedField budget{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
            return tabTo(g) && rightTo(g, QStringLiteral("当初予算")) && downTo(g, QStringLiteral("41010"));
        },
        [](int n) { return QString::number(45000 + n); },
        [](int) { return QStringLiteral("SELECT 当初予算 FROM Mkamoku WHERE B_ID = 2 AND code = '41010'"); },
        [](int n) { return QString::number(45000 + n); },
        [](QWidget* d, int n) { return inGrid(d, "FixDBGrid1", QStringLiteral("当初予算"), QString::number(45000 + n)); },
        [](int n) { return QString::number(45000 + n); }};
    const TypedField opening{
        "grid cell open",
        [](QWidget* d) {
            auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
            return tabTo(g) && downTo(g, QStringLiteral("12010"));
        },
        [](int n) { return QString::number(500000 + n); },
        [](int) { return QStringLiteral("SELECT 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code = '12010'"); },
        [](int n) { return QString::number(500000 + n); },
        [](QWidget* d, int n) { return inGrid(d, "FixDBGrid1", QStringLiteral("期首繰越"), QString::number(500000 + n)); },
        [](int n) { return QString::number(500000 + n); }};
    auto deptName = [](const char* kind, const char* after) {
        return TypedField{
            kind,
            [](QWidget* d) {
                auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
                return tabTo(g) && downTo(g, QStringLiteral("3")) && rightTo(g, QStringLiteral("Bumonmei"));
            },
            [after](int n) { return QStringLiteral("Dorm%1 ").arg(n) + QString::fromLatin1(after); },
            [](int) { return QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = 3"); },
            [](int n) { return QStringLiteral("Dorm%1").arg(n); },
            [](QWidget* d, int n) {
                if (const QString open = openCell(); !open.isEmpty()) return open;
                auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
                const int col = g->columnOfField(QStringLiteral("Bumonmei"));
                for (int r = 0; r < g->model()->rowCount(); ++r)
                    if (g->cellText(r, col) == QStringLiteral("Dorm%1").arg(n)) return g->cellText(r, col);
                return QStringLiteral("not shown");
            },
            [](int n) { return QStringLiteral("Dorm%1").arg(n); }};
    };
    // The cash book: a receipt for 41010 on the line 新規伝票 adds, its amount open or the row
    // posted (Up) but not written.
    auto receipt = [](const char* kind, const char* after) {
        return TypedField{
            kind,
            [](QWidget* d) {
                auto* book = qobject_cast<journal::Tinput4*>(d);
                if (!tabTo(book->grid())) return false;
                QTest::keyClick(book->button(QStringLiteral("新規伝票")), Qt::Key_Space);
                return gridWithCursor() == book->grid();
            },
            [after](int n) { return QStringLiteral("Enter 41010 Enter %1 ").arg(12000 + n) + QString::fromLatin1(after); },
            [](int n) { return QStringLiteral("SELECT Rcode, Lkingaku FROM denpyou1 WHERE Lkingaku = %1").arg(12000 + n); },
            [](int n) { return QStringLiteral("41010|%1").arg(12000 + n); },
            [](QWidget* d, int n) { return inGrid(d, nullptr, QStringLiteral("Ikingaku"), QString::number(12000 + n)); },
            [](int n) { return QString::number(12000 + n); }};
    };
    // Voucher entry: a balanced line of a new voucher, its 摘要 still being typed; the day of a
    // stored voucher typed anew.
    const TypedField line{
        "a line being typed",
        [](QWidget* w) { return waitForCursor(w) && entry(w)->dayField()->hasFocus(); },
        [](int n) { return QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter Bus%1").arg(n); },
        [](int n) { return QStringLiteral("SELECT LCode, Lkingaku, RCode, tekiyou1 FROM denpyou1 WHERE tekiyou1 = 'Bus%1'").arg(n); },
        [](int n) { return QStringLiteral("42230|440|12010|Bus%1").arg(n); },
        [](QWidget* w, int) { return entry(w)->grid()->edit(1, F::T1)->text(); },
        [](int n) { return QStringLiteral("Bus%1").arg(n); }};
    const TypedField day{
        "a plain field",
        [](QWidget* w) {
            journal::TInput3* s = entry(w);
            if (!tabTo(s->searchNumber(), true)) return false;
            keys(QStringLiteral("20005 Enter"));
            return tabTo(s->dayField(), true);
        },
        [](int n) { return QString::number(dayFor(n)); },
        [](int) { return QStringLiteral("SELECT DISTINCT substr(hizuke, 9, 2) FROM denpyou1 WHERE SNo = 20005"); },
        [](int n) { return QStringLiteral("%1").arg(dayFor(n), 2, 10, QLatin1Char('0')); },
        [](QWidget* w, int) {
            journal::TInput3* s = entry(w);
            return s->numberField()->text() == QStringLiteral("20005") ? s->dayField()->text() : QStringLiteral("another voucher");
        },
        [](int n) { return QString::number(dayFor(n)); }};

    // The cash book's 会計部門: chosen by keys (the list opened, the next department, Enter).
    const WayOut department{"another 会計部門",
                            [](QWidget* d, ui::Answer) {
                                auto* book = qobject_cast<journal::Tinput4*>(d);
                                // Out of the lines first: BackTab there goes from cell to cell.
                                if (gridWithCursor()) keys(QStringLiteral("Ctrl+Shift+Tab"));
                                if (!tabTo(book->deptList(), true)) ADD_FAILURE() << "会計部門 not reached";
                                keys(QStringLiteral("Alt+Down Down Enter"));
                            },
                            false};
    // 振替仕訳画面へ: voucher entry opens on a new voucher once the book let go; closed at once.
    const WayOut toEntry{"振替仕訳画面へ",
                         [](QWidget* d, ui::Answer a) {
                             if (a != ui::Answer::Cancel) onWindow(QStringLiteral("TInput3"), [](QWidget* w) { w->close(); });
                             press(d, QStringLiteral("振替仕訳画面へ"));
                         },
                         true};
    const WayOut search{"伝票番号検索",
                        [](QWidget* w, ui::Answer) {
                            if (!tabTo(entry(w)->searchNumber(), true)) ADD_FAILURE() << "伝票番号検索 not reached";
                            keys(QStringLiteral("20003 Enter"));
                        },
                        false};
    const WayOut tab{"仕訳一覧表's tab",
                     [](QWidget* w, ui::Answer) {
                         if (!tabTo(entry(w)->tabs()->tabBar(), true)) ADD_FAILURE() << "tab bar not reached";
                         keys(QStringLiteral("Right"));
                     },
                     false};

    return {
        {"Tyosan", "BtnYosan", 2, {budget}, {escape(), button("閉じる"), windowClose()}},
        {"Tkurikoshi", "BtnKurikoshi", 2, {opening}, {escape(), button("閉じる"), windowClose()}},
        {"TBumonM", "BtnBumon", 0, {deptName("grid cell open", ""), deptName("grid row posted", "Up")},
         {escape(), button("キャンセル"), windowClose()}},
        {"Tinput4", "BtnInput4", 2, {receipt("grid cell open", ""), receipt("grid row posted, not written", "Enter Up")},
         {escape(), button("閉じる"), windowClose(), department, toEntry}},
        {"TInput3", "BtnInput3", 2, {line, day},
         {escape(), button("閉じる"), windowClose(), key("F5"), key("PageUp"), key("PageDown"), button("<"), button(">"),
          search, tab}},
    };
}

}  // namespace

TEST_F(KeyboardTest, EveryWayOutOfTypedWorkAsks)
{
    using A = ui::Answer;
    int n = 0;
    for (const WalkedScreen& screen : walked()) {
        EXPECT_TRUE(core::ScreenRegistry::has(QString::fromLatin1(screen.registered))) << screen.registered;
        for (const TypedField& field : screen.fields)
            for (const WayOut& way : screen.ways)
                for (A answer : {A::Yes, A::No, A::Cancel}) {
                    ++n;
                    const QString name = QStringLiteral("%1, %2, %3, %4")
                                             .arg(QString::fromLatin1(screen.registered), QString::fromUtf8(field.kind),
                                                  QString::fromUtf8(way.name),
                                                  answer == A::Yes ? QStringLiteral("はい")
                                                  : answer == A::No ? QStringLiteral("いいえ")
                                                                    : QStringLiteral("キャンセル"));
                    QString expected = answer == A::Yes   ? QStringLiteral("stored typed")
                                       : answer == A::No ? QStringLiteral("stored as loaded")
                                                         : QStringLiteral("stored nothing more, open, shows typed");
                    if (answer == A::Cancel && way.keepsCursor) expected += QStringLiteral(", cursor kept");
                    expected += QStringLiteral(" boxes:") + controls::kMsgAskSave;
                    const std::string label = name.toStdString();
                    run({label.c_str(), screen.command, screen.dept,
                         [&, n](QWidget* s) {
                             if (!field.arrive(s)) return QStringLiteral("field not reached: ") + cursorAt();
                             const QString query = field.query(n);
                             const QString loaded = stored(query);
                             keys(field.keysFor(n));
                             QWidget* at = QApplication::focusWidget();
                             const QString typed = stored(query);
                             script->answer(answer);
                             way.take(s, answer);
                             const QString now = stored(query);
                             QString out = answer == A::Cancel && now == typed      ? QStringLiteral("stored nothing more")
                                           : now == field.written(n) && now != loaded ? QStringLiteral("stored typed")
                                           : now == loaded                          ? QStringLiteral("stored as loaded")
                                                                                    : QStringLiteral("stored ") + now;
                             // いいえ: a screen still open shows what it loaded, no longer the typing.
                             if (answer == A::No && s->isVisible() && field.shown(s, n) == field.typedText(n))
                                 out += QStringLiteral(", shows typed");
                             if (answer == A::Cancel) {
                                 out += s->isVisible() ? QStringLiteral(", open") : QStringLiteral(", closed");
                                 const QString shown = field.shown(s, n);
                                 out += shown == field.typedText(n) ? QStringLiteral(", shows typed") : QStringLiteral(", shows ") + shown;
                                 if (way.keepsCursor)
                                     out += QApplication::focusWidget() == at ? QStringLiteral(", cursor kept")
                                                                              : QStringLiteral(", cursor at ") + cursorAt();
                             }
                             return out;
                         },
                         expected});
                }
    }
}

// An open cell editor whose value is the one it opened with is no typed work: F2 opens it, and
// every way out goes on without a question and stores nothing.
TEST_F(KeyboardTest, AnOpenCellWithNothingTypedLeavesUnasked)
{
    for (const WalkedScreen& screen : walked())
        for (const TypedField& field : screen.fields) {
            if (QString::fromUtf8(field.kind) != QStringLiteral("grid cell open")) continue;
            for (const WayOut& way : screen.ways) {
                const std::string label = QStringLiteral("%1, F2, %2")
                                              .arg(QString::fromLatin1(screen.registered), QString::fromUtf8(way.name))
                                              .toStdString();
                run({label.c_str(), screen.command, screen.dept,
                     [&](QWidget* s) {
                         if (!field.arrive(s)) return QStringLiteral("field not reached: ") + cursorAt();
                         const QString query = field.query(0);
                         const QString loaded = stored(query);
                         keys(QStringLiteral("F2"));
                         const bool open = !openCell().isEmpty() || qobject_cast<QLineEdit*>(QApplication::focusWidget());
                         way.take(s, ui::Answer::Yes);
                         return QStringLiteral("editor %1, stored %2")
                             .arg(open ? QStringLiteral("open") : QStringLiteral("shut"),
                                  stored(query) == loaded ? QStringLiteral("as loaded") : stored(query));
                     },
                     QStringLiteral("editor open, stored as loaded")});
            }
        }
}
