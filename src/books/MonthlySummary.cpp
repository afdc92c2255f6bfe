/*
 * Computes the monthly summary and writes it into the work tables Mtukibetu (accounts) and
 * Mtukibetu2 (fund lines). runMonthly checks that the period fits both tables, loads their rows
 * with their opening balances and reads the work journal. It then runs CalcMonthly, which posts
 * lines into the accounts' month columns, derives differences and level totals, and returns the
 * monthly cash changes. CalcMonthly2 needs those results: it routes the same lines into fund lines
 * and adds the cash changes. Both end with running or period totals and kubun marks before
 * writeRows stores each row by rowid.
 */
#include "books/MonthlySummary.h"

#include "core/dm/DM.h"
#include "engine/Monthly.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>

namespace pel::books {

using pel::db::Database;

namespace {

// An empty cell counts as 0, and add always leaves a value in the cell, even when v is 0.
Currency amountOf(const MonthCell& c) { return c.value_or(Currency()); }
void add(MonthCell& c, Currency v) { c = amountOf(c) + v; }
// A total receives NULL when its sum is exactly 0.
MonthCell totalCell(Currency v) { return v == Currency() ? MonthCell() : MonthCell(v); }

bool isAny(const QString& level, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (level == QLatin1String(v)) return true;
    return false;
}

// A sub-account code as a number: a text that is no number counts 0.
int roleNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

int flagInt(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

// Pass 2 of both roll-ups, from the last row to the first: a level-4 … 8 or 51 row clears both
// sums, level 3 takes S3 and clears both, level 2 takes S2; posting rows add, FlgG 119 negative.
template <class Row>
void levels2And3(size_t count, Row row, size_t c)
{
    Currency s2, s3;
    // Take the rows, top to bottom, as level 3, posting 30, level 2, posting 100, and posting 50
    // with FlgG 119. Going up, the level-2 row gets 100 - 50 = 50 and the level-3 row gets 30 + 50
    // = 80. Rows of levels 1, 9 or 10 neither add to nor clear the sums.
    for (size_t i = count; i-- > 0;) {
        MonthlyRow& r = row(i);
        if (isAny(r.FlgA, {"4", "5", "6", "7", "8", "51"})) {
            s2 = s3 = {};
        } else if (r.FlgA == QLatin1String("3")) {
            r.cells[c] = totalCell(s3);
            s3 = s2 = {};
        } else if (r.FlgA == QLatin1String("2")) {
            r.cells[c] = totalCell(s2);
            s2 = {};
        } else if (r.FlgA == QLatin1String("0")) {
            const Currency v = r.FlgG == QLatin1String("119") ? -amountOf(r.cells[c]) : amountOf(r.cells[c]);
            s2 += v;
            s3 += v;
        }
    }
}

}  // namespace

int MonthlyOptions::months() const
{
    // This ignores the year: an April start and a March end give 3 + 12 - 4 + 1 = 12. runMonthly
    // refuses periods whose real length differs from this.
    int e = Edate.month();
    if (e < Sdate.month()) e += 12;
    return e - Sdate.month() + 1;
}

int MonthlyOptions::column(const QDate& d) const
{
    // A line in the January after an April start falls in column 12 * 1 + 1 - 4 = 9.
    return 12 * (d.year() - Sdate.year()) + d.month() - Sdate.month();
}

bool MonthlyOptions::leftOut(const JournalLine& line) const
{
    // A line is left out when its date is invalid or outside the period, when MikessaiFlg is 1 and
    // its FlgV is 1, or when SeiriMode is 1 and its FlgU is 1.
    if (!line.hizuke.isValid() || line.hizuke < Sdate || line.hizuke > Edate) return true;
    if (MikessaiFlg == 1 && line.FlgV == 1) return true;
    if (SeiriMode == 1 && line.FlgU == 1) return true;
    return false;
}

void SumLevels(const std::vector<MonthlyRow*>& rows, bool activity)
{
    if (rows.empty()) return;
    // The rows are pointers, in table order, to one statement's rows. Each column, 計 included, is
    // summed on its own by up to four passes, and each pass writes its total rows from the sums it
    // keeps.
    const size_t cols = rows.front()->cells.size();
    for (size_t c = 0; c < cols; ++c) {
        // Pass 1: small accounts into the level-1 total above them.
        Currency s1;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            MonthlyRow& r = **it;
            // Any higher level ends the run of small accounts without writing anything. So a
            // level-1 row sums only the FlgE 1 posting rows between it and the next total row
            // below it.
            if (isAny(r.FlgA, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "51"})) {
                s1 = {};
            } else if (r.FlgA == QLatin1String("1")) {
                r.cells[c] = totalCell(s1);
                s1 = {};
            } else if (r.FlgA == QLatin1String("0") && r.FlgE == QLatin1String("1")) {
                s1 += amountOf(r.cells[c]);
            }
        }
        // Pass 2: levels 2 and 3, standing above the posting rows they sum.
        levels2And3(rows.size(), [&](size_t i) -> MonthlyRow& { return *rows[i]; }, c);
        // Pass 3: levels 4, 5 and 51, standing below the rows they sum.
        Currency s4, s5, s51;
        for (MonthlyRow* p : rows) {
            MonthlyRow& r = *p;
            // In the activity statement, levels 6-8 also end the 51 sum; in the balance sheet that
            // sum runs on through them.
            if (isAny(r.FlgA, {"6", "7", "8"})) {
                s4 = s5 = {};
                if (activity) s51 = {};
            } else if (r.FlgA == QLatin1String("51")) {
                r.cells[c] = totalCell(s51);
                s51 = {};
            } else if (r.FlgA == QLatin1String("5")) {
                r.cells[c] = totalCell(s5);
                s5 = s4 = {};
            } else if (r.FlgA == QLatin1String("4")) {
                r.cells[c] = totalCell(s4);
                s4 = {};
                if (r.FlgC == QLatin1String("0")) s5 = {};
            } else if (r.FlgA == QLatin1String("0")) {
                const Currency v = r.FlgG == QLatin1String("119") ? -amountOf(r.cells[c]) : amountOf(r.cells[c]);
                s4 += v;
                s5 += v;
                s51 += v;
            }
        }
        if (!activity) continue;
        // Pass 4: levels 6, 7 and 8 of the activity statement; expenses count negative. The
        // level-8 sum is never cleared.
        Currency s6, s7, s8;
        for (MonthlyRow* p : rows) {
            MonthlyRow& r = *p;
            // Income of 500 (FlgC 1) and an expense of 200 (FlgC 0) give the level-6 row 300. A
            // level-8 row clears levels 6 and 7, and a level-7 row clears level 6.
            if (r.FlgA == QLatin1String("8")) {
                r.cells[c] = totalCell(s8);
                s7 = s6 = {};
            } else if (r.FlgA == QLatin1String("7")) {
                r.cells[c] = totalCell(s7);
                s6 = {};
            } else if (r.FlgA == QLatin1String("6")) {
                r.cells[c] = totalCell(s6);
                s6 = {};
            } else if (r.FlgA == QLatin1String("0")) {
                const Currency v = r.FlgC == QLatin1String("0") ? -amountOf(r.cells[c]) : amountOf(r.cells[c]);
                s6 += v;
                s7 += v;
                s8 += v;
            }
        }
    }
}

