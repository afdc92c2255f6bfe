/*
 * Builds the table layouts the data-module tests write and gives them ways to fill tables from CSV
 * and read them back as text. Most layouts come from the schema catalogue by folder and name;
 * anbunwari gains one column per department, and the two monthly tables are laid out here.
 * createDataTables and createWorkTables each create their whole set inside one transaction.
 * loadCsv reads a fixture through readCsv and inserts every row with one prepared statement, and
 * tableText turns chosen columns back into strings, so tests can compare whole tables as lists of
 * text.
 */
#include "DmTables.h"

#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QTextStream>

#include <stdexcept>

using namespace pel::db;
using pel::schema::Folder;

namespace dmtest {

namespace {

// Makes one field per name, all of one type; SmallInt unless the caller asks for another.
QList<FieldDef> flags(const QStringList& names, FieldType t = FieldType::SmallInt)
{
    QList<FieldDef> out;
    for (const QString& n : names) out << FieldDef(n, t);
    return out;
}

// Thirteen flag names, FlgA to FlgL followed by FlgAN; both monthly tables insert them as Integer
// between the name and kubun.
const QStringList kFlgAtoAN{"FlgA", "FlgB", "FlgC", "FlgD", "FlgE", "FlgF", "FlgG",
                            "FlgH", "FlgI", "FlgJ", "FlgK", "FlgL", "FlgAN"};

}  // namespace

// The layouts of the data and work folders come from the table catalogue.
TableDef denpyou1()
{
    return pel::schema::table(Folder::Data, "denpyou1");
}

TableDef anbunwari(int departments)
{
    TableDef t = pel::schema::table(Folder::Data, "anbunwari");
    // Appends bumon1 to bumon<departments> as integer columns; 0 adds none, and the data-module
    // fixture asks for 3, matching the three columns putRatios fills.
    for (int d = 1; d <= departments; ++d) t.fields << Int(QStringLiteral("bumon%1").arg(d));
    return t;
}

TableDef bumon()
{
    return pel::schema::table(Folder::Data, "BUMON");
}

TableDef head()
{
    return pel::schema::table(Folder::Data, "Head");
}

TableDef mkamoku()
{
    return pel::schema::table(Folder::Data, "Mkamoku");
}

TableDef mkamoku2()
{
    return pel::schema::table(Folder::Data, "Mkamoku2");
}

TableDef mhojokamoku()
{
    return pel::schema::table(Folder::Data, "Mhojokamoku");
}

TableDef workDenpyou1(const QString& name)
{
    return pel::schema::table(Folder::Work, name);
}

TableDef workKamoku()
{
    return pel::schema::table(Folder::Work, "kamoku");
}

TableDef workKamoku2()
{
    return pel::schema::table(Folder::Work, "kamoku2");
}

TableDef workHojokamoku()
{
    return pel::schema::table(Folder::Work, "hojokamoku");
}

TableDef workHead()
{
    return pel::schema::table(Folder::Work, "Head");
}

// The monthly tables are laid out by the monthly-summary period dialog, one column per month.
TableDef mtukibetu(int months)
{
    // Built by hand rather than taken from the catalogue, so the number of month columns can vary
    // with the months argument.
    TableDef t;
    t.name = "Mtukibetu";
    t.fields = {VarChar("code", 5), VarChar("科目名", 40)};
    t.fields << flags(kFlgAtoAN, FieldType::Integer) << Int("kubun") << Int("dumy")
             << Money("前残高");
    for (int m = 0; m < months; ++m)
        t.fields << Money(QStringLiteral("　%1月").arg((m + 3) % 12 + 1));
    t.fields << Money("計");
    // Keyed on code, where Mtukibetu2 is keyed on SNo and keeps its code in Code.
    t.key = QStringList{"code"};
    return t;
}

TableDef mtukibetu2(int months)
{
    TableDef t;
    t.name = "Mtukibetu2";
    t.fields = {Int("SNo"), VarChar("科目名", 40)};
    t.fields << flags(kFlgAtoAN, FieldType::Integer) << Int("kubun") << VarChar("Code", 5)
             << Money("前残高");
    for (int m = 0; m < months; ++m)
        t.fields << Money(QStringLiteral("　%1月").arg((m + 3) % 12 + 1));
    t.fields << Money("計");
    t.key = QStringList{"SNo"};
    return t;
}

void createDataTables(Database& aaa, int departments)
{
    // All data tables are created in one transaction, committed only after every createTable call
    // has returned.
    Transaction tx(aaa);
    for (const TableDef& t : {denpyou1(), anbunwari(departments), bumon(), head(), mkamoku(),
                              mkamoku2(), mhojokamoku()})
        aaa.createTable(t);
    tx.commit();
}

void createWorkTables(Database& www)
{
    Transaction tx(www);
    // Both monthly tables are laid out with twelve month columns.
    for (const TableDef& t : {workDenpyou1(), workDenpyou1("denpyou1B"), workKamoku(),
                              workKamoku2(), workHojokamoku(), workHead(), mtukibetu(12),
                              mtukibetu2(12)})
        www.createTable(t);
    tx.commit();
}

// Throws std::runtime_error when the file cannot be opened and skips lines that are blank after
// trimming. Each line is split on every comma with no quoting, so a value holding a comma becomes
// two cells.
QList<QStringList> readCsv(const QString& csvPath)
{
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + csvPath).toStdString());
    QTextStream in(&f);
    QList<QStringList> rows;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty()) continue;
        rows << line.split(QLatin1Char(','));
    }
    return rows;
}

