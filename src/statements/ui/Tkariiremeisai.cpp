#include "statements/ui/Tkariiremeisai.h"

#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "engine/WorkJournalStep.h"
#include "core/print/ui/PrintOptions.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "statements/annex/Kariiremeisai.h"
#include "statements/annex/KariiremeisaiPrint.h"
#include "statements/ui/AnnexScreen.h"

#include <QCheckBox>
#include <QPushButton>

namespace pel::statements {

Tkariiremeisai::Tkariiremeisai(QWidget* parent)
    : ScheduleScreen(parent, QStringLiteral("Tkariiremeisai"), QStringLiteral("借入金明細表の脚注"),
                     [] { return kariiremeisaiNotesFile(pel::core::DM()); })
{
    setObjectName(QStringLiteral("kariiremeisai"));
    setWindowTitle(QStringLiteral("借入金明細書"));
}

Tkariiremeisai::~Tkariiremeisai() = default;

void Tkariiremeisai::openTable()
{
    auto& dm = pel::core::DM();
    // Opening writes nothing to the year: the figures are brought up to date on a copy in the
    // work folder (the stored remarks carried over); the clerk's write stores it (storeOnWrite).
    pel::engine::writeScratchKeepingRun(dm, [&] { table_ = &BuildBorrowings(dm.AAA(), dm.WWW(), true, dm.period()); });
    // The codes, name and amounts come from the rebuild (the codes are the row's key); only the
    // rate, term and remark are typed.
    Table1 = openAnnexGrid(LibXGrid1, *table_, QStringLiteral("kariiremeisai"), QStringLiteral("kamoku_CD;hojo_CD"), {},
                           {{"kamoku_CD", "科目コード", 6, true, false},
                            {"hojo_CD", "補助コード", 6, true, false},
                            {"kamoku", "科目名", 24, true, false},
                            {"kisyukin", "期首残高", 14, true, true},
                            {"Rkin", "当期増加額", 14, true, true},
                            {"Lkin", "当期減少額", 14, true, true},
                            {"Lkin2", "短期振替", 14, true, true},
                            {"zankin", "期末残高", 14, true, true},
                            {"tekiyou1", "利率", 10, false, false},
                            {"tekiyou2", "返済期限", 14, false, false},
                            {"tekiyou3", "摘要名", 30, false, false}},
                           QStringLiteral("#,0;△#,0;#,0"), locked_);
    storeOnWrite(Table1, kariiremeisaiTable());
}

void Tkariiremeisai::print()
{
    if (!table_ || !LibXGrid1->postEdits()) return;
    showAnnexPrint(this, [this] {
        return setupKariiremeisaiPrint(pel::core::DM(), *table_, options->values(), CheckBox1->isChecked());
    });
}

void Tkariiremeisai::done(int r)
{
    if (Table1) Table1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
