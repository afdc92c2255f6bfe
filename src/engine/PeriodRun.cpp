#include "engine/PeriodRun.h"

#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/SharedStateText.h"
#include "engine/EngineError.h"
#include "engine/RunNote.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <optional>

namespace pel::engine {

using pel::db::Database;
using pel::db::Params;

namespace {

// Puts the current department back as it was when the run began, whatever happens in between
// (a total department's work journal leaves its last member current).
class KeepDepartment {
public:
    explicit KeepDepartment(pel::core::SharedState& st) : st_(st), no_(st.CurBumonNo) {}
    ~KeepDepartment()
    {
        st_.CurBumonNo = no_;
        st_.CurBumonCode = QString::number(no_);
    }
    KeepDepartment(const KeepDepartment&) = delete;
    KeepDepartment& operator=(const KeepDepartment&) = delete;

private:
    pel::core::SharedState& st_;
    int no_;
};

// Reports to the engine's progress for the length of a run and detaches it afterwards.
class AttachProgress {
public:
    AttachProgress(TCalc1& calc1, TCalc5& calc5, EngineProgress* p) : calc1_(calc1), calc5_(calc5)
    {
        calc1_.setProgress(p);
        calc5_.setProgress(p);
    }
    ~AttachProgress()
    {
        calc1_.setProgress(nullptr);
        calc5_.setProgress(nullptr);
    }
    AttachProgress(const AttachProgress&) = delete;
    AttachProgress& operator=(const AttachProgress&) = delete;

private:
    TCalc1& calc1_;
    TCalc5& calc5_;
};

const char* stageName(Stage s)
{
    switch (s) {
    case Stage::MakeDenpyou: return "makeDenpyou";
    case Stage::MakeDenpyouB: return "makeDenpyouB";
    case Stage::NaitoriDenpyou: return "naitoriDenpyou";
    case Stage::CreateTable: return "CreateTable";
    case Stage::Calc1: return "Calc1";
    case Stage::Calc1B: return "Calc1B";
    case Stage::Calc2: return "Calc2";
    case Stage::CalcC: return "CalcC";
    case Stage::UtiwakeCreateTable: return "utiwakeCreateTable";
    case Stage::UtiwakeCalc1: return "utiwakeCalc1";
    case Stage::UtiwakeCalc2: return "utiwakeCalc2";
    case Stage::UtiwakeCalc3: return "utiwakeCalc3";
    case Stage::UtiwakeZero: return "utiwakeZero";
    case Stage::TukibetuCreateTB2: return "tukibetuCreateTB2";
    }
    return "";
}

// The period state of the shared state that a run sets from its request.
void setPeriodState(pel::core::SharedState& st, const PeriodRequest& r)
{
    st.TaxInclFlg = 0;
    st.TaxInclMode = 0;
    st.SeiriMode = r.choices.seiri;
    st.MikessaiFlg = r.choices.mikessai;
    if (r.form == PeriodForm::Kikan3C) st.Flg999Out = r.choices.flg999 == 0;
}

// What the work folder notes of the last period run (RunNote), and whether its tables stand for a
// new request. They do when the request and the whole shared state as the stages will see it are
// the same; the data folder's change mark (or, for a year that keeps none, its file's state) is
// the one that run read, before and after its stages; the work folder's own mark is the one that
// run left (nothing wrote the work tables since); and the machine did not go down since. Anything unknown (no mark, no note because the work folder
// is new or a run was cut short, a past year to compare with, an unreadable note) means a full
// run. The note goes before a full run begins, so that a run cut short by a crash leaves none.
class LastRun {
public:
    LastRun(pel::core::TDM& dm, const PeriodRequest& r) : dm_(dm)
    {
        dataMark_ = dm.AAA().isOpen() ? dm.AAA().stateMark() : QString();
        boot_ = bootId();
        note_ = RunNote::read(dm);
        // The past year of a comparison lies in another folder, whose changes are not followed.
        const bool pastYear = r.form == PeriodForm::Kikan1B && r.choices.comparison != 0;
        if (dataMark_.isEmpty() || boot_.isEmpty() || pastYear) return;
        key_ = requestKey(dm, r);
    }