void SumLevels2(std::vector<MonthlyRow>& lines)
{
    if (lines.empty()) return;
    const size_t cols = lines.front().cells.size();
    const size_t months = cols - 1;
    for (size_t c = 0; c < cols; ++c) {
        // Pass 1: small lines into level 1 (levels 2 and 3 do not interrupt).
        Currency s1;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            MonthlyRow& r = *it;
            // Unlike SumLevels, levels 2, 3, 9 and 10 do not end the level-1 sum here, and FlgG
            // 119 lines count negative.
            if (isAny(r.FlgA, {"4", "5", "6", "7", "8", "51"})) {
                s1 = {};
            } else if (r.FlgA == QLatin1String("1")) {
                r.cells[c] = totalCell(s1);
                s1 = {};
            } else if (r.FlgA == QLatin1String("0") && r.FlgE == QLatin1String("1")) {
                s1 += r.FlgG == QLatin1String("119") ? -amountOf(r.cells[c]) : amountOf(r.cells[c]);
            }
        }
        // Pass 2: as for the accounts.
        levels2And3(lines.size(), [&](size_t i) -> MonthlyRow& { return lines[i]; }, c);
        if (c >= months) continue;  // passes 3 and 4 leave 計 alone
        // Pass 3: receipts positive, payments negative; a payment-side total shows the sum
        // with its sign reversed.
        Currency s4, s5;
        for (MonthlyRow& r : lines) {
            const bool pay = r.FlgC == QLatin1String("0");
            if (r.FlgA == QLatin1String("5")) {
                // A receipt of 300 and a payment of 100 give a receipt-side level-5 row 200. A
                // payment-side level-4 row over the payment alone shows 100.
                r.cells[c] = totalCell(pay ? -s5 : s5);
                s5 = {};
            } else if (r.FlgA == QLatin1String("4")) {
                r.cells[c] = totalCell(pay ? -s4 : s4);
                s4 = {};
            } else if (r.FlgA == QLatin1String("0")) {
                const Currency v = pay ? -amountOf(r.cells[c]) : amountOf(r.cells[c]);
                s4 += v;
                s5 += v;
            }
        }
        // Pass 4: the activity lines; a line whose side is neither 0 nor 1 adds nothing.
        Currency s6, s7, s8;
        for (MonthlyRow& r : lines) {
            // Level-7 and level-8 rows clear nothing, so each one shows everything above it. Lines
            // of level 10 add like posting lines.
            if (r.FlgB != QLatin1String("2")) continue;
            if (r.FlgA == QLatin1String("8")) {
                r.cells[c] = totalCell(s8);
            } else if (r.FlgA == QLatin1String("7")) {
                r.cells[c] = totalCell(s7);
            } else if (r.FlgA == QLatin1String("6")) {
                r.cells[c] = totalCell(s6);
                s6 = {};
            } else if (isAny(r.FlgA, {"0", "10"})) {
                Currency v;
                if (r.FlgC == QLatin1String("1")) v = amountOf(r.cells[c]);
                else if (r.FlgC == QLatin1String("0")) v = -amountOf(r.cells[c]);
                s6 += v;
                s7 += v;
                s8 += v;
            }
        }
    }
}

