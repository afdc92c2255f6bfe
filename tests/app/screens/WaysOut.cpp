#include "WaysOut.h"

#include "common/widgets/Modal.h"

#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/MenuCommands.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "engine/ui/TPeriodDialog.h"
#include "masters/ui/Tkamoku2_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "core/startup/ui/U_main.h"
#include "platform/db/Database.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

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

// Ends a window that refused to close once the walk has named it, past its own rules, so that the
// walk goes on.
void letGo(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w)) d->QDialog::done(QDialog::Rejected);
    else w->hide();
}

// Whether `f` lies in a grid of `window` (a grid's open cell).
bool gridOf(QWidget* f, QWidget* window)
{
    for (QWidget* p = f->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p)) return true;
    return false;
}

// The windows shown: top-level widgets that are visible, not a popup, a tooltip or the
// program's own wait.
QWidgetList shownWindows()
{
    QWidgetList out;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->isWindow() && t->windowType() != Qt::Popup && t->windowType() != Qt::ToolTip &&
            !qobject_cast<QProgressDialog*>(t))
            out << t;
    return out;
}

std::vector<Opening>& openingRows()
{
    static std::vector<Opening> rows;
    return rows;
}

// Closes `w` if it is still open, a question it asks answered いいえ and left out of the boxes.
void closeUnasked(QWidget* w, ui::ScriptedPrompt& script)
{
    if (!w || !w->isVisible()) return;
    const auto seen = script.shown.size();
    script.answer(ui::Answer::No);
    w->close();
    while (script.shown.size() > seen) script.shown.removeLast();
}

// Takes the openings via[i…] from `host` on, one window after another, and tells whether the
// last could be taken (the window it opens the caller waits for). A window passed on the way is
// closed once the walk behind it is done.
bool takeOpenings(QWidget* host, const std::vector<const char*>& via, size_t i, ui::ScriptedPrompt& script)
{
    const QString cls = windowClass(host);
    const Opening* way = nullptr;
    for (const Opening& o : openingRows())
        if (cls == QString::fromLatin1(o.host) && QString::fromUtf8(o.name) == QString::fromUtf8(via[i])) way = &o;
    if (!way) {
        ADD_FAILURE() << "no opening " << via[i] << " on " << cls.toStdString();
        return false;
    }
    if (i + 1 == via.size()) return way->take(host);
    bool reached = false;
    onWindowOver(host, [&](QWidget* w) {
        reached = waitForCursor(w) && takeOpenings(w, via, i + 1, script);
        closeUnasked(w, script);
    });
    return way->take(host) && reached;
}

}  // namespace

Openings::Openings(std::vector<Opening> ways)
{
    openingRows().insert(openingRows().end(), ways.begin(), ways.end());
}

