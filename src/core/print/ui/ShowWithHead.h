#pragma once
// The last step of every print: the report, with the report-header dataset frxDBDatasetHead over
// the data module's DispHead, is prepared afresh and shown in the preview (print, PDF, xlsx);
// the queries and DispHead are closed when the preview closes.
#include <QString>

#include <functional>

class QWidget;

namespace pel::report {
class Document;
class QuerySource;
class Report;
}  // namespace pel::report

namespace pel::core::print {

// Prepares and previews; false (after telling the user through the prompt) when the report could
// not be prepared.
bool ShowWithHead(pel::report::Report& r, pel::report::QuerySource* query, QWidget* parent = nullptr);

// Tests see the prepared document instead of the modal preview.
using PreviewRunner = std::function<void(const pel::report::Document& doc, const QString& key)>;
// Installs a runner (nullptr: the preview window); returns the previous one.
PreviewRunner setPreviewRunner(PreviewRunner runner);

}  // namespace pel::core::print
