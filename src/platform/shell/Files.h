#pragma once
// Folder and file operations of the data-folder, backup and new-year screens.
//
// Paths may be written with "/" or "\": both separate folders ("\" is read as "/"), so that a
// folder typed or stored in the old form still works.
#include <QString>

#include "platform/text/Progress.h"

#include <functional>

namespace pel::shell {

// Creates every folder level of `path` up to its last separator, from left to right; levels that
// exist are left alone. True only when at least one level was created, so a second call on the
// same path gives false. A path without a separator creates nothing; the part after the last
// separator is taken as a file name ("/d/a/b" creates /d and /d/a, "/d/a/b/" also /d/a/b).
bool ForceDirs(const QString& path);

// Where a folder copy stands; passed to the caller's progress function before each file and once
// at the end (filesDone == filesTotal).
struct CopyProgress {
    int filesDone = 0;
    int filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    QString currentFile;  // the file about to be copied (relative to the source's parent)
};
// Returns false to cancel the copy.
using CopyProgressFn = std::function<bool(const CopyProgress&)>;
// Reports a copy to the program's progress (the bytes copied of the total, under `what`); the
// copy stops when the progress says so. The progress must outlive the copy.
CopyProgressFn copyProgressTo(pel::Progress& progress, const QString& what);
// Asked before an existing file is replaced; false keeps the existing file.
using ConfirmReplaceFn = std::function<bool(const QString& targetFile)>;

// Creates `target` and its parents, then copies the folder `source` into it, so that the result
// is target/<name of source>/… with every file and subfolder. Files keep their modification
// times. An existing file is replaced (after `confirmReplace`, when given); each file is written
// beside its place and renamed over it, so a failed copy never leaves a half-written file.
// Symbolic links to folders are not followed. False when the source is not a folder, the target
// lies inside the source, a file cannot be copied, or the progress function cancelled; files
// copied before that stay.
bool CopyFolder(const QString& source, const QString& target, const CopyProgressFn& progress = {},
                const ConfirmReplaceFn& confirmReplace = {});

// Copies fromDir/name to toDir/name, creating toDir first and replacing an existing file
// (safely, as CopyFolder does). False when the copy failed; callers that pass over failures may
// ignore it.
bool CopyFileTo(const QString& fromDir, const QString& toDir, const QString& name);

}  // namespace pel::shell
