/*
 * Tests folder and file copying helpers against real files in a temporary folder. ForceDirs builds
 * the folders named before a path's last separator; CopyFolder copies a folder, by name, into a
 * target while reporting progress through an optional callback and asking about existing files
 * through another; CopyFileTo copies one named file between folders. copyProgressTo turns the
 * program's pel::Progress into such a callback, and the tests show how its start, step and end
 * calls line up with a copy that the user stops.
 */
#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "platform/shell/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace pel::shell;

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    // Parent folders are made first, so any nesting can be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Files, ForceDirsCreatesLevelsUpToTheLastSeparator) {
    peltest::TempDir tmp;
    const QString base = tmp.path();
    // The trailing separator makes "b" a folder; true means at least one level was created.
    EXPECT_TRUE(ForceDirs(base + QStringLiteral("/a/b/")));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b")).isDir());
    // Everything already exists, so false is returned.
    EXPECT_FALSE(ForceDirs(base + QStringLiteral("/a/b/")));  // nothing left to create

    // The last part without a separator is a file name.
    EXPECT_TRUE(ForceDirs(base + QStringLiteral("/c/d")));
    // "d" follows the last separator, so it is treated as a file name and not created.
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/c")).isDir());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/c/d")));

    // Backslashes separate too.
    EXPECT_TRUE(ForceDirs(base + QStringLiteral("\\e\\f\\")));
    // Backslashes are split the same way and produce real nested folders.
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/e/f")).isDir());

    // No separator means nothing to create; the empty string behaves the same.
    EXPECT_FALSE(ForceDirs(QStringLiteral("nofolder")));
    EXPECT_FALSE(ForceDirs(QString()));
    // A level that cannot be created: a file stands in its way.
    writeFile(base + QStringLiteral("/file"), "x");
    // "file" is a regular file, so "sub" cannot be created beneath it.
    EXPECT_FALSE(ForceDirs(base + QStringLiteral("/file/sub/")));
}

TEST(Files, CopyFolderCopiesTheFolderIntoTheTarget) {
    peltest::TempDir tmp;
    const QString src = tmp.sub(QStringLiteral("2024年度"));
    // One large file, so the byte totals below are dominated by it.
    writeFile(src + QStringLiteral("/tables.db"), QByteArray(300000, 'd'));
    writeFile(src + QStringLiteral("/注記.docx"), "notes");
    writeFile(src + QStringLiteral("/sub/deeper/x.txt"), "x");
    // An empty folder must be copied even though it holds no files.
    QDir().mkpath(src + QStringLiteral("/empty"));
    // The modification time is set three days back to check that copies keep it, to the second.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile f(src + QStringLiteral("/注記.docx"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }

    // The two-level target does not exist yet and is created by CopyFolder.
    const QString target = tmp.sub(QStringLiteral("backup/20240401"));
    std::vector<CopyProgress> seen;
    // The trailing separator on the source still yields target/2024年度, the folder itself.
    ASSERT_TRUE(CopyFolder(src + QStringLiteral("/"), target, [&](const CopyProgress& p) {
        seen.push_back(p);
        return true;
    }));
    const QString dest = target + QStringLiteral("/2024年度");
    EXPECT_EQ(readFile(dest + QStringLiteral("/tables.db")), QByteArray(300000, 'd'));
    EXPECT_EQ(readFile(dest + QStringLiteral("/注記.docx")), QByteArray("notes"));
    EXPECT_EQ(readFile(dest + QStringLiteral("/sub/deeper/x.txt")), QByteArray("x"));
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/empty")).isDir());
    EXPECT_EQ(QFileInfo(dest + QStringLiteral("/注記.docx")).lastModified().toSecsSinceEpoch(),
              old.toSecsSinceEpoch());
    ASSERT_FALSE(seen.empty());
    // Three files count; the empty folder adds none.
    EXPECT_EQ(seen.back().filesDone, 3);
    EXPECT_EQ(seen.back().filesTotal, 3);
    EXPECT_EQ(seen.back().bytesDone, seen.back().bytesTotal);
    // 300000 bytes plus "notes" (5) plus "x" (1) gives 300006.
    EXPECT_EQ(seen.back().bytesTotal, 300000 + 5 + 1);

    // Again: existing files are replaced unless the user keeps them.
    writeFile(src + QStringLiteral("/注記.docx"), "notes v2");
    writeFile(src + QStringLiteral("/sub/deeper/x.txt"), "x v2");
    QStringList asked;
    // No progress callback; the second callback is asked about each file that already exists, and
    // true replaces it while false keeps the old copy.
    ASSERT_TRUE(CopyFolder(src, target, {}, [&](const QString& f) {
        asked << QFileInfo(f).fileName();
        return f.endsWith(QStringLiteral("x.txt"));
    }));
    // Each of the three existing target files is asked about once.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(readFile(dest + QStringLiteral("/注記.docx")), QByteArray("notes"));
    EXPECT_EQ(readFile(dest + QStringLiteral("/sub/deeper/x.txt")), QByteArray("x v2"));
}

