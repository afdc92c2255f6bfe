/*
 * Shows the fixed-asset schedule on the shared schedule screen, with its help topic, notes title
 * and notes file. openTable builds the koteimeisai table from the year's chart into the work
 * folder through writeScratchKeepingRun. It then opens the grid on that table with a row filter
 * and registers the year's koteimeisai table to receive the grid's writes. print posts pending
 * edits and passes the built table, the print options and the 基準36 check to setupKoteimeisaiPrint;
 * done closes the query.
 */
#include "statements/ui/Tkoteimeisai.h"

#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "engine/WorkJournalStep.h"
#include "core/print/ui/PrintOptions.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "statements/annex/Koteimeisai.h"
#include "statements/annex/KoteimeisaiPrint.h"
#include "statements/ui/AnnexScreen.h"

#include <QCheckBox>
#include <QPushButton>

namespace pel::statements {

Tkoteimeisai::Tkoteimeisai(QWidget* parent)
    : ScheduleScreen(parent, QStringLiteral("Tkoteimeisai"), QStringLiteral("固定資産明細表の脚注"),
                     [] { return koteimeisaiNotesFile(pel::core::DM()); })
{
    setObjectName(QStringLiteral("koteimeisai"));
    setWindowTitle(QStringLiteral("固定資産明細書"));
}

Tkoteimeisai::~Tkoteimeisai() = default;

void Tkoteimeisai::openTable()
{
    auto& dm = pel::core::DM();
    // Opening writes nothing to the year: the figures are brought up to date on a copy in the
    // work folder (the stored remarks carried over); the clerk's write stores it (storeOnWrite).
    pel::engine::writeScratchKeepingRun(dm, [&] { table_ = &BuildFixedAssets(dm.AAA(), dm.WWW(), true); });
    // The filter drops every accumulated-depreciation line (科目名 containing 累計額). It keeps a row
    // when FlgA is 2 or any of the five amounts is nonzero, so a row with FlgA 1 and all amounts 0
    // is hidden.
    Query1 = openAnnexGrid(LibXGrid1, *table_, QStringLiteral("koteimeisai"), QStringLiteral("code"),
                           QStringLiteral("kamoku not like '%累計額%' and (FlgA=2 or kisyukin<>0 or Lkin<>0 or "
                                          "Rkin<>0 or zankin<>0 or ruikei<>0)"),
                           {{"code", "コード", 6, true, false},
                            {"kamoku", "科目名", 24, true, false},
                            {"kisyukin", "期首金額", 14, true, true},
                            {"Lkin", "借方金額", 14, true, true},
                            {"Rkin", "貸方金額", 14, true, true},
                            {"zankin", "期末残高", 14, true, true},
                            {"ruikei", "減価償却累計額", 14, true, true},
                            {"saikin", "差引残高", 14, true, true},
                            {"tekiyou", "摘要名", 30, false, false}},
                           QStringLiteral("#,0;△#,#;#,0"), locked_);
    // Must follow openAnnexGrid, since it hooks the query that call returns.
    storeOnWrite(Query1, koteimeisaiTable());
}

void Tkoteimeisai::print()
{
    // table_ is still null until openTable has run, and then the print does nothing.
    if (!table_ || !LibXGrid1->postEdits()) return;
    showAnnexPrint(this, [this] {
        return setupKoteimeisaiPrint(pel::core::DM(), *table_, options->values(), CheckBox1->isChecked());
    });
}

void Tkoteimeisai::done(int r)
{
    if (Query1) Query1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
