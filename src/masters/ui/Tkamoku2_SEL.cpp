/*
 * A fund-line picker on kamoku2, built on TPickerBase. The constructor adds two notes, a 連番ジャンプ
 * field and three grid columns, then opens Table1 read-only. Enter in the field and digits typed
 * in the grid both go through jumpTo. jumpTo parses the trimmed text as an integer and moves
 * Table1 to the nearest row; text that does not parse leaves the position unchanged. Each show
 * copies the current SNo into the field, selects it and gives it the focus.
 */
#include "masters/ui/Tkamoku2_SEL.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace pel::masters {

Tkamoku2_SEL::Tkamoku2_SEL(QWidget* parent) : Tkamoku2_SEL(core::DM().AAA(), parent) {}

Tkamoku2_SEL::Tkamoku2_SEL(db::Database& aaa, QWidget* parent)
    : TPickerBase(aaa, QStringLiteral("kamoku2"), QStringLiteral("科目選択"), parent) {
    addNote(QStringLiteral("資金科目は、連番順になっています。"));
    addNote(QStringLiteral("資金科目の選択はエンターキーまたはダブルクリックを押してください。"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("連番ジャンプ"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    row->addWidget(Edit1);
    row->addStretch(1);
    header()->addLayout(row);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tkamoku2_SEL::Edit1Enter);

    Table1.setReadOnly(true);
    Table1.open();
    DBGrid1->addColumn(QStringLiteral("SNo"), QStringLiteral("科目連番"), 6);
    DBGrid1->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 40);
    DBGrid1->addColumn(QStringLiteral("code"), QStringLiteral("科目コード"), 6);
}

// Reads the current Table1 row, while rowInk reads the drawn grid row.
bool Tkamoku2_SEL::rowAccepted() { return chart::SelectableFundLine(Table1); }

chart::RowInk Tkamoku2_SEL::rowInk(const controls::GridRow& r) {
    const chart::ChartRow line = gridChartRow(r);
    // Uses the same SelectableFundLine test as rowAccepted, so the colour matches whether the row
    // can close the picker.
    return chart::accountRowInk(chart::SelectableFundLine(line), line.flgD);
}

void Tkamoku2_SEL::jumpTo(const QString& digits) {
    bool ok = false;
    // For example, " 120 " gives 120, while "12a" or an empty text sets ok to false.
    const qlonglong n = digits.trimmed().toLongLong(&ok);
    // The parsed number is passed as a one-value key.
    if (ok) Table1.findNearest({n});
}

bool Tkamoku2_SEL::gridKey(QKeyEvent* e) {
    return typedKey(e, PickerKind::FundLine, [this](const QString& digits) { jumpTo(digits); });
}

void Tkamoku2_SEL::Edit1Enter() {
    jumpTo(Edit1->text());
    focusGrid();
}

void Tkamoku2_SEL::showEvent(QShowEvent* e) {
    TPickerBase::showEvent(e);
    // An empty table leaves the field blank instead of reading SNo with no current row.
    Edit1->setText(Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("SNo")).asString());
    Edit1->selectAll();
    Edit1->setFocus(Qt::OtherFocusReason);
}

}  // namespace pel::masters
