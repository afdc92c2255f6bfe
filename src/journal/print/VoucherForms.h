#pragma once
// The voucher print's forms: the selected journal lines laid out into numbered forms of n rows
// (WTBL8), with the voucher kind (出金 / 入金 / 振替) each form is titled by. Pure functions over
// plain rows; the database side is in VoucherPrint.h.
#include "core/dm/JournalLine.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace pel::journal::print {

// One selected journal line with the names the print shows.
struct PrintLine : core::JournalLine {
    QString Lkamoku, Rkamoku, LHkamoku, RHkamoku;
};

// Voucher kinds (FlgC of a form row).
enum VoucherKind { Shukkin = 0, Nyukin = 1, Furikae = 2 };

// One row of WTBL8: a line on a form, or a filler row (SNo1, SNo2, SNo only).
struct FormRow {
    int SNo1 = 0;  // form, from 1
    int SNo2 = 0;  // row on the form, from 1
    int SNo = 0;   // voucher
    bool filler = false;
    PrintLine line;       // empty for a filler
    QString Bumonmei;     // department name of the line, blanks removed; "自動按分" for department 0
    std::optional<int> FlgC;
};

struct FormOptions {
    int perForm = 7;                 // n: 7, 20 or 1
    bool kindByAccounts = false;     // 入金・出金・振替別表示 = あり
};

// Lines with 自動按分表示 = しない: a line that repeats the voucher and line number of the line
// before it is left out unless it is a department-0 line (the first of each group stays).
std::vector<PrintLine> thinApportioned(const std::vector<PrintLine>& lines);

// Whether an account is a fund account (FlgG 1), by code; an account not in the chart is none of
// the chart's, so it decides nothing.
struct ChartKinds {
    QHash<QString, int> flgG;  // code -> FlgG of the chart rows
};

// The kind of one line: with accounts, starts empty; a debit side that is not a fund account (an
// account of the chart that is none, or no account at all) makes it 出金; a credit side likewise
// makes it 振替 when set, else 入金. Without (なし) every line is 振替.
std::optional<int> lineKind(const PrintLine& l, const ChartKinds& chart, bool kindByAccounts);

// Lays the lines (in print order) out into forms. Every voucher starts a new form; a voucher with
// more lines than n runs on over further forms; with n 7 or 1 each form is filled up to n rows with
// filler rows. A voucher's line count is the number of its lines in the given selection, so a form
// never carries another voucher's lines. `departmentName` gives the name of a department code.
std::vector<FormRow> buildForms(const std::vector<PrintLine>& lines, const FormOptions& options,
                                const ChartKinds& chart, const QHash<int, QString>& departmentName);

// The backward pass that makes a voucher mixing kinds a transfer voucher: walking the rows from
// the last to the first, each voucher remembers the kind of its last row; an earlier row whose
// kind differs from a remembered non-empty kind becomes 振替, otherwise its kind is remembered.
void settleVoucherKinds(std::vector<FormRow>& rows);

// The title of a form from the kind of its first row.
QString formTitle(const std::optional<int>& flgC);

// The calculated fields of the report query.
QString taxClassText(const QVariant& flgS);  // "" when null
int pageNumberOf(int layout, int subNo);

// The word circled on the kind-circled forms, from the sides the voucher's fund accounts (FlgG 1)
// stand on over all its lines: 出金 when they are only credited, 入金 when only debited, otherwise
// (on both sides, or no fund account at all) 振替. A line with one side empty (a compound
// voucher's remainder) adds no account; lines without a fund account change nothing.
struct CircledKinds {
    bool nyukin = false, shukkin = false, furikae = false;
    bool operator==(const CircledKinds&) const = default;
};
CircledKinds circledKinds(const std::vector<PrintLine>& lines, const ChartKinds& chart);

}  // namespace pel::journal::print
