/*
 * A dialog that shows kamoku's accounts with per-department mark columns; the marks change only by
 * double-click, the two bulk commands and CSV import. The grid itself is read-only with no edit
 * triggers. Each change goes through the write template, which runs it, shows any DbError, and
 * refreshes the grid either way. markOfColumn maps grid columns to mark indexes by subtracting the
 * five fixed columns; the double-click and [列] paths use it to ignore fixed columns. locked_ is
 * computed once, in the constructor, and only the double-click checks it.
 */
#include "masters/ui/Tkamoku_View.h"

#include "core/dm/DM.h"
#include "core/startup/DataLock.h"
#include "masters/pickers/AccountMarks.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::masters {

namespace {
// This count must match the five fields added by the first loop in build, because markOfColumn
// subtracts it.
constexpr int kFixedColumns = 5;  // code, 科目名, FlgA, FlgB, FlgC
// B03 is hidden but still occupies its column, so B04 stays at grid column 9 (5 + 4).
constexpr int kHiddenMark = 3;    // B03 is not shown
}  // namespace

Tkamoku_View::Tkamoku_View(QWidget* parent) : Tkamoku_View(core::DM().AAA(), core::state(), parent) {}

Tkamoku_View::Tkamoku_View(db::Database& aaa, core::SharedState& st, QWidget* parent)
    : QDialog(parent), Table1(aaa), aaa_(aaa), st_(st) {
    setWindowTitle(QStringLiteral("科目表示選択"));
    // The lock is fixed at construction: a read-only database, a read lock, or LockFlg or
    // MirudakeFlg equal to 1.
    locked_ = aaa.isReadOnly() || core::readLock(aaa).locked || st.LockFlg == 1 || st.MirudakeFlg == 1;
    // Captions are read before build, which uses them as the mark column headers and indexes them
    // from 0 to kLastMarkColumn.
    captions_ = markCaptions(aaa);
    build();
}

Tkamoku_View::~Tkamoku_View() {
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

void Tkamoku_View::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("部門名"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    top->addWidget(Edit1);
    top->addWidget(new QLabel(QStringLiteral("\"1\"を設定すると選択した科目のみの表示が可能になります。"), this));
    top->addStretch(1);
    layout->addLayout(top);

    Table1.setTableName(QStringLiteral("kamoku"));
    Table1.open();
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&Table1);
    DBGrid1->setReadOnly(true);  // marks change only by double-click and the bulk commands
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* f : {"code", "科目名", "FlgA", "FlgB", "FlgC"})
        DBGrid1->addColumn(QString::fromUtf8(f)).readOnly = true;
    // One column of width 4 is added per mark, from 0 to kLastMarkColumn inclusive.
    for (int k = 0; k <= kLastMarkColumn; ++k) {
        auto& c = DBGrid1->addColumn(markField(k), captions_[k], 4);
        c.visible = k != kHiddenMark;
        c.readOnly = true;
    }
    DBGrid1->setFixedCols(kFixedColumns);
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { if (i.isValid()) DBGrid1DblClick(i.column()); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { showColumnCaption(i.column()); });

    // Builds one group box whose two radios, defaulting to 設定, are made mutually exclusive by a
    // QButtonGroup.
    auto bulk = [this](const QString& title, QRadioButton*& set, QRadioButton*& clear, QPushButton*& button) {
        auto* box = new QGroupBox(this);
        auto* l = new QHBoxLayout(box);
        set = new QRadioButton(QStringLiteral("設定"), box);
        clear = new QRadioButton(QStringLiteral("解除"), box);
        set->setChecked(true);
        auto* group = new QButtonGroup(box);
        group->addButton(set);
        group->addButton(clear);
        button = new QPushButton(title, box);
        l->addWidget(set);
        l->addWidget(clear);
        l->addWidget(button);
        return box;
    };
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bulk(QStringLiteral("[全] 一括設定"), RadioAllSet, RadioAllClear, ButtonAll));
    bottom->addWidget(bulk(QStringLiteral("[列] 一括設定"), RadioColSet, RadioColClear, ButtonCol));
    ButtonCsvOut = new QPushButton(QStringLiteral("CSV出力"), this);
    ButtonCsvIn = new QPushButton(QStringLiteral("CSV入力"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {ButtonCsvOut, ButtonCsvIn, close}) bottom->addWidget(b);
    layout->addLayout(bottom);
    connect(ButtonAll, &QPushButton::clicked, this, &Tkamoku_View::ButtonAllClick);
    connect(ButtonCol, &QPushButton::clicked, this, &Tkamoku_View::ButtonColClick);
    connect(ButtonCsvOut, &QPushButton::clicked, this, &Tkamoku_View::ButtonCsvOutClick);
    connect(ButtonCsvIn, &QPushButton::clicked, this, &Tkamoku_View::ButtonCsvInClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 600);
}

