/*
 * Numbers the section ranges of the kamoku3 statement lines and keeps the fund-line ties
 * (kamoku2.FlgM) and their department copies in step with them. NumberLinkSections writes FlgK and
 * FlgL by heading ranges. linksAlreadyClosed checks the same numbering in memory, so
 * closeActivityLinks writes only when something would change. renumberActivityIds moves line IDs
 * and the ties that point at them together. fillActivityLinesFromTemplate copies the lines of an
 * installed template into an empty table.
 */
#include "masters/tools/ActivityLinks.h"

#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace pel::chart {

using db::Database;
using db::DbError;
using db::Transaction;

namespace {

// The top of the last heading's range, so every ID after the last heading falls inside it.
constexpr int kLastId = 99999;

// Gives every line from each heading of `level` to the line before the next one the heading's
// value in `column`; value(rank) with rank counting from 1.
template <typename Value>
void numberRanges(Database& aaa, int level, const char* column, Value value) {
    const QList<QVariantList> headings =
        aaa.rows(QStringLiteral("SELECT ID FROM kamoku3 WHERE FlgA = ? ORDER BY ID"), {level});
    const QString sql = QStringLiteral("UPDATE kamoku3 SET %1 = ? WHERE ID >= ? AND ID <= ?")
                            .arg(Database::quoteIdent(QString::fromLatin1(column)));
    db::Statement upd = aaa.prepare(sql);
    for (int i = 0; i < headings.size(); ++i) {
        const qint64 from = headings[i].first().toLongLong();
        // Heading i covers IDs from itself up to one less than the next heading. With headings at
        // 100 and 500, IDs 100…499 get rank 1 and 500…99999 rank 2.
        const qint64 to = i + 1 < headings.size() ? headings[i + 1].first().toLongLong() - 1 : kLastId;
        // For FlgL, ranks 1, 2, 3 give 1, 2, 1.
        upd.bindInt(1, value(i + 1));
        upd.bindInt(2, from);
        upd.bindInt(3, to);
        upd.exec();
    }
}

// Whether the closing would leave every line and tie as it is: the section numbers NumberLinkSections
// gives, and each department copy's tie equal to the chart's. A closing that would change nothing
// writes nothing, so that the year's change mark stays (the statements run before it still count).
bool linksAlreadyClosed(Database& aaa) {
    struct Line {
        qint64 id;
        int level, flgB;
        QVariant flgK, flgL;
    };
    std::vector<Line> lines;
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT ID, FlgA, FlgB, FlgK, FlgL FROM kamoku3 ORDER BY ID")))
        lines.push_back({r[0].toLongLong(), r[1].toInt(), r[2].toInt(), r[3], r[4]});
    // Starts from the stored values, so lines before the first heading compare equal to
    // themselves, just as numberRanges leaves them alone.
    std::vector<QVariant> K, L;
    for (const Line& l : lines) {
        K.push_back(l.flgK);
        L.push_back(l.flgL);
    }
    auto number = [&](int level, std::vector<QVariant>& column, auto value) {
        std::vector<qint64> headings;
        for (const Line& l : lines)
            if (l.level == level) headings.push_back(l.id);
        for (size_t h = 0; h < headings.size(); ++h) {
            const qint64 to = h + 1 < headings.size() ? headings[h + 1] - 1 : kLastId;
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].id >= headings[h] && lines[i].id <= to) column[i] = value(int(h) + 1);
        }
    };
    number(LevelSectionHeading, K, [](int rank) { return rank; });
    // Uses the same two rank rules that NumberLinkSections passes to numberRanges. A change to one
    // must be made in the other.
    number(LevelSubsectionHeading, L, [](int rank) { return rank % 2 == 1 ? 1 : 2; });
    for (size_t i = 0; i < lines.size(); ++i) {
        // Matches the final UPDATE of NumberLinkSections: a section heading with FlgB 2 gets FlgL
        // 1 after the ranges are numbered.
        if (lines[i].level == LevelSectionHeading && lines[i].flgB == 2) L[i] = 1;
        auto same = [](const QVariant& was, const QVariant& now) {
            // Null matches only null, so a NULL that the numbering would set to 1 counts as a
            // change.
            return was.isNull() == now.isNull() && (was.isNull() || was.toLongLong() == now.toLongLong());
        };
        if (!same(lines[i].flgK, K[i]) || !same(lines[i].flgL, L[i])) return false;
    }
    // With no department copies, only the numbering decides.
    if (!aaa.tableExists(QStringLiteral("Mkamoku2"))) return true;
    // IS NOT compares NULLs as equal. Copies whose fund line no longer exists are left out of the
    // check, as they are out of the update in closeActivityLinks.
    return aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku2 WHERE EXISTS (SELECT 1 FROM kamoku2 k WHERE "
                                     "k.SNo = Mkamoku2.SNo) AND FlgM IS NOT (SELECT k.FlgM FROM kamoku2 k WHERE "
                                     "k.SNo = Mkamoku2.SNo)"))
               .toLongLong() == 0;
}

}  // namespace

