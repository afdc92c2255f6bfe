#include "SyntheticYear.h"

#include <QRandomGenerator>

namespace pel::bench {

using namespace pel::db;

bool isTotal(int code)
{
    for (int t : kTotals)
        if (t == code) return true;
    return false;
}

TableDef journalDef(const QString& name, bool work)
{
    TableDef t;
    t.name = name;
    t.fields = {Int("SNo"),           Int("Sub_No"),        DateF("hizuke"),
                VarChar("Lcode", 5),  VarChar("Rcode", 5),  VarChar("LHcode", 3),
                VarChar("RHcode", 3), Money("Lkingaku"),    Money("Rkingaku"),
                VarChar("tekiyou1", 40), VarChar("tekiyou2", 40)};
    for (const char* f : {"LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY", "FlgZ"})
        t.fields << Small(f);
    t.key = work ? QStringList{"SNo", "Sub_No", "FlgT"} : QStringList{"SNo", "Sub_No"};
    t.indexes << IndexDef{"hizuke", {"hizuke", "SNo", "Sub_No"}, false};
    return t;
}

TableDef ratioDef()
{
    TableDef t;
    t.name = "anbunwari";
    t.fields = {VarChar("code", 5), VarChar("科目名", 40), Int("FlgA"), Int("FlgB"), Int("FlgC"),
                Int("合計")};
    for (int d = 1; d <= kDepartments; ++d) t.fields << Int(QStringLiteral("bumon%1").arg(d));
    t.key = QStringList{"code"};
    return t;
}

void generate(Database& aaa, int lines, std::vector<int>& inputs)
{
    QRandomGenerator rng(20240401);
    for (int d = 1; d <= kDepartments; ++d)
        if (!isTotal(d)) inputs.push_back(d);

    Transaction tx(aaa);
    aaa.createTable(journalDef("denpyou1", false));
    aaa.createTable(ratioDef());

    // 20 apportioned accounts, each over 20 input departments; 40 activity accounts with a row of
    // zeros, as the ratio screen leaves them.
    QStringList cols{"code", "FlgA", "合計"};
    for (int d = 1; d <= kDepartments; ++d) cols << QStringLiteral("bumon%1").arg(d);
    QStringList quoted, marks;
    for (const QString& c : cols) {
        quoted << Database::quoteIdent(c);
        marks << "?";
    }
    const QString insRatio = QStringLiteral("INSERT INTO anbunwari (%1) VALUES (%2)")
                                 .arg(quoted.join(','), marks.join(','));
    for (int a = 0; a < 60; ++a) {
        QVariantList v{QString::number(5000 + a * 10), 0};
        std::vector<int> ratio(kDepartments + 1, 0);
        int total = 0;
        if (a < 20) {
            std::vector<int> pick = inputs;
            for (int i = 0; i < 20; ++i) {
                const int j = i + int(rng.bounded(quint32(pick.size() - i)));
                std::swap(pick[i], pick[j]);
                ratio[pick[i]] = i < 19 ? 30 + int(rng.bounded(30)) : 0;
                total += ratio[pick[i]];
            }
            ratio[pick[19]] = 1000 - total;
            total = 1000;
        }
        v << total;
        for (int d = 1; d <= kDepartments; ++d) v << ratio[d];
        aaa.exec(insRatio, Params(v));
    }

    const QString ins = QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, "
        "LflgS, RflgS, FlgT, FlgU, FlgV, FlgW) VALUES (?,?,?,?,?,?,?,?,?,?,?,0,0,0)");
    const QDate start(2024, 4, 1);
    int sno = 0, sub = 0;
    for (int i = 0; i < lines; ++i) {
        if (sub == 0 || rng.bounded(3) == 0) {
            ++sno;
            sub = 0;
        }
        ++sub;
        const bool shared = rng.bounded(10) == 0;
        const int dept = shared ? 0 : inputs[rng.bounded(quint32(inputs.size()))];
        const int account = shared ? 5000 + int(rng.bounded(20)) * 10 : 5000 + int(rng.bounded(60)) * 10;
        const qint64 yen = 100 + qint64(rng.bounded(2'000'000));
        aaa.exec(ins, {sno, sub, start.addDays(int(rng.bounded(365))), QString::number(account),
                       QStringLiteral("1110"), double(yen), double(yen),
                       QStringLiteral("摘要%1").arg(i % 97), 1, 0, dept});
    }
    tx.commit();
}

}  // namespace pel::bench
