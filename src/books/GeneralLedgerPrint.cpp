/*
 * Sets up the general-ledger print. It builds the chosen range into WTBL2 through the ledger
 * builders, deletes the ledgers the options leave out, then readies the report template over an
 * in-memory copy of WTBL2. WTBL2 holds one ledger per Bumonmei key: either a five-character
 * account code, or an account code followed by a sub-account code. ledgerSizes reads every key's
 * row count and final balance once, and both prune functions decide from that before deleting
 * whole ledgers in one transaction. setupLedgerPrint must run after building and pruning, because
 * it copies WTBL2 as it then stands.
 */
#include "books/GeneralLedgerPrint.h"

#include "masters/pickers/TFanc.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Format.h"
#include "platform/report/Report.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pel::books {

using pel::core::print::OptionSpec;
using pel::db::Database;

std::vector<OptionSpec> ledgerPrintOptions()
{
    const QStringList print{QStringLiteral("印刷する"), QStringLiteral("印刷しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup3"), QStringLiteral("範囲期間内に取引のない科目"), {}, print, 1, {}, 3},
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("ページ番号"), {}, print, 0, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RadioGroup4"), QStringLiteral("右端の部門表示"), {}, print, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RadioGroup5"), QStringLiteral("補助科目付き科目"), {}, print, 0, {}, 5},
    };
}

namespace {

// Per ledger key: its number of rows and the balance of its last row (by order number).
struct LedgerSize {
    int rows = 0;
    double lastBalance = 0;
};
// One grouped query gives every key in WTBL2 its row count and the zandaka of its row with the
// highest SNo, with the later rowid winning a tie; keys with no rows in WTBL2 are absent from the
// hash.
QHash<QString, LedgerSize> ledgerSizes(Database& www)
{
    QHash<QString, LedgerSize> out;
    for (const auto& r : www.rows(QStringLiteral(
             "SELECT w.Bumonmei, COUNT(*), (SELECT z.zandaka FROM WTBL2 AS z WHERE z.Bumonmei = w.Bumonmei"
             " ORDER BY z.SNo DESC, z.rowid DESC LIMIT 1) FROM WTBL2 AS w GROUP BY w.Bumonmei")))
        out.insert(r.value(0).toString(), {int(r.value(1).toLongLong()), r.value(2).toDouble()});
    return out;
}

bool inactive(const LedgerSize& s, bool printInactive)
{
    return ledgerInactive(s.rows, s.lastBalance, printInactive);
}

// One prepared statement serves every key: bindings are cleared before each bind and the statement
// is reset after each run so it can execute again; an empty list deletes nothing.
void deleteLedgers(Database& www, const QStringList& keys)
{
    auto st = www.prepare(QStringLiteral("DELETE FROM WTBL2 WHERE Bumonmei = ?"));
    for (const QString& k : keys) {
        st.clearBindings();
        st.bind(1, k);
        st.exec();
        st.reset();
    }
}

}  // namespace

// A ledger of more than three rows is never inactive. A shorter one is inactive unless
// printInactive is set and its last balance is at least 0.005 from zero: rows 3 with balance 1200
// is dropped only when printInactive is off, while rows 2 with balance 0.004 is dropped either
// way.
bool ledgerInactive(int rows, double lastBalance, bool printInactive)
{
    if (rows > 3) return false;
    return !printInactive || std::abs(lastBalance) < 0.005;
}

void applyLedgerPageRules(pel::report::Report& r, bool pageNumbers, bool noPageBreak, bool duplex,
                          const QString& child)
{
    r.setVisible(QStringLiteral("SysMemo1"), pageNumbers);
    auto* group = r.band(QStringLiteral("GroupHeader1"));
    group->startNewPage = !noPageBreak;
    group->resetPageNumbers = !noPageBreak;
    // Cleared first so that, without duplex, the child band never forces a page of its own.
    r.band(child)->startNewPage = false;
    // After each ledger's footer prints, the child band starts a page only when the current page
    // number is even; the callback holds r by reference, so it depends on the Report outliving its
    // own callbacks.
    if (duplex)
        r.onAfterPrint(QStringLiteral("GroupFooter1"),
                       [&r, child] { r.band(child)->startNewPage = r.pageNumber() % 2 == 0; });
}

void PruneAccountLedgers(Database& www, const LedgerPruning& p)
{
    // A code with no ledger gets rows 0 from sizes.value and so counts as inactive; the contains
    // test below keeps it off the delete list. Keys that are not codes of FlgA 0 accounts, such as
    // sub-account keys, are never considered here.
    const auto sizes = ledgerSizes(www);
    QStringList drop;
    // "Has sub-accounts": marked so and holding at least one, so that an account marked FlgD 1
    // without any keeps the ledger that carries its postings.
    for (const auto& r : www.rows(QStringLiteral(
             "SELECT k.code, k.FlgB, k.FlgG, k.FlgD,"
             " EXISTS (SELECT 1 FROM hojokamoku AS h WHERE h.kamoku_CD = k.code)"
             " FROM kamoku AS k WHERE k.FlgA = 0 ORDER BY k.code"))) {
        const QString code = r.value(0).toString();
        const int flgB = r.value(1).toInt(), flgG = r.value(2).toInt();
        const bool withSubs = r.value(3).toInt() == 1 && r.value(4).toInt() != 0;
        const bool out = inactive(sizes.value(code), p.printInactive) || (flgB == 1 && flgG > 900 && flgG < 920)
                         || flgG == 110 || flgG == 100 || (!p.printWithSubs && withSubs);
        if (out && sizes.contains(code)) drop << code;
    }
    // All deletes run inside one transaction that is committed only after every listed key has
    // been deleted.
    pel::db::Transaction tx(www);
    deleteLedgers(www, drop);
    tx.commit();
}

