#include "core/dm/DM.h"
#include "core/dm/Installed.h"

#include "core/dm/TaxConstants.h"
#include "core/dm/WorkJournal.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDir>

#include <map>

#include <stdexcept>
#include <utility>

namespace pel::core {

using pel::db::Database;
using pel::db::Dataset;
using pel::db::DbError;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace {

pel::core::Installed<TDM> g_dm;

// "xxx/" for a folder; relative paths are taken from the program folder, never from the current
// directory.
QString folderPath(const QString& programDir, const QString& path)
{
    if (path.isEmpty()) return {};
    QString p = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(p)) p = QDir(programDir).filePath(p);
    p = QDir::cleanPath(p);
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

// The department copies are filtered "B_ID=" + CurBumonCode.
int currentBumonId(const SharedState& s)
{
    bool ok = false;
    const int id = s.CurBumonCode.trimmed().toInt(&ok);
    return ok ? id : s.CurBumonNo;
}

QStringList quotedNames(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) out << Database::quoteIdent(n);
    return out;
}

QStringList fieldNames(const Database& db, const QString& table)
{
    QStringList names;
    for (const auto& f : db.fields(table)) names << f.name;
    if (names.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table),
                      DbError::Kind::NoSuchTable);
    return names;
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Appends to `target` one row per row of `select` (run on `source`): the field at position i of
// the target takes the selected column at position i + offset. Target fields named in `blank`
// stay empty. Returns the rows written. The caller holds the transaction.
int copyRowsByPosition(Database& source, const QString& select, const Params& params,
                       Database& target, const QString& targetTable, int offset,
                       const QStringList& blank = {})
{
    const QStringList targetNames = fieldNames(target, targetTable);
    Query q = source.query(select, params);
    const int n = std::min<int>(int(targetNames.size()), q.columnCount() - offset);
    QStringList cols;
    QList<int> from;
    for (int i = 0; i < n; ++i) {
        bool skip = false;
        for (const QString& b : blank)
            if (b.compare(targetNames[i], Qt::CaseInsensitive) == 0) skip = true;
        if (skip) continue;
        cols << targetNames[i];
        from << i + offset;
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Database::quoteIdent(targetTable),
                                    quotedNames(cols).join(QLatin1Char(',')),
                                    placeholders(int(cols.size())));
    int rows = 0;
    while (q.next()) {
        QVariantList values;
        values.reserve(from.size());
        for (int c : from) values << q.value(c);
        target.exec(insert, Params(values));
        ++rows;
    }
    return rows;
}

// Updates, for every row of `work`, the row of `master` with B_ID = bumon and the same key: the
// master field at position i + 1 takes the work field at position i. Work rows without a partner
// are passed over.
void copyBackByPosition(Database& work, const QString& workTable, Database& master,
                        const QString& masterTable, int bumon, const QStringList& key)
{
    const QStringList workNames = fieldNames(work, workTable);
    const QStringList masterNames = fieldNames(master, masterTable);
    const int n = std::min<int>(int(workNames.size()), int(masterNames.size()) - 1);
    QStringList sets;
    for (int i = 0; i < n; ++i) sets << Database::quoteIdent(masterNames[i + 1]) + QStringLiteral("=?");
    QStringList where{QStringLiteral("B_ID=?")};
    QList<int> keyPos;
    for (const QString& k : key) {
        where << Database::quoteIdent(k) + QStringLiteral("=?");
        int pos = -1;
        for (int i = 0; i < workNames.size(); ++i)
            if (workNames[i].compare(k, Qt::CaseInsensitive) == 0) pos = i;
        if (pos < 0)
            throw DbError(QStringLiteral("テーブル %1 に %2 がありません。").arg(workTable, k),
                          DbError::Kind::NoSuchField);
        keyPos << pos;
    }
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(Database::quoteIdent(masterTable), sets.join(QLatin1Char(',')),
                                    where.join(QStringLiteral(" AND ")));
    Query q = work.query(QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdent(workTable)));
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < n; ++i) values << q.value(i);
        values << bumon;
        for (int p : keyPos) values << q.value(p);
        master.exec(update, Params(values));
    }
}

}  // namespace

