/*
 * Prepares the funds ledger's print from WTBL2B. pruneFundLedgers first deletes, in one
 * transaction, the rows of each fund line the print leaves out. setupFundsLedgerPrint then loads
 * the template over the remaining rows in Code, SNo order. Its before-print handlers shade month
 * rows and, for a range or all-lines print, set each ledger's title and code at its carry-forward
 * row; they hold a raw pointer to the Report the returned job owns.
 */
#include "books/FundsLedgerPrint.h"

#include "books/GeneralLedgerPrint.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

#include <QColor>

namespace pel::books {

// Defined here, where Report is a complete type, as the unique_ptr member needs it to destroy the
// report.
FundsLedgerPrintJob::FundsLedgerPrintJob() = default;
FundsLedgerPrintJob::FundsLedgerPrintJob(FundsLedgerPrintJob&&) noexcept = default;
FundsLedgerPrintJob& FundsLedgerPrintJob::operator=(FundsLedgerPrintJob&&) noexcept = default;
FundsLedgerPrintJob::~FundsLedgerPrintJob() = default;

QString fundsLedgerTitle(const QString& linePath, int seiriMode)
{
    return (seiriMode == 2 ? QStringLiteral("決算整理 ") : QString()) + QStringLiteral("資金収支元帳　") +
           bracketedName(linePath);
}

void pruneFundLedgers(pel::db::Database& www, bool printEmpty)
{
    // Only Code values that are fund lines in kamoku2 are checked; WTBL2B rows of any other Code
    // are never deleted.
    const auto lines = www.rows(QStringLiteral("SELECT SNo, FlgA FROM kamoku2 ORDER BY FlgC, code"));
    pel::db::Transaction tx(www);
    auto drop = www.prepare(QStringLiteral("DELETE FROM WTBL2B WHERE Code = ?"));
    auto rows = www.prepare(QStringLiteral("SELECT zandaka FROM WTBL2B WHERE Code = ? ORDER BY SNo"));
    for (const auto& l : lines) {
        const QVariant code = l.value(0);
        // A heading or total line is dropped without its rows being looked at.
        bool leaveOut = !l.value(1).isNull() && l.value(1).toInt() != 0;
        if (!leaveOut) {
            rows.reset();
            rows.clearBindings();
            rows.bind(1, code);
            int count = 0;
            double last = 0;
            // Afterwards last is the zandaka of the highest SNo, which AddLedgerTotals makes the
            // total row; a NULL reads as 0, and no rows leave count 0.
            while (rows.next()) {
                ++count;
                last = rows.value(0).toDouble();
            }
            leaveOut = ledgerInactive(count, last, printEmpty);
        }
        if (leaveOut) {
            drop.reset();
            drop.clearBindings();
            drop.bind(1, code);
            drop.exec();
        }
    }
    tx.commit();
}

FundsLedgerPrintJob setupFundsLedgerPrint(pel::db::Database& www, const FundsLedgerPrintOptions& o,
                                          const FundsLedgerHeading& heading, const QString& title,
                                          const QString& code, std::function<QString(const QString&)> pathOf)
{
    using pel::report::Report;
    FundsLedgerPrintJob job;
    job.report = std::make_unique<Report>();
    Report& r = *job.report;
    QString error;
    // The loader's error text goes into the exception; nothing else is set up.
    if (!r.loadNamed(QStringLiteral("motocyou2_frxReport1"), &error)) throw pel::report::ReportError(error);
    // The voucher and its line as one text, blank on rows without a voucher.
    job.rows = std::make_shared<pel::report::QuerySource>(
        www, QStringLiteral("SELECT WTBL2B.*, CASE WHEN COALESCE(Denpyou_No, 0) = 0 THEN '' ELSE Denpyou_No || '-' ||"
                            " COALESCE(denpyou_Sub, '') END AS DenpyouText FROM WTBL2B ORDER BY Code, SNo"));
    r.setDataSource(QStringLiteral("frxDBDataset1"), job.rows);

    r.setText(QStringLiteral("MemoEdate"), heading.period);
    r.setText(QStringLiteral("Memohoujinmei"), QStringLiteral("法人名　") + heading.corporation);
    r.setText(QStringLiteral("MemoBumonmei"), QStringLiteral("区分名　") + heading.department);
    r.setText(QStringLiteral("MemoTitle"), title);
    r.setText(QStringLiteral("MemokamokuCD"), QStringLiteral("科目コード (") + code + QStringLiteral(")"));

    // The Report sits on the heap behind job.report, so moving the job keeps this pointer valid,
    // but the handlers must not run after the job is gone.
    Report* rp = &r;
    const QString ds = QStringLiteral("frxDBDataset1");
    r.onBeforePrint(QStringLiteral("Shape1"), [rp, ds] {
        // Only month rows have Flg 1; a NULL reads as 0, so all other rows stay white.
        const bool month = rp->value(ds, QStringLiteral("Flg")).toInt() == 1;
        rp->object(QStringLiteral("Shape1"))->color = month ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
    });
    applyLedgerPageRules(r, o.pageNumbers, o.noLineBreaks, o.duplexBreaks, QStringLiteral("Child1"));
    // For range 0, or without pathOf, every ledger keeps the title and code set above.
    if (o.range != 0 && pathOf) {
        // Each line's heading, set where its carry-forward row comes.
        r.onBeforePrint(QStringLiteral("GroupHeader1"), [rp, ds, pathOf] {
            // Acts only at a carry-forward row (SNo 0); Code, the fund line's SNo, is shown as the
            // line code.
            if (rp->value(ds, QStringLiteral("SNo")).toLongLong() != 0) return;
            const QString line = rp->value(ds, QStringLiteral("Code")).toString();
            rp->object(QStringLiteral("MemoTitle"))->text = fundsLedgerTitle(pathOf(line));
            rp->object(QStringLiteral("MemokamokuCD"))->text = QStringLiteral("科目コード (") + line + QStringLiteral(")");
        });
    }
    return job;
}

}  // namespace pel::books
