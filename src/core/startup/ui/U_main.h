#pragma once
// The main form: three tabs of commands with the department list, the start sequence on first
// activation, and the saving of the current department when the program closes.
#include "core/startup/MenuCommands.h"
#include "core/startup/WorkFolder.h"
#include "core/startup/ui/U_PassChk.h"

#include <QMainWindow>
#include <QMap>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibXGrid;
}

namespace pel::core {

class TDM;
struct MenuCommand;

class Tmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmain(TDM& dm, QWidget* parent = nullptr);
    ~Tmain() override;

    // Runs the start sequence once (the first activation runs it by itself; tests call it).
    void startSequence();
    bool started() const { return started_; }

    // Opens or reopens the data folder named by DataPathName; false when the program must end.
    bool OpenDataFolder();
    // Tests that no program (this one included) holds the data folder's editing lock, which every
    // screen that writes takes while it is open; shows the refusal otherwise.
    bool CheckExclusive();

    // Runs a command of the menu table by its button name, as a click would.
    void runCommand(const QString& id);
    QPushButton* commandButton(const QString& id) const;

    void PageControl1Change();

    // Controls, named as the form names them.
    QTabWidget* PageControl1 = nullptr;
    controls::TLibXGrid* DBGrid1 = nullptr;
    // The department list's table: every row of BUMON of the open data folder.
    std::unique_ptr<db::Dataset> BumonTB;
    QLabel* L1 = nullptr;
    QLabel* L3 = nullptr;
    QLabel* LabelPath = nullptr;
    QLabel* LabelLock = nullptr;
    QWidget* PanelBumonInOut = nullptr;
    QPushButton* BtnRateoRatena = nullptr;  // hidden maintenance: older-format upgrade
    QPushButton* BtnReIndex2 = nullptr;     // hidden maintenance: department copies put back
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHomePage = nullptr;
    QPushButton* BtnVersionUp = nullptr;
    QPushButton* BtnRemote = nullptr;
    QPushButton* BtnNews = nullptr;

    QString memoBID;

    // The code of the department row under the list's cursor, -1 when the list is empty.
    int cursorBumonCode() const;
    bool locateBumon(int code);
    void reloadBumonList();
    int bumonRowCount() const;
    // F1 of the row under the cursor (1: input department).
    int cursorBumonF1() const;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildTab(int tab);
    bool selectDepartment(const MenuCommand& c, int rowCode);
    void runAfter(const QString& id, int rowCode);
    void resetDir();
    void FormClose();
    // What this program registered in the lasting tables of a work folder of its own, carried
    // back as it ends (once), what the carrying says told here.
    void carryLastingBack(QWidget* parent);
    void DBGrid1Click();
    void commandKaikeiKisyu();
    void commandBumon();
    void commandDataPath();
    void commandPathRec();
    void commandLock();
    void commandReIndex();
    // For the commands that replace the year's files (the new year, the repair): false, the user
    // told to end them, while another program has the data folder open.
    bool folderAlone();
    void commandConvert();
    void commandLinkD();
    void commandVersionUp();
    void commandRemote();
    void commandRateoRatena();
    // Tells the lock and answers true when the open year is locked.
    bool refusedAsLocked();
    void commandReIndex2();
    void commandPeriod(const QString& dialog, const PeriodDialogOptions& options,
                       const QString& screen, bool ledger);
    void refreshWorkHeadDates(bool withKisyu);
    // Disables the commands a view-only login disables, while the login is view-only or the data
    // folder read-only, and enables them otherwise.
    void applyViewOnly();
    // Re-reads the department list before a command takes the row under its cursor; false (the
    // user told) when the row then holds another department than the one shown.
    bool cursorDepartmentAsShown();
    void applyLockState();
    // A lock another program took since the folder was opened: the menu and every screen opened
    // from now on treat the year as locked.
    void refreshLockState();
    bool fallbackBumonChk(int code, bool Bchk);
    void abortStart();
    // The folder that keeps the data folder from opening because it cannot be written, as the
    // message names it ("作業フォルダ【…】"): the work folder (or the program folder holding it), or
    // the data folder when `dataReadOnly`; empty when nothing stands in the way.
    QString readOnlyObstacle(bool dataReadOnly) const;
    // Opening the data folder failed on a damaged database file: names the folder and offers the
    // repair (once per start). Nothing when the failure was no damage or the user declined (the
    // caller ends as before); otherwise whether the folder opened after the repair.
    std::optional<bool> repairDamagedStart(const std::exception& e);
    QString setting(const char* name);

    TDM& dm_;
    QMap<QString, QPushButton*> buttons_;
    TPassChk PassChk;
    bool started_ = false;
    // This program's work folder, held until the program ends.
    WorkFolderHold workFolder_;
    bool dataOpen_ = false;
    bool lastingCarried_ = false;
    // The open data folder is one this account cannot write: opened read-only.
    bool dataReadOnly_ = false;
    bool repairOffered_ = false;
};

}  // namespace pel::core