struct TDM::Impl {
    Database HM, AAA, WWW, BBB;
    QString hmFolder, wwwFolder;
    // Declared after the databases, so destroyed before them.
    std::unique_ptr<Dataset> dispHead;
    std::map<QString, std::unique_ptr<Dataset>> datasets;  // by component name

    // Datasets outlive a change of folder: they are closed, and open again on the database
    // object, which is the same whatever folder it is bound to.
    void closeDatasets()
    {
        if (dispHead) dispHead->close();
        for (auto& [name, ds] : datasets) ds->close();
    }

    Dataset& shared(const char* component, Database& db, const char* table)
    {
        auto& slot = datasets[QString::fromLatin1(component)];
        if (!slot) {
            slot = std::make_unique<Dataset>(db);
            if (table) slot->setTableName(QString::fromUtf8(table));
        }
        return *slot;
    }
};

TDM::TDM(const QString& programDir) : d_(std::make_unique<Impl>())
{
    // DMCreate: the lock state unknown, the 2019 rate change date, the program folder; the
    // program-folder database is bound to it and opened on first use.
    state_.LockFlg = -1;
    state_.TaxChangeDate = QDate(2019, 10, 1);
    QString dir = programDir.isEmpty() ? QDir::currentPath() : programDir;
    state_.ProgramDir = QDir::cleanPath(QDir(dir).absolutePath());
    d_->hmFolder = state_.ProgramDir;
    state_.Flg999Out = true;
    state_.KamokuCodeLen = 5;
    state_.SumForwardFlg = false;
    state_.NewYearMode = 0;
    state_.StartAbort = false;
}

TDM::~TDM()
{
    d_->closeDatasets();
    if (g_dm.current == this) g_dm.current = nullptr;
}

// ---- databases ------------------------------------------------------------------------------

Database& TDM::HM()
{
    if (!d_->HM.isOpen()) d_->HM.open(d_->hmFolder);
    return d_->HM;
}

Database& TDM::AAA()
{
    return d_->AAA;
}

Database& TDM::WWW()
{
    if (!d_->WWW.isOpen() && !d_->wwwFolder.isEmpty()) {
        pel::db::OpenOptions o;
        o.fullSync = false;  // scratch tables: rebuilt freely
        o.threads = true;    // a work journal's index is made on a thread of its own
        d_->WWW.open(d_->wwwFolder, o);
        // Nothing here outlives a crash that matters: neither the file nor its rollback journal
        // is ever synced (the data and program folders keep FULL).
        d_->WWW.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // Its rows are copies of the data folder's, rebuilt and dropped by the million: freed pages
        // are left as they are rather than overwritten, and the big loads get a larger page cache.
        d_->WWW.exec(QStringLiteral("PRAGMA secure_delete=OFF"));
        d_->WWW.exec(QStringLiteral("PRAGMA cache_size=-16384"));
        // The period runs note which data they built the work tables from (see runPeriod).
        d_->WWW.keepChangeMark();
    }
    return d_->WWW;
}

Database& TDM::BBB()
{
    return d_->BBB;
}

bool TDM::isDataBound() const
{
    return d_->AAA.isOpen() && !d_->wwwFolder.isEmpty();
}

bool TDM::isPastYearBound() const
{
    return d_->BBB.isOpen();
}

