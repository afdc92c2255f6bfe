#pragma once
// Receipt and payment slips (調書): the journal lines of a range of voucher numbers classified as
// receipts or payments, with the account's headings, kept in the work table Cyosyo, and the
// figures the forms print (budget, running executed amount, remainder).
#include "journal/print/VoucherPrint.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace pel::report {
class MemoryTable;
}

namespace pel::journal::print {

// 書式１ … 書式１２ as indexes 0 … 11.
inline constexpr int kSlipFormatCount = 12;
enum SlipFormat { Format4 = 3, Format6 = 5, Format8 = 7, Format9 = 8, Format10 = 9, Format12 = 11 };
bool slipFormatPrints(int format);

// The chart flags of one side of a line (an account not in the chart: empty flags).
struct SideFlags {
    std::optional<int> flgB, flgC;
};
// Receipt 1 (the credit side classifies), payment 0 (the debit side), or neither. Payment wins
// when both hold; the receipt of a refunded expense (credit FlgB 2 against a debit of FlgC 0) does
// not count in 書式４.
std::optional<int> classifySlip(const SideFlags& debit, const SideFlags& credit, bool format4);

// One row of Cyosyo.
struct SlipRow {
    int SNo = 0, SubNo = 0;
    QDate hiduke;
    int bumon = 0;
    std::optional<int> kubun;
    db::Currency kin;
    AccountPath path;       // kan, kou, moku, setu, kan1, moku1
    QString kamokumei;      // the other side's account
    QString yobi1;          // the classifying account's code
    QString teki1, teki2;
};

// Cyosyo dropped and created with its columns in order.
void recreateCyosyo(db::Database& www);

// The journal lines of the voucher range of the data folder, classified; written into Cyosyo
// (emptied first) in one transaction. Returns the rows in (SNo, Sub_No) order.
std::vector<SlipRow> buildCyosyo(db::Database& aaa, db::Database& www, int fromNo, int toNo, bool format4);

// The figures of a row: the budget of the department's account, the executed sum S of the
// department's lines on that account and side up to and including this line in (date, number,
// line) order, and what the forms derive from them.
struct SlipFigures {
    db::Currency yosan, shikkougo, ruikei, suitouzumi;
};
SlipFigures slipFigures(db::Database& aaa, const SlipRow& row);

// "2024年   5月   1日".
QString slipDate(const QDate& d);

// The rows of Cyosyo as the templates read them (with the figures, the department name and
// Phiduke), computed once per print; `kubun` selects receipts (1), payments (0) or every row.
std::shared_ptr<report::MemoryTable> slipTable(db::Database& aaa, const std::vector<SlipRow>& rows,
                                               std::optional<int> kubun);

}  // namespace pel::journal::print

namespace pel::journal::print {

// The texts of the screen the forms print.
struct SlipTexts {
    QString houjin;          // 法人名 of the report header
    QString nendo;           // 年度
    QString meishou;         // 名称
    QStringList yakushoku;   // 役職名 1 to 8
    bool diagonals = false;  // 空白印欄には斜線を入れる
    int namesChoice = 0;     // 県職 0, 連合 1, 病院 2
    QStringList names;       // the names panel: upper 1, lower 1, upper 2, lower 2, upper 3, lower 3
    QDate kihyoubi;          // 起票日
};

// One preview of a format: its template with the texts set, over its rows.
struct SlipPrintJob {
    std::unique_ptr<report::Report> report;
    std::shared_ptr<report::MemoryTable> rows;
};
// The previews a format prints, in turn: 書式４ and 書式１２ the receipts and then the payments,
// each only when it has rows; 書式８ to 書式１０ every row at once. None for the other formats.
std::vector<SlipPrintJob> planSlipPrints(int format, const std::vector<SlipRow>& rows, const SlipTexts& texts,
                                         db::Database& aaa);

}  // namespace pel::journal::print
