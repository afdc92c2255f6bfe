// A database file opened by its path, as the backup and the repair open one: it works while its
// folder is held exclusively, reaches a damaged file, and copies values byte for byte.
#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"
#include "platform/db/SchemaText.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

using namespace pel::db;

// A file opened with openFile takes no hold on its folder, so the folder can still be held
// exclusively. That hold then blocks opening the folder with open() but not opening the file
// itself.
TEST(OpenFile, AnyFileOpensWhileItsFolderIsHeldAndTakesNoHold) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("2024", true);
    const QString file = folder + "/year.sqlite";
    {
        Database d;
        d.openFile(file);
        d.exec("CREATE TABLE t(a INTEGER)");
        d.exec("INSERT INTO t VALUES(1),(2)");
        EXPECT_EQ(d.filePath(), file);
        // No lock file made, no hold taken: the folder can be held exclusively meanwhile.
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + Database::LockFileName));
        EXPECT_TRUE(bool(FolderUse::tryExclusive(folder)));
    }
    // The earlier block has ended, so d is closed by now. This hold lasts to the end of the test
    // and covers every open below.
    FolderUse held = FolderUse::tryExclusive(folder);
    ASSERT_TRUE(bool(held));
    Database byFolder;
    EXPECT_THROW(byFolder.open(folder), DbError);
    Database byFile;
    byFile.openFile(file, OpenOptions{.readOnly = true});
    // The rows 1 and 2 inserted above sum to 3, so the read-only open sees the committed data.
    EXPECT_EQ(byFile.scalar("SELECT sum(a) FROM t").toInt(), 3);

    // A file that is no database: refused with verify on, opened (to be examined) with it off.
    const QString junk = folder + "/junk.db";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 16-byte SQLite header is followed by 4096 bytes of 0x7f, so the file starts like a
    // database but its pages are not valid.
    f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x7f'));
    f.close();
    Database strict;
    // create = false keeps a missing file from being made. Verification, left at its default,
    // rejects the damaged pages.
    EXPECT_THROW(strict.openFile(junk, OpenOptions{.create = false}), DbError);
    Database lax;
    // With verify off the open succeeds, and the damage only shows when the integrity check reads
    // the pages.
    EXPECT_NO_THROW(lax.openFile(junk, OpenOptions{.create = false, .verify = false}));
    EXPECT_THROW(lax.maintenance().integrityCheck(), DbError);
}

TEST(OpenFile, RowsCopyByteForByteAndClashesAreTold) {
    peltest::TempDir tmp;
    Database from, to;
    from.openFile(tmp.sub("from.db"));
    to.openFile(tmp.sub("to.db"));
    const char* table = "CREATE TABLE t(k INTEGER, u TEXT UNIQUE, v, w INTEGER CHECK (w IS NULL OR w > 0))";
    from.exec(table);
    to.exec(table);
    // Text that is not valid UTF-8 and a blob with a zero byte must arrive unchanged.
    from.exec("INSERT INTO t(k, u, v) VALUES(1, CAST(x'e38182ff00' AS TEXT), x'00ff10'), (2, 'b', 2.5), (3, NULL, 7)");
    Statement read(from, "SELECT k, u, v FROM t ORDER BY k");
    // Column k goes into rowid, so the target's row numbers become 1, 2 and 3. Row 2 is what the
    // "row number taken" case below collides with.
    Statement write(to, "INSERT INTO t(rowid, u, v) VALUES(?, ?, ?)");
    auto bind = [&](int p, int c) {
        switch (read.stored(c)) {
        case Statement::Stored::Null: write.bindNull(p); break;
        case Statement::Stored::Integer: write.bindInt(p, read.toInt(c)); break;
        case Statement::Stored::Real: write.bindDouble(p, read.toDouble(c)); break;
        case Statement::Stored::Text: write.bindUtf8(p, read.utf8(c)); break;
        case Statement::Stored::Blob: write.bindBlob(p, read.utf8(c)); break;
        }
    };
    while (read.next()) {
        // Parameters count from 1 and result columns from 0, hence c + 1.
        for (int c = 0; c < 3; ++c) bind(c + 1, c);
        write.exec();
    }
    // Comparing hex together with typeof catches both a changed byte and a value stored under
    // another type, for example text arriving as a blob.
    EXPECT_EQ(to.scalar("SELECT group_concat(hex(u) || ':' || typeof(u) || ':' || hex(v) || ':' || typeof(v), ' ') FROM t")
                  .toString(),
              from.scalar("SELECT group_concat(hex(u) || ':' || typeof(u) || ':' || hex(v) || ':' || typeof(v), ' ') FROM t")
                  .toString());

    struct Case {
        const char* name;
        const char* sql;
        DbError::Kind kind;
    };
    // Rowid 2 and u = 'b' already exist from the copy, and w = -1 fails CHECK (w > 0). Each case
    // therefore hits exactly one kind of refusal.
    const Case cases[] = {
        {"row number taken", "INSERT INTO t(rowid, u) VALUES(2, 'new')", DbError::Kind::RowIdClash},
        {"unique value taken", "INSERT INTO t(u) VALUES('b')", DbError::Kind::DuplicateKey},
        {"other constraint", "INSERT INTO t(u, w) VALUES('z', -1)", DbError::Kind::General},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            to.exec(c.sql);
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
        }
    }
}