void TDM::DataPath()
{
    d_->closeDatasets();
    d_->AAA.close();
    d_->WWW.close();
    state_.DataPathName = folderPath(state_.ProgramDir, state_.DataPathName);
    if (state_.WorkPath.isEmpty()) state_.WorkPath = state_.ProgramDir + QStringLiteral("/WKData/");
    state_.WorkPath = folderPath(state_.ProgramDir, state_.WorkPath);
    d_->AAA.open(state_.DataPathName);
    // Every write to the year's data gets a new change mark, whoever writes it.
    try {
        d_->AAA.keepChangeMark();
    } catch (const pel::db::DbError&) {
        // A folder that cannot take the mark now simply keeps none: every period run is then full.
    }
    // Opened at once (creating the work folder when missing), so that datasets over it open too.
    d_->wwwFolder = state_.WorkPath;
    WWW();
    state_.SeiriMode = 0;
    state_.MikessaiFlg = 0;
    lastWarned_.clear();
    period_ = {};
    periodKnown_ = false;
}

const Period& TDM::period()
{
    if (!periodKnown_) {
        period_ = readWorkHead(WWW());
        // A head without its row yet (a work folder just made) is asked again next time.
        periodKnown_ = period_.S.isValid() || period_.E.isValid() || period_.K.isValid();
    }
    return period_;
}

void TDM::setPeriod(const Period& p)
{
    period_ = p;
    periodKnown_ = true;
}

void TDM::bindPastYear(const QString& folder)
{
    d_->BBB.close();
    if (folder.isEmpty()) return;
    pel::db::OpenOptions o;
    o.readOnly = true;
    o.create = false;
    d_->BBB.open(folderPath(state_.ProgramDir, folder), o);
}

void TDM::closeData()
{
    period_ = {};
    periodKnown_ = false;
    d_->closeDatasets();
    d_->AAA.close();
    d_->WWW.close();
    d_->BBB.close();
}

// ---- ratios -------------------------------------------------------------------------------------

bool TDM::anbunrituhenkou()
{
    Database& db = AAA();
    if (!db.tableExists(QStringLiteral("anbunwari"))) return false;
    // Posting accounts in key order: the first row that totals 1000 shows the ratios are per mille
    // already; the first that totals 100 shows they are still per cent.
    bool perCent = false;
    {
        Query q = db.query(QStringLiteral(
            "SELECT \"合計\" FROM anbunwari WHERE COALESCE(FlgA,0)=0 ORDER BY code"));
        while (q.next()) {
            const qint64 total = q.toInt(0);
            if (total == 1000) break;
            if (total == 100) {
                perCent = true;
                break;
            }
        }
    }
    if (!perCent) return false;

    const QStringList names = fieldNames(db, QStringLiteral("anbunwari"));
    int from = -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == QStringLiteral("合計")) from = i;
    if (from < 0) return false;
    QStringList sets;
    for (int i = from; i < names.size(); ++i) {
        const QString q = Database::quoteIdent(names[i]);
        sets << q + QStringLiteral("=") + q + QStringLiteral("*10");
    }
    // A folder that cannot be written now (view-only, locked) keeps its ratios until an opening
    // that can; the user is told only when the conversion is made.
    if (db.isReadOnly()) return false;
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE anbunwari SET %1 WHERE COALESCE(FlgA,0)=0")
                    .arg(sets.join(QLatin1Char(','))));
        tx.commit();
    } catch (const DbError& e) {
        if (e.kind() != DbError::Kind::ReadOnly) throw;
        return false;
    }
    return true;
}

// ---- tax constants ------------------------------------------------------------------------------

