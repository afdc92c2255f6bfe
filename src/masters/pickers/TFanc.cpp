#include "masters/pickers/TFanc.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"

namespace pel::masters {

namespace {

struct PathParts {
    QString major, semi, middle, small;
    int stopFlgB = 0;  // FlgB of the row where the middle walk stopped
};

// Walks the rows of q: the key's row first, then upwards.
PathParts walk(db::Query& q) {
    PathParts p;
    bool haveSmall = false;
    bool stopped = false;
    // Middle and small part.
    while (q.next()) {
        const int FlgA = int(q.toInt(2));
        const int FlgE = int(q.toInt(4));
        p.stopFlgB = int(q.toInt(3));
        if (FlgE == 1 && !haveSmall) {
            p.small = q.toString(1);
            haveSmall = true;
        }
        if ((FlgA == 0 && FlgE != 1) || FlgA == 1) {
            p.middle = q.toString(1);
            stopped = true;
            break;
        }
    }
    if (!stopped) return p;  // the top of the table ended both walks
    // Semi-major and major part, from the row where the first walk stopped.
    bool haveSemi = false;
    while (q.next()) {
        const int FlgA = int(q.toInt(2));
        if (FlgA == 2 && !haveSemi) {
            p.semi = q.toString(1);
            haveSemi = true;
        } else if (FlgA == 3) {
            p.major = q.toString(1);
            break;
        } else if (FlgA > 3) {
            break;
        }
    }
    q.close();
    return p;
}

QString joinParts(const PathParts& p, bool withMajor) {
    QString out;
    const QString parts[] = {withMajor ? p.major : QString(), p.semi, p.middle, p.small};
    for (const QString& part : parts) {
        const QString name = pathPartName(part);
        if (!name.isEmpty()) out += name + QLatin1Char('/');
    }
    return out;
}

// The first row of the walk must be the key's row itself.
bool startsAt(db::Database& db, const QString& sql, const QVariant& key) {
    return db.scalar(sql, {key}).isValid();
}

}  // namespace

QString pathPartName(const QString& name) {
    QString s = name;
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x3000));
    const int label = int(s.indexOf(QChar(0xFF0F)));  // "／"
    if (label >= 0) s = s.mid(label + 1);
    return s;
}

db::Database& TFanc::database() const { return aaa_ ? *aaa_ : core::DM().AAA(); }

QString TFanc::kamokumeiB(const QString& key) const {
    db::Database& db = database();
    if (!startsAt(db, QStringLiteral("SELECT 1 FROM kamoku WHERE code = ?"), key)) return {};
    db::Query q = db.query(QStringLiteral(
        "SELECT code, 科目名, FlgA, FlgB, FlgE FROM kamoku WHERE code <= ? ORDER BY code DESC"), {key});
    const PathParts p = walk(q);
    return joinParts(p, p.stopFlgB != 1);
}

QString TFanc::kamokumei2B(const QString& key) const {
    bool ok = false;
    const qlonglong sno = key.trimmed().toLongLong(&ok);
    if (!ok) return {};
    db::Database& db = database();
    if (!startsAt(db, QStringLiteral("SELECT 1 FROM kamoku2 WHERE SNo = ?"), sno)) return {};
    db::Query q = db.query(QStringLiteral(
        "SELECT SNo, 科目名, FlgA, FlgB, FlgE FROM kamoku2 WHERE SNo <= ? ORDER BY SNo DESC"), {sno});
    return joinParts(walk(q), true);
}

TFanc& Fanc() {
    static TFanc instance;
    return instance;
}

}  // namespace pel::masters
