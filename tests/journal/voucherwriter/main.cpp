// Writes new vouchers into a data folder through the entry screen's write routine until it is
// killed. Voucher n gets (n % 7) + 1 lines, so that a reader can tell a whole voucher from a part.
//
//   journal_voucher_writer <data folder> <numbering mode 0|1> <department>
#include "core/dm/SharedState.h"
#include "journal/VoucherWrite.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCoreApplication>

#include <cstdio>

using namespace pel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    ui::ScopedScript prompt;
    db::Database aaa;
    aaa.open(QString::fromLocal8Bit(argv[1]));
    core::SharedState st;
    st.HeadPM1 = QString(argv[2]).toInt();
    st.KisyuDate = QDate(2024, 4, 1);
    st.MaxGyou = 20;
    journal::VoucherState v;
    v.DenpyoBumonNo = QString(argv[3]).toInt();
    v.DenpyoBumonCode = QString::number(v.DenpyoBumonNo);
    // The caller kills at a random moment after this line.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        st.DenpyoFlg = 1;
        st.DenpyoNo = journal::NextDenpyoNo(aaa, v.DenpyoBumonNo, st.HeadPM1);
        journal::VoucherInput in;
        in.year = "2024";
        in.month = "7";
        in.day = "1";
        in.grid.resize(st.MaxGyou);
        const int lines = st.DenpyoNo % 7 + 1;
        for (int k = 0; k < st.MaxGyou; ++k) {
            journal::TDenpyou3& r = in.grid[k];
            r.SuB_No = k + 1;
            if (k >= lines) continue;
            r.LCode = "51100";
            r.RCode = "11100";
            r.Lkingaku = r.Rkingaku = QString::number(100 + k);
            r.flgT = v.DenpyoBumonCode;
            r.tekiyou1 = QStringLiteral("繰返し書込み");
        }
        const journal::WriteResult res = journal::VoucherWriter(aaa, st, v).write(in);
        if (!res.written()) {
            std::fprintf(stderr, "%s\n", qPrintable(res.message));
            return 1;
        }
        std::printf("saved %d\n", st.DenpyoNo);
        std::fflush(stdout);
    }
}