void TDM::ConstInitil()
{
    Database& db = AAA();
    int pm9 = 0;
    {
        const auto rows = db.rows(QStringLiteral(
            "SELECT COALESCE(PM3,0), COALESCE(PM9,0), COALESCE(PM4,0), COALESCE(PM5,0) "
            "FROM head LIMIT 1"));
        const QVariantList row = rows.isEmpty() ? QVariantList{0, 0, 0, 0} : rows.first();
        state_.SyohizeiMode = row[0].toInt();
        pm9 = row[1].toInt();
        state_.NaitoriMode = row[2].toInt();
        state_.MaxGyou = row[3].toInt() == 0 ? 20 : 99;
    }

    // Once per folder: under the simplified method the codes above 5 of vouchers from
    // 2019-09-30 on move up by one, and PM9 records that it was done. Both in one transaction, so
    // an interrupted run leaves neither and the next opening shifts exactly once. A folder that
    // cannot be written now (view-only, locked) keeps its codes until it can.
    const bool shift = state_.SyohizeiMode == 1 && pm9 == 0;
    const bool mark = state_.SyohizeiMode != 0 && pm9 != 1;
    if ((shift || mark) && !db.isReadOnly()) {
        try {
            if (shift) {
                // Shifts and writes PM9 := 1 in one transaction.
                pel::schema::TMakeTable::conv_kanizei(db);
            } else {
                Transaction tx(db);
                db.exec(QStringLiteral("UPDATE head SET PM9=1"));
                tx.commit();
            }
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::ReadOnly) throw;
        }
    }

    fillTaxTables(state_);
}

void TDM::ConstInitil2(const QDate& Ddate)
{
    applyTaxFactors(state_, Ddate);
}

// ---- date captions ------------------------------------------------------------------------------

QString TDM::dspDate(const QDate& Adate, int Kubun) const
{
    return pel::core::dspDate(Adate, Kubun, state_.WarekiFlg);
}

namespace {

// Gives the date fields of the report header the formats reki chose.
void applyHeadFormats(Dataset& ds, const HeadDateFormats& f)
{
    if (!ds.isActive()) return;
    if (auto* x = ds.findField(QStringLiteral("会計期首"))) x->setDisplayFormat(f.kaikeiKisyu);
    if (auto* x = ds.findField(QStringLiteral("自期日"))) x->setDisplayFormat(f.jiKijitsu);
    if (auto* x = ds.findField(QStringLiteral("至期日"))) x->setDisplayFormat(f.shiKijitsu);
}

}  // namespace

Dataset& TDM::DispHead()
{
    if (!d_->dispHead) {
        d_->dispHead = std::make_unique<Dataset>(d_->WWW);
        d_->dispHead->setTableName(QStringLiteral("head"));
        // Whoever opens it (a report) sees the formats of the last reki.
        QObject::connect(d_->dispHead.get(), &Dataset::afterOpen, d_->dispHead.get(),
                         [this] { applyHeadFormats(*d_->dispHead, headFormats_); });
    }
    return *d_->dispHead;
}

// The shared components, each on its folder's database.
Dataset& TDM::HeadM() { HM(); return d_->shared("HeadM", d_->HM, "headM"); }
Dataset& TDM::RegTB() { HM(); return d_->shared("RegTB", d_->HM, "Regist"); }
Dataset& TDM::MHead() { return d_->shared("MHead", d_->AAA, "head"); }
Dataset& TDM::BumonTB() { return d_->shared("BumonTB", d_->AAA, "BUMON"); }
Dataset& TDM::Regist2TB() { return d_->shared("Regist2TB", d_->AAA, "Regist2"); }
Dataset& TDM::den1TB() { return d_->shared("den1TB", d_->AAA, "denpyou1"); }
Dataset& TDM::MkamokuTB() { return d_->shared("MkamokuTB", d_->AAA, "Mkamoku"); }
Dataset& TDM::Mkamoku2TB() { return d_->shared("Mkamoku2TB", d_->AAA, "Mkamoku2"); }
Dataset& TDM::MhojokamokuTB() { return d_->shared("MhojokamokuTB", d_->AAA, "Mhojokamoku"); }
Dataset& TDM::kamoku3TB() { return d_->shared("kamoku3TB", d_->AAA, "kamoku3"); }
Dataset& TDM::head() { return d_->shared("head", d_->WWW, "head"); }
Dataset& TDM::Wden1TB() { return d_->shared("Wden1TB", d_->WWW, "denpyou1"); }
Dataset& TDM::WkamokuTB() { return d_->shared("WkamokuTB", d_->WWW, "kamoku"); }
Dataset& TDM::Wkamoku2TB() { return d_->shared("Wkamoku2TB", d_->WWW, "kamoku2"); }
Dataset& TDM::WhojokamokuTB() { return d_->shared("WhojokamokuTB", d_->WWW, "hojokamoku"); }
Dataset& TDM::Wkamoku3TB() { return d_->shared("Wkamoku3TB", d_->WWW, "kamoku3"); }
Dataset& TDM::WTable() { return d_->shared("WTable", d_->WWW, nullptr); }

