/*
 * Lets the clerk choose, type, insert, delete and search the descriptions stored for the pair
 * CurLcode and CurRcode, kept per department only when descriptionsPerDepartment says so. The
 * one-column list has two modes. One is the pair's dictionary with a blank last row; the other is
 * a search result, whose rows are written back as each is posted. rows_ holds the rows as loaded,
 * and typedRow compares the cells against it; that is how the typed-work guard finds typing to
 * store or drop before insert, delete, search or cancel. A choice goes through chooseDescription
 * and leaves its text in TekiyouChoice before the dialog accepts.
 */
#include "journal/ui/Ttekiyou.h"

#include "controls/FocusNav.h"
#include "core/dm/SharedState.h"
#include "platform/db/Database.h"
#include "platform/ui/Tell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pel::journal {

namespace {

// The description column: the picker's text field holds 40 characters.
class TextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        // Only a line-edit editor gets the limit, so no cell is typed past 40 characters.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(40);
        return w;
    }
};

// Enter in the list, also while a cell is being typed: the typed text is written into the cell
// first, then the dialog acts on the row. Text typed while no cell is open (keys or the input
// method) first asks onType where it may go.
class EnterTable : public QTableWidget {
public:
    EnterTable(QWidget* parent, std::function<void()> onEnter, std::function<bool()> onType)
        : QTableWidget(0, 1, parent), onEnter_(std::move(onEnter)), onType_(std::move(onType)) {}

protected:
    // Enter that the cell editor passes on (a line edit ignores it): the text goes into the cell,
    // the editor closes, then the row is acted on.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
            // Typing means a printable key without Ctrl or Alt while no cell is open. Arrows have
            // no text, and Ctrl combinations are excluded, so both go straight to the table.
            const bool typing = state() != EditingState && !e->text().isEmpty() && e->text().at(0).isPrint() &&
                                !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            // When onType_ refuses, the key is swallowed and no editor opens.
            if (typing && !onType_()) return;
            QTableWidget::keyPressEvent(e);
            return;
        }
        QWidget* editor = QApplication::focusWidget();
        // The editor is closed only when it is the focus widget inside this table. The typed text
        // is then committed before onEnter_ reads the cell.
        if (state() == EditingState && editor && isAncestorOf(editor)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        // This is also reached with no editor open: Enter on a row acts on the row as shown.
        onEnter_();
    }
    // Enter taken by the editor itself closes it with this hint.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // SubmitModelCache is the hint Qt's delegate gives for the editor's own Enter. Tab gives
        // another hint and closing by losing focus gives NoHint, so neither acts on the row.
        const bool enter = hint == QAbstractItemDelegate::SubmitModelCache;
        // The data is committed before the base class closes the editor, so the cell holds the
        // text by the time onEnter_ runs.
        if (enter) commitData(editor);
        QTableWidget::closeEditor(editor, hint);
        if (enter) onEnter_();
    }

    void inputMethodEvent(QInputMethodEvent* e) override
    {
        // Both a committed and an in-progress composition count, so the first input-method
        // keystroke is checked before any editor opens.
        const bool typing = state() != EditingState && (!e->commitString().isEmpty() || !e->preeditString().isEmpty());
        if (typing && !onType_()) {
            // Accepting the refused event keeps it from reaching the table.
            e->accept();
            return;
        }
        QTableWidget::inputMethodEvent(e);
    }

private:
    std::function<void()> onEnter_;
    std::function<bool()> onType_;
};

}  // namespace

