/*
 * Runs the journal check and lists what it finds from the work table WTBL10 in a read-only grid;
 * choosing a row puts its voucher number in the shared state and sends its department to the host.
 * check() empties the grid and the kept read before calling checkJournal, so a failed check leaves
 * an empty list. The read and the lines kept from the last check let chosenStands compare the
 * chosen voucher with what was listed, before the entry tab opens it, and run the check again when
 * it has changed.
 */
#include "journal/ui/CheckTab.h"

#include "controls/TLibGrid.h"
#include "core/dm/SharedState.h"
#include "journal/JournalSearch.h"
#include "journal/ui/LineTabHelpers.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace pel::journal {

// ---- 仕訳点検 ---------------------------------------------------------------------------------

CheckTab::CheckTab(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, LineTabsHost& host,
                   QWidget* parent)
    : QWidget(parent), aaa_(aaa), www_(www), st_(st), host_(host), rows_(new db::Dataset(www, this))
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* run = new QPushButton(QStringLiteral("仕訳の点検"), this);
    connect(run, &QPushButton::clicked, this, [this] { check(); });
    bar->addWidget(run);
    bar->addWidget(new QLabel(QStringLiteral("「点検」ボタンを押してください。リストアップされなければ正常です。"), this));
    bar->addWidget(helpLabel(this, hm, QStringLiteral("仕訳点検について"), QStringLiteral("shiwake_check.pdf")));
    bar->addStretch();
    layout->addLayout(bar);
    grid_ = new controls::TLibGrid(this);
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    layout->addWidget(grid_, 1);
    connect(rows_, &db::Dataset::afterScroll, this, [this] { lineChosen(); });
}

CheckTab::~CheckTab()
{
    // The grid lets go of rows_ first, so it holds no dataset while the widget and its children
    // are torn down.
    grid_->setDataset(nullptr);
}

void CheckTab::check()
{
    // Everything from the last run is cleared before the check, so a check that throws leaves a
    // grid with no columns and no rows.
    grid_->setDataset(nullptr);
    grid_->clearColumns();
    rows_->close();
    read_ = {};
    lines_.clear();
    try {
        // Any exception from the check is shown as its message and ends the run here, before the
        // table is opened.
        CheckOutcome out = checkJournal(aaa_, www_, st_.LockFlg == 1);
        read_ = std::move(out.read);
        lines_ = std::move(out.lines);
    } catch (const std::exception& e) {
        ui::Prompt::error(QString::fromUtf8(e.what()), this);
        return;
    }
    rows_->setTableName(QStringLiteral("WTBL10"));
    rows_->open();
    const std::pair<const char*, const char*> cols[] = {
        {"denpyoNo", "伝票Ｎｏ"},        {"denpyoSub", "枝番"},          {"hizuke", "日付"},
        {"LkamokuCD", "借方科目コード"}, {"LHkamokuCD", "借方補助科目"}, {"RkamokuCD", "貸方科目コード"},
        {"RHkamokuCD", "貸方補助科目"},  {"Memo", "メモ"},              {"BumonCD", "部門"}};
    for (const auto& [f, t] : cols) grid_->addColumn(QString::fromLatin1(f), QString::fromUtf8(t), 12);
    grid_->setDataset(rows_);
    rows_->first();
    // An empty list means every line passed: no voucher stays marked open, and the host goes back
    // to the voucher's own department.
    if (rows_->isEmpty()) {
        ui::Prompt::show(kMsgCheckClean, this);
        st_.OpenDenpyoNo.clear();
        host_.selectDept(host_.voucherDept());
    }
}

bool CheckTab::chosenStands()
{
    if (!rows_->isActive() || rows_->isEmpty()) return true;
    const int sno = rows_->field(QStringLiteral("denpyoNo")).asInteger();
    // lineChosen sets OpenDenpyoNo; when it holds another number, the entry tab is opening
    // something other than this list's line.
    if (st_.OpenDenpyoNo != QString::number(sno)) return true;  // not a line of this list
    // The key is (voucher number, sub-number); only whether the chosen line was among those read
    // goes to shownVoucherSince.
    const auto line = lines_.find({sno, rows_->field(QStringLiteral("denpyoSub")).asInteger()});
    const ShownVoucher since = shownVoucherSince(aaa_, sno, line != lines_.end(), read_);
    if (since == ShownVoucher::Same) return true;
    ui::Prompt::show(shownVoucherMessage(since, sno), this);
    // The list is rebuilt, so what is shown matches the journal as it now stands.
    check();
    return false;
}

void CheckTab::lineChosen()
{
    if (!rows_->isActive() || rows_->isEmpty()) return;
    st_.OpenDenpyoNo = rows_->field(QStringLiteral("denpyoNo")).asString();
    host_.selectDept(rows_->field(QStringLiteral("BumonCD")).asInteger());
}

}  // namespace pel::journal
