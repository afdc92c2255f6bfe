#include "core/startup/ui/U_Lock.h"

#include "core/startup/DataLock.h"
#include "core/startup/Today.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::core {

TLockFm::TLockFm(db::Database& aaa, const QString& dataPathName, QWidget* parent)
    : QDialog(parent), aaa_(aaa) {
    setObjectName(QStringLiteral("LockFm"));
    setWindowTitle(QStringLiteral("データロック"));
    auto* v = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("データロック"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setAutoFillBackground(true);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::Window, Qt::red);
    hp.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(hp);
    QFont hf = heading->font();
    hf.setPointSize(16);
    hf.setBold(true);
    heading->setFont(hf);
    v->addWidget(heading);
    auto* warning = new QLabel(QStringLiteral("この処理を実行すると、データはロックされます。\n"
                                              "一度実行すると、解除はできません。"),
                               this);
    warning->setAutoFillBackground(true);
    QPalette wp = warning->palette();
    wp.setColor(QPalette::Window, Qt::yellow);
    wp.setColor(QPalette::WindowText, Qt::black);
    warning->setPalette(wp);
    v->addWidget(warning);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("ロックする日付"), this));
    // Starts on today(); whatever date is picked here is what decideLock or writeLock receives.
    DateEdit1 = new QDateEdit(today(), this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dateRow->addWidget(DateEdit1);
    dateRow->addStretch();
    v->addLayout(dateRow);
    // The path is only displayed; the lock itself is read and written through aaa_.
    LabelPath = new QLabel(QStringLiteral("ロックするデータパス名 ： ") + dataPathName, this);
    LabelPath->setObjectName(QStringLiteral("LabelPath"));
    v->addWidget(LabelPath);
    auto* buttons = new QHBoxLayout;
    BtnExec = new QPushButton(QStringLiteral("実　　行"), this);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addStretch();
    buttons->addWidget(BtnExec);
    buttons->addWidget(BtnCancel);
    v->addLayout(buttons);
    connect(BtnExec, &QPushButton::clicked, this, [this] { BtnExecClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLockFm::BtnExecClick() {
    // A lock a repair could not tell: the clerk decides whether the year is locked or open again.
    if (readLock(aaa_).undecided) {
        // Yes and No both go on, passing true or false to decideLock; Cancel returns with nothing
        // written and the dialog still open.
        const ui::Answer a = ui::Prompt::yesNoCancel(kAskDecideLock, this, ui::Icon::Warning);
        if (a == ui::Answer::Cancel) return;
        try {
            decideLock(aaa_.folder(), a == ui::Answer::Yes, DateEdit1->date());
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), this);
        }
        // The dialog closes whether or not the decision was stored; a failure has already been
        // reported above.
        accept();
        return;
    }
    // A locked year takes no more vouchers until it is unlocked: the question opens on いいえ.
    if (!ui::Prompt::yesNo(QStringLiteral("実行してもよいですか。"), this, ui::Icon::Warning, ui::Answer::No)) return;
    try {
        // Only an AlreadyLocked result is reported; any other result closes the dialog without a
        // message.
        if (writeLock(aaa_, DateEdit1->date()) == LockResult::AlreadyLocked)
            ui::Prompt::show(QStringLiteral("このデータは既にロックされています。"), this);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    accept();
}

}  // namespace pel::core
