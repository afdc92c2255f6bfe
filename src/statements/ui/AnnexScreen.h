#pragma once
// What the annex screens share: the grid's columns, the "操作説明" button, the "基準36関係と表示"
// box that shows while "様式の表示" is "する" and the print run.
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "statements/annex/AnnexPrint.h"

#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QWidget;

namespace pel::controls {
class TLibXGrid;
}
namespace pel::db {
class Database;
class Dataset;
}  // namespace pel::db
namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

struct AnnexColumn {
    const char* field;
    const char* title;
    int width;
    bool readOnly;
    bool money;  // shown with the money format
};

// The columns in order on grid over ds.
void addAnnexColumns(pel::controls::TLibXGrid* grid, const std::vector<AnnexColumn>& columns,
                     const QString& moneyFormat);

// A dataset over `table` of db in `index` order (filtered when a filter is given) shown in grid with
// the columns; rows are edited, not added or removed; all read-only when readOnly. Opened on its
// first row.
pel::db::Dataset* openAnnexGrid(pel::controls::TLibXGrid* grid, pel::db::Database& db, const QString& table,
                                const QString& index, const QString& filter, const std::vector<AnnexColumn>& columns,
                                const QString& moneyFormat, bool readOnly);

// "操作説明": opens the help document of `topic` (the Help.<topic> setting); disabled without one.
QPushButton* helpButton(const QString& topic, QWidget* parent);

// "基準36関係と表示", unticked, shown only while the options' "様式の表示" (RadioGroup3) is "する".
QCheckBox* addKijun36Box(pel::core::print::PrintOptions* options, QWidget* parent);

// Sets a print up and shows its preview; a missing template or a bad option's text is named in a
// message box instead.
void showAnnexPrint(QWidget* parent, const std::function<AnnexPrintJob()>& setup);

}  // namespace pel::statements
