// A stored voucher opened as the entry screen opens it and written back unchanged: what the grid
// shows, and the rows as they are stored afterwards.
#include "JournalFixture.h"

using namespace pel;
using namespace pel::journal;
using namespace journaltest;

namespace {

// Every column of a voucher's rows as SQLite quotes it (NULL, numbers, 'text'), in line order.
QStringList dumpRows(db::Database& aaa, int sno)
{
    // Each column is wrapped in SQLite's quote(), so NULL comes back as NULL, numbers bare and
    // text in single quotes; a NULL thus stays apart from 0 or from an empty string when rows are
    // compared.
    QStringList cols;
    for (const char* c : {"SNo", "Sub_No", "hizuke", "Lcode", "Rcode", "LHcode", "RHcode", "Lkingaku", "Rkingaku",
                          "tekiyou1", "tekiyou2", "LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY",
                          "FlgZ"})
        cols << QStringLiteral("quote(%1)").arg(QLatin1String(c));
    QStringList rows;
    // The quoted columns are joined with ||'|'|| so each row reads back as one string such as
    // "20001|1|'2024-05-10'|…"; ordering by Sub_No puts the list in line order.
    db::Query q = aaa.query(QStringLiteral("SELECT %1 FROM denpyou1 WHERE SNo = ? ORDER BY Sub_No")
                                .arg(cols.join(QStringLiteral("||'|'||"))),
                            {sno});
    while (q.next()) rows << q.toString(0);
    return rows;
}

// A grid line as the screen shows it: codes and names of both sides, amounts, tax classes,
// department, the line's marks.
QString shown(const TDenpyou3& l)
{
    // Each arg call fills the lowest-numbered markers still left, so the call order maps the
    // fields: %2–%10 are date, codes and names, %11–%17 amounts, tax classes and the two
    // departments, %18 and %19 print the D marks side by side (D10 is debit 1, credit 0), and
    // %20–%23 are the F, U and V marks.
    return QStringLiteral("%1 %2 %3 %4(%5 %6)/%7 %8(%9 %10) %11/%12 [%13] [%14] T%15 %16 W%17 D%18%19 F%20/%21 U%22V%23")
        .arg(l.SuB_No)
        .arg(l.hizuke.toString(Qt::ISODate), l.LCode, l.Lkamoku, l.LHCode, l.LHkamoku, l.RCode, l.Rkamoku, l.RHCode,
             l.RHkamoku)
        .arg(l.Lkingaku, l.Rkingaku, l.LflgS, l.RflgS, l.flgT, l.Bumonmei, l.naitoriBumonmei)
        .arg(l.LflgD)
        .arg(l.RflgD)
        .arg(l.LflgF, l.RflgF)
        .arg(l.flgU)
        .arg(l.flgV);
}

}  // namespace

class VoucherLoadSave : public JournalTest {};

