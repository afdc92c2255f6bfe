#include "migration/transfer/DepartmentTransfer.h"

#include "core/deptsel/DepartmentReader.h"
#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "journal/tools/ToolError.h"
#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace pel::migration {

using db::Database;
using db::Transaction;
using journal::ToolError;

namespace {

const QString kSrc = QStringLiteral("src");
const QString kOther = QStringLiteral("oth");

QString canonical(const QString& folder)
{
    QFileInfo fi(QDir::cleanPath(folder));
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

bool sameFolder(const QString& a, const QString& b)
{
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() && canonical(a) == canonical(b);
}

QString fileOf(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(Database::FileName));
}

// The columns two tables share, in the order of the first (both follow the catalogue).
QStringList sharedColumns(Database& conn, const QString& fromAlias, const QString& toAlias, const QString& table)
{
    auto names = [&](const QString& alias) {
        QStringList out;
        for (const QVariantList& r :
             conn.rows(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, alias}))
            out << r[0].toString();
        return out;
    };
    const QStringList to = names(toAlias);
    QSet<QString> lower;
    for (const QString& n : to) lower.insert(n.toLower());
    QStringList out;
    for (const QString& n : names(fromAlias))
        if (lower.contains(n.toLower())) out << Database::quoteIdent(n);
    return out;
}

// Rows of `from`.table selected by `where` written over the rows of the same key in `to`.table
// (appended when there is none).
void upsert(Database& conn, const QString& from, const QString& to, const QString& table, const QString& where = {},
            const db::Params& params = {})
{
    const QString cols = sharedColumns(conn, from, to, table).join(QStringLiteral(", "));
    conn.exec(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (%3) SELECT %3 FROM %4.%2%5")
                  .arg(Database::quoteIdent(to), Database::quoteIdent(table), cols, Database::quoteIdent(from),
                       where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
              params);
}

// Only rows the open folder has take the other folder's values (matched on `key`).
void updateOnly(Database& aaa, const QString& table, const QStringList& key, int bumon)
{
    QStringList cols = sharedColumns(aaa, kOther, QStringLiteral("main"), table);
    QStringList match;
    for (const QString& k : key)
        match << QStringLiteral("o.%1=%2.%1").arg(Database::quoteIdent(k), Database::quoteIdent(table));
    const QString on = match.join(QStringLiteral(" AND "));
    aaa.exec(QStringLiteral("UPDATE main.%1 SET (%2) = (SELECT %2 FROM %3.%1 o WHERE %4) WHERE B_ID=? AND EXISTS "
                            "(SELECT 1 FROM %3.%1 o WHERE %4)")
                 .arg(Database::quoteIdent(table), cols.join(QStringLiteral(", ")), Database::quoteIdent(kOther), on),
             {bumon});
}

// Detaches on leaving, however it is left.
struct Attached {
    Database& db;
    QString alias;
    ~Attached()
    {
        try {
            db.detach(alias);
        } catch (...) {
        }
    }
};

// A locked target (or one whose lock cannot be read) refuses the whole export, named by its
// folder, before anything is written to it. `conn` reads the target as `schema`.
void refuseLockedTarget(Database& conn, const QString& schema, const QString& other)
{
    if (const QString refusal = core::lockRefusal(conn, other, schema); !refusal.isEmpty()) throw ToolError(refusal);
}

db::FolderUse holdOther(const QString& other)
{
    db::FolderUse use = db::FolderUse::tryExclusive(other);
    if (!use) throw ToolError(db::FolderUse::inUseMessage());
    return use;
}

}  // namespace

QString exportQuestion(const QString& other)
{
    QString q = kAskExport + QStringLiteral("\n出力先：") + QDir::toNativeSeparators(other.trimmed());
    if (!other.trimmed().isEmpty() && QFileInfo::exists(fileOf(other))) q += QLatin1Char('\n') + kWarnExportBlanks;
    return q;
}

std::vector<int> markedDepartments(Database& aaa)
{
    std::vector<int> out;
    for (const core::Department& d : core::DepartmentReader(aaa).all())
        if (d.F15 == 1) out.push_back(d.code);
    return out;
}