    bool current() const
    {
        if (key_.isEmpty() || !note_) return false;
        const QString workMark = dm_.WWW().changeMark();
        return !workMark.isEmpty() && note_->key == key_ && note_->data == dataMark_ && note_->work == workMark &&
               note_->boot == boot_;
    }
    QStringList invalidVouchers() const { return note_ ? note_->invalidVouchers : QStringList(); }
    QStringList badFigures() const { return note_ ? note_->badFigures : QStringList(); }

    // Before a full run.
    void forget() { dm_.forgetLastRun(); }

    // After a full run; only when the data folder did not change while the stages read it. The
    // work journal is left for readyWorkJournal to build for members when journalLeftEmpty.
    void note(const PeriodResult& out, bool journalLeftEmpty, const std::vector<int>& members)
    {
        if (dataMark_.isEmpty() || boot_.isEmpty() || dm_.AAA().stateMark() != dataMark_) return;
        RunNote n;
        n.key = key_;
        n.data = dataMark_;
        n.work = dm_.WWW().changeMark();
        if (n.work.isEmpty()) return;
        n.boot = boot_;
        n.period = periodText(out.period);
        n.journalWritten = !journalLeftEmpty;
        if (journalLeftEmpty) n.members = members;
        n.invalidVouchers = out.invalidVouchers;
        n.badFigures = out.badFigures;
        n.write(dm_);
    }

private:
    // The request and the shared state as the stages read it (the period state set from the
    // request first), as one digest: every field, so that no setting a stage reads is missed.
    static QString requestKey(pel::core::TDM& dm, const PeriodRequest& r)
    {
        pel::core::SharedState st = dm.state();
        setPeriodState(st, r);
        QByteArray text;
        {
            QDataStream s(&text, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_4);
            const PeriodChoices& c = r.choices;
            s << qint32(r.form) << r.from << r.to << qint32(c.seiri) << qint32(c.mikessai) << qint32(c.naitori)
              << qint32(c.comparison) << qint32(c.amounts) << qint32(c.flg999);
            // The departments as this program's runs read them: a total's marks and choices held
            // for its runs change no file, yet another choice makes other figures.
            try {
                for (const pel::core::deptsel::BumonRow& b : pel::core::deptsel::loadBumon(dm.AAA()))
                    s << qint32(b.code) << qint32(b.F11.value_or(0)) << qint32(b.F12.value_or(0))
                      << qint32(b.F3.value_or(0));
            } catch (const pel::db::DbError&) {
                // No department list: nothing held either.
            }
        }
        text += pel::core::stateText(st);
        return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
    }

