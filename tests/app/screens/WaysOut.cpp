#include "WaysOut.h"

#include "common/widgets/Modal.h"

#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/MenuCommands.h"
#include "engine/ui/TPeriodDialog.h"
#include "masters/ui/Tkamoku2_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "core/startup/ui/U_main.h"
#include "platform/db/Database.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace keyboardtest;
using namespace pel;

namespace waysout {

namespace {

std::vector<std::function<std::vector<WalkedScreen>()>>& rowFiles()
{
    static std::vector<std::function<std::vector<WalkedScreen>()>> files;
    return files;
}

std::vector<SetAside>& asideRows()
{
    static std::vector<SetAside> rows;
    return rows;
}


// The fields of `window` a clerk can type into as it shows them: enabled, visible one-line fields
// and text boxes that are not read-only, spin boxes, editable lists and grids that are not
// read-only. Each as "class name".
QStringList editableFields(QWidget* window)
{
    QStringList out;
    auto add = [&](QWidget* w, const char* kind) {
        if (!w->isVisible() || !w->isEnabled()) return;
        out << QStringLiteral("%1 %2").arg(QString::fromLatin1(kind), w->objectName());
    };
    for (auto* g : window->findChildren<controls::TLibGrid*>())
        if (!g->isReadOnly()) add(g, "grid");
    for (auto* e : window->findChildren<QLineEdit*>()) {
        // A grid's open cell and an editable list's field are counted with them.
        if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
        bool inGrid = false;
        for (QWidget* p = e->parentWidget(); p && p != window && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<controls::TLibGrid*>(p) != nullptr;
        if (!inGrid && !e->isReadOnly()) add(e, "field");
    }
    for (auto* s : window->findChildren<QAbstractSpinBox*>())
        if (!s->isReadOnly()) add(s, "spin box");
    for (auto* c : window->findChildren<QComboBox*>())
        if (c->isEditable()) add(c, "editable list");
    // A list of cells of its own (a QTableWidget) that opens an editor.
    for (auto* v : window->findChildren<QAbstractItemView*>())
        if (!qobject_cast<controls::TLibGrid*>(v) && !qobject_cast<QHeaderView*>(v) &&
            v->editTriggers() != QAbstractItemView::NoEditTriggers && v->model() && v->model()->rowCount() > 0) {
            bool editable = false;
            for (int r = 0; r < v->model()->rowCount() && !editable; ++r)
                for (int c = 0; c < v->model()->columnCount() && !editable; ++c)
                    editable = v->model()->flags(v->model()->index(r, c)).testFlag(Qt::ItemIsEditable);
            if (editable) add(v, "cells");
        }
    for (auto* t : window->findChildren<QTextEdit*>())
        if (!t->isReadOnly()) add(t, "text box");
    for (auto* t : window->findChildren<QPlainTextEdit*>())
        if (!t->isReadOnly()) add(t, "text box");
    return out;
}

}  // namespace

WalkRows::WalkRows(std::function<std::vector<WalkedScreen>()> rows) { rowFiles().push_back(std::move(rows)); }

WalkRows::WalkRows(std::vector<SetAside> aside)
{
    asideRows().insert(asideRows().end(), aside.begin(), aside.end());
}

std::vector<WalkedScreen> walkedScreens()
{
    std::vector<WalkedScreen> all;
    for (const auto& file : rowFiles())
        for (WalkedScreen& s : file()) all.push_back(std::move(s));
    return all;
}

const std::vector<SetAside>& setAside() { return asideRows(); }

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

QString openCellIn(QWidget* view)
{
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return e && view && view->isAncestorOf(e) ? digits(e->text()) : QString();
}

QString openCell()
{
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return e && gridWithCursor() ? digits(e->text()) : QString();
}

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

WayOut escape() { return {"Escape", [](QWidget*, ui::Answer) { keys(QStringLiteral("Esc")); }, true}; }
WayOut windowClose() { return {"the window's close", [](QWidget* s, ui::Answer) { s->close(); }, true}; }
WayOut button(const char* caption)
{
    return {caption, [caption](QWidget* s, ui::Answer) { press(s, QString::fromUtf8(caption)); }, true};
}
WayOut key(const char* name) { return {name, [name](QWidget*, ui::Answer) { keys(QString::fromLatin1(name)); }, true}; }
WayOut thenAsks(WayOut way, const QString& question, ui::Answer answer)
{
    way.afterYes = question;
    way.afterYesAnswer = answer;
    return way;
}

// One walk per screen of the table.
class WaysOutWalk : public KeyboardTest, public ::testing::WithParamInterface<WalkedScreen> {
protected:
    // The drive of a walked row: `walk` on the screen the command opens, or on the window the row
    // reaches from it (closed after the walk; a question it still asks is answered いいえ and left
    // out of the boxes, as the screen's own closing is).
    std::function<QString(QWidget*)> inWindow(const WalkedScreen& screen, std::function<QString(QWidget*)> walk)
    {
        if (!screen.window) return walk;
        return [this, &screen, walk](QWidget* s) {
            const QString name = QString::fromLatin1(screen.window);
            QString out = name + QStringLiteral(" never opened");
            onWindow(name, [&](QWidget* w) {
                out = waitForCursor(w) ? walk(w) : QStringLiteral("no cursor in ") + name;
                if (w->isVisible()) {
                    const auto seen = script->shown.size();
                    script->answer(ui::Answer::No);
                    w->close();
                    while (script->shown.size() > seen) script->shown.removeLast();
                }
            });
            if (!screen.reach(s)) return name + QStringLiteral(" not reached: ") + cursorAt();
            return out;
        };
    }
};

TEST_P(WaysOutWalk, EveryWayOutOfTypedWorkAsks)
{
    using A = ui::Answer;
    const WalkedScreen& screen = GetParam();
    if (!screen.window) {
        EXPECT_TRUE(core::ScreenRegistry::has(QString::fromLatin1(screen.registered))) << screen.registered;
    }
    for (const char* sql : screen.prepare) (*dm)->AAA().exec(QString::fromUtf8(sql));
    int n = 0;
    for (const TypedField& field : screen.fields)
        for (const WayOut& way : screen.ways)
            for (A answer : {A::Yes, A::No, A::Cancel}) {
                ++n;
                const QString name = QStringLiteral("%1, %2, %3, %4")
                                         .arg(QString::fromLatin1(screen.registered), QString::fromUtf8(field.kind),
                                              QString::fromUtf8(way.name),
                                              answer == A::Yes  ? QStringLiteral("はい")
                                              : answer == A::No ? QStringLiteral("いいえ")
                                                                : QStringLiteral("キャンセル"));
                QString expected = answer == A::Yes  ? QStringLiteral("stored typed")
                                   : answer == A::No ? QStringLiteral("stored as loaded")
                                                     : QStringLiteral("stored nothing more, open, shows typed");
                if (answer == A::Cancel && way.keepsCursor) expected += QStringLiteral(", cursor kept");
                const QString question = screen.question.isEmpty() ? controls::kMsgAskSave : screen.question;
                expected += QStringLiteral(" boxes:") + question;
                if (answer == A::Yes && !way.afterYes.isEmpty()) expected += QLatin1Char('/') + way.afterYes;
                const std::string label = name.toStdString();
                const auto walk = [&, n](QWidget* s) {
                         if (!field.arrive(s)) return QStringLiteral("field not reached: ") + cursorAt();
                         const QString query = field.query(n);
                         const QString loaded = stored(query, field.inWork);
                         keys(field.keysFor(n));
                         QWidget* at = QApplication::focusWidget();
                         const QString typed = stored(query, field.inWork);
                         script->answer(answer);
                         if (answer == A::Yes && !way.afterYes.isEmpty()) script->answer(way.afterYesAnswer);
                         way.take(s, answer);
                         const QString now = stored(query, field.inWork);
                         QString out = answer == A::Cancel && now == typed          ? QStringLiteral("stored nothing more")
                                       : now == field.written(n) && now != loaded ? QStringLiteral("stored typed")
                                       : now == loaded                            ? QStringLiteral("stored as loaded")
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
                };
                run({label.c_str(), screen.command, screen.dept, inWindow(screen, walk), expected});
            }
}

// An open cell editor whose value is the one it opened with is no typed work: F2 opens it, and
// every way out goes on without a question and stores nothing.
TEST_P(WaysOutWalk, AnOpenCellWithNothingTypedLeavesUnasked)
{
    const WalkedScreen& screen = GetParam();
    for (const char* sql : screen.prepare) (*dm)->AAA().exec(QString::fromUtf8(sql));
    for (const TypedField& field : screen.fields) {
        if (QString::fromUtf8(field.kind) != QStringLiteral("grid cell open")) continue;
        for (const WayOut& way : screen.ways) {
            const std::string label =
                QStringLiteral("%1, F2, %2").arg(QString::fromLatin1(screen.registered), QString::fromUtf8(way.name)).toStdString();
            run({label.c_str(), screen.command, screen.dept,
                 inWindow(screen, [&](QWidget* s) {
                     if (!field.arrive(s)) return QStringLiteral("field not reached: ") + cursorAt();
                     const QString query = field.query(0);
                     const QString loaded = stored(query, field.inWork);
                     keys(QStringLiteral("F2"));
                     const bool open = !openCell().isEmpty() || qobject_cast<QLineEdit*>(QApplication::focusWidget());
                     way.take(s, ui::Answer::Yes);
                     return QStringLiteral("editor %1, stored %2")
                         .arg(open ? QStringLiteral("open") : QStringLiteral("shut"),
                              stored(query, field.inWork) == loaded ? QStringLiteral("as loaded")
                                                                    : stored(query, field.inWork));
                 }),
                 QStringLiteral("editor open, stored as loaded")});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WaysOutWalk, ::testing::ValuesIn(walkedScreens()),
                         [](const ::testing::TestParamInfo<WalkedScreen>& info) { return std::string(info.param.registered); });

// Every registered screen is opened as the clerk opens it: each command of the main menu on a
// department, then the screens no command opened first (a print after its period) by the registry,
// as the menu opens them. One that shows editable fields and has no row in the walk (nor is set
// aside with its reason) is named with its fields.
TEST_F(KeyboardTest, EveryScreenWithEditableFieldsIsWalked)
{
    QStringList known;
    for (const WalkedScreen& s : walkedScreens()) known << QString::fromLatin1(s.registered);
    for (const SetAside& s : setAside()) known << QString::fromLatin1(s.registered);
    QStringList unwalked;

    // The fields of every window shown, by its class's name; every window is closed at once.
    QMap<QString, QStringList> seen;
    auto inspectWhile = [&](const std::function<void()>& open) {
        script->clear();
        QPointer<QWidget> last;
        bool busy = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* w = peltest::clerkWindow();
            if (!w || busy) return;
            if (w != last) {
                last = w;
                // The screen has drawn its fields once it has the keyboard.
                QApplication::setActiveWindow(w);
                (void)peltest::waitActive(w);
                // The class of a screen registered as "kikan" is Tkikan.
                QString cls = QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1);
                if (!core::ScreenRegistry::has(cls) && core::ScreenRegistry::has(cls.mid(1))) cls = cls.mid(1);
                if (!seen.contains(cls)) seen.insert(cls, editableFields(w));
            }
            // A period is run as it stands, so that the print behind it shows as the clerk sees it.
            if (auto* period = qobject_cast<engine::TPeriodDialog*>(w)) {
                busy = true;
                if (!period->execute()) period->close();
                busy = false;
                return;
            }
            w->close();
        });
        timer.start();
        open();
        timer.stop();
    };
    // The windows a screen opens outside the registry (a sub-screen, a dictionary), reached from
    // it by keys as the walk reaches them, first, on the year as it opened.
    for (const WalkedScreen& s : walkedScreens()) {
        if (!s.window) continue;
        const QString name = QString::fromLatin1(s.window);
        run({s.registered, s.command, s.dept,
             [&](QWidget* screen) {
                 onWindow(name, [&](QWidget* w) {
                     seen.insert(name, editableFields(w));
                     w->close();
                 });
                 return s.reach(screen) && seen.contains(name) ? QStringLiteral("reached") : QStringLiteral("not reached");
             },
             QStringLiteral("reached")});
    }
    for (const core::MenuCommand& c : core::menuCommands()) {
        SCOPED_TRACE(c.id.toStdString());
        ASSERT_TRUE(menu->locateBumon(2));
        inspectWhile([&] { menu->runCommand(c.id); });
    }
    for (const QString& name : core::ScreenRegistry::names())
        if (!seen.contains(name)) {
            SCOPED_TRACE(name.toStdString());
            menu->locateBumon(2);
            inspectWhile([&] { core::ScreenRegistry::open(name, menu.get()); });
        }
    // The pickers a screen opens over a field are outside the registry and the menu: each is
    // opened here on the year, as a screen opens it.
    for (const auto& [name, open] : std::vector<std::pair<QString, std::function<void()>>>{
             {QStringLiteral("Tkamoku_SEL"), [&] { masters::Tkamoku_SEL(menu.get()).exec(); }},
             {QStringLiteral("Tkamoku2_SEL"), [&] { masters::Tkamoku2_SEL(menu.get()).exec(); }}}) {
        SCOPED_TRACE(name.toStdString());
        menu->locateBumon(2);
        inspectWhile(open);
        if (!seen.contains(name)) unwalked << name + QStringLiteral(": never shown");
    }
    // Every window seen: the registry's screens, and the dialogs a command of the menu or a
    // screen opens outside it (the data folder, the lock, the pickers).
    QStringList names = core::ScreenRegistry::names();
    for (auto w = seen.begin(); w != seen.end(); ++w)
        if (!names.contains(w.key())) names << w.key();
    for (const QString& name : names) {
        if (known.contains(name)) continue;
        // A screen that never showed could not be looked at: it is set aside with its reason.
        if (!seen.contains(name)) unwalked << name + QStringLiteral(": never shown");
        else if (!seen[name].isEmpty())
            unwalked << name + QStringLiteral(": ") + seen[name].join(QStringLiteral(", "));
    }
    EXPECT_EQ(unwalked.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace waysout