void TDM::reki(int P)
{
    headFormats_ = rekiFormats(period().S, period().E, state_.WarekiFlg, P);
    if (d_->dispHead) applyHeadFormats(*d_->dispHead, headFormats_);
}

QString TDM::dispHeadText(const QString& field)
{
    // The period's dates come from the value, the other fields from the report header's row.
    const QDate* date = nullptr;
    const QString* pattern = nullptr;
    if (field == QStringLiteral("会計期首")) date = &period().K, pattern = &headFormats_.kaikeiKisyu;
    if (field == QStringLiteral("自期日")) date = &period().S, pattern = &headFormats_.jiKijitsu;
    if (field == QStringLiteral("至期日")) date = &period().E, pattern = &headFormats_.shiKijitsu;
    if (date) {
        if (!pattern->isEmpty()) return formatHeadDate(*date, *pattern);
        return date->isValid() ? date->toString(Qt::ISODate) : QString();
    }
    const auto rows = WWW().rows(
        QStringLiteral("SELECT %1 FROM head LIMIT 1").arg(Database::quoteIdent(field)));
    if (rows.isEmpty()) return {};
    const QVariant v = rows.first().value(0);
    return v.isNull() ? QString() : v.toString();
}

// ---- work copies --------------------------------------------------------------------------------

void TDM::WkamokuCopy()
{
    forgetLastRun();
    Database& a = AAA();
    Database& w = WWW();
    const int bumon = currentBumonId(state_);
    // 前残高 to 比 are what a calculation fills; the copy leaves them empty.
    const QStringList results{QStringLiteral("前残高"), QStringLiteral("借方"), QStringLiteral("貸方"),
                              QStringLiteral("残高"),   QStringLiteral("残高合計"),
                              QStringLiteral("差異"),   QStringLiteral("比")};
    Transaction tx(w);
    w.exec(QStringLiteral("DELETE FROM kamoku"));
    w.exec(QStringLiteral("DELETE FROM kamoku2"));
    w.exec(QStringLiteral("DELETE FROM hojokamoku"));
    copyRowsByPosition(a, QStringLiteral("SELECT * FROM Mkamoku WHERE B_ID=? ORDER BY code"),
                       Params{bumon}, w, QStringLiteral("kamoku"), 1, results);
    copyRowsByPosition(a, QStringLiteral("SELECT * FROM Mkamoku2 WHERE B_ID=? ORDER BY SNo"),
                       Params{bumon}, w, QStringLiteral("kamoku2"), 1, results);
    copyRowsByPosition(
        a, QStringLiteral("SELECT * FROM Mhojokamoku WHERE B_ID=? ORDER BY kamoku_CD, hojo_CD"),
        Params{bumon}, w, QStringLiteral("hojokamoku"), 1);
    tx.commit();
}

void TDM::WkhojoCopy()
{
    Database& a = AAA();
    Database& w = WWW();
    Transaction tx(w);
    Query q = a.query(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM Mhojokamoku "
                                     "WHERE B_ID=? ORDER BY kamoku_CD, hojo_CD"),
                      Params{currentBumonId(state_)});
    while (q.next())
        w.exec(QStringLiteral(
                   "UPDATE hojokamoku SET \"補助科目名\"=? WHERE kamoku_CD=? AND hojo_CD=?"),
               Params{q.value(2), q.value(0), q.value(1)});
    tx.commit();
}

