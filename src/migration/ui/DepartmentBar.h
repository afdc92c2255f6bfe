#pragma once
// The top row both year-transition screens share: the department choice (every BUMON row by name
// in code order, the code as item data), the note of a total department and the zero option.
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pel::db {
class Database;
}
namespace pel::core {
class TDM;
}
namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibGrid;
}

namespace pel::migration {

struct DepartmentBar {
    QComboBox* combo = nullptr;
    QLabel* label = nullptr;       // 計の部門なので、データ入力は出来ません。
    QRadioButton* show = nullptr;  // する
    QRadioButton* hide = nullptr;  // しない
    QHBoxLayout* row = nullptr;
};

// The department changes only by a deliberate choice (controls::chooseDeliberately).
DepartmentBar makeDepartmentBar(QWidget* parent, const char* comboName, int visibleItems, const QString& zeroCaption);
// Fills the choice from BUMON and selects `code` (the first row when missing) without signals.
void fillDepartments(QComboBox* combo, db::Database& aaa, int code);
// Whether the department takes typing (BUMON.F1 = 1).
bool isInputDepartment(db::Database& aaa, int code);

// The recalculation of a screen: for a total department (takeMembers) the member sums are built
// in the work folder (TCalc5.WKDataCopy and Goukei) and taken by `members`, whose messages are
// shown; then `totals` runs. A database error is shown with the recalculation's message; false
// then.
bool runRecalculation(core::TDM& dm, bool takeMembers, const std::function<QStringList()>& members,
                      const std::function<void()>& totals, QWidget* parent);

// After a refused recalculation: true when the year is now locked (by another program since the
// screen opened, or its lock can no longer be read). The screen then shows it as a locked opening
// does, so that its next commands and its closing do not try again.
bool lockedSince(db::Database& aaa);

// 再計算 not offered on a year this screen may not write (locked when it opened, or since), saying
// why on the button.
void offerRecalc(QPushButton* recalc, bool locked);

// DBNavigator1: first, prior, next and last on `table` (a pending edit of `grid`'s row is posted
// before moving).
QWidget* makeNavigator(QWidget* parent, db::Dataset& table, controls::TLibGrid* grid);

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text);

}  // namespace pel::migration
