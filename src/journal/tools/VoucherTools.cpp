/*
 * Hands out new voucher numbers within a department's block, moves journal lines between
 * departments and renumbers them, copies another year's journal lines for a date range into this
 * year under new voucher numbers, keeps the load settings in Regist, rewrites account codes
 * through a conversion table, and lists amounts with a fraction. Each writing routine collects or
 * checks what it needs first and commits a single transaction at its end. loadVouchers relies on
 * journalFields for the column order and on VoucherNumbers for numbering.
 */
#include "journal/tools/VoucherTools.h"

#include "core/deptsel/DepartmentReader.h"
#include "core/settings/Regist.h"
#include "journal/Voucher.h"
#include "journal/VoucherWrite.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace pel::journal {

using db::Database;
using db::Query;
using db::Transaction;

// Starts at what NextDenpyoNo gives for this department and numbering mode; take counts upward
// from there.
VoucherNumbers::VoucherNumbers(Database& aaa, int bumon, int headPM1)
    : next_(NextDenpyoNo(aaa, bumon, headPM1)), bumon_(bumon), headPM1_(headPM1)
{
}

int VoucherNumbers::take()
{
    // next_ only advances when a number is handed out, so once past the block every later call
    // throws as well.
    if (!fitsVoucherBlock(next_, bumon_, headPM1_)) throw ToolError(kMsgOutOfBlock);
    return next_++;
}

// Field order as the database reports it: loadVouchers binds the new voucher and line numbers to
// the first two fields and copies every field from the third on.
QStringList journalFields(Database& aaa)
{
    QStringList out;
    for (const auto& f : aaa.fields(QStringLiteral("denpyou1"))) out << f.name;
    return out;
}

// ---- department move ----------------------------------------------------------------------------

bool isInputDepartment(Database& aaa, int code)
{
    return core::DepartmentReader(aaa).isInput(code);
}

int moveDepartment(Database& aaa, int from, int to, std::optional<int> source, int target, int renumberMode)
{
    // The renumbering runs in the same transaction as the move, and nothing is committed before
    // both have run.
    Transaction tx(aaa);
    // With a source department, only lines whose FlgT (null read as 0) equals it move; without
    // one, every line numbered from…to moves, both ends included. The returned count is the rows
    // this update touched, before renumbering.
    const int n = source
        ? aaa.exec(QStringLiteral("UPDATE denpyou1 SET FlgT=? WHERE SNo>=? AND SNo<=? AND COALESCE(FlgT,0)=?"),
                   {target, from, to, *source})
        : aaa.exec(QStringLiteral("UPDATE denpyou1 SET FlgT=? WHERE SNo>=? AND SNo<=?"), {target, from, to});
    renumberVouchers(aaa, renumberMode);
    tx.commit();
    return n;
}

// ---- loader ---------------------------------------------------------------------------------------

QString loadMessage(const LoadResult& r)
{
    QString text = QString::number(r.lines) + QStringLiteral("件の仕訳の読み込みが完了しました。") + QLatin1Char('\n')
        + QStringLiteral("二度読み込みをすると、重複読込になりますのでご注意ください。");
    if (r.skipped > 0)
        text += QLatin1Char('\n') + QStringLiteral("部門がないため読み込まなかった仕訳：%1件").arg(r.skipped);
    return text;
}

namespace {

// canonicalFilePath is empty for a path that does not exist, so two missing folders never count as
// the same.
bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

}  // namespace

