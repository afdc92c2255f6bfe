/*
 * Gives each test its own folder under the system temp path and fills folders from fixture trees.
 * The folder goes away with its TempDir object unless PEL_KEEP_TEMP is set.
 */
#include "common/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace peltest {

TempDir::TempDir() : dir_(QDir::tempPath() + "/pel-test-XXXXXX") {
    // An unset variable counts as empty, so removal is the default. Any non-empty value keeps the
    // folder.
    dir_.setAutoRemove(qEnvironmentVariableIsEmpty("PEL_KEEP_TEMP"));
}

QString TempDir::sub(const QString& name, bool create) const {
    QString p = dir_.path() + "/" + name;
    if (create) QDir().mkpath(p);
    return p;
}

bool copyFixture(const QString& fixture, const QString& dest) {
#ifdef PEL_FIXTURES_DIR
    const QString src = QStringLiteral(PEL_FIXTURES_DIR) + "/" + fixture;
#else
    const QString src = QStringLiteral("tests/fixtures/") + fixture;
#endif
    QDir().mkpath(dest);
    QDirIterator it(src, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Starts false when the fixture path is not a folder, so a missing fixture reports failure
    // even though the loop copies nothing.
    bool ok = QFileInfo(src).isDir();
    while (it.hasNext()) {
        QString f = it.next();
        QString rel = QDir(src).relativeFilePath(f);
        QString target = dest + "/" + rel;
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy will not overwrite an existing file, so a target left by an earlier copy is
        // removed first.
        QFile::remove(target);
        // The copy comes before `&& ok`, so it still runs after an earlier failure.
        ok = QFile::copy(f, target) && ok;
        // Sets owner read and write whatever mode the source file had.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                     QFile::ReadOther);
    }
    return ok;
}

}  // namespace peltest
