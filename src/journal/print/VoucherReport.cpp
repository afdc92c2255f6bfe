// The report of a voucher-print run over WTBL8: the template of the layout, its calculated fields
// and the memos the options set.
#include "journal/print/VoucherPrint.h"

#include "journal/print/BudgetVoucher.h"

#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

#include <QLocale>

namespace pel::journal::print {

using db::Currency;
using db::Database;
using report::DataSource;

namespace {

// This is the main dataset's name. The WTBL8 query is bound under it, and the before-print hooks
// read the current row's SNo through it.
const QString kDs = QStringLiteral("frxDBDataset1");

// Reads one column of the current row by its Latin-1 name, so the calculated fields can name WTBL8
// columns as plain C strings.
QVariant field(const DataSource& row, const char* name)
{
    return row.value(QString::fromLatin1(name));
}

// A null value gives empty text. Any other amount is rounded to whole yen and grouped with commas,
// so 1234567 gives "￥1,234,567".
QString yen(const QVariant& v)
{
    if (v.isNull()) return {};
    return QStringLiteral("￥") + QLocale(QLocale::English).toString(qint64(Currency::fromDouble(v.toDouble()).roundYen()));
}

}  // namespace

VoucherPrintJob setupVoucherPrint(const VoucherPrintOptions& o, Database& www, Database& aaa)
{
    const Layout& lay = layout(o.layout);
    // Layouts 6 and 8 print per voucher. They read only rows that have a Sub_No, and they get the
    // debit totals, the circled kinds and the 摘要/相手方 fields below.
    const bool byVoucher = o.layout == 6 || o.layout == 8;
    VoucherPrintJob job;
    job.report = std::make_unique<report::Report>();
    QString error;
    // A template that fails to load ends the setup with a ReportError carrying the loader's
    // message, before any data source is made.
    if (!job.report->loadNamed(lay.templateName, &error)) throw report::ReportError(error);
    report::Report& r = *job.report;

    job.query = std::make_shared<report::QuerySource>(
        // The forms are numbered in the run's order (日付順 or 伝票番号順), so the pages follow it.
        www, byVoucher ? QStringLiteral("SELECT * FROM WTBL8 WHERE Sub_No IS NOT NULL ORDER BY SNo1, SNo2")
                       : QStringLiteral("SELECT * FROM WTBL8 ORDER BY SNo1, SNo2"));
    report::QuerySource& q = *job.query;
    q.addCalculatedField(QStringLiteral("L税区分"), [](const DataSource& row) { return taxClassText(field(row, "LflgS")); });
    q.addCalculatedField(QStringLiteral("R税区分"), [](const DataSource& row) { return taxClassText(field(row, "RflgS")); });
    // Used for both sides: a blank tax class stays blank, and any other class gets the prefix 税.
    auto taxShown = [](const QVariant& v) {
        const QString t = taxClassText(v);
        return t.isEmpty() ? QString() : QStringLiteral("税") + t;
    };
    q.addCalculatedField(QStringLiteral("L税表示"), [taxShown](const DataSource& row) { return taxShown(field(row, "LflgS")); });
    q.addCalculatedField(QStringLiteral("R税表示"), [taxShown](const DataSource& row) { return taxShown(field(row, "RflgS")); });
    const int layoutIndex = o.layout;
    // The layout index is copied into the field. Rows without a Sub_No get no page number; the
    // others get one from pageNumberOf.
    q.addCalculatedField(QStringLiteral("PageNo"), [layoutIndex](const DataSource& row) -> QVariant {
        const QVariant sub = field(row, "Sub_No");
        if (sub.isNull()) return {};
        return pageNumberOf(layoutIndex, sub.toInt());
    });
    // The exception names are read once and copied into the field. A null FlgX gives a null value,
    // and an id with no name gives empty text.
    const QHash<int, QString> exceptions = recordingExceptionNames(aaa);
    q.addCalculatedField(QStringLiteral("FlgXmei"), [exceptions](const DataSource& row) -> QVariant {
        const QVariant x = field(row, "FlgX");
        if (x.isNull()) return {};
        return exceptions.value(x.toInt());
    });
    q.addCalculatedField(QStringLiteral("Title"), [](const DataSource& row) {
        // A null FlgC is passed as nullopt rather than 0, so formTitle can tell a row with no kind
        // from kind 0.
        const QVariant c = field(row, "FlgC");
        return formTitle(c.isNull() ? std::nullopt : std::optional<int>(c.toInt()));
    });
    q.addCalculatedField(QStringLiteral("Yen"), [](const DataSource& row) { return yen(field(row, "Lkingaku")); });

    // Per voucher: its debit total and the kinds circled on the kind-circled forms.
    QHash<int, Currency> debitTotal;
    QHash<int, CircledKinds> circled;
    // This is a second pass over the rows the report reads. For each SNo it sums Lkingaku into the
    // debit total and collects each line's debit and credit codes, the only fields filled in each
    // PrintLine. The circled kinds are then worked out once per voucher instead of once per
    // printed row.
    if (byVoucher) {
        const ChartKinds chart = chartKinds(aaa);
        QHash<int, std::vector<PrintLine>> lines;
        auto rows = www.query(QStringLiteral(
            "SELECT SNo, Lcode, Rcode, Lkingaku FROM WTBL8 WHERE Sub_No IS NOT NULL ORDER BY SNo1, SNo2"));
        while (rows.next()) {
            const int sno = int(rows.toInt(0));
            debitTotal[sno] = debitTotal.value(sno) + rows.toCurrency(3);
            PrintLine l;
            l.Lcode = rows.toString(1);
            l.Rcode = rows.toString(2);
            lines[sno].push_back(std::move(l));
        }
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) circled.insert(it.key(), circledKinds(it.value(), chart));
    }
    // Gives the debit total of the current row's voucher. For layouts other than 6 and 8 the map
    // is empty, so every row gets a default Currency.
    q.addCalculatedField(QStringLiteral("VoucherL"), [debitTotal](const DataSource& row) -> QVariant {
        return debitTotal.value(field(row, "SNo").toInt()).toDouble();
    });

