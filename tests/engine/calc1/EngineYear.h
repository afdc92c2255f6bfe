#pragma once
// The engine's fixture year (tests/fixtures/engine_year): a data folder and a work folder with the
// program's tables, filled from one CSV file per table, and departments made current through the
// department selection's own steps (the stored members of a total taken as 実行 takes them).
#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace enginetest {

// A fixture file of the engine year.
QString yearFile(const QString& name);

// The rows of a fixture CSV (header first); cells are split at commas, as the fixtures hold none
// inside values.
QList<QStringList> readRows(const QString& path);

// Appends the rows of a CSV to a table: header = field names, empty cell = NULL, every value
// converted to its field's type as the database layer stores it.
void loadTable(pel::db::Database& db, const QString& table, const QString& csvPath);

// Fills an empty data folder (its tables made) with the year: every table's CSV, and the ratio
// column of each department in anbunwari.
void loadEngineYear(pel::db::Database& aaa);

// The given columns of a table in the given order as text: whole amounts without decimals,
// NULL as "".
QList<QStringList> tableRows(pel::db::Database& db, const QString& table, const QStringList& columns,
                             const QString& orderBy);

class EngineYear : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the new data folder (its tables made, nothing in them) before the engine is made:
    // the engine's year; a fixture year of its own replaces it.
    virtual void loadYear() { loadEngineYear(aaa()); }

    // Replaces the data folder's journal with a year of n lines, each a copy of one of the
    // fixture's vouchers of the year (department, adjusting, unsettled and internal marks
    // included) with a new date, number and amount drawn from the seed. With pairInternal an
    // internal transaction is booked by both member departments: a drawn internal line brings
    // every internal shape of the fixture with the same date and amount.
    void randomYear(quint32 seed, int n, bool pairInternal = false);
    // BumonChk on the department, a total with its stored members.
    void select(int code);
    pel::core::SharedState& st() { return (*dm)->state(); }
    pel::db::Database& aaa() { return (*dm)->AAA(); }
    pel::db::Database& www() { return (*dm)->WWW(); }
    pel::engine::TCalc1& calc() { return *calc_; }
    // The period dialog of `form` run over [S, E] for the current department (runPeriod) and
    // nothing more: a total's work journal is left to its readers' step.
    void runForm(pel::core::PeriodForm form, QDate S, QDate E, int seiriMode = 0, int mikessai = 0);

    // An expected CSV of the year, without its header; and the header.
    QList<QStringList> expected(const QString& file);
    QStringList expectedColumns(const QString& file);
    // The work table in the columns and order of an expected CSV.
    QList<QStringList> actual(const QString& table, const QString& expectedFile,
                              const QString& orderBy);

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm;
    std::unique_ptr<pel::engine::TCalc1> calc_;
    pel::engine::TCalc1* previousCalc_ = nullptr;
};

}  // namespace enginetest
