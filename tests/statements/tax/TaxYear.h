#pragma once
// A small year for the consumption-tax runs: a data folder and a work folder with the program's
// tables, a chart of a few accounts (the same in every department copy), departments 1 … 3 under
// the corporation 0, and voucher lines added by each test.
#include "common/TempDir.h"
#include "core/dm/DM.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>

#include "platform/report/ReportFixtures.h"  // readable QString failures, the PDF readers

namespace taxtest {

// One journal line: debit side (account, amount, category) and credit side.
struct Line {
    int SNo = 1;
    int Sub_No = 1;
    QDate hizuke{2024, 5, 1};
    QString Lcode;
    QString Rcode;
    double Lkingaku = 0;
    double Rkingaku = 0;
    QVariant LflgS;  // null: no category
    QVariant RflgS;
    int FlgT = 1;
    QVariant FlgX;
    QString tekiyou1 = QStringLiteral("摘要");
    QString tekiyou2;
};

// A one-line voucher of the same amount on both sides.
Line voucherLine(int sno, QDate date, const char* debit, const char* credit, double amount, QVariant debitCategory,
                 QVariant creditCategory);

class TaxYear : public ::testing::Test {
protected:
    void SetUp() override;

    pel::core::TDM& dm() { return **dm_; }
    pel::core::SharedState& st() { return dm().state(); }
    pel::db::Database& aaa() { return dm().AAA(); }
    pel::db::Database& www() { return dm().WWW(); }

    void add(const Line& l);
    // Makes an input department current, or a total department with the given members.
    void selectInput(int code);
    void selectTotal(int code, const std::vector<int>& members);
    // Sets an account's FlgF in every department copy (null: no tax class).
    void setTaxClass(const QString& code, const QVariant& flgF);

    // The given columns of a work table ordered as asked: integers and whole yen without decimals,
    // NULL as "".
    QList<QStringList> rows(const QString& table, const QStringList& columns, const QString& orderBy);

    // Every row of a work table as "column=value" pairs of its non-empty cells, in table order:
    // compares whole rows while the expectations name only what is set.
    QStringList filled(const QString& table, const QString& orderBy);

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm_;
};

}  // namespace taxtest
