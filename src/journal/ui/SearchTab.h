#pragma once
// 仕訳検索, the line tab of the voucher entry screen that searches the journal and corrects simple
// lines in place; a chosen line's voucher goes to the entry tab through the host.
#include "journal/JournalSearch.h"
#include "journal/ui/LineTabsHost.h"

#include <QWidget>

#include <functional>
#include <vector>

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
    // Before the entry tab opens the chosen line's voucher: true when it stands as the search read
    // it (or no line was chosen). A voucher deleted or renumbered since is told, the search run
    // again, and false.
    bool chosenStands();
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

}  // namespace pel::journal