void TDM::CopyWdataToMdata()
{
    Database& a = AAA();
    Database& w = WWW();
    const int bumon = state_.CurBumonNo;
    Transaction tx(a);
    copyBackByPosition(w, QStringLiteral("kamoku"), a, QStringLiteral("Mkamoku"), bumon,
                       {QStringLiteral("code")});
    copyBackByPosition(w, QStringLiteral("kamoku2"), a, QStringLiteral("Mkamoku2"), bumon,
                       {QStringLiteral("SNo")});
    copyBackByPosition(w, QStringLiteral("hojokamoku"), a, QStringLiteral("Mhojokamoku"), bumon,
                       {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")});
    tx.commit();
}

void TDM::WtukibetuCopy()
{
    Database& a = AAA();
    Database& w = WWW();
    const int bumon = currentBumonId(state_);
    const QStringList m1 = fieldNames(w, QStringLiteral("Mtukibetu"));
    const QStringList m2 = fieldNames(w, QStringLiteral("Mtukibetu2"));
    // The account key, 科目名 and FlgA to FlgL: the first fourteen fields after B_ID.
    const QStringList src1 = fieldNames(a, QStringLiteral("Mkamoku")).mid(1, 14);
    const QStringList src2 = fieldNames(a, QStringLiteral("Mkamoku2")).mid(1, 14);
    const int n1 = std::min<int>(14, int(m1.size()));
    const int n2 = std::min<int>(14, int(m2.size()));

    Transaction tx(w);
    w.exec(QStringLiteral("DELETE FROM Mtukibetu"));
    copyRowsByPosition(a,
                       QStringLiteral("SELECT %1 FROM Mkamoku WHERE B_ID=? ORDER BY code")
                           .arg(quotedNames(src1.mid(0, n1)).join(QLatin1Char(','))),
                       Params{bumon}, w, QStringLiteral("Mtukibetu"), 0);

    w.exec(QStringLiteral("DELETE FROM Mtukibetu2"));
    // Mtukibetu2 also takes the linked account code into its Code field.
    QStringList cols = m2.mid(0, n2);
    QStringList sel = quotedNames(src2.mid(0, n2));
    const bool hasCode = std::any_of(m2.begin(), m2.end(), [](const QString& n) {
        return n.compare(QStringLiteral("Code"), Qt::CaseInsensitive) == 0;
    });
    if (hasCode) {
        cols << QStringLiteral("Code");
        sel << QStringLiteral("code");
    }
    const QString insert = QStringLiteral("INSERT INTO Mtukibetu2 (%1) VALUES (%2)")
                               .arg(quotedNames(cols).join(QLatin1Char(',')),
                                    placeholders(int(cols.size())));
    Query q = a.query(QStringLiteral("SELECT %1 FROM Mkamoku2 WHERE B_ID=? ORDER BY SNo")
                          .arg(sel.join(QLatin1Char(','))),
                      Params{bumon});
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < cols.size(); ++i) values << q.value(i);
        w.exec(insert, Params(values));
    }
    tx.commit();
}

// ---- work journal -------------------------------------------------------------------------------

void TDM::warnUnapportioned(const WorkJournalResult& r)
{
    // The same lines come back for every department of a run (and for every later report until
    // the ratios or the vouchers change): the user is told once.
    if (!warnUnapportioned_ || r.unapportioned.empty() || r.unapportioned == lastWarned_) return;
    lastWarned_ = r.unapportioned;
    const pel::ui::Message m{unapportionedMessage(r.unapportioned), pel::ui::Message::Box::Warning};
    if (notices_)
        notices_(m);
    else
        kept_ << m;
}

pel::ui::Messages TDM::takeNotices()
{
    return std::exchange(kept_, {});
}

WorkJournalSource TDM::workJournalSource(bool pastYear)
{
    WorkJournalSource src;
    src.journal = pastYear ? &BBB() : &AAA();
    src.ratios = &AAA();
    src.work = &WWW();
    src.progress = progress_;
    src.readCheck = readCheck_;
    if (pastYear) src.workTable = QStringLiteral("denpyou1B");
    return src;
}

