#pragma once
// データのバックアップ: copies the open year's data folder into a folder the user chooses, either
// into a new subfolder named by date and time (時系列保存) or into the same folder each time
// (上書保存). The chosen base folder and method are remembered in headM (PathName2, PM13).
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pel::db {
class Database;
}

namespace pel::core {

// headM.PathName2 and headM.PM13 as the screen reads and writes them.
struct BackupSettings {
    QString base;
    int method = 0;
};

class BackupSettingsStore {
public:
    virtual ~BackupSettingsStore() = default;
    virtual BackupSettings load() = 0;
    virtual void save(const BackupSettings& s) = 0;
};

// The store over the program folder's headM (its one row; created when the table is empty).
class HeadMBackupStore : public BackupSettingsStore {
public:
    explicit HeadMBackupStore(pel::db::Database& hm) : hm_(hm) {}
    BackupSettings load() override;
    void save(const BackupSettings& s) override;

private:
    pel::db::Database& hm_;
};

class TdataBackUpB : public QDialog {
    Q_OBJECT
public:
    // dataPathName: DataPathName; programDir: ProgramDir (relative paths are taken against it).
    TdataBackUpB(const QString& dataPathName, const QString& programDir, BackupSettingsStore& store,
                 QWidget* parent = nullptr);
    ~TdataBackUpB() override;

    // The clock of the target's name (tests fix it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Address of the help document; the button does nothing while it is empty.
    static void setHelpUrl(const QString& url);

    // Controls, named as the handlers use them.
    QLabel* LabelSource = nullptr;     // 保存元パス名
    QLineEdit* Edit1 = nullptr;        // base folder
    QRadioButton* RadioTime = nullptr; // 時系列保存
    QRadioButton* RadioOver = nullptr; // 上書保存
    QLineEdit* Edit2 = nullptr;        // 保存先 (read-only)
    QPushButton* Button1 = nullptr;    // 参　照
    QPushButton* Button2 = nullptr;    // 実　　行
    QPushButton* Button3 = nullptr;    // キャンセル
    QPushButton* Button4 = nullptr;    // 操作説明

    QString source() const { return source_; }
    QString target() const;
    int method() const;

    // Handlers.
    void FormActivate();
    void Edit1Change();
    void RadioGroup1Click();
    void Edit2Enter();
    void Button1Click();
    void Button2Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void recalc();
    void saveSettings();

    QString dataPathName_;
    QString programDir_;
    QString source_;
    BackupSettingsStore& store_;
    QButtonGroup* group_ = nullptr;
    bool activated_ = false;
    bool saved_ = false;
};

}  // namespace pel::core
