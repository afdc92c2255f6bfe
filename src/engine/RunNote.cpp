/*
 * Keeps the note of the last period run in the work folder as one compact JSON object. write
 * stores every field plus a SHA-256 digest of the others. read gives the note back only when it
 * parses, its digest matches, its journal, data and period fields have the expected types, data
 * and boot are non-empty, and, for a journal still to be built, its members equal the total's
 * members in the data folder. bootId and periodText make the values a caller compares with a
 * note's boot and period.
 */
#include "engine/RunNote.h"

#include "core/dm/DM.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace pel::engine {

QString bootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // trimmed drops the trailing newline, so two reads in one boot give equal ids.
    return QString::fromLatin1(f.readAll()).trimmed();
}

QString periodText(const pel::core::Period& p)
{
    const pel::core::PeriodChoices& c = p.choices;
    // Thirteen values in a fixed order, joined by '|'. Two periods give the same text only when
    // every one matches; the enum fields are written as their numbers.
    return QStringList{p.K.toString(Qt::ISODate), p.S.toString(Qt::ISODate), p.E.toString(Qt::ISODate),
                       QString::number(int(p.ran)), QString::number(int(p.form)), QString::number(p.bumonNo),
                       QString::number(p.inputBumon), QString::number(c.seiri), QString::number(c.mikessai),
                       QString::number(c.naitori), QString::number(c.comparison), QString::number(c.amounts),
                       QString::number(c.flg999)}
        .join(QLatin1Char('|'));
}

namespace {

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    // A value that is not an array gives an empty list, and an element that is not a string gives
    // an empty string.
    for (const QJsonValue& s : v.toArray()) out << s.toString();
    return out;
}

const QString kDigest = QStringLiteral("digest");

// The digest of a note's fields (every one but the digest itself). A note changed after it was
// written (by hand, by another program, by a damaged page that still parses) no longer matches.
QString digestOf(const QJsonObject& fields)
{
    // QJsonObject keeps its keys sorted, so the same fields give the same compact text, and the
    // same hex digest, whatever order they were inserted in.
    return QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(fields).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256)
            .toHex());
}

}  // namespace

std::optional<RunNote> RunNote::read(pel::core::TDM& dm)
{
    const QString text = dm.WWW().layerNote(pel::core::TDM::kLastRunNote);
    if (text.isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    QJsonObject o = doc.object();
    // take removes the digest, so the rest is hashed just as write hashed it. A missing digest
    // reads as empty and rejects the note.
    const QString digest = o.take(kDigest).toString();
    if (digest.isEmpty() || digest != digestOf(o)) return std::nullopt;
    const QJsonValue journal = o.value(QStringLiteral("journal"));
    if (!journal.isBool() || !o.value(QStringLiteral("data")).isString() ||
        !o.value(QStringLiteral("period")).isString())
        return std::nullopt;
    RunNote n;
    n.key = o.value(QStringLiteral("key")).toString();
    n.data = o.value(QStringLiteral("data")).toString();
    n.work = o.value(QStringLiteral("work")).toString();
    n.boot = o.value(QStringLiteral("boot")).toString();
    n.period = o.value(QStringLiteral("period")).toString();
    n.journalWritten = journal.toBool();
    for (const QJsonValue& m : o.value(QStringLiteral("members")).toArray()) n.members.push_back(m.toInt());
    n.invalidVouchers = strings(o.value(QStringLiteral("invalid")));
    n.badFigures = strings(o.value(QStringLiteral("bad")));
    if (n.data.isEmpty() || n.boot.isEmpty()) return std::nullopt;
    // A journal left to be built is built for these members: they must be the total's members
    // as the data folder has them, or the journal would stand for another total.
    if (!n.journalWritten) {
        pel::db::Database& aaa = dm.AAA();
        try {
            // A closed data folder, or a member list that cannot be read, rejects the note as
            // different members do. The lists must also match in order.
            if (!aaa.isOpen() || n.members != includedMembers(aaa)) return std::nullopt;
        } catch (const pel::db::DbError&) {
            return std::nullopt;
        }
    }
    return n;
}

void RunNote::write(pel::core::TDM& dm) const
{
    QJsonObject o;
    o.insert(QStringLiteral("key"), key);
    o.insert(QStringLiteral("data"), data);
    o.insert(QStringLiteral("work"), work);
    o.insert(QStringLiteral("boot"), boot);
    o.insert(QStringLiteral("period"), period);
    o.insert(QStringLiteral("journal"), journalWritten);
    QJsonArray m;
    for (int x : members) m.append(x);
    o.insert(QStringLiteral("members"), m);
    o.insert(QStringLiteral("invalid"), QJsonArray::fromStringList(invalidVouchers));
    o.insert(QStringLiteral("bad"), QJsonArray::fromStringList(badFigures));
    // Computed before the digest is inserted, so it covers exactly the fields read recomputes
    // over.
    o.insert(kDigest, digestOf(o));
    dm.WWW().setLayerNote(pel::core::TDM::kLastRunNote,
                          QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

}  // namespace pel::engine
