#include "books/ui/Tmotocyou.h"

#include "books/ui/LedgerRows.h"
#include "books/ui/LedgerScreenParts.h"
#include "books/ui/Tmotocyou2.h"
#include "books/GeneralLedgerPrint.h"
#include "controls/GridSheet.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "books/ui/TIndex.h"
#include "core/settings/ui/U_head.h"
#include "books/ui/Tmotocyou_P.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/tools/ui/CsvAsk.h"
#include "masters/chart/ChartReader.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/tools/TableCsv.h"
#include "engine/ui/Tkikan1B.h"
#include "journal/OtherClerks.h"
#include "journal/ui/JournalScreens.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/text/LibUtil.h"
#include "platform/text/Progress.h"
#include "engine/RunNote.h"
#include "engine/WorkJournalStep.h"
#include "engine/ui/WorkJournalReady.h"
#include "platform/ui/DialogProgress.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <set>

namespace pel::books {

namespace {

// Grid columns: WTBL2 field, heading.
const std::pair<const char*, const char*> kColumns[] = {
    {"Denpyou_No", "伝票番号"}, {"hizuke", "日付"},         {"zei", "税区分"},       {"aitekamoku", "相手科目"},
    {"Bhojokamoku", "補助科目"}, {"tekiyou1", "摘要名１"},   {"tekiyou2", "摘要名２"}, {"Lkingaku", "借　　方"},
    {"Rkingaku", "貸　　方"},   {"zandaka", "残　　高"},    {"FlgT", "部門コード"},  {"FlgU", "決算整理"},
    {"Ahojokamoku", "補助科目"}};
constexpr int kTekiyou2Column = 6;

// A build the user stopped through the progress dialog.
struct Stopped {};

// The wait cursor while a piece of work runs, however it ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

LedgerSelection Tmotocyou::selection()
{
    auto& dm = core::DM();
    const auto& st = dm.state();
    LedgerSelection s;
    s.InputBumon = st.InputBumon;
    s.ZAhyoji = engine::kikan1B().ZAhyoji;
    s.naitoriF = engine::kikan1B().naitoriF;
    s.HeadPM1 = st.HeadPM1;
    s.SeiriMode = st.SeiriMode;
    s.MikessaiFlg = st.MikessaiFlg;
    s.from = dm.period().S;
    s.to = dm.period().E;
    return s;
}

Tmotocyou::Tmotocyou(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("motocyou"));
    setWindowTitle(QStringLiteral("勘定元帳"));
    setWindowState(windowState() | Qt::WindowMaximized);
    ledgerState().LedgerMode = 0;

    auto* top = new QHBoxLayout;
    BtnPeriod = new QPushButton(QStringLiteral("期間変更"));
    PeriodFrom = ledgerPeriodField(90);
    PeriodTo = ledgerPeriodField(90);
    BtnKamoku = new QPushButton(QStringLiteral("科目選択"));
    KamokuName = ledgerReadOnlyField(180);
    BtnHojo = new QPushButton(QStringLiteral("補助科目"));
    HojoName = ledgerReadOnlyField(150);
    BtnIndex = new QPushButton(QStringLiteral("インデックス"));
    BtnIndex->setToolTip(QStringLiteral("インデックスのタックシール印刷"));
    BtnExcel = new QPushButton(QStringLiteral("エクセル出力"));
    BtnExcelAll = new QPushButton(QStringLiteral("全科目エクセル"));
    BtnCsvAll = new QPushButton(QStringLiteral("全科目CSV出力"));
    Button7 = new QPushButton(QStringLiteral("印　　刷"));
    Button11 = new QPushButton(QStringLiteral("一括印刷"));
    Button11->setToolTip(QStringLiteral("総勘定元帳を補助科目も含めて一括印刷します。"));
    top->addWidget(BtnPeriod);
    top->addWidget(PeriodFrom);
    top->addWidget(new QLabel(QStringLiteral("～")));
    top->addWidget(PeriodTo);
    top->addWidget(BtnKamoku);
    top->addWidget(KamokuName);
    top->addWidget(BtnHojo);
    top->addWidget(HojoName);
    top->addWidget(Button7);
    top->addWidget(Button11);
    top->addWidget(BtnIndex);
    top->addStretch();