LoadResult loadVouchers(Database& aaa, const QString& sourceFolder, const QDate& from, const QDate& to, int headPM1,
                        int maxGyou, const QString& edition)
{
    const QString file = QDir(sourceFolder).filePath(QString::fromLatin1(Database::FileName));
    // Loading from this year's own folder would read the journal it is writing to, so it is
    // refused along with an empty or missing source.
    if (sourceFolder.trimmed().isEmpty() || !QFileInfo::exists(file) || sameFolder(sourceFolder, aaa.folder()))
        throw ToolError(kMsgBadSource);
    Database src;
    db::OpenOptions o;
    o.readOnly = true;
    o.create = false;
    try {
        src.open(sourceFolder, o);
    } catch (const db::DbError&) {
        throw ToolError(kMsgBadSource);
    }
    const QString journal = QStringLiteral("denpyou1");
    // The copy binds column by column, so both journals must have the same fields in the same
    // order.
    if (!src.tableExists(journal) || src.fields(journal) != aaa.fields(journal)) throw ToolError(kMsgBadSource);
    if (src.tableExists(QStringLiteral("head"))) {
        const QString stamp = src.scalar(QStringLiteral("SELECT PassWord FROM head LIMIT 1")).toString().trimmed();
        // A source without a stamp is accepted; a stamp is compared ignoring case.
        if (!stamp.isEmpty() && stamp.compare(edition, Qt::CaseInsensitive) != 0) throw ToolError(kMsgBadSource);
    }

    const QStringList fields = journalFields(aaa);
    QStringList cols;
    for (const QString& f : fields) cols << Database::quoteIdent(f);

    // Per department the lines go department by department; a department this year lacks is not
    // loaded but counted.
    std::vector<std::optional<int>> groups;
    // Per department there is one pass for each department this year has; otherwise a single pass
    // over every line, numbered as department 0.
    if (headPM1 == 1) {
        for (const core::Department& d : core::DepartmentReader(aaa).all()) groups.emplace_back(d.code);
    } else {
        groups.emplace_back(std::nullopt);
    }
    QSet<int> known;
    for (const auto& g : groups)
        if (g) known.insert(*g);

    LoadResult r;
    Transaction tx(aaa);
    QString placeholders = QStringLiteral("?");
    for (int i = 1; i < fields.size(); ++i) placeholders += QStringLiteral(", ?");
    db::Statement ins = aaa.prepare(QStringLiteral("INSERT INTO denpyou1 (%1) VALUES (%2)")
                                        .arg(cols.join(QStringLiteral(", ")), placeholders));
    for (const auto& g : groups) {
        const QString where = g ? QStringLiteral(" AND COALESCE(FlgT,0)=?") : QString();
        Query q = src.query(QStringLiteral("SELECT %1 FROM denpyou1 WHERE hizuke>=? AND hizuke<=?%2 "
                                           "ORDER BY hizuke, SNo, Sub_No")
                                .arg(cols.join(QStringLiteral(", ")), where),
                            g ? db::Params{from, to, *g} : db::Params{from, to});
        VoucherNumbers numbers(aaa, g.value_or(0), headPM1);
        std::optional<qint64> prevSource;
        int sno = 0, line = 0;
        while (q.next()) {
            // A new number starts when the source voucher number changes or the voucher already
            // holds maxGyou lines: with maxGyou 20, a source voucher of 25 lines becomes two
            // vouchers of 20 and 5.
            if (!prevSource || *prevSource != q.toInt(0) || line >= maxGyou) {
                sno = numbers.take();
                line = 0;
            }
            prevSource = q.toInt(0);
            // Statement positions count from 1 and query columns from 0, hence i + 1.
            ins.bindInt(1, sno).bindInt(2, ++line);
            for (int i = 2; i < fields.size(); ++i) ins.bindColumn(i + 1, q, i);
            ins.exec();
            ++r.lines;
        }
    }
    // Lines in the range whose department (null read as 0) is not one of this year's are counted,
    // not loaded.
    if (headPM1 == 1) {
        Query q = src.query(QStringLiteral("SELECT COALESCE(FlgT,0), COUNT(*) FROM denpyou1 WHERE hizuke>=? AND "
                                           "hizuke<=? GROUP BY COALESCE(FlgT,0)"),
                            {from, to});
        while (q.next())
            if (!known.contains(int(q.toInt(0)))) r.skipped += int(q.toInt(1));
    }
    // Nothing is committed before every pass and the count are done.
    tx.commit();
    return r;
}

