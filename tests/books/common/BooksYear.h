#pragma once
// The books' fixture year (tests/fixtures/books_year): the engine's year with the books' rows
// appended to the data folder, the period run a books screen starts from, the program folder's
// settings tables, and the read-back of prints against the expected texts.
#include "engine/calc1/EngineYear.h"

#include <QDate>

namespace pel::report {
class Document;
}

namespace bookstest {

// A file of the books' fixture year.
QString booksFile(const QString& name);

class BooksYear : public enginetest::EngineYear {
protected:
    void SetUp() override;
    // Makes the department current and runs the ledgers' period over [S, E] of the year starting
    // 2024-04-01 with the adjusting and unsettled choices (runPeriod), the work journal made ready
    // as the books' screens make it.
    void run(int department, int seiriMode = 0, int mikessai = 0, QDate S = QDate(2024, 5, 1),
             QDate E = QDate(2024, 5, 31));
    // The program folder with the settings tables the period dialogs, the print options and the
    // entry screen keep their choices in (HeadM with one row, Regist).
    pel::db::Database& programFolder();
    // A prepared document as pdftotext reads its PDF export; *xlsxSheet gets the first sheet of
    // its spreadsheet export.
    QString pdfText(const pel::report::Document& doc, const QString& name, QString* xlsxSheet = nullptr);
    // Compares with expected/<name>; PEL_UPDATE_EXPECTED=1 writes the file instead.
    void expectFile(const QString& name, const QByteArray& bytes);
    // The same for expected/<name>.txt holding the text in UTF-8.
    void expectText(const QString& name, const QString& text);
};

}  // namespace bookstest
