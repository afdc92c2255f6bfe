/*
 * Builds, refreshes and copies the template charts kept under the program's KM folders. A template
 * database is created from four CSV files, checked against the data-folder catalogue layout and
 * then by checkChart before commit. It can be upgraded from the older table format, or replaced by
 * a downloaded database that passes a digest check, a table check and a chart check.
 * CopyTemplateChart moves a template's rows into a data folder's chart through a separate
 * read-only connection, inside a transaction on the target.
 */
#include "masters/chart/ChartTemplate.h"

#include "core/schema/Catalogue.h"
#include "masters/chart/ChartCheck.h"
#include "platform/db/Database.h"
#include "platform/shell/Download.h"
#include "platform/text/Cp932.h"
#include "platform/text/Csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace pel::chart {

namespace {

using db::Database;
using db::DbError;
using db::TableDef;

// Install reads one CSV per name; download and copy require all four tables to exist.
const char* const kTemplateTables[] = {"kamoku", "kamoku2", "kamoku3", "Hojokamoku"};
const QString kSubAccounts = QStringLiteral("Hojokamoku");

// Turns native separators into forward slashes and drops trailing slashes, but keeps a lone root:
// "dir/sub//" becomes "dir/sub", while "/" stays "/".
QString dirPath(const QString& folder) {
    QString p = QDir::fromNativeSeparators(folder);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

// The layout a template table takes: the data folder's, the sub-accounts under their template
// name.
TableDef templateLayout(const QString& table) {
    // The sub-account table is looked up in the catalogue as hojokamoku but keeps the template
    // spelling as its name, so it is dropped, created and rebuilt under that spelling.
    const bool sub = table.compare(kSubAccounts, Qt::CaseInsensitive) == 0;
    TableDef def = schema::table(schema::Folder::Data, sub ? QStringLiteral("hojokamoku") : table);
    if (sub) def.name = kSubAccounts;
    return def;
}

QString keyText(const TableDef& def, const QHash<QString, QString>& row) {
    QStringList parts;
    // Key columns are looked up by lower-case name, the way rows store them. A two-column key with
    // values 100 and 2 gives "100/2", and a missing key column adds an empty part.
    for (const QString& k : def.key) parts.append(row.value(k.toLower()));
    return parts.join(QLatin1Char('/'));
}

QString checkTableName(const QString& table) {
    return table.compare(kSubAccounts, Qt::CaseInsensitive) == 0 ? QStringLiteral("hojokamoku")
                                                                   : table;
}

struct CsvTable {
    TableDef def;
    QStringList columns;                      // as the header names them (catalogue spelling)
    QList<QHash<QString, QString>> rows;      // lower-case column name -> text
};

// Reads one template CSV file; what cannot go into the table is added to `findings`.
CsvTable readTemplateCsv(const QString& folder, const QString& table, QList<ChartFinding>& findings) {
    CsvTable t;
    t.def = templateLayout(table);
    const QString path = folder + QLatin1Char('/') + table + QStringLiteral(".csv");
    QList<QStringList> records;
    QString error;
    // A missing, unreadable or empty file stops the whole install with the missing-template
    // message instead of adding a finding.
    if (!QFileInfo::exists(path) || !text::readCsvFile(path, records, &error) || records.isEmpty())
        throw DbError(templateMissingMessage(folder), DbError::Kind::NoSuchTable);
    const QString name = checkTableName(table);
    QList<int> usable;
    const QStringList header = records.first();
    // Header names are trimmed and matched to catalogue fields. An unknown name is reported and
    // its column ignored; usable maps each kept column to its position in the CSV.
    for (int i = 0; i < header.size(); ++i) {
        const QString h = header[i].trimmed();
        const db::FieldDef* field = t.def.field(h);
        if (!field) {
            findings.append({name, QString(), QStringLiteral("列 %1 はこの表にありません。").arg(h)});
            continue;
        }
        t.columns.append(field->name);
        usable.append(i);
    }
    QSet<QString> keys;
    for (int r = 1; r < records.size(); ++r) {
        const QStringList& rec = records[r];
        // A blank line parses as one empty field and is skipped, so it adds no row.
        if (rec.size() == 1 && rec.first().trimmed().isEmpty()) continue;  // blank line
        QHash<QString, QString> row;
        for (int c = 0; c < usable.size(); ++c)
            row.insert(t.columns[c].toLower(), rec.value(usable[c]).trimmed());
        const QString key = keyText(t.def, row);
        // A duplicate key is reported, but the row is still kept; any finding stops the install
        // before anything is written.
        if (keys.contains(key))
            findings.append({name, key, QStringLiteral("キーが重複しています。")});
        keys.insert(key);
        for (const QString& column : t.columns) {
            const db::FieldDef* field = t.def.field(column);
            const QString value = row.value(column.toLower());
            if (value.isEmpty()) continue;
            // Numeric cells must parse as 64-bit integers. Text is measured in CP932 bytes against
            // the catalogue size, and a size of 0 skips that check; empty cells are not checked at
            // all.
            if (field->isNumeric()) {
                bool ok = false;
                value.toLongLong(&ok);
                if (!ok)
                    findings.append({name, key, QStringLiteral("%1 の値 %2 は数値ではありません。")
                                                    .arg(column, value)});
            } else if (field->isText() && field->size > 0 &&
                       text::cp932Length(value) > field->size) {
                findings.append({name, key, QStringLiteral("%1 が%2バイトを超えています。")
                                                .arg(column).arg(field->size)});
            }
        }
        t.rows.append(row);
    }
    return t;
}

void insertRows(Database& db, const CsvTable& t) {
    QStringList quoted, marks;
    for (const QString& c : t.columns) {
        quoted.append(Database::quoteIdent(c));
        marks.append(QStringLiteral("?"));
    }
    // One statement is built per table and run once per row, with the values bound in header
    // order.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Database::quoteIdent(t.def.name), quoted.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')));
    for (const QHash<QString, QString>& row : t.rows) {
        QVariantList values;
        for (const QString& c : t.columns) {
            const QString v = row.value(c.toLower());
            // Empty text becomes NULL, and numeric columns are bound as 64-bit integers already
            // validated by readTemplateCsv.
            if (v.isEmpty()) values.append(QVariant());
            else if (t.def.field(c)->isNumeric()) values.append(v.toLongLong());
            else values.append(v);
        }
        db.exec(sql, db::Params(values));
    }
}

bool holdsChart(const QString& folder) {
    // A folder without the database file holds no chart. An existing file is opened with create
    // off, and it counts only if kamoku exists and has at least one row.
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(Database::FileName)))
        return false;
    Database db;
    db::OpenOptions o;
    o.create = false;
    db.open(folder, o);
    return db.tableExists(QStringLiteral("kamoku")) && db.rowCount(QStringLiteral("kamoku")) > 0;
}

