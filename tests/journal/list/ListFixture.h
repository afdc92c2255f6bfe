#pragma once
// The voucher chart with the small journal of tests/fixtures/journal/lines.sql in a data folder,
// a work folder holding its chart copies, and the shared state of a year starting 2024-04-01.
#include "../voucher/JournalFixture.h"
#include "platform/report/ReportFixtures.h"  // readable QString failures, the PDF readers

namespace listtest {

class ListTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Rows of a query as "a|b|c" with NULL as "-".
    static QStringList rows(pel::db::Database& db, const QString& sql, const pel::db::Params& params = {});
    // "SNo-Sub_No" of every line of wdenpyo in key order.
    QStringList found();

    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::db::Database www;
    pel::db::Database hm;
    pel::core::SharedState st;
    pel::ui::ScopedScript prompt;
};

}  // namespace listtest
