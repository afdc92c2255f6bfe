// Journal-sized walk: 300,000 denpyou1 rows inserted in one transaction, then read back in key
// order once through a Dataset and once through the bare SQLite C API. Prints both times and
// "ratio: X" (layer / bare, CPU time, median of paired runs); the layer should stay within 1.5x.
#include "platform/db/Dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace pel::db;

namespace {

TableDef journal() {
    TableDef t;
    t.name = "denpyou1";
    t.fields = {Int("SNo"), Int("Sub_No"), DateF("hizuke"), VarChar("Lcode", 5), VarChar("Rcode", 5),
                VarChar("LHcode", 3), VarChar("RHcode", 3), Money("Lkingaku"), Money("Rkingaku"),
                VarChar("tekiyou1", 40), VarChar("tekiyou2", 40)};
    for (const char* f : {"LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY", "FlgZ"})
        t.fields << Small(QString::fromLatin1(f));
    t.key = {"SNo", "Sub_No"};
    t.indexes = {IndexDef{"hizuke", {"hizuke", "SNo", "Sub_No"}, false}};
    return t;
}

// CPU time of this thread: the machine may be busy with other work, wall time would measure that.
double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Sums {
    qint64 ints = 0;
    double money = 0;
    qint64 textBytes = 0;
    qint64 rows = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 300000;
    QTemporaryDir tmp;
    Database db;
    // PEL_BENCH_DIR keeps the folder for a closer look afterwards.
    const QString folder = qEnvironmentVariableIsSet("PEL_BENCH_DIR") ? qEnvironmentVariable("PEL_BENCH_DIR")
                                                                      : tmp.path() + "/data";
    db.open(folder);
    db.dropTable("denpyou1");
    db.createTable(journal());

    QElapsedTimer t;
    t.start();
    {
        Transaction tr(db);
        const QString ins =
            "INSERT INTO denpyou1 (SNo,Sub_No,hizuke,Lcode,Rcode,LHcode,RHcode,Lkingaku,Rkingaku,tekiyou1,tekiyou2,"
            "LflgS,RflgS,FlgT,FlgU,FlgV,FlgW,FlgX,FlgY,FlgZ) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        const QDate start(2024, 4, 1);
        for (int i = 0; i < rows; ++i) {
            const int sno = i / 5 + 1, sub = i % 5 + 1;
            db.exec(ins, Params{sno, sub, start.addDays((i / 900) % 365), QString::number(10000 + i % 700),
                                QString::number(20000 + i % 300), "001", QString(), roundMoney(1234.5 + i % 1000),
                                roundMoney(1234.5 + i % 1000), QStringLiteral("摘要テキスト%1").arg(i % 97),
                                QString(), 1, 0, sub % 3, 0, 0, 0, 0, 0, 0});
        }
        tr.commit();
    }
    const double insertMs = t.nsecsElapsed() / 1e6;

    // Through the layer: a Dataset in key order, every field read.
    auto layerWalk = [&](Sums& sums) {
        Dataset ds(db);
        ds.setTableName("denpyou1");
        ds.open();
        QList<Field*> ints, money, text;
        for (const char* f : {"SNo", "Sub_No", "LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY", "FlgZ"})
            ints << &ds.field(f);
        for (const char* f : {"Lkingaku", "Rkingaku"}) money << &ds.field(f);
        for (const char* f : {"hizuke", "Lcode", "Rcode", "LHcode", "RHcode", "tekiyou1", "tekiyou2"})
            text << &ds.field(f);
        for (ds.first(); !ds.eof(); ds.next()) {
            for (Field* f : ints) sums.ints += f->asInteger();
            for (Field* f : money) sums.money += f->asFloat();
            for (Field* f : text) sums.textBytes += f->asString().size();
            ++sums.rows;
        }
    };
    // Bare C API: the same walk with the same conversions of text to QString.
    auto bareWalk = [&](Sums& sums) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(),
                           "SELECT SNo,Sub_No,LflgS,RflgS,FlgT,FlgU,FlgV,FlgW,FlgX,FlgY,FlgZ,Lkingaku,Rkingaku,"
                           "hizuke,Lcode,Rcode,LHcode,RHcode,tekiyou1,tekiyou2 FROM denpyou1 ORDER BY SNo,Sub_No",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < 11; ++i) sums.ints += sqlite3_column_int(st, i);
            for (int i = 11; i < 13; ++i) sums.money += sqlite3_column_double(st, i);
            for (int i = 13; i < 20; ++i) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                sums.textBytes += QString::fromUtf8(p, sqlite3_column_bytes(st, i)).size();
            }
            ++sums.rows;
        }
        sqlite3_finalize(st);
    };
    // Alternate the two, pairing each layer walk with the bare walk right after it: the machine
    // may be busy, and a pair sees about the same load. The ratio printed is the median of the
    // pairs' ratios; the times are the best of each.
    Sums layer, bare;
    double layerMs = 1e300, bareMs = 1e300;
    {
        Sums warm;
        bareWalk(warm);
    }
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round) {
        layer = Sums();
        double c = cpuMs();
        layerWalk(layer);
        const double l = cpuMs() - c;
        bare = Sums();
        c = cpuMs();
        bareWalk(bare);
        const double b = cpuMs() - c;
        layerMs = std::min(layerMs, l);
        bareMs = std::min(bareMs, b);
        ratios.push_back(l / b);
    }
    std::sort(ratios.begin(), ratios.end());

    std::printf("rows: %lld\ninsert (one transaction): %.1f ms\nread through Dataset (CPU, best of 7): %.1f ms\n"
                "read through bare C API (CPU, best of 7): %.1f ms\n",
                layer.rows, insertMs, layerMs, bareMs);
    if (layer.rows != bare.rows || layer.ints != bare.ints || layer.textBytes != bare.textBytes ||
        qAbs(layer.money - bare.money) > 0.01) {
        std::printf("MISMATCH: layer %lld/%lld/%lld, bare %lld/%lld/%lld\n", layer.rows, layer.ints,
                    layer.textBytes, bare.rows, bare.ints, bare.textBytes);
        return 1;
    }
    std::printf("ratio: %.2f\n", ratios[ratios.size() / 2]);
    return 0;
}
