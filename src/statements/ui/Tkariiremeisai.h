#pragma once
// The borrowings schedule: rebuilt from the work chart, sub-accounts and journal at every opening,
// rate, term and remark typed in the grid, the print with its options and notes, and the
// spreadsheet export.
#include "statements/ui/ScheduleScreen.h"

namespace pel::db {
class Dataset;
}

namespace pel::statements {

class Tkariiremeisai : public ScheduleScreen {
    Q_OBJECT
public:
    explicit Tkariiremeisai(QWidget* parent = nullptr);
    ~Tkariiremeisai() override;

    pel::db::Dataset* Table1 = nullptr;  // kariiremeisai

    void print() override;

protected:
    void openTable() override;
    void done(int r) override;
};

}  // namespace pel::statements
