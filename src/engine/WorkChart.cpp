/*
 * Sets up the work chart that one period computation runs on. For a total department,
 * setupTotalChart empties kamoku, kamoku2 and hojokamoku in www and refills each one from a
 * skeleton read in key order, with the members' money columns added up per key by buildTotalTable.
 * prepareWorkChart then loads kamoku once into ChartRow values and works through them in two
 * transactions: clearResults clears the results and sets the openings, then numberSections empties
 * the inter-division openings and numbers the sections. Both passes write only rows whose values
 * differ and update the in-memory rows as they go, so the second pass sees what the first one
 * left. sectionRanges turns heading codes into text ranges and throws EngineError on a code that
 * is not a number; checkHeadingCodes runs the same check against the department copy in aaa.
 */
#include "engine/WorkChart.h"

#include "core/deptsel/BumonHierarchy.h"

#include "engine/MoneyRange.h"

#include "engine/EngineError.h"
#include "masters/chart/ChartFlags.h"
#include "engine/EngineProgress.h"
#include "platform/db/Database.h"
#include "platform/db/TableDef.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <optional>
#include <string>

namespace pel::engine {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace {

namespace chart = pel::chart;

// Department numbers of the department copies that hold the eliminations (999) and the total
// including them (1000): their work charts carry no openings and no budget.
bool isEliminationCopy(int bumonNo)
{
    return bumonNo == 999 || bumonNo == 1000;
}

QStringList quoted(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) out << Database::quoteIdent(n);
    return out;
}

// Builds the placeholder list of an INSERT, e.g. marks(3) gives "?,?,?"; n of 0 gives an empty
// string.
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The five revision columns, summed into both kamoku and kamoku2 of a total department.
const QStringList kRevisions{QStringLiteral("補正額１"), QStringLiteral("補正額２"),
                             QStringLiteral("補正額３"), QStringLiteral("補正額４"),
                             QStringLiteral("補正額５")};

// One work table of a total department: rows of the skeleton, amounts summed from the members.
struct TotalTable {
    QString target;        // work table
    QString skeletonSql;   // selects `copied` in key order; one parameter when skeletonByBumon
    bool skeletonByBumon;  // the skeleton is a department copy (B_ID = ?), not the master table
    QString source;        // department copies the amounts come from
    QStringList copied;    // columns of the skeleton, the key among them
    // Columns that identify a row; each must also be in copied, because its position is looked up
    // there.
    QStringList key;
    // Money columns added up across the members.
    QStringList summed;
};

// Joins the text of the given columns, each followed by the unit separator 0x1f, so ("1","23") and
// ("12","3") give different keys.
QString keyOf(const Query& q, const QList<int>& positions)
{
    QString k;
    for (int p : positions) {
        k += q.toString(p);
        k += QChar(0x1f);
    }
    return k;
}

// Reads the skeleton rows into memory and indexes them by key, adds each member's summed columns
// onto the matching row, then inserts every skeleton row into the target in skeleton order.
void buildTotalTable(Database& aaa, Database& www, const TotalTable& t, int skeleton,
                     const std::vector<int>& members)
{
    struct Row {
        QVariantList copied;
        std::vector<Currency> sums;
        bool present = false;  // some member has the row: its summed columns are no longer empty
    };
    std::vector<Row> rows;
    QHash<QString, std::size_t> byKey;

    QList<int> keyInCopied;
    // Positions of the key columns within the skeleton's selected columns.
    for (const QString& k : t.key) keyInCopied << int(t.copied.indexOf(k));
    {
        Query q = t.skeletonByBumon ? aaa.query(t.skeletonSql, Params{skeleton})
                                    : aaa.query(t.skeletonSql);
        while (q.next()) {
            Row r;
            for (int i = 0; i < t.copied.size(); ++i) r.copied << q.value(i);
            r.sums.assign(std::size_t(t.summed.size()), Currency());
            // If two skeleton rows share a key, the later one takes it in byKey; the earlier row
            // is still inserted but never summed, so its summed columns stay NULL.
            byKey.insert(keyOf(q, keyInCopied), rows.size());
            rows.push_back(std::move(r));
        }
    }

    QList<int> keyInMember;
    // The member query selects the key columns first, so they sit at positions 0 to key.size()-1
    // and summed column i sits at key.size()+i.
    for (int i = 0; i < t.key.size(); ++i) keyInMember << i;
    const QString memberSql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE B_ID=?")
                                  .arg(quoted(t.key).join(QLatin1Char(',')),
                                       quoted(t.summed).join(QLatin1Char(',')),
                                       Database::quoteIdent(t.source));
    for (int m : members) {
        Query q = aaa.query(memberSql, Params{m});
        while (q.next()) {
            const auto it = byKey.constFind(keyOf(q, keyInMember));
            // Member rows with no skeleton row are passed over.
            if (it == byKey.constEnd()) continue;
            Row& r = rows[*it];
            // The row counts as present as soon as any member has its key, whatever ends up added
            // to its sums.
            r.present = true;
            // The adding runs through forAccount with the account code from column 0 of the member
            // row.
            forAccount(q.toString(0), QString(), [&] {
                for (int i = 0; i < t.summed.size(); ++i)
                    r.sums[std::size_t(i)] += q.toCurrency(int(t.key.size()) + i);
            });
        }
    }

    const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                               .arg(Database::quoteIdent(t.target),
                                    quoted(t.copied).join(QLatin1Char(',')),
                                    quoted(t.summed).join(QLatin1Char(',')),
                                    marks(t.copied.size() + t.summed.size()));
    for (const Row& r : rows) {
        QVariantList values = r.copied;
        for (const Currency& c : r.sums)
            values << (r.present ? QVariant::fromValue(c) : QVariant());
        www.exec(insert, Params(values));
    }
}

// A work table summed from the department copies "M" + target, its skeleton the copy of one
// department in key order.
TotalTable departmentTable(const QString& target, const QStringList& copied, const QStringList& key,
                           const QStringList& summed)
{
    TotalTable t;
    t.target = target;
    t.source = QStringLiteral("M") + target;
    t.copied = copied;
    t.key = key;
    t.summed = summed;
    t.skeletonByBumon = true;
    // For kamoku this reads e.g. SELECT "code","科目名",… FROM "Mkamoku" WHERE B_ID=? ORDER BY
    // "code".
    t.skeletonSql = QStringLiteral("SELECT %1 FROM %2 WHERE B_ID=? ORDER BY %3")
                        .arg(quoted(copied).join(QLatin1Char(',')), Database::quoteIdent(t.source),
                             quoted(key).join(QLatin1Char(',')));
    return t;
}

// A heading code as the number its range starts at.
std::optional<int> headingNumber(const QString& code)
{
    // At most nine digits with an optional sign, so toInt cannot overflow an int. "0042" gives 42;
    // "4A" or "" gives nullopt.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!whole.match(code).hasMatch()) return std::nullopt;
    return code.toInt();
}

// The chart as the set-up pass needs it.
enum ResultColumn { Yosan, Zenzan, Karikata, Kashikata, Zandaka, ZandakaGoukei, Sai, Hi, JissekiHi,
                    // ResultCount is 9, the number of result columns; the enum order matches
                    // kResultNames.
                    ResultCount };
const QStringList kResultNames{QStringLiteral("予算"),     QStringLiteral("前残高"),
                               QStringLiteral("借方"),     QStringLiteral("貸方"),
                               QStringLiteral("残高"),     QStringLiteral("残高合計"),
                               QStringLiteral("差異"),     QStringLiteral("比"),
                               QStringLiteral("実績比")};

struct ChartRow {
    QString code;
    std::string codeText;  // UTF-8, compared byte by byte as the database compares text
    QString name;
    int FlgA = 0, FlgB = 0, FlgG = 0;  // NULL counts as 0
    QVariant FlgK, FlgL;
    QVariant kisyu;  // 期首繰越
    std::array<QVariant, ResultCount> result;
};

// Two NULLs are equal, NULL and a value are not (so NULL differs from 0), and otherwise the values
// are compared as doubles, so "1" equals 1.0.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toDouble() == b.toDouble();
}

