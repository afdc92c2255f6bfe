#pragma once
// 補助作業: the bulk tasks over the journal and the doors to the voucher tools and the voucher CSV
// screens, opened from the voucher entry screen. The tasks themselves are the plain functions of
// journal/tools; this screen checks the boxes, asks, runs them and shows the outcome.
//
// Every task that deletes, renumbers or rewrites vouchers across the journal (and every tool
// behind the doors that does) has the year to itself while it runs: another clerk's loaded
// voucher would otherwise be saved over lines that moved under it. The hold is taken before the
// question, so that a clerk who agrees is not refused afterwards. Rebuilding the learning lists
// writes only this program's work folder and takes none.
#include <QDialog>

#include <functional>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class TInput_Work2 : public QDialog {
    Q_OBJECT
public:
    TInput_Work2(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st,
                 QWidget* parent = nullptr);

    // The entry screen's department, handed on to the CSV screens.
    QString aBID;
    int aBBID = 0;
    QString aBumonmei;

    // ---- controls, for the keyboard and the tests ---------------------------------------------
    QLineEdit* rangeFrom() const { return from_; }
    QLineEdit* rangeTo() const { return to_; }
    QRadioButton* oneSeries() const { return oneSeries_; }
    QRadioButton* perDepartment() const { return perDept_; }
    QRadioButton* sharedDescriptions() const { return shared_; }
    QRadioButton* descriptionsPerDepartment() const { return perDeptDesc_; }
    QDateEdit* taxFrom() const { return taxFrom_; }
    QDateEdit* taxTo() const { return taxTo_; }
    QLineEdit* taxLo() const { return taxLo_; }
    QLineEdit* taxHi() const { return taxHi_; }
    QRadioButton* taxChoice(int i) const { return taxHow_[i]; }  // 0 設定, 1 解除, 2 すべて解除
    QLineEdit* oldCode() const { return oldCode_; }
    QLineEdit* newCode() const { return newCode_; }
    QLineEdit* subCodeAccount() const { return account_; }
    QLabel* subCodeName() const { return accountName_; }
    QLabel* banner() const { return banner_; }
    QPushButton* button(const QString& caption) const;

    // ---- commands (the buttons) ---------------------------------------------------------------
    void deleteRange();        // 1 伝票削除の実行
    void renumber();           // 2 伝票番号の付替え
    void openCsv();            // 3 ＣＳＶ入力・出力
    void openCodeMapper();     // 4 科目コードの付け替え
    void rebuild();            // 5 学習箱の再編成
    void openDepartmentMove(); // 7 伝票の部門変更
    void bulkSet();            // 8 一括設定の実行
    void bulkChange();         // 9 一括変更の実行
    void openLoader();         // 10 期間指定した伝票の読込
    void accountEnter();       // 11 Enter in the account box
    void removeSubCodes();     // 11 補助コードの削除
    void openCustomerCsv();    // the hidden button CSV伝票入力
    void toggleCustomerButton();  // double-click on the captionless label

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Runs a task; a refusal or a database error (a locked year) is shown as an error box.
    bool run(const std::function<void()>& task);
    void renumberNow(bool ask);

    db::Database& aaa_;
    db::Database& www_;
    db::Database& hm_;
    core::SharedState& st_;
    QLineEdit *from_, *to_, *taxLo_, *taxHi_, *oldCode_, *newCode_, *account_;
    QRadioButton *oneSeries_, *perDept_, *shared_, *perDeptDesc_;
    QRadioButton* taxHow_[3];
    QDateEdit *taxFrom_, *taxTo_;
    QLabel *accountName_, *banner_, *door_;
    QPushButton* customer_;
};

}  // namespace pel::journal