void markDepartmentZero(Database& aaa)
{
    // Asked first: a statement that writes renews the year's change mark even when it changes no row.
    if (aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM BUMON WHERE code=0 AND F15 IS NOT 1)")).toBool())
        aaa.exec(QStringLiteral("UPDATE BUMON SET F15=1 WHERE code=0"));
}

QString transferRefusal(Database& aaa, const QString& other, bool exporting, const TransferContext& ctx)
{
    if (other.trimmed().isEmpty()) return kMsgBadPath;
    for (const QString& own : {aaa.folder(), ctx.programFolder, ctx.workFolder})
        if (sameFolder(other, own)) return kMsgWrongPath;
    if (!QFileInfo::exists(fileOf(other))) return exporting ? QString() : kMsgWrongPath;
    try {
        Database o;
        db::OpenOptions ro;
        ro.readOnly = true;
        ro.create = false;
        o.open(other, ro);
        const bool hasHead = o.tableExists(QStringLiteral("head"));
        const bool hasJournal = o.tableExists(QStringLiteral("denpyou1"));
        const qint64 heads = hasHead ? o.rowCount(QStringLiteral("head")) : 0;
        const qint64 lines = hasJournal ? o.rowCount(QStringLiteral("denpyou1")) : 0;
        if (heads == 0 && lines == 0) return exporting ? QString() : kMsgWrongPath;
        if (!hasHead || !hasJournal) return kMsgWrongPath;
        const auto h = o.rows(QStringLiteral("SELECT PassWord, \"会計期首\" FROM head LIMIT 1"));
        const auto mine = aaa.rows(QStringLiteral("SELECT \"会計期首\" FROM head LIMIT 1"));
        if (h.isEmpty() || mine.isEmpty()) return kMsgWrongPath;
        const QString stamp = h[0][0].toString().trimmed();
        if (!stamp.isEmpty() && stamp.compare(ctx.edition, Qt::CaseInsensitive) != 0) return kMsgWrongPath;
        if (h[0][1].toString() != mine[0][0].toString()) return kMsgWrongPath;
    } catch (const db::DbError&) {
        return kMsgWrongPath;
    }
    return {};
}

namespace {
// The export's writes, into a folder that exists.
void exportInto(Database& aaa, const QString& other, const std::vector<int>& marked, const TransferContext& ctx);
}  // namespace

void exportDepartments(Database& aaa, const QString& other, const std::vector<int>& marked, const TransferContext& ctx)
{
    const QString refusal = transferRefusal(aaa, other, true, ctx);
    if (!refusal.isEmpty()) throw ToolError(refusal);
    if (QFileInfo::exists(fileOf(other))) {
        Database o;
        o.open(other, db::OpenOptions{.readOnly = true, .create = false});
        refuseLockedTarget(o, QStringLiteral("main"), other);
    }
    // An export that fails leaves no new folder or database behind: a first export stopped by a
    // full disk would otherwise leave an empty tables.db that later looks like a data folder.
    const bool folderExisted = QFileInfo(other).isDir();
    const bool fileExisted = QFileInfo::exists(fileOf(other));
    if (!QDir().mkpath(other)) throw ToolError(kMsgBadPath);
    try {
        exportInto(aaa, other, marked, ctx);
    } catch (...) {
        if (!folderExisted) {
            QDir(other).removeRecursively();
        } else if (!fileExisted) {
            QFile::remove(fileOf(other));
            QFile::remove(fileOf(other) + QStringLiteral("-journal"));
        }
        throw;
    }
}

