#pragma once
// The voucher (振替伝票) as the entry screen and the template screen hold it, and the voucher
// numbers. A voucher is the set of denpyou1 rows sharing one SNo; a line record k is grid line k.
//
// Numbering (HeadPM1 of the year's settings):
//  - 0, one series: one sequence for the whole corporation, every department mixed;
//  - 1, per department: department d (1 and up) numbers inside its block d × 10000 + 1 …
//    d × 10000 + 9999; department 0 (automatic apportionment) from 990000 + 1.
// Every tool that creates or moves vouchers takes its numbers from here, so that the blocks stay
// one rule (the year-end carry renumbers by the same bases).
#include "core/dm/JournalLine.h"
#include "masters/chart/ChartRules.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::journal {

// Base of a department's voucher block with per-department numbering.
inline constexpr int BumonDenpyoBase = 10000;
// Base of the block of department 0 (自動按分).
inline constexpr int AnbunDenpyoBase = 990000;
// Lines a voucher can hold at most (MaxGyou is 20 or 99); DenpyoLines has this many records
// after record 0, which is not used.
inline constexpr int kMaxLines = 100;
// Department code of the automatically apportioned lines and its name.
inline constexpr int DeptAutoApportion = 0;
inline const QString kAutoApportionName = QStringLiteral("自動按分");

// One line record of the in-memory voucher. Codes, amounts and tax categories are held as text
// as the grid shows them; "" is empty, and an empty amount or tax text is stored as NULL.
struct TDenpyou3 {
    int SNo = 0;
    int SuB_No = 0;
    QDate hizuke;
    QString LCode, RCode, LHCode, RHCode;
    QString Lkingaku, Rkingaku;
    QString Lkamoku, Rkamoku;
    QString LHkamoku, RHkamoku;
    QString tekiyou1, tekiyou2;
    QString Bumonmei;
    QString naitoriBumonmei;
    QString LflgS, RflgS;
    QString flgT;
    int flgU = 0, flgV = 0, flgW = 0, flgX = 0, flgY = 0, flgZ = 0;
    int LflgD = 0, RflgD = 0;
    QString LflgF, RflgF;
    QString Skisai;

    // No amount and no description: the line is not stored.
    bool isBlank() const
    {
        return Lkingaku.isEmpty() && Rkingaku.isEmpty() && tekiyou1.isEmpty() && tekiyou2.isEmpty();
    }
    bool operator==(const TDenpyou3&) const = default;
};

// The tax class a side of a line takes when its account is chosen and no class is typed: the
// account's default class (kamoku FlgF); "" for none. The entry grid and the cash book both ask
// here, so that the consumption-tax figures do not depend on the screen a line was typed in.
QString defaultTaxClass(const chart::ChartRow& account);

// ---- the grid's text form and the stored line ----------------------------------------------

// A stored line as the grid shows it: amounts as whole yen, NULL as "", flags as read (NULL as 0;
// the tax classes and the department "" for NULL). The names beside the codes are left empty.
TDenpyou3 toDenpyou3(const core::JournalLine& line);
// A grid line as it is stored: "" as NULL, descriptions cut to the 40 bytes of their column.
// Throws db::DbError (kind Conversion, kMsgNotInteger) for an amount or a tax class or department
// that is not a number.
core::JournalLine toJournalLine(const TDenpyou3& line);

// A stored voucher as the entry screen opens it: its lines in Sub_No order, numbered 1, 2, … as
// grid lines, with the names of their accounts, sub-accounts and departments.
struct LoadedVoucher {
    std::vector<TDenpyou3> lines;  // every stored line (more than the grid holds, too)
    std::vector<core::JournalLine> stored;  // the same lines as they were read, for the write to compare
    bool seiri = false;            // 整理伝票: FlgU 1 (as on the last line)
    bool mikessai = false;         // 未決済伝票: FlgV 1 (as on the last line)
    int deletions = 0;             // voucherDeletions() read with the lines
};
// The voucher sno of the data folder aaa, the sub-account names from subAccounts (the work
// folder's hojokamoku, which holds the department's copy); nullopt when it has no line.
std::optional<LoadedVoucher> loadVoucher(db::Database& aaa, db::Database& subAccounts, int sno);

// Whether the journal holds a line of voucher sno.
bool voucherStored(db::Database& aaa, int sno);

