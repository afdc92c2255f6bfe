/*
 * Implements the member dialog Theigou for a total department. HeigouModel holds copies of the
 * BUMON rows and lets only 集計対象 and 非表示 be edited, FlagDelegate limits those cells to one
 * character, and HeigouGrid moves down after Enter. The dialog loads the stored choice on its
 * first show, and on 実行 rebuilds the hierarchy on the edited rows and hands them to
 * saveTotalMembers. HeigouC tells BumonChk how it ended: 0 after a successful 実行, 1 after a
 * cancel.
 */
#include "core/deptsel/ui/U_Heigou.h"

#include "controls/TLibEdit.h"
#include "core/deptsel/BumonChk.h"
#include "core/dm/SharedState.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pel::core {

using deptsel::BumonRow;

namespace {

// An empty flag is shown as an empty string rather than 0, so NULL and a stored 0 look different
// in the grid.
QVariant shown(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant(QString());
}

// The flag a cell's text stands for: empty and 0 are 0, 1 is 1 (full-width digits too);
// nothing for any other text.
std::optional<int> flagOf(const QString& typed) {
    // For example, " １ " gives 1 and "" gives 0, while "2" gives nothing and setData then refuses
    // it.
    const QString t = text::TrimSpaces(typed);
    if (t.isEmpty() || t == QLatin1String("0") || t == QStringLiteral("０")) return 0;
    if (t == QLatin1String("1") || t == QStringLiteral("１")) return 1;
    return std::nullopt;
}

}  // namespace

// ---- model --------------------------------------------------------------------------------------

void HeigouModel::setRows(std::vector<BumonRow> rows) {
    // A full reset, because the whole vector is replaced and views must drop their old indexes.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void HeigouModel::changed() {
    // Nothing to signal on an empty table, where index(-1, …) would be invalid.
    if (rows_.empty()) return;
    // Signals every cell at once, since prepareMembers may change F11 on any row.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int HeigouModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int HeigouModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HeigouModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const BumonRow& r = rows_[size_t(index.row())];
    if (role == Qt::BackgroundRole) {
        // Only input departments with F11 = 1 get the member colour; the chosen total also has F11
        // = 1 but stays uncoloured.
        if (r.F11.value_or(0) == 1 && r.isInput()) return kMemberRowColor;
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColName ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case ColCode: return r.code;
    case ColName: return r.Bumonmei;
    case ColF1: return shown(r.F1);
    case ColF4: return shown(r.F4);
    case ColF12: return shown(r.F12);
    case ColF3: return shown(r.F3);
    default: return {};
    }
}

QVariant HeigouModel::headerData(int section, Qt::Orientation o, int role) const {
    // The vertical header and other roles fall back to the base class.
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case ColCode: return QStringLiteral("コード");
    case ColName: return QStringLiteral("部門名");
    case ColF1: return QStringLiteral("入力区分=1");
    case ColF4: return QStringLiteral("部門区分");
    case ColF12: return QStringLiteral("集計対象=1");
    case ColF3: return QStringLiteral("非表示=1");
    default: return {};
    }
}

Qt::ItemFlags HeigouModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Code, name, 入力区分 and 部門区分 stay read-only.
    if (index.column() == ColF12 || index.column() == ColF3) f |= Qt::ItemIsEditable;
    return f;
}

bool HeigouModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(rows_.size())) return false;
    if (index.column() != ColF12 && index.column() != ColF3) return false;
    const std::optional<int> v = flagOf(value.toString());
    // Text that is no flag is refused and leaves the row as it was.
    if (!v) return false;
    BumonRow& r = rows_[size_t(index.row())];
    if (index.column() == ColF3) {
        // Clearing stores 0, not nullopt; sameChoices counts both as 0.
        r.F3 = v;
    } else {
        r.F12 = v;
        // The mark follows the choice at once; 実行 computes the final members.
        r.F11 = *v == 1 ? std::optional<int>(1) : std::nullopt;
    }
    // The whole row is signalled because its background depends on F11.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

// ---- cell editor ------------------------------------------------------------------------------

QWidget* FlagDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("FlagEditor"));
    // One character, matching the validator: 0, 1, their full-width forms, or nothing.
    e->setMaxLength(1);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[01\\x{FF10}\\x{FF11}]?")), e));
    return e;
}

void FlagDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
}

void FlagDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // setData decides whether the typed text is accepted.
    if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text(), Qt::EditRole);
}

// ---- grid ---------------------------------------------------------------------------------------

void HeigouGrid::moveDown() {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !model()) return;
    const int row = cur.row() + 1;
    // The column is kept, and on the last row the cursor stays.
    if (row < model()->rowCount()) setCurrentIndex(model()->index(row, cur.column()));
}

void HeigouGrid::keyPressEvent(QKeyEvent* e) {
    // Enter outside an editor moves to the next row instead of the view's default handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
        moveDown();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void HeigouGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The base gets NoHint so it does no move of its own; only a submit (Enter in the editor)
    // moves down, and a revert stays on the row.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint == QAbstractItemDelegate::SubmitModelCache) moveDown();
}

// ---- dialog -------------------------------------------------------------------------------------