    auto* notePanel = new QHBoxLayout;
    auto* note = new QLabel(kLedgerNote);
    note->setStyleSheet(QStringLiteral("background: #ffffc0;"));
    BtnTeisei = new QPushButton(QStringLiteral("伝票の訂正"));
    BtnTeisei->setEnabled(core::DM().state().MirudakeFlg != 1);
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    // The help document's address is an installation setting; none set, nothing opens.
    BtnHelp = new QPushButton(QStringLiteral("総勘定元帳について"));
    BtnHelp->setEnabled(!core::helpAddress(kLedgerHelpTopic).isEmpty());
    notePanel->addWidget(note);
    notePanel->addWidget(BtnTeisei);
    notePanel->addStretch();
    notePanel->addWidget(BtnHelp);
    notePanel->addWidget(close);

    auto* second = new QHBoxLayout;
    Edit3 = ledgerReadOnlyField(70, true);
    second->addWidget(new QLabel(QStringLiteral("件数")));
    second->addWidget(Edit3);
    second->addWidget(new QLabel(QStringLiteral(
        "空白 対象外　０非課税　１課税　２課税個別対応科目　３使途特定　４不特定")));
    second->addStretch();
    // The spreadsheet and CSV outputs sit on this row, so that the screen fits 1280 pixels.
    second->addWidget(BtnExcel);
    second->addWidget(BtnExcelAll);
    second->addWidget(BtnCsvAll);

    std::vector<std::pair<QString, QString>> columns;
    for (const auto& c : kColumns) columns.emplace_back(QString::fromLatin1(c.first), QString::fromUtf8(c.second));
    Grid = new LedgerRowsView(new LedgerRowsModel(std::move(columns)));
    auto* bottom = ledgerTotalsRow(&EditEx1, &EditEx2, &EditEx3);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(notePanel);
    v->addLayout(second);
    v->addWidget(Grid, 1);
    v->addLayout(bottom);