std::optional<LoadOptions> readLoadOptions(Database& hm)
{
    const core::RegistRow row = core::readRegist(hm, kRegDenpyoLoad);
    // A row without D1 reads as no saved options; a D2 that is not ISO text gives an invalid date.
    if (!row.exists || row.D(1).isNull()) return std::nullopt;
    return LoadOptions{row.S(1), QDate::fromString(row.D(1).toString(), Qt::ISODate),
                       QDate::fromString(row.D(2).toString(), Qt::ISODate)};
}

void writeLoadOptions(Database& hm, const LoadOptions& o)
{
    Transaction tx(hm);
    // Updating first and inserting only when no row was touched keeps a single row for this ID.
    if (hm.exec(QStringLiteral("UPDATE Regist SET S1=?, D1=?, D2=? WHERE ID=?"), {o.folder, o.from, o.to, kRegDenpyoLoad}) == 0)
        hm.exec(QStringLiteral("INSERT INTO Regist (ID, S1, D1, D2) VALUES (?, ?, ?, ?)"),
                {kRegDenpyoLoad, o.folder, o.from, o.to});
    tx.commit();
}

// ---- code mapper ------------------------------------------------------------------------------------

void prepareCodeMap(Database& www)
{
    // Dropping and recreating the table leaves each mapping session empty; the key on OldCode
    // allows one new code per old code.
    Transaction tx(www);
    www.dropTable(kConvTable);
    db::TableDef def;
    def.name = kConvTable;
    def.fields = {db::VarChar(QStringLiteral("OldCode"), 5), db::VarChar(QStringLiteral("NewCode"), 5)};
    def.key = {QStringLiteral("OldCode")};
    www.createTable(def);
    tx.commit();
}

int mapAccountCodes(Database& aaa, Database& www)
{
    QHash<QString, QString> map;
    Query m = www.query(QStringLiteral("SELECT OldCode, NewCode FROM %1").arg(Database::quoteIdent(kConvTable)));
    while (m.next())
        if (!m.toString(0).isEmpty()) map.insert(m.toString(0), m.toString(1));
    // Every new code is checked against the chart before any line is changed, so one unknown code
    // refuses the whole map.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!chart::ChartReader::dataFolder(aaa).contains(it.value()))
            throw ToolError(QStringLiteral("変更後の科目コード【%1】は勘定科目にありませんので、変換できません。").arg(it.value()));

    struct Change {
        qint64 rowid;
        QString l, r;
    };
    std::vector<Change> changes;
    Query q = aaa.query(QStringLiteral("SELECT rowid, Lcode, Rcode FROM denpyou1"));
    while (q.next()) {
        const QString l = q.toString(1), r = q.toString(2);
        const bool ml = map.contains(l), mr = map.contains(r);
        // The map is applied once, not chained: with A→B and B→C, a code A becomes B. A line
        // counts once in the result even when both of its codes change.
        if (ml || mr) changes.push_back({q.toInt(0), ml ? map.value(l) : l, mr ? map.value(r) : r});
    }
    Transaction tx(aaa);
    db::Statement upd = aaa.prepare(QStringLiteral("UPDATE denpyou1 SET Lcode=?, Rcode=? WHERE rowid=?"));
    for (const Change& c : changes) upd.bindAll({c.l, c.r, c.rowid}).exec();
    tx.commit();
    return int(changes.size());
}

// ---- fraction check ---------------------------------------------------------------------------------

QStringList fractionFindings(Database& aaa)
{
    QStringList out;
    // Debit findings come before credit ones, so a line with both amounts fractional is named
    // twice, as "SNo-Sub_No".
    for (const char* field : {"Lkingaku", "Rkingaku"}) {
        Query q = aaa.query(QStringLiteral("SELECT SNo, Sub_No, %1 FROM denpyou1 WHERE %1 IS NOT NULL "
                                           "ORDER BY hizuke, SNo, Sub_No")
                                .arg(QString::fromLatin1(field)));
        while (q.next()) {
            const db::Currency c = q.toCurrency(2);
            // An amount is named when its raw value is not a multiple of 10000.
            if (c.raw() % 10000 != 0) out << QStringLiteral("%1-%2").arg(q.toInt(0)).arg(q.toInt(1));
        }
    }
    return out;
}

}  // namespace pel::journal