void NumberLinkSections(Database& aaa) {
    Transaction tx(aaa);
    numberRanges(aaa, LevelSectionHeading, "FlgK", [](int rank) { return rank; });
    numberRanges(aaa, LevelSubsectionHeading, "FlgL", [](int rank) { return rank % 2 == 1 ? 1 : 2; });
    // Runs after both range passes, so it overrides the FlgL the subsection ranges gave these
    // headings.
    aaa.exec(QStringLiteral("UPDATE kamoku3 SET FlgL = 1 WHERE FlgA = 10 AND FlgB = 2"));
    tx.commit();
}

void closeActivityLinks(Database& aaa) {
    Transaction tx(aaa);
    // The check runs inside the transaction, so no other write can happen between it and the
    // updates.
    if (linksAlreadyClosed(aaa)) {
        tx.commit();
        return;
    }
    NumberLinkSections(aaa);
    if (aaa.tableExists(QStringLiteral("Mkamoku2")))
        aaa.exec(QStringLiteral(
            "UPDATE Mkamoku2 SET FlgM = (SELECT k.FlgM FROM kamoku2 k WHERE k.SNo = Mkamoku2.SNo) "
            "WHERE EXISTS (SELECT 1 FROM kamoku2 k WHERE k.SNo = Mkamoku2.SNo)"));
    tx.commit();
}

void renumberActivityIds(Database& aaa) {
    const QList<QVariantList> ids = aaa.rows(QStringLiteral("SELECT ID FROM kamoku3 ORDER BY ID"));
    // IDs are read before the transaction starts. An empty table parks at 1 and moves nothing.
    const qint64 largestId = ids.isEmpty() ? 0 : ids.last().first().toLongLong();
    const qint64 largestTie = aaa.scalar(QStringLiteral("SELECT MAX(FlgM) FROM kamoku2")).toLongLong();
    // Parked above every line, every tie and every final number, so no two lines or ties meet.
    const qint64 park = std::max({largestId, largestTie, 10 * qint64(ids.size())}) + 1;
    Transaction tx(aaa);
    db::Statement line = aaa.prepare(QStringLiteral("UPDATE kamoku3 SET ID = ? WHERE ID = ?"));
    db::Statement ties = aaa.prepare(QStringLiteral("UPDATE kamoku2 SET FlgM = ? WHERE FlgM = ?"));
    auto move = [&](qint64 from, qint64 to) {
        // The ties move in the same step as their line, so each tie keeps pointing at its line
        // through both passes.
        for (db::Statement* st : {&ties, &line}) {
            st->bindInt(1, to);
            st->bindInt(2, from);
            st->exec();
        }
    };
    for (int i = 0; i < ids.size(); ++i) move(ids[i].first().toLongLong(), park + i);
    for (int i = 0; i < ids.size(); ++i) move(park + i, 10 * qint64(i + 1));
    tx.commit();
}

QString templateFetchFailedMessage() { return QStringLiteral("ダウンロードに失敗"); }

bool fillActivityLinesFromTemplate(Database& aaa, const QString& programFolder) {
    // A table that already has rows counts as success and is never overwritten.
    if (aaa.rowCount(QStringLiteral("kamoku3")) > 0) return true;
    const QString folder = QDir(programFolder).filePath(QStringLiteral("KM/Data1"));
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(Database::FileName)))) return false;
    try {
        Database tpl;
        db::OpenOptions ro;
        ro.readOnly = true;
        // The template is opened read-only and must already exist. A missing file was caught above
        // and returns false.
        ro.create = false;
        tpl.open(folder, ro);
        if (!tpl.tableExists(QStringLiteral("kamoku3"))) return false;
        const QList<QVariantList> rows = tpl.rows(QStringLiteral(
            "SELECT ID, 科目名, FlgA, FlgB, FlgC, FlgK, FlgL, FlgM FROM kamoku3 ORDER BY ID"));
        if (rows.isEmpty()) return false;
        Transaction tx(aaa);
        db::Statement ins = aaa.prepare(QStringLiteral(
            "INSERT INTO kamoku3 (ID, 科目名, FlgA, FlgB, FlgC, FlgK, FlgL, FlgM) VALUES (?,?,?,?,?,?,?,?)"));
        for (const QVariantList& r : rows) {
            ins.clearBindings();
            // The SELECT and INSERT list the same eight columns in the same order, so value i
            // binds to parameter i + 1.
            for (int i = 0; i < r.size(); ++i) ins.bind(i + 1, r[i]);
            ins.exec();
        }
        tx.commit();
    } catch (const DbError& e) {
        // A read-only refusal is passed on so the caller can show the database's own message. Any
        // other failure reads as "template unreadable" (false).
        if (e.kind() == DbError::Kind::ReadOnly) throw;
        return false;
    }
    return true;
}

}  // namespace pel::chart
