#pragma once
// What the annex schedules' screens share: the grid's columns, the "操作説明" button and the
// "基準36関係と表示" box that shows while "様式の表示" is "する".
#include <QString>

#include <vector>

class QCheckBox;
class QPushButton;
class QWidget;

namespace pel::controls {
class TLibXGrid;
}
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

// "操作説明": opens the help document of `topic` (the Help.<topic> setting); disabled without one.
QPushButton* helpButton(const QString& topic, QWidget* parent);

// "基準36関係と表示", unticked, shown only while the options' "様式の表示" (RadioGroup3) is "する".
QCheckBox* addKijun36Box(pel::core::print::PrintOptions* options, QWidget* parent);

}  // namespace pel::statements
