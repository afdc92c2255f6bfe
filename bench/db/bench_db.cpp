// Journal-sized walk: 300,000 denpyou1 rows inserted in one transaction, then read back in key
// order once through a Dataset and once through the bare SQLite C API. Prints both times and
// "ratio: X" (layer / bare, CPU time, the least of rounds taken in turn); the layer should stay within 1.5x.
//
// Then the row paths of the posting passes, each against the bare C API doing the same work:
//  - 200,000 rows x 12 fields read through a Statement by name / by position (under 1.3),
//  - 20,000 Dataset edit+post in one transaction / 20,000 single-row UPDATEs (under 3).
#include "platform/db/Dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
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

// Runs the two alternately, each in its turn first; the times are the least of each and the
// ratio theirs: a busy spell slows one round, not the figure, while a path that does more work
// is slower in every round.
struct Paired {
    double layerMs = 1e300, bareMs = 1e300, ratio = 0;
};

Paired paired(int rounds, const std::function<void()>& layer, const std::function<void()>& bare) {
    Paired p;
    bare();  // warm the page cache
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool layerSide = (side == 0) == (round % 2 == 0);
            const double c = cpuMs();
            (layerSide ? layer : bare)();
            const double t = cpuMs() - c;
            double& least = layerSide ? p.layerMs : p.bareMs;
            least = std::min(least, t);
        }
    }
    p.ratio = p.layerMs / p.bareMs;
    return p;
}

bool report(const char* what, const char* layerName, const char* bareName, const Paired& p, double limit) {
    std::printf("%s\n  %s (CPU, best): %.1f ms\n  %s (CPU, best): %.1f ms\n  ratio: %.2f (must stay under %.1f)%s\n",
                what, layerName, p.layerMs, bareName, p.bareMs, p.ratio, limit, p.ratio < limit ? "" : "  OVER");
    return p.ratio < limit;
}

void bareExec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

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
    // The two walks in turn (see paired): the least of each, and their ratio.
    Sums layer, bare;
    const Paired walks = paired(
        7,
        [&] {
            layer = Sums();
            layerWalk(layer);
        },
        [&] {
            bare = Sums();
            bareWalk(bare);
        });
    const double layerMs = walks.layerMs, bareMs = walks.bareMs;

    std::printf("rows: %lld\ninsert (one transaction): %.1f ms\nread through Dataset (CPU, best of 7): %.1f ms\n"
                "read through bare C API (CPU, best of 7): %.1f ms\n",
                layer.rows, insertMs, layerMs, bareMs);
    if (layer.rows != bare.rows || layer.ints != bare.ints || layer.textBytes != bare.textBytes ||
        qAbs(layer.money - bare.money) > 0.01) {
        std::printf("MISMATCH: layer %lld/%lld/%lld, bare %lld/%lld/%lld\n", layer.rows, layer.ints,
                    layer.textBytes, bare.rows, bare.ints, bare.textBytes);
        return 1;
    }
    std::printf("ratio: %.2f\n", walks.ratio);

    // ---- field reads by name and by position --------------------------------------------------
    const int readRows = std::min(rows, 200000);
    const QString readSql = QStringLiteral(
        "SELECT SNo,Sub_No,hizuke,Lcode,Rcode,Lkingaku,Rkingaku,tekiyou1,FlgT,FlgU,FlgV,FlgW FROM denpyou1 "
        "WHERE rowid <= %1").arg(readRows);
    Sums byName, byPos;
    const Paired reads = paired(
        7,
        [&] {
            byName = Sums();
            Statement st(db, readSql);
            while (st.next()) {
                byName.ints += st.toInt("SNo") + st.toInt("Sub_No") + st.toInt("FlgT") + st.toInt("FlgU") +
                               st.toInt("FlgV") + st.toInt("FlgW");
                byName.money += st.toDouble("Lkingaku") + st.toDouble("Rkingaku");
                byName.textBytes += st.toString("hizuke").size() + st.toString("Lcode").size() +
                                    st.toString("Rcode").size() + st.toString("tekiyou1").size();
                ++byName.rows;
            }
        },
        [&] {
            byPos = Sums();
            Statement st(db, readSql);
            while (st.next()) {
                byPos.ints += st.toInt(0) + st.toInt(1) + st.toInt(8) + st.toInt(9) + st.toInt(10) + st.toInt(11);
                byPos.money += st.toDouble(5) + st.toDouble(6);
                byPos.textBytes += st.toString(2).size() + st.toString(3).size() + st.toString(4).size() +
                                   st.toString(7).size();
                ++byPos.rows;
            }
        });
    bool ok = report("field read, 200,000 rows x 12 fields", "by name", "by position", reads, 1.3);
    if (byName.rows != byPos.rows || byName.ints != byPos.ints || byName.textBytes != byPos.textBytes) {
        std::printf("MISMATCH in the field reads\n");
        return 1;
    }

    // ---- Dataset edit + post ------------------------------------------------------------------
    const int posts = std::min(rows, 20000);
    qint64 posted = 0, updated = 0;
    Dataset editing(db);
    editing.setTableName("denpyou1");
    editing.open();
    Field& amount = editing.field("Rkingaku");
    const Paired edits = paired(
        5,
        [&] {
            posted = 0;
            Transaction tr(db);
            editing.first();
            for (int i = 0; i < posts && !editing.eof(); ++i, editing.next()) {
                editing.edit();
                amount.setAsCurrency(Currency::fromYen(i));
                editing.post();
                ++posted;
            }
            tr.rollback();
        },
        [&] {
            updated = 0;
            bareExec(db.handle(), "BEGIN IMMEDIATE");
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db.handle(), "UPDATE denpyou1 SET Rkingaku=? WHERE SNo=? AND Sub_No=?", -1, &st, nullptr);
            for (int i = 0; i < posts; ++i) {
                sqlite3_bind_double(st, 1, double(i));
                sqlite3_bind_int(st, 2, i / 5 + 1);
                sqlite3_bind_int(st, 3, i % 5 + 1);
                sqlite3_step(st);
                updated += sqlite3_changes(db.handle());
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            bareExec(db.handle(), "ROLLBACK");
        });
    editing.close();
    ok = report("20,000 edit+post in one transaction", "Dataset", "bare UPDATEs", edits, 3.0) && ok;
    if (posted != updated) {
        std::printf("MISMATCH: %lld posts, %lld updates\n", posted, updated);
        return 1;
    }

    return ok ? 0 : 2;
}
