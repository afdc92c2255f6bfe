/*
 * Reads and writes the per-account mark columns of the kamoku table, one column per department
 * plus the first for automatic apportionment. The bulk setters and the CSV import build their
 * UPDATE statements from markField, so column names stay the same everywhere. toggleMark works on
 * an open dataset row instead of the database. The CSV export and import share one field list
 * (markCsvFields), which is how import recognises a header line. readMarksCsv fills a
 * MarksCsvResult, and skippedMarksText turns it into the note shown to the user.
 */
#include "masters/pickers/AccountMarks.h"

#include "core/deptsel/DepartmentReader.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Csv.h"
#include "platform/text/CsvLayout.h"

#include <QHash>

#include <QFileInfo>

#include <optional>

namespace pel::masters {

// Zero-padded to two digits: k = 3 gives "B03" and k = 20 gives "B20".
QString markField(int k) { return QStringLiteral("B%1").arg(k, 2, 10, QLatin1Char('0')); }

// Index k of the result is the caption of column Bk, so the list always holds kLastMarkColumn + 1
// entries.
QStringList markCaptions(db::Database& aaa) {
    QStringList captions;
    captions << QStringLiteral("自動按分科目");
    for (int k = 1; k <= kLastMarkColumn; ++k) {
        // A new DepartmentReader is built for each column, so each caption reads the department as
        // it is stored at that moment.
        const std::optional<core::Department> department = core::DepartmentReader(aaa).department(k);
        if (!department) {
            // A column with no department shows its number right-aligned in two places, e.g. k = 7
            // gives " 7".
            captions << QString::asprintf("%2d", k);
            continue;
        }
        QString s = department->name;
        s.remove(QLatin1Char(' '));
        s.remove(QChar(0x3000));
        // A department whose name is only blanks becomes " ". The caption is never empty.
        captions << (s.isEmpty() ? QStringLiteral(" ") : s);
    }
    return captions;
}

QStringList markCsvFields() {
    QStringList f{QStringLiteral("code"), QStringLiteral("科目名")};
    // The loop starts at 0, so B00 is exported and imported along with the department columns.
    for (int k = 0; k <= kLastMarkColumn; ++k) f << markField(k);
    return f;
}

namespace {

// A mark is stored as 1 or NULL, never 0. Readers test for both NULL and 0 as off.
QVariant markValue(bool on) { return on ? QVariant(1) : QVariant(); }

}  // namespace

void setAllMarks(db::Database& aaa, bool on, int bumonCount) {
    // Clamped to 0…kLastMarkColumn. A bumonCount of 5 sets B00…B05, a negative one sets only B00,
    // and 30 stops at B20.
    const int last = qBound(0, bumonCount, kLastMarkColumn);
    QStringList sets;
    db::Params params;
    for (int k = 0; k <= last; ++k) {
        sets << db::Database::quoteIdent(markField(k)) + QStringLiteral(" = ?");
        params.add(markValue(on));
    }
    db::Transaction t(aaa);
    aaa.exec(QStringLiteral("UPDATE kamoku SET ") + sets.join(QStringLiteral(", ")), params);
    // Runs only when switching on, and after the bulk set, so these accounts end up without the
    // B00 mark whatever the first statement wrote.
    if (on)
        aaa.exec(QStringLiteral("UPDATE kamoku SET B00 = NULL WHERE COALESCE(FlgA, 0) = 0 "
                                "AND COALESCE(A00, 0) = 0 AND COALESCE(FlgG, 0) <> 1"));
    t.commit();
}

void setColumnMarks(db::Database& aaa, int k, bool on) {
    // An out-of-range column is ignored silently rather than building a statement on a field that
    // does not exist.
    if (k < 0 || k > kLastMarkColumn) return;
    aaa.exec(QStringLiteral("UPDATE kamoku SET %1 = ?").arg(db::Database::quoteIdent(markField(k))),
             {markValue(on)});
}

void toggleMark(db::Dataset& kamoku, int k) {
    if (k < 0 || k > kLastMarkColumn || kamoku.isEmpty()) return;
    db::Field& f = kamoku.field(markField(k));
    // NULL and 0 both count as off and become 1. Any other value becomes NULL.
    const bool on = f.isNull() || f.asInteger() == 0;
    kamoku.edit();
    try {
        f.setValue(markValue(on));
        kamoku.post();
    } catch (...) {
        // Leaves the dataset out of edit state before the error goes on, so the grid does not keep
        // a half-edited row.
        kamoku.cancel();
        throw;
    }
}

bool writeMarksCsv(db::Database& aaa, const QString& fileName, QString* error) {
    const QStringList fields = markCsvFields();
    QStringList quoted;
    for (const QString& f : fields) quoted << db::Database::quoteIdent(f);
    text::CsvWriter w;
    w.addLine(text::csvQuotedLine(fields));
    db::Query q = aaa.query(QStringLiteral("SELECT %1 FROM kamoku ORDER BY code").arg(quoted.join(QLatin1Char(','))));
    while (q.next()) {
        QList<text::CsvValue> values;
        // Code and name are written quoted. Marks are written unquoted as whole numbers, and a
        // NULL mark becomes an empty cell.
        values << text::CsvValue{q.toString(0), true} << text::CsvValue{q.toString(1), true};
        for (int i = 2; i < fields.size(); ++i)
            values << text::CsvValue{q.isNull(i) ? QString() : QString::number(q.toInt(i)), false};
        w.addValues(values);
    }
    return w.save(fileName, nullptr, error);
}

namespace {

// A mark cell: empty, or a whole number (commas removed).
std::optional<QVariant> markCell(const QString& text) {
    // Commas are removed before trimming, so "1,000" reads as 1000 and "  " as an empty mark
    // (NULL). "abc" gives nullopt, which the caller reports.
    const QString cell = text::removeCsvCommas(text).trimmed();
    if (cell.isEmpty()) return QVariant();
    bool ok = false;
    const int n = cell.toInt(&ok);
    return ok ? std::optional<QVariant>(n) : std::nullopt;
}

}  // namespace

MarksCsvResult readMarksCsv(db::Database& aaa, const QString& fileName) {
    MarksCsvResult r;
    // A path that is not a file is not an error: the result comes back with fileFound false and
    // nothing read.
    if (!QFileInfo(fileName).isFile()) return r;
    r.fileFound = true;
    QList<text::CsvRecord> records;
    QString error;
    if (!text::readCsvFileRecords(fileName, records, &error)) throw db::DbError(error);
    // The file's layout is what writeMarksCsv writes: line 1 the field names, then code, 科目名
    // and every mark. Line 1 is the header only when it holds those names; a line of another
    // count, a quote not closed or text after one refuses the file, naming its line.
    text::CsvLayout layout;
    layout.names = markCsvFields();
    QStringList sets;
    for (int k = 0; k <= kLastMarkColumn; ++k)
        sets << db::Database::quoteIdent(markField(k)) + QStringLiteral(" = ?");
    const QString update = QStringLiteral("UPDATE kamoku SET %1 WHERE code = ?").arg(sets.join(QStringLiteral(", ")));
    QHash<QString, int> seen;  // code -> its line
    db::Transaction t(aaa);
    // Only the first record can be a header. If it does not match the field names exactly, it is
    // imported as an account line.
    const int first = !records.isEmpty() && text::isCsvLayoutHeader(records.first(), layout) ? 1 : 0;
    for (int i = first; i < records.size(); ++i) {
        const text::CsvRecord& rec = records[i];
        // The layout check runs before the blank test, and it guarantees the field count that the
        // indexing v[0] and v[k + 2] below relies on.
        if (const text::CsvRecordFault f = text::csvRecordFault(rec, layout))
            throw db::DbError(text::csvRecordFaultText(f), db::DbError::Kind::Conversion);
        if (text::isBlankCsvRecord(rec)) {
            // Only the first blank line's number is kept. The rest are counted.
            if (r.blankLines++ == 0) r.firstBlankLine = rec.line;
            continue;
        }
        const QList<text::CsvValue>& v = rec.values;
        // The same account twice: which of its lines is meant cannot be told.
        if (const auto it = seen.constFind(v[0].text); it != seen.constEnd())
            throw db::DbError(QStringLiteral("%1 行目：コード「%2」は %3 行目にもあります。").arg(rec.line).arg(v[0].text).arg(*it),
                              db::DbError::Kind::DuplicateKey);
        // The map stores the line a code was first seen on, so the duplicate message can name both
        // lines.
        seen.insert(v[0].text, rec.line);
        db::Params params;
        for (int k = 0; k <= kLastMarkColumn; ++k) {
            // Marks start after code and 科目名, so column Bk is value k + 2.
            const QString cell = v[k + 2].text;
            const std::optional<QVariant> mark = markCell(cell);
            if (!mark)
                throw db::DbError(QStringLiteral("%1 行目の %2 が数値ではありません。（%3）")
                                      .arg(rec.line).arg(markField(k), text::removeCsvCommas(cell).trimmed()),
                                  db::DbError::Kind::Conversion);
            // The code is bound last because it is the WHERE parameter that follows the 21 SET
            // parameters.
            params.add(*mark);
        }
        params.add(v[0].text);
        // Zero rows changed means the chart has no account with this code. The line is counted as
        // skipped, not as an error.
        if (aaa.exec(update, params) > 0) {
            ++r.updated;
        } else {
            ++r.skipped;
            r.skippedLines << rec.line;
        }
    }
    t.commit();
    return r;
}

QString skippedMarksText(const MarksCsvResult& r) {
    QStringList said;
    if (!r.skippedLines.isEmpty()) {
        QStringList named;
        // Lines {3, 5} give "3行目、5行目". This part and the blank-line note are joined by a newline.
        for (int n : r.skippedLines) named << QStringLiteral("%1行目").arg(n);
        said << QStringLiteral("科目表にないコードの行は読み込みませんでした：") + named.join(QStringLiteral("、"));
    }
    if (r.blankLines > 0) said << text::skippedBlankLinesText(r.blankLines, r.firstBlankLine);
    return said.join(QLatin1Char('\n'));
}

}  // namespace pel::masters
