/*
 * Writes the vouchers between two typed numbers from the journal database to a CSV file, and reads
 * such a file back into the journal in one of two modes. The import mode is read from the settings
 * database each time the dialog is shown. It is written back whenever the dialog closes, because
 * done() is reached by every close path. The department fields are shown only when the shared
 * state's HeadPM1 is 1, and their text comes from the public aBumonmei field, so the opener fills
 * the department fields before showing the dialog. Import refuses a locked year, holds the year
 * for itself, asks the clerk to confirm, and only then runs.
 */
#include "journal/ui/TCSV_Out.h"

#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/tools/TableCsv.h"
#include "journal/tools/AuxTasks.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "journal/ui/ToolRun.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QSaveFile>
#include <QVBoxLayout>

namespace pel::journal {

using ui::Prompt;

namespace {
const QString kFilter = QStringLiteral("CSVファイル (*.csv)");
const QString kDefaultName = QStringLiteral("Denpyo.CSV");
}  // namespace

TCSV_Out::TCSV_Out(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), hm_(hm), st_(st)
{
    setObjectName(QStringLiteral("CSV_Out"));
    setWindowTitle(QStringLiteral("ＣＳＶ入力・出力"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("CSVデータによる伝票の入力・出力"), this));

    auto* out = new QGroupBox(QStringLiteral("CSV出力"), this);
    auto* lo = new QGridLayout(out);
    from_ = new QLineEdit(out);
    to_ = new QLineEdit(out);
    for (QLineEdit* e : {from_, to_}) e->setMaxLength(6);
    // Enter in the start field only moves the cursor to the end field; Enter in the end field has
    // no handler here.
    connect(from_, &QLineEdit::returnPressed, to_, [this] { to_->setFocus(); });
    lo->addWidget(new QLabel(QStringLiteral("始点伝票番号"), out), 0, 0);
    lo->addWidget(from_, 0, 1);
    lo->addWidget(new QLabel(QStringLiteral("～"), out), 0, 2);
    lo->addWidget(new QLabel(QStringLiteral("終点伝票番号"), out), 0, 3);
    lo->addWidget(to_, 0, 4);
    auto* exp = new QPushButton(QStringLiteral("CSV出力の実行"), out);
    connect(exp, &QPushButton::clicked, this, &TCSV_Out::exportFile);
    lo->addWidget(exp, 1, 0, 1, 5);
    layout->addWidget(out);

    auto* in = new QGroupBox(QStringLiteral("CSV入力"), this);
    auto* li = new QVBoxLayout(in);
    li->addWidget(new QLabel(QStringLiteral("この処理を実行すると、入力データは書き換わりますので、十分テストした後で活用してください。\n"
                                            "また、データのバックアップを取ってから実行してください。"),
                             in));
    li->addWidget(new QLabel(QStringLiteral("選　　択"), in));
    overwrite_ = new QRadioButton(QStringLiteral("上書及び新規登録モード（伝票番号は変わらない）"), in);
    append_ = new QRadioButton(QStringLiteral("無条件追加モード（伝票番号が変わる）"), in);
    li->addWidget(overwrite_);
    li->addWidget(append_);
    deptLabel_ = new QLabel(QStringLiteral("CSVデータを読み込む部門（経理区分）名"), in);
    dept_ = new QLineEdit(in);
    dept_->setReadOnly(true);
    li->addWidget(deptLabel_);
    li->addWidget(dept_);
    auto* imp = new QPushButton(QStringLiteral("ＣＳＶ入力"), in);
    imp->setToolTip(QStringLiteral("ＣＳＶファイルを読込みます。"));
    connect(imp, &QPushButton::clicked, this, &TCSV_Out::importFile);
    li->addWidget(imp);
    layout->addWidget(in);

    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close);
}

void TCSV_Out::showEvent(QShowEvent* e)
{
    // Overwrite is the fallback: a DbError while reading the saved mode still lets the dialog open
    // with Overwrite checked.
    CsvImportMode mode = CsvImportMode::Overwrite;
    try {
        mode = readCsvImportMode(hm_);
    } catch (const db::DbError&) {
    }
    (mode == CsvImportMode::Append ? append_ : overwrite_)->setChecked(true);
    const bool perDept = st_.HeadPM1 == 1;
    deptLabel_->setVisible(perDept);
    dept_->setVisible(perDept);
    // The name is filled in even when the fields are hidden, so it is current if HeadPM1 changes
    // before the next showing.
    dept_->setText(aBumonmei);
    QDialog::showEvent(e);
}

