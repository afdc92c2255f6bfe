#pragma once
// The folders the entry screen works on: a data folder with the small voucher chart of
// tests/fixtures/journal (departments 1–3 input, 4 a total), a work folder holding its chart and
// sub-account copies, the learning lists and the dictionary, a program folder with Regist; the
// shared state of a year starting 2024-04-01 and a scripted prompt.
#include "common/TempDir.h"
#include "core/dm/SharedState.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/TInput3.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace pel::controls {
class TLibGrid;
}

namespace entrytest {

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the screen (shown, active) as the menu does: per department (headPM1 1) or one series.
    pel::journal::TInput3& open(int headPM1, int dept = 2);
    void close();
    pel::journal::DenpyoGrid& grid() { return *screen->grid(); }

    // Stores a voucher directly: lines "Lcode|LHcode|Lkingaku|Rcode|RHcode|Rkingaku|tekiyou1|FlgT|Sub_No".
    void store(int sno, const QString& date, const QStringList& lines);
    // Rows of a query as "a|b|c" (NULL as "-", amounts without decimals).
    QStringList rows(pel::db::Database& db, const QString& sql, const pel::db::Params& params = {});
    // Keys into the widget with the focus.
    void type(const QString& text);
    void key(int key);
    QWidget* focus() const;
    // Where the grid's focus is: "line:field".
    QString at() const;
    // Puts a line grid's cursor on the row (SNo, Sub_No) in the column of field, with the focus.
    void cell(pel::controls::TLibGrid* g, int sno, int sub, const QString& field);

    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::db::Database www;
    pel::db::Database hm;
    pel::core::SharedState st;
    pel::ui::ScopedScript prompt;
    std::unique_ptr<pel::journal::TInput3> screen;
};

QString fieldName(pel::journal::DenpyoGrid::Field f);

// Another clerk: fn run in a process of its own (forked, so it opens the folders itself) while
// this one waits. Its result is the process's exit code; -1 when it crashed or did not end
// within 20 s (it is then killed).
int inAnotherProcess(const std::function<int()>& fn);

// The other clerk's voucher entry on the same data folder (per-department numbering, department
// dept), run inside inAnotherProcess: it loads a voucher as the screen does and writes or deletes
// it through the screen's write routine. Each returns whether it was done.
class OtherClerk {
public:
    OtherClerk(const QString& dataFolder, int dept);
    bool correct(int sno, const std::function<void(std::vector<pel::journal::TDenpyou3>&)>& edit);
    bool remove(int sno);
    // A new one-line voucher dated day: debit, credit, amount, description.
    bool add(const QDate& day, const QString& lcode, const QString& rcode, const QString& amount, const QString& t1);
    // データロック run in the other program: the year is locked from now on.
    bool lockYear();
    // データロック, then a row of a lower key put beside the lock row (as a foreign tool may).
    bool lockYearBesideAStrayRow();
    // The lock table rewritten without its key field, as a damaged file shows it.
    bool leaveLockUnreadable();
    // 伝票番号の付替え by date, numbered per department.
    bool renumber();
    // One field of the stored lines changed as another program may store it (sql: an UPDATE of
    // denpyou1), past the checks of voucher entry.
    bool alter(const QString& sql);

private:
    bool write(const QDate& day, std::vector<pel::journal::TDenpyou3> lines);

    pel::db::Database data_;
    pel::core::SharedState st_;
    pel::journal::VoucherState v_;
};

}  // namespace entrytest
