/*
 * Appends the vouchers of a date period, taken from the journal of another data folder, into the
 * open year. The folder and the two dates are kept in hm_: readLoadOptions fills them in when the
 * dialog is built, and done() writes them back however the dialog closes. execute() takes the
 * year-wide edit hold and asks Yes/No/Cancel. It then calls loadVouchers with the shared head
 * numbering mode, maximum line count and edition code, shows loadMessage of the result and closes
 * with accept.
 */
#include "journal/ui/Tdenpyo_Load.h"

#include "core/dm/SharedState.h"
#include "core/startup/Today.h"
#include "core/startup/ui/EditScreenLock.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherTools.h"
#include "journal/ui/ToolRun.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::journal {

using ui::Prompt;

Tdenpyo_Load::Tdenpyo_Load(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), hm_(hm), st_(st)
{
    setObjectName(QStringLiteral("denpyo_Load"));
    setWindowTitle(QStringLiteral("伝票の読込"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("”指定した期間の仕訳”の読込"), this));
    auto* guide = new QLabel(QStringLiteral(
        "会計事務所などにデータをリムーバブルディスクで渡し、その間に入力された伝票を、返却されたデータフォルダから"
        "読み込むときに使います。"), this);
    guide->setWordWrap(true);
    layout->addWidget(guide);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("読込先のデータフォルダの指定"), this));
    folder_ = new QLineEdit(this);
    row->addWidget(folder_, 1);
    auto* browse = new QPushButton(QStringLiteral("参　照"), this);
    connect(browse, &QPushButton::clicked, this, &Tdenpyo_Load::browse);
    row->addWidget(browse);
    layout->addLayout(row);

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("期間指定"), this));
    // Both dates start at today; saved options replace them below.
    from_ = new QDateEdit(core::today(), this);
    to_ = new QDateEdit(core::today(), this);
    for (QDateEdit* d : {from_, to_}) d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    period->addWidget(from_);
    period->addWidget(new QLabel(QStringLiteral("～"), this));
    period->addWidget(to_);
    layout->addLayout(period);

    auto* warning = new QLabel(QStringLiteral("この処理を実行すると、すべての部門について\n"
                                              "・ 指定した期間の伝票のみを追加読込をしますので、期間の指定は間違いの無いようにしてください。\n"
                                              "・ 読込先のデータを追加読込しますので、必ずデータのバックアップを行ってから実行してください。"),
                               this);
    warning->setStyleSheet(QStringLiteral("background: yellow;"));
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto* run = new QPushButton(QStringLiteral("実　　行"), this);
    connect(run, &QPushButton::clicked, this, &Tdenpyo_Load::execute);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(run);
    layout->addWidget(close);

    // Only DbError is caught here; any other exception leaves the constructor.
    try {
        // With no saved options, the folder stays empty and both dates stay at today.
        if (const auto o = readLoadOptions(hm_)) {
            folder_->setText(o->folder);
            from_->setDate(o->from);
            to_->setDate(o->to);
        }
    } catch (const db::DbError&) {
        // No saved options: the defaults stay.
    }
}

void Tdenpyo_Load::browse()
{
    const QString dir = Prompt::chooseFolder(QStringLiteral("フォルダ参照"), folder_->text(), this);
    // An empty answer leaves the folder already typed untouched.
    if (!dir.isEmpty()) folder_->setText(dir);
}

void Tdenpyo_Load::execute()
{
    // The loaded vouchers take the next numbers of every department: nobody else may take them.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    // The hold lasts until execute returns, which covers the whole load.
    if (!alone) return;
    // Only an explicit Yes goes on; No and Cancel both leave the dialog open.
    if (Prompt::yesNoCancel(kAskLoad, this) != ui::Answer::Yes) return;
    LoadResult r;
    // r is only read after runTool succeeds; on failure the dialog stays open with its input.
    if (!runTool(this, [&] {
            // The folder is trimmed here as it is in done(), so the path that is loaded from is
            // the one that gets saved. Neither date is checked against the other here.
            r = loadVouchers(aaa_, folder_->text().trimmed(), from_->date(), to_->date(), st_.HeadPM1, st_.MaxGyou,
                             st_.EditionCode);
        }))
        return;
    Prompt::show(loadMessage(r), this);
    // accept goes through done(), so the options are saved after a successful load too.
    accept();
}

// Every way of closing (accept, the close button, Escape) ends here, so the last folder and period
// are always offered the next time.
void Tdenpyo_Load::done(int r)
{
    try {
        writeLoadOptions(hm_, {folder_->text().trimmed(), from_->date(), to_->date()});
    } catch (const db::DbError& e) {
        // A failed save is reported, but the dialog still closes.
        Prompt::error(e.message(), this);
    }
    QDialog::done(r);
}

}  // namespace pel::journal
