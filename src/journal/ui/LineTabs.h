#pragma once
// The three line tabs of the voucher entry screen: 仕訳一覧表 (the journal as lines of a day or of
// the year), 仕訳検索 (search with in-place correction of simple lines) and 仕訳点検 (lines that no
// longer fit the chart). Each tab chooses a line's voucher for the entry tab through the host.
#include "journal/JournalSearch.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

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

// What the tabs need of the entry screen.
struct LineTabsHost {
    std::function<QDate(bool* numbers)> headerDate;  // the header's year / month / day
    std::function<void(const QDate&)> setHeaderDate;
    std::function<void(int dept)> selectDept;        // the header's department selector
    std::function<int()> voucherDept;
    std::function<void(int dept)> setVoucherDept;    // voucher and current department
    std::function<bool(int code, bool inputOnly)> deptCheck;  // BumonChk
    std::function<bool()> confirmSearch;             // 変更を確定 of the search tab
    std::function<void()> openEntry;                 // to the entry tab
};

// Opens a help document under the installation's HomePageUrl setting (nothing when unset).
void openHelpDocument(db::Database& hm, const QString& document);

class LineListTab : public QWidget {
    Q_OBJECT
public:
    LineListTab(db::Database& aaa, db::Database& hm, core::SharedState& st, LineTabsHost& host,
                QWidget* parent = nullptr);
    ~LineListTab() override;

    void enter();           // the tab was entered
    void today();           // 当日絞込
    void order(LineOrder o);  // 伝票番号 / 日　付
    void closeList();       // 新規(F5) and 補助作業 close the list

    controls::TLibGrid* grid() const { return grid_; }
    QRadioButton* byNumber() const { return byNumber_; }
    QRadioButton* byDate() const { return byDate_; }
    QPushButton* button(const QString& caption) const;

private:
    void open(LineOrder o, const QDate& day);
    void lineChosen();
    std::optional<int> deptFilter() const;

    db::Database& aaa_;
    db::Database& hm_;
    core::SharedState& st_;
    LineTabsHost& host_;
    db::Dataset* list_;
    controls::TLibGrid* grid_;
    QRadioButton* byNumber_;
    QRadioButton* byDate_;
    bool ordered_ = false;
};

class SearchTab : public QWidget {
    Q_OBJECT
public:
    SearchTab(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, LineTabsHost& host,
              QWidget* parent = nullptr);
    ~SearchTab() override;

    void enter();
    void run();              // 検索実行
    // 変更を確定 with its question; false only when the user said Yes and the write was refused.
    bool confirm();
    void print();            // 印　刷

    JournalSearch& search() { return search_; }
    controls::TLibGrid* grid() const { return grid_; }
    QLineEdit* field(const QString& name) const;  // "Lcode", "Rcode", "LHcode", "RHcode", "tekiyou",
                                                  // "from", "to", "lower", "upper"
    QLabel* nameOf(const QString& codeField) const;  // the name beside "Lcode", "Rcode", "LHcode", "RHcode"
    QComboBox* kind() const { return kind_; }
    QRadioButton* allDepts() const { return all_; }
    QRadioButton* perDept() const { return perDept_; }
    QComboBox* deptSelector() const { return dept_; }
    QRadioButton* sortByDate() const { return sortDate_; }
    QPushButton* button(const QString& caption) const;
    QLabel* countLabel() const { return count_; }
    QLabel* debitLabel() const { return debit_; }
    QLabel* creditLabel() const { return credit_; }

    // The preview is replaceable (tests export the document instead).
    std::function<void(report::Document& doc)> preview;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fieldEnter(QLineEdit* f);
    void accountEnter(bool debit);
    void subAccountEnter(bool debit);
    void deptChoice();
    void reopen();
    void showTotals();
    bool gridEnter();
    void lineChosen();

    db::Database& aaa_;
    db::Database& www_;
    db::Database& hm_;
    core::SharedState& st_;
    LineTabsHost& host_;
    JournalSearch search_;
    db::Dataset* rows_;
    controls::TLibGrid* grid_;
    QLineEdit *lcode_, *rcode_, *lh_, *rh_, *tekiyou_, *from_, *to_, *lower_, *upper_;
    QLabel *lname_, *rname_, *lhname_, *rhname_;
    QComboBox* kind_;
    QComboBox* dept_;
    QRadioButton *all_, *perDept_, *sortNumber_, *sortDate_;
    QLabel *count_, *debit_, *credit_;
    std::vector<QPushButton*> buttons_;
};

class CheckTab : public QWidget {
    Q_OBJECT
public:
    CheckTab(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, LineTabsHost& host,
             QWidget* parent = nullptr);
    ~CheckTab() override;

    void check();  // 仕訳の点検
    controls::TLibGrid* grid() const { return grid_; }

private:
    void lineChosen();

    db::Database& aaa_;
    db::Database& www_;
    core::SharedState& st_;
    LineTabsHost& host_;
    db::Dataset* rows_;
    controls::TLibGrid* grid_;
};

}  // namespace pel::journal