void BlankHeadingRows(std::vector<MonthlyRow>& rows)
{
    // A row whose FlgA is empty or 9 has all its cells emptied. Every other row's empty cells
    // become 0, so after this only heading rows write NULL month and 計 cells.
    for (MonthlyRow& r : rows) {
        const bool heading = r.FlgA.isEmpty() || r.FlgA == QLatin1String("9");
        for (MonthCell& c : r.cells) c = heading ? MonthCell() : MonthCell(amountOf(c));
    }
}

namespace {

// The running total (mode 1) or the period total (mode 0), then the kubun marks.
void periodValues(std::vector<MonthlyRow>& rows, int mode, bool carryAll, int months)
{
    for (MonthlyRow& r : rows) {
        // In mode 1, 前残高 goes into the first month unless FlgG is 130 and carryAll is false; each
        // later month then adds the one before. 前残高 1000 with months of 100 and 200 gives 1100 and
        // 1300, and 計 is left as it was. In mode 0, 計 gets the sum of the months, here 100 + 200 =
        // 300.
        if (mode == 1) {
            if (carryAll || r.FlgG != QLatin1String("130")) add(r.cells[0], amountOf(r.mae));
            for (int c = 1; c < months; ++c) add(r.cells[c], amountOf(r.cells[c - 1]));
        } else {
            Currency sum;
            for (int c = 0; c < months; ++c) sum += amountOf(r.cells[c]);
            r.cells[months] = sum;
        }
    }
}

void marks(std::vector<MonthlyRow>& rows, int months)
{
    for (MonthlyRow& r : rows) {
        // kubun is set for FlgA 9 rows and for rows with any month that rounds to a nonzero yen
        // amount; 計 is not looked at.
        r.kubun = r.FlgA == QLatin1String("9");
        for (int c = 0; c < months && !r.kubun; ++c)
            if (amountOf(r.cells[c]).roundYen() != 0) r.kubun = true;
    }
}

}  // namespace

