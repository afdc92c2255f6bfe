// The stages each dialog runs, by path and choices; the reading of stored choices.
#include "engine/PeriodRun.h"

#include <gtest/gtest.h>

using namespace pel::engine;

// Each row gives a dialog form, whether the department is a total, the choices, and the stage
// names that describePlan gives for stagePlan's result.
TEST(PeriodPlan, StagesByDialogPathAndChoices)
{
    struct Row {
        const char* name;
        PeriodForm form;
        bool aggregate;
        PeriodChoices choices;
        QStringList stages;
    };
    // naitori asks for internal transactions to be left out. comparison adds the comparison
    // columns, and amounts is the breakdown's own choice.
    PeriodChoices none;
    PeriodChoices internal;
    internal.naitori = 1;
    PeriodChoices compare;
    compare.comparison = 1;
    PeriodChoices both = internal;
    both.comparison = 1;
    PeriodChoices amounts;
    amounts.amounts = 1;
    amounts.naitori = 1;
    // On a total naitori adds naitoriDenpyou and CreateTable(True). On an input department it sets
    // Calc1's last flag instead. Kikan ignores comparison, Kikan1B adds the B stages, Kikan3C
    // passes True without a total, and KikanD passes False throughout.
    const Row rows[] = {
        {"statements, plain", PeriodForm::Kikan, true, none,
         {"makeDenpyou", "CreateTable(False)", "Calc1(K, S, E, False)", "Calc2(False)", "CalcC"}},
        {"statements, total without internal transactions", PeriodForm::Kikan, true, internal,
         {"makeDenpyou", "naitoriDenpyou", "CreateTable(True)", "Calc1(K, S, E, False)", "Calc2(True)", "CalcC"}},
        {"statements, input department without internal transactions", PeriodForm::Kikan, false, internal,
         {"makeDenpyou", "CreateTable(False)", "Calc1(K, S, E, True)", "Calc2(True)", "CalcC"}},
        {"statements ignore the comparison", PeriodForm::Kikan, false, compare,
         {"makeDenpyou", "CreateTable(False)", "Calc1(K, S, E, False)", "Calc2(False)", "CalcC"}},
        {"ledgers, total, comparison and internal", PeriodForm::Kikan1B, true, both,
         {"makeDenpyou", "makeDenpyouB", "naitoriDenpyou", "CreateTable(True)", "Calc1(K, S, E, False)",
          "Calc1B(K, S, E, True)", "Calc2(True)", "CalcC"}},
        {"ledgers, input department, comparison", PeriodForm::Kikan1B, false, compare,
         {"makeDenpyou", "makeDenpyouB", "CreateTable(False)", "Calc1(K, S, E, False)", "Calc1B(K, S, E, False)",
          "Calc2(False)", "CalcC"}},
        {"breakdown always eliminates", PeriodForm::Kikan3C, false, amounts,
         {"makeDenpyou", "utiwakeCreateTable(1, True)", "utiwakeCalc1(K, S, E, True)", "utiwakeCalc2", "utiwakeCalc3",
          "utiwakeZero"}},
        {"monthly never eliminates", PeriodForm::KikanD, true, both,
         {"makeDenpyou", "CreateTable(False)", "Calc1(K, S, E, False)", "Calc2(False)", "CalcC",
          "tukibetuCreateTB2(S, E, K)"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(describePlan(stagePlan(r.form, r.aggregate, r.choices)), r.stages) << r.name;
}

// storedIndex gives 0 for a null value and otherwise clamps to 0 through items - 1. With 2 items a
// stored 2 gives 1, with 3 items a stored 7 gives 2, and -1 gives 0.
TEST(PeriodPlan, StoredIndexes)
{
    struct Row {
        QVariant stored;
        int items;
        int index;
    };
    const Row rows[] = {{QVariant(), 2, 0}, {0, 2, 0}, {1, 2, 1}, {2, 2, 1}, {2, 3, 2}, {7, 3, 2}, {-1, 2, 0}};
    for (const Row& r : rows) EXPECT_EQ(storedIndex(r.stored, r.items), r.index) << r.stored.toString().toStdString();
}
