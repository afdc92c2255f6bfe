#pragma once
// A write the disk had no room for, and what the program tells the user then.
#include "platform/db/DbError.h"

#include <QString>

namespace pel::db {

// The disk (or the file system's share of it) had no room for what was written.
inline bool diskFull(const DbError& e) { return (e.sqliteCode() & 0xff) == 13; }  // SQLITE_FULL

// "ディスクに空きがないため、" followed by what could not be written ("修復したデータ", …): the
// one way the program says that the disk is full.
inline QString diskFullMessage(const QString& what) {
    return QStringLiteral("ディスクに空きがないため、%1を書き込めませんでした。").arg(what);
}

}  // namespace pel::db