void removeDatabaseFiles(const QString& folder) {
    QFile::remove(folder + QLatin1Char('/') + QLatin1String(Database::FileName));
    QFile::remove(folder + QLatin1Char('/') + QLatin1String(Database::LockFileName));
}

QString columnList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns) quoted.append(Database::quoteIdent(c));
    return quoted.join(QLatin1Char(','));
}

QStringList flagColumns() {
    QStringList c;
    // Eight names, FlgA through FlgH; later flags such as FlgK are not among them.
    for (char f = 'A'; f <= 'H'; ++f) c.append(QStringLiteral("Flg") + QLatin1Char(f));
    return c;
}

}  // namespace

QString templateMissingMessage(const QString& TemplateDir) {
    return QStringLiteral("雛形科目のデータが見つかりません。（%1）").arg(TemplateDir);
}

void UpgradeTemplateTables(const QString& TemplateDir) {
    // Only kamoku, Hojokamoku and kamoku2 are considered. A table that is absent or not in the
    // older format is left as it is; each older one is rebuilt by copy into the catalogue layout.
    const QString folder = dirPath(TemplateDir);
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(Database::FileName)))
        throw DbError(templateMissingMessage(TemplateDir), DbError::Kind::NoSuchTable);
    Database db;
    db.open(folder);
    for (const QString& table : {QStringLiteral("kamoku"), kSubAccounts, QStringLiteral("kamoku2")}) {
        if (!db.tableExists(table) || db.formatVersion(table) != QLatin1String(Database::OlderFormat)) continue;
        const TableDef def = templateLayout(table);
        db.rebuildByCopy(db.storedTableName(table), [&] { db.createTable(def); });
    }
}

bool ForceFolders(const QString& path) { return QDir().mkpath(dirPath(path)); }

