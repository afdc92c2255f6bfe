#pragma once
// Helpers shared by the files of the database layer: moving values between Qt and SQLite, and
// the small text rules every file keeps. Not part of the layer's interface.
#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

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

}  // namespace pel::db::detail
