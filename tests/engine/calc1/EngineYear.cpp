/*
 * Builds the engine's fixture year in a temporary folder and gives the tests text views of
 * expected CSVs and work tables to compare. SetUp makes the scoped DM, points the data and work
 * paths into the temporary folder, and creates the tables of both databases. It fills the data
 * folder through the virtual loadYear before it constructs TCalc1, then installs that engine and
 * keeps the one it replaced for TearDown to restore. The journal and department helpers
 * (randomYear, select) and runForm all work on the state SetUp leaves, so they are called only
 * after it.
 */
#include "EngineYear.h"

#include "core/deptsel/BumonChk.h"
#include "core/schema/MakeTable.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "platform/db/Database.h"

#include <QRandomGenerator>
#include <QFile>
#include <QTextStream>

namespace enginetest {

using pel::db::Database;
using pel::db::Params;

QString yearFile(const QString& name)
{
    // The name is appended as given, with no check that the file exists; a missing file surfaces
    // when readRows throws.
    return QStringLiteral(PEL_FIXTURES_DIR "/engine_year/") + name;
}

// Blank lines are dropped and there is no quoting, so a trailing comma gives an empty last cell.
// For example "a,,b," splits into four cells, of which the second and fourth are empty.
QList<QStringList> readRows(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + path).toStdString());
    QTextStream in(&f);
    QList<QStringList> rows;
    for (QString line; in.readLineInto(&line);)
        if (!line.isEmpty()) rows << line.split(QLatin1Char(','));
    return rows;
}

// Every header name is checked against the table's fields before anything is inserted, so an
// unknown column throws with the table still untouched. The rows are committed together only after
// the last insert has run.
void loadTable(Database& db, const QString& table, const QString& csvPath)
{
    const QList<QStringList> rows = readRows(csvPath);
    const QStringList& header = rows.first();
    QList<pel::db::FieldDef> fields;
    QStringList names, marks;
    for (const QString& h : header) {
        const auto f = db.field(table, h);
        if (!f) throw std::runtime_error(("no field " + h + " in " + table).toStdString());
        fields << *f;
        names << Database::quoteIdent(h);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Database::quoteIdent(table), names.join(','), marks.join(','));
    pel::db::Transaction tx(db);
    // Starts at 1 because row 0 is the header.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        QVariantList values;
        for (qsizetype c = 0; c < header.size(); ++c) {
            // A row shorter than the header is padded with NULLs. For example, with a five-column
            // header the row "a,b" stores NULL in the last three columns.
            const QString v = c < rows[r].size() ? rows[r][c] : QString();
            values << (v.isEmpty() ? QVariant() : Database::toStorage(fields[c], v));
        }
        db.exec(sql, Params(values));
    }
    tx.commit();
}

// orderBy is pasted into the SQL as it stands, so callers pass an SQL expression rather than a
// column name. Double values go through toCurrency, so an amount stored as 1000.0 reads as the
// same text an expected CSV holds.
QList<QStringList> tableRows(Database& db, const QString& table, const QStringList& columns,
                             const QString& orderBy)
{
    QStringList cols;
    for (const QString& c : columns) cols << Database::quoteIdent(c);
    pel::db::Query q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(cols.join(','), Database::quoteIdent(table), orderBy));
    QList<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                row << QString();
            else if (v.typeId() == QMetaType::Double)
                row << q.toCurrency(i).toString();
            else
                row << v.toString();
        }
        out << row;
    }
    return out;
}

// The four bumon ratio columns must exist before anbunwari.csv is loaded, because loadTable throws
// on any header name the table lacks.
void loadEngineYear(Database& aaa)
{
    // The ratio column of every department, as department registration adds it.
    for (int k = 1; k <= 4; ++k)
        aaa.addColumn(QStringLiteral("anbunwari"), pel::db::Int(QStringLiteral("bumon%1").arg(k)));
    for (const char* t : {"BUMON", "Head", "kamoku", "kamoku2", "hojokamoku", "Mkamoku", "Mkamoku2",
                          "Mhojokamoku", "anbunwari", "denpyou1"})
        loadTable(aaa, QString::fromLatin1(t), yearFile(QString::fromLatin1(t) + ".csv"));
}

// The order matters: the paths are set before DataPath, the tables are made before loadYear fills
// them, and the engine is built only on the loaded year.
void EngineYear::SetUp()
{
    dm = std::make_unique<pel::core::ScopedDM>(tmp.path());
    st().DataPathName = tmp.sub(QStringLiteral("2024"), true);
    st().WorkPath = tmp.sub(QStringLiteral("WKData"), true);
    (*dm)->DataPath();
    pel::schema::TMakeTable::MakeTableA(aaa());
    pel::schema::TMakeTable::MakeTableW(www());
    loadYear();
    calc_ = std::make_unique<pel::engine::TCalc1>(**dm);
    previousCalc_ = pel::engine::installCalc1(calc_.get());
}

