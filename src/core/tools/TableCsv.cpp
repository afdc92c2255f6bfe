#include "core/tools/TableCsv.h"

#include "platform/db/Currency.h"
#include "platform/text/Cp932.h"
#include "platform/text/FileProblem.h"
#include "platform/text/Progress.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pel::core {

using pel::db::Database;
using pel::db::DbError;
using pel::db::FieldDef;
using pel::db::FieldType;
using pel::db::Params;
using pel::text::CsvLossyLine;
using pel::text::CsvValue;

namespace {

bool isNumberKind(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Money:
    case FieldType::Float:
    case FieldType::AutoInc: return true;
    default: return false;
    }
}

// The plain text of a value in the field's C++ type, and whether it is written in quotes.
CsvValue csvValueOfTyped(const FieldDef& f, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {QString(), false};
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: return {QString::number(v.toLongLong()), false};
    case FieldType::Money: return {pel::db::moneyText(v.toDouble()), false};
    case FieldType::Float: return {QString::number(v.toDouble(), 'g', 15), false};
    case FieldType::Date: return {v.toDate().toString(QStringLiteral("yyyy/MM/dd")), true};
    case FieldType::Boolean:
        return {v.toBool() ? QStringLiteral("True") : QStringLiteral("False"), true};
    case FieldType::Blob: return {QString::fromUtf8(v.toByteArray()), true};
    case FieldType::VarChar:
    case FieldType::Char: return {v.toString(), true};
    }
    return {v.toString(), true};
}

// The same from the stored form.
CsvValue csvValueOf(const FieldDef& f, const QVariant& stored) {
    return csvValueOfTyped(f, Database::fromStorage(f, stored));
}

// A computed column of a query: numbers bare, the rest quoted.
CsvValue csvValueOfPlain(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {QString(), false};
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return {QString::number(v.toLongLong()), false};
    if (v.typeId() == QMetaType::Double) return {QString::number(v.toDouble(), 'g', 15), false};
    if (v.typeId() == QMetaType::QByteArray) return {QString::fromUtf8(v.toByteArray()), true};
    return {v.toString(), true};
}

constexpr int kShownChars = 30;  // characters of a value that a message shows

// A value as a message shows it: long values cut, so that a bad value of megabytes does not make
// a message of megabytes.
QString shown(const QString& value) {
    return value.size() > kShownChars ? value.left(kShownChars) + QStringLiteral("…") : value;
}

// The value of a CSV field as it is stored in field f; `line` names the line in the error.
QVariant storedValueOf(const FieldDef& f, const CsvValue& v, int line) {
    QString t = v.text;
    if (f.isText()) {
        if (t.isEmpty()) return v.quoted ? QVariant(QString()) : QVariant();
        // The engine keeps only what fits in a text field: a longer value would be stored cut,
        // which the file does not say.
        if (f.size > 0 && pel::text::cp932Length(t) > f.size)
            throw DbError(QStringLiteral("%1 行目の %2：「%3」は%4バイトを超えています。").arg(line).arg(f.name, shown(t)).arg(f.size),
                          DbError::Kind::Conversion);
    } else {
        if (isNumberKind(f.type)) t = pel::text::removeCsvCommas(t);
        if (t.trimmed().isEmpty()) return QVariant();
    }
    try {
        return Database::toStorage(f, t);
    } catch (const DbError& e) {
        QString m = e.message();
        if (t.size() > kShownChars) m.replace(t.trimmed(), shown(t.trimmed())).replace(t, shown(t));
        throw DbError(QStringLiteral("%1 行目の %2：%3").arg(line).arg(f.name, (m.size() > 200 ? m.left(200) + QStringLiteral("…") : m)),
                      DbError::Kind::Conversion);
    }
}

// "code=1000 B_ID=1": the key of a line as it was to be written.
QString keyText(const QStringList& key, const std::function<QVariant(const QString&)>& valueOf) {
    QStringList parts;
    for (const QString& k : key) {
        const QVariant v = valueOf(k);
        parts << k + QLatin1Char('=') + (v.isValid() && !v.isNull() ? shown(v.toString()) : QStringLiteral("（空）"));
    }
    return parts.join(QLatin1Char(' '));
}

