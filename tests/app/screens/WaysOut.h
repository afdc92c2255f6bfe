#pragma once
// The walk over every way out of every screen with editable fields (test_ways_out*.cpp hold the
// rows). For each screen of the registry that takes typed figures or names, each kind of field it
// has (a grid cell still open, a grid row posted but not written, a plain field) is typed by keys,
// then each way out the screen offers is taken: the question is asked; はい stores exactly what was
// typed, いいえ stores nothing (a row a grid stored as it was posted is put back) and the screen
// shows what it loaded, キャンセル stores nothing more and stays with the typed text (and the
// cursor, where the way out did not move it).
//
// A file of rows registers them once at start:
//   const waysout::WalkRows rows([] { return std::vector<waysout::WalkedScreen>{...}; });
// A screen whose typed fields write nothing until its command runs and are thrown away by design
// (a period chosen for a print) is registered as set aside, with the reason:
//   const waysout::WalkRows aside(std::vector<waysout::SetAside>{{"kikan", "..."}});
// Every window the clerk meets is looked at: the registry's screens, and every window a screen
// opens by one of the openings (the buttons and keys of each window that open another, Opening).
// One that shows editable fields and is neither walked nor set aside fails the check naming its
// class and title, so a new screen gets its row by being registered, and a new dialog by the way
// to it being taken.
#include "KeyboardFixture.h"

#include <QString>

#include <functional>
#include <ostream>
#include <vector>

namespace waysout {

// A way out of a screen: what the clerk does (the answer the question will get is known, for a way
// that opens another screen), and whether the cursor stays where the typing left it. Where the
// screen, once はい has written the typed work, asks one more question of its own before it goes
// (a statement whose corrections are never kept offers to print them), the row states it and the
// answer the walk gives it.
struct WayOut {
    const char* name;
    std::function<void(QWidget* screen, pel::ui::Answer answer)> take;
    bool keepsCursor;
    QString afterYes = {};
    pel::ui::Answer afterYesAnswer = pel::ui::Answer::No;
};

// A field of one kind on a screen: how the cursor gets there, what n-th value is typed (the keys,
// leaving the field as the kind says), what the year holds of it and what はい stores.
struct TypedField {
    const char* kind;
    std::function<bool(QWidget* screen)> arrive;
    std::function<QString(int n)> keysFor;
    std::function<QString(int n)> query;
    std::function<QString(int n)> written;
    // What the screen shows of the typed value (commas removed), for いいえ and キャンセル.
    std::function<QString(QWidget* screen, int n)> shown;
    std::function<QString(int n)> typedText;
    // The query reads the work folder (a statement's work table), not the year.
    bool inWork = false;
};

struct WalkedScreen {
    const char* registered;  // its name in the screen registry
    const char* command;     // the main menu's command that opens it
    int dept;
    std::vector<TypedField> fields;
    std::vector<WayOut> ways;
    // Rows the year needs before the walk (a table the fixture leaves empty), as SQL.
    std::vector<const char*> prepare = {};
    // The question the screen asks of typed work, where its own words fit better than the shared
    // one (empty: kMsgAskSave).
    QString question = {};
    // A window outside the registry (a sub-screen or a dialog), walked in place of the screen:
    // its class (`registered` names it), and the openings (their names, Opening) the clerk takes
    // from the screen the command opens to reach it, one window after another; none when the
    // command opens it first. The fields and the ways out are the window's.
    const char* window = nullptr;
    std::vector<const char*> via = {};
    // Rows the work folder needs before the walk, as SQL.
    std::vector<const char*> prepareWork = {};
};
// The walk's tests are named by the screen.
inline void PrintTo(const WalkedScreen& s, std::ostream* os) { *os << s.registered; }

// A way the clerk opens another window from a window, by keys: the class of the window it is
// taken on (without its namespace), its name, and the keys (false when the way could not be
// taken). The walk takes every opening of every window it meets and looks at whatever window
// opens, so which windows exist is found, not listed; a file registers its openings once:
//   const waysout::Openings ways({{"TInput3", "補助作業", [](QWidget* s) { ... }}});
// A pass of the walk of its own, for the ways that show only on another year (its numbering series
// changed, say) or that close the window they are taken on: its name for the log, the SQL that
// makes its year from the fixture's (none: the year as the other passes left it) and the SQL that
// puts the fixture's year back.
struct WalkPass {
    const char* name;
    std::vector<const char*> sql = {};
    std::vector<const char*> undo = {};
};
// An opening with a pass (not null) is taken in that pass, after the others: the year changed so,
// the menu's commands are run again on the input department and only the openings of that pass
// are taken, on whatever window shows.
struct Opening {
    const char* host;
    const char* name;
    std::function<bool(QWidget* host)> take;
    const WalkPass* pass = nullptr;
};
struct Openings {
    explicit Openings(std::vector<Opening> ways);
};
const std::vector<Opening>& openings();

// A window set aside from the walk is still typed into where the walk finds it: a figure typed
// into its first field and Escape write nothing to the year, unless the row says the window keeps
// what it shows on every close by design.
struct SetAside {
    const char* registered;
    const char* reason;
    bool keepsOnClose = false;
};

// Registers a file's rows (made when the walk starts, after the application is up).
struct WalkRows {
    explicit WalkRows(std::function<std::vector<WalkedScreen>()> rows);
    explicit WalkRows(std::vector<SetAside> aside);
};
std::vector<WalkedScreen> walkedScreens();
// The text of the one-line field with the cursor inside `view` (a cell being typed), else "".
QString openCellIn(QWidget* view);
const std::vector<SetAside>& setAside();

// Presses a button of the screen by its caption (blanks and the accelerator's & removed) with the
// space bar, where the cursor is.
void press(QWidget* screen, const QString& caption);
// `s` without its thousands' commas and blanks around.
QString digits(QString s);
// The text of the open cell editor (commas removed), if the cursor is in one.
QString openCell();
// The open cell, else `value` when a cell of `field`'s column in `screen`'s grid `name` (its only
// grid when null) shows it, else "not shown".
QString inGrid(QWidget* screen, const char* name, const QString& field, const QString& value);

// The ways out every window has.
WayOut escape();
WayOut windowClose();
// A push button by its caption.
WayOut button(const char* caption);
// A key word of keys() ("F5", "PageUp").
WayOut key(const char* name);
// `way`, after which はい is followed by the screen's `question`, answered `answer`.
WayOut thenAsks(WayOut way, const QString& question, pel::ui::Answer answer);

}  // namespace waysout
