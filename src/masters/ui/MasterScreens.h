#pragma once
// The masters' screens that the main menu opens by name: "TBumonM" (部門登録, returns its flg),
// "Tanbunsette" (按分比設定) and "Tkamoku_Pelm" (活動区分資金科目の設定).
#include <QString>

namespace pel::masters {

// What the department screen hands to the chart editor ("Tkamoku") when it edits a chart template
// instead of the data folder's chart.
struct ChartEditorOptions {
    QString templateDir;
};

void registerMasterScreens();

}  // namespace pel::masters