Ttekiyou::Ttekiyou(db::Database& www, db::Database& hm, core::SharedState& state, QWidget* parent)
    : QDialog(parent), www_(www), hm_(hm), state_(state)
{
    setObjectName(QStringLiteral("tekiyou"));
    setWindowTitle(QStringLiteral("摘要の選択"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("摘要の選択はエンターキーを押してください。"), this));
    for (const char* line : {"○　新しい摘要名の登録は空白欄までカーソルを移動するか、[挿入]を", "　　押して挿入してください。",
                             "○　水道代／６月分と登録すると、[／] までが記憶されます。",
                             "○　摘要名は半角３０文字（全角15文字）以内です。"})
        layout->addWidget(new QLabel(QString::fromUtf8(line), this));

    auto* bar = new QHBoxLayout;
    delete_ = new QPushButton(QStringLiteral("不要な摘要名の削除"), this);
    insert_ = new QPushButton(QStringLiteral("挿　　入"), this);
    for (QPushButton* b : {delete_, insert_}) bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("検索"), this));
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Enterを押す"));
    search_->installEventFilter(this);
    bar->addWidget(search_);
    layout->addLayout(bar);
    connect(delete_, &QPushButton::clicked, this, &Ttekiyou::BtnDeleteClick);
    connect(insert_, &QPushButton::clicked, this, &Ttekiyou::BtnInsertClick);
    connect(search_, &QLineEdit::returnPressed, this, &Ttekiyou::SearchEnter);

    list_ = new EnterTable(this, [this] { ListEnter(); }, [this] { return typingStarts(); });
    list_->setHorizontalHeaderLabels({QStringLiteral("摘要名")});
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    list_->setItemDelegate(new TextDelegate(list_));
    list_->setAttribute(Qt::WA_InputMethodEnabled);
    list_->installEventFilter(this);
    connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // A search row is written back as soon as it is posted.
        if (!filling_ && searching_) writeBack(item->row());
    });
    layout->addWidget(list_, 1);
    typed_.watchCells(list_, [this] { return storeTyped(); }, [this] { reload(); });
    // There is work to settle whenever some row differs from what was loaded. typedRow answers -1
    // during a search, since those rows are written as they are posted.
    typed_.differs = [this] { return typedRow() >= 0; };
    typed_.write = [this] { return storeTyped(); };
    typed_.discard = [this] {
        // On a discard, a search result stays as shown; the dictionary list is read again, which
        // undoes the typing.
        if (!searching_) reload();
    };
    resize(460, 520);
}

std::optional<int> Ttekiyou::department() const
{
    // With nullopt, reading does not narrow to a department. Writes still pass bumon() either way.
    if (!descriptionsPerDepartment(hm_)) return std::nullopt;
    return bumon();
}

int Ttekiyou::bumon() const
{
    return state_.CurBumonCode.toInt();
}

void Ttekiyou::fill(const std::vector<TekiyouRow>& rows, bool searching)
{
    filling_ = true;
    rows_ = rows;
    searching_ = searching;
    // The list of the pair ends with a blank row for a new description; a search result does not.
    const int n = int(rows.size()) + (searching ? 0 : 1);
    list_->setRowCount(n);
    for (int i = 0; i < n; ++i)
        list_->setItem(i, 0, new QTableWidgetItem(i < int(rows.size()) ? rows[i].text : QString()));
    // An empty search result gets no current cell.
    if (n > 0) list_->setCurrentCell(0, 0);
    filling_ = false;
}

void Ttekiyou::reload()
{
    fill(dictionaryList(www_, state_.CurLcode, state_.CurRcode, department()), false);
}

void Ttekiyou::FormShow()
{
    search_->clear();
    reload();
    list_->setFocus();
}

void Ttekiyou::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

QString Ttekiyou::rowText(int row) const
{
    // A negative row or a row with no item gives an empty string.
    const QTableWidgetItem* item = row < 0 ? nullptr : list_->item(row, 0);
    return item ? item->text() : QString();
}

void Ttekiyou::writeBack(int row)
{
    // Only indexes inside rows_ have a loaded row to write.
    if (row < 0 || row >= int(rows_.size())) return;
    TekiyouRow r = rows_[row];
    r.text = rowText(row);
    // On success the written text becomes the choice. A refusal shows its message and leaves rows_
    // as loaded.
    if (const ui::Outcome o = writeBackSearchRow(www_, r, bumon()))
        state_.TekiyouChoice = r.text;
    else
        ui::tell(o.message, this);
}

int Ttekiyou::typedRow() const
{
    // Answers -1 during a search and while fill is running.
    if (searching_ || filling_) return -1;
    for (int row = 0; row < list_->rowCount(); ++row) {
        const QString shown = rowText(row);
        // A loaded row counts when its text changed. The blank row past rows_ counts as soon as
        // anything is typed in it. Only the first such row is returned.
        if (row < int(rows_.size()) ? shown != rows_[size_t(row)].text : !shown.isEmpty()) return row;
    }
    return -1;
}

