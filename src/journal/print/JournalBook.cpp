/*
 * Prepares the journal-book report. It turns the sorting and unsettled voucher choices into SQL
 * conditions on denpyou1 and loads the Input3Pform2 layout. The print lines go into an in-memory
 * table bound as frxDBDataset1. The screen's options then switch bands and memos on or off. The
 * returned job keeps both the report and the table, so the data source stays alive for as long as
 * the job does.
 */
#include "journal/print/JournalBook.h"

#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

namespace pel::journal::print {

// In each argument, 1 drops lines whose flag is 1 and 2 keeps only those lines; any other value
// adds no condition. For example, seiri 1 with mikessai 2 gives " AND FlgU<>1 AND FlgV=1". When
// both are 2, a line carrying either flag is kept. A NULL flag counts as 0.
QString journalBookConditions(int seiri, int mikessai)
{
    if (seiri == 2 && mikessai == 2) return QStringLiteral(" AND ((COALESCE(denpyou1.FlgU,0)=1) OR (COALESCE(denpyou1.FlgV,0)=1))");
    QString s;
    if (seiri == 1) s += QStringLiteral(" AND COALESCE(denpyou1.FlgU,0)<>1");
    if (seiri == 2) s += QStringLiteral(" AND COALESCE(denpyou1.FlgU,0)=1");
    if (mikessai == 1) s += QStringLiteral(" AND COALESCE(denpyou1.FlgV,0)<>1");
    if (mikessai == 2) s += QStringLiteral(" AND COALESCE(denpyou1.FlgV,0)=1");
    return s;
}

namespace {
// Removes ASCII spaces and ideographic spaces (U+3000) at both ends; other whitespace stays.
QString trimmedBlanks(const QString& s)
{
    QString t = s;
    while (!t.isEmpty() && (t.front() == QLatin1Char(' ') || t.front() == QChar(0x3000))) t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char(' ') || t.back() == QChar(0x3000))) t.chop(1);
    return t;
}
QString taxShown(const QVariant& v)
{
    // An empty class prints nothing; any other class is shown behind the "税" prefix.
    const QString t = taxClassText(v);
    return t.isEmpty() ? QString() : QStringLiteral("税") + t;
}
}  // namespace

JournalBookJob setupJournalBook(const std::vector<PrintLine>& lines, const JournalBookOptions& o, db::Database& aaa)
{
    JournalBookJob job;
    job.report = std::make_unique<report::Report>();
    QString error;
    // A missing or unreadable layout ends the setup with ReportError carrying the loader's text.
    if (!job.report->loadNamed(QStringLiteral("Input3Pform2"), &error)) throw report::ReportError(error);
    report::Report& r = *job.report;

    const QHash<int, QString> departments = departmentNames(aaa);
    const QHash<int, QString> exceptions = recordingExceptionNames(aaa);
    // The column order must match the order of the values in addRow below, which the layout reads
    // by these names.
    job.lines = std::make_shared<report::MemoryTable>(QStringList{
        QStringLiteral("hizuke"), QStringLiteral("SNo"), QStringLiteral("Sub_No"), QStringLiteral("伝票No"),
        QStringLiteral("行No"), QStringLiteral("Lkingaku"), QStringLiteral("Rkingaku"), QStringLiteral("Lcode"),
        QStringLiteral("L科目名"), QStringLiteral("LHkamoku"), QStringLiteral("Rcode"), QStringLiteral("R科目名"),
        QStringLiteral("RHkamoku"), QStringLiteral("tekiyou1"), QStringLiteral("tekiyou2"), QStringLiteral("部門名"),
        QStringLiteral("L税区分"), QStringLiteral("R税区分"), QStringLiteral("L税表示"), QStringLiteral("R税表示"),
        QStringLiteral("FlgXmei")});
    for (const PrintLine& l : lines) {
        job.lines->addRow({l.hizuke, l.SNo, l.Sub_No, QString::number(l.SNo),
                           QStringLiteral("-  %1").arg(l.Sub_No, 2), l.Lkingaku.value().toDouble(), l.Rkingaku.value().toDouble(),
                           l.Lcode, trimmedBlanks(l.Lkamoku), l.LHkamoku, l.Rcode, trimmedBlanks(l.Rkamoku), l.RHkamoku,
                           l.tekiyou1, l.tekiyou2, trimmedBlanks(departments.value(l.FlgT)), taxClassText(l.LflgS.toVariant()),
                           taxClassText(l.RflgS.toVariant()), taxShown(l.LflgS.toVariant()), taxShown(l.RflgS.toVariant()),
                           l.FlgX.isNull() ? QString() : exceptions.value(l.FlgX)});
    }
    r.setDataSource(QStringLiteral("frxDBDataset1"), job.lines);
    // With dailyPages set, each group header starts a new page.
    r.band(QStringLiteral("GroupHeader1"))->startNewPage = o.dailyPages;
    r.setVisible(QStringLiteral("PageFooter1"), o.pageNumbers);
    r.setVisible(QStringLiteral("memoMask"), o.maskNumber);
    r.setVisible(QStringLiteral("memo_Bumon"), o.departmentColumn);
    r.setText(QStringLiteral("memoStart"), o.periodFrom);
    r.setText(QStringLiteral("memoEnd"), o.periodTo);
    return job;
}

}  // namespace pel::journal::print