// A write of a line that failed, said with the line and, for a key clash, the key.
DbError lineError(const DbError& e, int line, const QString& key) {
    if (e.kind() == DbError::Kind::DuplicateKey)
        return DbError(key.isEmpty() ? QStringLiteral("%1 行目：キーが重複しています。").arg(line)
                                     : QStringLiteral("%1 行目：キーが重複しています（%2）。").arg(line).arg(key),
                       DbError::Kind::DuplicateKey, e.sqliteCode());
    return DbError(QStringLiteral("%1 行目：%2").arg(line).arg(e.message().left(200)), e.kind(), e.sqliteCode());
}

// Characters of a line's values that CP932 cannot hold.
QString unencodableIn(const QList<CsvValue>& rec) {
    QString odd;
    for (const CsvValue& v : rec) odd += pel::text::cp932Unencodable(v.text);
    return pel::text::cp932Unencodable(odd);  // each character once
}

QString orderBy(const Database& db, const QString& table) {
    const QStringList key = db.tableDef(table).key;
    if (key.isEmpty()) return QStringLiteral(" ORDER BY rowid");
    QStringList q;
    for (const QString& k : key) q << Database::quoteIdent(k);
    return QStringLiteral(" ORDER BY ") + q.join(QLatin1Char(','));
}

// The target fields a key mode looks up: the first keyMode fields of the table's key, or of the
// table itself when the key is shorter.
QList<FieldDef> keyFields(const Database& db, const QString& table, const QList<FieldDef>& fields,
                          int keyMode) {
    QList<FieldDef> out;
    const QStringList key = db.tableDef(table).key;
    for (int j = 0; j < keyMode; ++j) {
        if (key.size() >= keyMode) {
            for (const FieldDef& f : fields)
                if (f.name.compare(key[j], Qt::CaseInsensitive) == 0) out << f;
        } else if (j < fields.size()) {
            out << fields[j];
        }
    }
    return out;
}

// Finds the row whose key fields equal the values; -1 when none.
qint64 findRow(Database& db, const QString& table, const QList<FieldDef>& keys,
               const QVariantList& values) {
    QStringList where;
    for (const FieldDef& k : keys) where << Database::quoteIdent(k.name) + QStringLiteral(" IS ?");
    QVariant r = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                               .arg(Database::quoteIdent(table), where.join(QStringLiteral(" AND "))),
                           Params(values));
    return r.isValid() && !r.isNull() ? r.toLongLong() : -1;
}

void updateRow(Database& db, const QString& table, qint64 rowid, const QStringList& cols,
               QVariantList values) {
    if (cols.isEmpty()) return;
    QStringList set;
    for (const QString& c : cols) set << Database::quoteIdent(c) + QStringLiteral("=?");
    values << rowid;
    db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                .arg(Database::quoteIdent(table), set.join(QLatin1Char(','))),
            Params(values));
}

void insertRow(Database& db, const QString& table, const QStringList& cols,
               const QVariantList& values) {
    if (cols.isEmpty()) {
        db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Database::quoteIdent(table)));
        return;
    }
    QStringList q, marks;
    for (const QString& c : cols) {
        q << Database::quoteIdent(c);
        marks << QStringLiteral("?");
    }
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                .arg(Database::quoteIdent(table), q.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            Params(values));
}

QString headerLine(const QStringList& names, const QStringList& labels) {
    QStringList shown;
    for (qsizetype i = 0; i < names.size(); ++i)
        shown << (i < labels.size() && !labels[i].isEmpty() ? labels[i] : names[i]);
    return pel::text::csvQuotedLine(shown);
}

CsvWriteResult save(const pel::text::CsvWriter& w, const QString& fileName) {
    CsvWriteResult r;
    r.rows = w.lineCount() - 1;
    if (!w.save(fileName, &r.lossy, &r.error)) {
        r.messages.append({QStringLiteral("ファイルに書き込めません。\n") + fileName + QLatin1Char('\n') + r.error,
                           ui::Message::Box::Error});
        r.lossy.clear();
        return r;
    }
    r.written = true;
    if (!r.lossy.isEmpty()) r.messages.append({cp932ReportText(r.lossy, true), ui::Message::Box::Warning});
    return r;
}

// The fields of a query's row written straight from the stored values into CP932, where a value
// is plain: a whole number or an amount, an ISO date, a text CP932 holds. What the way through
// csvValueOf and csvLine writes, byte for byte; a row with anything else (a character CP932
// cannot hold, a value stored in another form than its column's) is left to that way, which
// also names what was lost. Texts met again (names, codes, dates) are converted once.
class PlainRow {
public:
    PlainRow(const QList<FieldDef>& kinds, const QList<bool>& declared) : kinds_(kinds), declared_(declared) {}