    connect(BtnPeriod, &QPushButton::clicked, this, &Tmotocyou::periodChange);
    connect(BtnKamoku, &QPushButton::clicked, this, &Tmotocyou::kamokuSelect);
    connect(BtnHojo, &QPushButton::clicked, this, &Tmotocyou::hojoSelect);
    connect(BtnCsvAll, &QPushButton::clicked, this, &Tmotocyou::csvAll);
    connect(BtnTeisei, &QPushButton::clicked, this, &Tmotocyou::voucherCorrection);
    connect(BtnIndex, &QPushButton::clicked, this, [this] {
        TIndex index(this);
        index.exec();
    });
    connect(BtnHelp, &QPushButton::clicked, this, [] {
        const QString address = core::helpAddress(kLedgerHelpTopic);
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    connect(BtnExcel, &QPushButton::clicked, this, &Tmotocyou::excel);
    connect(BtnExcelAll, &QPushButton::clicked, this, &Tmotocyou::excelAll);
    connect(Button7, &QPushButton::clicked, this, [this] { print(false); });
    connect(Button11, &QPushButton::clicked, this, [this] { print(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void Tmotocyou::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const auto& st = core::DM().state();
    setWindowTitle(QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】") + st.CurBumonMei);
    showPeriod();
    Grid->setColumnWidth(kTekiyou2Column, width() > 1049 ? 236 : 80);
    if (!activated_) {
        activated_ = true;
        kamokuSelect();
    }
}

void Tmotocyou::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Grid->setColumnWidth(kTekiyou2Column, width() > 1049 ? 236 : 80);
}

void Tmotocyou::showPeriod()
{
    showLedgerPeriod(PeriodFrom, PeriodTo);
}

void Tmotocyou::kamokuSelect()
{
    LedgerState& ls = ledgerState();
    if (ls.LedgerCode.isEmpty()) ls.LedgerCode = QStringLiteral("00000");
    {
        masters::Tkamoku_SEL picker(core::DM().AAA(), this);
        picker.Table1.findNearest({ls.LedgerCode});
        picker.exec();
        // The picker cannot return without a row: its current row is taken.
        if (!picker.Table1.eof() || !picker.Table1.bof()) {
            ls.LedgerCode = picker.Table1.value(QStringLiteral("code")).toString();
            ls.LedgerFlgC = QString::number(picker.Table1.value(QStringLiteral("FlgC")).toInt());
            KamokuName->setText(picker.Table1.value(QStringLiteral("科目名")).toString());
        }
    }
    HojoName->clear();
    ls.LedgerMode = 0;
    build(1);
}

void Tmotocyou::hojoSelect()
{
    LedgerState& ls = ledgerState();
    if (ls.LedgerCode.isEmpty()) ls.LedgerCode = QStringLiteral("00000");
    {
        masters::Thojo_SEL2 picker(core::DM().WWW(), this);
        picker.Table1.findNearest({ls.LedgerCode});
        picker.exec();
        if (!picker.Table1.eof() || !picker.Table1.bof()) {
            ls.LedgerCode = picker.Table1.value(QStringLiteral("kamoku_CD")).toString();
            ls.LedgerHojoCode = picker.Table1.value(QStringLiteral("hojo_CD")).toString();
            ls.LedgerFlgC = QString::number(chart::ChartReader::workCopy(core::DM().WWW()).side(ls.LedgerCode));
            HojoName->setText(picker.Table1.value(QStringLiteral("補助科目名")).toString());
        }
    }
    KamokuName->clear();
    ls.LedgerMode = 0;
    build(2);
}

void Tmotocyou::periodChange()
{
    engine::kikan1B().showModal();
    showPeriod();
    kamokuSelect();
}

bool Tmotocyou::build(int kind, bool shown)
{
    // A total's journal may still have to be built, with its own progress.
    if (!engine::workJournalReady(this)) return false;
    // The mark of the year the work journal was made from: the vouchers noted below must be the
    // ones it shows.
    std::optional<QString> madeFrom;
    if (const std::optional<engine::RunNote> note = engine::RunNote::read(core::DM())) madeFrom = note->data;
    WaitCursor wait;
    // The ledger shows a progress when it lasts (a busy account's as well as every account's).
    // While WTBL2 is written the grid reads nothing of it; stopped, the table and the grid keep
    // the ledger they had.
    ui::DialogProgress progress(this);
    Grid->rows()->hold();
    // WTBL2 is the screen's own: writing it leaves the period run standing for the next opening.
    LedgerTotals t;
    engine::writeScratchKeepingRun(core::DM(), [&] {
        t = kind == 2 ? BuildSubAccountLedger(core::DM().WWW(), ledgerState(), selection(), &progress)
                      : BuildAccountLedger(core::DM().WWW(), ledgerState(), selection(), &progress);
    }, &progress);
    if (t.stopped) {
        Grid->rows()->release();
        return false;
    }
    if (!shown) {
        // Nothing shown until the next build: the grid's rows stood for the table before.
        Grid->rows()->clear();
        return true;
    }
    // What 伝票の訂正 compares with: each voucher the ledger shows, as the year holds it while it
    // still stands as the work journal was made from it.
    // A busy account's ledger shows a good part of the year's vouchers: read under the progress.
    std::set<int> vouchers;
    {
        pel::db::Database& www = core::DM().WWW();
        const qint64 rows = www.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM WTBL2")).toLongLong();
        pel::ProgressScope scope(&progress, QStringLiteral("伝票を読んでいます"), rows);
        pel::db::Statement st(www, QStringLiteral("SELECT Denpyou_No FROM WTBL2 WHERE COALESCE(Denpyou_No, 0) <> 0"));
        qint64 n = 0;
        while (st.next()) {
            vouchers.insert(int(st.toInt(0)));
            if (++n % 4096 == 0) scope.step(n);
        }
    }
    read_ = journal::noteListRead(core::DM().AAA(), vouchers, madeFrom, &progress);
    Grid->rows()->reload(core::DM().WWW());
    if (Grid->rowCount() > 0) Grid->setCurrentCell(0, 0);
    showTotals(t);
    return true;
}

void Tmotocyou::showTotals(const LedgerTotals& t)
{
    showLedgerTotals(t, EditEx1, EditEx2, EditEx3, Edit3);
}

qint64 Tmotocyou::currentOrderNumber() const
{
    return Grid->rows()->orderNumber(Grid->currentRow());
}

void Tmotocyou::restoreAccount(const QString& code, const QString& flgC)
{
    LedgerState& ls = ledgerState();
    ls.LedgerCode = code;
    ls.LedgerFlgC = flgC;
    HojoName->clear();
    ls.LedgerMode = 0;
    build(1);
}

void Tmotocyou::csvAll()
{
    LedgerState& ls = ledgerState();
    const QString code = ls.LedgerCode, flgC = ls.LedgerFlgC;
    ls.LedgerMode = 1;
    if (!build(1, false)) {
        restoreAccount(code, flgC);
        return;
    }
    const QString file = ui::Prompt::saveFile(QStringLiteral("全科目CSV出力"), QStringLiteral("motocyo.csv"),
                                              QStringLiteral("csv (*.csv)"), this);
    if (!file.isEmpty()) {
        QString name = file;
        if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".csv");
        ui::DialogProgress progress(this);
        core::writeCsvAsking(
            [&](bool overwrite) { return LedgerCsv(core::DM().WWW(), name, overwrite, &progress); }, this);
    }
    restoreAccount(code, flgC);
}

bool Tmotocyou::excel()
{
    QList<controls::GridSheetColumn> columns;
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        columns << controls::GridSheetColumn{QString::fromUtf8(kColumns[c].second), c == 5 || c == 6 ? 30.0 : 12.0,
                                             c >= 7 && c <= 9};
    if (!ui::Prompt::yesNo(QStringLiteral("Excelに出力しますか？"), this, ui::Icon::Information)) return false;
    const QString folder = controls::excelExportFolder();
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(
        QStringLiteral("motocyou-%1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"))));
    controls::GridSheetStyle style;
    style.sheetName = QStringLiteral("勘定元帳");
    // The ledger's rows read once, in order, each handed to the file as it is read (WTBL2 is
    // written afresh by every build: its last row id is its count).
    QString why;
    ui::DialogProgress progress(this);
    pel::db::Database& www = core::DM().WWW();
    const qint64 rows = www.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM WTBL2")).toLongLong();
    if (!controls::writeGridSheetRows(file, columns, Grid->rows()->readRows(www), style, &why, &progress, rows)) {
        // Stopped through the progress: nothing written, nothing to say.
        if (!why.isEmpty()) ui::Prompt::error(QStringLiteral("Excelを起動できません。"), this);
        return false;
    }
    if (!controls::openDocument(file)) {
        ui::Prompt::error(QStringLiteral("Excelを起動できません。"), this);
        return false;
    }
    lastExport_ = file;
    return true;
}

bool Tmotocyou::excelAll()
{
    LedgerState& ls = ledgerState();
    const QString code = ls.LedgerCode, flgC = ls.LedgerFlgC;
    ls.LedgerMode = 1;
    const bool written = build(1, false) && excel();
    restoreAccount(code, flgC);
    return written;
}

bool Tmotocyou::print(bool batch)
{
    LedgerState& ls = ledgerState();
    const QString code = ls.LedgerCode, flgC = ls.LedgerFlgC;
    Tmotocyou_P dlg(this);
    if (batch) dlg.setBatch();
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (!ok && batch) return false;
    bool shown = false;
    if (ok && engine::workJournalReady(this)) {
        auto& dm = core::DM();
        const auto& st = dm.state();
        std::optional<LedgerPrintJob> job;
        try {
            WaitCursor wait;
            auto& www = dm.WWW();
            ui::DialogProgress progress(this);
            // The print's ledgers take WTBL2; the grid reads nothing until its ledger is back.
            Grid->rows()->hold();
            const bool built = batch ? BuildLedgerBatch(www, ls, selection(), dlg.pruning(), &progress)
                                     : BuildLedgerRange(www, ls, selection(), dlg.range(), dlg.bounds(),
                                                        dlg.pruning(), &progress);
            if (!built) throw Stopped{};
            LedgerPrintSetup s = dlg.setup();
            dm.reki(0);
            s.period = dm.dspDate(dm.period().S, 1) + QStringLiteral(" ") + dm.dspDate(dm.period().E, 2);
            s.corporation = st.HoujinMei;
            s.department = st.CurBumonMei;
            job = setupLedgerPrint(www, dm.AAA(), s);
        } catch (const core::print::NotANumber& e) {
            ui::Prompt::error(e.message(), this);
        } catch (const Stopped&) {
        }
        if (job) shown = core::print::ShowWithHead(*job->report, nullptr, this);
    }
    // Afterwards the account ledger of the kept account, also after a sub-account ledger.
    ls.LedgerHojoCode.clear();
    restoreAccount(code, flgC);
    return shown;
}

void Tmotocyou::voucherCorrection()
{
    const int r = Grid->currentRow();
    const QString dno = r >= 0 ? Grid->text(r, 0) : QString();
    if (dno.isEmpty()) {
        ui::Prompt::show(kMsgNoVoucher, this);
        return;
    }
    const qint64 sno = currentOrderNumber();
    const int department = Grid->text(r, 10).toInt();
    auto& st = core::DM().state();
    // The row shows the voucher as the ledger read it: deleted since (and its number perhaps taken
    // by a new voucher) or renumbered, another voucher stands under the number, and opening it
    // would let the clerk correct that one in the row's place.
    const QList<QVariantList> row =
        core::DM().WWW().rows(QStringLiteral("SELECT Sub_No, FlgT FROM WTBL2 WHERE SNo = ? LIMIT 1"), {sno});
    const journal::ShownVoucher since =
        row.isEmpty() ? journal::ShownVoucher::Changed
                      : journal::shownVoucherSince(core::DM().AAA(), dno.toInt(), true, read_);
    if (since != journal::ShownVoucher::Same) {
        ui::Prompt::show(journal::shownVoucherMessage(since, dno.toInt()), this);
    } else {
        const int keptNo = st.CurBumonNo, keptInput = st.InputBumon;
        const QString keptCode = st.CurBumonCode, keptName = st.CurBumonMei;
        st.CurBumonNo = department;
        st.CurBumonCode = QString::number(department);
        // The ledger stays on screen under the entry screen: hiding a dialog that runs modally
        // would end it.
        journal::openVoucherCorrection(dno.toInt(), this);
        st.CurBumonNo = keptNo;
        st.CurBumonCode = keptCode;
        st.InputBumon = keptInput;
        st.CurBumonMei = keptName;
    }
    // The work tables are made again, by the period's run as the ledger was opened with, so that
    // the ledger stands for the year as it now is (as the message above said); a work journal made
    // on its own would leave the run's note behind and the ledger refused as not current. The
    // grid reads nothing until the ledger is.
    Grid->rows()->hold();
    engine::kikan1B().execute();
    build(ledgerState().LedgerKind == 2 ? 2 : 1);
    const int again = Grid->rows()->rowOfOrderNumber(sno);
    if (again >= 0) Grid->setCurrentCell(again, 0);
}

void registerLedgerScreens()
{
    registerFundsLedgerScreen();
    core::ScreenRegistry::add(QStringLiteral("Tmotocyou"), [](const core::ScreenContext& c) {
        Tmotocyou s(c.parent);
        s.exec();
        return 0;
    });
}

}  // namespace pel::books