int DownloadTemplateCharts(const QString& programFolder, const QString& baseUrl) {
    // A blank address turns downloading off and reports no replacements.
    if (baseUrl.trimmed().isEmpty()) return 0;
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    int replaced = 0;
    for (const QString& folder : templateFolders(programFolder)) {
        if (!ForceFolders(folder)) continue;
        const QString name = QFileInfo(folder).fileName();
        const QString url = base + QStringLiteral("/KM/") + name + QStringLiteral("/") + QLatin1String(Database::FileName);
        // The scratch directory sits inside the template folder and is removed with its contents
        // when it leaves scope, including on every continue.
        QTemporaryDir scratch(folder + QStringLiteral("/download-XXXXXX"));
        if (!scratch.isValid()) continue;
        const QString digestFile = scratch.path() + QStringLiteral("/digest");
        shell::DownloadOptions digestOptions;
        // The digest file is capped at 1024 bytes. Its first space-separated field must be 64
        // characters, the length of a hex SHA-256, before the database itself is fetched.
        digestOptions.maxBytes = 1024;
        if (!shell::DownloadFile(url + QStringLiteral(".sha256"), digestFile, digestOptions)) continue;
        QFile f(digestFile);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString digest = QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).trimmed();
        f.close();
        if (digest.size() != 64) continue;
        shell::DownloadOptions options;
        options.expectedSha256 = digest;
        // The database download must match that digest and stay under 64 MiB.
        options.maxBytes = 64 * 1024 * 1024;
        const QString fetched = scratch.path() + QLatin1Char('/') + QLatin1String(Database::FileName);
        if (!shell::DownloadFile(url, fetched, options)) continue;
        try {
            {
                Database candidate;
                db::OpenOptions o;
                o.create = false;
                candidate.open(scratch.path(), o);
                bool complete = true;
                for (const char* table : kTemplateTables)
                    complete = complete && candidate.tableExists(QString::fromLatin1(table));
                if (!complete || !checkChart(candidate).isEmpty()) continue;
            }
            // The installed template is replaced through the database layer's online copy.
            Database candidate;
            db::OpenOptions o;
            o.create = false;
            o.readOnly = true;
            candidate.open(scratch.path(), o);
            // Only a copy that completes counts toward the returned total; a DbError anywhere
            // above skips the folder.
            candidate.maintenance().backupTo(folder);
            ++replaced;
        } catch (const DbError&) {
            // A template that cannot be read leaves the installed one as it was.
        }
    }
    return replaced;
}

QStringList templateFolders(const QString& programFolder) {
    const QString base = dirPath(programFolder) + QStringLiteral("/KM/");
    return {base + QStringLiteral("Data1"), base + QStringLiteral("Data2")};
}

bool InstallChartTemplate(const QString& folderIn) {
    const QString folder = dirPath(folderIn);
    // A folder whose kamoku already has rows is never overwritten; false tells the caller nothing
    // was installed.
    if (holdsChart(folder)) return false;

    QList<ChartFinding> findings;
    QList<CsvTable> tables;
    // All four files are read before anything is written, so the findings from every file are
    // reported together.
    for (const char* table : kTemplateTables)
        tables.append(readTemplateCsv(folder, QString::fromLatin1(table), findings));
    if (!findings.isEmpty())
        throw DbError(QStringLiteral("雛形科目に誤りがあります。（%1）\n").arg(folder) +
                      findingsText(findings));

    // Recorded before the open below, so a failed install deletes the database files only when
    // they were not there beforehand.
    const bool existed =
        QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(Database::FileName));
    try {
        Database db;
        db.open(folder);
        db::Transaction tx(db);
        for (const CsvTable& t : tables) {
            // Each table is dropped and recreated to the catalogue layout, so rows left from an
            // earlier empty or partial chart are discarded.
            db.dropTable(t.def.name);
            db.createTable(t.def);
            insertRows(db, t);
        }
        // The chart is checked inside the transaction after all rows are in; any finding throws
        // before commit.
        findings = checkChart(db);
        if (!findings.isEmpty())
            throw DbError(QStringLiteral("雛形科目に誤りがあります。（%1）\n").arg(folder) +
                          findingsText(findings));
        tx.commit();
    } catch (...) {
        // Any exception, not only DbError, removes files this install created and is then rethrown
        // unchanged.
        if (!existed) removeDatabaseFiles(folder);
        throw;
    }
    return true;
}

