/*
 * Builds the receipt and payment slips. buildCyosyo reads the journal lines of a voucher range and
 * classifies each one by the chart flags of its two sides. It resolves the classifying account's
 * headings and rewrites the work table Cyosyo with the result. slipTable turns those rows into the
 * in-memory table the templates read, calling slipFigures once per row for the budget and the
 * running sums from Mkamoku and the journal. planSlipPrints picks a format's templates, fills
 * their memos from SlipTexts and binds each to a slipTable filtered by kind. Cyosyo has to exist
 * before buildCyosyo, which only empties and fills it; recreateCyosyo creates it.
 */
#include "journal/print/Slips.h"

#include "platform/db/Database.h"
#include "platform/db/TableDef.h"
#include "platform/report/DataSource.h"

namespace pel::journal::print {

using db::Currency;
using db::Database;

// Only these five formats print; every other index, Format6 included, returns false.
bool slipFormatPrints(int format)
{
    return format == Format4 || format == Format8 || format == Format9 || format == Format10 || format == Format12;
}

// The checks run in order, so a debit side with FlgB 2 and FlgC 0 gives payment 0 even when the
// credit side would also qualify. A side missing from the chart has empty flags, and an empty
// optional never equals 0, 1 or 2, so it matches nothing. Example: debit FlgB 1 and FlgC 0 against
// credit FlgB 2 with an empty FlgC gives 1 outside 書式４ and no kind inside it.
std::optional<int> classifySlip(const SideFlags& d, const SideFlags& c, bool format4)
{
    if (d.flgB == 2 && d.flgC == 0) return 0;
    if (c.flgB == 2 && c.flgC == 1) return 1;
    if (!format4 && c.flgB == 2 && d.flgC == 0) return 1;
    return std::nullopt;
}

void recreateCyosyo(Database& www)
{
    using namespace db;
    TableDef t;
    t.name = QStringLiteral("Cyosyo");
    t.fields = {Int("SNo"), Int("SubNo"), DateF("hiduke"), Int("bumon"), Int("kubun"), VarChar("kan", 40),
                VarChar("kou", 40), VarChar("moku", 40), VarChar("setu", 40), Flt("kin"), VarChar("teki1", 40),
                VarChar("teki2", 40)};
    t.fields += fieldRange(QStringLiteral("syokumei"), 1, 5, FieldType::VarChar, 12);
    t.fields += fieldRange(QStringLiteral("yobi"), 1, 3, FieldType::VarChar, 100);
    for (const char* f : {"Lcode", "Rcode", "LHcode", "RHcode"}) t.fields << VarChar(QString::fromLatin1(f), 5);
    t.fields << Flt("Lkin") << Flt("Rkin");
    for (const char* f : {"Lteki1", "Rteki1", "Lteki2", "Rteki2", "kamokumei", "kan1", "kou1", "moku1", "setu1",
                          "kamokumei1", "Lkamokumei", "Rkamokumei"})
        t.fields << VarChar(QString::fromLatin1(f), 40);
    Transaction tx(www);
    // Any existing Cyosyo and its rows are dropped, so the columns always end up in the order
    // listed above.
    www.dropTable(t.name);
    www.createTable(t);
    tx.commit();
}

std::vector<SlipRow> buildCyosyo(Database& aaa, Database& www, int fromNo, int toNo, bool format4)
{
    // The chart is read once per build, and accountPath searches it for each classified line.
    const std::vector<ChartRow> chart = loadChart(aaa);
    QHash<QString, std::pair<SideFlags, QString>> flags;  // code -> flags, name
    {
        // A null FlgB or FlgC stays empty rather than becoming 0, so a null flag cannot pass a
        // test against 0 in classifySlip. A code missing from kamoku later yields empty flags and
        // an empty name through QHash::value's default.
        auto q = aaa.query(QStringLiteral("SELECT code, FlgB, FlgC, \"科目名\" FROM kamoku"));
        while (q.next())
            flags.insert(q.toString(0), {SideFlags{q.isNull(1) ? std::nullopt : std::optional<int>(int(q.toInt(1))),
                                                   q.isNull(2) ? std::nullopt : std::optional<int>(int(q.toInt(2)))},
                                         q.toString(3)});
    }
    std::vector<SlipRow> rows;
    // Lines are visited in (SNo, Sub_No) order over the inclusive voucher range. An empty range
    // yields no rows and leaves Cyosyo empty.
    core::forEachJournalLine(aaa, QStringLiteral("denpyou1"),
                             {QStringLiteral("SNo >= ? AND SNo <= ?"), {fromNo, toNo}, QStringLiteral("SNo, Sub_No")},
                             [&](const core::JournalLine& l) {
        SlipRow r;
        r.SNo = l.SNo;
        r.SubNo = l.Sub_No;
        r.hiduke = l.hizuke;
        r.bumon = l.FlgT;
        const QString& lcode = l.Lcode;
        const QString& rcode = l.Rcode;
        // An unclassified line keeps an empty kind, a zero amount and an empty path and names. It
        // is still kept and written, with its number, date, department and descriptions.
        r.kubun = classifySlip(flags.value(lcode).first, flags.value(rcode).first, format4);
        if (r.kubun) {
            // For a receipt, the credit side is the line's own account and its credit amount is
            // used; for a payment, the debit side and debit amount are used. The other side's bare
            // name becomes kamokumei, and yobi1 keeps the own code that slipFigures later looks
            // up.
            const bool receipt = *r.kubun == 1;
            const QString& own = receipt ? rcode : lcode;
            const QString& other = receipt ? lcode : rcode;
            r.kin = receipt ? l.Rkingaku : l.Lkingaku;
            r.path = accountPath(chart, own);
            r.kamokumei = bareAccountName(flags.value(other).second);
            r.yobi1 = own;
        }
        r.teki1 = l.tekiyou1;
        r.teki2 = l.tekiyou2;
        rows.push_back(std::move(r));
    });

    // The delete and the inserts share one transaction. Columns not listed in the insert, such as
    // syokumei, the other yobi columns and the L/R columns, are not written.
    db::Transaction tx(www);
    www.exec(QStringLiteral("DELETE FROM Cyosyo"));
    auto ins = www.prepare(QStringLiteral(
        "INSERT INTO Cyosyo (SNo, SubNo, hiduke, bumon, kubun, kan, kou, moku, setu, kin, teki1, teki2, yobi1, "
        "kamokumei, kan1, moku1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Empty strings are stored as NULL rather than as ''.
    auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const SlipRow& r : rows) {
        // All sixteen placeholders are bound again on every row.
        ins.reset();
        ins.bindInt(1, r.SNo).bindInt(2, r.SubNo).bind(3, r.hiduke).bindInt(4, r.bumon);
        // An unclassified row stores NULL for kind and amount, not 0, which tells it apart from a
        // zero-amount payment.
        if (r.kubun) {
            ins.bindInt(5, *r.kubun).bindDouble(10, r.kin.toDouble());
        } else {
            ins.bindNull(5).bindNull(10);
        }
        ins.bind(6, orNull(r.path.kan)).bind(7, orNull(r.path.kou)).bind(8, orNull(r.path.moku));
        ins.bind(9, orNull(r.path.setu)).bind(11, orNull(r.teki1)).bind(12, orNull(r.teki2));
        ins.bind(13, orNull(r.yobi1)).bind(14, orNull(r.kamokumei)).bind(15, orNull(r.path.kan1));
        ins.bind(16, orNull(r.path.moku1));
        ins.exec();
    }
    tx.commit();
    return rows;
}

// For an unclassified row all four figures stay at their defaults and no query runs. The side
// comes from the FlgC of the department's Mkamoku row for the account when that row exists,
// otherwise from the row's own kind. Without the row the budget also stays at its default.
SlipFigures slipFigures(Database& aaa, const SlipRow& row)
{
    SlipFigures f;
    if (!row.kubun) return f;
    const auto m = aaa.rows(QStringLiteral("SELECT \"予算\", FlgC FROM Mkamoku WHERE B_ID = ? AND code = ?"),
                            {row.bumon, row.yobi1});
    const int side = m.isEmpty() ? *row.kubun : m.first().value(1).toInt();
    if (!m.isEmpty()) f.yosan = Currency::fromDouble(m.first().value(0).toDouble());
    // Side 0 sums the debit amounts of lines debiting the account; any other side sums the credit
    // amounts of lines crediting it. COALESCE makes an empty set sum to 0.
    const QString sql = side == 0
        ? QStringLiteral("SELECT COALESCE(SUM(Lkingaku),0) FROM denpyou1 WHERE Lcode = ?")
        : QStringLiteral("SELECT COALESCE(SUM(Rkingaku),0) FROM denpyou1 WHERE Rcode = ?");
    // Up to and including this line in (date, number, line) order, on the row's own department.
    const Currency s = Currency::fromDouble(
        aaa.scalar(sql + QStringLiteral(" AND COALESCE(FlgT,0) = ? AND (hizuke < ? OR (hizuke = ? AND (SNo < ? OR "
                                        "(SNo = ? AND Sub_No <= ?))))"),
                   {row.yobi1, row.bumon, row.hiduke, row.hiduke, row.SNo, row.SNo, row.SubNo})
            .toDouble());
    // Worked example: a budget of 100000, earlier lines of 30000 and this line's 20000 give S
    // 50000. That yields 執行後予算 50000, 執行予定額累計 50000 and 出納済額累計 30000, the sum before this line.
    f.shikkougo = f.yosan - s;
    f.ruikei = s;
    f.suitouzumi = s - row.kin;
    return f;
}

// The fields are not padded, and an invalid or null date prints nothing.
QString slipDate(const QDate& d)
{
    if (!d.isValid()) return {};
    return QStringLiteral("%1年   %2月   %3日").arg(d.year()).arg(d.month()).arg(d.day());
}

// The row values are listed in the same order as these column names.
std::shared_ptr<report::MemoryTable> slipTable(Database& aaa, const std::vector<SlipRow>& rows, std::optional<int> kubun)
{
    const QHash<int, QString> departments = departmentNames(aaa);
    auto t = std::make_shared<report::MemoryTable>(QStringList{
        QStringLiteral("SNo"), QStringLiteral("SubNo"), QStringLiteral("hiduke"), QStringLiteral("bumon"),
        QStringLiteral("kubun"), QStringLiteral("kan"), QStringLiteral("kou"), QStringLiteral("moku"),
        QStringLiteral("setu"), QStringLiteral("kin"), QStringLiteral("teki1"), QStringLiteral("teki2"),
        QStringLiteral("yobi1"), QStringLiteral("kamokumei"), QStringLiteral("kan1"), QStringLiteral("moku1"),
        QStringLiteral("Pbumonmei"), QStringLiteral("予算"), QStringLiteral("執行後予算"),
        QStringLiteral("執行予定額累計"), QStringLiteral("出納済額累計"), QStringLiteral("Phiduke"),
        QStringLiteral("LHkamoku"), QStringLiteral("RHkamoku")});
    for (const SlipRow& r : rows) {
        // Because optionals are compared, a filter of 1 or 0 also drops unclassified rows, while
        // no filter keeps every row, unclassified ones included.
        if (kubun && r.kubun != kubun) continue;
        // For each kept classified row this runs two queries.
        const SlipFigures f = slipFigures(aaa, r);
        // The department name is trimmed, and LHkamoku and RHkamoku are always empty strings here.
        t->addRow({r.SNo, r.SubNo, r.hiduke, r.bumon, r.kubun ? QVariant(*r.kubun) : QVariant(), r.path.kan, r.path.kou,
                   r.path.moku, r.path.setu, r.kubun ? QVariant(r.kin.toDouble()) : QVariant(), r.teki1, r.teki2,
                   r.yobi1, r.kamokumei, r.path.kan1, r.path.moku1, departments.value(r.bumon).trimmed(),
                   f.yosan.toDouble(), f.shikkougo.toDouble(), f.ruikei.toDouble(), f.suitouzumi.toDouble(),
                   slipDate(r.hiduke), QString(), QString()});
    }
    return t;
}

}  // namespace pel::journal::print

#include "platform/report/Report.h"

namespace pel::journal::print {

namespace {

// An index out of range, such as a sixth title when fewer were entered, yields an empty string
// instead of failing.
QString at(const QStringList& l, int i)
{
    return i >= 0 && i < l.size() ? l[i] : QString();
}

// A template that fails to load throws ReportError with the loader's message, so no partial job is
// returned. The filtered table is bound as frxDBDataset1, and the job keeps its shared pointer
// alongside the report.
SlipPrintJob slipJob(const char* templateName, db::Database& aaa, const std::vector<SlipRow>& rows,
                     std::optional<int> kubun)
{
    SlipPrintJob job;
    job.report = std::make_unique<report::Report>();
    QString error;
    if (!job.report->loadNamed(QString::fromLatin1(templateName), &error)) throw report::ReportError(error);
    job.rows = slipTable(aaa, rows, kubun);
    job.report->setDataSource(QStringLiteral("frxDBDataset1"), job.rows);
    return job;
}

// Unclassified rows never match either kind.
bool hasKind(const std::vector<SlipRow>& rows, int kubun)
{
    return std::any_of(rows.begin(), rows.end(), [kubun](const SlipRow& r) { return r.kubun == kubun; });
}

}  // namespace

// Any format without a case here yields an empty list.
std::vector<SlipPrintJob> planSlipPrints(int format, const std::vector<SlipRow>& rows, const SlipTexts& t,
                                         db::Database& aaa)
{
    std::vector<SlipPrintJob> jobs;
    const QStringList& y = t.yakushoku;
    switch (format) {
    case Format4:
        // Receipts are planned before payments, and a kind with no rows gets no job. The list can
        // therefore hold zero, one or two jobs.
        for (int kubun : {1, 0}) {
            if (!hasKind(rows, kubun)) continue;
            SlipPrintJob job = slipJob(kubun == 1 ? "cyosyosettei_4a" : "cyosyosettei_4b", aaa, rows, kubun);
            report::Report& r = *job.report;
            r.setText(QStringLiteral("memoTitle"),
                      t.houjin + (kubun == 1 ? QStringLiteral("　　収入伝票") : QStringLiteral("　　支出命令書兼請求領収書")));
            r.setText(QStringLiteral("memo5"), t.nendo);
            for (int i = 0; i < 5; ++i) {
                r.setText(QStringLiteral("Memo%1").arg(18 + i), at(y, i));
                // A diagonal line over each seal box whose title is empty.
                r.setVisible(QStringLiteral("Diag%1").arg(i + 1), t.diagonals && at(y, i).isEmpty());
            }
            // Only the payment form carries 名称, and it carries it in three places.
            if (kubun == 0)
                for (const char* name : {"Memo8", "Memo15", "Memo40"}) r.setText(QString::fromLatin1(name), t.meishou);
            jobs.push_back(std::move(job));
        }
        break;
    case Format8: {
        SlipPrintJob job = slipJob("cyosyosettei_8", aaa, rows, std::nullopt);
        report::Report& r = *job.report;
        for (int i = 0; i < 5; ++i) r.setText(QStringLiteral("memohan%1").arg(i + 1), at(y, i));
        // memohan6 repeats the fourth title.
        r.setText(QStringLiteral("memohan6"), at(y, 3));
        r.setText(QStringLiteral("memohan7"), QStringLiteral("回　　　　　議"));
        r.setText(QStringLiteral("memonendo"), t.nendo);
        // The choice is clamped to 0 … 2, and each choice picks a pair. Choice 1 takes names[2] as
        // the addressee and names[3] as the signer; choice 2 takes names[4] and names[5].
        const int pair = std::clamp(t.namesChoice, 0, 2);
        r.setText(QStringLiteral("memoDono"), QStringLiteral("　　") + at(t.names, 2 * pair) + QStringLiteral("　　殿"));
        r.setText(QStringLiteral("memoShimei"),
                  QStringLiteral("　　    氏　名     ") + at(t.names, 2 * pair + 1) + QStringLiteral("　　印"));
        jobs.push_back(std::move(job));
        break;
    }
    case Format9: {
        SlipPrintJob job = slipJob("cyosyosettei_9", aaa, rows, std::nullopt);
        report::Report& r = *job.report;
        for (int i = 0; i < 5; ++i) r.setText(QStringLiteral("memohan%1").arg(i + 1), at(y, i));
        for (int i = 0; i < 4; ++i) r.setText(QStringLiteral("memohan%1").arg(i + 6), at(y, i));
        r.setText(QStringLiteral("memohan10"), at(y, 5));
        r.setText(QStringLiteral("memonendo"), t.nendo);
        // This value stands unless the department maps to a pair below, which overwrites it.
        r.setText(QStringLiteral("Memodono3"), QStringLiteral("　") + at(t.names, 0));
        // The addressee follows the department of the last line: 1, then 2 and 3, then 4.
        const int dept = rows.empty() ? 0 : rows.back().bumon;
        // Example: when the last line is department 3, pair 1 is selected, names[2] over names[3].
        // Department 0 or 5, or no rows at all, leaves the other memos unset.
        const int pair = dept == 1 ? 0 : (dept == 2 || dept == 3) ? 1 : dept == 4 ? 2 : -1;
        if (pair >= 0) {
            const QString upper = at(t.names, 2 * pair), lower = at(t.names, 2 * pair + 1);
            // Department 1 indents Memodono and Memoshimei with the same longer run of blanks that
            // Memodono2 always uses.
            const QString blanks = dept == 1 ? QStringLiteral("　　　  　　　　　　　") : QStringLiteral("　　　　　　　");
            r.setText(QStringLiteral("Memodono3"), upper);
            r.setText(QStringLiteral("Memodono2"), QStringLiteral("　　　  　　　　　　　") + upper + QStringLiteral("　書記長"));
            r.setText(QStringLiteral("Memodono"), blanks + upper);
            r.setText(QStringLiteral("Memoshimei"), blanks + lower + QStringLiteral("　　印"));
        }
        jobs.push_back(std::move(job));
        break;
    }
    case Format10: {
        SlipPrintJob job = slipJob("cyosyosettei_10", aaa, rows, std::nullopt);
        report::Report& r = *job.report;
        // The first four titles fill memohan1 to 4, and memohan5 repeats the fourth.
        for (int i = 0; i < 4; ++i) r.setText(QStringLiteral("memohan%1").arg(i + 1), at(y, i));
        r.setText(QStringLiteral("memohan5"), at(y, 3));
        r.setText(QStringLiteral("memohan6"), QStringLiteral("回　　　　　議"));
        r.setText(QStringLiteral("memohan7"), QStringLiteral("収入整理簿"));
        r.setText(QStringLiteral("memonendo"), t.nendo);
        jobs.push_back(std::move(job));
        break;
    }
    case Format12:
        for (int kubun : {1, 0}) {
            if (!hasKind(rows, kubun)) continue;
            SlipPrintJob job = slipJob("cyosyosettei_12", aaa, rows, kubun);
            report::Report& r = *job.report;
            r.setText(QStringLiteral("memoTitle"), kubun == 1 ? QStringLiteral("【　　収　　入　　票　　】")
                                                              : QStringLiteral("【　　支　　出　　票　　】"));
            // Both kinds use the same template, and Shape1 shows only on the receipt form.
            r.setVisible(QStringLiteral("Shape1"), kubun == 1);
            r.setText(QStringLiteral("memo5"), t.nendo);
            for (int i = 0; i < 5; ++i) r.setText(QStringLiteral("Memo%1").arg(18 + i), at(y, i));
            r.setText(QStringLiteral("Memo35"), at(y, 5));
            // An invalid 起票日 gives an empty string.
            r.setText(QStringLiteral("Memo32"), t.kihyoubi.toString(QStringLiteral("yyyy/MM/dd")));
            jobs.push_back(std::move(job));
        }
        break;
    default: break;
    }
    return jobs;
}

}  // namespace pel::journal::print