    if (o.layout == 9) {
        // Layout 9 walks each distinct debit code through the chart once. Six calculated fields
        // then take their part of that code's path through a member pointer, and a code with no
        // entry gives an empty AccountPath.
        const std::vector<ChartRow> chart = loadChart(aaa);
        QHash<QString, AccountPath> paths;
        auto codes = www.query(QStringLiteral("SELECT DISTINCT Lcode FROM WTBL8 WHERE Lcode IS NOT NULL"));
        while (codes.next()) paths.insert(codes.toString(0), accountPath(chart, codes.toString(0)));
        const std::pair<const char*, QString AccountPath::*> parts[] = {
            {"kan", &AccountPath::kan},   {"kou", &AccountPath::kou},   {"moku", &AccountPath::moku},
            {"setu", &AccountPath::setu}, {"kan1", &AccountPath::kan1}, {"moku1", &AccountPath::moku1}};
        for (const auto& [name, member] : parts)
            q.addCalculatedField(QString::fromLatin1(name), [paths, member](const DataSource& row) -> QVariant {
                return paths.value(field(row, "Lcode").toString()).*member;
            });
        q.addCalculatedField(QStringLiteral("Uhizuke"), [](const DataSource& row) -> QVariant {
            const QVariant d = field(row, "hizuke");
            if (d.isNull()) return {};
            // The 伺い date is fourteen days before the line date, read from its first ten
            // characters as an ISO date; for example, 2024-05-20 gives 2024-05-06.
            return QDate::fromString(d.toString().left(10), Qt::ISODate).addDays(-14);
        });
        // The era year comes from the fiscal start: a start in 2024 gives 2024 − 2018 = 6, so the
        // memo reads 令和6年度.
        r.setText(QStringLiteral("memoNendo"),
                  QStringLiteral("令和") + QString::number(o.kisyuDate.year() - 2018) + QStringLiteral("年度"));
        // Shape1 is shown only when the 伺い date is to be left blank.
        r.setVisible(QStringLiteral("Shape1"), o.blankUkagaiDate);
    }
    r.setDataSource(kDs, job.query);
    if (o.layout == 8) {
        // The budget rows of the voucher whose footer is printing (its last row's SNo).
        auto budget = std::make_shared<report::MemoryTable>(QStringList{
            QStringLiteral("YSNo"), QStringLiteral("Ycode"), QStringLiteral("Ykamokumei"), QStringLiteral("Ypath"),
            QStringLiteral("yosangaku"), QStringLiteral("kessangaku"), QStringLiteral("tougaku"), QStringLiteral("zangaku")});
        // The budget rows of all vouchers are built at once, and YSNo ties each row to its
        // voucher. The parameter SNo filters the rows on YSNo and stays -1 until the first Child1
        // band prints.
        for (const BudgetRow& b : buildBudgetTables(www, aaa))
            budget->addRow({b.YSNo, b.Ycode, b.Ykamokumei, b.path, b.yosangaku.toDouble(), b.kessangaku.toDouble(),
                            b.tougaku.toDouble(), b.zangaku.toDouble()});
        budget->bindParameter(QStringLiteral("SNo"), QStringLiteral("YSNo"));
        budget->setParameter(QStringLiteral("SNo"), -1);
        job.budget = budget;
        r.setDataSource(QStringLiteral("frxDBDataset2"), budget);
        report::Report* rp = &r;
        // Before each Child1 band the filter takes the main dataset's current SNo, so the budget
        // page shows the rows of the voucher being printed.
        r.onBeforePrint(QStringLiteral("Child1"), [rp, budget] {
            budget->setParameter(QStringLiteral("SNo"), rp->value(kDs, QStringLiteral("SNo")));
        });
        // The heading year is the fiscal year's own: a year from 2024-04-01 is 2024年度.
        r.setText(QStringLiteral("Memonendo"), QString::number(o.kisyuDate.year()) + QStringLiteral("年度　会計"));
    }

