#pragma once
// The data file of the render tool: what a print screen would hand its template, written by hand
// so that a template can be looked at without its screen.
//
// { "sources": { "frxDBDatasetHead": [ { "法人名": "学校法人テスト学園", "至期日": "2025-03-31" } ],
//                "frxDBDataset1": { "fields": ["code", "kamoku", "Lkingaku"],
//                                   "rows": [ ["01110", "現金", 1200] ] } },
//   "texts": { "memoTitle": "総勘定元帳" },
//   "visible": { "SysMemo2": false },
//   "variables": { "StartPage": 1 } }
//
// A source is a list of rows as objects (fields in the order they first appear) or fields and
// rows as lists. Texts ending in a date ("2025-03-31") stay text; the template's formats apply to
// numbers. Names the template lacks are errors, as they are for a screen.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace pel::report {
class Report;
class MemoryTable;
}  // namespace pel::report

namespace pel::app {

struct RenderData {
    std::vector<std::shared_ptr<report::MemoryTable>> sources;  // kept for the report's lifetime
};

// Applies the data file to a loaded report; false with a message when the file cannot be read or
// names what the template lacks.
bool applyRenderData(report::Report& r, const QByteArray& json, RenderData& keep, QString* error);

// The whole tool: loads `templ` (a name under reports/ or a path to a .json file), applies the data
// file and writes the PDF. Returns false with a message.
bool renderToPdf(const QString& templ, const QString& dataFile, const QString& pdf, QString* error);

}  // namespace pel::app
