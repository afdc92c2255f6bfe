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

// The same for a command that can simply be run again: what it wrote went back with its
// transaction, so nothing of it is stored, and the user is told what to do.
inline QString diskFullRunAgainMessage(const QString& what = QStringLiteral("データ")) {
    return diskFullMessage(what) + QStringLiteral("ディスクの空きを増やしてから、もう一度実行してください。");
}

}  // namespace pel::db
