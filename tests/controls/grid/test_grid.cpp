#include <gtest/gtest.h>

#include "GridFixture.h"
#include "controls/FocusNav.h"
#include "controls/GridModel.h"
#include "controls/TypedWork.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QInputMethodEvent>

#include <functional>

using namespace gridtest;
using pel::controls::CellParams;
using pel::controls::GridColumn;
using pel::controls::GridRow;
using pel::controls::TLibGrid;

// Typing changes the row in place; it reaches the table when the row is left, and Escape instead
// throws the change away.
TEST(LibGrid, EditPostAndCancelAgainstTheTable) {
    GridFixture f;
    f.show();
    TLibGrid* g = f.grid;
    g->setCurrentIndex(g->model()->index(1, 1));  // 部門2, name
    EXPECT_EQ(f.ds->recNo(), 2);

    typeText(g, QStringLiteral("総務部"));
    key(Qt::Key_Return);  // written into the row, the cursor moves to the amount
    EXPECT_EQ(g->currentIndex().column(), 2);
    EXPECT_EQ(f.ds->state(), Dataset::State::Edit);
    EXPECT_EQ(f.stored(2, "Bumonmei"), QStringLiteral("部門2"));  // not posted yet
    EXPECT_EQ(g->cellText(1, 1), QStringLiteral("総務部"));

    typeText(g, QStringLiteral("1234567.5"));
    key(Qt::Key_Return);  // the last column: on to the next row, which posts this one
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
    EXPECT_EQ(f.stored(2, "Bumonmei"), QStringLiteral("総務部"));
    EXPECT_DOUBLE_EQ(f.db.scalar(QStringLiteral("SELECT Kingaku FROM BUMON WHERE code=2")).toDouble(), 1234567.5);
    EXPECT_EQ(g->cellText(1, 2), QStringLiteral("1,234,567.5"));
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(f.ds->recNo(), 3);

    // Escape: the first closes the cell editor, the second cancels the row.
    g->setCurrentIndex(g->model()->index(2, 1));
    typeText(g, QStringLiteral("経理部"));
    key(Qt::Key_Return);
    EXPECT_EQ(f.ds->state(), Dataset::State::Edit);
    key(Qt::Key_Escape);
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
    EXPECT_EQ(g->cellText(2, 1), QStringLiteral("部門3"));
    EXPECT_EQ(f.stored(3, "Bumonmei"), QStringLiteral("部門3"));

    // Focus leaving the grid for another control posts the row as well.
    g->setCurrentIndex(g->model()->index(3, 1));
    typeText(g, QStringLiteral("教務部"));
    key(Qt::Key_Return);
    f.after->setFocus();
    EXPECT_EQ(f.stored(4, "Bumonmei"), QStringLiteral("教務部"));
}

