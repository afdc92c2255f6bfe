#pragma once
// The print of 繰越金設定: the opening balance sheet of one department, the debit-side list beside
// the credit-side list, with the options of its print screen.
#include "core/print/PrintConventions.h"

#include <QDate>

#include <memory>

namespace pel::report {
class QuerySource;
class Report;
}  // namespace pel::report

namespace pel::migration {

inline constexpr int kRegOpeningPrint = 206;

// RadioGroup1 ０円の科目, RadioGroup2 印刷範囲, RadioGroup1B 大科目の0円, RadioGroup4 ０円の表示,
// RadioGroup8 大科目の網掛け, Edit1 行間隔, Edit2 フォントサイズ, with their Regist slots.
std::vector<core::print::OptionSpec> openingPrintOptions();

struct OpeningPrintJob {
    std::unique_ptr<report::Report> report;
    std::shared_ptr<report::QuerySource> debit;   // dsetBSL
    std::shared_ptr<report::QuerySource> credit;  // DsetBSR
};

// Loads the template, builds both lists on aaa for department `bumon` and applies the options:
// title with the SeiriMode suffix, MemoEnd the date before the year's first day (as the data
// module writes a date of kind 0), zero display, shading, row pitch and font size. Throws
// core::print::NotANumber when the row pitch or font size is no whole number, report::ReportError
// when the template cannot be loaded.
OpeningPrintJob setupOpeningPrint(const core::print::OptionValues& o, int seiriMode, db::Database& aaa, int bumon,
                                  const QString& endDateText);

}  // namespace pel::migration
