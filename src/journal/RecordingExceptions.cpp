/*
 * Fills an empty syohizeiset with the fixed exception names, and looks a name up by SkisaiID.
 */
#include "journal/RecordingExceptions.h"

#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

namespace pel::journal {

bool seedRecordingExceptions(db::Database& aaa)
{
    db::Transaction tx(aaa);
    // The count is read inside the same transaction as the inserts.
    if (aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM syohizeiset")).toLongLong() > 0) return false;
    // IDs are the array index plus 1, so 1 … 9 in array order.
    for (int i = 0; i < int(kRecordingExceptions.size()); ++i)
        aaa.exec(QStringLiteral("INSERT INTO syohizeiset (SkisaiID, Skisaimei) VALUES (?, ?)"),
                 {i + 1, kRecordingExceptions[i]});
    tx.commit();
    return true;
}

QString recordingExceptionName(db::Database& aaa, int id)
{
    // 0 means no exception and is answered without a query.
    if (id == 0) return {};
    return text::TrimSpaces(
        aaa.scalar(QStringLiteral("SELECT Skisaimei FROM syohizeiset WHERE SkisaiID = ?"), {id}).toString());
}

}  // namespace pel::journal