TEST(LibGrid, ReadOnlySwitchAndReadOnlyRowsAndColumns) {
    GridFixture f;
    f.show();
    TLibGrid* g = f.grid;
    pel::ui::ScopedScript script;

    g->setReadOnly(true);  // the data lock
    g->setCurrentIndex(g->model()->index(0, 1));
    typeText(g, QStringLiteral("x"));
    key(Qt::Key_Return);
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
    g->setCurrentIndex(g->model()->index(4, 1));
    key(Qt::Key_Down);  // no new row at the end either
    EXPECT_EQ(g->model()->rowCount(), 5);
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);

    g->setReadOnly(false);
    // The code column is read-only; so are rows the screen says are (F1 = 0 here).
    g->RowReadOnly = [](const GridRow& r) { return r.asInteger(QStringLiteral("F1")) == 0; };
    g->setCurrentIndex(g->model()->index(0, 0));
    typeText(g, QStringLiteral("9"));
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
    g->setCurrentIndex(g->model()->index(1, 1));  // code 2: F1 = 0
    typeText(g, QStringLiteral("x"));
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
    g->setCurrentIndex(g->model()->index(2, 1));  // code 3: F1 = 1
    typeText(g, QStringLiteral("x"));
    key(Qt::Key_Return);
    EXPECT_EQ(f.ds->state(), Dataset::State::Edit);
    EXPECT_TRUE(g->postEdits());
    EXPECT_EQ(f.stored(3, "Bumonmei"), QStringLiteral("x"));
    EXPECT_TRUE(script->shown.isEmpty());

    // Colours by row from the screen, then the column's, then every second row.
    g->setRowColor2(QColor(240, 240, 255));
    g->gridColumn(2).color = QColor(135, 206, 235);
    g->applyColumns();
    g->OnGetCellParams = [](const GridRow& r, const GridColumn&, CellParams& p) {
        if (r.asInteger(QStringLiteral("code")) == 1) p.background = Qt::yellow;
    };
    auto bg = [&](int row, int col) {
        return g->model()->data(g->model()->index(row, col), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(bg(0, 1), QColor(Qt::yellow));
    EXPECT_EQ(bg(1, 2), QColor(135, 206, 235));
    EXPECT_EQ(bg(1, 1), QColor(240, 240, 255));
    EXPECT_FALSE(g->model()->data(g->model()->index(2, 1), Qt::BackgroundRole).isValid());
}

TEST(LibGrid, AppendInsertAndDeleteAreRefusable) {
    GridFixture f(3);
    f.show();
    TLibGrid* g = f.grid;
    g->gridColumn(0).readOnly = false;  // the code is typed for a new row
    g->applyColumns();
    pel::ui::ScopedScript script;

    g->AllowInsert = false;
    g->setCurrentIndex(g->model()->index(2, 0));
    key(Qt::Key_Down);
    key(Qt::Key_Insert);
    EXPECT_EQ(g->model()->rowCount(), 3);

    g->AllowInsert = true;
    key(Qt::Key_Down);  // Down on the last row appends
    EXPECT_EQ(g->model()->rowCount(), 4);
    EXPECT_EQ(f.ds->state(), Dataset::State::Insert);
    EXPECT_EQ(g->currentIndex().row(), 3);
    key(Qt::Key_Up);  // left untouched, the new row goes away again
    EXPECT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(f.rowCount(), 3);

    g->setCurrentIndex(g->model()->index(2, 0));
    key(Qt::Key_Down);
    typeText(g, QStringLiteral("7"));
    key(Qt::Key_Return);
    typeText(g, QStringLiteral("新部門"));
    key(Qt::Key_Return);
    key(Qt::Key_Up);
    EXPECT_EQ(f.rowCount(), 4);
    EXPECT_EQ(f.stored(7, "Bumonmei"), QStringLiteral("新部門"));
    EXPECT_EQ(g->model()->rowCount(), 4);

    // A screen's before-insert hook refuses as well.
    f.ds->beforeInsert = [](Dataset&) { return false; };
    g->setCurrentIndex(g->model()->index(3, 1));
    key(Qt::Key_Down);
    EXPECT_EQ(g->model()->rowCount(), 4);
    f.ds->beforeInsert = nullptr;

    // Ctrl+Delete asks first; AllowDelete off does nothing at all.
    g->AllowDelete = false;
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(script->shown.isEmpty());
    g->AllowDelete = true;
    script->answer(pel::ui::Answer::No);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.rowCount(), 4);
    script->answer(pel::ui::Answer::Yes);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.rowCount(), 3);
    EXPECT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("レコードを削除しますか？"),
                                            QStringLiteral("レコードを削除しますか？")}));
}

// A row the table refuses (a key that exists already) keeps the cursor, with the reason shown.
TEST(LibGrid, RefusedPostKeepsTheRow) {
    GridFixture f(3);
    f.show();
    TLibGrid* g = f.grid;
    g->gridColumn(0).readOnly = false;
    g->applyColumns();
    pel::ui::ScopedScript script;
    g->setCurrentIndex(g->model()->index(2, 0));
    typeText(g, QStringLiteral("1"));
    key(Qt::Key_Return);
    key(Qt::Key_Up);
    EXPECT_EQ(script->shown.size(), 1);
    EXPECT_EQ(f.ds->state(), Dataset::State::Edit);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(f.stored(3, "code"), QStringLiteral("3"));
    key(Qt::Key_Escape);
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
}

