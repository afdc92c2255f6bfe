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

#include <memory>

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

    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::db::Database www;
    pel::db::Database hm;
    pel::core::SharedState st;
    pel::ui::ScopedScript prompt;
    std::unique_ptr<pel::journal::TInput3> screen;
};

QString fieldName(pel::journal::DenpyoGrid::Field f);

}  // namespace entrytest
