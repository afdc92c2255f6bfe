#pragma once
// The fixed-asset schedule: rebuilt from the work chart at every opening, remarks typed in the
// grid, the print with its options and notes, and the spreadsheet export.
#include "statements/ui/ScheduleScreen.h"

namespace pel::db {
class Dataset;
}

namespace pel::statements {

class Tkoteimeisai : public ScheduleScreen {
    Q_OBJECT
public:
    explicit Tkoteimeisai(QWidget* parent = nullptr);
    ~Tkoteimeisai() override;

    pel::db::Dataset* Query1 = nullptr;  // koteimeisai, the shown rows

    void print() override;

protected:
    void openTable() override;
    void done(int r) override;
};

}  // namespace pel::statements