// A value the field refuses (out of its range) is reported while the grid is still writing the
// cell. A button that posts the grid's edits while that box is open (the accessibility action can
// press one) finds the edit unfinished and does nothing; the grid then takes the next edit.
TEST(LibGrid, PostWhileARefusalIsOpenLeavesTheGridWhole) {
    GridFixture f(3);
    f.show();
    TLibGrid* g = f.grid;
    g->addColumn(QStringLiteral("F1"), QStringLiteral("区分"), 5);
    g->applyColumns();
    pel::ui::ScopedScript script;
    bool posted = true;
    script->whileOpen = [&](const pel::ui::Shown&) {
        posted = g->postEdits();
        // A real box runs the event loop: what was freed meanwhile is gone now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    g->setCurrentIndex(g->model()->index(0, 3));
    typeText(g, QStringLiteral("1000000"));
    key(Qt::Key_Return);
    script->whileOpen = nullptr;
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("値 1000000 はフィールド F1 の範囲外です。")});
    EXPECT_FALSE(posted);

    g->setCurrentIndex(g->model()->index(0, 1));
    typeText(g, QStringLiteral("総務部"));
    key(Qt::Key_Return);
    EXPECT_TRUE(g->postEdits());
    EXPECT_EQ(f.stored(1, "Bumonmei"), QStringLiteral("総務部"));
    EXPECT_EQ(f.stored(1, "F1"), QStringLiteral("1"));
    EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
}

TEST(LibGrid, WheelMovesAPagePerNotch) {
    GridFixture f(60);
    f.show();
    TLibGrid* g = f.grid;
    g->setCurrentIndex(g->model()->index(0, 1));
    wheel(g->viewport(), -120);
    const int page = g->currentIndex().row();
    EXPECT_GT(page, 1);
    EXPECT_EQ(f.ds->recNo(), page + 1);
    wheel(g->viewport(), 60);  // a touch-pad step does nothing
    EXPECT_EQ(g->currentIndex().row(), page);
    wheel(g->viewport(), 120);
    EXPECT_EQ(g->currentIndex().row(), 0);
}

// The dataset moved by the screen moves the grid's cursor.
TEST(LibGrid, FollowsTheDatasetCursor) {
    GridFixture f(10);
    f.show();
    f.ds->findKey({7});
    EXPECT_EQ(f.grid->currentIndex().row(), 6);
    f.db.exec(QStringLiteral("UPDATE BUMON SET Bumonmei='改名' WHERE code=7"));
    f.grid->refresh();
    EXPECT_EQ(f.grid->cellText(6, 1), QStringLiteral("改名"));
}

// Fixed columns stay at the left while the rest scrolls, and editing goes on as before.
TEST(LibGrid, FixedColumnsAndADatasetFreedFirst) {
    GridFixture f(3);
    f.show();
    TLibGrid* g = f.grid;
    g->setFixedCols(1);
    auto* fixed = g->findChild<QTableView*>();
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_FALSE(fixed->isColumnHidden(0));
    EXPECT_TRUE(fixed->isColumnHidden(1));
    EXPECT_EQ(fixed->width(), g->columnWidth(0));
    g->setCurrentIndex(g->model()->index(0, 1));
    typeText(g, QStringLiteral("本部"));
    key(Qt::Key_Return);
    EXPECT_TRUE(g->postEdits());
    EXPECT_EQ(f.stored(1, "Bumonmei"), QStringLiteral("本部"));

    f.ds.reset();
    EXPECT_EQ(g->model()->rowCount(), 0);
    EXPECT_EQ(g->cellText(0, 1), QString());
}

// The line under the current row, from the left edge to the current cell's right edge.
TEST(LibGrid, LineUnderTheCurrentRow) {
    GridFixture f(5);
    f.show();
    TLibGrid* g = f.grid;
    g->SelectedLine = QPen(QColor(255, 0, 0));
    g->setCurrentIndex(g->model()->index(2, 1));
    const QRect cell = g->visualRect(g->currentIndex());
    auto redAt = [&](int x) {
        const QImage img = g->viewport()->grab().toImage();
        return img.pixelColor(x, cell.bottom()) == QColor(255, 0, 0);
    };
    EXPECT_FALSE(redAt(cell.left() + 3));
    g->setSelectLine(true);
    EXPECT_TRUE(redAt(2));                 // from the grid's left edge
    EXPECT_TRUE(redAt(cell.left() + 3));
    EXPECT_FALSE(redAt(cell.right() + 5));  // not past the current cell
}