Theigou::Theigou(db::Database& aaa, db::Database& www, SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), www_(www), st_(st) {
    setObjectName(QStringLiteral("heigou"));
    const QString title = QStringLiteral("合計処理を取りたい会計の選択");
    setWindowTitle(title);

    Label1 = new QLabel(title, this);
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    Label1->setFont(big);

    model = new HeigouModel(this);
    FixDBGrid1 = new HeigouGrid(this);
    FixDBGrid1->setObjectName(QStringLiteral("FixDBGrid1"));
    FixDBGrid1->setModel(model);
    auto* flags = new FlagDelegate(FixDBGrid1);
    FixDBGrid1->setItemDelegateForColumn(HeigouModel::ColF12, flags);
    FixDBGrid1->setItemDelegateForColumn(HeigouModel::ColF3, flags);
    FixDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    FixDBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    FixDBGrid1->verticalHeader()->setDefaultSectionSize(22);
    FixDBGrid1->setColumnWidth(HeigouModel::ColCode, 50);
    FixDBGrid1->setColumnWidth(HeigouModel::ColName, 220);
    for (int c = HeigouModel::ColF1; c < HeigouModel::ColumnCount; ++c) FixDBGrid1->setColumnWidth(c, 78);
    // The code and name widths, four 78-wide columns and 50 more: 632 pixels.
    FixDBGrid1->setMinimumWidth(50 + 220 + 4 * 78 + 50);

    auto* nameLabel = new QLabel(QStringLiteral("合計の名称"), this);
    Edit1 = new controls::TLibEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditType(controls::TEditType::Strin);
    Edit1->setMinimumWidth(260);

    BtnJikkou = new QPushButton(QStringLiteral("実　　行"), this);
    BtnJikkou->setObjectName(QStringLiteral("BtnJikkou"));
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnJikkou, &QPushButton::clicked, this, [this] { BtnJikkouClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });

    auto note = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        l->setWordWrap(false);
        return l;
    };

    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    auto* body = new QHBoxLayout;
    body->addWidget(FixDBGrid1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(nameLabel);
    side->addWidget(Edit1);
    side->addSpacing(12);
    side->addWidget(note(QStringLiteral("【集計対象】　集計したい部門に「１」をいれます。")));
    side->addWidget(note(QStringLiteral("【非表示】　集計対象のうち、非表示にしたい部門は「１」を入れる。　")));
    side->addWidget(note(QStringLiteral("赤くマークされた部門が集計されます。")));
    side->addWidget(note(QStringLiteral("外す場合は１をとってエンターキーを押してください。")));
    side->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnJikkou);
    buttons->addWidget(BtnCancel);
    side->addLayout(buttons);
    auto* sidePanel = new QWidget(this);
    sidePanel->setLayout(side);
    sidePanel->setFixedWidth(400);
    body->addWidget(sidePanel);
    top->addLayout(body, 1);
    resize(1060, 520);

    // typed_ gets the name and both flag cells of every row as its view of what was typed, 実行 as
    // the way to write, and FormActivate as the way to discard.
    typed_.shows = [this] {
        QStringList shown{Edit1->text()};
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c : {int(HeigouModel::ColF12), int(HeigouModel::ColF3)})
                shown << model->data(model->index(r, c)).toString();
        return shown;
    };
    typed_.write = [this] { return BtnJikkouClick(); };
    typed_.discard = [this] { FormActivate(); };
    typed_.watchCells(FixDBGrid1, [this] { return BtnJikkouClick(); });
}

void Theigou::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loads only at the first show, so a later show does not wipe the user's edits.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void Theigou::FormActivate() {
    // The stored choice again, which also serves to undo edits after a refusal or a discard.
    TotalMembers choice = storedMembers(aaa_, st_);
    model->setRows(std::move(choice.rows));
    Edit1->setText(choice.name);
    if (model->rowCount() > 0) FixDBGrid1->setCurrentIndex(model->index(0, HeigouModel::ColName));
    BtnJikkou->setFocus();
    // Called after the rows and name are in place.
    typed_.loaded();
}

bool Theigou::BtnJikkouClick() {
    FixDBGrid1->setFocus();  // an open cell editor hands its value over first
    const QString name = Edit1->text();
    // A blank name is refused before anything is built or written.
    if (text::TrimSpaces(name).isEmpty()) {
        ui::Prompt::show(kEmptyNameMessage, this);
        Edit1->setFocus();
        return false;
    }
    // The hierarchy is built on a copy of the edited rows. For example, a row marked 集計対象 that
    // lies after the next total of the chosen total's level loses F11 and its colour.
    TotalMembers choice{model->rows(), name};
    prepareMembers(choice, st_);
    // The built rows go back into the model so the grid shows the final members.
    model->rows() = choice.rows;
    model->changed();
    const MembersSaved saved = saveTotalMembers(aaa_, www_, st_, choice);
    // The dialog stays open on the reloaded stored choice.
    if (!saved.refusal.isEmpty()) {
        ui::Prompt::show(saved.refusal, this);
        FormActivate();  // the change undone
        return false;
    }
    if (!saved.saved) {
        // On a database error the prepared rows stay in the grid and the dialog stays open.
        ui::Prompt::error(saved.errorText, this);
        return false;
    }
    // Set before accept so BumonChk sees a finished choice.
    HeigouC = 0;
    accept();
    return true;
}

void Theigou::BtnCancelClick() {
    // Goes through the reject override, as Escape and the close button do.
    reject();
}

void Theigou::reject() {
    // はい has run 実行, which wrote the choice and closed the dialog as chosen.
    if (!typed_.settle() || HeigouC == 0) return;
    // Makes BumonChk return false, so the command does not go on.
    HeigouC = 1;
    QDialog::reject();
}

}  // namespace pel::core
