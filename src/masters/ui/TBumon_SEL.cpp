/*
 * Builds the department picker on TPickerBase: the constructor adds a calculated 部門名 field and the
 * grid columns, and the overrides decide which rows may be chosen, how each row is drawn and which
 * keys act.
 */
#include "masters/ui/TBumon_SEL.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QKeyEvent>

namespace pel::masters {

namespace {
// E.g. code 0 is choosable whatever F1 holds; code 3 with F1 blank (read as 0) is refused.
bool inputOrAuto(int code, int F1) { return code == 0 || F1 == 1; }
}  // namespace

// Delegates to the other constructor with the data module's AAA database.
TBumon_SEL::TBumon_SEL(QWidget* parent) : TBumon_SEL(core::DM().AAA(), parent) {}

TBumon_SEL::TBumon_SEL(db::Database& aaa, QWidget* parent)
    : TPickerBase(aaa, QStringLiteral("BUMON"), QStringLiteral("部門選択"), parent) {
    addNote(QStringLiteral("選択してエンターキーを押すか、ダブルクリックをしてください。"));
    db::FieldDef name;
    name.name = QStringLiteral("部門名");
    name.type = db::FieldType::VarChar;
    name.size = 40;
    Table1.addCalculatedField(name);
    // Computed for each row: code 0 shows 自動按分, any other code its Bumonmei.
    Table1.onCalcFields = [](db::Dataset& ds) {
        const int code = ds.field(QStringLiteral("code")).asInteger();
        ds.field(QStringLiteral("部門名"))
            .setValue(code == 0 ? QStringLiteral("自動按分") : ds.field(QStringLiteral("Bumonmei")).asString());
    };
    Table1.setFilter(QStringLiteral("code>0"));
    // Read-only: the picker only selects, never edits.
    Table1.setReadOnly(true);
    Table1.open();
    DBGrid1->addColumn(QStringLiteral("code"), QStringLiteral("code"), 5);
    DBGrid1->addColumn(QStringLiteral("部門名"), QStringLiteral("部門名"), 30);
    DBGrid1->addColumn(QStringLiteral("F1"), QStringLiteral("入力区分"), 6);
}

bool TBumon_SEL::rowAccepted() {
    return inputOrAuto(Table1.field(QStringLiteral("code")).asInteger(), Table1.field(QStringLiteral("F1")).asInteger());
}

chart::RowInk TBumon_SEL::rowInk(const controls::GridRow& r) {
    return inputOrAuto(r.asInteger(QStringLiteral("code")), r.asInteger(QStringLiteral("F1")))
               ? chart::RowInk::Normal
               : chart::RowInk::Refused;
}

void TBumon_SEL::refused() { ui::Prompt::show(kNotInputMessage, this); }

bool TBumon_SEL::gridKey(QKeyEvent* e) {
    PickerKey key;
    if (!pickerKeyOf(e, &key)) return false;
    if (key == PickerKey::Enter) choose();
    // Keys pickerKeyOf does not recognise return false and reach the grid's own handling.
    return true;  // other typed keys do nothing
}

void TBumon_SEL::showEvent(QShowEvent* e) {
    TPickerBase::showEvent(e);
    // The grid takes focus after showing, so Enter acts on the list at once.
    focusGrid();
}

}  // namespace pel::masters
