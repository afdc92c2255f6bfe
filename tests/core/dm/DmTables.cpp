#include "DmTables.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QTextStream>

#include <stdexcept>

using namespace pel::db;

namespace dmtest {

namespace {

QList<FieldDef> flags(const QStringList& names, FieldType t = FieldType::SmallInt)
{
    QList<FieldDef> out;
    for (const QString& n : names) out << FieldDef(n, t);
    return out;
}

const QStringList kFlgAtoAN{"FlgA", "FlgB", "FlgC", "FlgD", "FlgE", "FlgF", "FlgG",
                            "FlgH", "FlgI", "FlgJ", "FlgK", "FlgL", "FlgAN"};

// 当初予算 … 注記２: the amounts every chart copy carries.
QList<FieldDef> budgetAndResults()
{
    QList<FieldDef> f;
    f << Money("当初予算");
    f << fieldRange("補正額", 1, 5, FieldType::Money, 0, Digits::Fullwidth);
    f << Money("予算") << Money("前年度予算") << Money("予算増減額") << Money("期首繰越")
      << Money("前残高") << Money("借方") << Money("貸方") << Money("残高") << Money("残高合計")
      << Money("差異") << Flt("比") << Money("次年度予算") << Money("予算増減額２")
      << VarChar("注記", 100) << VarChar("注記２", 100);
    return f;
}

QList<FieldDef> journalFields()
{
    QList<FieldDef> f{Int("SNo"),          Int("Sub_No"),        DateF("hizuke"),
                      VarChar("Lcode", 5), VarChar("Rcode", 5), VarChar("LHcode", 3),
                      VarChar("RHcode", 3), Money("Lkingaku"),  Money("Rkingaku"),
                      VarChar("tekiyou1", 40), VarChar("tekiyou2", 40)};
    f << flags({"LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY", "FlgZ"});
    return f;
}

QList<FieldDef> hojoFields()
{
    return {VarChar("kamoku_CD", 5), VarChar("hojo_CD", 3), VarChar("補助科目名", 20),
            Money("予算"),           Money("期首繰越"),     Money("前残高"),
            Money("借方"),           Money("貸方"),         Money("残高"),
            Money("残高合計"),       Money("差異"),         Flt("比")};
}

}  // namespace

TableDef denpyou1()
{
    TableDef t;
    t.name = "denpyou1";
    t.fields = journalFields();
    t.key = QStringList{"SNo", "Sub_No"};
    t.indexes << IndexDef{"hizuke", {"hizuke", "SNo", "Sub_No"}, false};
    return t;
}

TableDef anbunwari(int departments)
{
    TableDef t;
    t.name = "anbunwari";
    t.fields = {VarChar("code", 5), VarChar("科目名", 40), Int("FlgA"), Int("FlgB"), Int("FlgC"),
                Int("合計")};
    for (int d = 1; d <= departments; ++d) t.fields << Int(QStringLiteral("bumon%1").arg(d));
    t.key = QStringList{"code"};
    return t;
}

TableDef bumon()
{
    TableDef t;
    t.name = "BUMON";
    t.fields = {Int("code"), VarChar("Bumonmei", 40), VarChar("Path", 200)};
    t.fields << fieldRange("F", 1, 15, FieldType::Integer);
    t.fields << fieldRange("S", 1, 5, FieldType::VarChar, 10);
    t.key = QStringList{"code"};
    return t;
}

TableDef head()
{
    TableDef t;
    t.name = "Head";
    t.fields = {VarChar("法人名", 100), VarChar("施設名", 40), VarChar("代表者", 20),
                VarChar("郵便番号", 10), VarChar("住所", 40), VarChar("電話", 15)};
    t.fields << fieldRange("PM", 1, 5, FieldType::Integer);
    t.fields << DateF("会計期首") << DateF("自期日") << DateF("至期日") << VarChar("PassWord", 10)
             << VarChar("PathName1", 30) << VarChar("PathName2", 30);
    t.fields << fieldRange("職印", 1, 5, FieldType::VarChar, 12, Digits::Fullwidth);
    t.fields << fieldRange("PM", 6, 10, FieldType::Integer);
    return t;
}

TableDef mkamoku()
{
    TableDef t;
    t.name = "Mkamoku";
    t.fields = {Small("B_ID"), VarChar("code", 5), VarChar("科目名", 40)};
    t.fields << flags(kFlgAtoAN) << budgetAndResults();
    t.fields << Money("前年実績") << Money("差異２") << Flt("実績比") << Int("SNo") << Int("FlgM")
             << Int("FlgN") << Int("FlgP");
    t.key = QStringList{"B_ID", "code"};
    return t;
}

TableDef mkamoku2()
{
    TableDef t;
    t.name = "Mkamoku2";
    t.fields = {Small("B_ID"), Int("SNo"), VarChar("科目名", 40)};
    t.fields << flags(kFlgAtoAN) << budgetAndResults();
    t.fields << VarChar("code", 5) << Int("FlgM") << Int("FlgN") << Int("FlgP");
    t.key = QStringList{"B_ID", "SNo"};
    return t;
}

TableDef mhojokamoku()
{
    TableDef t;
    t.name = "Mhojokamoku";
    t.fields = {Small("B_ID")};
    t.fields << hojoFields();
    t.key = QStringList{"B_ID", "kamoku_CD", "hojo_CD"};
    return t;
}

TableDef workDenpyou1(const QString& name)
{
    TableDef t = denpyou1();
    t.name = name;
    t.key = QStringList{"SNo", "Sub_No", "FlgT"};
    return t;
}

TableDef workKamoku()
{
    TableDef t = mkamoku();
    t.name = "kamoku";
    t.fields.removeFirst();
    t.key = QStringList{"code"};
    return t;
}

TableDef workKamoku2()
{
    TableDef t = mkamoku2();
    t.name = "kamoku2";
    t.fields.removeFirst();
    t.key = QStringList{"SNo"};
    return t;
}

TableDef workHojokamoku()
{
    TableDef t;
    t.name = "hojokamoku";
    t.fields = hojoFields();
    t.key = QStringList{"kamoku_CD", "hojo_CD"};
    return t;
}

TableDef mtukibetu(int months)
{
    TableDef t;
    t.name = "Mtukibetu";
    t.fields = {VarChar("code", 5), VarChar("科目名", 40)};
    t.fields << flags(kFlgAtoAN, FieldType::Integer) << Int("kubun") << Int("dumy")
             << Money("前残高");
    for (int m = 0; m < months; ++m)
        t.fields << Money(QStringLiteral("　%1月").arg((m + 3) % 12 + 1));
    t.fields << Money("計");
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
    Transaction tx(aaa);
    for (const TableDef& t : {denpyou1(), anbunwari(departments), bumon(), head(), mkamoku(),
                              mkamoku2(), mhojokamoku()})
        aaa.createTable(t);
    tx.commit();
}

void createWorkTables(Database& www)
{
    Transaction tx(www);
    for (const TableDef& t : {workDenpyou1(), workDenpyou1("denpyou1B"), workKamoku(),
                              workKamoku2(), workHojokamoku(), head(), mtukibetu(12),
                              mtukibetu2(12)})
        www.createTable(t);
    tx.commit();
}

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
    if (rows.isEmpty()) return;
    const QStringList& header = rows.first();
    QStringList cols, marks;
    for (const QString& h : header) {
        cols << Database::quoteIdent(h);
        marks << "?";
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Database::quoteIdent(table), cols.join(','), marks.join(','));
    Transaction tx(db);
    for (int r = 1; r < rows.size(); ++r) {
        QVariantList values;
        for (int c = 0; c < header.size(); ++c) {
            const QString v = c < rows[r].size() ? rows[r][c] : QString();
            if (v.isEmpty()) {
                values << QVariant();
                continue;
            }
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            if (isNumber && header[c] != "code" && !header[c].endsWith("code")
                && !header[c].endsWith("Code"))
                values << d;
            else
                values << v;
        }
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
                row << (d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 4));
            } else {
                row << v.toString();
            }
        }
        out << row;
    }
    return out;
}

}  // namespace dmtest