void PruneSubAccountLedgers(Database& www, bool printInactive)
{
    const auto sizes = ledgerSizes(www);
    QStringList drop;
    // The key joins the account and sub-account codes, the form WTBL2 uses for sub-account
    // ledgers; for example 10100 and 001 give 10100001.
    for (const auto& r : www.rows(QStringLiteral("SELECT kamoku_CD || hojo_CD FROM hojokamoku ORDER BY kamoku_CD, hojo_CD"))) {
        const QString key = r.value(0).toString();
        if (sizes.contains(key) && inactive(sizes.value(key), printInactive)) drop << key;
    }
    pel::db::Transaction tx(www);
    deleteLedgers(www, drop);
    tx.commit();
}

bool BuildLedgerRange(Database& www, LedgerState& state, const LedgerSelection& sel, LedgerRange range,
                      const LedgerRangeBounds& b, const LedgerPruning& p, pel::Progress* progress)
{
    switch (range) {
    // The screen's range leaves WTBL2 untouched and reports success.
    case LedgerRange::Screen: return true;
    case LedgerRange::AccountRange:
    case LedgerRange::AllAccounts:
        // AccountRange builds in mode 2 and AllAccounts in mode 1; both pass the bounds' account
        // codes through unchanged.
        state.LedgerMode = range == LedgerRange::AccountRange ? 2 : 1;
        state.LedgerFrom = b.from;
        state.LedgerTo = b.to;
        // A stopped build returns false before any pruning.
        if (BuildAccountLedger(www, state, sel, progress).stopped) return false;
        PruneAccountLedgers(www, p);
        return true;
    case LedgerRange::SubAccountRange:
    case LedgerRange::AllSubAccounts: {
        const bool all = range == LedgerRange::AllSubAccounts;
        state.LedgerMode = 1;
        // For AllSubAccounts the bounds 00000–99999 and 000–999 replace the chosen ones; both
        // sub-account ranges use LedgerMode 1.
        state.LedgerSubFrom = all ? QStringLiteral("00000") : b.from;
        state.LedgerSubFromHojo = all ? QStringLiteral("000") : b.fromHojo;
        state.LedgerSubTo = all ? QStringLiteral("99999") : b.to;
        state.LedgerSubToHojo = all ? QStringLiteral("999") : b.toHojo;
        if (BuildSubAccountLedger(www, state, sel, progress).stopped) return false;
        PruneSubAccountLedgers(www, p.printInactive);
        return true;
    }
    }
    // Reached only for a value outside the enumerators, which counts as success with WTBL2
    // unchanged.
    return true;
}

bool BuildLedgerBatch(Database& www, LedgerState& state, const LedgerSelection& sel, const LedgerPruning& p,
                      pel::Progress* progress)
{
    // A failed batch build returns false without pruning anything.
    if (!BuildBatchLedgers(www, state, sel, progress)) return false;
    // The sub-account ledgers (eight-character keys) are all kept.
    PruneAccountLedgers(www, p);
    return true;
}

QString bracketedName(const QString& path, const QString& subName)
{
    QString t = path + subName;
    // The trailing slash is dropped only when no sub-account name follows; a path without one is
    // left as it is.
    if (subName.isEmpty() && t.endsWith(QLatin1Char('/'))) t.chop(1);
    return QStringLiteral("【") + t + QStringLiteral("】");
}

LedgerHeading ledgerHeading(Database& aaa, Database& www, const QString& key)
{
    const QString code = key.left(5);
    const QString path = pel::masters::TFanc(&aaa).kamokumeiB(code);
    auto title = [&path](const QString& subName) { return QStringLiteral("総勘定元帳　") + bracketedName(path, subName); };
    if (key.size() <= 5) return {title({}), QStringLiteral("科目コード (") + code + QStringLiteral(")")};
    const QString hojo = key.mid(5);
    const QVariant name = www.scalar(
        QStringLiteral("SELECT \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"), {code, hojo});
    return {title(name.toString()), QStringLiteral("科目コード (") + code + QStringLiteral("-") + hojo + QStringLiteral(")")};
}

