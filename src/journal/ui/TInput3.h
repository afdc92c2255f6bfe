#pragma once
// The voucher entry screen ("伝票入力"): transfer vouchers are typed, corrected, copied, deleted
// and printed here. Modal and maximised, with the tabs 仕訳入力 (header, line grid, totals and
// the tax legend), 仕訳一覧表, 仕訳検索 and 仕訳点検.
//
// The screen moves over the voucher list (every voucher number, or the department's with
// per-department numbering) and is in one of two modes: a new voucher (DenpyoFlg 1,
// "新規登録モード") or an existing one (DenpyoFlg 0, "訂正モード"). The write and the delete are
// VoucherWriter's; this screen gathers the header and the grid for it and shows the result.
#include "controls/TypedWork.h"
#include "journal/Voucher.h"
#include "journal/ui/LineTabsHost.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class CheckTab;
class DenpyoGrid;
struct WriteFault;
class LineListTab;
class SearchTab;

inline const QString kMsgAskSave = controls::kMsgAskSave;
inline const QString kMsgCopyVoucher = QStringLiteral("この伝票を新規データとして複写します。");
inline const QString kMsgProblem = QStringLiteral("問題が発生！！");
inline const QString kMsgYearTooLarge = QStringLiteral("このシステムでは入力できませんのでバージョンアップして下さい。");
inline const QString kMsgMonthAgain = QStringLiteral("もう一度,入れ直してください。");
inline const QString kMsgNoSuchVoucher = QStringLiteral("伝票番号【%1】はありません。");
// A write refused because another program locked the year since the screen opened.
inline const QString kMsgLockedSince =
    QStringLiteral("このデータは他のユーザーがロックしましたので、この画面では書き込みできません。参照だけができます。");
// A write refused because the year's lock could not be read (the refusal said that the file may be
// damaged): nobody locked it, but the screen cannot write either.
inline const QString kMsgLockUnreadableSince =
    QStringLiteral("このデータのロックの状態を読み取れませんので、この画面では書き込みできません。参照だけができます。");
// A new voucher stored under another number than the one shown (another clerk stored vouchers
// of the department meanwhile): %1 the number shown, %2 the number stored.
inline const QString kMsgStoredAs =
    QStringLiteral("伝票番号【%1】は他のユーザーが使用しましたので、伝票番号【%2】で登録しました。");
// Closing with typed work that the lock keeps from being written.
inline const QString kAskDropLocked = QStringLiteral(
    "入力した伝票はデータがロックされたため書き込めません。\n入力した内容を破棄して閉じてもよいですか。");
// The same when the lock could not be read: nobody is said to have locked it.
inline const QString kAskDropLockUnreadable = QStringLiteral(
    "入力した伝票は、このデータのロックの状態を読み取れませんので書き込めません。\n入力した内容を破棄して閉じてもよいですか。");
inline constexpr int kRegInput3 = 7345;   // Regist row of 予算表示
inline constexpr int kRegDenpyoPrint = 1;  // Regist row the voucher prints read

class TInput3 : public QDialog {
    Q_OBJECT
public:
    // aaa: the data folder; www: the work folder (chart copy, learning lists, dictionary);
    // hm: the program folder (Regist, installation settings). Opens as the shared state says:
    // DenpyoFlg 1 a new voucher, 0 the voucher OpenDenpyoNo, of the current department.
    TInput3(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& state,
            QWidget* parent = nullptr);
    ~TInput3() override;

    // Department selection (BumonChk): replaceable; the default selects without the member dialog.
    using DeptCheck = std::function<bool(int code, bool inputOnly)>;
    void setDeptCheck(DeptCheck check);
    // Refreshes the work copies of the chart / sub-accounts of the current department
    // (WkamokuCopy, WkhojoCopy); none by default.
    std::function<void()> refreshChartCopy;
    std::function<void()> refreshSubAccountCopy;
    // The print screens and the auxiliary tasks, by the button's caption; later screens fill it.
    std::function<void(const QString& command)> openSubScreen;

    // ---- controls, for the keyboard and the tests --------------------------------------------
    DenpyoGrid* grid() const { return grid_; }
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* numberField() const { return number_; }
    QLineEdit* countField() const { return count_; }
    QComboBox* deptSelector() const { return dept_; }
    QLineEdit* yearField() const { return year_; }
    QLineEdit* monthField() const { return month_; }
    QLineEdit* dayField() const { return day_; }
    QLineEdit* searchNumber() const { return search_; }
    QCheckBox* seiriBox() const { return seiri_; }
    QCheckBox* mikessaiBox() const { return mikessai_; }
    QCheckBox* budgetBox() const { return budget_; }
    QCheckBox* smallBox() const { return small_; }
    QLabel* writtenLabel() const { return written_; }
    QLabel* modeLabel() const { return mode_; }
    QLabel* legend() const { return legend_; }
    QLabel* debitTotal() const { return debitTotal_; }
    QLabel* creditTotal() const { return creditTotal_; }
    QLabel* difference() const { return difference_; }
    QPushButton* button(const QString& caption) const;
    QWidget* searchNotes() const { return searchNotes_; }  // the bar's notes on the search tab
    LineListTab* listTab() const { return listTab_; }
    SearchTab* searchTab() const { return searchTab_; }
    CheckTab* checkTab() const { return checkTab_; }

