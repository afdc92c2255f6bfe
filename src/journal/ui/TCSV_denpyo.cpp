/*
 * Reads a customer's CSV file into vouchers of a department picked from a combo box, whose row
 * index serves as the department code. Construction seeds the shared state with department 1 when
 * no current department is set. execute refuses a locked year and any non-input department, then
 * holds the year for itself. It then records the chosen department in the shared state, asks for
 * the file and imports it under runTool, accepting on success and rejecting when the file choice
 * is cancelled.
 */
#include "journal/ui/TCSV_denpyo.h"

#include "core/deptsel/BumonChk.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "core/startup/Today.h"
#include "core/startup/ui/EditScreenLock.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "journal/tools/VoucherTools.h"
#include "journal/ui/ToolRun.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::journal {

using ui::Prompt;

TCSV_denpyo::TCSV_denpyo(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), st_(st)
{
    // The settings database is accepted only for a signature matching the other tool dialogs.
    Q_UNUSED(hm);
    setObjectName(QStringLiteral("CSV_denpyo"));
    setWindowTitle(QStringLiteral("CSV伝票入力"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close);
    layout->addWidget(new QLabel(QStringLiteral("会計部門の選択"), this));
    list_ = new QComboBox(this);
    // The list position is the department code.
    for (const core::Department& d : core::DepartmentReader(aaa).all())
        list_->addItem(d.name);
    layout->addWidget(list_);
    layout->addWidget(new QLabel(QStringLiteral("注意\n"
                                                "　CSVファイルの”読込列”が空白のデータのみを読み込みます。\n"
                                                "　二度読みするとデータが重複しますので、注意してください。\n"
                                                "　読込が終わったら元データの”読込列”を１に変えてください。"),
                                 this));
    auto* run = new QPushButton(QStringLiteral("実　　行"), this);
    connect(run, &QPushButton::clicked, this, &TCSV_denpyo::execute);
    layout->addWidget(run);

    if (st_.CurBumonCode.isEmpty()) {
        // With no current department, row 1 is selected, and its name with spaces removed and code
        // "1" are written to the shared state. This is the only write the constructor makes.
        list_->setCurrentIndex(1);
        st_.CurBumonMei = text::DelSpaces(list_->itemText(1));
        st_.CurBumonCode = QStringLiteral("1");
    } else {
        // A code that does not read as a number gives 0 and selects row 0.
        list_->setCurrentIndex(st_.CurBumonCode.toInt());
    }
}

void TCSV_denpyo::execute()
{
    // A year the program knows is locked: refused before the file is asked for.
    if (st_.LockFlg == 1) {
        Prompt::show(core::lockRefusalFor(aaa_, QStringLiteral("denpyou1")), this);
        return;
    }
    const int code = list_->currentIndex();
    // Vouchers belong to an input department; a total is refused as department selection does.
    if (!isInputDepartment(aaa_, code)) {
        Prompt::show(core::kNotInputBumonMessage, this);
        return;
    }
    // The imported vouchers take the department's next numbers: the year is this command's alone.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    if (!alone) return;
    // The department is stored only after the lock, department and hold checks pass, and before
    // the file dialog. A cancelled file choice therefore still leaves the shared state on this
    // department.
    st_.CurBumonNo = code;
    st_.CurBumonCode = QString::number(code);
    const QString path = Prompt::openFile(QStringLiteral("CSV伝票入力"), customerFileName(st_.HoujinMei),
                                          QStringLiteral("CSVファイル (*.csv)"), this);
    if (path.isEmpty()) {
        // Cancelling the file dialog closes the whole dialog, whereas a refused check leaves it
        // open for another choice.
        reject();
        return;
    }
    CustomerImportResult r;
    if (!runTool(this, [&] {
            // Today's date, numbering style and line limit go with the chosen code. A false return
            // from runTool keeps the dialog open with no summary.
            r = importCustomerCsv(aaa_, readCsvImportFile(path), code, st_.HeadPM1, st_.MaxGyou, core::today());
        }))
        return;
    Prompt::show(customerDoneMessage(r, code), this);
    // Accepted only after the summary has been shown.
    accept();
}

}  // namespace pel::journal
