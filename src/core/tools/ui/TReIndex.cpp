#include "core/tools/ui/TReIndex.h"

#include "core/startup/DataLock.h"
#include "core/startup/Today.h"
#include "platform/db/FolderUse.h"
#include "platform/ui/Prompt.h"

#include <QDir>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <exception>

namespace pel::core {

TReIndex::TReIndex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReIndex"));
    setWindowTitle(QStringLiteral("破損ファイルの修復"));
    auto* v = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    v->addWidget(ProgressBar1);
}

void TReIndex::tellLock() {
    if (report_.lockNote.isEmpty()) return;
    if (!report_.lockUndecided) {
        ui::Prompt::info(report_.lockNote, this);
        return;
    }
    // The year stays refused for writing until the clerk says whether it was locked: asked here,
    // or later through データロック.
    ui::Prompt::warning(report_.lockNote, this);
    const ui::Answer a = ui::Prompt::yesNoCancel(kAskDecideLock, this, ui::Icon::Warning);
    if (a == ui::Answer::Cancel) {
        ui::Prompt::show(kLockUndecidedLabel, this);
        return;
    }
    try {
        decideLock(dataFolder, a == ui::Answer::Yes, today());
    } catch (const std::exception& e) {
        ui::Prompt::error(QString::fromUtf8(e.what()), this);
    }
}

void TReIndex::Work() {
    bool failed = false;
    QString failure;
    try {
        if (closeData) closeData();
        // The files are replaced: no other program may have the folders open, or rows it
        // writes meanwhile would be lost with the old file.
        const bool oneFolder = QDir::cleanPath(dataFolder) == QDir::cleanPath(workFolder);
        db::FolderUse dataUse = db::FolderUse::tryExclusive(dataFolder);
        db::FolderUse workUse;
        if (dataUse && !oneFolder) workUse = db::FolderUse::tryExclusive(workFolder);
        if (!dataUse || (!oneFolder && !workUse)) {
            dataUse.release();
            ui::Prompt::show(db::FolderUse::endOthersMessage(), this);
            if (reopenData) reopenData();
            return;
        }
        ProgressBar1->setRange(0, 0);
        ProgressBar1->setValue(0);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        report_ = repairFolders(dataFolder, workFolder, now(), [&](int done, int total) {
            ProgressBar1->setRange(0, total);
            ProgressBar1->setValue(done);
            // The window keeps answering while a large file is rebuilt.
            if (sinceEvents.elapsed() > 100) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sinceEvents.restart();
            }
        });
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed) {
        // Outside the per-file steps: say where, and carry on with the closing steps.
        ui::Prompt::show(QStringLiteral("エラーが発生しました。\n") + dataFolder, this);
    }
    const QString problems = report_.problemsText();
    // A repair that brought every row back is news, not a warning.
    if (!problems.isEmpty()) {
        if (report_.lostNothing())
            ui::Prompt::info(problems, this);
        else
            ui::Prompt::warning(problems, this);
    }
    tellLock();
    // A renumbering stopped for want of room or rights was told in the report with what to do.
    if (report_.renumbered)
        ui::Prompt::show(repairDoneMessage(), this);
    else if (report_.renumberStopped == RepairStop::None)
        ui::Prompt::show(repairErrorMessage(), this);
    try {
        if (reopenData) reopenData();
    } catch (const std::exception& e) {
        ui::Prompt::error(QStringLiteral("エラーが発生しました。\n") + dataFolder + QLatin1Char('\n') +
                              QString::fromUtf8(e.what()),
                          this);
    }
}

}  // namespace pel::core