    VoucherState& voucher() { return voucher_; }
    const std::vector<int>& voucherListNumbers() const { return list_; }
    bool readOnlyVoucher() const { return tooMany_; }

    // ---- commands ----------------------------------------------------------------------------
    void newVoucher();       // 新規(F5)
    bool writeVoucher();     // 書込（F7): true when written
    void deleteVoucher();    // 伝票削除
    void copyVoucher();      // 複写
    void revert();           // 編集前に戻す
    void navigate(int how);  // 0 first, 1 prior, 2 next, 3 last
    void pageUp();
    void pageDown();
    void searchEnter();      // Enter in 伝票番号検索: the voucher as the data folder holds it now
    void templateClick();    // 雛型読出 / 雛型登録
    void subScreen(const QString& command);
    // AskSaveUnsaved: typed work that is not written (leaveTyped) is settled before a print or a
    // task; false when the clerk stays or the write was refused.
    bool askSaveUnsaved();
    void deptChanged();      // the department selector's change routine

    // The tax legend's lines for a consumption-tax mode.
    static QStringList legendLines(int syohizeiMode);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void prepare();
    void activate();
    void load();
    void loadNew();
    bool loadExisting();
    void showTotals();
    void reopenList();
    void moveListTo(int sno);
    void showStored(int sno);  // the list read again, the voucher sno as stored (gone: the next)
    void setMode(bool isNew);
    void selectDept(int code);
    void setVoucherDept(int code);  // voucher and current department, InputBumon
    // The top bar of a tab: the entry commands on 仕訳入力, the notes on 仕訳検索.
    void showBar(int tab);
    void tabChanged(int index);
    LineTabsHost lineTabsHost();
    bool dateLeft(QLineEdit* field);
    void tellNextYear(const QDate& date);
    void openHelp(const QString& document);
    void saveOptions();
    int voucherDept() const { return voucher_.DenpyoBumonNo; }
    // What the clerk can change of the voucher shown: the date fields, the two marks and each
    // line's stored fields, one text per field or line.
    using Typed = QStringList;
    Typed typedNow() const;
    // Typed and not written: the voucher shown differs from the voucher loaded (a new one from
    // the empty voucher it opened as, whichever side was typed).
    bool typedUnwritten();
    // Every way of leaving the voucher shown (another voucher, a new one, a search, a tab, a
    // print or task that loads again, the department, closing) asks the same question before
    // typed work that is not written is dropped: はい writes it, いいえ drops it, キャンセル stays.
    // True when the command may go on.
    bool leaveTyped();
    // After a refused write: the cursor on the field the refusal names, else where it was.
    void cursorAfterRefusal(const WriteFault& fault, QWidget* was);
    // After a refused write: when the year is now locked, the screen turns read-only as a locked
    // opening shows it, and says so once.
    void noteLockedSince();
    // Locked while open: no write is offered, but typed work still counts.
    bool lockedAtOpen() const;

    db::Database& aaa_;
    db::Database& www_;
    db::Database& hm_;
    core::SharedState& st_;
    VoucherState voucher_;
    DeptCheck deptCheck_;
    std::vector<int> list_;
    int pos_ = -1;  // cursor in list_
    bool dateHeld_ = false;
    bool prepared_ = false;
    bool tooMany_ = false;
    bool shown_ = false;
    bool lockedSince_ = false;  // the year was locked by another program while the screen was open
    QString lockedSinceText_;   // what F7 says since then (kMsgLockedSince or kMsgLockUnreadableSince)
    bool lockUnreadableSince_ = false;  // ... because its lock could not be read
    int lastTab_ = 0;
    controls::TypedWork typed_{this};  // the voucher shown against the voucher as last loaded

    DenpyoGrid* grid_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* count_ = nullptr;
    QComboBox* dept_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* year_ = nullptr;
    QLineEdit* month_ = nullptr;
    QLineEdit* day_ = nullptr;
    QCheckBox* seiri_ = nullptr;
    QCheckBox* mikessai_ = nullptr;
    QCheckBox* budget_ = nullptr;
    QCheckBox* small_ = nullptr;
    QLabel* written_ = nullptr;
    QLabel* mode_ = nullptr;
    QLabel* legend_ = nullptr;
    QLabel* debitTotal_ = nullptr;
    QLabel* creditTotal_ = nullptr;
    QLabel* difference_ = nullptr;
    QWidget* entryBar_ = nullptr;
    QWidget* searchNotes_ = nullptr;
    QPushButton* template_ = nullptr;
    std::vector<QPushButton*> buttons_;
    LineTabsHost lineHost_;
    LineListTab* listTab_ = nullptr;
    SearchTab* searchTab_ = nullptr;
    CheckTab* checkTab_ = nullptr;
};

}  // namespace pel::journal
