#pragma once
// Rules for the data-folder path kept in headM.PathName1 and the register of years. Paths use "/"
// and always end in "/"; a path without a leading "/" is relative to the program folder and is
// resolved against it explicitly (the current directory is never relied upon).
#include <QString>

namespace pel::core {

// The typed or stored form: blanks at both ends dropped, "\" turned into "/", and a "/" appended
// when missing. An empty text stays empty.
QString normalizeDataPath(const QString& path);

// A folder chosen in the folder browser: when it lies inside the program folder (decided on whole
// path components, so /prog2 is not inside /prog) it becomes relative to it. Ends in "/".
QString dataPathFromChosenFolder(const QString& chosen, const QString& programDir);

// The absolute folder that a stored path names.
QString resolveDataPath(const QString& path, const QString& programDir);

// The path with symbolic links resolved as far as it exists, so that two spellings of one folder
// compare equal; the part that does not exist yet is appended as written. No final "/".
QString canonicalFolderPath(const QString& path);
// True when `path` is `folder` or lies inside it (both canonical, whole components compared).
bool isSameOrInsideFolder(const QString& path, const QString& folder);

// Creates every missing level of the folder; true when the folder exists afterwards.
bool forceDataFolder(const QString& absoluteFolder);

}  // namespace pel::core