    // The row as one CP932 line into out; false when it is to be made the generic way.
    bool encode(const pel::db::Query& q, QByteArray& out) {
        out.clear();
        for (int i = 0; i < kinds_.size(); ++i) {
            if (i > 0) out.append(',');
            if (!field(q, i, out)) return false;
        }
        return true;
    }

private:
    bool field(const pel::db::Query& q, int i, QByteArray& out) {
        using Stored = pel::db::Query::Stored;
        const Stored st = q.stored(i);
        if (st == Stored::Null) return true;
        if (!declared_[i]) {
            switch (st) {
            case Stored::Integer: out.append(QByteArray::number(q.toInt(i))); return true;
            case Stored::Text: return quoted(q.utf8(i), out);
            default: return false;
            }
        }
        switch (kinds_[i].type) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc:
            if (st != Stored::Integer && st != Stored::Real) return false;
            out.append(QByteArray::number(q.toInt(i)));
            return true;
        case FieldType::Money:
            if (st != Stored::Integer && st != Stored::Real) return false;
            out.append(pel::db::moneyText(q.toDouble(i)).toLatin1());
            return true;
        case FieldType::Date: {
            // "YYYY-MM-DD" of a real day, written "YYYY/MM/DD".
            const std::string_view d = q.utf8(i);
            if (st != Stored::Text || d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
            int v[3] = {0, 0, 0};
            const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
            for (int k = 0; k < 3; ++k)
                for (int c = from[k]; c < from[k] + len[k]; ++c) {
                    if (d[size_t(c)] < '0' || d[size_t(c)] > '9') return false;
                    v[k] = v[k] * 10 + (d[size_t(c)] - '0');
                }
            if (!QDate(v[0], v[1], v[2]).isValid()) return false;
            out.append('"').append(d.data(), 4).append('/').append(d.data() + 5, 2).append('/').append(d.data() + 8, 2);
            out.append('"');
            return true;
        }
        case FieldType::VarChar:
        case FieldType::Char:
            if (st != Stored::Text) return false;
            return quoted(q.utf8(i), out);
        default: return false;
        }
    }
    // A text in quotes, its quotes doubled (a CP932 trail byte is never a quote).
    bool quoted(std::string_view utf8, QByteArray& out) {
        out.append('"');
        bool ascii = true;
        for (const char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        if (ascii) {
            for (const char c : utf8) {
                if (c == '"') out.append('"');
                out.append(c);
            }
        } else {
            key_.assign(utf8);
            auto it = texts_.find(key_);
            if (it == texts_.end()) {
                bool lossy = false;
                QByteArray b = pel::text::toCp932(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), &lossy);
                if (lossy) return false;
                b.replace('"', "\"\"");
                // A bounded store: descriptions rarely repeat, names and codes do.
                if (texts_.size() >= kTextsKept) texts_.clear();
                it = texts_.emplace(key_, std::move(b)).first;
            }
            out.append(it->second);
        }
        out.append('"');
        return true;
    }

    static constexpr std::size_t kTextsKept = 20000;
    const QList<FieldDef>& kinds_;
    const QList<bool>& declared_;
    std::string key_;
    std::unordered_map<std::string, QByteArray> texts_;
};

// Nothing is written over an existing file unless the screen has asked.
bool refusedOverwrite(const QString& fileName, bool overwrite, CsvWriteResult& r) {
    r.exists = !overwrite && QFileInfo::exists(fileName);
    return r.exists;
}

}  // namespace

namespace {

// What a character CP932 cannot hold became in the file: "?", or the character the best fit it
// was written as reads back as (− as －, 〜 as ～).
QString writtenAs(const QString& ch) {
    return pel::text::fromCp932(pel::text::toCp932(ch));
}

// The characters of a lossy line one by one ("−→－、☃→?").
QString writtenText(const QString& characters) {
    QStringList out;
    for (qsizetype i = 0; i < characters.size();) {
        const qsizetype n = characters[i].isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        const QString ch = characters.mid(i, n);
        out << ch + QStringLiteral("→") + writtenAs(ch);
        i += n;
    }
    return out.join(QStringLiteral("、"));
}

}  // namespace

