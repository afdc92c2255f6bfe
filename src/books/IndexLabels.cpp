/*
 * Builds the label query from the screen's ticked levels and kinds, then fills a memory table for
 * the chosen label template. IndexSql ORs the ticked conditions within each group and ANDs the two
 * groups. setupIndexPrint refuses a choice with an empty group before preparing anything, so the
 * statement it runs is never empty text.
 */
#include "books/IndexLabels.h"

#include "core/print/PrintConventions.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "platform/text/LibUtil.h"

#include <algorithm>

namespace pel::books {

QString IndexSql(const IndexChoice& c)
{
    // Entries follow the order of IndexChoice's levels and kinds arrays, so flag i picks condition
    // i here.
    static const char* const levels[] = {" FlgA=3 ", " FlgA=2 ", " FlgA=1 ", " FlgA=0 "};
    static const char* const kinds[] = {" (FlgB=1 and FlgC=0)", " (FlgB=1 and FlgC=1)", " (FlgB>=2 and FlgC=1)",
                                        " (FlgB>=2 and FlgC=0)"};
    QString level, kind;
    for (int i = 0; i < 4; ++i) {
        if (c.levels[size_t(i)]) level += (level.isEmpty() ? QString() : QStringLiteral(" or")) + QString::fromLatin1(levels[i]);
        if (c.kinds[size_t(i)]) kind += (kind.isEmpty() ? QString() : QStringLiteral(" or")) + QString::fromLatin1(kinds[i]);
    }
    // With no level or no kind ticked there is no statement at all.
    if (level.isEmpty() || kind.isEmpty()) return {};
    // Fund-statement lines come from kamoku2 limited to FlgG 500–510 and ordered by SNo; accounts
    // come from kamoku ordered by code. For example, only the input level and the first kind give
    // "( FlgA=0 ) and ( (FlgB=1 and FlgC=0))".
    const QString head = c.CF == 1 ? QStringLiteral(" Select * from kamoku2 Where Not (FlgG<500 or FlgG>510) and ")
                                   : QStringLiteral(" Select * from kamoku Where ");
    const QString order = c.CF == 1 ? QStringLiteral(" Order By SNo ") : QStringLiteral(" Order By code ");
    const QString used = c.usedOnly ? QStringLiteral(" and (借方<>0 or 貸方<>0 or 残高合計<>0)") : QString();
    return head + QStringLiteral("(") + level + QStringLiteral(")") + QStringLiteral(" and ") + QStringLiteral("(") + kind
           + QStringLiteral(")") + used + order;
}

IndexPrintJob setupIndexPrint(pel::db::Database& www, const IndexChoice& c)
{
    // The font count is checked, as the screen always did, though it changes nothing printed.
    pel::core::print::wholeNumber(c.fontCount);
    if (!std::any_of(c.levels.begin(), c.levels.end(), [](bool b) { return b; })) throw IndexRefused(kMsgIndexNoLevel);
    if (!std::any_of(c.kinds.begin(), c.kinds.end(), [](bool b) { return b; })) throw IndexRefused(kMsgIndexNoKind);

    IndexPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    // stock 1 selects Index_frxReport1; any other value selects Index_frxReport2.
    const QString name = c.stock == 1 ? QStringLiteral("Index_frxReport1") : QStringLiteral("Index_frxReport2");
    if (!job.report->loadNamed(name, &error)) throw pel::report::ReportError(error);

    auto st = www.prepare(IndexSql(c));
    QStringList fields;
    // The columns are whatever the Select * returns, read from the prepared statement.
    for (int i = 0; i < st.columnCount(); ++i) fields << st.columnName(i);
    job.rows = std::make_shared<pel::report::MemoryTable>(fields);
    // Only 科目名 has its blanks removed; if that column is absent, nameColumn is -1 and no value is
    // changed.
    const int nameColumn = int(fields.indexOf(QStringLiteral("科目名")));
    while (st.next()) {
        QVariantList v;
        for (int i = 0; i < fields.size(); ++i)
            v << (i == nameColumn ? QVariant(pel::text::DelSpaces(st.value(i).toString())) : st.value(i));
        job.rows->addRow(v);
    }
    job.report->setDataSource(QStringLiteral("frxDBDataset1"), job.rows);
    return job;
}

}  // namespace pel::books