TEST(Files, CopyFolderRefusals) {
    peltest::TempDir tmp;
    const QString src = tmp.sub(QStringLiteral("data"));
    writeFile(src + QStringLiteral("/a.txt"), "a");
    writeFile(src + QStringLiteral("/b.txt"), "b");

    EXPECT_FALSE(CopyFolder(tmp.sub(QStringLiteral("missing")), tmp.sub(QStringLiteral("t1"))));
    // A target inside the source is refused before anything is created.
    EXPECT_FALSE(CopyFolder(src, src + QStringLiteral("/inside")));
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("/inside")));
    EXPECT_FALSE(CopyFolder(src, src));

    // Cancelled after the first file: false, and what was copied stays whole.
    int calls = 0;
    // ++calls < 2 is true on the first call (1) and false on the second (2), stopping the copy.
    EXPECT_FALSE(CopyFolder(src, tmp.sub(QStringLiteral("t2")), [&](const CopyProgress&) {
        return ++calls < 2;
    }));
    const QStringList copied = QDir(tmp.sub(QStringLiteral("t2/data"))).entryList(QDir::Files | QDir::Hidden);
    // At most one file may have been copied before the stop.
    EXPECT_LE(copied.size(), 1);

    // The same through the program's progress, which the user stops after the first file.
    qint64 total = -1;
    int steps = 0, ended = 0;
    struct Stop : pel::Progress {
        qint64& total;
        int &steps, &ended;
        Stop(qint64& t, int& s, int& e) : total(t), steps(s), ended(e) {}
        void start(const QString&, qint64 t) override { total = t; }
        // Returns true for the first step and false for the second, as the user stopping would.
        bool step(qint64) override { return ++steps < 2; }
        void end() override { ++ended; }
    } stop(total, steps, ended);
    // copyProgressTo wraps the pel::Progress with a label into the callback CopyFolder expects.
    EXPECT_FALSE(CopyFolder(src, tmp.sub(QStringLiteral("t3")), copyProgressTo(stop, QStringLiteral("コピー"))));
    // start received 2 for the two one-byte files a.txt and b.txt.
    EXPECT_EQ(total, 2);
    EXPECT_EQ(steps, 2);
    // end is called once even though the copy was stopped.
    EXPECT_EQ(ended, 1);
    EXPECT_LE(QDir(tmp.sub(QStringLiteral("t3/data"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(Files, CopyFileToCreatesTheTargetAndOverwrites) {
    peltest::TempDir tmp;
    writeFile(tmp.sub(QStringLiteral("old/tables.db")), "v1");
    // The target folder new/2025 is created on the way.
    EXPECT_TRUE(CopyFileTo(tmp.sub(QStringLiteral("old")), tmp.sub(QStringLiteral("new/2025")),
                           QStringLiteral("tables.db")));
    EXPECT_EQ(readFile(tmp.sub(QStringLiteral("new/2025/tables.db"))), QByteArray("v1"));
    writeFile(tmp.sub(QStringLiteral("old/tables.db")), "v2");
    // Trailing separators are accepted, and v2 overwrites v1.
    EXPECT_TRUE(CopyFileTo(tmp.sub(QStringLiteral("old/")), tmp.sub(QStringLiteral("new/2025/")),
                           QStringLiteral("tables.db")));
    EXPECT_EQ(readFile(tmp.sub(QStringLiteral("new/2025/tables.db"))), QByteArray("v2"));
    // A source file that does not exist fails and leaves no file in the target.
    EXPECT_FALSE(CopyFileTo(tmp.sub(QStringLiteral("old")), tmp.sub(QStringLiteral("new")),
                            QStringLiteral("none.db")));
    EXPECT_FALSE(QFileInfo::exists(tmp.sub(QStringLiteral("new/none.db"))));
}