// ---- vouchers deleted whole -----------------------------------------------------------------
// A number freed by a deletion is taken again by the next new voucher of its department (the
// last number + 1). A screen that still shows the deleted voucher must not take the new one for
// a correction of it: their lines differ as a correction's would, and neither the line numbers
// nor the row ids tell them apart (SQLite gives a new row the highest row id + 1, which is the
// deleted voucher's own when it was the last one stored). So every delete of a whole voucher
// that other clerks' screens may hold counts one more deletion of its number (SakujoDenpyou),
// inside the delete's transaction; a screen notes the count when it reads the voucher, and a
// count that moved since says that the voucher it shows was deleted, whatever now stands under
// its number.
//
// The deletions counted for voucher sno (0 when none, or the year has no such table yet).
int voucherDeletions(db::Database& aaa, int sno);
// Every voucher number deleted so far with its count, for a screen that reads many vouchers.
std::map<int, int> voucherDeletions(db::Database& aaa);
// Inside the transaction that deleted voucher sno's last line: one more deletion of sno.
void countVoucherDeletion(db::Database& aaa, int sno);
// What became of a voucher a screen read (its lines `asRead` and its deletions count then),
// inside the write's transaction: stored exactly so, changed by another clerk, or deleted (its
// number empty, or taken by a new voucher since).
enum class SinceRead { Same, Changed, Deleted };
SinceRead voucherSinceRead(db::Database& aaa, int sno, const std::vector<core::JournalLine>& asRead, int deletionsAtRead);
// The stored lines of voucher sno in Sub_No order, every column as read; empty when it has none.
std::vector<core::JournalLine> storedVoucherLines(db::Database& aaa, int sno);
// Whether two readings of a voucher hold the same lines, column by column as stored (NULL and 0
// differ): another clerk's change of any one field of any line makes them differ.
bool sameStoredLines(const std::vector<core::JournalLine>& a, const std::vector<core::JournalLine>& b);

// Records 0 … 100; the first MaxGyou after record 0 are the grid lines 1 … MaxGyou.
using TDenpyoLines = std::array<TDenpyou3, kMaxLines + 1>;

// The voucher the entry screen shows, shared with the template screen (which reads the lines to
// register a template and fills them to apply one). DenpyoNo, DenpyoFlg and OpenDenpyoNo are
// part of the program's shared state.
struct VoucherState {
    int DenpyoBumonNo = 1;
    QString DenpyoBumonCode = QStringLiteral("1");
    QString DenpyoBumonMei;
    TDenpyoLines DenpyoLines{};
    // The stored lines of DenpyoNo as the screen loaded them (empty on a new voucher). Several
    // clerks share a year: a write or a delete of an existing voucher goes ahead only while the
    // voucher is still stored exactly so.
    std::vector<core::JournalLine> asLoaded;
    int deletionsAtLoad = 0;  // voucherDeletions() of DenpyoNo read with asLoaded

    // Empties line records 1 … maxGyou as for a new voucher: number sno, line numbers 1, 2, 3 …,
    // every other field empty (the record's date stays).
    void clearLines(int sno, int maxGyou);
};

// ---- numbering ------------------------------------------------------------------------------

// Where a department's voucher numbers lie with per-department numbering.
struct VoucherBlock {
    int first = 0;  // d × 10000 + 1, or 990001 for department 0
    int last = 0;   // d × 10000 + 9999, or 999999
};
// nullopt for a department whose block would run into department 0's (codes of 99 and more) or
// a negative code.
std::optional<VoucherBlock> voucherBlock(int bumon);

// The number the last voucher of the list holds: the highest SNo of the journal (one series) or
// of the department's lines (per department); 0 when there is none. Found through the indexes,
// never by reading the list.
int lastDenpyoNo(db::Database& aaa, int bumon, int headPM1);

// NextDenpyoNo: last + 1; with per-department numbering a number below 10000 moves into the
// department's block (d × 10000 + n, 990000 + n for department 0), so that a department whose
// vouchers still carry small one-series numbers continues inside its block.
int NextDenpyoNo(db::Database& aaa, int bumon, int headPM1);

// Whether a new voucher of department `bumon` may take number n: with one series always; per
// department only inside the department's block.
bool fitsVoucherBlock(int n, int bumon, int headPM1);

// The voucher list the entry screen moves over: distinct voucher numbers in ascending order, all
// of them (one series) or those of the department's lines (per department).
std::vector<int> voucherList(db::Database& aaa, int bumon, int headPM1);

// The department a voucher number opened directly belongs to: numbers above 990000 are
// department 0's; nullopt otherwise (the current department stays).
std::optional<int> departmentOfNumber(int sno);

// Sum of the amounts of lines 1 … maxGyou (ShowDenpyoTotals); texts that are not numbers count 0.
// An amount or a sum the currency cannot hold is not shown wrapped around (nor as 0): outOfRange is
// set and the sums are 0.
struct VoucherTotals {
    db::Currency debit;
    db::Currency credit;
    bool outOfRange = false;
    db::Currency difference() const { return debit - credit; }
};
VoucherTotals voucherTotals(const std::vector<TDenpyou3>& lines);
// An amount as the grid holds it: "" and text that is no number count 0 (the completeness check
// refuses those); digits the currency cannot hold give nullopt (out of range).
std::optional<db::Currency> typedAmount(const QString& text);

}  // namespace pel::journal
