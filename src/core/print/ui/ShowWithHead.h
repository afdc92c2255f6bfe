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

// The two halves of ShowWithHead, for several reports prepared into one document: prepares the
// report with the header dataset (append: after the document's pages), closing the query and
// DispHead afterwards; false after telling the user when it could not be prepared.
bool PrepareWithHead(pel::report::Report& r, pel::report::QuerySource* query, pel::report::Document& doc,
                     bool append);
// Shows a prepared document in the preview (or hands it to the test runner) under a key.
void ShowPrepared(const pel::report::Document& doc, const QString& key, QWidget* parent = nullptr);

// Tests see the prepared document instead of the modal preview.
using PreviewRunner = std::function<void(const pel::report::Document& doc, const QString& key)>;
// Installs a runner (nullptr: the preview window); returns the previous one.
PreviewRunner setPreviewRunner(PreviewRunner runner);

}  // namespace pel::core::print
