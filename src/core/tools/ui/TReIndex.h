#pragma once
// 破損ファイルの修復: the repair run. The main menu asks its question (Yes only goes on), creates
// the form without showing it, runs Work and releases it; the user sees only the question and the messages.
//
// On SQLite the run closes the data module's databases (the files may be replaced), checks and
// repairs the data folder's and the work folder's database files (Repair.h), rebuilds the keys of
// BUMON and Mkamoku, renumbers the learning list WKTBL0, tells the user what it found and what
// could not be repaired, and opens the data folder again.
#include "core/tools/Repair.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QProgressBar;

namespace pel::core {

class TReIndex : public QDialog {
    Q_OBJECT
public:
    explicit TReIndex(QWidget* parent = nullptr);

    // DataPathName and WorkPath.
    QString dataFolder;
    QString workFolder;
    // Closing and reopening the databases (the data module's closeData and DataPath): the
    // files may be replaced while they are closed.
    std::function<void()> closeData;
    std::function<void()> reopenData;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QProgressBar* ProgressBar1 = nullptr;  // not visible, as the form is never shown

    void Work();
    const RepairReport& report() const { return report_; }

private:
    // Says what became of the year's lock, and asks for the decision on one the repair could not
    // tell (decideLock).
    void tellLock();

    RepairReport report_;
};

}  // namespace pel::core
