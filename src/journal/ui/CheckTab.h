#pragma once
// 仕訳点検, the line tab of the voucher entry screen that lists lines no longer fitting the chart;
// a chosen line's voucher goes to the entry tab through the host.
#include "journal/ShownVoucher.h"
#include "journal/ui/LineTabsHost.h"

#include <QWidget>

#include <map>
#include <utility>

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

class CheckTab : public QWidget {
    Q_OBJECT
public:
    CheckTab(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, LineTabsHost& host,
             QWidget* parent = nullptr);
    ~CheckTab() override;

    void check();  // 仕訳の点検
    // Before the entry tab opens the chosen line's voucher: true when it stands as the check read
    // it (or no line was chosen). A voucher deleted or renumbered since is told, the check run
    // again, and false.
    bool chosenStands();
    controls::TLibGrid* grid() const { return grid_; }

private:
    void lineChosen();

    db::Database& aaa_;
    db::Database& www_;
    core::SharedState& st_;
    LineTabsHost& host_;
    db::Dataset* rows_;
    controls::TLibGrid* grid_;
    ListRead read_;  // what the list shown was read from, and its lines as read
    std::map<std::pair<int, int>, core::JournalLine> lines_;
};

}  // namespace pel::journal