int Tkamoku_View::markOfColumn(int gridColumn) const {
    const int k = gridColumn - kFixedColumns;
    // For example, grid column 5 gives mark 0, grid column 2 gives -1, and any column past the
    // last mark also gives -1.
    return k >= 0 && k <= kLastMarkColumn ? k : -1;
}

void Tkamoku_View::showColumnCaption(int gridColumn) {
    const int k = markOfColumn(gridColumn);
    Edit1->setText(k >= 0 ? captions_[k] : QString());
}

template <typename F> void Tkamoku_View::write(F&& f) {
    try {
        f();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    // The grid is refreshed even after a failure, so it shows what the database holds.
    DBGrid1->refresh();
}

void Tkamoku_View::DBGrid1DblClick(int gridColumn) {
    const int k = markOfColumn(gridColumn);
    if (k < 0 || locked_) return;
    write([&] { toggleMark(Table1, k); });
}

void Tkamoku_View::ButtonAllClick() {
    // Only Yes proceeds; No and Cancel both leave the marks untouched.
    if (ui::Prompt::yesNoCancel(kAllQuestion, this) != ui::Answer::Yes) return;
    const bool on = RadioAllSet->isChecked();
    // The set-or-clear choice is read after the question, and BumonCount is passed to bound the
    // columns.
    write([&] { setAllMarks(aaa_, on, st_.BumonCount); });
}

void Tkamoku_View::ButtonColClick() {
    const int k = markOfColumn(DBGrid1->selectedColumn());
    // A fixed or unselected column ends the command before any question is asked.
    if (k < 0) return;
    if (ui::Prompt::yesNoCancel(kColumnQuestion, this) != ui::Answer::Yes) return;
    const bool on = RadioColSet->isChecked();
    write([&] { setColumnMarks(aaa_, k, on); });
}

void Tkamoku_View::restoreDir() {
    // Resets the current directory to ProgramDir after a file dialog, unless ProgramDir is empty.
    if (!st_.ProgramDir.isEmpty()) QDir::setCurrent(st_.ProgramDir);
}

void Tkamoku_View::ButtonCsvOutClick() {
    const QString path = ui::Prompt::saveFile(QStringLiteral("CSV出力"), kCsvFileName, kCsvFilter, this);
    // Called before the empty-path check, so a cancelled dialog also restores the directory.
    restoreDir();
    if (path.isEmpty()) return;
    QString error;
    // The export changes no marks, so it bypasses write and does not refresh the grid.
    if (!writeMarksCsv(aaa_, path, &error)) ui::Prompt::error(error, this);
}

void Tkamoku_View::ButtonCsvInClick() {
    const QString path = ui::Prompt::openFile(QStringLiteral("CSV入力"), kCsvFileName, kCsvFilter, this);
    restoreDir();
    if (path.isEmpty()) return;
    MarksCsvResult read;
    // If readMarksCsv throws, read keeps its default-constructed value, and the skipped-lines note
    // below is built from that.
    write([&] { read = readMarksCsv(aaa_, path); });
    if (const QString skipped = skippedMarksText(read); !skipped.isEmpty()) ui::Prompt::info(skipped, this);
}

}  // namespace pel::masters