// Tab steps through the cells and leaves the grid only past its ends: forward from the last cell,
// backward from the first. Ctrl+Tab leaves from anywhere. A cell being typed is written first, as
// Enter writes it, and a refused value keeps the cursor on its cell.
TEST(LibGrid, TabLeavesAtTheEndsAndWritesTheCellBeingTyped) {
    struct Case {
        const char* name;
        int row, column;   // where the cursor stands
        const char* typed; // typed into the cell first (its editor open), or nothing
        int key;
        Qt::KeyboardModifiers mods;
        const char* expected;  // where the cursor stands afterwards, and the stored row
    };
    const Case cases[] = {
        {"Tab on the first cell", 0, 0, "", Qt::Key_Tab, Qt::NoModifier, "grid 0:1"},
        {"Tab on the last cell", 4, 2, "", Qt::Key_Tab, Qt::NoModifier, "left"},
        {"Shift+Tab on the first cell", 0, 0, "", Qt::Key_Backtab, Qt::ShiftModifier, "left"},
        {"Shift+Tab on the last cell", 4, 2, "", Qt::Key_Backtab, Qt::ShiftModifier, "grid 4:1"},
        {"Tab on the last cell being typed", 4, 2, "777", Qt::Key_Tab, Qt::NoModifier, "left 5|部門5|777"},
        {"Shift+Tab on a typed cell next to the first", 0, 1, "総務", Qt::Key_Backtab, Qt::ShiftModifier, "grid 0:0 1|部門1|1000.5"},
        {"Ctrl+Tab on a middle cell being typed", 2, 1, "総務", Qt::Key_Tab, Qt::ControlModifier, "left 3|総務|3001.5"},
        {"Ctrl+Shift+Tab on a cell being typed", 2, 2, "12", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         "left 3|部門3|12"},
        {"Tab on the last cell, the typed value refused", 4, 2, "2000000", Qt::Key_Tab, Qt::NoModifier,
         "grid 4:2 5|部門5|5002.5 refused"},
        {"Ctrl+Tab, the typed value refused", 1, 2, "2000000", Qt::Key_Tab, Qt::ControlModifier,
         "grid 1:2 2|部門2|2001 refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.show();
        pel::ui::ScopedScript script;
        TLibGrid* g = f.grid;
        g->CellRefusal = [](const GridColumn& column, const QVariant& typed) {
            return column.field == QLatin1String("Kingaku") && typed.toDouble() > 1000000 ? QStringLiteral("too much")
                                                                                          : QString();
        };
        g->setCurrentIndex(g->model()->index(c.row, c.column));
        const int code = c.row + 1;
        if (*c.typed) {
            typeText(g, QString::fromUtf8(c.typed));
            ASSERT_NE(g->indexWidget(g->currentIndex()), nullptr);  // the cell editor is open
        }
        key(c.key, c.mods);
        QString at = QStringLiteral("left");
        if (QWidget* w = QApplication::focusWidget(); w == g || g->isAncestorOf(w))
            at = QStringLiteral("grid %1:%2").arg(g->currentIndex().row()).arg(g->currentIndex().column());
        if (*c.typed) {
            const QVariantList r =
                f.db.rows(QStringLiteral("SELECT code, Bumonmei, Kingaku FROM BUMON WHERE code = ?"), {code}).value(0);
            at += QStringLiteral(" %1|%2|%3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
        }
        if (script->texts() == QStringList{QStringLiteral("too much")}) at += QStringLiteral(" refused");
        else EXPECT_EQ(script->texts(), QStringList{});
        EXPECT_EQ(at.toStdString(), c.expected);
    }
}

// Typing on a cell that cannot be edited changes nothing and never moves the cursor, whether the
// text comes as keys or committed by the input method; nor does a search by text, which belongs to
// lists of whole rows (a digit typed on a heading row once found another row and took the amount).
TEST(LibGrid, TextOnACellThatCannotBeEditedNeverMovesTheCursor) {
    const struct {
        const char* name;
        std::function<void(TLibGrid*)> type;
        int beeps;
    } cases[] = {
        {"a key", [](TLibGrid* g) { typeText(g, QStringLiteral("4")); }, 1},
        {"the input method's text",
         [](TLibGrid* g) {
             QInputMethodEvent e;
             e.setCommitString(QStringLiteral("４"));
             QApplication::sendEvent(g, &e);
             QInputMethodEvent digit;
             digit.setCommitString(QStringLiteral("4"));
             QApplication::sendEvent(g, &digit);
         },
         2},
        {"the input method's text being composed",
         [](TLibGrid* g) {
             QInputMethodEvent e(QStringLiteral("４"), {});
             QApplication::sendEvent(g, &e);
         },
         0},
        {"a search by text", [](TLibGrid* g) { static_cast<QAbstractItemView*>(g)->keyboardSearch(QStringLiteral("4")); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.show();
        TLibGrid* g = f.grid;
        g->setCurrentIndex(g->model()->index(1, 0));  // the code column is read-only
        const int before = pel::controls::beepCount();
        c.type(g);
        EXPECT_EQ(g->currentIndex().row(), 1);
        EXPECT_EQ(g->currentIndex().column(), 0);
        EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr);  // no cell editor opened
        EXPECT_EQ(f.ds->state(), Dataset::State::Browse);
        EXPECT_EQ(pel::controls::beepCount() - before, c.beeps);
    }
}

// What a number cell showed and what was typed are compared, not their readings: an empty cell
// reads 0, yet a 0 typed into it is a value, stored and counted as typed work; an editor only
// opened, or a value typed again as it was, writes nothing. One body over the grid's two number
// kinds (an amount and a small whole number).
TEST(LibGrid, AnEmptyNumberCellAndATypedZeroAreDifferentValues) {
    struct Case {
        const char* name;
        const char* field;
        QVariant before;    // the row's value as stored (null: empty)
        QString typed;      // empty: F2 opens the cell and nothing is typed
        bool typedWork;     // what the guard counts while the cell is open
        QString after;      // the value stored once the row is left ("NULL": empty)
    };
    const Case cases[] = {
        {"0 into an empty amount", "Kingaku", QVariant(), QStringLiteral("0"), true, QStringLiteral("0")},
        {"0 into an empty whole number", "F1", QVariant(), QStringLiteral("0"), true, QStringLiteral("0")},
        {"an empty amount only opened", "Kingaku", QVariant(), QString(), false, QStringLiteral("NULL")},
        {"an empty whole number only opened", "F1", QVariant(), QString(), false, QStringLiteral("NULL")},
        {"0 typed again over 0", "F1", 0, QStringLiteral("0"), false, QStringLiteral("0")},
        {"0 over 1", "F1", 1, QStringLiteral("0"), true, QStringLiteral("0")},
        {"1500 typed again over 1500", "Kingaku", 1500, QStringLiteral("1500"), false, QStringLiteral("1500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.db.exec(QStringLiteral("UPDATE BUMON SET %1 = ? WHERE code = 2").arg(QLatin1String(c.field)), {c.before});
        f.show();
        TLibGrid* g = f.grid;
        g->addColumn(QStringLiteral("F1"), QStringLiteral("区分"), 4);
        g->applyColumns();
        f.ds->refresh();
        g->refresh();
        g->setCurrentIndex(g->model()->index(1, g->columnOfField(QString::fromLatin1(c.field))));
        if (c.typed.isEmpty()) key(Qt::Key_F2);
        else typeText(g, c.typed);
        EXPECT_EQ(pel::controls::holdsTypedRows(g), c.typedWork);
        // The cell written into the row as Enter writes it: the row is in edit only for a value.
        ASSERT_TRUE(g->commitCell());
        EXPECT_EQ(f.ds->state() != Dataset::State::Browse, c.typedWork);
        ASSERT_TRUE(g->postEdits());
        const QVariant v = f.db.scalar(QStringLiteral("SELECT %1 FROM BUMON WHERE code = 2").arg(QLatin1String(c.field)));
        EXPECT_EQ(v.isNull() ? QStringLiteral("NULL") : QString::number(v.toDouble()), c.after);
    }
}