QString cp932ReportText(const QList<CsvLossyLine>& lines, bool writing) {
    if (lines.isEmpty()) return {};
    // Written: say what each character really became. Most become "?", a few take a neighbour
    // CP932 has (− is written as －, 〜 as ～), which the file then holds instead.
    bool allQuestionMarks = true;
    for (const CsvLossyLine& l : lines)
        for (qsizetype i = 0; i < l.characters.size(); ++i)
            if (!l.characters[i].isLowSurrogate() &&
                writtenAs(l.characters.mid(i, l.characters[i].isHighSurrogate() ? 2 : 1)) != QStringLiteral("?"))
                allQuestionMarks = false;
    const bool byCharacter = writing && !allQuestionMarks;
    QString t = !writing ? QStringLiteral("次の行にはシフトJISで表せない文字があります。そのまま"
                                          "取り込みましたが、印刷やCSV出力では正しく表せません。")
                : allQuestionMarks ? QStringLiteral("次の行にはシフトJISで表せない文字があるため、その文字を"
                                                    "「?」にして書き出しました。")
                                   : QStringLiteral("次の行にはシフトJISで表せない文字があるため、その文字を"
                                                    "「→」の右の文字にして書き出しました。");
    const int shown = qMin<int>(20, static_cast<int>(lines.size()));
    for (int i = 0; i < shown; ++i)
        t += QStringLiteral("\n　%1 行目：%2")
                 .arg(lines[i].line)
                 .arg(byCharacter ? writtenText(lines[i].characters) : lines[i].characters);
    if (lines.size() > shown) t += QStringLiteral("\n　ほか %1 行").arg(lines.size() - shown);
    return t;
}

CsvWriteResult TableToCsv(Database& db, const QString& table, const QString& fileName,
                          const QStringList& labels, bool overwrite) {
    if (CsvWriteResult r; refusedOverwrite(fileName, overwrite, r)) return r;
    const QList<FieldDef> fields = db.fields(table);
    QStringList names;
    for (const FieldDef& f : fields) names << f.name;
    pel::text::CsvWriter w;
    w.addLine(headerLine(names, labels));
    pel::db::Query q = db.query(QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdent(table)) +
                                orderBy(db, table));
    while (q.next()) {
        QList<CsvValue> values;
        for (int i = 0; i < fields.size(); ++i) values << csvValueOf(fields[i], q.value(i));
        w.addValues(values);
    }
    return save(w, fileName);
}

CsvWriteResult QueryToCsv(Database& db, const QString& sql, const Params& params,
                          const QString& fileName, const QStringList& labels) {
    return QueryToCsvFile(db, sql, params, fileName, labels);
}

CsvWriteResult QueryToCsvFile(Database& db, const QString& sql, const Params& params, const QString& fileName,
                              const QStringList& labels, const CsvFileOptions& options) {
    if (CsvWriteResult r; refusedOverwrite(fileName, options.overwrite, r)) return r;
    pel::db::Query q = db.query(sql, params);
    QStringList names;
    QList<FieldDef> kinds;
    QList<bool> declared;
    for (int i = 0; i < q.columnCount(); ++i) {
        names << q.columnName(i);
        const QString d = q.declaredType(i);
        bool ok = false;
        kinds << pel::db::fieldFromDeclared(names.last(), d, &ok);
        declared << (!d.isEmpty() && ok);
    }
    CsvWriteResult r;
    pel::ProgressScope progress(options.progress, options.what, options.rows);
    pel::text::CsvFileWriter w(fileName);
    w.addLine(headerLine(names, labels));
    QList<CsvValue> values;
    PlainRow plain(kinds, declared);
    QByteArray line;
    for (qint64 n = 0; q.next(); ++n) {
        // Told every few rows: a step is cheap, but millions of them are not.
        if (n % 1024 == 0 && !progress.step(n)) {
            r.stopped = true;
            return r;
        }
        if (plain.encode(q, line)) {
            if (!w.addEncodedLine(line)) break;
            continue;
        }
        values.clear();
        for (int i = 0; i < names.size(); ++i)
            values << (declared[i] ? csvValueOf(kinds[i], q.value(i)) : csvValueOfPlain(q.value(i)));
        if (!w.addValues(values)) break;
    }
    r.rows = w.lineCount() - 1;
    if (!w.commit([&] { progress.step(r.rows); })) {
        r.error = w.error();
        r.messages.append({QStringLiteral("ファイルに書き込めません。\n") + fileName + QLatin1Char('\n') + r.error,
                           ui::Message::Box::Error});
        return r;
    }
    r.written = true;
    r.lossy = w.lossy();
    if (!r.lossy.isEmpty()) r.messages.append({cp932ReportText(r.lossy, true), ui::Message::Box::Warning});
    return r;
}