std::vector<ChartRow> loadChart(Database& www)
{
    std::vector<ChartRow> rows;
    rows.reserve(std::size_t(www.rowCount(QStringLiteral("kamoku"))));
    // The result columns come back at positions 8 to 16, in the order of kResultNames.
    Query q = www.query(QStringLiteral(
                            "SELECT code, \"科目名\", COALESCE(FlgA,0), COALESCE(FlgB,0), "
                            "COALESCE(FlgG,0), FlgK, FlgL, \"期首繰越\", %1 FROM kamoku ORDER BY code")
                            .arg(quoted(kResultNames).join(QLatin1Char(','))));
    while (q.next()) {
        ChartRow r;
        r.code = q.toString(0);
        r.codeText = r.code.toStdString();
        r.name = q.toString(1);
        r.FlgA = int(q.toInt(2));
        r.FlgB = int(q.toInt(3));
        r.FlgG = int(q.toInt(4));
        r.FlgK = q.value(5);
        r.FlgL = q.value(6);
        r.kisyu = q.value(7);
        for (int i = 0; i < ResultCount; ++i) r.result[std::size_t(i)] = q.value(8 + i);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Compares the UTF-8 bytes, e.g. "15" lies in "1000"…"1999" because '5' sorts after '0' and before
// '9', while "100" lies before "1000" as its prefix.
bool inRange(const std::string& code, const SectionRange& r)
{
    return code >= r.from.toStdString() && code <= r.to.toStdString();
}

// Heading codes of the income-expenditure statement at the given level, in chart code order.
QStringList headingCodes(const std::vector<ChartRow>& rows, int flgA)
{
    QStringList codes;
    for (const ChartRow& r : rows)
        if (r.FlgB == chart::StatementIncomeExpenditure && r.FlgA == flgA) codes << r.code;
    return codes;
}

// Steps 4 and 5: result columns cleared, 前残高 from 期首繰越, the openings of the 112/119 rows.
void clearResults(Database& www, std::vector<ChartRow>& rows, const ChartPass& pass)
{
    const bool elimination = isEliminationCopy(pass.bumonNo);
    QStringList sets;
    for (const QString& n : kResultNames) sets << Database::quoteIdent(n) + QStringLiteral("=?");
    const QString update = QStringLiteral("UPDATE kamoku SET %1 WHERE code=?")
                               .arg(sets.join(QLatin1Char(',')));

    pel::db::Statement st(www, update);
    ProgressTicker ticker(pass.progress, qint64(rows.size()));
    // Rows come in code order, so each 112 or 119 row takes the 期首繰越 of the nearest 110 row above
    // it; before any 110 row the value is 0.0.
    QVariant W = 0.0;  // 期首繰越 of the nearest FlgG 110 row above
    for (ChartRow& r : rows) {
        ticker.tick();
        auto next = r.result;
        // Elimination copies empty 予算 through 差異, 前残高 included, and keep 比 and 実績比 unchanged.
        if (elimination) {
            for (int c = Yosan; c <= Sai; ++c) next[std::size_t(c)] = QVariant();
        } else {
            next[Zenzan] = r.kisyu;
            // Other copies keep 予算 and empty 借方 through 実績比.
            for (int c = Karikata; c < ResultCount; ++c) next[std::size_t(c)] = QVariant();
            if (r.FlgG == chart::role::CarryBalanceSheet) W = r.kisyu.isNull() ? 0.0 : r.kisyu.toDouble();
            if (r.FlgG == chart::role::CarryPreviousYear || r.FlgG == chart::role::CarryFooter119)
                next[Zenzan] = W;
        }
        // A row whose nine result values all match is not written.
        bool changed = false;
        for (int c = 0; c < ResultCount; ++c)
            changed = changed || !sameValue(next[std::size_t(c)], r.result[std::size_t(c)]);
        if (!changed) continue;
        // Parameters 1 to 9 are the SET values in kResultNames order; parameter 10 is the code.
        for (int c = 0; c < ResultCount; ++c) st.bind(c + 1, next[std::size_t(c)]);
        st.bind(ResultCount + 1, r.code).exec();
        // Keeps the loaded row in step so numberSections compares against what is now stored.
        r.result = next;
    }

    // Sub-accounts: one statement, touching only the rows that change.
    www.exec(elimination
                 ? QStringLiteral("UPDATE hojokamoku SET \"前残高\"=NULL, \"借方\"=NULL, \"貸方\"=NULL, "
                                  "\"残高\"=NULL, \"残高合計\"=NULL WHERE \"前残高\" IS NOT NULL OR "
                                  "\"借方\" IS NOT NULL OR \"貸方\" IS NOT NULL OR \"残高\" IS NOT NULL "
                                  "OR \"残高合計\" IS NOT NULL")
                 : QStringLiteral("UPDATE hojokamoku SET \"前残高\"=\"期首繰越\", \"借方\"=NULL, "
                                  "\"貸方\"=NULL, \"残高\"=NULL, \"残高合計\"=NULL WHERE \"前残高\" IS "
                                  "NOT \"期首繰越\" OR \"借方\" IS NOT NULL OR \"貸方\" IS NOT NULL OR "
                                  "\"残高\" IS NOT NULL OR \"残高合計\" IS NOT NULL"));
    www.tableChanged(QStringLiteral("kamoku"));
    www.tableChanged(QStringLiteral("hojokamoku"));
}

// Steps 7 and 8: inter-division openings emptied, sections and subsections numbered.
void numberSections(Database& www, std::vector<ChartRow>& rows, const ChartPass& pass)
{
    // Can throw EngineError for a heading that is not a number, which happens inside
    // prepareWorkChart's second transaction.
    const std::vector<SectionRange> sections =
        sectionRanges(headingCodes(rows, chart::LevelSectionHeading));
    const std::vector<SectionRange> subsections =
        sectionRanges(headingCodes(rows, chart::LevelSubsectionHeading));
    pel::db::Statement st(www, QStringLiteral("UPDATE kamoku SET \"前残高\"=?, FlgK=?, FlgL=? WHERE code=?"));
    for (ChartRow& r : rows) {
        QVariant zenzan = r.result[Zenzan];
        // Only when pass.flg is set; the openings of accounts whose name marks a transfer at this
        // level are emptied.
        if (pass.flg && isInterDivision(r.name, pass.level)) zenzan = QVariant();
        QVariant K = r.FlgK, L = r.FlgL;
        // K becomes the 1-based number of the last range holding the code; a code outside every
        // range keeps its FlgK.
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (inRange(r.codeText, sections[i])) K = int(i + 1);
        for (std::size_t i = 0; i < subsections.size(); ++i)
            if (inRange(r.codeText, subsections[i])) L = i % 2 == 0 ? 1 : 2;
        // Section headings of the statement always get L=1, whatever their subsection range gave.
        if (r.FlgA == chart::LevelSectionHeading && r.FlgB == chart::StatementIncomeExpenditure) L = 1;
        if (sameValue(zenzan, r.result[Zenzan]) && sameValue(K, r.FlgK) && sameValue(L, r.FlgL))
            continue;
        st.bind(1, zenzan).bind(2, K).bind(3, L).bind(4, r.code).exec();
        r.result[Zenzan] = zenzan;
        r.FlgK = K;
        r.FlgL = L;
    }
    www.tableChanged(QStringLiteral("kamoku"));
}

}  // namespace

// Whether the account's name marks a transfer between divisions that the chosen total (of this
// level) contains on both sides, so that its opening balance must not count.
bool isInterDivision(const QString& name, int level)
{
    // Level 0 matches all three markers, level 1 the 拠点 and サービス ones, level 2 only サービス (half- or
    // full-width katakana), and higher levels none.
    if (level == 0 && name.contains(QStringLiteral("事業区分間"))) return true;
    if (level <= 1 && name.contains(QStringLiteral("拠点区分間"))) return true;
    if (level <= 2
        && (name.contains(QStringLiteral("ｻｰﾋﾞｽ区分間"))
            || name.contains(QStringLiteral("サービス区分間"))))
        return true;
    return false;
}

std::vector<int> includedMembers(Database& aaa)
{
    // The input departments marked for the chosen total (F1 = 1, F11 = 1), in code order, as the
    // hierarchy reads them (with the marks a total chosen on a locked year holds for this run).
    return pel::core::deptsel::memberCodes(aaa);
}

// kamoku also sums 前年実績 and 当初予算; kamoku2 is keyed by SNo and sums 当初予算; hojokamoku sums only
// 期首繰越.
void setupTotalChart(Database& aaa, Database& www, int skeleton, const std::vector<int>& members)
{
    const QString Q = QStringLiteral("注記"), Q2 = QStringLiteral("注記２");
    QStringList flags{QStringLiteral("FlgA"), QStringLiteral("FlgB"), QStringLiteral("FlgC"),
                      QStringLiteral("FlgD"), QStringLiteral("FlgE"), QStringLiteral("FlgG"),
                      QStringLiteral("FlgH"), QStringLiteral("FlgI"), QStringLiteral("FlgJ"),
                      QStringLiteral("FlgK"), QStringLiteral("FlgL")};
    const QStringList budget = QStringList{QStringLiteral("期首繰越"), QStringLiteral("予算")};
    const QString name = QStringLiteral("科目名");

    const TotalTable kamoku = departmentTable(
        QStringLiteral("kamoku"), QStringList{QStringLiteral("code"), name} + flags + QStringList{Q, Q2},
        {QStringLiteral("code")},
        budget + QStringList{QStringLiteral("前年実績"), QStringLiteral("当初予算")} + kRevisions);
    const TotalTable kamoku2 = departmentTable(
        QStringLiteral("kamoku2"),
        QStringList{QStringLiteral("SNo"), name} + flags
            + QStringList{QStringLiteral("FlgM"), QStringLiteral("code"), Q, Q2},
        {QStringLiteral("SNo")}, budget + QStringList{QStringLiteral("当初予算")} + kRevisions);
    // The sub-accounts of a total are those of the master table, whatever its own copy holds.
    TotalTable hojo = departmentTable(
        QStringLiteral("hojokamoku"),
        {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD"), QStringLiteral("補助科目名")},
        {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")}, {QStringLiteral("期首繰越")});
    // The sub-account skeleton is read from the master hojokamoku without a department parameter,
    // while the amounts still come from the members' Mhojokamoku.
    hojo.skeletonByBumon = false;
    hojo.skeletonSql = QStringLiteral(
        "SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku ORDER BY kamoku_CD, hojo_CD");

    // All three tables are emptied and rebuilt inside one transaction that is committed only after
    // the last build.
    Transaction tx(www);
    for (const TotalTable* t : {&kamoku, &kamoku2, static_cast<const TotalTable*>(&hojo)}) {
        // Emptying first keeps rows from an earlier set-up out of the rebuilt table.
        www.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(t->target)));
        buildTotalTable(aaa, www, *t, skeleton, members);
    }
    tx.commit();
}

pel::db::TableDef wtbl7Def()
{
    using namespace pel::db;
    TableDef def;
    def.name = QStringLiteral("WTBL7");
    def.fields = {VarChar(QStringLiteral("code"), 5),  Int(QStringLiteral("FlgC")),
                  VarChar(QStringLiteral("tekiyoumei"), 40), Money(QStringLiteral("kin0")),
                  Money(QStringLiteral("kinL")),       Money(QStringLiteral("kinR")),
                  Money(QStringLiteral("kin1")),       Money(QStringLiteral("kin2")),
                  Int(QStringLiteral("Cnt"))};
    // One row per code, FlgC and description.
    def.key = {QStringLiteral("code"), QStringLiteral("FlgC"), QStringLiteral("tekiyoumei")};
    return def;
}

void recreateWTBL7(Database& www)
{
    // Dropping and creating happen in one transaction.
    Transaction tx(www);
    www.dropTable(QStringLiteral("WTBL7"));
    www.createTable(wtbl7Def());
    tx.commit();
}

QString headingCodeMessage(const QString& code)
{
    return QStringLiteral("科目コード「%1」が数字ではありませんので、区分の番号を付けられません。").arg(code);
}

// Every code is validated before any range is built, so a bad code throws even if it comes after a
// non-positive one. Starts 41000 and 46000 give 41000…45999 and 46000…99999; an empty list gives
// no ranges.
std::vector<SectionRange> sectionRanges(const QStringList& headingCodes)
{
    std::vector<int> starts;
    for (const QString& code : headingCodes) {
        const std::optional<int> n = headingNumber(code);
        if (!n) throw EngineError(headingCodeMessage(code));
        starts.push_back(*n);
    }
    std::vector<SectionRange> ranges;
    for (std::size_t i = 0; i < starts.size() && starts[i] > 0; ++i) {
        // The next start minus 1 is computed as qint64, so a start of -999999999 cannot overflow.
        const qint64 to = i + 1 < starts.size() ? qint64(starts[i + 1]) - 1 : 99999;
        // Leading zeros drop out here: "04100" becomes the bound "4100".
        ranges.push_back({QString::number(starts[i]), QString::number(to)});
    }
    return ranges;
}

void checkHeadingCodes(Database& aaa, int bumon)
{
    for (int flgA : {int(chart::LevelSectionHeading), int(chart::LevelSubsectionHeading)}) {
        QStringList codes;
        // FlgB=2 is written as a literal here, where headingCodes uses StatementIncomeExpenditure.
        Query q = aaa.query(QStringLiteral("SELECT code FROM Mkamoku WHERE B_ID=? AND FlgB=2 AND "
                                           "FlgA=? ORDER BY code"),
                            Params{bumon, flgA});
        while (q.next()) codes << q.toString(0);
        // The ranges are discarded; only the EngineError a bad code raises matters.
        sectionRanges(codes);
    }
}

void prepareWorkChart(Database& www, const ChartPass& pass)
{
    // The chart is read once, outside both transactions.
    std::vector<ChartRow> rows = loadChart(www);
    {
        Transaction tx(www);
        clearResults(www, rows, pass);
        // This commit stands even if the numbering below throws, so the cleared results and
        // openings stay written.
        tx.commit();
    }
    Transaction tx(www);
    numberSections(www, rows, pass);
    tx.commit();
}

}  // namespace pel::engine