MonthlyAccountsResult CalcMonthly(std::vector<MonthlyRow>& accounts, const std::vector<JournalLine>& journal,
                                  const MonthlyOptions& o)
{
    MonthlyAccountsResult result;
    const int n = o.months();
    std::array<int, 26> role;  // index role - 901: the row under that role code, -1 none
    role.fill(-1);
    QHash<QString, int> byCode;
    for (int i = 0; i < int(accounts.size()); ++i) {
        MonthlyRow& r = accounts[i];
        r.cells.assign(size_t(n) + 1, MonthCell());
        r.kubun = false;
        byCode.insert(r.key, i);  // like a key lookup: the codes are unique
        const int g = flagInt(r.FlgG);
        // Role rows are any row with FlgG 921-926; for 901-919 only rows with FlgB 1 and FlgC 1
        // count. When two rows have the same code, the later one wins.
        if (g >= 921 && g <= 926) role[g - 901] = i;
        if (r.FlgB == QLatin1String("1") && r.FlgC == QLatin1String("1") && g >= 901 && g <= 919) role[g - 901] = i;
    }

    // A posting by the account's side: +amount on its own side, -amount on the other.
    auto post = [&](int row, const MonthlyRow& by, int c, Currency amount, bool debit) {
        // For an account with FlgC 0, a debit of 500 adds 500 and a credit of 200 subtracts 200.
        // FlgC 1 reverses the signs, and any other FlgC posts nothing.
        if (by.FlgC == QLatin1String(debit ? "0" : "1")) add(accounts[row].cells[c], amount);
        else if (by.FlgC == QLatin1String(debit ? "1" : "0")) add(accounts[row].cells[c], -amount);
    };
    // The role posting of an account with FlgG 11 (921-926) or, on the debit side, 920 (901-919).
    auto rolePost = [&](int row, const QString& hcode, int c, Currency amount, bool debit) -> bool {
        // The role row named by the sub-account code is posted with the account's own FlgC, not
        // the role row's. A code outside the range returns false and stops CalcMonthly. A code in
        // range with no role row posts nothing, and accounts with other FlgG values return true.
        const MonthlyRow& acc = accounts[row];
        int lo = 0, hi = 0;
        if (acc.FlgG == QLatin1String("11")) lo = 921, hi = 926;
        else if (debit && acc.FlgG == QLatin1String("920")) lo = 901, hi = 919;
        else return true;
        const int h = roleNumber(hcode);
        if (h < lo || h > hi) return false;
        if (role[h - 901] >= 0) post(role[h - 901], acc, c, amount, debit);
        return true;
    };

    for (const JournalLine& line : journal) {
        if (o.leftOut(line)) continue;
        const int c = o.column(line.hizuke);
        if (c < 0 || c >= n) continue;
        const auto d = byCode.constFind(line.Lcode);
        if (d != byCode.constEnd()) {
            post(*d, accounts[*d], c, line.Lkingaku, true);
            if (!rolePost(*d, line.LHcode, c, line.Lkingaku, true)) {
                result.subAccountError = true;
                result.failedVoucher = line.SNo;
                // This returns with the cells partly posted; runMonthly rolls its transaction
                // back.
                return result;
            }
        }
        const auto cr = byCode.constFind(line.Rcode);
        if (cr == byCode.constEnd()) continue;
        post(*cr, accounts[*cr], c, line.Rkingaku, false);
        if (!rolePost(*cr, line.RHcode, c, line.Rkingaku, false)) {
            result.subAccountError = true;
            result.failedVoucher = line.SNo;
            return result;
        }
    }

    // The balance-sheet and activity differences.
    std::vector<Currency> B(n), P(n);
    // B takes FlgB 1 posting rows, adding on FlgC 0 and subtracting on FlgC 1. P takes FlgB 2
    // rows, adding on FlgC 1 or FlgG 119 and otherwise subtracting on FlgC 0. Revenue of 800 and
    // an expense of 500 give P 300.
    for (const MonthlyRow& r : accounts) {
        if (r.FlgA != QLatin1String("0")) continue;
        for (int c = 0; c < n; ++c) {
            const Currency v = amountOf(r.cells[c]);
            if (r.FlgB == QLatin1String("1")) {
                if (r.FlgC == QLatin1String("0")) B[c] += v;
                else if (r.FlgC == QLatin1String("1")) B[c] -= v;
            } else if (r.FlgB == QLatin1String("2")) {
                if (r.FlgC == QLatin1String("1") || r.FlgG == QLatin1String("119")) P[c] += v;
                else if (r.FlgC == QLatin1String("0")) P[c] -= v;
            }
        }
    }
    for (MonthlyRow& r : accounts) {
        // Only the month columns are overwritten; 計 is left to periodValues.
        if (r.FlgG == QLatin1String("110"))
            for (int c = 0; c < n; ++c) r.cells[c] = B[c];
        else if (r.FlgG == QLatin1String("120"))
            for (int c = 0; c < n; ++c) r.cells[c] = P[c];
    }

    // Activity rows are summed before the 111/112 step and balance-sheet rows after it, so only
    // the balance-sheet totals see the adjusted rows.
    std::vector<MonthlyRow*> subset;
    for (MonthlyRow& r : accounts)
        if (r.FlgB == QLatin1String("2")) subset.push_back(&r);
    SumLevels(subset, true);

    const bool zougen = o.zougen && o.mode == 0;
    if (zougen) {
        // 112 takes what 111 showed at the end of the previous month; 111 adds it to its change.
        Currency X;
        // Take a 111 row with 前残高 1000 and changes of 50 and 30. Column 0 gives 112 the value 1000
        // and 111 the value 1050; column 1 gives 112 the value 1050 and 111 the value 1080. So 111
        // shows each month-end balance and 112 the balance before it.
        for (int c = 0; c <= n; ++c) {
            // Scanning upward, each 112 row takes X from the nearest 111 row below it.
            for (auto it = accounts.rbegin(); it != accounts.rend(); ++it) {
                if (it->FlgG == QLatin1String("111")) X = amountOf(c == 0 ? it->mae : it->cells[c - 1]);
                else if (it->FlgG == QLatin1String("112")) it->cells[c] = X;
            }
            for (auto it = accounts.rbegin(); it != accounts.rend(); ++it) {
                if (it->FlgG == QLatin1String("111")) {
                    add(it->cells[c], X);
                    break;
                }
            }
        }
    }

    subset.clear();
    for (MonthlyRow& r : accounts)
        if (r.FlgB == QLatin1String("1")) subset.push_back(&r);
    SumLevels(subset, false);

    // Rows with FlgH 10 add and rows with FlgH 20 subtract, month by month. This is taken after
    // both roll-ups and before periodValues, so the figures are monthly changes.
    result.cashChanges.assign(size_t(n), Currency());
    for (const MonthlyRow& r : accounts) {
        const bool plus = r.FlgH == QLatin1String("10"), minus = r.FlgH == QLatin1String("20");
        if (!plus && !minus) continue;
        for (int c = 0; c < n; ++c) result.cashChanges[c] += plus ? amountOf(r.cells[c]) : -amountOf(r.cells[c]);
    }

    periodValues(accounts, o.mode, false, n);
    // periodValues put the sum of the months into 計. For these balances, 112 shows its opening
    // value (column 0) and 111 its closing value (the last month) instead.
    if (zougen) {
        for (MonthlyRow& r : accounts) {
            if (r.FlgG == QLatin1String("112")) r.cells[n] = r.cells[0];
            else if (r.FlgG == QLatin1String("111")) r.cells[n] = r.cells[n - 1];
        }
    }
    marks(accounts, n);
    return result;
}

