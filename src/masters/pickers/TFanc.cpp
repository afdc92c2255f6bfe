/*
 * Builds an account's path text by walking the chart upward from its row, for kamoku (by code) and
 * kamoku2 (by SNo). Both lookups first check that the key exists, then run one descending query
 * and hand it to walk. walk reads the middle and small parts first, then continues on the same
 * query for the semi-major and major parts. joinParts trims each part with pathPartName and joins
 * them.
 */
#include "masters/pickers/TFanc.h"

#include "core/dm/DM.h"
#include "masters/chart/ChartReader.h"
#include "masters/chart/ChartRules.h"
#include "platform/db/Database.h"

namespace pel::masters {

namespace {

struct PathParts {
    QString major, semi, middle, small;
    // kamokumeiB uses this to decide whether to show the major part.
    int stopFlgB = 0;  // FlgB of the row where the middle walk stopped
};

// Walks the rows of q: the key's row first, then upwards.
PathParts walk(db::Query& q) {
    PathParts p;
    bool haveSmall = false;
    bool stopped = false;
    // Middle and small part.
    while (q.next()) {
        const chart::ChartRow row = chart::chartRowFrom(q);
        // Overwritten on every row read, so after the loop it holds the flag of the row where the
        // walk stopped.
        p.stopFlgB = row.flgB;
        if (row.flgE == 1 && !haveSmall) {
            p.small = row.name;
            haveSmall = true;
        }
        if ((row.isPosting() && row.flgE != 1) || row.level() == chart::LevelMiddleTotal) {
            p.middle = row.name;
            stopped = true;
            break;
        }
    }
    if (!stopped) return p;  // the top of the table ended both walks
    // Semi-major and major part, from the row where the first walk stopped.
    bool haveSemi = false;
    // Continues from the row after the stopping row, because both loops share the one descending
    // cursor.
    while (q.next()) {
        const chart::ChartRow row = chart::chartRowFrom(q);
        if (row.level() == chart::LevelSemiMajorTotal && !haveSemi) {
            p.semi = row.name;
            haveSemi = true;
        } else if (row.level() == chart::LevelMajorTotal) {
            p.major = row.name;
            break;
        } else if (row.level() > chart::LevelMajorTotal) {
            // A row above the major level ends the walk with no major part.
            break;
        }
    }
    q.close();
    return p;
}

QString joinParts(const PathParts& p, bool withMajor) {
    QString out;
    // Empty parts are left out along with their "/". With semi "S", middle "M" and no major or
    // small part the result is "S/M/".
    const QString parts[] = {withMajor ? p.major : QString(), p.semi, p.middle, p.small};
    for (const QString& part : parts) {
        const QString name = pathPartName(part);
        if (!name.isEmpty()) out += name + QLatin1Char('/');
    }
    return out;
}

// The first row of the walk must be the key's row itself.
bool startsAt(db::Database& db, const QString& sql, const QVariant& key) {
    // An invalid scalar means the SELECT found no row, so the key is not in kamoku2.
    return db.scalar(sql, {key}).isValid();
}

}  // namespace

QString pathPartName(const QString& name) {
    QString s = name;
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x3000));
    const int label = int(s.indexOf(QChar(0xFF0F)));  // "／"
    // Everything up to and including the first "／" is dropped: "X／Y Z" gives "YZ".
    if (label >= 0) s = s.mid(label + 1);
    return s;
}

db::Database& TFanc::database() const { return aaa_ ? *aaa_ : core::DM().AAA(); }

QString TFanc::kamokumeiB(const QString& key) const {
    db::Database& db = database();
    // An unknown code returns "" before the walk, which would otherwise start at the nearest lower
    // code.
    if (!chart::ChartReader::dataFolder(db).contains(key)) return {};
    db::Query q = db.query(QStringLiteral(
        "SELECT code, 科目名, FlgA, FlgB, FlgE FROM kamoku WHERE code <= ? ORDER BY code DESC"), {key});
    const PathParts p = walk(q);
    return joinParts(p, p.stopFlgB != chart::StatementBalanceSheet);
}

QString TFanc::kamokumei2B(const QString& key) const {
    bool ok = false;
    // The text is trimmed and read as a whole number: " 300 " finds SNo 300, and "3a" gives "".
    const qlonglong sno = key.trimmed().toLongLong(&ok);
    if (!ok) return {};
    db::Database& db = database();
    if (!startsAt(db, QStringLiteral("SELECT 1 FROM kamoku2 WHERE SNo = ?"), sno)) return {};
    db::Query q = db.query(QStringLiteral(
        "SELECT SNo, 科目名, FlgA, FlgB, FlgE FROM kamoku2 WHERE SNo <= ? ORDER BY SNo DESC"), {sno});
    return joinParts(walk(q), true);
}

TFanc& Fanc() {
    // Built on first use with no folder, so every call goes to the data module's current data
    // folder.
    static TFanc instance;
    return instance;
}

}  // namespace pel::masters
