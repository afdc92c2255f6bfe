/*
 * Builds the folders a picker test runs on: a temporary folder with a data database (aaa) and a
 * work database (www), each given the program's tables when a Folders is constructed, so that
 * every helper below can insert right away. The add helpers write kamoku, kamoku2, hojokamoku and
 * BUMON rows with positional values, and a flag left out binds as NULL. installData1 copies the
 * repository's Data1 CSV files into a program folder inside the temporary folder, installs the
 * template there, and then copies the chart into aaa.
 */
#include "ChartFixture.h"

#include "core/schema/MakeTable.h"
#include "masters/chart/ChartTemplate.h"

#include <QDir>
#include <QFile>

namespace pickertest {

Folders::Folders() {
    aaa.open(tmp.sub(QStringLiteral("data"), true));
    www.open(tmp.sub(QStringLiteral("WKData"), true));
    // The tables are made here, before any add helper inserts into them.
    pel::schema::TMakeTable::MakeTableA(aaa);
    pel::schema::TMakeTable::MakeTableW(www);
}

void Folders::addKamoku(pel::db::Database& db, const QList<Row>& rows) {
    // The rows go in under one transaction that is committed only after the last insert.
    pel::db::Transaction t(db);
    for (const Row& r : rows)
        db.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgG, FlgH) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.code, r.name, r.FlgA, r.FlgB, r.FlgC, r.FlgD, r.FlgE, r.FlgG, r.FlgH});
    t.commit();
}

void Folders::addKamoku2(const QList<FundRow>& rows) {
    pel::db::Transaction t(aaa);
    for (const FundRow& r : rows)
        aaa.exec(QStringLiteral("INSERT INTO kamoku2 (SNo, 科目名, code, FlgA, FlgB, FlgC, FlgD, FlgE) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {r.SNo, r.name, r.code, r.FlgA, r.FlgB, r.FlgC, r.FlgD, r.FlgE});
    t.commit();
}

// Each row must hold at least three strings, read as kamoku_CD, hojo_CD and 補助科目名.
void Folders::addHojo(pel::db::Database& db, const QList<QStringList>& rows) {
    pel::db::Transaction t(db);
    for (const QStringList& r : rows)
        db.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, 補助科目名) VALUES (?, ?, ?)"),
                {r[0], r[1], r[2]});
    t.commit();
}

// One insert with no transaction; an invalid F1 binds as NULL.
void Folders::addBumon(int code, const QString& name, const QVariant& F1) {
    aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1) VALUES (?, ?, ?)"), {code, name, F1});
}

void Folders::installData1() {
    const QString from = QStringLiteral(PEL_SOURCE_DIR "/data/KM/Data1");
    const QString to = tmp.sub(QStringLiteral("program/KM/Data1"));
    // The destination is created first because the copies below do not create folders.
    QDir().mkpath(to);
    // Only regular files matching *.csv are copied; QFile::copy leaves an existing file at the
    // destination as it is.
    for (const QString& name : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    // The template is installed into the program folder before it is copied into aaa, which is the
    // order the two calls need.
    pel::chart::InstallChartTemplate(to);
    pel::chart::CopyTemplateChart(to, aaa);
}

// Flags are positional (FlgA, FlgB, FlgC, FlgD, FlgE, FlgG). For example, 11000 sets FlgG 1 and
// 41000 sets FlgG 905 with FlgD and FlgE left NULL. The names from 42020 to 42060 pair a quote,
// "%" and "_" with look-alike neighbours ("100X", "AXB"), so a name filter that treated them as
// wildcards would show an extra row.
QList<Row> keyChart() {
    return {
        {"10000", "資産の部", 10, 1},
        {"11000", "現金", 0, 1, 0, {}, {}, 1},
        {"40000", "事業活動収入", 3, 2},
        {"41000", "特別仕訳", 0, 1, 0, {}, {}, 905},
        {"41010", "授業料", 0, 2, 1},
        {"41020", "入学金", 0, 2, 1, 1},
        {"42000", "消耗品費", 0, 2, 0},
        {"42010", "教育用消耗品費", 0, 2, 0},
        {"42020", "O'Brien 記念費", 0, 2, 0},
        {"42030", "100%還元費", 0, 2, 0},
        {"42040", "100X還元費", 0, 2, 0},
        {"42050", "A_B費", 0, 2, 0},
        {"42060", "AXB費", 0, 2, 0},
        {"43000", "支出合計", 4, 2},
    };
}

}  // namespace pickertest
