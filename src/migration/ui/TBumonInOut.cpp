/*
 * Lists every department above 0 with its BUMON.F15 mark, and moves the marked departments' data
 * to or from the folder typed in the box. A mark typed in the grid is written to BUMON at once
 * through markEdited, unless the year may not be written; then the marks stay in the grid and
 * marked() reads them there. MarkDelegate and the dialog's own event filter make Enter walk down
 * the mark column, and TypedWork asks before an open cell's typing is lost. The folder is read
 * from headM.PathName3 on showing and written back there on every close that passes the typed-work
 * question.
 */
#include "migration/ui/TBumonInOut.h"

#include "core/dm/ScreenCaption.h"
#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "migration/ui/MigrationRun.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pel::migration {

using ui::Prompt;

namespace {

// Moves to the mark column of the next row. With no current row (-1) this lands on the first row;
// on the last row nothing moves.
void nextRow(QTableWidget* grid)
{
    const int row = grid->currentRow();
    if (row + 1 < grid->rowCount()) grid->setCurrentCell(row + 1, 1);
}

}  // namespace

// Enter in the mark column writes the mark and moves to the next row, so that "1 Enter 1 Enter"
// marks one department after the other; on the last row the cursor stays. A mark typed in the
// open cell (other than the one it opened with) is typed work: Escape asks before it goes.
class MarkDelegate : public QStyledItemDelegate {
public:
    explicit MarkDelegate(QTableWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    bool typed() const { return open_ && open_->text() != openedWith_; }
    // Writes (keep) or drops the open cell's mark and closes it.
    void finish(bool keep)
    {
        if (!open_) return;
        QWidget* editor = open_;
        // commitData copies the editor's text into the item, which raises cellChanged and so
        // markEdited; RevertModelCache closes the cell without writing.
        if (keep) emit commitData(editor);
        emit closeEditor(editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        open_ = qobject_cast<QLineEdit*>(editor);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) openedWith_ = line->text();
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* editor = qobject_cast<QWidget*>(obj);
        // The delegate filters its own editors, so this sees keys typed in the open cell before
        // the line edit does.
        if (editor && ev->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(ev)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                nextRow(grid_);
                return true;
            }
            // Escape with the opening text unchanged falls through to the base filter, which
            // closes the cell without writing. After the question, Stay leaves the cell open, and
            // the key is consumed whatever the answer.
            if (key == Qt::Key_Escape && typed()) {
                switch (controls::askTypedWork(controls::kMsgAskSave, grid_)) {
                case controls::TypedWorkChoice::Write:
                    finish(true);
                    break;
                case controls::TypedWorkChoice::Discard:
                    finish(false);
                    break;
                case controls::TypedWorkChoice::Stay:
                    break;
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    QTableWidget* grid_;
    // open_ is a QPointer, so it turns null once the editor is deleted and typed() then answers
    // false; both members are mutable because Qt calls createEditor and setEditorData as const.
    mutable QPointer<QLineEdit> open_;
    mutable QString openedWith_;
};


TBumonInOut::TBumonInOut(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), hm_(hm), st_(st)
{
    setObjectName(QStringLiteral("BumonInOut"));
    setWindowTitle(QStringLiteral("部門データの入力・出力"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("部門名"), QStringLiteral("マーク")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_, &QTableWidget::cellChanged, this, &TBumonInOut::markEdited);
    marks_ = new MarkDelegate(grid_);
    grid_->setItemDelegate(marks_);
    // TypedWork asks through these hooks; writing the open mark cannot fail here, so write always
    // answers true.
    typed_.differs = [this] { return marks_->typed(); };
    typed_.write = [this] {
        marks_->finish(true);
        return true;
    };
    typed_.discard = [this] { marks_->finish(false); };
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(new QLabel(QStringLiteral("選択は 1 を入れる"), this));
    layout->addWidget(new QLabel(QStringLiteral("入力・出力先のデータパス名"), this));
    auto* row = new QHBoxLayout;
    folder_ = new QLineEdit(this);
    row->addWidget(folder_, 1);
    auto* browse = new QPushButton(QStringLiteral("参照"), this);
    connect(browse, &QPushButton::clicked, this, &TBumonInOut::browse);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("入力または出力先のフォルダ名が\n"
                                                "Ｄドライブでフォルダ名が会計データ\\2005nen　である場合は\n"
                                                "D:\\会計データ\\2005nen\\\n"
                                                "のようにフルパス名で設定してください。"),
                                 this));
    auto* buttons = new QHBoxLayout;
    auto* exp = new QPushButton(QStringLiteral("エクスポート（出力）"), this);
    connect(exp, &QPushButton::clicked, this, &TBumonInOut::exportData);
    auto* imp = new QPushButton(QStringLiteral("インポート（入力）"), this);
    connect(imp, &QPushButton::clicked, this, &TBumonInOut::importData);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(exp);
    buttons->addWidget(imp);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void TBumonInOut::showEvent(QShowEvent* e)
{
    setWindowTitle(core::screenCaption(QStringLiteral("部門データの入力・出力"), st_.DataPathName));
    // fill runs on every showing, so reopening the dialog picks up the marks BUMON holds by then.
    // A database error on headM leaves the box as it was.
    fill();
    try {
        const QString path = hm_.scalar(QStringLiteral("SELECT PathName3 FROM headM LIMIT 1")).toString();
        if (!path.isEmpty()) folder_->setText(path);
    } catch (const db::DbError&) {
    }
    folder_->setFocus();
    QDialog::showEvent(e);
}

bool TBumonInOut::eventFilter(QObject* watched, QEvent* e)
{
    // Enter on a row not being edited moves on as well, and never reaches the dialog's buttons.
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            nextRow(grid_);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Department 0 goes with every transfer: marked when the clerk runs one, not on opening.
static void markZero(db::Database& aaa)
{
    try {
        markDepartmentZero(aaa);
    } catch (const db::DbError&) {
        // A locked year keeps its marks; department 0 is transferred only when marked there.
    }
}

void TBumonInOut::fill()
{
    // A year this program may not write (locked, its lock unreadable, a view-only login) keeps
    // the marks typed for an export in memory, for this run: the export only reads the year.
    holdMarks_ = aaa_.isReadOnly() || core::readLock(aaa_).locked;
    // filling_ keeps the items set below from being written back by markEdited.
    filling_ = true;
    // Department 0 never appears in the grid; marked() deals with it separately.
    const auto rows = aaa_.rows(QStringLiteral("SELECT code, Bumonmei, F15 FROM BUMON WHERE code>0 ORDER BY code"));
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* name = new QTableWidgetItem(rows[r][1].toString());
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        // The code rides on the name item as Qt::UserRole, and markEdited, marked and setMark find
        // rows by it. A NULL F15 shows as an empty cell.
        name->setData(Qt::UserRole, rows[r][0]);
        grid_->setItem(r, 0, name);
        auto* mark = new QTableWidgetItem(rows[r][2].isNull() ? QString() : rows[r][2].toString());
        mark->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(r, 1, mark);
    }
    filling_ = false;
}

void TBumonInOut::markEdited(int row, int column)
{
    if (filling_ || column != 1) return;
    if (holdMarks_) return;
    // Trimmed text that parses as an integer is stored as that number (" 2 " stores 2); empty or
    // other text ("x") stores NULL.
    const QString text = grid_->item(row, 1)->text().trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    try {
        aaa_.exec(QStringLiteral("UPDATE BUMON SET F15=? WHERE code=?"),
                  {ok ? QVariant(v) : QVariant(), grid_->item(row, 0)->data(Qt::UserRole)});
    } catch (const db::DbError& e) {
        // Locked by another program since the screen opened: the mark is held as on a locked year.
        if (core::readLock(aaa_).locked) {
            holdMarks_ = true;
            return;
        }
        // Any other failure is shown, and fill reloads the grid from BUMON, so the cell again
        // shows what the table holds.
        Prompt::error(e.message(), this);
        fill();
    }
}

std::vector<int> TBumonInOut::marked()
{
    // Written marks: department 0 is marked in BUMON first, its failure ignored, and then
    // markedDepartments reads the marks back.
    if (!holdMarks_) {
        markZero(aaa_);
        return markedDepartments(aaa_);
    }
    // The marks as shown, department 0 with them (it goes with every transfer).
    std::vector<int> codes{0};
    // Only a trimmed "1" counts. Marks on codes 3 and 5 give {0, 3, 5}, while a row where "2" was
    // typed is left out.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 1)->text().trimmed() == QLatin1String("1"))
            codes.push_back(grid_->item(r, 0)->data(Qt::UserRole).toInt());
    return codes;
}

void TBumonInOut::setMark(int code, bool marked)
{
    // Setting the text raises cellChanged, so markEdited writes it to BUMON unless the marks are
    // held.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0)->data(Qt::UserRole).toInt() == code)
            grid_->item(r, 1)->setText(marked ? QStringLiteral("1") : QString());
}

void TBumonInOut::browse()
{
    const QString dir = Prompt::chooseFolder(QStringLiteral("フォルダ参照"), folder_->text(), this);
    // A cancelled choice comes back empty and keeps the box as it was. A chosen folder gets a
    // trailing '/', so "D:/data" becomes "D:/data/".
    if (!dir.isEmpty()) folder_->setText(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
}

TransferContext TBumonInOut::context() const
{
    return {st_.ProgramDir, st_.WorkPath, st_.EditionCode, {}};
}

void TBumonInOut::exportData()
{
    const QString other = folder_->text().trimmed();
    // The checks run in this order: the question, then transferRefusal on the typed folder, then
    // creating a missing folder. Marks are gathered only after all three pass, because marked()
    // may write department 0's mark.
    if (Prompt::yesNoCancel(exportQuestion(other), this, ui::Icon::Warning) != ui::Answer::Yes) return;
    const QString refusal = transferRefusal(aaa_, other, true, context());
    if (!refusal.isEmpty()) {
        Prompt::show(refusal, this);
        return;
    }
    if (!QDir(other).exists() && Prompt::yesNoCancel(kAskCreateFolder, this) != ui::Answer::Yes) return;
    const std::vector<int> codes = marked();
    // On success accept() leads through done(), which saves the folder to headM; on failure
    // runStep has already shown the error and the dialog stays open.
    if (runStep(this, [&] { exportDepartments(aaa_, other, codes, context()); })) accept();
}

void TBumonInOut::importData()
{
    // The import rewrites this year's vouchers: a year the program knows is locked refuses it
    // before the question.
    if (st_.LockFlg == 1) {
        Prompt::show(core::lockRefusalFor(aaa_, QStringLiteral("denpyou1")), this);
        return;
    }
    if (Prompt::yesNoCancel(kAskImport, this, ui::Icon::Warning) != ui::Answer::Yes) return;
    const QString other = folder_->text().trimmed();
    const std::vector<int> codes = marked();
    // Only LockFlg is checked before the question. Whatever importDepartments throws as ToolError
    // or DbError is shown by runStep and keeps the dialog open.
    if (runStep(this, [&] { importDepartments(aaa_, other, codes, context()); })) accept();
}

void TBumonInOut::done(int r)
{
    // A Stay answer to the typed-work question keeps the dialog open and saves nothing.
    if (!typed_.settle()) return;
    try {
        const QString path = folder_->text().trimmed();
        // headM may have no row, so an UPDATE that touches zero rows is followed by an INSERT. A
        // failure here is shown, but the dialog still closes.
        if (hm_.exec(QStringLiteral("UPDATE headM SET PathName3=?"), {path}) == 0)
            hm_.exec(QStringLiteral("INSERT INTO headM (PathName3) VALUES (?)"), {path});
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
    QDialog::done(r);
}

}  // namespace pel::migration