void EngineYear::TearDown()
{
    // Hands back whatever engine was installed before SetUp; calc_ itself is destroyed afterwards
    // with the fixture.
    pel::engine::installCalc1(previousCalc_);
}

void EngineYear::select(int code)
{
    // A total department asks for its members; the stored choice is taken as 実行 takes it.
    const pel::core::BumonChoice choice = pel::core::chooseBumon(**dm, code, false);
    ASSERT_NE(choice, pel::core::BumonChoice::NotInput);
    if (choice == pel::core::BumonChoice::NeedsMembers) {
        pel::core::TotalMembers members = pel::core::storedMembers(aaa(), st());
        pel::core::prepareMembers(members, st());
        ASSERT_TRUE(pel::core::saveTotalMembers(aaa(), www(), st(), members).saved);
    }
}

void EngineYear::randomYear(quint32 seed, int n, bool pairInternal)
{
    // The columns are read by position: 0–3 are the account and sub-account codes, 4 is tekiyou1,
    // 5 is FlgT (the department) and 8 is FlgW (the internal mark).
    const QList<QVariantList> shapes = aaa().rows(
        "SELECT Lcode, Rcode, LHcode, RHcode, tekiyou1, FlgT, FlgU, FlgV, FlgW FROM denpyou1 "
        "WHERE hizuke<='2025-03-31' ORDER BY SNo");
    ASSERT_FALSE(shapes.isEmpty());
    aaa().exec("DELETE FROM denpyou1");
    QList<QVariantList> internal;
    for (const QVariantList& s : shapes)
        if (s[8].toInt() == 1) internal << s;
    QRandomGenerator rng(seed);
    pel::db::Transaction tx(aaa());
    int number = 0;
    for (int i = 0; i < n; ++i) {
        const QVariantList& drawn = shapes[int(rng.bounded(qint64(shapes.size())))];
        // bounded(365) gives 0–364 days, so the dates run from 2024-04-01 to 2025-03-31.
        const QDate date = QDate(2024, 4, 1).addDays(rng.bounded(365));
        // bounded(1000000) gives 0–999999, so every amount lies between 1 and 1,000,000. The same
        // amount is put on both the debit and the credit side.
        const qint64 amount = 1 + rng.bounded(1000000);
        const bool paired = pairInternal && drawn[8].toInt() == 1;
        for (const QVariantList& s : paired ? internal : QList<QVariantList>{drawn}) {
            const int department = s[5].toInt();
            // number counts every inserted line, paired copies included. For example, department 3
            // with number 12 gives 30012, and department 0 with number 12 gives 990012.
            const int SNo = (department == 0 ? 990000 : department * 10000) + ++number;
            QVariantList p{SNo, 1, date, s[0], s[1], s[2], s[3], amount, amount};
            // Appends tekiyou1 and the four flags in the order the INSERT lists them.
            for (int k = 4; k < s.size(); ++k) p << s[k];
            aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, "
                       "Rkingaku, tekiyou1, FlgT, FlgU, FlgV, FlgW) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       pel::db::Params(p));
        }
    }
    tx.commit();
}

QList<QStringList> EngineYear::expected(const QString& file)
{
    QList<QStringList> rows = readRows(yearFile(file));
    const qsizetype width = rows.first().size();
    rows.removeFirst();
    // Rows shorter than the header get empty strings added, so each row has the header's width
    // when it is compared with actual().
    for (QStringList& r : rows)
        while (r.size() < width) r << QString();
    return rows;
}

QStringList EngineYear::expectedColumns(const QString& file)
{
    return readRows(yearFile(file)).first();
}

QList<QStringList> EngineYear::actual(const QString& table, const QString& expectedFile,
                                      const QString& orderBy)
{
    // The columns come from the expected file's header, so both sides have the same width and the
    // same column order.
    return tableRows(www(), table, expectedColumns(expectedFile), orderBy);
}

void EngineYear::runForm(pel::core::PeriodForm form, QDate S, QDate E, int seiriMode, int mikessai)
{
    // A fresh TCalc5 is made on each call, while the TCalc1 is the one installed in SetUp.
    pel::engine::TCalc5 calc5(**dm);
    pel::engine::PeriodRequest r;
    r.form = form;
    r.from = S;
    r.to = E;
    r.choices.seiri = seiriMode;
    r.choices.mikessai = mikessai;
    pel::engine::runPeriod(**dm, calc(), calc5, r);
}

}  // namespace enginetest
