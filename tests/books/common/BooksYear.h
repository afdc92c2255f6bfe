#pragma once
// The books' fixture year (tests/fixtures/books_year): the engine's year with the books' rows
// appended to the data folder, and the period run a books screen starts from.
#include "engine/calc1/EngineYear.h"

#include <QDate>

namespace bookstest {

// A file of the books' fixture year.
QString booksFile(const QString& name);

class BooksYear : public enginetest::EngineYear {
protected:
    void SetUp() override;
    // Makes the department current and runs the engine over [S, E] of the year starting
    // 2024-04-01 with the adjusting and unsettled choices; the work head gets the period.
    void run(int department, int seiriMode = 0, int mikessai = 0, QDate S = QDate(2024, 5, 1),
             QDate E = QDate(2024, 5, 31));
    // The program folder's settings tables the period dialogs and the entry screen keep their
    // choices in (HeadM with one row, Regist).
    void programTables();
};

}  // namespace bookstest
