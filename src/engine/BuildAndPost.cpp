// The statements run of a total department without writing its work journal: the rows it would
// hold are posted as they are produced, and the table is written only when a reader that needs it
// asks for it (readyWorkJournal).
// The work journal of the corporation total holds about three rows per journal line; writing,
// indexing and reading them back was most of the run.
#include "engine/Calc1.h"

#include "core/dm/WorkJournal.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <algorithm>

namespace pel::engine {

using pel::core::SharedState;
using pel::core::TotalJournalRow;
using pel::core::WorkJournalResult;
using pel::db::Database;
using pel::db::Statement;

namespace {

// The values of a work row that posting reads, taken from the journal line the row is written
// from. The build copies a line's columns by position, so a field is read at its position in the
// work table, as the read-back would have found it.
class RowValues {
public:
    explicit RowValues(Database& www)
    {
        const Statement st(www, QStringLiteral("SELECT * FROM denpyou1 LIMIT 0"));
        QStringList names;
        for (int i = 0; i < st.columnCount(); ++i) names << st.columnName(i);
        auto at = [&](const char* name) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
            return -1;
        };
        SNo_ = at("SNo");
        Sub_No_ = at("Sub_No");
        hizuke_ = at("hizuke");
        Lcode_ = at("Lcode");
        Rcode_ = at("Rcode");
        LHcode_ = at("LHcode");
        RHcode_ = at("RHcode");
        L_ = at("Lkingaku");
        R_ = at("Rkingaku");
        tekiyou1_ = at("tekiyou1");
        FlgU_ = at("FlgU");
        FlgV_ = at("FlgV");
        FlgW_ = at("FlgW");
    }

    // Reads the line's own values into l (the texts once for all its rows).
    void readLine(const Statement& line, JournalLine& l)
    {
        columns_ = line.columnCount();
        l.SNo = int(integer(line, SNo_));
        l.Sub_No = int(integer(line, Sub_No_));
        l.hizuke = has(hizuke_) && !line.isNull(hizuke_) ? line.toDate(hizuke_) : QDate();
        l.Lcode = text(line, Lcode_);
        l.Rcode = text(line, Rcode_);
        l.LHcode = text(line, LHcode_);
        l.RHcode = text(line, RHcode_);
        l.tekiyou1 = text(line, tekiyou1_);
        l.FlgU = int(integer(line, FlgU_));
        l.FlgV = int(integer(line, FlgV_));
        L_line_ = has(L_) ? line.toCurrency(L_) : pel::db::Currency();
        R_line_ = has(R_) ? line.toCurrency(R_) : pel::db::Currency();
        W_line_ = integer(line, FlgW_);
    }

    // The row of one member: its department and amounts; false when the internal-transaction
    // filter leaves it out (an apportioned share has FlgW 0).
    bool readRow(const TotalJournalRow& r, bool naitoriF, JournalLine& l) const
    {
        const qint64 w = r.debit ? 0 : W_line_;
        if (naitoriF && w != 0) return false;
        l.FlgT = r.department;
        l.Lkingaku = r.debit ? *r.debit : L_line_;
        l.Rkingaku = r.credit ? *r.credit : R_line_;
        return true;
    }

private:
    bool has(int i) const { return i >= 0 && i < columns_; }
    qint64 integer(const Statement& st, int i) const { return has(i) ? st.toInt(i) : 0; }
    QString text(const Statement& st, int i) const { return has(i) ? st.toString(i) : QString(); }

    int columns_ = 0;
    int SNo_ = -1, Sub_No_ = -1, hizuke_ = -1, Lcode_ = -1, Rcode_ = -1, LHcode_ = -1, RHcode_ = -1;
    int L_ = -1, R_ = -1, tekiyou1_ = -1, FlgU_ = -1, FlgV_ = -1, FlgW_ = -1;
    pel::db::Currency L_line_, R_line_;
    qint64 W_line_ = 0;
};

}  // namespace

PostingResult TCalc1::makeDenpyouAndPost(bool flg, const QDate& Kdate, const QDate& Sdate, const QDate& Edate,
                                         bool naitoriF)
{
    SharedState& st = dm_.state();
    if (st.InputBumon > 0 || st.NewYearMode == 1) {
        makeDenpyou();
        CreateTable(flg);
        return Calc1(Kdate, Sdate, Edate, naitoriF);
    }

    // The build leaves its last member current and the chart set-up and the posting read it: it
    // is made current first, as the stages in turn would have it.
    const std::vector<int> members = includedMembers(dm_.AAA());
    const auto last = std::max_element(members.cbegin(), members.cend());
    if (last != members.cend() && *last > 0) {
        st.CurBumonNo = *last;
        st.CurBumonCode = QString::number(*last);
    }
    CreateTable(flg);

    Database& www = dm_.WWW();
    RowValues values(www);
    WorkJournalResult built;
    const PostingOptions o = postingOptions(Kdate, Sdate, Edate, naitoriF);
    const PostingResult r = postPeriodFrom(www, o, [&](const std::function<void(const JournalLine&)>& post) {
        JournalLine l;
        built = buildJournal(false, [&](const Statement& line, const std::vector<TotalJournalRow>& rows) {
            values.readLine(line, l);
            for (const TotalJournalRow& row : rows)
                if (values.readRow(row, naitoriF, l)) post(l);
        });
    });
    unfilterJournal();
    // Announced once the folders are free again.
    dm_.warnUnapportioned(built);
    return r;
}

}  // namespace pel::engine
