#include "engine/PeriodRun.h"

#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/EngineError.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// This boot of the machine. The work folder is never synced to disk, so after the machine went
// down its file may hold any mix of old and new pages; a program that merely ended keeps the
// file as its last commit left it. A note of a run is therefore only trusted within the same
// boot. Empty when unknown.
QString bootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

// What the work folder notes of the last period run, and whether its tables stand for a new
// request. They do when the request, the department and every setting the stages read are the
// same; the data folder's change mark is the one that run read, before and after its stages;
// the work folder's own mark is the one that run left (nothing wrote the work tables since); and
// the machine did not go down since. Anything unknown (no mark, no note because the work folder
// is new or a run was cut short, a past year to compare with, an unreadable note) means a full
// run. The note goes before a full run begins, so that a run cut short by a crash leaves none.
class LastRun {
public:
    LastRun(pel::core::TDM& dm, const PeriodRequest& r) : dm_(dm), www_(dm.WWW())
    {
        dataMark_ = dm.AAA().isOpen() ? dm.AAA().changeMark() : QString();
        boot_ = bootId();
        // The past year of a comparison lies in another folder, whose changes are not followed.
        const bool pastYear = r.form == PeriodForm::Kikan1B && r.choices.comparison != 0;
        if (dataMark_.isEmpty() || boot_.isEmpty() || pastYear) return;
        const pel::core::SharedState& st = dm.state();
        const PeriodChoices& c = r.choices;
        const bool flg999Out = r.form == PeriodForm::Kikan3C ? c.flg999 == 0 : st.Flg999Out;
        QStringList k;
        k << QString::number(int(r.form)) << r.from.toString(Qt::ISODate) << r.to.toString(Qt::ISODate)
          << QString::number(c.seiri) << QString::number(c.mikessai) << QString::number(c.naitori)
          << QString::number(c.comparison) << QString::number(c.amounts) << QString::number(c.flg999)
          << st.DataPathName << QString::number(st.CurBumonNo) << st.CurBumonCode << QString::number(st.SelBumonNo)
          << QString::number(st.InputBumon) << QString::number(st.BumonF4) << QString::number(st.BumonCount)
          << QString::number(st.NaitoriMode) << QString::number(st.SyohizeiMode) << QString::number(st.HeadPM1)
          << QString::number(st.MotocyoFlg) << QString::number(st.NewYearMode) << QString::number(flg999Out)
          << st.KisyuDate.toString(Qt::ISODate);
        for (int i = 0; i < pel::core::kBumonSlots; ++i)
            k << QString::number(st.BumonF1[size_t(i)]) + QLatin1Char(',') + QString::number(st.BumonF2[size_t(i)]);
        key_ = k.join(QLatin1Char('|'));
        note_ = QJsonDocument::fromJson(www_.layerNote(kNote).toUtf8()).object();
    }

    bool current() const
    {
        if (key_.isEmpty() || note_.isEmpty()) return false;
        const QString workMark = www_.changeMark();
        return !workMark.isEmpty() && note_.value(QStringLiteral("key")).toString() == key_ &&
               note_.value(QStringLiteral("data")).toString() == dataMark_ &&
               note_.value(QStringLiteral("work")).toString() == workMark &&
               note_.value(QStringLiteral("boot")).toString() == boot_;
    }
    QStringList invalidVouchers() const { return strings(QStringLiteral("invalid")); }
    QStringList badFigures() const { return strings(QStringLiteral("bad")); }

    // Before a full run.
    void forget()
    {
        if (!www_.layerNote(kNote).isEmpty()) www_.setLayerNote(kNote, QString());
    }

    // After a full run; only when the data folder did not change while the stages read it.
    void note(const PeriodResult& out)
    {
        if (key_.isEmpty() || dm_.AAA().changeMark() != dataMark_) return;
        const QString workMark = www_.changeMark();
        if (workMark.isEmpty()) return;
        QJsonObject n;
        n.insert(QStringLiteral("key"), key_);
        n.insert(QStringLiteral("data"), dataMark_);
        n.insert(QStringLiteral("work"), workMark);
        n.insert(QStringLiteral("boot"), boot_);
        n.insert(QStringLiteral("invalid"), QJsonArray::fromStringList(out.invalidVouchers));
        n.insert(QStringLiteral("bad"), QJsonArray::fromStringList(out.badFigures));
        www_.setLayerNote(kNote, QString::fromUtf8(QJsonDocument(n).toJson(QJsonDocument::Compact)));
    }

private:
    QStringList strings(const QString& name) const
    {
        QStringList out;
        for (const QJsonValue& v : note_.value(name).toArray()) out << v.toString();
        return out;
    }
    inline static const QString kNote = QStringLiteral(".run");
    pel::core::TDM& dm_;
    Database& www_;
    QString dataMark_, boot_, key_;
    QJsonObject note_;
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
        // The tables may be another program's on the same work folder: its owed journal too.
        dm.armOwedJournal();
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
    last.note(out);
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
