/*
 * Builds the printed cash book from the report layout "input4". The shown InputMoto rows are read
 * through the print's filter, and the lines the book leaves out are added with the mark before
 * their first description. All rows are sorted by voucher and line number, and each row gets the
 * counterpart account's name from the chart. The layout then receives the title, the note about
 * the marked rows and the four balance totals. Each total is worded by cashTotalText in whole yen.
 */
#include "journal/CashBookReport.h"

#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"

#include <algorithm>

namespace pel::journal {

QString cashTotalText(const QString& caption, db::Currency amount)
{
    // The money type rounds the amount to whole yen before the "%10.0n" format sees it, so no
    // fraction of a yen reaches the print.
    return caption + text::Format(QStringLiteral("%10.0n"), {double(amount.roundYen())}) + QStringLiteral("円");
}

bool prepareCashBook(db::Database& www, db::Database& aaa, const CashBookPrint& p, report::Document& doc, QString* error)
{
    report::Report r;
    // A missing or unreadable layout returns false at once, with whatever loadNamed put in the
    // error.
    if (!r.loadNamed(QStringLiteral("input4"), error)) return false;
    // The shown rows and the marked lines the book leaves out, in voucher and line order.
    const QStringList cols = CashBook::columns();
    // The positions are looked up by name in columns() order, so the sort and the name lookup
    // below follow any reordering of the columns.
    const int iSNo = int(cols.indexOf(QStringLiteral("SNo"))), iSub = int(cols.indexOf(QStringLiteral("Sub_No"))),
              iB = int(cols.indexOf(QStringLiteral("BCode"))), iT1 = int(cols.indexOf(QStringLiteral("tekiyou1")));
    QList<QVariantList> all;
    try {
        const db::Database::Select sel =
            www.selectFrom(QStringLiteral("InputMoto"), p.filter, QStringLiteral("SNo;Sub_No"), cols);
        all = www.rows(sel.sql, sel.params);
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    // Each row is copied, so p.unequal keeps its unmarked descriptions.
    for (QVariantList row : p.unequal) {
        row[iT1] = kUnequalMark + row[iT1].toString();
        all << row;
    }
    std::stable_sort(all.begin(), all.end(), [iSNo, iSub](const QVariantList& a, const QVariantList& b) {
        return std::pair(a[iSNo].toLongLong(), a[iSub].toLongLong()) < std::pair(b[iSNo].toLongLong(), b[iSub].toLongLong());
    });
    // The extra column "kamokumei" matches the one value appended to each row below.
    report::MemoryTable rows(cols + QStringList{QStringLiteral("kamokumei")});
    const auto chart = chart::ChartReader::dataFolder(aaa);
    for (QVariantList row : all) {
        // The name is that of BCode, the counterpart side of the row, with its blanks trimmed.
        row << text::TrimSpaces(chart.accountName(row[iB].toString()));
        rows.addRow(row);
    }
    r.setDataSource(QStringLiteral("frxDBDataset1"), &rows);
    r.setText(QStringLiteral("MemoUnequal"), kUnequalNote);
    // The explaining note is printed only when at least one marked row is printed.
    r.setVisible(QStringLiteral("MemoUnequal"), !p.unequal.isEmpty());
    r.setText(QStringLiteral("MemoTitle"), p.title);
    r.setText(QStringLiteral("Memokurikoshi"), cashTotalText(QStringLiteral("繰越金"), p.balance.kurikoshi));
    r.setText(QStringLiteral("Memosyunyu"), cashTotalText(QStringLiteral("収入合計"), p.balance.syunyu));
    r.setText(QStringLiteral("Memoshisyutu"), cashTotalText(QStringLiteral("支出合計"), p.balance.shisyutu));
    r.setText(QStringLiteral("Memozandaka"), cashTotalText(QStringLiteral("残高"), p.balance.zandaka));
    return r.prepare(doc, false, error);
}

}  // namespace pel::journal