// Reads the accounts' flags by code and adds the cash changes that CalcMonthly returned. It
// returns the numbers of vouchers with a posting that found no fund line.
QList<int> CalcMonthly2(std::vector<MonthlyRow>& lines, const std::vector<MonthlyRow>& accounts,
                        const std::vector<JournalLine>& journal, const MonthlyOptions& o,
                        const MonthlyAccountsResult& fromAccounts)
{
    const int n = o.months();
    for (MonthlyRow& r : lines) {
        r.cells.assign(size_t(n) + 1, MonthCell());
        r.kubun = false;
    }
    // The fund lines by side and code (the first in SNo order), and in FlgC, Code order for
    // the lookups by FlgH.
    QHash<QString, int> bySide;
    // The hash is filled from the last line up, so when a side and code repeat, the first line in
    // load order wins.
    for (int i = int(lines.size()) - 1; i >= 0; --i) bySide.insert(lines[i].FlgC + QLatin1Char('\t') + lines[i].Code, i);
    std::vector<int> sideOrder(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) sideOrder[i] = int(i);
    // The lines are sorted, stably, by numeric FlgC and then Code; byFlgH returns the first line
    // in this order with the FlgH it looks for.
    std::stable_sort(sideOrder.begin(), sideOrder.end(), [&](int a, int b) {
        const int ca = flagInt(lines[a].FlgC), cb = flagInt(lines[b].FlgC);
        if (ca != cb) return ca < cb;
        return lines[a].Code < lines[b].Code;
    });
    auto find = [&](int side, const QString& code) -> int {
        if (code.isEmpty()) return -1;
        return bySide.value(QString::number(side) + QLatin1Char('\t') + code, -1);
    };
    auto byFlgH = [&](int h) -> int {
        const QString t = QString::number(h);
        for (int i : sideOrder)
            if (lines[i].FlgH == t) return i;
        return -1;
    };
    QHash<QString, int> byCode;
    for (int i = 0; i < int(accounts.size()); ++i) byCode.insert(accounts[i].key, i);
    struct Acc {
        QString G;
        int H = 0, B = 0, C = 0;
    };
    auto account = [&](const QString& code) {
        Acc a;
        const auto it = byCode.constFind(code);
        // An account missing from the chart gives an empty FlgG and all flags 0.
        if (it == byCode.constEnd()) return a;
        const MonthlyRow& r = accounts[*it];
        return Acc{r.FlgG, flagInt(r.FlgH), flagInt(r.FlgB), flagInt(r.FlgC)};
    };

    QList<int> unplaced;
    enum Side { None, Pay, Rec };
    for (const JournalLine& line : journal) {
        const Acc d = account(line.Lcode), k = account(line.Rcode);
        // The debit code is looked up as a payment line first; the credit code is looked up as a
        // receipt line first.
        Side ds = find(0, line.Lcode) >= 0 ? Pay : find(1, line.Lcode) >= 0 ? Rec : None;
        Side ks = find(1, line.Rcode) >= 0 ? Rec : find(0, line.Rcode) >= 0 ? Pay : None;
        bool D = line.Lkingaku.value() != line.Rkingaku.value();
        // FlgH 11 or 14 on the debit account forces the receipt side, and FlgH 12, 13 or 18 on the
        // credit account forces the payment side. Either one makes D true, as if the amounts
        // differed.
        if (d.H == 11 || d.H == 14) ds = Rec, D = true;
        if (k.H == 12 || k.H == 13 || k.H == 18) ks = Pay, D = true;
        if (d.H == k.H && d.H > 0) continue;
        const bool F = d.G == QLatin1String("1") || k.G == QLatin1String("1") || D;
        // When the amounts are equal, a side whose account has no FlgG and which has no fund line
        // drops the whole line.
        if (!D && ((d.G.isEmpty() && ds == None) || (k.G.isEmpty() && ks == None))) continue;
        if (o.leftOut(line)) continue;
        const int c = o.column(line.hizuke);
        if (c < 0 || c >= n) continue;

        bool missing = false;
        auto put = [&](int target, Currency amount) {
            // A routing that finds no fund line marks the voucher unplaced instead of posting.
            if (target < 0) missing = true;
            else add(lines[target].cells[c], amount);
        };
        // A debit on the receipt side counts negative. FlgH 11 goes to the "-1011" receipt line,
        // and FlgH 14 goes to "-1020" unless the credit account's FlgG is 1. Otherwise it falls
        // back to the debit code's own receipt line.
        auto debitReceipt = [&] {
            int t = -1;
            if (d.H == 11) t = find(1, QStringLiteral("-1011"));
            else if (d.H == 14 && k.G != QLatin1String("1")) t = find(1, QStringLiteral("-1020"));
            put(t >= 0 ? t : find(1, line.Lcode), -line.Lkingaku.value());
        };
        // A credit on the payment side counts negative. It goes to "-0011", "-0012" or "-0020" for
        // FlgH 13, 18 or 12, and otherwise to the credit code's own payment line.
        auto creditPayment = [&] {
            int t = -1;
            if (k.H == 13) t = find(0, QStringLiteral("-0011"));
            else if (k.H == 18) t = find(0, QStringLiteral("-0012"));
            else if (k.H == 12) t = find(0, QStringLiteral("-0020"));
            put(t >= 0 ? t : find(0, line.Rcode), -line.Rkingaku.value());
        };

        // This case covers a line where either account is on the activity statement and both sides
        // have a fund line. Such a line is posted by side, except for one dropped case. A line
        // with no FlgG 1 account and equal amounts, from an activity debit to a balance-sheet
        // credit, is dropped.
        if ((d.B == 2 || k.B == 2) && ds != None && ks != None) {
            if (!F && d.B == 2 && k.B == 1) continue;
            if (ds == Pay) put(find(0, line.Lcode), line.Lkingaku);
            else debitReceipt();
            if (ks == Rec) put(find(1, line.Rcode), line.Rkingaku);
            else creditPayment();
        } else {
            // Otherwise a debit with FlgH 21-79 counts as a payment, and a credit with FlgH 21-79
            // counts as a receipt. Both are routed through byFlgH, and the debit also is for FlgH
            // 80 when its FlgC is 1. Lines without F post nothing.
            if (d.H >= 21 && d.H <= 79) ds = Pay;
            if (!F) continue;
            if (ds == Pay) put(d.C == 1 && d.H >= 21 && d.H <= 80 ? byFlgH(d.H) : find(0, line.Lcode), line.Lkingaku);
            else if (ds == Rec) debitReceipt();
            if (k.H >= 21 && k.H <= 79) ks = Rec;
            if (ks == Rec) put(k.H >= 21 && k.H <= 79 ? byFlgH(k.H) : find(1, line.Rcode), line.Rkingaku);
            else if (ks == Pay) creditPayment();
        }
        if (missing && !unplaced.contains(line.SNo)) unplaced << line.SNo;
    }

    // The accounts' cash changes go into the "#0020" payment line, month by month; without that
    // line they are dropped.
    const int cash = find(0, QStringLiteral("#0020"));
    if (cash >= 0)
        for (int c = 0; c < n && c < int(fromAccounts.cashChanges.size()); ++c)
            add(lines[cash].cells[c], fromAccounts.cashChanges[c]);

    SumLevels2(lines);
    periodValues(lines, o.mode, true, n);
    marks(lines, n);
    return unplaced;
}

