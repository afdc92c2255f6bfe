#pragma once
// A data folder and a work folder with the program's tables, and small charts written row by row
// so that each test shows the rows it relies on.
#include "common/TempDir.h"
#include "platform/db/Database.h"

#include <QVariant>

namespace pickertest {

// A flag left out is NULL.
struct Row {
    QString code;
    QString name;
    QVariant FlgA = {}, FlgB = {}, FlgC = {}, FlgD = {}, FlgE = {}, FlgG = {}, FlgH = {};
};

struct FundRow {
    int SNo;
    QString name;
    QString code;
    QVariant FlgA = {}, FlgB = {}, FlgC = {}, FlgD = {}, FlgE = {};
};

class Folders {
public:
    Folders();
    static void addKamoku(pel::db::Database& db, const QList<Row>& rows);
    void addKamoku(const QList<Row>& rows) { addKamoku(aaa, rows); }
    void addKamoku2(const QList<FundRow>& rows);
    void addHojo(pel::db::Database& db, const QList<QStringList>& rows);  // kamoku_CD, hojo_CD, 補助科目名
    void addBumon(int code, const QString& name, const QVariant& F1);
    // The chart template Data1 of the repository, installed in a program folder of the test as the
    // installer does, and copied into the data folder as a new year takes it.
    void installData1();

    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::db::Database www;
};

// Accounts around the code 410 for the typed-code tests: 40000 (total), 41000 (a balance-sheet
// special posting, refused), 41010, 41020 (selectable, FlgD 1), 42000 消耗品費 … and names with
// "'", "%" and "_" for the name filter.
QList<Row> keyChart();

}  // namespace pickertest
