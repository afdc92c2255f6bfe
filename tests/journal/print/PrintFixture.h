#pragma once
// A year for the voucher prints: the data folder with the small voucher chart (cash and bank
// accounts are fund accounts), three input departments, a total and the corporation row, the
// recording exceptions, a work head with seal titles and two seal images, and vouchers of
// departments 2 and 3 and of department 0 (apportioned). The data module is the test's own.
#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <memory>

namespace printtest {

// Text compared the way pdftotext gives it back: runs of blanks, full-width ones included, as one.
QString plain(QString s);

class PrintYear : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pel::core::TDM& dm() { return **dm_; }
    pel::core::SharedState& st() { return dm().state(); }
    pel::db::Database& aaa() { return dm().AAA(); }
    pel::db::Database& www() { return dm().WWW(); }
    pel::db::Database& hm() { return dm().HM(); }

    // One journal line of the data folder.
    void line(int sno, int sub, const char* date, const char* l, const char* r, qint64 amount, int dept,
              const char* t1 = "", const char* t2 = "", int flgU = 0, int flgV = 0);
    // The work journal of an input department, as a run rebuilds it.
    void workJournalOf(int dept);
    // The document exported to PDF and xlsx holds each text of the expected file
    // tests/fixtures/journal/print/<name>.txt: one text a line, blank and "#" lines skipped; "n:"
    // marks an amount, "p:" a text printed only (page footers stay out of the sheet), "x:" a text
    // of the sheet only (half-width blanks between wide letters do not come back from the PDF).
    void golden(const pel::report::Document& doc, const QString& name);
    // All pages' text of a document.
    static QString text(const pel::report::Document& doc);

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm_;
    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> oldPrompt;
    // The documents the preview would have shown, with the template names.
    std::vector<pel::report::Document> previews;
    QStringList previewKeys;
};

}  // namespace printtest