namespace {

void exportInto(Database& aaa, const QString& other, const std::vector<int>& marked, const TransferContext& ctx)
{
    {
        // A new folder gets the data folder's tables before the transfer.
        Database o;
        o.open(other);
        schema::TMakeTable::MakeTableA(o);
    }
    if (ctx.beforeHoldingTarget) ctx.beforeHoldingTarget();
    db::FolderUse use = holdOther(other);

    // The writes go through a connection of their own, so that only the other folder is written
    // (also after a view-only login or on a locked year, which concern the open folder).
    QTemporaryDir scratch;
    Database conn;
    conn.open(scratch.path());
    conn.attach(aaa.folder(), kSrc, true);
    Attached a1{conn, kSrc};
    conn.attach(other, kOther);
    Attached a2{conn, kOther};

    Transaction tx(conn);
    // Read again under the write lock the transaction holds on both files: what it finds stays
    // true until the export commits (the database layer refuses each write of a locked file too).
    refuseLockedTarget(conn, kOther, other);
    for (const char* t : {"hojokamoku", "kamoku", "kamoku2", "BUMON"}) upsert(conn, kSrc, kOther, QString::fromLatin1(t));
    // The settings row: the other folder's first row is overwritten, or one is added.
    const QString headCols = sharedColumns(conn, kSrc, kOther, QStringLiteral("Head")).join(QStringLiteral(", "));
    if (conn.exec(QStringLiteral("UPDATE oth.Head SET (%1) = (SELECT %1 FROM src.Head LIMIT 1) WHERE rowid = "
                                 "(SELECT MIN(rowid) FROM oth.Head) AND EXISTS (SELECT 1 FROM src.Head)")
                      .arg(headCols))
        == 0)
        conn.exec(QStringLiteral("INSERT INTO oth.Head (%1) SELECT %1 FROM src.Head LIMIT 1").arg(headCols));
    for (int n : marked) {
        for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku"})
            upsert(conn, kSrc, kOther, QString::fromLatin1(t), QStringLiteral("B_ID=?"), {n});
        conn.exec(QStringLiteral("DELETE FROM oth.denpyou1 WHERE COALESCE(FlgT,0)=?"), {n});
        upsert(conn, kSrc, kOther, QStringLiteral("denpyou1"), QStringLiteral("COALESCE(FlgT,0)=?"), {n});
    }
    // Departments that were not transferred keep only their codes; those that were carry their
    // mark. The marks are those of this run (a locked year holds them in memory, not in BUMON).
    QStringList blank;
    for (const QString& c : sharedColumns(conn, kSrc, kOther, QStringLiteral("BUMON")))
        if (c.compare(QStringLiteral("\"code\""), Qt::CaseInsensitive) != 0) blank << c + QStringLiteral("=NULL");
    QStringList codes;
    for (int n : marked) codes << QString::number(n);
    const QString in = QStringLiteral("(") + codes.join(QLatin1Char(',')) + QStringLiteral(")");
    conn.exec(QStringLiteral("UPDATE oth.BUMON SET %1 WHERE code NOT IN %2").arg(blank.join(QStringLiteral(", ")), in));
    if (!marked.empty())
        conn.exec(QStringLiteral("UPDATE oth.BUMON SET F15=1 WHERE code IN %1 AND F15 IS NOT 1").arg(in));
    tx.commit();
}

}  // namespace

void importDepartments(Database& aaa, const QString& other, const std::vector<int>& marked, const TransferContext& ctx)
{
    const QString refusal = transferRefusal(aaa, other, false, ctx);
    if (!refusal.isEmpty()) throw ToolError(refusal);
    db::FolderUse use = holdOther(other);
    aaa.attach(other, kOther, true);
    Attached attached{aaa, kOther};
    Transaction tx(aaa);
    // The open year locked (by another program since it was opened, too) refuses the whole import
    // before anything is written, as the export refuses a locked target.
    refuseLockedTarget(aaa, QStringLiteral("main"), aaa.folder());
    for (int n : marked) {
        updateOnly(aaa, QStringLiteral("Mkamoku"), {QStringLiteral("B_ID"), QStringLiteral("code")}, n);
        updateOnly(aaa, QStringLiteral("Mkamoku2"), {QStringLiteral("B_ID"), QStringLiteral("SNo")}, n);
        updateOnly(aaa, QStringLiteral("Mhojokamoku"),
                   {QStringLiteral("B_ID"), QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")}, n);
        aaa.exec(QStringLiteral("DELETE FROM main.denpyou1 WHERE COALESCE(FlgT,0)=?"), {n});
        const QString cols = sharedColumns(aaa, kOther, QStringLiteral("main"), QStringLiteral("denpyou1")).join(QStringLiteral(", "));
        aaa.exec(QStringLiteral("INSERT INTO main.denpyou1 (%1) SELECT %1 FROM oth.denpyou1 WHERE COALESCE(FlgT,0)=?").arg(cols),
                 {n});
    }
    tx.commit();
    for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku", "denpyou1"}) aaa.tableChanged(QString::fromLatin1(t));
}

}  // namespace pel::migration
