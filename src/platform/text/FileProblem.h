#pragma once
// Why a file chosen to be read could not be opened, in the program's words.
#include <QFileInfo>
#include <QString>

namespace pel::text {

// The reason a read of `path` failed, said so that the user can act on it: a folder chosen in
// place of a file, a file this account may not read. Any other failure keeps `readerText`, the
// reader's own words.
inline QString unreadableFileReason(const QString& path, const QString& readerText) {
    const QFileInfo fi(path);
    if (fi.isDir()) return QStringLiteral("ファイルではなくフォルダが指定されています。");
    if (fi.exists() && !fi.isReadable()) return QStringLiteral("このファイルを読む権限がありません。");
    return readerText;
}

}  // namespace pel::text
