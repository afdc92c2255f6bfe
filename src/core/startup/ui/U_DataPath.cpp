#include "core/startup/ui/U_DataPath.h"

#include "core/dm/SharedState.h"
#include "core/startup/ui/DataFolderAsk.h"
#include "core/startup/DataPaths.h"
#include "core/startup/Today.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pel::core {

TDataPath::TDataPath(db::Database& hm, SharedState& st, QWidget* parent)
    : QDialog(parent), hm_(hm), st_(st) {
    setObjectName(QStringLiteral("DataPath"));
    setWindowTitle(QStringLiteral("データパス名の設定"));
    auto* g = new QGridLayout(this);
    LabelEx1 = new QLabel(this);
    LabelEx2 = new QLabel(this);
    LabelEx3 = new QLabel(this);
    g->addWidget(LabelEx1, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("相対パス名になります。"), this), 0, 1);
    g->addWidget(LabelEx2, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("新しいデータパス名を指定すると、データフォルダは自動作成されます。"), this), 1, 1);
    g->addWidget(LabelEx3, 2, 0);
    g->addWidget(new QLabel(QStringLiteral("ネットワークで運用する場合の例です。"), this), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("データパス名"), this), 3, 0);
    EditPath = new QLineEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    EditPath->setMinimumWidth(420);
    g->addWidget(EditPath, 3, 1);
    BtnBrowse = new QPushButton(QStringLiteral("参照"), this);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    g->addWidget(BtnBrowse, 3, 2);
    LabelProgramDir = new QLabel(this);
    LabelProgramDir->setObjectName(QStringLiteral("LabelProgramDir"));
    g->addWidget(LabelProgramDir, 4, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("この中にデータフォルダができます。"), this), 5, 0, 1, 2);
    BtnExec = new QPushButton(QStringLiteral("実　行"), this);
    BtnExec->setObjectName(QStringLiteral("BtnExec"));
    BtnExec->setDefault(true);
    BtnCancel = new QPushButton(ui::caption::Cancel, this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExec);
    buttons->addWidget(BtnCancel);
    g->addLayout(buttons, 6, 1, 1, 2);
    connect(BtnBrowse, &QPushButton::clicked, this, [this] { BtnBrowseClick(); });
    connect(BtnExec, &QPushButton::clicked, this, [this] { BtnExecClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called here so the fields are filled before the first show; BtnExecClick calls it again to
    // bring back the stored path.
    FormActivate();
}

void TDataPath::FormActivate() {
    const int year = fiscalYearOf(today());
    // Zero-padded to four digits: a year 987 gives "0987", and the first example reads "(例１)
    // 0987/".
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    LabelEx1->setText(QStringLiteral("(例１) %1/").arg(y));
    LabelEx2->setText(QStringLiteral("(例２) /home/data/%1/").arg(y));
    LabelEx3->setText(QStringLiteral("(例３) /mnt/PC-01/C/%1/").arg(y));
    try {
        EditPath->setText(storedDataPathOrYear(hm_, year));
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        EditPath->setText(y + QLatin1Char('/'));
    }
    // Shown with a trailing "/" as the folder a relative data path is taken under.
    LabelProgramDir->setText(st_.ProgramDir + QLatin1Char('/'));
}

void TDataPath::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus is set after the base show, so the clerk can type the path at once.
    EditPath->setFocus();
}

void TDataPath::BtnBrowseClick() {
    const QString chosen =
        ui::Prompt::chooseFolder(QStringLiteral("フォルダ参照"), st_.ProgramDir, this);
    // An empty choice leaves the field as it was.
    if (chosen.isEmpty()) return;
    EditPath->setText(dataPathFromChosenFolder(chosen, st_.ProgramDir));
}

void TDataPath::BtnExecClick() {
    try {
        bool reload = false;
        // A refusal without reload keeps the typed text for mending: キャンセル to the creation, or いいえ
        // to the upgrade.
        if (!acceptDataPath(EditPath->text(), hm_, st_, this, &reload)) {
            // After a refusal with a message the field shows the stored path again.
            if (reload) FormActivate();
            return;
        }
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        return;
    }
    // accepted_ is set before accept(), so it is already true when the dialog's exec returns.
    accepted_ = true;
    accept();
}

}  // namespace pel::core
