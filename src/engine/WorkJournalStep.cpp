#include "engine/WorkJournalStep.h"

#include "core/dm/DM.h"
#include "engine/RunNote.h"
#include "platform/db/Database.h"
#include "platform/text/Progress.h"

namespace pel::engine {

using pel::db::Database;
using pel::db::Transaction;
using Outcome = WorkJournalReady::Outcome;

namespace {

WorkJournalReady notCurrent() { return {Outcome::NotCurrent, kWorkJournalNotCurrentMessage}; }

// The build leaves its last member current, warns of unapportioned lines (the run did already),
// reports to the data module's progress and checks the data folder at every piece it reads: all
// as they were afterwards.
class BuildSettings {
public:
    BuildSettings(pel::core::TDM& dm, pel::Progress* progress, std::function<void()> readCheck)
        : dm_(dm), no_(dm.state().CurBumonNo), code_(dm.state().CurBumonCode), warn_(dm.apportionWarnings())
    {
        dm_.setApportionWarnings(false);
        dm_.setWorkProgress(progress);
        dm_.setJournalReadCheck(std::move(readCheck));
    }
    ~BuildSettings()
    {
        dm_.state().CurBumonNo = no_;
        dm_.state().CurBumonCode = code_;
        dm_.setApportionWarnings(warn_);
        dm_.setWorkProgress(nullptr);
        dm_.setJournalReadCheck({});
    }
    BuildSettings(const BuildSettings&) = delete;
    BuildSettings& operator=(const BuildSettings&) = delete;

private:
    pel::core::TDM& dm_;
    int no_;
    QString code_;
    bool warn_;
};

}  // namespace

WorkJournalReady readyWorkJournal(pel::core::TDM& dm, const pel::core::Period& period, pel::Progress* progress)
{
    if (!period.ran || !dm.isDataBound()) return notCurrent();
    std::optional<RunNote> note = RunNote::read(dm);
    if (!note || note->period != periodText(period) || note->boot != bootId()) return notCurrent();
    Database& aaa = dm.AAA();
    Database& www = dm.WWW();
    {
        Transaction read(aaa, Transaction::Mode::Deferred);
        const bool unchanged = aaa.stateMark() == note->data;
        read.commit();
        if (!unchanged) return notCurrent();
    }
    if (note->journalWritten) return {Outcome::Current, {}};
    // Nothing else wrote the work folder since the run: the same request may still take its tables.
    const bool workCurrent = note->work == www.changeMark();
    // The build reads the year in pieces, each starting from the same mark: the year the run saw,
    // not held in between (another clerk's save goes through, and ends the build).
    struct YearChanged {};
    const QString data = note->data;
    try {
        BuildSettings settings(dm, progress, [&aaa, data] {
            if (aaa.stateMark() != data) throw YearChanged{};
        });
        Transaction tx(www);
        dm.WdenpyoMakeTotal(note->members);
        // The note again (the build dropped it), now with the journal written and, when nothing
        // else had written the work folder, its new mark, so that the same request still finds
        // the tables current.
        note->journalWritten = true;
        note->members.clear();
        if (workCurrent) note->work = www.changeMark();
        note->write(dm);
        tx.commit();
    } catch (const pel::Cancelled&) {
        return {Outcome::Stopped, pel::cancelledMessage()};
    } catch (const YearChanged&) {
        return notCurrent();
    } catch (const pel::db::DbError& e) {
        // The transaction undid what was written; the next reader builds the journal again.
        if (pel::db::diskFull(e)) return {Outcome::DiskFull, kWorkJournalDiskFullMessage};
        throw;
    }
    ++workJournalBuilds;
    return {Outcome::Built, {}};
}

namespace {

// Runs `write` in one transaction of db, from reading db's mark to the commit, so that the mark
// found is the one the last run noted (in its field `noted`) only if nothing but `write` comes
// after it. When it was, the note is moved along to the mark `write` left: what `write` changed
// is nothing a run reads.
void writeKeepingNote(pel::core::TDM& dm, Database& db, QString RunNote::*noted, const std::function<void()>& write,
                      pel::Progress* progress = nullptr)
{
    std::optional<RunNote> note = RunNote::read(dm);
    QString after;
    bool current = false;
    {
        Transaction tx(db);
        const QString before = db.stateMark();
        current = note && !before.isEmpty() && (*note).*noted == before && note->boot == bootId();
        write();
        after = db.stateMark();
        if (progress) {
            // Millions of scratch rows take a while to reach the disk: the window is served meanwhile.
            pel::ProgressScope scope(progress, QString(), 0);
            qint64 waits = 0;
            tx.commit([&] { scope.step(++waits); });
        } else {
            tx.commit();
        }
    }
    if (!current || after == (*note).*noted) return;
    (*note).*noted = after;
    note->write(dm);
}

}  // namespace

void rebuildKeepingRun(pel::core::TDM& dm, const std::function<void()>& rebuild)
{
    Database& aaa = dm.AAA();
    if (!dm.isDataBound() || aaa.isReadOnly()) {
        rebuild();
        return;
    }
    writeKeepingNote(dm, aaa, &RunNote::data, rebuild);
}

void writeScratchKeepingRun(pel::core::TDM& dm, const std::function<void()>& write, pel::Progress* progress)
{
    writeKeepingNote(dm, dm.WWW(), &RunNote::work, write, progress);
}

}  // namespace pel::engine
