/*
 * Test helpers that stage chart fixtures from the repository. sourcePath anchors every repository
 * path at the PEL_SOURCE_DIR build macro. programWithCsv calls copyTemplateCsv once per template
 * to fill a program folder with the Data1 and Data2 CSV files before any installer step reads
 * them. openEmptyDataFolder gives a data folder the four chart tables, all empty, to copy a
 * template into. sourceLines reads a repository text file, and editCsv rewrites one copied CSV
 * file; both drop a leading byte order mark and trailing empty lines, and editCsv writes the mark
 * back.
 */
#include "ChartFixture.h"

#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <functional>

namespace charttest {

QString sourcePath(const QString& relativePath) {
    return QStringLiteral(PEL_SOURCE_DIR) + QLatin1Char('/') + relativePath;
}

void copyTemplateCsv(const QString& name, const QString& programFolder) {
    const QString from = sourcePath(QStringLiteral("data/KM/") + name);
    const QString to = programFolder + QStringLiteral("/KM/") + name;
    // The target folder is created first because QFile::copy does not create missing folders.
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        // QFile::copy refuses to overwrite an existing file, so the old copy is removed first; a
        // second call for the same template then refreshes every file.
        QFile::remove(to + QLatin1Char('/') + f);
        QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
        // Sets owner read and write on each copy whatever mode it came with, so editCsv can reopen
        // it for writing.
        QFile(to + QLatin1Char('/') + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString programWithCsv(const peltest::TempDir& tmp, const QString& sub) {
    const QString program = tmp.sub(sub, true);
    copyTemplateCsv(QStringLiteral("Data1"), program);
    copyTemplateCsv(QStringLiteral("Data2"), program);
    return program;
}

void openEmptyDataFolder(pel::db::Database& db, const QString& folder) {
    db.open(folder);
    for (const char* t : {"kamoku", "kamoku2", "kamoku3", "hojokamoku"})
        db.createTable(pel::schema::table(pel::schema::Folder::Data, QString::fromLatin1(t)));
}

QStringList sourceLines(const QString& relativePath) {
    QFile f(sourcePath(relativePath));
    // An unreadable file gives an empty list, so a comparison against it fails instead of stopping
    // the test.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CRLF is folded to LF before the split, so no line keeps a trailing carriage return whichever
    // line end the file uses.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void editCsv(const QString& path, const std::function<void(QStringList&)>& edit) {
    QFile f(path);

    // If the file cannot be opened, the function returns without calling edit and leaves the file
    // as it was.
    if (!f.open(QIODevice::ReadOnly)) return;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // Only CRLF separates lines here, unlike sourceLines; a file with bare LF ends reaches edit as
    // one line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    edit(lines);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // The rewrite puts back the UTF-8 byte order mark and ends every line, the last one included,
    // with CRLF.
    f.write(QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

}  // namespace charttest