TEST(OpenFile, StoredTableTextIsUsedOnlyWhenItIsOneCreateTable) {
    peltest::TempDir tmp;
    const QString outside = tmp.sub("outside.db");
    struct Case {
        const char* name;
        QString sql;
        bool ok;
    };
    const Case cases[] = {
        {"plain", "CREATE TABLE notes(a TEXT, \"金額\" MONEY) -- comment", true},
        {"other name", "CREATE TABLE other(a TEXT)", false},
        {"second statement", "CREATE TABLE notes(a TEXT); DELETE FROM x", false},
        {"attach after it", QString("CREATE TABLE notes(a TEXT); ATTACH '%1' AS o").arg(outside), false},
        {"another database", "CREATE TABLE temp.notes(a TEXT)", false},
        {"from a query", "CREATE TABLE notes AS SELECT 1 AS a", false},
        {"index instead", "CREATE INDEX notes ON t(a)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<FieldDef> fields;
        // The plain case passes although it is asked for "NOTES", so the name is matched without
        // regard to case. The quoted field name comes back without its quotes.
        EXPECT_EQ(checkCreateTableText(c.sql, "NOTES", &fields), c.ok);
        if (c.ok) {
            ASSERT_EQ(fields.size(), 2);
            EXPECT_EQ(fields[1].name, QStringLiteral("金額"));
        }
    }
    // The file named by the ATTACH case was never created, so checking the text does not run it.
    EXPECT_FALSE(QFileInfo::exists(outside));
}

// A year that cannot be opened says why in words the user can act on: a link where the file's
// journal should be, a folder or file this account may not read. Run for the permissions
// as an account without rights over the files (the suite may run as the superuser, whom no
// permission stops).
TEST(OpenFile, CausesAreToldInTheProgramsWords) {
    peltest::TempDir tmp;
    // Mode 0755 lets another account pass through the temporary folder. The refusal must then come
    // from the closed folder or file, not from a folder above them.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString linked = tmp.sub("linked", true), closedFolder = tmp.sub("closed", true),
                  closedFile = tmp.sub("unreadable", true);
    // open(folder) works on tables.db inside the folder, as the expected messages show. Creating a
    // table makes sure that file exists before its rights are taken away.
    for (const QString& folder : {linked, closedFolder, closedFile}) {
        Database d;
        d.open(folder);
        d.exec("CREATE TABLE t(a INTEGER)");
    }
    // The link sits where the journal of tables.db goes, so opening finds a link there instead of
    // a file.
    ASSERT_TRUE(QFile::link(tmp.sub("elsewhere"), linked + "/tables.db-journal"));
    struct Case {
        const char* name;
        QString folder;
        QString message;
        bool otherAccount;
    };
    const Case cases[] = {
        {"a linked journal", linked,
         "データベースの作業用ファイルの場所にリンクがあるため、データベースを開けません。リンクを取り除いてください。\n" + linked +
             "/tables.db-journal",
         false},
        {"a folder it may not enter", closedFolder, "フォルダを開く権限がないため、データベースを開けません。\n" + closedFolder, true},
        {"a file it may not read", closedFile, "データベースファイルを読む権限がないため、開けません。\n" + closedFile + "/tables.db", true},
    };
    // With 0700 on the folder and 0600 on the file, the owner keeps access and every other account
    // is shut out.
    ASSERT_EQ(::chmod(QFile::encodeName(closedFolder).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closedFile + "/tables.db").constData(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda returns the error's message, or "opened" when no error is thrown, so an open
        // that succeeds never equals an expected message.
        auto open = [&] {
            try {
                Database d;
                d.open(c.folder);
            } catch (const DbError& e) {
                return e.message();
            }
            return QStringLiteral("opened");
        };
        // The linked-journal case needs no other account and is checked in this process.
        if (!c.otherAccount) {
            EXPECT_EQ(open(), c.message);
            continue;
        }
        // EXPECT_EXIT runs the body in a child process, so giving up root there leaves the rest of
        // the suite unaffected. The group is set before the user because the group can no longer
        // be changed once root is dropped. Exit code 3 marks a failed switch. The shown message
        // goes to stderr, so it appears when the codes differ.
        EXPECT_EXIT(
            {
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
                const QString shown = open();
                std::fputs(shown.toLocal8Bit().constData(), stderr);
                std::_Exit(shown == c.message ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
