#pragma once
// 仕訳点検, the line tab of the voucher entry screen that lists lines no longer fitting the chart;
// a chosen line's voucher goes to the entry tab through the host.
#include "journal/ui/LineTabsHost.h"

#include <QWidget>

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
