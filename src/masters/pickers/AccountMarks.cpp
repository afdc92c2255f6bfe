#include "masters/pickers/AccountMarks.h"

#include "core/deptsel/DepartmentReader.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Csv.h"

#include <QFileInfo>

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

MarksCsvResult readMarksCsv(db::Database& aaa, const QString& fileName) {
    MarksCsvResult r;
    if (!QFileInfo(fileName).isFile()) return r;
    r.fileFound = true;
    QList<QStringList> records;
    QString error;
    if (!text::readCsvFile(fileName, records, &error)) throw db::DbError(error);
    QStringList sets;
    for (int k = 0; k <= kLastMarkColumn; ++k)
        sets << db::Database::quoteIdent(markField(k)) + QStringLiteral(" = ?");
    const QString update = QStringLiteral("UPDATE kamoku SET %1 WHERE code = ?").arg(sets.join(QStringLiteral(", ")));
    db::Transaction t(aaa);
    for (int line = 1; line < records.size(); ++line) {  // line 0: the captions
        const QStringList& v = records[line];
        if (v.isEmpty() || (v.size() == 1 && v[0].isEmpty())) continue;
        db::Params params;
        for (int k = 0; k <= kLastMarkColumn; ++k) {
            const QString cell = k + 2 < v.size() ? text::removeCsvCommas(v[k + 2]).trimmed() : QString();
            if (cell.isEmpty()) {
                params.add(QVariant());
                continue;
            }
            bool ok = false;
            const int n = cell.toInt(&ok);
            if (!ok)
                throw db::DbError(QStringLiteral("%1 行目の %2 が数値ではありません。（%3）")
                                      .arg(line + 1).arg(markField(k), cell),
                                  db::DbError::Kind::Conversion);
            params.add(n);
        }
        params.add(v[0]);
        if (aaa.exec(update, params) > 0) ++r.updated;
        else ++r.skipped;
    }
    t.commit();
    return r;
}

}  // namespace pel::masters