QString unplacedVoucherMessage(const QList<int>& vouchers)
{
    // No vouchers give an empty text; [12, 40] gives the message followed by "\n伝票番号：12、40".
    if (vouchers.isEmpty()) return {};
    QStringList nos;
    for (int s : vouchers) nos << QString::number(s);
    return kMsgMonthlyNoFundLine + QStringLiteral("\n伝票番号：") + nos.join(QStringLiteral("、"));
}

QString MonthlyRunResult::unplacedMessage() const
{
    return unplacedVoucherMessage(unplacedVouchers);
}

namespace {

struct TableIo {
    QString table;
    QStringList fields;  // all fields in order
    int firstMonth = pel::engine::kFirstMonthColumn;
    int months = 0;
};

TableIo tableIo(Database& www, const QString& table)
{
    TableIo io;
    io.table = table;
    for (const auto& f : www.tableDef(table).fields) io.fields << f.name;
    // months leaves out 計, the last field, so a table with kFirstMonthColumn + 13 fields holds 12
    // months.
    io.months = int(io.fields.size()) - io.firstMonth - 1;
    return io;
}

QString flagText(const pel::db::Statement& q, int i) { return q.isNull(i) ? QString() : q.toString(i); }

std::vector<MonthlyRow> loadRows(Database& www, const TableIo& io, bool fund)
{
    // Positions: 0 key, 2 FlgA … 9 FlgH, 16 Code (fund lines), 17 前残高.
    auto f = [&](int i) { return Database::quoteIdent(io.fields[i]); };
    // Accounts are read in CP932 key order, the same order used to read kamoku's opening balances,
    // because runMonthly pairs the two by position. Fund lines keep the plain key order, and field
    // 16 is kept only for them.
    const QString sql = QStringLiteral("SELECT rowid, %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 ORDER BY %11")
                            .arg(f(0), f(2), f(3), f(4), f(6), f(8), f(9), f(16), f(17), Database::quoteIdent(io.table),
                                 fund ? f(0) : f(0) + QStringLiteral(" COLLATE CP932"));
    std::vector<MonthlyRow> rows;
    pel::db::Statement q = www.prepare(sql);
    while (q.next()) {
        MonthlyRow r;
        r.rowid = q.toInt(0);
        r.key = q.toString(1);
        r.FlgA = flagText(q, 2);
        r.FlgB = flagText(q, 3);
        r.FlgC = flagText(q, 4);
        r.FlgE = flagText(q, 5);
        r.FlgG = flagText(q, 6);
        r.FlgH = flagText(q, 7);
        if (fund) r.Code = q.toString(8);
        if (!q.isNull(9)) r.mae = q.toCurrency(9);
        rows.push_back(std::move(r));
    }
    return rows;
}

void writeRows(Database& www, const TableIo& io, const std::vector<MonthlyRow>& rows)
{
    QStringList sets;
    sets << QStringLiteral("%1=?").arg(Database::quoteIdent(io.fields[17]));
    // There is one setter per cell, from the first month through 計, then one for kubun into field
    // 15 as 1 or NULL. Each row's cells must number months + 1, which holds once runMonthly's
    // check has passed.
    for (int c = 0; c <= io.months; ++c) sets << QStringLiteral("%1=?").arg(Database::quoteIdent(io.fields[io.firstMonth + c]));
    sets << QStringLiteral("%1=?").arg(Database::quoteIdent(io.fields[15]));
    pel::db::Statement up = www.prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(Database::quoteIdent(io.table), sets.join(QLatin1Char(','))));
    for (const MonthlyRow& r : rows) {
        int p = 1;
        up.bind(p++, r.mae ? QVariant(r.mae->toDouble()) : QVariant());
        for (const MonthCell& c : r.cells) up.bind(p++, c ? QVariant(c->toDouble()) : QVariant());
        up.bind(p++, r.kubun ? QVariant(1) : QVariant());
        up.bind(p++, r.rowid);
        up.exec();
    }
}

}  // namespace

