#pragma once
// Screens driven by keys only, as a clerk drives them: the session year of
// tests/fixtures/entry_session (departments 1 高校法人計 over 2 A高等学校 and 3 B中学校, 300 lines
// imported, budget typed, numbering per department) opened by the main menu after a login, every
// screen of the program registered, previews counted instead of shown and the boxes answered by a
// script. A case opens its screen with a menu command and drives it through the keys of keys().
#include "core/startup/StartupFixture.h"

#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
namespace pel::db {
class Database;
}
namespace pel::controls {
class TLibGrid;
}
namespace pel::engine {
class TCalc1;
class TCalc5;
}  // namespace pel::engine

namespace keyboardtest {

// One row of a keyboard table: the menu command run on the department row `dept` (or a registered
// screen's name, for one no menu command opens first or the menu reaches only through a notice),
// and what the clerk does on the screen it opens (keys only); drive returns what the screen then
// shows or the year then holds, compared with `expected`.
struct KeyCase {
    const char* name;
    const char* command;
    int dept;
    std::function<QString(QWidget* screen)> drive;
    QString expected;
};

// Presses keys into whatever has the cursor at each key: words separated by blanks. A word that
// names a key presses it (Enter, Esc, Tab, BackTab, Ctrl+Tab, Ctrl+Shift+Tab, Up, Down, Left,
// Right, Space, F5, F7); any other word is typed character by character.
void keys(const QString& script);
// Presses Tab (BackTab when back) until `target` has the cursor; false when it never comes
// within `most` presses.
bool tabTo(QWidget* target, bool back = false, int most = 80);
// The captions of the push buttons the cursor meets on `most` presses of Tab (BackTab when back)
// from where it is, blanks removed, in the order met (each once).
QStringList tabbedButtons(int most = 80, bool back = false);
// The widget with the cursor, by class and object name ("QPushButton 伝票印刷" for a button).
QString cursorAt();
// The grid the cursor stands in (its cell editor included); none: null.
pel::controls::TLibGrid* gridWithCursor();
// Down until the grid's cursor stands on the row whose first column shows `code`.
bool downTo(pel::controls::TLibGrid* g, const QString& code);
// Right (or Left) until the grid's cursor stands in the column of `field`.
bool rightTo(pel::controls::TLibGrid* g, const QString& field);
// Runs act on the next modal window whose class name ends with `className` once it is active.
// While it waits, the windows a case's command opens after its first are left open for it.
void onWindow(const QString& className, std::function<void(QWidget*)> act);
// Runs act on the next modal window other than `host` once it is active, whatever its class.
void onWindowOver(QWidget* host, std::function<void(QWidget*)> act);
// A window's class without its namespace ("Tkamoku_hojo").
QString windowClass(const QWidget* w);
// Waits until the cursor stands in `window` (a window just shown gets it once it is active).
bool waitForCursor(QWidget* window);
// The text of a one-line field or spin box and whether all of it is selected ("2026 selected",
// "2026 not selected").
QString selection(QWidget* field);

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the case: its screen opened by its command, driven inside, closed if the keys left it
    // open; the result compared. Boxes shown on the way are added to the result (" boxes:" …).
    void run(const KeyCase& c);
    // Rows of a query on the data folder (the work folder when `work`) as "a|b|c", joined with ", ".
    QString stored(const QString& sql, bool work = false);
    // The same on the work folder.
    QString storedWork(const QString& sql);

    // What a case finds in a window its command opens after the first (set by an onWindow act
    // once drive has returned): added to the result (" then: " …).
    QString later;

    startup_test::ProgramFolder prog;
    std::unique_ptr<startup_test::TodayIs> today;
    std::unique_ptr<pel::core::ScopedDM> dm;
    std::unique_ptr<pel::core::Tmain> menu;
    pel::ui::ScopedScript script;
    int previews = 0;

private:
    static QString rowsText(pel::db::Database& db, const QString& sql);
    pel::engine::TCalc1* calc1_ = nullptr;
    pel::engine::TCalc5* calc5_ = nullptr;
};

}  // namespace keyboardtest
