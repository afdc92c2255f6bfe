#pragma once
// Services of the desktop: opening a document with its default program, starting a program,
// waiting without freezing the window, and the checksum that downloads are verified with.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pel::shell {

// Opens a document with the desktop's default handler. `target` is a local file path (relative
// paths are taken against the current directory) or an address with a scheme ("https://…",
// "file://…", "mailto:…"). Returns false when a local file does not exist or the desktop cannot
// open it.
bool OpenDocument(const QString& target);

// Starts `program` detached with `arguments` passed one by one, never through a shell, so that no
// argument is ever interpreted as a command. `workingDir` empty: the current directory. Returns
// false when the program could not be started; *pid (when given) receives its process id.
bool StartProgram(const QString& program, const QStringList& arguments = {},
                  const QString& workingDir = {}, qint64* pid = nullptr);

// Starts a downloaded program only when its SHA-256 equals `expectedSha256`; the file is made
// executable for its owner first (a download arrives without that right). False, and nothing
// started, when the checksum is missing or differs or the start fails.
bool StartCheckedProgram(const QString& program, const QString& expectedSha256,
                         const QStringList& arguments = {}, const QString& workingDir = {},
                         qint64* pid = nullptr);

// SHA-256 of a file's contents as 64 lower-case hex digits; empty when the file cannot be read.
QString Sha256OfFile(const QString& path);

// True when the file's SHA-256 equals `expectedHex` (case and surrounding blanks ignored); false
// for an unreadable file or an empty expectation.
bool Sha256Matches(const QString& path, const QString& expectedHex);

// Waits `ms` milliseconds while the event loop keeps running, so that the window repaints and
// answers during the pause. Returns at once for ms <= 0.
void WaitMs(int ms);

}  // namespace pel::shell
