#include "masters/pickers/AccountMarks.h"

#include "core/deptsel/DepartmentReader.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Csv.h"

#include <QFileInfo>

#include <optional>

namespace pel::masters {

QString markField(int k) { return QStringLiteral("B%1").arg(k, 2, 10, QLatin1Char('0')); }

QStringList markCaptions(db::Database& aaa) {
    QStringList captions;
    captions << QStringLiteral("自動按分科目");
    for (int k = 1; k <= kLastMarkColumn; ++k) {
        const std::optional<core::Department> department = core::DepartmentReader(aaa).department(k);
        if (!department) {
            captions << QString::asprintf("%2d", k);
            continue;
        }
        QString s = department->name;
        s.remove(QLatin1Char(' '));
        s.remove(QChar(0x3000));
        captions << (s.isEmpty() ? QStringLiteral(" ") : s);
    }
    return captions;
}

QStringList markCsvFields() {
    QStringList f{QStringLiteral("code"), QStringLiteral("科目名")};
    for (int k = 0; k <= kLastMarkColumn; ++k) f << markField(k);
    return f;
}

namespace {

QVariant markValue(bool on) { return on ? QVariant(1) : QVariant(); }

}  // namespace

void setAllMarks(db::Database& aaa, bool on, int bumonCount) {
    const int last = qBound(0, bumonCount, kLastMarkColumn);
    QStringList sets;
    db::Params params;
    for (int k = 0; k <= last; ++k) {
        sets << db::Database::quoteIdent(markField(k)) + QStringLiteral(" = ?");
        params.add(markValue(on));
    }
    db::Transaction t(aaa);
    aaa.exec(QStringLiteral("UPDATE kamoku SET ") + sets.join(QStringLiteral(", ")), params);
    if (on)
        aaa.exec(QStringLiteral("UPDATE kamoku SET B00 = NULL WHERE COALESCE(FlgA, 0) = 0 "
                                "AND COALESCE(A00, 0) = 0 AND COALESCE(FlgG, 0) <> 1"));
    t.commit();
}

void setColumnMarks(db::Database& aaa, int k, bool on) {
    if (k < 0 || k > kLastMarkColumn) return;
    aaa.exec(QStringLiteral("UPDATE kamoku SET %1 = ?").arg(db::Database::quoteIdent(markField(k))),
             {markValue(on)});
}

void toggleMark(db::Dataset& kamoku, int k) {
    if (k < 0 || k > kLastMarkColumn || kamoku.isEmpty()) return;
    db::Field& f = kamoku.field(markField(k));
    const bool on = f.isNull() || f.asInteger() == 0;
    kamoku.edit();
    try {
        f.setValue(markValue(on));
        kamoku.post();
    } catch (...) {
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
    const QString cell = text::removeCsvCommas(text).trimmed();
    if (cell.isEmpty()) return QVariant();
    bool ok = false;
    const int n = cell.toInt(&ok);
    return ok ? std::optional<QVariant>(n) : std::nullopt;
}

// Line 1 is the captions when it holds text where data holds marks (every mark cell that holds
// anything), or, with no mark written, the field names themselves; otherwise it is an account's
// line and is read.
bool isCaptionLine(const text::CsvRecord& r) {
    int written = 0, numbers = 0;
    for (int k = 0; k <= kLastMarkColumn && k + 2 < r.values.size(); ++k) {
        if (r.values[k + 2].text.trimmed().isEmpty()) continue;
        ++written;
        if (markCell(r.values[k + 2].text)) ++numbers;
    }
    if (written > 0) return numbers == 0;
    return r.values.isEmpty() || r.values[0].text.trimmed().isEmpty() ||
           r.values[0].text.trimmed().compare(QStringLiteral("code"), Qt::CaseInsensitive) == 0;
}

}  // namespace

MarksCsvResult readMarksCsv(db::Database& aaa, const QString& fileName) {
    MarksCsvResult r;
    if (!QFileInfo(fileName).isFile()) return r;
    r.fileFound = true;
    QList<text::CsvRecord> records;
    QString error;
    if (!text::readCsvFileRecords(fileName, records, &error)) throw db::DbError(error);
    QStringList sets;
    for (int k = 0; k <= kLastMarkColumn; ++k)
        sets << db::Database::quoteIdent(markField(k)) + QStringLiteral(" = ?");
    const QString update = QStringLiteral("UPDATE kamoku SET %1 WHERE code = ?").arg(sets.join(QStringLiteral(", ")));
    db::Transaction t(aaa);
    const int first = !records.isEmpty() && isCaptionLine(records.first()) ? 1 : 0;
    for (int i = first; i < records.size(); ++i) {
        const QList<text::CsvValue>& v = records[i].values;
        if (v.isEmpty() || (v.size() == 1 && v[0].text.isEmpty())) continue;  // a blank line holds no account
        db::Params params;
        for (int k = 0; k <= kLastMarkColumn; ++k) {
            const QString cell = k + 2 < v.size() ? v[k + 2].text : QString();
            const std::optional<QVariant> mark = markCell(cell);
            if (!mark)
                throw db::DbError(QStringLiteral("%1 行目の %2 が数値ではありません。（%3）")
                                      .arg(records[i].line).arg(markField(k), text::removeCsvCommas(cell).trimmed()),
                                  db::DbError::Kind::Conversion);
            params.add(*mark);
        }
        params.add(v[0].text);
        if (aaa.exec(update, params) > 0) {
            ++r.updated;
        } else {
            ++r.skipped;
            r.skippedLines << records[i].line;
        }
    }
    t.commit();
    return r;
}

QString skippedMarksText(const MarksCsvResult& r) {
    if (r.skippedLines.isEmpty()) return {};
    QStringList named;
    for (int n : r.skippedLines) named << QStringLiteral("%1行目").arg(n);
    return QStringLiteral("科目表にないコードの行は読み込みませんでした：") + named.join(QStringLiteral("、"));
}

}  // namespace pel::masters