void InstallChartTemplates(const QString& programFolder) {
    for (const QString& folder : templateFolders(programFolder)) {
        bool anyCsv = false;
        // A folder is installed once at least one of the four CSV files is present. Unless it
        // already holds a chart, a missing sibling file then makes InstallChartTemplate throw to
        // the caller.
        for (const char* table : kTemplateTables)
            anyCsv = anyCsv || QFileInfo::exists(folder + QLatin1Char('/') +
                                                 QString::fromLatin1(table) + QStringLiteral(".csv"));
        if (anyCsv) InstallChartTemplate(folder);
    }
}

void CopyTemplateChart(const QString& TemplateDir, db::Database& AAA) {
    const QString folder = dirPath(TemplateDir);
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(Database::FileName)))
        throw DbError(templateMissingMessage(TemplateDir), DbError::Kind::NoSuchTable);
    QStringList kamoku3Columns;
    {
        // This first connection is writable. An older template gets FlgM, FlgN and FlgP added to
        // kamoku and kamoku2 in its own file, so the column lists below can name them.
        Database tpl;
        db::OpenOptions o;
        o.create = false;
        tpl.open(folder, o);
        for (const char* table : kTemplateTables)
            if (!tpl.tableExists(QString::fromLatin1(table)))
                throw DbError(templateMissingMessage(TemplateDir), DbError::Kind::NoSuchTable);
        // An older template lacks the tie columns; they come in empty.
        for (const QString& table : {QStringLiteral("kamoku"), QStringLiteral("kamoku2")})
            for (const QString& column : {QStringLiteral("FlgM"), QStringLiteral("FlgN"), QStringLiteral("FlgP")})
                if (!tpl.hasField(table, column))
                    tpl.addColumn(table, db::FieldDef(column, db::FieldType::Integer));
        for (const db::FieldDef& f : tpl.fields(QStringLiteral("kamoku3")))
            kamoku3Columns.append(f.name);
    }

    // Target tables missing from AAA are created to the catalogue layout; existing tables are used
    // as they are.
    for (const QString& table : {QStringLiteral("kamoku"), QStringLiteral("kamoku2"),
                                QStringLiteral("hojokamoku"), QStringLiteral("kamoku3")})
        if (!AAA.tableExists(table)) AAA.createTable(schema::table(schema::Folder::Data, table));
    QStringList kamoku3Shared;
    // Only kamoku3 columns that both databases have are copied, so either side may carry extra
    // ones.
    for (const QString& c : kamoku3Columns)
        if (AAA.hasField(QStringLiteral("kamoku3"), c)) kamoku3Shared.append(c);

    const QStringList kamokuColumns = QStringList{QStringLiteral("code"), QStringLiteral("科目名")} + flagColumns();
    const QStringList kamoku2Columns = QStringList{QStringLiteral("SNo"), QStringLiteral("科目名")} +
                                       flagColumns() +
                                       QStringList{QStringLiteral("code"), QStringLiteral("FlgM"),
                                                   QStringLiteral("FlgN"), QStringLiteral("FlgP")};
    const QStringList hojoColumns = {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD"),
                                     QStringLiteral("補助科目名")};
    // The template is read through its own connection, so that the copy can also run inside a
    // transaction of the caller (an attached database cannot be added inside one).
    Database tpl;
    db::OpenOptions o;
    o.create = false;
    o.readOnly = true;
    tpl.open(folder, o);
    db::Transaction tx(AAA);
    // The template's rows are selected with the listed columns, and each one is inserted with the
    // same column list into the target table in AAA.
    auto copy = [&](const QString& target, const QString& source, const QStringList& columns) {
        const QString list = columnList(columns);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(Database::quoteIdent(target), list, marks.join(QLatin1Char(',')));
        for (const QVariantList& row :
             tpl.rows(QStringLiteral("SELECT %1 FROM %2").arg(list, Database::quoteIdent(source))))
            AAA.exec(insert, db::Params(row));
    };
    copy(QStringLiteral("kamoku"), QStringLiteral("kamoku"), kamokuColumns);
    copy(QStringLiteral("kamoku2"), QStringLiteral("kamoku2"), kamoku2Columns);
    copy(QStringLiteral("hojokamoku"), kSubAccounts, hojoColumns);
    copy(QStringLiteral("kamoku3"), QStringLiteral("kamoku3"), kamoku3Shared);
    // All four copies commit together; an exception before this point leaves the transaction
    // uncommitted.
    tx.commit();
}

}  // namespace pel::chart
