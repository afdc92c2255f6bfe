#pragma once
// The budget of one department (2, 高等学校) as the budget screen leaves it in the data folder:
// the activity chart with two sections (a six-character section heading, a receipt block of three
// accounts and a payment block of eight lines with the reserve line), the balance lines with
// "基本金組入額合計" and the FlgG 111 / 112 / 992 lines; the funds chart with four revisions, the
// FlgG 112 and 999 lines, the reserve line and the personnel lines 500 to 510. Every test reads
// the prints back from PDF.
#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "platform/report/Document.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace budgettest {

class BudgetYear : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    pel::core::TDM& dm() { return **dm_; }
    pel::db::Database& aaa() { return dm().AAA(); }
    pel::db::Database& www() { return dm().WWW(); }
    // The codes (activity) or SNo (funds) a statement's SQL returns for department 2.
    QStringList keys(const QString& sql, const char* key = "code");
    // The lines of a document's PDF as pdftotext lays them out, blanks folded, empty lines dropped.
    QString pdfText(const pel::report::Document& doc);
    // Compares with expected/<name>.txt; PEL_UPDATE_EXPECTED=1 writes the file instead.
    void expectText(const QString& name, const QString& text);

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm_;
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