void loadCsv(Database& db, const QString& table, const QString& csvPath)
{
    const QList<QStringList> rows = readCsv(csvPath);
    // A file with no lines, or only blank ones, inserts nothing and opens no transaction.
    if (rows.isEmpty()) return;
    const QStringList& header = rows.first();
    QStringList cols, marks;
    for (const QString& h : header) {
        // Header names are quoted as identifiers, so Japanese or mixed-case field names are used
        // as they are written in the header.
        cols << Database::quoteIdent(h);
        marks << "?";
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Database::quoteIdent(table), cols.join(','), marks.join(','));
    Transaction tx(db);
    for (int r = 1; r < rows.size(); ++r) {
        QVariantList values;
        for (int c = 0; c < header.size(); ++c) {
            // A row shorter than the header gets empty cells at the end, and those become NULL
            // below.
            const QString v = c < rows[r].size() ? rows[r][c] : QString();
            if (v.isEmpty()) {
                values << QVariant();
                continue;
            }
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            // Numeric text becomes a double except in columns named code or ending in code or
            // Code, which keep their text; so "0010" under code stays "0010", while "1000" under
            // 合計 is stored as 1000.0.
            if (isNumber && header[c] != "code" && !header[c].endsWith("code")
                && !header[c].endsWith("Code"))
                values << d;
            else
                values << v;
        }
        // One INSERT per data row, all inside the one transaction committed after the last row.
        db.exec(sql, Params(values));
    }
    tx.commit();
}

QList<QStringList> tableText(Database& db, const QString& table, const QStringList& columns,
                             const QString& orderBy)
{
    QStringList cols;
    for (const QString& c : columns) cols << Database::quoteIdent(c);
    Query q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(cols.join(','), Database::quoteIdent(table), orderBy));
    QList<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) {
                row << QString();
            } else if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                // Whole doubles print without decimals and others with four places: 1000.0 gives
                // "1000", 1234.5 gives "1234.5000" and 0.25 gives "0.2500".
                row << (d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 4));
            } else {
                // Every other type, integers and text included, goes through QVariant::toString.
                row << v.toString();
            }
        }
        out << row;
    }
    return out;
}

}  // namespace dmtest