    pel::core::TDM& dm_;
    QString dataMark_, boot_, key_;
    std::optional<RunNote> note_;
};

// The naitoriF of the posting when the plan builds a total's work journal and posts it with
// nothing in between that changes the journal: the set-up and the posting follow each other and
// no elimination stage rewrites the journal before it. Then makeDenpyouAndPost posts the rows as
// the build writes them.
std::optional<bool> postsWhileBuilding(const std::vector<StageStep>& plan)
{
    if (plan.empty() || plan.front().stage != Stage::MakeDenpyou) return std::nullopt;
    for (std::size_t i = 1; i < plan.size(); ++i) {
        const Stage s = plan[i].stage;
        if (s == Stage::MakeDenpyouB) continue;
        if (s == Stage::CreateTable && i + 1 < plan.size() && plan[i + 1].stage == Stage::Calc1)
            return plan[i + 1].flag;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::vector<StageStep> stagePlan(PeriodForm form, bool aggregate, const PeriodChoices& c)
{
    const bool N = c.naitori == 1;
    const bool P = c.comparison == 1;
    std::vector<StageStep> plan{{Stage::MakeDenpyou}};
    switch (form) {
    case PeriodForm::Kikan:
    case PeriodForm::Kikan1B: {
        const bool ledger = form == PeriodForm::Kikan1B;
        if (ledger && P) plan.push_back({Stage::MakeDenpyouB});
        if (aggregate) {
            // A total eliminates the internal transactions in its work journal beforehand, so its
            // posting itself leaves nothing out.
            if (N) plan.push_back({Stage::NaitoriDenpyou});
            plan.push_back({Stage::CreateTable, c.naitori != 0});
            plan.push_back({Stage::Calc1, false});
        } else {
            plan.push_back({Stage::CreateTable, false});
            plan.push_back({Stage::Calc1, N});
        }
        if (ledger && P) plan.push_back({Stage::Calc1B, N});
        plan.push_back({Stage::Calc2, N});
        plan.push_back({Stage::CalcC});
        break;
    }
    case PeriodForm::Kikan3C:
        plan.push_back({Stage::UtiwakeCreateTable, true, c.amounts});
        plan.push_back({Stage::UtiwakeCalc1, true});
        plan.push_back({Stage::UtiwakeCalc2});
        plan.push_back({Stage::UtiwakeCalc3});
        plan.push_back({Stage::UtiwakeZero});
        break;
    case PeriodForm::KikanD:
        plan.push_back({Stage::CreateTable, false});
        plan.push_back({Stage::Calc1, false});
        plan.push_back({Stage::Calc2, false});
        plan.push_back({Stage::CalcC});
        plan.push_back({Stage::TukibetuCreateTB2});
        break;
    }
    return plan;
}

QStringList describePlan(const std::vector<StageStep>& plan)
{
    auto b = [](bool f) { return f ? QStringLiteral("True") : QStringLiteral("False"); };
    QStringList out;
    for (const StageStep& s : plan) {
        const QString name = QString::fromLatin1(stageName(s.stage));
        switch (s.stage) {
        case Stage::CreateTable:
        case Stage::Calc2: out << QStringLiteral("%1(%2)").arg(name, b(s.flag)); break;
        case Stage::Calc1:
        case Stage::Calc1B:
        case Stage::UtiwakeCalc1: out << QStringLiteral("%1(K, S, E, %2)").arg(name, b(s.flag)); break;
        case Stage::UtiwakeCreateTable: out << QStringLiteral("%1(%2, %3)").arg(name).arg(s.value).arg(b(s.flag)); break;
        case Stage::TukibetuCreateTB2: out << name + QStringLiteral("(S, E, K)"); break;
        default: out << name; break;
        }
    }
    return out;
}

QStringList describeRun(const std::vector<StageStep>& plan, bool aggregate)
{
    QStringList out = describePlan(plan);
    const std::optional<bool> fused = aggregate ? postsWhileBuilding(plan) : std::nullopt;
    if (!fused) return out;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        switch (plan[i].stage) {
        case Stage::MakeDenpyou: out[qsizetype(i)] = QStringLiteral("work journal: nothing of its own (built in the posting)"); break;
        case Stage::CreateTable:
            out[qsizetype(i)] = QStringLiteral("chart set-up, work journal built and posted (makeDenpyouAndPost)");
            break;
        case Stage::Calc1: out[qsizetype(i)] = QStringLiteral("posting's findings (posted while built)"); break;
        default: break;
        }
    }
    return out;
}

PeriodResult runPeriod(pel::core::TDM& dm, TCalc1& calc1, TCalc5& calc5, const PeriodRequest& r,
                       EngineProgress* progress, const std::function<void(int, int)>& stageDone)
{
    pel::core::SharedState& st = dm.state();
    const bool aggregate = st.InputBumon <= 0;
    const std::vector<StageStep> plan = stagePlan(r.form, aggregate, r.choices);

    PeriodResult out;

    // The work tables of the last run stand for this one when nothing it reads has changed (see
    // LastRun); then no stage runs and the findings are those of that run.
    LastRun last(dm, r);
    auto periodOfThisRun = [&](pel::core::Period p) {
        p.ran = true;
        p.form = r.form;
        p.bumonNo = st.CurBumonNo;
        p.inputBumon = st.InputBumon;
        p.choices = r.choices;
        out.period = p;
        out.S = p.S;
        out.E = p.E;
        out.K = r.form == PeriodForm::Kikan3C ? p.K : headDate(dm.AAA(), QStringLiteral("会計期首"));
    };
    if (last.current()) {
        // The work head already holds this run's dates; writing them again would count as a
        // change of the work folder.
        periodOfThisRun(dm.period());
        setPeriodState(st, r);
        out.invalidVouchers = last.invalidVouchers();
        out.badFigures = last.badFigures();
        dm.setPeriod(out.period);
        ++periodRunsReused;
        return out;
    }
    last.forget();

    pel::core::setWorkPeriod(dm, r.from, r.to);
    periodOfThisRun(dm.period());

    setPeriodState(st, r);

    KeepDepartment keep(st);
    AttachProgress attach(calc1, calc5, progress);
    const int total = int(plan.size());
    int done = 0;
    // A total's work journal is posted as it is built: its stage runs with the chart set-up.
    const std::optional<bool> fused = aggregate ? postsWhileBuilding(plan) : std::nullopt;
    PostingResult posted;
    for (const StageStep& s : plan) {
        switch (s.stage) {
        case Stage::MakeDenpyou:
            if (!fused) calc1.makeDenpyou();
            break;
        case Stage::MakeDenpyouB: calc1.makeDenpyouB(); break;
        case Stage::NaitoriDenpyou: calc5.naitoriDenpyou(); break;
        case Stage::CreateTable:
            if (fused)
                posted = calc1.makeDenpyouAndPost(s.flag, out.K, out.S, out.E, *fused);
            else
                calc1.CreateTable(s.flag);
            break;
        case Stage::Calc1:
            out.invalidVouchers << (fused ? posted : calc1.Calc1(out.K, out.S, out.E, s.flag)).invalidVouchers;
            break;
        case Stage::Calc1B: calc1.Calc1B(out.K, out.S, out.E, s.flag); break;
        case Stage::Calc2: out.badFigures << calc1.Calc2(s.flag); break;
        case Stage::CalcC: calc1.CalcC(); break;
        case Stage::UtiwakeCreateTable: calc5.utiwakeCreateTable(s.value, s.flag); break;
        case Stage::UtiwakeCalc1:
            out.invalidVouchers << calc5.utiwakeCalc1(out.K, out.S, out.E, s.flag).invalidVouchers;
            break;
        case Stage::UtiwakeCalc2: calc5.utiwakeCalc2(); break;
        case Stage::UtiwakeCalc3: calc5.utiwakeCalc3(); break;
        case Stage::UtiwakeZero: calc5.utiwakeZero(); break;
        case Stage::TukibetuCreateTB2: calc5.tukibetuCreateTB2(out.S, out.E, out.K); break;
        }
        if (stageDone) stageDone(++done, total);
    }
    // A total posted while building leaves its work journal empty (see makeDenpyouAndPost): the
    // readers that need it have readyWorkJournal build it.
    const bool journalLeftEmpty = fused && st.NewYearMode != 1;
    last.note(out, journalLeftEmpty, journalLeftEmpty ? includedMembers(dm.AAA()) : std::vector<int>());
    // Only a run that went through makes the work tables this period's; a failed one leaves the
    // dates alone as a run made by none.
    dm.setPeriod(out.period);
    return out;
}

QDate headDate(Database& db, const QString& field)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM head LIMIT 1").arg(Database::quoteIdent(field)));
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString findingsText(const PeriodResult& r)
{
    QStringList parts;
    if (!r.invalidVouchers.isEmpty()) parts << invalidVouchersText(r.invalidVouchers);
    parts << r.badFigures;
    return parts.join(QLatin1Char('\n'));
}

bool bindComparisonFolder(pel::core::TDM& dm, const QString& folder)
{
    try {
        dm.bindPastYear(folder);
        Database& bbb = dm.BBB();
        if (bbb.isOpen() && bbb.tableExists(QStringLiteral("head")) && bbb.tableExists(QStringLiteral("denpyou1")))
            return true;
    } catch (const pel::db::DbError&) {
        // No data folder there: the same answer as a folder without the year's tables.
    }
    dm.bindPastYear(QString());
    return false;
}

int storedIndex(const QVariant& value, int items)
{
    const int i = value.isNull() ? 0 : value.toInt();
    return std::clamp(i, 0, std::max(items - 1, 0));
}

}  // namespace pel::engine
