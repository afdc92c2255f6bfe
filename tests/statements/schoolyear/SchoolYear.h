#pragma once
// The school fixture year (tests/fixtures/school_year): a data folder set up the way a new user
// sets one up (chart template 教育・管理分離型 installed and copied by 部門設定, the chart pushed to
// the departments, openings typed in 繰越金設定, vouchers read through the voucher CSV import),
// and the statements of a department read back from the work folder as amounts by line.
#include "engine/calc1/EngineYear.h"

#include "engine/PeriodRun.h"

#include <QMap>
#include <QString>

#include <optional>

namespace schooltest {

// A file of the school year.
QString schoolYearFile(const QString& name);

// Amounts in whole yen by a line's key.
using Lines = QMap<QString, qint64>;

class SchoolYear : public enginetest::EngineYear {
protected:
    void loadYear() override;

    // The department selected and the whole fiscal year run as the period dialog of 決算書 (Kikan)
    // or of 内訳表 (Kikan3C) runs it; the findings of the run are returned.
    pel::engine::PeriodResult runYear(int department, pel::engine::PeriodForm form);

    // The work chart's rows by code but the headings (FlgA 9, 10): 残高合計, or 前残高 (the
    // balance at the period's start).
    Lines accounts(const char* column);
    // The fund lines by name, a small line under its middle total as "大科目／小科目": 残高合計.
    Lines fundLines();
    // The departmental breakdown's fund lines, keyed as fundLines, in one amount column
    // ("部門1", "部門2", "kei").
    Lines breakdownFundLines(const QString& column);
    // The departmental breakdown's account rows but the headings, keyed as accounts, in one amount
    // column.
    Lines breakdownAccounts(const QString& column);
    // The funds statement by activity section opened as its screen opens it, by
    // "section／subsection／name" (the section results and what follows them by name).
    Lines activityLines();
    // The basic-fund schedule built as its screen builds it: the three amounts of every row that
    // carries figures, by "block／row" (a row "計" named after the heading above it).
    struct FundRow {
        std::optional<qint64> youkumi, kumi, mikumi;
    };
    QMap<QString, FundRow> basicFundRows();
};

}  // namespace schooltest
