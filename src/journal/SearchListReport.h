#pragma once
// The report "検索仕訳の一覧表": the lines of the last search (wdenpyo) in the chosen order.
#include <QString>

namespace pel::db {
class Database;
}
namespace pel::report {
class Document;
}

namespace pel::journal {

// Prepares the report over wdenpyo of the work folder; false with the error when it cannot.
bool prepareSearchList(db::Database& www, bool byDate, report::Document& doc, QString* error = nullptr);

}  // namespace pel::journal