bool Ttekiyou::storeTyped()
{
    const int row = typedRow();
    if (row < 0) return true;
    // The blank row is not in rows_, so it passes no RenNo.
    const std::optional<int> renNo = row < int(rows_.size()) ? std::optional<int>(rows_[size_t(row)].RenNo) : std::nullopt;
    if (const ui::Outcome o = chooseDescription(www_, state_.CurLcode, state_.CurRcode, renNo, rowText(row), bumon()); !o) {
        ui::tell(o.message, this);
        return false;
    }
    // Reloaded so rows_ matches what was stored and typedRow then finds nothing left.
    reload();
    return true;
}

bool Ttekiyou::typingStarts()
{
    // A search result has no blank row to add to; its rows are edited by choice only.
    if (searching_) {
        // In a search, a cell can be edited only by double-click or the edit key. Plain typing
        // only beeps.
        controls::beep();
        return false;
    }
    // In the dictionary list the last row is the blank one. Typing jumps there from any row, so a
    // keystroke never overwrites an existing description.
    const int blank = list_->rowCount() - 1;
    if (blank >= 0 && list_->currentRow() != blank) list_->setCurrentCell(blank, 0);
    return blank >= 0;
}

void Ttekiyou::ListEnter()
{
    const int row = list_->currentRow();
    // In a search the row is written back first, whether or not it changed.
    if (searching_) writeBack(row);
    std::optional<int> renNo =
        row >= 0 && row < int(rows_.size()) ? std::optional<int>(rows_[row].RenNo) : std::nullopt;
    const QString typed = rowText(row);
    // Typed on the blank row, a description the pair has already is that one, chosen again.
    if (!renNo && !typed.isEmpty())
        for (const TekiyouRow& r : rows_)
            if (r.text == typed) {
                renNo = r.RenNo;
                break;
            }
    if (const ui::Outcome o = chooseDescription(www_, state_.CurLcode, state_.CurRcode, renNo, typed, bumon()); !o) {
        ui::tell(o.message, this);
        return;
    }
    // An earlier writeBack may already have set the choice. Only an empty choice takes the typed
    // text.
    if (state_.TekiyouChoice.isEmpty()) state_.TekiyouChoice = typed;
    accept();
}

void Ttekiyou::BtnInsertClick()
{
    // Any unstored typing is stored or dropped before the list is read again.
    if (!typed_.settle()) return;
    if (const ui::Outcome o = insertDescription(www_, state_.CurLcode, state_.CurRcode, bumon()); !o) {
        ui::tell(o.message, this);
        return;
    }
    reload();
    // Cleared so the next ListEnter takes the text typed into the new row.
    state_.TekiyouChoice.clear();
    // The new row is the pair's first: typing goes into it.
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].RenNo == 1) list_->setCurrentCell(i, 0);
    list_->setFocus();
    list_->editItem(list_->currentItem());
}

void Ttekiyou::BtnDeleteClick()
{
    if (!typed_.settle()) return;
    const int row = list_->currentRow();
    // The blank row, or no current row, deletes nothing.
    if (row < 0 || row >= int(rows_.size())) return;
    deleteDescription(www_, rows_[row].code1, rows_[row].code2, rows_[row].RenNo);
    reload();
    // reload goes back to the dictionary list, even from a search. The cursor keeps its index,
    // clamped to the last row, which is the blank one.
    list_->setCurrentCell(std::min(row, list_->rowCount() - 1), 0);
    list_->setFocus();
}

void Ttekiyou::SearchEnter()
{
    if (!typed_.settle()) return;
    // The search result replaces the list, with no blank row, until something calls reload.
    fill(searchDescriptions(www_, state_.CurLcode, state_.CurRcode, search_->text(), department()), true);
    list_->setFocus();
}

void Ttekiyou::reject()
{
    // If the settle does not go through, the dialog stays open. Otherwise the choice is cleared,
    // so the caller gets no description.
    if (!typed_.settle()) return;
    state_.TekiyouChoice.clear();
    QDialog::reject();
}

bool Ttekiyou::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Up on the first row, or with no row current, moves to the search box. Down in the search
        // box comes back to the list.
        if (watched == list_ && k->key() == Qt::Key_Up && list_->currentRow() <= 0) {
            search_->setFocus();
            return true;
        }
        if (watched == search_ && k->key() == Qt::Key_Down) {
            list_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace pel::journal
