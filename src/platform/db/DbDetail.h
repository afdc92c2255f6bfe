#pragma once
// Helpers shared by the files of the database layer: moving values between Qt and SQLite, and
// the small text rules every file keeps. Not part of the layer's interface.
#include "platform/db/Currency.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace pel::db::detail {

inline QString lower(const QString& s) { return s.toLower(); }

// A non-blocking open-file-description lock (F_RDLCK, F_WRLCK or F_UNLCK) on one byte of a lock
// file: byte 0 stands for the folder, the others for its tables. False with errno set when it
// is held elsewhere.
bool ofdLock(int fd, short type, long long offset);

inline QString sqliteText(sqlite3_stmt* st, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

inline QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT: return sqliteText(st, i);
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(st, i);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st, i));
    }
    default: return QVariant();
    }
}

inline void bindValue(sqlite3_stmt* st, int idx, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, idx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: sqlite3_bind_int64(st, idx, v.toLongLong()); return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, idx, qint64(v.toULongLong())); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, idx, v.toDouble()); return;
    case QMetaType::QDate: {
        QByteArray b = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: break;
    }
    if (v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>()) {
        sqlite3_bind_double(st, idx, v.value<Currency>().toDouble());
        return;
    }
    QByteArray b = v.toString().toUtf8();
    sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

inline bool isBlankTail(const char* p) {
    // Blanks, semicolons and comments only.
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') { ++p; continue; }
        if (p[0] == '-' && p[1] == '-') { while (*p && *p != '\n') ++p; continue; }
        if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
            if (*p) p += 2;
            continue;
        }
        return false;
    }
    return true;
}

inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

// Bumped whenever a write guard, a read-only state, an attachment or a lock pass changes anywhere:
// a prepared statement checks its writes again before its next run.
inline std::atomic<quint64> guardEpoch{1};
// Bumped whenever a transaction ends anywhere (commit or rollback, a savepoint's rollback
// included): what a statement found of the data lock and the change mark holds within one.
inline std::atomic<quint64> transactionEpoch{1};

// A table a statement writes, and the database it belongs to on this connection ("main" or the
// alias of an attached one, lower case).
struct WriteTarget {
    QString alias;
    QString table;  // as the statement names it
    QString key;    // lower case, for the table versions
    // This database's own table (alias "main"): its version counter, found once rather than by
    // its name at every run (see Database::bumpWritten).
    bool own = false;
    quint64* version = nullptr;
};

// What the layer knows of one prepared statement.
struct StmtInfo {
    QList<WriteTarget> writes;
    quint64 epoch = 0;       // guardEpoch at which the writes were last found allowed
    // The transaction (transactionEpoch) in which the statement last passed every check before a
    // write (its writes allowed, the data lock read, the change mark renewed): run again in it,
    // with no guard changed since, it passes them as it did (see Database::beforeWrites).
    quint64 readyIn = 0;
    // The size of the table versions when the targets' counters were found: a table added since
    // may have moved them.
    qsizetype versionsSeen = -1;
    quint64 generation = 0;  // the database's statement generation when prepared
    QByteArray key;          // cache key (the SQL text) for cacheable statements
    bool rollsBack = false;  // ROLLBACK, or ROLLBACK TO a savepoint

    // Column and parameter names, resolved once per statement.
    QStringList names;
    QHash<QString, int> byName;  // exactly as callers spelled them
    bool namesRead = false;
    QHash<QString, int> params;
    // The names asked for on the previous row, in the order they were asked: a row loop asks
    // for the same ones again, so the n-th name of a row is first tried against the n-th of the
    // last one (by where its characters lie, then by the characters themselves).
    struct NameHit {
        const void* data;
        qsizetype bytes;
        QByteArray copy;
        int index;
    };
    std::vector<NameHit> sequence;
    size_t nameCursor = 0;  // reset at each row

    int columnIndex(sqlite3_stmt* st, QAnyStringView name) {
        const qsizetype bytes = name.size_bytes();
        if (nameCursor < sequence.size()) {
            const NameHit& h = sequence[nameCursor];
            if (h.data == name.data() && h.bytes == bytes && std::memcmp(h.data, h.copy.constData(), size_t(bytes)) == 0) {
                ++nameCursor;
                return h.index;
            }
        }
        if (!namesRead) {
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(st, i));
            namesRead = true;
        }
        const QString text = name.toString();
        auto it = byName.constFind(text);
        int i = -1;
        if (it != byName.constEnd()) {
            i = it.value();
        } else {
            for (int c = 0; c < int(names.size()) && i < 0; ++c)
                if (names[c].compare(text, Qt::CaseInsensitive) == 0) i = c;
            byName.insert(text, i);
        }
        // Remember where these characters lie; the copy tells whether they are still the same.
        NameHit hit{name.data(), bytes, QByteArray(static_cast<const char*>(name.data()), bytes), i};
        if (nameCursor < sequence.size()) sequence[nameCursor] = std::move(hit);
        else if (sequence.size() < 256) sequence.push_back(std::move(hit));
        ++nameCursor;
        return i;
    }

    int parameterIndex(sqlite3_stmt* st, const QString& name) {
        auto it = params.constFind(name);
        if (it != params.constEnd()) return it.value();
        QString bare = name;
        if (bare.startsWith(QLatin1Char(':')) || bare.startsWith(QLatin1Char('@')) || bare.startsWith(QLatin1Char('$')))
            bare.remove(0, 1);
        int found = 0;
        const int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n && !found; ++i) {
            const char* nm = sqlite3_bind_parameter_name(st, i);
            if (nm && nm[0] != '?' && QString::fromUtf8(nm + 1).compare(bare, Qt::CaseInsensitive) == 0) found = i;
        }
        params.insert(name, found);
        return found;
    }
};

}  // namespace pel::db::detail
