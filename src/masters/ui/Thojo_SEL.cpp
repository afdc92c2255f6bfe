#include "masters/ui/Thojo_SEL.h"

#include "core/dm/DM.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"

namespace pel::masters {

Thojo_SEL::Thojo_SEL(QWidget* parent) : Thojo_SEL(core::DM().WWW(), parent) {}

Thojo_SEL::Thojo_SEL(db::Database& www, QWidget* parent)
    : TPickerBase(www, QStringLiteral("hojokamoku"), QStringLiteral("補助科目選択"), parent) {
    // The note's wording is the one users know.
    addNote(QStringLiteral("エンターキーまたはダブルクリックで選択選択"));
    Table1.open();
    DBGrid1->addColumn(QStringLiteral("hojo_CD"), QStringLiteral("コード"), 5);
    DBGrid1->addColumn(QStringLiteral("補助科目名"), QStringLiteral("補助科目名"), 20);
}

void Thojo_SEL::showEvent(QShowEvent* e) {
    TPickerBase::showEvent(e);
    focusGrid();
}

Thojo_SEL2::Thojo_SEL2(QWidget* parent) : Thojo_SEL2(core::DM().WWW(), parent) {}

Thojo_SEL2::Thojo_SEL2(db::Database& www, QWidget* parent)
    : TPickerBase(www, QStringLiteral("hojokamoku"), QStringLiteral("補助科目選択"), parent), Table3(www), www_(www) {
    addNote(QStringLiteral("エンターキーまたはダブルクリックすると選択できます。"));
    // The account's name, looked up in the work kamoku for every row shown.
    db::FieldDef name;
    name.name = QStringLiteral("科目名");
    name.type = db::FieldType::VarChar;
    name.size = 40;
    Table1.addCalculatedField(name);
    Table1.onCalcFields = [this](db::Dataset& ds) {
        ds.field(QStringLiteral("科目名")).setValue(
            chart::ChartReader::workCopy(www_).accountName(ds.field(QStringLiteral("kamoku_CD")).asString()));
    };
    Table1.open();
    Table3.setTableName(QStringLiteral("kamoku"));
    Table3.setReadOnly(true);
    Table3.open();
    connect(&Table1, &db::Dataset::afterScroll, this, &Thojo_SEL2::followAccount);
    followAccount();
    DBGrid1->addColumn(QStringLiteral("kamoku_CD"), QStringLiteral("科目code"), 6);
    DBGrid1->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 30);
    DBGrid1->addColumn(QStringLiteral("hojo_CD"), QStringLiteral("補助code"), 5);
    DBGrid1->addColumn(QStringLiteral("補助科目名"), QStringLiteral("補助科目名"), 20);
}

void Thojo_SEL2::followAccount() {
    if (!Table1.isActive() || !Table3.isActive()) return;
    // An account without a row in the work kamoku leaves Table3 on a row that is not its own;
    // a filter on the key keeps Table3 empty then, so the caller reads empty fields.
    const QString code = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("kamoku_CD")).asString();
    Table3.setRange({code}, {code});
}

bool Thojo_SEL2::gridKey(QKeyEvent* e) {
    return typedKey(e, PickerKind::SubAccount, [this](const QString& digits) {
        Table1.findNearest({digits});
    });
}

void Thojo_SEL2::showEvent(QShowEvent* e) {
    TPickerBase::showEvent(e);
    followAccount();
    focusGrid();
}

void Thojo_SEL2::done(int r) {
    followAccount();
    TPickerBase::done(r);
}

}  // namespace pel::masters
