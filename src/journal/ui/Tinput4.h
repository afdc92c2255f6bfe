#pragma once
// The cash and deposit book ("現金・預金入力"): receipts and payments of one fund account of one
// department, typed like a cash book and kept as simple journal lines (CashBook).
#include "controls/TypedWork.h"
#include "journal/CashBook.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
class Dataset;
}  // namespace pel::db
namespace pel::controls {
class TLibGrid;
}
namespace pel::report {
class Document;
}

namespace pel::journal {

class Tinput4 : public QDialog {
    Q_OBJECT
public:
    Tinput4(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, QWidget* parent = nullptr);
    ~Tinput4() override;

    // BumonChk (input department required unless 0); replaceable.
    std::function<bool(int code, bool inputOnly)> deptCheck;
    // The work copies of the chart and sub-accounts of the current department.
    std::function<void()> refreshChartCopy;
    // 振替仕訳画面へ: the voucher entry screen on a new voucher.
    std::function<void()> openEntry;
    // The print preview; replaceable (tests export the document).
    std::function<void(report::Document& doc)> preview;

    // ---- commands ----------------------------------------------------------------------------
    void getdata();
    bool putdata();      // false: a row was refused (its message shown), nothing written
    void newVoucher();   // 新規伝票
    void addLine();      // 枝番追加
    void deleteRow();    // 削　除
    void recalc();       // 再  計  算
    void print();        // 印　　刷
    void toEntry();      // 振替仕訳画面へ

    // ---- controls, for the keyboard and the tests --------------------------------------------
    controls::TLibGrid* grid() const { return grid_; }
    db::Dataset& rows() const { return *rows_; }
    QComboBox* deptList() const { return dept_; }
    QComboBox* fundList() const { return fund_; }
    QComboBox* subList() const { return fundSub_; }
    QDateEdit* fromDate() const { return from_; }
    QDateEdit* toDate() const { return to_; }
    QPushButton* button(const QString& caption) const;
    QLabel* figure(const QString& caption) const;  // 収入, 支出, 繰越金, 残高, 件数
    QLabel* leftOutNote() const { return leftOut_; }  // the lines the panel counts but the grid leaves out
    const CashScope& scope() const { return scope_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void changeEvent(QEvent* e) override;

private:
    // いいえ to the question on Escape: the typing is dropped, and a line the book added for it
    // that holds nothing else goes too, since nothing of it was stored.
    void dropTypedRow();
    void fillFunds();
    void fillSubs();
    void selectorChanged(QWidget* which);
    // A date of the period entered whole (Enter, the field left, a calendar choice): read again
    // when it changed.
    void periodEntered(QDateEdit* which);
    void reopen();
    void fillNew(int sno, int lastSub);
    bool gridEnter();
    bool rowChecks(db::Dataset& ds);
    void chooseCounterpart();
    void pickHojoForB();
    void moveTo(int column);
    void showCount();
    // 収入, 支出, 繰越金, 残高 as the book stands; tell: an overflow is said, not only blanked.
    void showFigures(bool tell = false);
    void helpClicked();

    db::Database& aaa_;
    db::Database& www_;
    db::Database& hm_;
    core::SharedState& st_;
    CashBook book_;
    CashScope scope_;
    db::Dataset* rows_;
    controls::TLibGrid* grid_;
    QComboBox* dept_;
    QComboBox* fund_;
    QComboBox* fundSub_;
    QDateEdit* from_;
    QDateEdit* to_;
    std::map<QString, QLabel*> figures_;
    QLabel* leftOut_;
    std::vector<QPushButton*> buttons_;
    QString lastCounterpart_;
    bool loaded_ = false;
    bool restoring_ = false;
    // The values for the next new row (枝番追加 after a grid insert).
    int pendingSno_ = 0;
    QDate pendingDate_;
    // What each selector held when it was entered, for putting it back.
    int deptWas_ = 0, fundWas_ = 0, subWas_ = 0;
    QDate fromWas_, toWas_;
    // Typed work: the rows shown against the rows as loaded or last written, the open cell and
    // the row being typed. Every way out (closing, Escape, another department, fund account,
    // sub-account or period, 振替仕訳画面へ) passes it: いいえ reads the book again.
    controls::TypedWork typed_{this, kMsgAskStoreLines};
};

}  // namespace pel::journal