MonthlyRunResult runMonthly(pel::core::TDM& dm, int mode, bool zougen)
{
    MonthlyRunResult result;
    Database& www = dm.WWW();
    MonthlyOptions o;
    o.Sdate = dm.period().S;
    o.Edate = dm.period().E;
    o.mode = mode;
    o.zougen = zougen;
    o.SeiriMode = dm.state().SeiriMode;
    o.MikessaiFlg = dm.state().MikessaiFlg;
    const int n = o.months();
    const int span = o.Sdate.isValid() && o.Edate.isValid()
                         ? 12 * (o.Edate.year() - o.Sdate.year()) + o.Edate.month() - o.Sdate.month() + 1
                         : 0;
    TableIo io1 = tableIo(www, QStringLiteral("Mtukibetu"));
    TableIo io2 = tableIo(www, QStringLiteral("Mtukibetu2"));
    // The tables hold the months the period dialog laid out; anything else cannot be filled.
    if (span < 1 || span > 12 || n != span || io1.months != n || io2.months != n) {
        result.message = kMsgMonthlyTooLong;
        return result;
    }

    pel::db::Transaction tx(www);
    // This is called inside tx and before the rows are loaded, so whatever it writes is undone by
    // a rollback.
    dm.WtukibetuCopy();
    std::vector<MonthlyRow> accounts = loadRows(www, io1, false);
    std::vector<MonthlyRow> lines = loadRows(www, io2, true);
    // 前残高 from the work charts: the accounts by position (both in code order), the fund
    // lines by side and code.
    {
        pel::db::Statement q = www.prepare(QStringLiteral("SELECT \"前残高\" FROM kamoku ORDER BY code COLLATE CP932"));
        // The i-th kamoku row gives the i-th account its 前残高; rows beyond the shorter list are
        // ignored.
        for (size_t i = 0; q.next() && i < accounts.size(); ++i)
            accounts[i].mae = q.isNull(0) ? MonthCell() : MonthCell(q.toCurrency(0));
        QHash<QString, MonthCell> mae2;
        // These rows are read in descending SNo, so when a FlgC and code repeat, the lowest SNo is
        // inserted last and wins. A fund line with no match gets an empty 前残高.
        pel::db::Statement q2 = www.prepare(QStringLiteral("SELECT FlgC, code, \"前残高\" FROM kamoku2 ORDER BY SNo DESC"));
        while (q2.next())
            mae2.insert(flagText(q2, 0) + QLatin1Char('\t') + q2.toString(1),
                        q2.isNull(2) ? MonthCell() : MonthCell(q2.toCurrency(2)));
        for (MonthlyRow& r : lines) r.mae = mae2.value(r.FlgC + QLatin1Char('\t') + r.Code);
    }
    const std::vector<JournalLine> journal =
        pel::core::readJournalLines(www, QStringLiteral("denpyou1"), {QStringLiteral("FlgT>0")});
    const MonthlyAccountsResult acc = CalcMonthly(accounts, journal, o);
    if (acc.subAccountError) {
        // The rollback undoes everything done inside tx, so neither table is written.
        tx.rollback();
        result.message = kMsgMonthlySubAccount;
        return result;
    }
    result.unplacedVouchers = CalcMonthly2(lines, accounts, journal, o, acc);
    BlankHeadingRows(accounts);
    BlankHeadingRows(lines);
    {
        pel::db::Transaction t1(www);
        writeRows(www, io1, accounts);
        t1.commit();
    }
    {
        pel::db::Transaction t2(www);
        writeRows(www, io2, lines);
        t2.commit();
    }
    tx.commit();
    result.ok = true;
    return result;
}

}  // namespace pel::books
