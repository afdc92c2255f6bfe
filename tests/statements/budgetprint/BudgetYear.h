#pragma once
// The budget prints' fixture year (tests/fixtures/budget_year): the statements' golden year with
// 高校 (2)'s budget added by the budget year's script, 高校 the current department, the work head
// and statement names as the budget screen leaves them. Every test reads the prints back from PDF.
#include "core/dm/DM.h"
#include "platform/report/Document.h"
#include "statements/kessan/StatementsGoldenYear.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace budgettest {

class BudgetYear : public stmttest::StatementsGoldenYear {
protected:
    void SetUp() override;
    void TearDown() override;
    pel::core::TDM& tdm() { return **dm; }
    // The codes (activity) or SNo (funds) a statement's SQL returns for department 2.
    QStringList keys(const QString& sql, const char* key = "code");
    // The lines of a document's PDF as pdftotext lays them out, blanks folded, empty lines dropped.
    QString pdfText(const pel::report::Document& doc);
    // Compares with expected/<name>.txt; PEL_UPDATE_EXPECTED=1 writes the file instead.
    void expectText(const QString& name, const QString& text);

    // The previews the screens opened: their keys and their PDF texts.
    QStringList previews, texts;
    // The document's own text of each preview (all pages), for what pdftotext spaces by guess.
    QStringList docTexts;
    QList<int> pageCounts;
    // With exportXlsx set, the first sheet of each preview's spreadsheet export.
    bool exportXlsx = false;
    QStringList sheets;
};

}  // namespace budgettest
