#pragma once
// 仕訳一覧表, the line tab of the voucher entry screen that shows the journal as lines of a day or
// of the year; a chosen line's voucher goes to the entry tab through the host.
#include "journal/JournalSearch.h"
#include "journal/ui/LineTabsHost.h"

#include <QWidget>

#include <optional>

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

namespace pel::journal {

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
    // Before the entry tab opens the chosen line's voucher: true when it stands as the list read
    // it (or no line of the list was chosen). A voucher deleted or renumbered since is told, the
    // list read again, and false: the entry tab must not open what now has the number.
    bool chosenStands();

    controls::TLibGrid* grid() const { return grid_; }
    QRadioButton* byNumber() const { return byNumber_; }
    QRadioButton* byDate() const { return byDate_; }
    QPushButton* button(const QString& caption) const;

private:
    void open(LineOrder o, const QDate& day);
    // The list as the year now is, opened as before, on the same line when one still has its key.
    void reread();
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
    LineOrder shownOrder_ = LineOrder::Number;  // how the list shown was opened
    QDate shownDay_;
    ListRead read_;  // what the list shown was read from
};

}  // namespace pel::journal
