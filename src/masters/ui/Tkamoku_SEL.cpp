/*
 * An account picker on kamoku, built on TPickerBase. The constructor adds a name-filter field with
 * a 解除 button and example labels, opens Table1 read-only, and shows the code and 科目名 columns.
 * Enter in the field applies a 科目名 filter and turns it on. 解除 turns filtering off and empties both
 * the field and the account typed-code buffer. Digits typed in the grid are handed to findNearest
 * as text.
 */
#include "masters/ui/Tkamoku_SEL.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pel::masters {

Tkamoku_SEL::Tkamoku_SEL(QWidget* parent) : Tkamoku_SEL(core::DM().AAA(), parent) {}

Tkamoku_SEL::Tkamoku_SEL(db::Database& aaa, QWidget* parent)
    : TPickerBase(aaa, QStringLiteral("kamoku"), QStringLiteral("科目選択"), parent) {
    auto* title = addNote(QStringLiteral("科目の選択"));
    title->setObjectName(QStringLiteral("Label1"));
    auto* box = new QGridLayout;
    box->addWidget(new QLabel(QStringLiteral("科目名での絞り込み"), this), 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    box->addWidget(Edit1, 0, 1);
    Button1 = new QPushButton(QStringLiteral("解除"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    box->addWidget(Button1, 0, 2);
    box->addWidget(new QLabel(QStringLiteral("例）　消耗品 　＋　Enter "), this), 1, 1);
    box->addWidget(new QLabel(QStringLiteral("科目コードジャンプ"), this), 2, 0);
    box->addWidget(new QLabel(QStringLiteral("例）　科目コード ＋ Enter "), this), 2, 1);
    header()->addLayout(box);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tkamoku_SEL::Edit1Enter);
    connect(Button1, &QPushButton::clicked, this, &Tkamoku_SEL::Button1Click);

    Table1.setReadOnly(true);
    Table1.open();
    DBGrid1->addColumn(QStringLiteral("code"), QStringLiteral("code"), 6);
    DBGrid1->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 40);
}

bool Tkamoku_SEL::rowAccepted() { return chart::SelectableAccount(Table1); }

chart::RowInk Tkamoku_SEL::rowInk(const controls::GridRow& r) {
    const chart::ChartRow a = gridChartRow(r);
    return chart::accountRowInk(chart::SelectableAccount(a), a.flgD);
}

bool Tkamoku_SEL::gridKey(QKeyEvent* e) {
    return typedKey(e, PickerKind::Account, [this](const QString& digits) {
        // The digits are passed as a string key, not converted to a number as the fund-line picker
        // does.
        Table1.findNearest({digits});
    });
}

void Tkamoku_SEL::Edit1Enter() {
    Table1.setFilter(nameFilter(QStringLiteral("科目名"), Edit1->text()));
    // The filter stays on until 解除 turns it off; a later Enter replaces the filter text.
    Table1.setFiltered(true);
    focusGrid();
}

void Tkamoku_SEL::Button1Click() {
    Table1.setFiltered(false);
    Edit1->clear();
    // The account buffer that the grid's typed keys collect is emptied too, so the next digit
    // starts a new code.
    typedCode(PickerKind::Account).clear();
    focusGrid();
}

void Tkamoku_SEL::showEvent(QShowEvent* e) {
    TPickerBase::showEvent(e);
    // Every show gives the grid the focus, whereas the fund-line picker focuses its jump field.
    focusGrid();
}

}  // namespace pel::masters