const std::vector<Opening>& openings() { return openingRows(); }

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
        const QString name = QString::fromLatin1(screen.window);
        // A window the command opens first (a total department's members before the screen).
        if (screen.via.empty())
            return [name, walk](QWidget* s) {
                return windowClass(s) == name ? walk(s) : name + QStringLiteral(" not opened first: ") + windowClass(s);
            };
        return [this, &screen, walk, name](QWidget* s) {
            QString out = name + QStringLiteral(" never opened");
            onWindow(name, [&](QWidget* w) {
                out = waitForCursor(w) ? walk(w) : QStringLiteral("no cursor in ") + name;
                closeUnasked(w, *script);
            });
            if (!takeOpenings(s, screen.via, 0, *script)) return name + QStringLiteral(" not reached: ") + cursorAt();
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
    for (const char* sql : screen.prepareWork) (*dm)->WWW().exec(QString::fromUtf8(sql));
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
    for (const char* sql : screen.prepareWork) (*dm)->WWW().exec(QString::fromUtf8(sql));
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

// Every window the clerk meets is looked at: the screen of each command of the main menu on an
// input department and on the total one (its members run as they stand, so that the command goes
// on to its screen), then the passes of their own (another year, a way that closes its window),
// then the screens no command opened first (a print after its period) by the registry, as the menu
// opens them, and the pickers a screen opens over a field. On every window shown, every opening
// of its class is taken and whatever window opens is looked at in turn, on the year as the fixture
// holds it (a pass's on its own). A window that shows editable fields and has no row in the walk
// (nor is set aside with its reason) is named by its class and title, with the way it was reached
// and its fields; so is an opening that opened nothing.
TEST_F(KeyboardTest, EveryWindowWithEditableFieldsIsWalked)
{
    QStringList known;
    for (const WalkedScreen& s : walkedScreens()) known << QString::fromLatin1(s.window ? s.window : s.registered);
    for (const SetAside& s : setAside()) known << QString::fromLatin1(s.registered);
    QStringList faults;
    QStringList typedInto;
    // The year as stored, table by table.
    const auto year = [&] {
        QMap<QString, QString> tables;
        for (const QVariantList& t : (*dm)->AAA().rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            tables.insert(t[0].toString(), stored(QStringLiteral("SELECT * FROM \"%1\"").arg(t[0].toString())));
        return tables;
    };
    // A window set aside: a figure typed into its first plain field, then Escape, write nothing
    // to the year (a period dialog is run instead, for the print behind it).
    const auto typedAndLeft = [&](QWidget* w, const QString& cls, const QString& path) {
        const SetAside* aside = nullptr;
        for (const SetAside& a : setAside())
            if (cls == QString::fromLatin1(a.registered)) aside = &a;
        if (!aside || aside->keepsOnClose || qobject_cast<engine::TPeriodDialog*>(w) || !w->isVisible()) return;
        QWidget* field = nullptr;
        for (QWidget* f : w->findChildren<QWidget*>()) {
            auto* line = qobject_cast<QLineEdit*>(f);
            const bool plain = line && !line->isReadOnly() && !qobject_cast<QComboBox*>(f->parentWidget()) &&
                               !qobject_cast<QAbstractSpinBox*>(f->parentWidget()) && !gridOf(f, w);
            const bool spin = qobject_cast<QAbstractSpinBox*>(f) && !static_cast<QAbstractSpinBox*>(f)->isReadOnly();
            if ((plain || spin) && f->isVisible() && f->isEnabled() && f->focusPolicy() != Qt::NoFocus) {
                field = f;
                break;
            }
        }
        if (!field) return;
        const auto before = year();
        // A grid keeps Tab for its cells: the clerk leaves it by Ctrl+Tab.
        if (gridWithCursor()) keys(QStringLiteral("Ctrl+Tab"));
        if (!tabTo(field)) {
            faults << QStringLiteral("%1 (%2): its field %3 not reached by Tab").arg(cls, path, field->objectName());
            return;
        }
        const auto boxesBefore = script->shown.size();
        keys(QStringLiteral("7 Esc"));
        typedInto << cls;
        if (w->isVisible()) {
            QStringList boxes;
            for (auto i = boxesBefore; i < script->shown.size(); ++i) boxes << script->shown[i].text;
            faults << QStringLiteral("%1 (%2): typed and still open after Escape%3")
                          .arg(cls, path, boxes.isEmpty() ? QString() : QStringLiteral(", boxes: ") + boxes.join(QLatin1Char('/')));
            letGo(w);
        }
        const auto after = year();
        QStringList changed;
        for (auto t = after.begin(); t != after.end(); ++t)
            if (before.value(t.key()) != t.value()) changed << t.key();
        if (!changed.isEmpty())
            faults << QStringLiteral("%1 (%2): typed and left by Escape, wrote %3").arg(cls, path, changed.join(QStringLiteral(", ")));
    };

    struct Found {
        QString title;
        QString path;
        QStringList fields;
    };
    QMap<QString, Found> seen;
    // The classes whose openings were taken, by the pass they were taken in ("" the first).
    QStringList explored;
    QString pass;
    const auto passOf = [](const Opening& o) { return o.pass ? QString::fromUtf8(o.pass->name) : QString(); };
    // Records `w` (the fields of every showing of its class), then takes each opening of its
    // class once and looks at the window it opens, which is closed afterwards (a question on the
    // way answered いいえ, the script's answer to a question it was not told of).
    std::function<void(QWidget*, const QString&)> look = [&](QWidget* w, const QString& path) {
        QString cls = windowClass(w);
        // The class of a screen registered as "kikan" is Tkikan.
        if (!core::ScreenRegistry::has(cls) && core::ScreenRegistry::has(cls.mid(1))) cls = cls.mid(1);
        if (!seen.contains(cls)) seen.insert(cls, Found{w->windowTitle(), path, {}});
        for (const QString& f : editableFields(w))
            if (!seen[cls].fields.contains(f)) seen[cls].fields << f;
        if (explored.contains(pass + cls)) return;
        explored << pass + cls;
        QPointer<QWidget> host(w);
        for (const Opening& o : openings()) {
            if (cls != QString::fromLatin1(o.host) || passOf(o) != pass) continue;
            const QString way = path + QStringLiteral(" → ") + QString::fromUtf8(o.name);
            if (!host || !host->isVisible()) {
                faults << way + QStringLiteral(": its window had closed after the way before");
                continue;
            }
            // The window the way opens: the modal one over `w`, or one shown beside it that was
            // not there before (a window that does not hold the program while it is open).
            const QWidgetList before = shownWindows();
            auto opening = [&]() -> QWidget* {
                if (QWidget* sub = peltest::clerkWindow(); sub && sub != w) return sub;
                for (QWidget* t : shownWindows())
                    if (t != w && !before.contains(t)) return t;
                return nullptr;
            };
            bool opened = false;
            auto lookAt = [&](QWidget* sub) {
                opened = true;
                QApplication::setActiveWindow(sub);
                (void)peltest::waitActive(sub);
                look(sub, way);
                closeUnasked(sub, *script);
            };
            QTimer watch;
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (QWidget* sub = opening()) {
                    watch.stop();
                    lookAt(sub);
                }
            });
            QApplication::setActiveWindow(w);
            (void)peltest::waitActive(w);
            const auto boxesBefore = script->shown.size();
            watch.start();
            const bool taken = o.take(w);
            watch.stop();
            if (QWidget* sub = opened ? nullptr : opening()) lookAt(sub);
            QStringList boxes;
            for (auto i = boxesBefore; i < script->shown.size(); ++i) boxes << script->shown[i].text;
            if (!taken) faults << way + QStringLiteral(": could not be taken (") + cursorAt() + QLatin1Char(')');
            else if (!opened)
                faults << way + QStringLiteral(": opened no window") +
                              (boxes.isEmpty() ? QString() : QStringLiteral(", boxes: ") + boxes.join(QLatin1Char('/')));
        }
        if (host && pass.isEmpty()) typedAndLeft(host, cls, path);
    };

    auto inspectWhile = [&](const QString& label, const std::function<void()>& open) {
        script->clear();
        QPointer<QWidget> last;
        bool busy = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* w = peltest::clerkWindow();
            if (!w || busy) return;
            busy = true;
            if (w != last) {
                last = w;
                // The screen has drawn its fields once it has the keyboard.
                QApplication::setActiveWindow(w);
                (void)peltest::waitActive(w);
                look(w, label);
            }
            // A period is run as it stands, so that the print behind it shows as the clerk sees it.
            if (auto* period = qobject_cast<engine::TPeriodDialog*>(w)) {
                if (!period->execute()) period->close();
            } else if (auto* total = qobject_cast<core::Theigou*>(w); total && w->isVisible()) {
                // A total's members are run as they stand, by its 実行 (which with nothing changed
                // writes nothing), so that the screen the command opens on the total is looked at
                // too.
                const auto before = year();
                const auto boxesBefore = script->shown.size();
                press(total, QStringLiteral("実行"));
                if (total->isVisible()) {
                    QStringList boxes;
                    for (auto i = boxesBefore; i < script->shown.size(); ++i) boxes << script->shown[i].text;
                    faults << QStringLiteral("Theigou (%1): 実行 refused: %2").arg(label, boxes.join(QLatin1Char('/')));
                    closeUnasked(w, *script);
                    if (w->isVisible()) letGo(w);
                }
                const auto after = year();
                QStringList changed;
                for (auto t = after.begin(); t != after.end(); ++t)
                    if (before.value(t.key()) != t.value()) changed << t.key();
                if (!changed.isEmpty())
                    faults << QStringLiteral("Theigou (%1): 実行 with nothing changed wrote %2").arg(label, changed.join(QStringLiteral(", ")));
            } else if (w->isVisible()) {
                closeUnasked(w, *script);
                if (w->isVisible()) {
                    faults << windowClass(w) + QStringLiteral(" (") + label + QStringLiteral("): would not close");
                    letGo(w);
                }
            }
            busy = false;
        });
        timer.start();
        open();
        timer.stop();
    };
    // The menu's commands on an input department, then on the total one (whose members are chosen
    // first).
    for (const int dept : {2, 1})
        for (const core::MenuCommand& c : core::menuCommands()) {
            SCOPED_TRACE(c.id.toStdString());
            ASSERT_TRUE(menu->locateBumon(dept));
            inspectWhile(QStringLiteral("%1 on department %2").arg(c.id).arg(dept), [&] { menu->runCommand(c.id); });
        }
    // The ways taken in a pass of their own, each pass on its year, then the fixture's year put
    // back.
    QList<const WalkPass*> passes;
    for (const Opening& o : openings())
        if (o.pass && !passes.contains(o.pass)) passes << o.pass;
    for (const WalkPass* y : passes) {
        pass = QString::fromUtf8(y->name);
        for (const char* sql : y->sql) (*dm)->AAA().exec(QString::fromUtf8(sql));
        for (const core::MenuCommand& c : core::menuCommands()) {
            SCOPED_TRACE(c.id.toStdString());
            ASSERT_TRUE(menu->locateBumon(2));
            inspectWhile(QStringLiteral("%1 on department 2, %2").arg(c.id, pass), [&] { menu->runCommand(c.id); });
        }
        for (const char* sql : y->undo) (*dm)->AAA().exec(QString::fromUtf8(sql));
    }
    pass.clear();
    for (const QString& name : core::ScreenRegistry::names())
        if (!seen.contains(name)) {
            SCOPED_TRACE(name.toStdString());
            menu->locateBumon(2);
            inspectWhile(name, [&] { core::ScreenRegistry::open(name, menu.get()); });
        }
    // The pickers a screen opens over a field, opened here on the year as a screen opens them.
    for (const auto& [name, open] : std::vector<std::pair<QString, std::function<void()>>>{
             {QStringLiteral("Tkamoku_SEL"), [&] { masters::Tkamoku_SEL(menu.get()).exec(); }},
             {QStringLiteral("Tkamoku2_SEL"), [&] { masters::Tkamoku2_SEL(menu.get()).exec(); }}}) {
        SCOPED_TRACE(name.toStdString());
        menu->locateBumon(2);
        inspectWhile(name, open);
        if (!seen.contains(name)) faults << name + QStringLiteral(": never shown");
    }
    // An opening whose window never showed was never taken: its table has gone stale.
    for (const Opening& o : openings())
        if (!explored.contains(passOf(o) + QString::fromLatin1(o.host)))
            faults << QStringLiteral("%1 on %2: never taken, its window never shown")
                          .arg(QString::fromUtf8(o.name), QString::fromLatin1(o.host));
    // A window the walk has a row for is one the openings reach.
    for (const WalkedScreen& s : walkedScreens())
        if (s.window && !seen.contains(QString::fromLatin1(s.window)))
            faults << QString::fromLatin1(s.window) + QStringLiteral(": walked, but no opening reached it");
    // Every window seen: the registry's screens, and the windows a command or a screen opens
    // outside it.
    QStringList names = core::ScreenRegistry::names();
    for (auto w = seen.begin(); w != seen.end(); ++w)
        if (!names.contains(w.key())) names << w.key();
    for (const QString& name : names) {
        if (known.contains(name)) continue;
        // A screen that never showed could not be looked at: it is set aside with its reason.
        if (!seen.contains(name)) faults << name + QStringLiteral(": never shown");
        else if (!seen[name].fields.isEmpty())
            faults << QStringLiteral("%1 「%2」 (%3): %4")
                          .arg(name, seen[name].title, seen[name].path, seen[name].fields.join(QStringLiteral(", ")));
    }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    // What the walk reached, for the log.
    QStringList reached;
    for (auto w = seen.begin(); w != seen.end(); ++w)
        reached << QStringLiteral("%1 「%2」 (%3)%4%5")
                       .arg(w.key(), w->title, w->path,
                            w->fields.isEmpty() ? QStringLiteral(", nothing editable") : QString(),
                            typedInto.contains(w.key()) ? QStringLiteral(", typed into and left by Escape") : QString());
    std::cout << reached.join(QLatin1Char('\n')).toStdString() << std::endl;
}

}  // namespace waysout