LedgerPrintJob setupLedgerPrint(Database& www, Database& aaa, const LedgerPrintSetup& s)
{
    namespace cp = pel::core::print;
    // Parsed before anything else, so an unusable size throws before the template is loaded.
    const int fontSize = cp::wholeNumber(s.fontSize);

    LedgerPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    if (!job.report->loadNamed(QStringLiteral("motocyou_frxReport1"), &error)) throw pel::report::ReportError(error);
    auto& r = *job.report;

    // WTBL2 in table order, with the name of each line's consumption-tax recording exception.
    QHash<int, QString> exceptions;
    // Each FlgX id maps to its trimmed name. Without the table, or for an id not in it, a non-null
    // FlgX yields an empty FlgXmei, while a null FlgX stays null.
    if (aaa.tableExists(QStringLiteral("syohizeiset")))
        for (const auto& e : aaa.rows(QStringLiteral("SELECT SkisaiID, Skisaimei FROM syohizeiset")))
            exceptions.insert(e.value(0).toInt(), e.value(1).toString().trimmed());
    QStringList fields;
    for (const auto& f : ledgerTableDef().fields) fields << f.name;
    // The dataset exposes every WTBL2 field plus FlgXmei, appended last to match the extra value
    // appended to each row.
    job.rows = std::make_shared<pel::report::MemoryTable>(fields + QStringList{QStringLiteral("FlgXmei")});
    QHash<QString, LedgerHeading> headings;
    const int keyColumn = int(fields.indexOf(QStringLiteral("Bumonmei")));
    const int flgXColumn = int(fields.indexOf(QStringLiteral("FlgX")));
    for (const auto& row : www.rows(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", "))
                                    + QStringLiteral(" FROM WTBL2 ORDER BY rowid"))) {
        QVariantList v;
        for (int i = 0; i < fields.size(); ++i) v << row.value(i);
        const QVariant flgX = row.value(flgXColumn);
        v << (flgX.isNull() ? QVariant() : QVariant(exceptions.value(flgX.toInt())));
        job.rows->addRow(v);
        const QString key = row.value(keyColumn).toString();
        // Each distinct key's heading is built once, since every lookup queries both databases;
        // the finished map is copied into the group-header callback.
        if (!headings.contains(key)) headings.insert(key, ledgerHeading(aaa, www, key));
    }
    const QString ds = QStringLiteral("frxDBDataset1");
    r.setDataSource(ds, job.rows);

    r.setText(QStringLiteral("MemoEdate"), s.period);
    r.setText(QStringLiteral("Memohoujinmei"), s.corporation);
    r.setText(QStringLiteral("MemoBumonmei"), s.department);
    for (const char* name : {"Memo17", "Memo18", "Memo20", "memo21"})
        r.setVisible(QString::fromLatin1(name), s.departmentColumns);
    r.band(QStringLiteral("MasterData1"))->font.size = fontSize;
    applyLedgerPageRules(r, s.pageNumbers, s.noPageBreak, s.duplex, QStringLiteral("Child2"));

    // The heading of the ledger that starts.
    r.onBeforePrint(QStringLiteral("GroupHeader1"), [&r, ds, headings] {
        // The key comes from the row current when the group header prints; a key missing from the
        // map gives an empty title and code.
        const LedgerHeading h = headings.value(r.value(ds, QStringLiteral("Bumonmei")).toString());
        r.object(QStringLiteral("MemoTitle"))->text = h.title;
        r.object(QStringLiteral("MemokamokuCD"))->text = h.code;
    });
    // Month rows shaded; the voucher number and line; amounts of ten digits in a smaller font.
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, ds, fontSize] {
        // Rows with Flg 1 get a light grey background, and all other rows get white.
        r.object(QStringLiteral("Shape1"))->color =
            r.value(ds, QStringLiteral("Flg")).toInt() == 1 ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
        const qlonglong no = r.value(ds, QStringLiteral("Denpyou_No")).toLongLong();
        // Voucher number 0 leaves the memo blank; otherwise it reads number-line, so 123 and 4
        // give 123-4.
        r.object(QStringLiteral("MemoDenpyou"))->text =
            no == 0 ? QString()
                    : QStringLiteral("%1-%2").arg(no).arg(r.value(ds, QStringLiteral("Sub_No")).toLongLong());
        const std::pair<QString, QString> amounts[] = {{QStringLiteral("MemoLkingaku"), QStringLiteral("Lkingaku")},
                                                       {QStringLiteral("MemoRkingaku"), QStringLiteral("Rkingaku")},
                                                       {QStringLiteral("Memozandaka"), QStringLiteral("zandaka")}};
        // An amount above 999999999 in absolute value prints two points smaller, but never below
        // 5: size 9 gives 7 and size 6 gives 5. Every row sets the size, using 0 otherwise, so a
        // size reduced for one row does not carry over to the next.
        for (const auto& [memo, field] : amounts)
            r.object(memo)->font.size =
                std::abs(r.value(ds, field).toDouble()) > 999999999.0 ? std::max(5, fontSize - 2) : 0;
    });
    // The callbacks refer to the Report on the heap, whose address stays the same when the job is
    // moved out.
    return job;
}

}  // namespace pel::books
