#pragma once
// A data folder with the small voucher chart of tests/fixtures/journal, the shared state of a
// year starting 2024-04-01, and a scripted prompt.
#include "common/TempDir.h"
#include "core/dm/SharedState.h"
#include "journal/Voucher.h"
#include "journal/VoucherWrite.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace journaltest {

// Opens (creating) the data folder's tables in `folder` and loads the fixture chart.
void prepareDataFolder(pel::db::Database& aaa, const QString& folder, bool loadChart = true);

// A grid line: debit code, sub-account, amount; credit the same; descriptions; department.
struct L {
    QString lcode, lh, lamt, rcode, rh, ramt, t1, t2, dept;
};
std::vector<pel::journal::TDenpyou3> grid(std::initializer_list<L> lines, int maxGyou = 20);

// Rows of denpyou1 of one voucher as text: "Sub_No|Lcode|LHcode|Lkingaku|Rcode|RHcode|Rkingaku|
// tekiyou1|tekiyou2|FlgT|FlgU|FlgV", NULL as "-".
QStringList storedRows(pel::db::Database& aaa, int sno);
qint64 count(pel::db::Database& aaa, const QString& sql);

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Writes the lines as the entry screen would (date 2024/05/10 unless given).
    pel::journal::WriteResult write(std::vector<pel::journal::TDenpyou3> lines, const QString& day = "10",
                                    const QString& month = "5", const QString& year = "2024");
    void newVoucher(int dept, int headPM1);
    void existingVoucher(int sno);  // stored voucher sno, as the screen loaded it

    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::core::SharedState st;
    pel::journal::VoucherState voucher;
    pel::ui::ScopedScript prompt;
    pel::journal::VoucherInput lastInput;
    bool seiri = false;     // 整理伝票 ticked
    bool mikessai = false;  // 未決済伝票 ticked
};

}  // namespace journaltest
