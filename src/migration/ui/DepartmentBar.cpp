/*
 * Builds the department row shared by the year-transition screens and a few helpers those screens
 * call beside it. The row's widgets are parented to `parent` and handed back as raw pointers in a
 * DepartmentBar, and fillDepartments then loads the combo from BUMON. runRecalculation puts the
 * engine's member sums and the screen's own totals under one error box, while lockedSince and
 * offerRecalc turn the lock state into the 再計算 button's state. makeNavigator ties four move
 * buttons to a dataset and its grid.
 */
#include "migration/ui/DepartmentBar.h"

#include "core/startup/DataLock.h"

#include "controls/KeyAccess.h"
#include "controls/TLibGrid.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/DM.h"
#include "engine/Calc5.h"
#include "migration/opening/LevelRows.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace pel::migration {

// b.row has no parent until the caller adds it to a layout, which then owns it; the "する" option
// starts checked.
DepartmentBar makeDepartmentBar(QWidget* parent, const char* comboName, int visibleItems, const QString& zeroCaption) {
    DepartmentBar b;
    b.row = new QHBoxLayout;
    b.combo = new QComboBox(parent);
    b.combo->setObjectName(QString::fromLatin1(comboName));
    b.combo->setMaxVisibleItems(visibleItems);
    // Another department reloads the screen: chosen only from the opened list.
    controls::chooseDeliberately(b.combo);
    b.row->addWidget(b.combo);
    b.label = new QLabel(totalDepartmentMessage(), parent);
    b.label->setObjectName(QStringLiteral("Labelbumon"));
    b.label->setStyleSheet(QStringLiteral("color: red"));
    b.row->addWidget(b.label);
    b.row->addStretch(1);
    auto* zero = new QGroupBox(zeroCaption, parent);
    zero->setObjectName(QStringLiteral("RadioGroup1"));
    auto* zeroRow = new QHBoxLayout(zero);
    b.show = new QRadioButton(QStringLiteral("する"), zero);
    b.hide = new QRadioButton(QStringLiteral("しない"), zero);
    b.show->setChecked(true);
    zeroRow->addWidget(b.show);
    zeroRow->addWidget(b.hide);
    b.row->addWidget(zero);
    return b;
}

// Items are appended to any the combo already holds. findData answers -1 for a code not in BUMON,
// so std::max picks index 0, the first row, and the blocker keeps all this from firing the combo's
// change signals.
void fillDepartments(QComboBox* combo, db::Database& aaa, int code) {
    const QSignalBlocker block(combo);
    for (const core::Department& d : core::DepartmentReader(aaa).all())
        combo->addItem(d.name, d.code);
    combo->setCurrentIndex(std::max(0, combo->findData(code)));
}

bool isInputDepartment(db::Database& aaa, int code) {
    return core::DepartmentReader(aaa).isInput(code);
}

// Each string `members` returns is shown in its own prompt before `totals` runs. Only db::DbError
// is caught, whether it comes from the member sums or from `totals`; with takeMembers false only
// `totals` runs.
bool runRecalculation(core::TDM& dm, bool takeMembers, const std::function<QStringList()>& members,
                      const std::function<void()>& totals, QWidget* parent) {
    try {
        if (takeMembers) {
            engine::TCalc5 calc(dm);
            calc.WKDataCopy();
            calc.Goukei();
            for (const QString& m : members()) ui::Prompt::show(m, parent);
        }
        totals();
        return true;
    } catch (const db::DbError& e) {
        ui::Prompt::error(recalcFailedMessage() + QLatin1Char('\n') + e.message(), parent);
        return false;
    }
}

bool lockedSince(db::Database& aaa) {
    return core::readLock(aaa).locked;
}

void offerRecalc(QPushButton* recalc, bool locked) {
    recalc->setEnabled(!locked);
    recalc->setToolTip(locked ? QStringLiteral("ロックされたデータは再計算できません。") : QString());
}

QWidget* makeNavigator(QWidget* parent, db::Dataset& table, controls::TLibGrid* grid) {
    auto* nav = new QWidget(parent);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* text;
        void (db::Dataset::*move)();
    } buttons[] = {{"NavFirst", "|◀", &db::Dataset::first},
                   {"NavPrior", "◀", &db::Dataset::prior},
                   {"NavNext", "▶", &db::Dataset::next},
                   {"NavLast", "▶|", &db::Dataset::last}};
    for (const auto& b : buttons) {
        QPushButton* button = namedButton(nav, b.name, QString::fromUtf8(b.text));
        button->setMaximumWidth(32);
        row->addWidget(button);
        // The lambda keeps `table` by reference, so the dataset must outlive the navigator. A
        // click does nothing on a closed dataset or when the grid's pending edit cannot be posted.
        QObject::connect(button, &QPushButton::clicked, nav, [&table, grid, move = b.move] {
            if (!table.isActive() || !grid->postEdits()) return;
            (table.*move)();
            grid->setFocus();
        });
    }
    return nav;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace pel::migration
