// Account path names as the prints ask them, once per printed line: the cost of one call must not
// grow with the chart, since a call walks only the rows above its account. Builds a chart of the
// template's size and one a hundred times larger (same shape: major, semi-major, posting accounts,
// a middle total with small accounts), asks the path of the same number of accounts in each, and
// prints the CPU time per call and "ratio: X" (large chart / small chart, each the least of its
// rounds, the two taken in turn); the ratio should stay near 1.
#include "core/schema/MakeTable.h"
#include "masters/pickers/TFanc.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace pel;

namespace {

double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// `blocks` blocks of 40 rows; returns the posting codes.
QStringList buildChart(db::Database& aaa, int blocks) {
    QStringList postings;
    db::Transaction t(aaa);
    int code = 10000;
    const auto add = [&](const QString& name, int FlgA, int FlgE) {
        aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgE) VALUES (?, ?, ?, 2, ?)"),
                 {QString::number(code), name, FlgA, FlgE});
        if (FlgA == 0) postings << QString::number(code);
        ++code;
    };
    for (int b = 0; b < blocks; ++b) {
        add(QStringLiteral("大科目／　収入%1").arg(b), 3, 0);
        add(QStringLiteral("（大）準大科目%1").arg(b), 2, 0);
        for (int i = 0; i < 24; ++i) add(QStringLiteral("　科目%1-%2").arg(b).arg(i), 0, 0);
        add(QStringLiteral("中科目%1").arg(b), 1, 0);
        for (int i = 0; i < 12; ++i) add(QStringLiteral("　　小科目%1-%2").arg(b).arg(i), 0, 1);
        add(QStringLiteral("収入計%1").arg(b), 4, 0);
    }
    t.commit();
    return postings;
}

// CPU milliseconds for `calls` paths over evenly spread posting codes.
double run(const masters::TFanc& fanc, const QStringList& codes, int calls, qint64* chars) {
    const double t0 = cpuMs();
    for (int i = 0; i < calls; ++i) *chars += fanc.kamokumeiB(codes[int(qint64(i) * codes.size() / calls)]).size();
    return cpuMs() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? atoi(argv[1]) : 5000;
    QTemporaryDir tmp;
    db::Database small, large;
    small.open(tmp.path() + QStringLiteral("/small"));
    large.open(tmp.path() + QStringLiteral("/large"));
    schema::TMakeTable::MakeTableA(small);
    schema::TMakeTable::MakeTableA(large);
    const QStringList smallCodes = buildChart(small, 4);   // 160 rows, about a template
    const QStringList largeCodes = buildChart(large, 400);  // 16,000 rows
    const masters::TFanc fs(&small), fl(&large);
    qint64 chars = 0;
    run(fs, smallCodes, calls / 10, &chars);  // warm the statement cache and the file pages
    run(fl, largeCodes, calls / 10, &chars);
    // Each chart the least of five rounds, the two taken in turn.
    double ts = 1e300, tl = 1e300;
    for (int r = 0; r < 5; ++r) {
        if (r % 2 == 0) {
            ts = std::min(ts, run(fs, smallCodes, calls, &chars));
            tl = std::min(tl, run(fl, largeCodes, calls, &chars));
        } else {
            tl = std::min(tl, run(fl, largeCodes, calls, &chars));
            ts = std::min(ts, run(fs, smallCodes, calls, &chars));
        }
    }
    std::printf("chart of %lld rows: CPU %.2f us per call\n", small.rowCount(QStringLiteral("kamoku")), ts * 1e3 / calls);
    std::printf("chart of %lld rows: CPU %.2f us per call\n", large.rowCount(QStringLiteral("kamoku")), tl * 1e3 / calls);
    std::printf("ratio: %.2f  (least of 5 rounds each, in turn; %lld characters)\n", tl / std::max(ts, 1e-6), chars);
    return 0;
}
