#pragma once
// A work chart of a small year as the period run leaves it for the statements: the balance sheet
// and activity accounts in kamoku, the fund lines in kamoku2, the period in head. Each test adds
// or changes the rows it keys on.
#include "common/TempDir.h"
#include "core/dm/DM.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace stmttest {

// One chart row; an unset amount or flag stays NULL.
struct Row {
    QString code;
    QString name;
    QVariant FlgA, FlgB, FlgC, FlgE, FlgG, FlgH;
    QVariant budget, initialBudget, prior, total, opening, diff;
    int SNo = 0;  // kamoku2 only
};

class StatementYear : public ::testing::Test {
protected:
    void SetUp() override;
    pel::core::TDM& dm() { return **dm_; }
    pel::db::Database& www() { return dm().WWW(); }
    void add(const QString& table, const Row& r);
    // The codes a SELECT over a work table returns, in its order.
    QStringList codes(const QString& sql);

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm_;
};

}  // namespace stmttest
