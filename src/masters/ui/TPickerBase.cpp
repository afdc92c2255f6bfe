/*
 * Builds the dialog every picker shares: notes above a read-only, row-select grid bound to Table1.
 * Keys reach the picker through an event filter on the grid. Enter and double-clicks both go
 * through choose(), which closes the picker and sets accepted_ only when there is a row and
 * rowAccepted() agrees; otherwise refused() runs and the picker stays open. Pickers with a
 * typed-code buffer call typedKey() from their gridKey override; it classifies the key with
 * pickerKeyOf and acts on the step that typedKeyStep returns.
 */
#include "masters/ui/TPickerBase.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace pel::masters {

bool pickerKeyOf(const QKeyEvent* e, PickerKey* key) {
    // Enter is tested before any modifier check, so Ctrl+Enter or Shift+Enter still count as
    // Enter.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        *key = PickerKey::Enter;
        return true;
    }
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
    // Keypad and Shift are masked off, so keypad digits and shifted characters still count as
    // typed; Ctrl, Alt or Meta make the key one the grid keeps.
    const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString t = e->text();
    if (t.isEmpty() || mods != Qt::NoModifier) return false;
    // Only a single character from '0' to '9' is a Digit; a letter, for example, is Other.
    if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')) {
        *key = PickerKey::Digit;
        return true;
    }
    *key = PickerKey::Other;
    return true;
}

chart::ChartRow gridChartRow(const controls::GridRow& r) {
    return chart::selectionRow([&r](const QString& name) { return r.value(name); });
}

TPickerBase::TPickerBase(db::Database& db, const QString& table, const QString& caption, QWidget* parent)
    : QDialog(parent), Table1(db) {
    setWindowTitle(caption);
    Table1.setTableName(table);
    auto* layout = new QVBoxLayout(this);
    header_ = new QVBoxLayout;
    layout->addLayout(header_);
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    DBGrid1->setRowSelect(true);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setDataset(&Table1);
    DBGrid1->OnGetCellParams = [this](const controls::GridRow& r, const controls::GridColumn&,
                                      controls::CellParams& p) {
        // An invalid colour from inkColor leaves the grid's own foreground.
        if (const QColor c = chart::inkColor(rowInk(r)); c.isValid()) p.foreground = c;
    };
    // The filter lets gridKey take Enter before the grid's own key handling sees it.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose();
    });
    layout->addWidget(DBGrid1, 1);
    resize(520, 560);
}

TPickerBase::~TPickerBase() {
    // The grid goes with the dialog's children, after Table1; unbind it first.
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

QLabel* TPickerBase::addNote(const QString& text) {
    auto* l = new QLabel(text, this);
    header_->addWidget(l);
    return l;
}

void TPickerBase::choose() {
    // On a closed or empty table nothing happens: the picker stays open and accepted_ keeps its
    // value.
    if (!Table1.isActive() || Table1.isEmpty()) return;
    if (!rowAccepted()) {
        refused();
        return;
    }
    // Set before accept(), so accepted() is already true when exec() returns.
    accepted_ = true;
    accept();
}

void TPickerBase::moveDown() {
    if (Table1.isActive() && !Table1.isEmpty()) Table1.next();
}

void TPickerBase::focusGrid() { DBGrid1->setFocus(Qt::OtherFocusReason); }

bool TPickerBase::typedKey(QKeyEvent* e, PickerKind kind, const std::function<void(const QString&)>& jump) {
    PickerKey key;
    if (!pickerKeyOf(e, &key)) return false;
    QString& buffer = typedCode(kind);
    // accepts can only be true for Enter, and only when choose() would close on the current row.
    const bool accepts = key == PickerKey::Enter && Table1.isActive() && !Table1.isEmpty() && rowAccepted();
    switch (typedKeyStep(key, buffer, accepts)) {
    case KeyStep::AddDigit:
        buffer += e->text();
        break;
    case KeyStep::Jump: {
        // The buffer is copied and cleared before jump runs, so the next digit starts a new code.
        const QString digits = buffer;
        buffer.clear();
        jump(digits);
        break;
    }
    case KeyStep::Close:
        choose();
        break;
    case KeyStep::MoveDown:
        moveDown();
        break;
    case KeyStep::None:
        break;
    }
    // Every key pickerKeyOf classifies is consumed, even on None, so the grid never acts on it.
    return true;
}

bool TPickerBase::gridKey(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        choose();
        return true;
    }
    return false;
}

void TPickerBase::showEvent(QShowEvent* e) {
    // Reset on every show because the picker is reused; a choice made in an earlier exec() must
    // not carry over.
    accepted_ = false;
    if (!Table1.isActive()) Table1.open();
    QDialog::showEvent(e);
}

bool TPickerBase::eventFilter(QObject* watched, QEvent* e) {
    if (watched == DBGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (gridKey(k)) return true;
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace pel::masters