WorkJournalResult TDM::departmentJournal(bool pastYear)
{
    if (!pastYear) forgetLastRun();
    const bool replace = state_.InputBumon > 0 || state_.NewYearMode == 1;
    const bool accumulate = state_.InputBumon == 0;
    WorkJournalResult r =
        buildDepartmentJournal(workJournalSource(pastYear), state_.CurBumonNo, replace, accumulate);
    warnUnapportioned(r);
    return r;
}

WorkJournalResult TDM::totalJournal(bool pastYear, const std::vector<int>& members,
                                   const TotalJournalVisitor& visit)
{
    if (!pastYear) forgetLastRun();
    WorkJournalResult r;
    if (visit) {
        // No rows of an earlier build stay behind to be taken for this one's. An earlier total's
        // journal holds millions of rows: emptied in pieces, the progress told between them.
        pel::ProgressScope scope(progress_, QString(), 0);
        qint64 pieces = 0;
        WWW().emptyTable(QStringLiteral("denpyou1"), [&] { scope.step(++pieces); });
        r = forEachTotalJournalRow(workJournalSource(pastYear), members, visit);
    } else {
        r = buildTotalJournal(workJournalSource(pastYear), members);
    }
    // The member-by-member build leaves the last member current; so does this one.
    int last = -1;
    for (int m : members)
        if (m > last) last = m;
    if (last > 0) {
        state_.CurBumonNo = last;
        state_.CurBumonCode = QString::number(last);
    }
    warnUnapportioned(r);
    return r;
}

WorkJournalResult TDM::WdenpyoMake() { return departmentJournal(false); }
WorkJournalResult TDM::WdenpyoBMake() { return departmentJournal(true); }
WorkJournalResult TDM::WdenpyoMakeTotal(const std::vector<int>& members) { return totalJournal(false, members); }
WorkJournalResult TDM::WdenpyoBMakeTotal(const std::vector<int>& members) { return totalJournal(true, members); }
WorkJournalResult TDM::WdenpyoVisitTotal(const std::vector<int>& members, const TotalJournalVisitor& visit)
{
    return totalJournal(false, members, visit);
}

const QString TDM::kLastRunNote = QStringLiteral(".run");

void TDM::forgetLastRun()
{
    Database& w = WWW();
    if (w.isOpen() && !w.isReadOnly() && !w.layerNote(kLastRunNote).isEmpty()) w.setLayerNote(kLastRunNote, QString());
}

QString unapportionedMessage(const std::vector<UnapportionedLine>& lines)
{
    QString text = QStringLiteral(
                       "按分比が設定されていない科目の自動按分仕訳が%1件あります。\n"
                       "これらの仕訳は按分せずに全額で集計しています。按分比設定を確認してください。\n")
                       .arg(lines.size());
    const std::size_t shown = std::min<std::size_t>(lines.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& l = lines[i];
        text += QStringLiteral("\n伝票番号 %1-%2　%3　借方 %4　貸方 %5")
                    .arg(l.SNo)
                    .arg(l.Sub_No)
                    .arg(l.hizuke.isValid() ? l.hizuke.toString(QStringLiteral("yyyy/MM/dd"))
                                            : QString())
                    .arg(l.Lcode, l.Rcode);
    }
    if (lines.size() > shown) text += QStringLiteral("\nほか%1件").arg(lines.size() - shown);
    return text;
}

// ---- the installed data module --------------------------------------------------------------

TDM& DM()
{
    return g_dm.get("no data module installed");
}

bool hasDM()
{
    return g_dm.current != nullptr;
}

TDM* installDM(TDM* dm)
{
    return g_dm.install(dm);
}

ScopedDM::ScopedDM(const QString& programDir)
    : dm_(std::make_unique<TDM>(programDir)), previous_(installDM(dm_.get()))
{
}

ScopedDM::~ScopedDM()
{
    installDM(previous_);
}

}  // namespace pel::core