TEST_F(VoucherLoadSave, AStoredVoucherOpenedAndWrittenBackKeepsItsLines)
{
    // Department 2 with sub-accounts and NULL marks; department 0 (apportioned) lines; a voucher
    // of department 3 marked adjusting and unsettled, with an internal-transaction department.
    aaa.exec(QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, "
        "tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ) VALUES "
        "(20001, 1, '2024-05-10', '11200', '41100', '001', NULL, 5000, 5000, '授業料', NULL, NULL, 0, 2, NULL, NULL, "
        " NULL, NULL, NULL, NULL),"
        "(20001, 2, '2024-05-10', '52100', '11300', NULL, '001', 1200, 1200, '文具', '事務室', 1, NULL, 2, 0, NULL, "
        " 0, 0, 0, 0),"
        "(990001, 1, '2024-06-01', '52100', '11100', NULL, NULL, 3000, 3000, '電球', NULL, 1, NULL, 0, NULL, NULL, "
        " NULL, NULL, NULL, NULL),"
        "(990001, 2, '2024-06-01', '52200', '11200', NULL, '002', 800, 800, '電気代', NULL, NULL, NULL, 0, NULL, NULL, "
        " NULL, NULL, NULL, NULL),"
        "(30001, 1, '2025-03-31', '51100', '21100', NULL, NULL, 250000, 250000, '給与', NULL, NULL, NULL, 3, 1, 1, "
        " 1, 2, NULL, 5)"));

    struct Case {
        int sno;
        QStringList grid;     // the lines the screen shows
        bool seiri, mikessai;
        QStringList stored;   // the rows after the write
    } cases[] = {
        {20001,
         {"1 2024-05-10 11200 普通預金(001 みずほ銀行)/41100 授業料( ) 5000/5000 [] [0] T2 高等学校 W D10 F/0 U0V0",
          "2 2024-05-10 52100 消耗品費( )/11300 当座預金(001 当座A) 1200/1200 [1] [] T2 高等学校 W D01 F1/ U0V0"},
         false, false,
         {"20001|1|'2024-05-10'|'11200'|'41100'|'001'|NULL|5000|5000|'授業料'|NULL|NULL|0|2|NULL|NULL|0|0|0|0",
          "20001|2|'2024-05-10'|'52100'|'11300'|NULL|'001'|1200|1200|'文具'|'事務室'|1|NULL|2|NULL|NULL|0|0|0|0"}},
        {990001,
         {"1 2024-06-01 52100 消耗品費( )/11100 現金( ) 3000/3000 [1] [] T0 自動按分 W D00 F1/ U0V0",
          "2 2024-06-01 52200 光熱水費( )/11200 普通預金(002 地方銀行) 800/800 [] [] T0 自動按分 W D01 F1/ U0V0"},
         false, false,
         {"990001|1|'2024-06-01'|'52100'|'11100'|NULL|NULL|3000|3000|'電球'|NULL|1|NULL|0|NULL|NULL|0|0|0|0",
          "990001|2|'2024-06-01'|'52200'|'11200'|NULL|'002'|800|800|'電気代'|NULL|NULL|NULL|0|NULL|NULL|0|0|0|0"}},
        {30001,
         {"1 2025-03-31 51100 教員給与( )/21100 未払金( ) 250000/250000 [] [] T3 中学校 W本　部 D00 F/ U1V1"},
         true, true,
         {"30001|1|'2025-03-31'|'51100'|'21100'|NULL|NULL|250000|250000|'給与'|NULL|NULL|NULL|3|1|1|1|2|0|5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sno);
        // An empty result means no voucher has that number, as the check on 20002 after the loop
        // shows.
        const std::optional<LoadedVoucher> v = loadVoucher(aaa, aaa, c.sno);
        ASSERT_TRUE(v.has_value());
        QStringList grid;
        for (const TDenpyou3& l : v->lines) grid << shown(l);
        EXPECT_EQ(grid.join('\n').toStdString(), c.grid.join('\n').toStdString());
        EXPECT_EQ(v->seiri, c.seiri);
        EXPECT_EQ(v->mikessai, c.mikessai);

        // The write runs as for an opened voucher: the fixture is set to this number, and the
        // loaded seiri and mikessai are copied in before the lines are passed on.
        existingVoucher(c.sno);
        seiri = v->seiri;
        mikessai = v->mikessai;
        std::vector<TDenpyou3> lines = v->lines;
        // The grid is padded with blank lines numbered after the loaded ones up to st.MaxGyou, as
        // the screen's grid would hold them; two loaded lines and a MaxGyou of 20 give blanks 3 to
        // 20.
        for (int k = int(lines.size()) + 1; k <= st.MaxGyou; ++k) {
            TDenpyou3 blank;
            blank.SuB_No = k;
            lines.push_back(blank);
        }
        // The date goes back as day, month and year strings taken from the first loaded line;
        // every line of each voucher here shares that date.
        const QDate d = v->lines.front().hizuke;
        const WriteResult r = write(std::move(lines), QString::number(d.day()), QString::number(d.month()),
                                    QString::number(d.year()));
        ASSERT_TRUE(r.written()) << r.message.toStdString();
        EXPECT_EQ(dumpRows(aaa, c.sno).join('\n').toStdString(), c.stored.join('\n').toStdString());
    }
    // 20002 is in department 2's block, but no voucher has it.
    EXPECT_FALSE(loadVoucher(aaa, aaa, 20002).has_value());
}