    // The memos every layout sets before it runs.
    r.object(QStringLiteral("memoDate"))->format = report::DisplayFormat{report::FormatKind::Date, voucherDateFormat(o.warekiFlg)};
    // The budget voucher heads each voucher with the department of its line, as the plain
    // kind-circled voucher names its department (with 摘要欄の部門名表示 too: a caption "合　計"
    // there would stand for no department at all).
    if (o.layout == 8)
        r.setField(QStringLiteral("memo15"), QStringLiteral("Bumonmei"), kDs);
    else
        r.setText(QStringLiteral("memo15"), o.departmentName);
    r.setVisible(QStringLiteral("memoBmei"), o.lineDepartment);
    r.setVisible(QStringLiteral("memoMask"), o.maskNumber);
    r.setVisible(QStringLiteral("memo14"), o.corporationName);

    report::Band* header = r.band(QStringLiteral("GroupHeader1"));
    // Whether each form starts on a new page comes from the layout table.
    header->startNewPage = lay.newPagePerForm;
    // Layout 2's page footer carries the receipt and is shown only when 領収書表示 is on.
    if (o.layout == 2) r.setVisible(QStringLiteral("PageFooter1"), o.receipt);
    if (byVoucher) {
        // 摘要名上段: the first line's first description is the 摘要, its second the 相手方.
        const bool upper = o.aiteHyouji == 0;
        // With 摘要名下段 (any aiteHyouji other than 0) the two fields swap, so memoTekiyou reads
        // tekiyou2 and memoAite reads tekiyou1.
        r.setField(QStringLiteral("memoTekiyou"), upper ? QStringLiteral("tekiyou1") : QStringLiteral("tekiyou2"), kDs);
        r.setField(QStringLiteral("memoAite"), upper ? QStringLiteral("tekiyou2") : QStringLiteral("tekiyou1"), kDs);
        report::Report* rp = &r;
        // Before each group header the three ellipses are set from the current voucher's circled
        // kinds. A voucher missing from the map gets a default CircledKinds.
        r.onBeforePrint(QStringLiteral("GroupHeader1"), [rp, circled] {
            const CircledKinds k = circled.value(rp->value(kDs, QStringLiteral("SNo")).toInt());
            rp->object(QStringLiteral("Ellipse1"))->visible = k.nyukin;
            rp->object(QStringLiteral("Ellipse2"))->visible = k.shukkin;
            rp->object(QStringLiteral("Ellipse3"))->visible = k.furikae;
        });
    }
    return job;
}

}  // namespace pel::journal::print