// A file's first line is its header only when it holds the layout's own labels (the fields'
// names, or the labels an export writes); any other first line is data and passes the same
// conversion as line 2, so that a file without its header loses no row and a line of data is
// never dropped for a header.
bool isCsvHeaderLine(const pel::text::CsvRecord& r, const QList<FieldDef>& fields, const QStringList& labels) {
    return pel::text::isCsvLayoutHeader(r, csvLayoutOf(fields, labels));
}

pel::text::CsvLayout csvLayoutOf(const QList<FieldDef>& fields, const QStringList& labels, const CsvReadOptions& options) {
    pel::text::CsvLayout layout;
    for (const FieldDef& f : fields) layout.names << f.name;
    layout.labels = labels;
    layout.optionalTrailing = qBound(0, options.optionalTrailing, int(fields.size()) - 1);
    layout.extraColumnsIgnored = options.extraColumnsIgnored;
    return layout;
}

namespace {

// Reads the file's text and walks it once: the header (when line 1 is one), the data lines
// (r.lines), the blank lines (skipped, counted), every record checked against the layout; false
// when there is nothing to import: no such file (r.fileFound false), or no data line, which is
// said to the user and leaves the table as it is (r.noData). An error naming the line when a
// record is not what it looks like, the file cannot be read or holds bytes that are no text;
// nothing is imported then. The records themselves are not kept: the import walks the text
// again, so that a file of a whole journal takes about twice its size rather than some twenty
// times.
bool readCsvText(const QString& fileName, CsvReadResult& r, QString& text, const pel::text::CsvLayout& layout) {
    if (!QFileInfo::exists(fileName)) return false;
    r.fileFound = true;
    QString error;
    bool read = false;
    try {
        if (pel::text::readCsvFileText(fileName, text, &error)) {
            pel::text::CsvTokenizer records(text);
            pel::text::CsvRecord rec;
            bool first = true;
            while (records.next(rec)) {
                if (std::exchange(first, false) && (r.header = pel::text::isCsvLayoutHeader(rec, layout))) continue;
                if (const pel::text::CsvRecordFault f = pel::text::csvRecordFault(rec, layout))
                    throw DbError(pel::text::csvRecordFaultText(f), DbError::Kind::Conversion);
                if (pel::text::isBlankCsvRecord(rec)) {
                    if (r.blankLines++ == 0) r.firstBlankLine = rec.line;
                    continue;
                }
                ++r.lines;
            }
            read = true;
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        error = pel::text::csvFileFailureText(pel::text::CsvFileFailure::NoMemory);
    }
    if (!read)
        throw DbError(QStringLiteral("ファイルを読めません。\n%1\n%2").arg(fileName, pel::text::unreadableFileReason(fileName, error)),
                      DbError::Kind::Conversion);
    if (r.lines == 0) {
        r.noData = true;
        r.messages.append({noDataMessage()});
        return false;
    }
    return true;
}

// Calls f for each data line of a text readCsvText accepted (the header and blank lines left out).
void forEachDataLine(const QString& text, bool header, const std::function<void(const pel::text::CsvRecord&)>& f) {
    pel::text::CsvTokenizer records(text);
    pel::text::CsvRecord rec;
    bool first = true;
    while (records.next(rec)) {
        if ((std::exchange(first, false) && header) || pel::text::isBlankCsvRecord(rec)) continue;
        f(rec);
    }
}

// The closing words of a read: the blank lines skipped.
void tellBlankLines(CsvReadResult& r) {
    if (r.blankLines > 0) r.messages.append({pel::text::skippedBlankLinesText(r.blankLines, r.firstBlankLine)});
}

}  // namespace

CsvReadResult CsvToTable(const QString& fileName, Database& db, const QString& table, int keyMode,
                         const CsvReadOptions& options) {
    CsvReadResult r;
    const QList<FieldDef> fields = db.fields(table);
    QString text;
    if (!readCsvText(fileName, r, text, csvLayoutOf(fields, options.labels, options))) return r;

    const QStringList tableKey = db.tableDef(table).key;
    if (fields.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    const int start = fields[0].type == FieldType::AutoInc ? 1 : 0;
    keyMode = qBound(0, keyMode, 3);
    const QList<FieldDef> keys = keyFields(db, table, fields, keyMode);

    pel::db::Transaction tx(db);
    if (keyMode == 0) db.emptyTable(table);
    const int total = r.lines;
    r.lines = 0;
    forEachDataLine(text, r.header, [&](const pel::text::CsvRecord& record) {
        const QList<CsvValue>& rec = record.values;
        const int line = record.line;
        if (options.progress) options.progress(r.lines, total);
        ++r.lines;
        if (options.keepLines) r.dataLines << line;
        const QString odd = unencodableIn(rec);
        QStringList cols;
        QVariantList values;
        for (int i = start; i < qMin<qsizetype>(rec.size(), fields.size()); ++i) {
            cols << fields[i].name;
            values << storedValueOf(fields[i], rec[i], line);
        }
        qint64 row = -1;
        if (keyMode > 0) {
            QVariantList keyValues;
            for (int j = 0; j < keys.size(); ++j)
                keyValues << (j < rec.size() ? storedValueOf(keys[j], rec[j], line) : QVariant());
            row = findRow(db, table, keys, keyValues);
        }
        try {
            if (row >= 0) {
                updateRow(db, table, row, cols, values);
                ++r.updated;
            } else if (keyMode == 0 || options.appendNotFound) {
                insertRow(db, table, cols, values);
                ++r.appended;
            } else {
                ++r.skipped;
                return;
            }
        } catch (const DbError& e) {
            throw lineError(e, line, keyText(tableKey, [&](const QString& k) {
                for (qsizetype i = 0; i < cols.size(); ++i)
                    if (cols[i].compare(k, Qt::CaseInsensitive) == 0) return values[i];
                return QVariant();
            }));
        }
        if (!odd.isEmpty()) r.unencodable.append({line, odd});
    });
    tx.commit();
    if (options.progress) options.progress(total, total);
    tellBlankLines(r);
    if (options.warn && !r.unencodable.isEmpty())
        r.messages.append({cp932ReportText(r.unencodable, false), ui::Message::Box::Warning});
    return r;
}

int CopyTableData(Database& source, const QString& sourceTable, Database& target,
                  const QString& targetTable, int keyMode) {
    if (!target.tableExists(targetTable)) target.createTableLike(targetTable, source, sourceTable);
    const QList<FieldDef> sFields = source.fields(sourceTable);
    const QList<FieldDef> tFields = target.fields(targetTable);
    const int n = static_cast<int>(qMin(sFields.size(), tFields.size()));
    QStringList cols;
    for (int i = 0; i < n; ++i) cols << tFields[i].name;
    keyMode = qBound(0, keyMode, 3);
    const QList<FieldDef> keys = keyFields(target, targetTable, tFields, keyMode);

    // Read the source whole first: source and target may be one database.
    QList<QVariantList> rows;
    {
        pel::db::Query q = source.query(
            QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdent(sourceTable)) +
            orderBy(source, sourceTable));
        while (q.next()) {
            QVariantList v;
            for (int i = 0; i < n; ++i)
                v << Database::toStorage(tFields[i], Database::fromStorage(sFields[i], q.value(i)));
            rows << v;
        }
    }
    pel::db::Transaction tx(target);
    QList<qint64> targetRows;
    if (keyMode == 0) {
        pel::db::Query q = target.query(
            QStringLiteral("SELECT rowid FROM %1").arg(Database::quoteIdent(targetTable)) +
            orderBy(target, targetTable));
        while (q.next()) targetRows << q.toInt(0);
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        qint64 row = -1;
        if (keyMode == 0) {
            if (r < targetRows.size()) row = targetRows[r];
        } else {
            QVariantList keyValues;
            for (int j = 0; j < keys.size(); ++j)
                keyValues << (j < n ? Database::toStorage(keys[j], Database::fromStorage(tFields[j], rows[r][j]))
                                    : QVariant());
            row = findRow(target, targetTable, keys, keyValues);
        }
        if (row >= 0)
            updateRow(target, targetTable, row, cols, rows[r]);
        else
            insertRow(target, targetTable, cols, rows[r]);
    }
    tx.commit();
    return static_cast<int>(rows.size());
}


namespace {

// Opens a dataset for a routine and puts it back as it was: closed again, or on its row.
class DatasetUse {
public:
    explicit DatasetUse(pel::db::Dataset& ds) : ds_(ds), wasActive_(ds.isActive()) {
        if (!wasActive_) ds_.open();
        bookmark_ = ds_.bookmark();
        ds_.disableControls();
    }
    ~DatasetUse() {
        try {
            if (ds_.state() == pel::db::Dataset::State::Edit ||
                ds_.state() == pel::db::Dataset::State::Insert)
                ds_.cancel();
            ds_.enableControls();
            if (!wasActive_)
                ds_.close();
            else if (bookmark_ >= 0 && ds_.bookmarkValid(bookmark_))
                ds_.gotoBookmark(bookmark_);
        } catch (...) {
        }
    }
    DatasetUse(const DatasetUse&) = delete;
    DatasetUse& operator=(const DatasetUse&) = delete;

private:
    pel::db::Dataset& ds_;
    bool wasActive_;
    pel::db::Dataset::Bookmark bookmark_ = -1;
};

CsvWriteResult datasetToCsv(pel::db::Dataset& ds, const QString& fileName) {
    pel::text::CsvWriter w;
    {
        DatasetUse use(ds);
        QStringList labels;
        for (int i = 0; i < ds.fieldCount(); ++i) labels << ds.field(i).displayLabel();
        w.addLine(pel::text::csvQuotedLine(labels));
        ds.first();
        while (!ds.isEmpty() && !ds.eof()) {
            QList<CsvValue> values;
            for (int i = 0; i < ds.fieldCount(); ++i)
                values << csvValueOfTyped(ds.field(i).def(), ds.field(i).value());
            w.addValues(values);
            ds.next();
        }
    }
    return save(w, fileName);
}

// The stored fields of a table dataset in order (calculated fields take no values).
QList<pel::db::Field*> storedFields(pel::db::Dataset& ds) {
    QList<pel::db::Field*> out;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (!ds.field(i).isCalculated()) out << &ds.field(i);
    return out;
}

// Positions ds on the row whose leading key fields hold values: in the current order when it has
// enough fields, otherwise on the first fields of the table.
bool seekKey(pel::db::Dataset& ds, const QList<pel::db::Field*>& fields, const QVariantList& values) {
    const QStringList order = ds.indexFields();
    if (order.size() >= values.size()) return ds.findKey(values);
    QStringList names;
    for (int j = 0; j < values.size() && j < fields.size(); ++j) names << fields[j]->name();
    return ds.locate(names.join(QLatin1Char(';')), values);
}

FieldDef keyFieldDef(pel::db::Dataset& ds, const QList<pel::db::Field*>& fields, int j) {
    const QStringList order = ds.indexFields();
    if (j < order.size())
        if (pel::db::Field* f = ds.findField(order[j])) return f->def();
    return j < fields.size() ? fields[j]->def() : FieldDef();
}

}  // namespace

CsvWriteResult TableToCsv(pel::db::Dataset& table, const QString& fileName, bool overwrite) {
    if (CsvWriteResult r; refusedOverwrite(fileName, overwrite, r)) return r;
    return datasetToCsv(table, fileName);
}

CsvWriteResult QueryToCsv(pel::db::Dataset& query, const QString& fileName) {
    return datasetToCsv(query, fileName);
}

CsvReadResult CsvToTable(const QString& fileName, pel::db::Dataset& table, int keyMode,
                         const CsvReadOptions& options) {
    CsvReadResult r;
    QString text;
    pel::text::CsvLayout layout;
    {
        DatasetUse use(table);
        QList<FieldDef> defs;
        QStringList labels;
        for (pel::db::Field* f : storedFields(table)) {
            defs << f->def();
            labels << f->displayLabel();
        }
        layout = csvLayoutOf(defs, labels, options);
    }
    if (!readCsvText(fileName, r, text, layout)) return r;
    Database& db = *table.database();
    keyMode = qBound(0, keyMode, 3);
    {
        DatasetUse use(table);
        const QList<pel::db::Field*> fields = storedFields(table);
        if (fields.isEmpty()) return r;
        const int start = fields[0]->type() == FieldType::AutoInc ? 1 : 0;
        const bool mayAppend = keyMode == 0 || (options.appendNotFound && !table.filtered());
        pel::db::Transaction tx(db);
        try {
            if (keyMode == 0) {
                db.emptyTable(table.tableName());
                table.refresh();
            }
            const int total = r.lines;
            r.lines = 0;
            const QStringList tableKey = db.tableDef(table.tableName()).key;
            forEachDataLine(text, r.header, [&](const pel::text::CsvRecord& record) {
                const QList<CsvValue>& rec = record.values;
                const int line = record.line;
                if (options.progress) options.progress(r.lines, total);
                ++r.lines;
                if (options.keepLines) r.dataLines << line;
                bool found = false;
                if (keyMode > 0) {
                    QVariantList keyValues;
                    for (int j = 0; j < keyMode; ++j)
                        keyValues << (j < rec.size() ? storedValueOf(keyFieldDef(table, fields, j), rec[j], line)
                                                     : QVariant());
                    found = seekKey(table, fields, keyValues);
                }
                if (found) {
                    table.edit();
                    ++r.updated;
                } else if (mayAppend) {
                    table.append();
                    ++r.appended;
                } else {
                    ++r.skipped;
                    return;
                }
                const QString odd = unencodableIn(rec);
                for (int i = start; i < qMin<qsizetype>(rec.size(), fields.size()); ++i)
                    fields[i]->setValue(Database::fromStorage(fields[i]->def(),
                                                              storedValueOf(fields[i]->def(), rec[i], line)));
                try {
                    table.post();
                } catch (const DbError& e) {
                    throw lineError(e, line, keyText(tableKey, [&](const QString& k) {
                        pel::db::Field* f = table.findField(k);
                        return f ? f->value() : QVariant();
                    }));
                }
                if (!odd.isEmpty()) r.unencodable.append({line, odd});
            });
            tx.commit();
            if (options.progress) options.progress(total, total);
            tellBlankLines(r);
        } catch (...) {
            if (table.state() != pel::db::Dataset::State::Browse) table.cancel();
            tx.rollback();
            table.refresh();
            throw;
        }
    }
    if (options.warn && !r.unencodable.isEmpty())
        r.messages.append({cp932ReportText(r.unencodable, false), ui::Message::Box::Warning});
    return r;
}

int CopyTableData(pel::db::Dataset& source, pel::db::Dataset& target, int keyMode) {
    Database& sdb = *source.database();
    Database& tdb = *target.database();
    if (!target.isActive() && !tdb.tableExists(target.tableName()))
        tdb.createTableLike(target.tableName(), sdb, source.tableName());
    keyMode = qBound(0, keyMode, 3);
    QList<QVariantList> rows;
    {
        DatasetUse use(source);
        const QList<pel::db::Field*> sFields = storedFields(source);
        source.first();
        while (!source.isEmpty() && !source.eof()) {
            QVariantList v;
            for (pel::db::Field* f : sFields) v << f->value();
            rows << v;
            source.next();
        }
    }
    DatasetUse use(target);
    const QList<pel::db::Field*> tFields = storedFields(target);
    QList<pel::db::Dataset::Bookmark> targetRows;
    if (keyMode == 0) {
        target.first();
        while (!target.isEmpty() && !target.eof()) {
            targetRows << target.bookmark();
            target.next();
        }
    }
    pel::db::Transaction tx(tdb);
    try {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QVariantList& row = rows[r];
            bool found = false;
            if (keyMode == 0) {
                found = r < targetRows.size() && target.gotoBookmark(targetRows[r]);
            } else {
                QVariantList keyValues;
                for (int j = 0; j < keyMode; ++j) keyValues << row.value(j);
                found = seekKey(target, tFields, keyValues);
            }
            if (found)
                target.edit();
            else
                target.append();
            for (int i = 0; i < qMin<qsizetype>(row.size(), tFields.size()); ++i)
                tFields[i]->setValue(row[i]);
            target.post();
        }
        tx.commit();
    } catch (...) {
        if (target.state() != pel::db::Dataset::State::Browse) target.cancel();
        tx.rollback();
        target.refresh();
        throw;
    }
    return static_cast<int>(rows.size());
}

QString noDataMessage() { return QStringLiteral("取り込むデータがありません。"); }

}  // namespace pel::core