void TCSV_Out::exportFile()
{
    // Both numbers must parse; either empty result stops before the save dialog opens.
    const auto a = wholeNumber(from_->text());
    const auto b = wholeNumber(to_->text());
    if (!a || !b) {
        Prompt::show(kMsgEnterNumber, this);
        return;
    }
    // A cancelled save dialog gives an empty path, and nothing is exported.
    const QString path = Prompt::saveFile(QStringLiteral("CSV出力"), kDefaultName, kFilter, this);
    if (path.isEmpty()) return;
    QList<text::CsvLossyLine> lossy;
    try {
        // The whole export is built in memory first. QSaveFile writes to a temporary file and
        // replaces the target only on commit, so a failed open, short write or failed commit
        // leaves any existing file as it was.
        const QByteArray bytes = exportVoucherCsv(aaa_, *a, *b, &lossy);
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            Prompt::error(QStringLiteral("ファイル【%1】に書き込めませんでした。").arg(path), this);
            return;
        }
    } catch (const db::DbError& e) {
        // A database error shows its message and skips both the lossy-character warning and the
        // completion message.
        Prompt::error(e.message(), this);
        return;
    }
    // Characters the code page cannot hold went out as "?": say which lines.
    if (!lossy.isEmpty()) Prompt::warning(core::cp932ReportText(lossy, true), this);
    Prompt::show(kMsgCsvDone, this);
}

void TCSV_Out::importFile()
{
    // A year the program knows is locked: refused before the file is asked for.
    if (st_.LockFlg == 1) {
        // The refusal text is built for the denpyou1 table.
        Prompt::show(core::lockRefusalFor(aaa_, QStringLiteral("denpyou1")), this);
        return;
    }
    // An import overwrites or numbers vouchers of the journal: the year is this command's alone.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    // A refused hold returns at once. The hold is a local, so it lasts until importFile returns
    // and covers the file dialog, the question and the import.
    if (!alone) return;
    const QString path = Prompt::openFile(QStringLiteral("CSV入力"), kDefaultName, kFilter, this);
    if (path.isEmpty()) return;
    VoucherCsvImport how;
    // The mode is taken from the radio buttons at the moment of the click, not from the value
    // saved in the settings.
    how.mode = append_->isChecked() ? CsvImportMode::Append : CsvImportMode::Overwrite;
    // The import rewrites or adds vouchers: the clerk says so first, knowing the file and the mode.
    if (!Prompt::yesNo(kAskCsvImport.arg(QDir::toNativeSeparators(path),
                                         how.mode == CsvImportMode::Append ? kCsvAppendMode : kCsvOverwriteMode),
                       this, ui::Icon::Warning))
        return;
    // Numbering style, the entry screen's department code in both forms, and the line limit travel
    // with the mode to the import.
    how.headPM1 = st_.HeadPM1;
    how.aBID = aBID;
    how.aBBID = aBBID;
    how.maxGyou = st_.MaxGyou;
    int n = 0;
    QList<CsvSkippedLine> skipped;
    CsvReadEnd end;
    QList<text::CsvLossyLine> unencodable;
    // The file is read inside the task handed to runTool, so reading and importing both run under
    // it. The summary of count, skipped lines, where reading ended and unencodable lines appears
    // only when runTool returns true.
    if (runTool(this, [&] { n = importVoucherCsv(aaa_, readCsvImportFile(path), how, &skipped, &end, &unencodable); }))
        Prompt::show(importedMessage(n, skipped, end, unencodable), this);
}

void TCSV_Out::done(int r)
{
    try {
        // Runs on every close, including 閉じる via reject. A failed write of the mode is shown, but
        // the dialog still closes.
        writeCsvImportMode(hm_, append_->isChecked() ? CsvImportMode::Append : CsvImportMode::Overwrite);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
    QDialog::done(r);
}

}  // namespace pel::journal
