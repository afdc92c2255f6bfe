#pragma once
// The statements' fixture year (tests/fixtures/statements_year): the engine's year with the books'
// rows on top and the statements' script run over them, in a data folder and a work folder; a
// department's statements computed as the period dialog of the statements runs them.
#include "engine/calc1/EngineYear.h"

#include <QString>

namespace stmttest {

// A file of the statements' fixture year.
QString statementsYearFile(const QString& name);

// Appends the books' rows and runs the statements' script on a data folder that holds the
// engine's year.
void extendToStatementsYear(pel::db::Database& aaa);

// A member of an xlsx file ("xl/worksheets/sheet1.xml").
QString xlsxMember(const QString& xlsx, const QString& member);
// True when a worksheet holds the amount in a number cell (no shared-string type).
bool sheetHoldsNumber(const QString& sheetXml, qint64 amount);

class StatementsGoldenYear : public enginetest::EngineYear {
protected:
    void SetUp() override;
    // The department selected and the whole fiscal year run as 決算書's period dialog runs it.
    void runYear(int department);
};

}  // namespace stmttest
