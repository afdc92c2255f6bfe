#pragma once
// The work folder's note of the last period run (TDM::kLastRunNote): what its work tables were
// made from, so that the next run of the same request can take them as they are (runPeriod) and
// the readers of the work journal can tell whether it stands for the statements beside it
// (readyWorkJournal). A note that is absent or cannot be read stands for nothing; so does one that
// was changed after it was written (it carries a digest of its fields) or that would have a total's
// journal built for other members than the total has in the data folder.
#include "core/dm/Period.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pel::core {
class TDM;
}

namespace pel::engine {

// This boot of the machine; empty when unknown. The work folder is never synced to disk, so after
// the machine went down its file may hold any mix of old and new pages: a note is only trusted
// within the boot that wrote it.
QString bootId();

// The period value as the note keeps it.
QString periodText(const pel::core::Period& p);

struct RunNote {
    QString key;       // the request and every setting the stages read (see runPeriod); empty: never reused
    QString data;      // the data folder's stateMark() the stages read (a read-only year's file state)
    QString work;      // the work folder's change mark the run (or the journal's build) left
    QString boot;      // bootId() of the run
    QString period;    // periodText of the run's period
    // The work journal: written by the run, or left empty for readyWorkJournal to build for the
    // total of these members.
    bool journalWritten = true;
    std::vector<int> members;
    QStringList invalidVouchers, badFigures;  // the run's findings

    // The note of the work folder of dm; nothing when there is none, it cannot be read, its digest
    // does not match its fields, or its members are not the data folder's total's.
    static std::optional<RunNote> read(pel::core::TDM& dm);
    void write(pel::core::TDM& dm) const;
};

}  // namespace pel::engine
