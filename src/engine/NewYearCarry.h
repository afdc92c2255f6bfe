#pragma once
// The new-year carry of the departments, one after the other: for the current department it does
// what WdenpyoMake, CreateTable(false), Calc1(start, start, boundary, false), Calc2(false), CalcB1
// and CopyWdataToMdata do in new-year mode, with the same resulting department copies, but
//  - the data folder's journal is read once for all departments: each department's work journal
//    is made in memory, by the work journal's own rules (department-0 lines split by the ratios,
//    unsplit ones kept whole and reported), and posted from there;
//  - the chart goes from the department copies to the work folder and back by one statement per
//    table (the folders attached to each other), not row by row.
// When the work journal's columns do not line up with the data folder's journal (the rows would
// not be copied as they are), every department takes the stage-by-stage path instead.
#include "core/dm/DM.h"
#include "engine/Posting.h"

#include <QDate>

#include <memory>

namespace pel::engine {

class TCalc1;

class NewYearCarry {
public:
    // Reads the journal of calc's data module (lines dated start … boundary are the ones posted)
    // and attaches the data and work folders to each other until destroyed. Not inside a
    // transaction of either folder.
    NewYearCarry(TCalc1& calc, const QDate& start, const QDate& boundary);
    ~NewYearCarry();
    NewYearCarry(const NewYearCarry&) = delete;
    NewYearCarry& operator=(const NewYearCarry&) = delete;

    // Carries the current department (CurBumonNo / CurBumonCode, NewYearMode 1, SeiriMode 0).
    void carryCurrent();
    // False when the stage-by-stage path is taken.
    bool isFast() const;

    // The work journal of one department as the new-year run's WdenpyoMake writes it, reduced to
    // what the posting reads: lines of that department (above 0) dated start … boundary, in key
    // order.
    // unapportioned gets the department-0 lines of any date that no ratio row splits.
    std::vector<JournalLine> workJournal(int department,
                                         std::vector<pel::core::UnapportionedLine>* unapportioned = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace pel::engine
