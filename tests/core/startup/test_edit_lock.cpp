// The holds on a year and on the program folder's work folders: how they give way to each other,
// and who may take them on a folder shared by several accounts.
#include "common/TempDir.h"
#include "common/Waits.h"
#include "core/schema/Catalogue.h"
#include "core/startup/EditLock.h"
#include "core/startup/NewYearRecord.h"
#include "core/startup/WorkFolder.h"
#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace pel::core;

namespace {

mode_t modeOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

}  // namespace

// Back from exclusive to shared: other clerks may come again, a year-wide command still may not.
// A downgrade that kept the exclusive hold would shut the other clerks out for as long as the
// screen stays open.
TEST(EditLock, DowngradeLetsOtherClerksInAndKeepsYearWideCommandsOut) {
    peltest::TempDir tmp;
    EditLock screen;
    ASSERT_TRUE(screen.tryAcquire(tmp.path(), EditHold::Shared));
    ASSERT_TRUE(screen.tryUpgrade());
    EditLock other;
    EXPECT_FALSE(other.tryAcquire(tmp.path(), EditHold::Shared));

    screen.downgrade();
    EXPECT_EQ(screen.hold(), EditHold::Shared);
    EXPECT_TRUE(screen.held());
    EXPECT_FALSE(EditLock::isFree(tmp.path()));
    EditLock yearWide;
    EXPECT_FALSE(yearWide.tryAcquire(tmp.path(), EditHold::Exclusive));
    EXPECT_EQ(yearWide.refusal(), kInUseForEditingMessage);
    ASSERT_TRUE(other.tryAcquire(tmp.path(), EditHold::Shared));
    // With another clerk in, the screen cannot turn exclusive again.
    EXPECT_FALSE(screen.tryUpgrade());
    EXPECT_EQ(screen.hold(), EditHold::Shared);
}

// A folder that is not there (a share gone, a folder moved away) is not one that another user
// holds: the edit hold and the new year's run lock say that the folder cannot be found, and take
// nothing.
TEST(EditLock, AFolderThatIsNotThereIsSaidToBeMissing) {
    peltest::TempDir tmp;
    QFile file(tmp.sub("afile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* name;
        QString folder;
        QString shown;  // the folder as the message names it
    };
    const Case cases[] = {
        {"Missing", tmp.sub("gone"), tmp.sub("gone")},
        {"MissingWithItsParent", tmp.sub("share/2024"), tmp.sub("share/2024")},
        {"AFileInItsPlace", tmp.sub("afile"), tmp.sub("afile")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = QStringLiteral("フォルダ %1 が見つからないので実行できません。").arg(c.shown);
        for (EditHold hold : {EditHold::Shared, EditHold::Exclusive}) {
            EditLock edit;
            EXPECT_FALSE(edit.tryAcquire(c.folder, hold));
            EXPECT_FALSE(edit.held());
            EXPECT_EQ(edit.refusal(), message);
        }
        NewYearRunLock run;
        EXPECT_FALSE(run.tryAcquire(c.folder));
        EXPECT_EQ(run.refusal(), message);
        EXPECT_FALSE(QFileInfo::exists(tmp.sub("gone")));
        EXPECT_FALSE(QFileInfo::exists(tmp.sub("share")));
    }
}

// Each running program has a work folder of its own: "WKData" for the first, then the first of
// "WKData2" … that nobody holds. A folder given up (or left by a killed program) is taken again.
TEST(WorkFolderHold, EachProgramTakesTheFirstFreeWorkFolder) {
    peltest::TempDir tmp;
    const QString prog = tmp.path();
    auto first = std::make_unique<WorkFolderHold>();
    EXPECT_EQ(first->take(prog), prog + "/WKData/");
    EXPECT_EQ(first->take(prog), prog + "/WKData/");  // kept
    WorkFolderHold second, third;
    EXPECT_EQ(second.take(prog), prog + "/WKData2/");
    EXPECT_EQ(third.take(prog), prog + "/WKData3/");
    EXPECT_TRUE(QFileInfo(prog + "/WKData3").isDir());
    first.reset();
    WorkFolderHold next;
    EXPECT_EQ(next.take(prog), prog + "/WKData/");
    EXPECT_TRUE(next.held());
}

// The lasting tables a program changed in a second work folder, that program ended: the next
// program to start on "WKData" carries the changes there (a template registered, one deleted, an
// account learned), beside what "WKData" gained meanwhile; carried once, a deletion made in
// "WKData" afterwards stands.
TEST(WorkFolderHold, AnEndedSecondProgramsRegistrationsReachTheNextFirstProgram) {
    peltest::TempDir tmp;
    const QString prog = tmp.path();
    auto open = [&](pel::db::Database& db, const char* folder) {
        db.open(prog + "/" + folder);
        for (const char* t : {"TEKIYOU", "DMemH", "DMem", "WKTBL0", "WKTBL1"})
            if (!db.tableExists(t)) db.createTable(pel::schema::table(pel::schema::Folder::Work, t));
    };
    auto rows = [](pel::db::Database& db, const char* sql) {
        QStringList out;
        for (const QVariantList& r : db.rows(sql)) out << r[0].toString() + "|" + r[1].toString();
        return out;
    };
    auto first = std::make_unique<WorkFolderHold>();
    ASSERT_EQ(first->take(prog), prog + "/WKData/");
    {
        pel::db::Database w;
        open(w, "WKData");
        w.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (1, 5, 'Old'), (1, 6, 'Keep')");
        w.exec("INSERT INTO WKTBL0 (renNo, code1) VALUES (1, '11100'), (2, '52100')");
    }
    {
        WorkFolderHold second;
        ASSERT_EQ(second.take(prog), prog + "/WKData2/");
        pel::db::Database w;
        open(w, "WKData2");
        pel::ui::Messages notes;
        second.copyLastingTables(w, notes);
        EXPECT_TRUE(notes.isEmpty());
        EXPECT_EQ(rows(w, "SELECT ID, Name FROM DMemH ORDER BY ID"), (QStringList{"5|Old", "6|Keep"}));
        w.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (1, 7, 'ClipsTmpl')");
        w.exec("DELETE FROM DMemH WHERE ID = 5");
        w.exec("UPDATE WKTBL0 SET renNo = -renNo");
        w.exec("UPDATE WKTBL0 SET renNo = 1 - renNo");
        w.exec("INSERT INTO WKTBL0 (renNo, code1) VALUES (1, '41100')");
    }
    {
        pel::db::Database w;
        open(w, "WKData");
        w.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (1, 8, 'InkTmpl')");
    }
    first.reset();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        WorkFolderHold next;
        ASSERT_EQ(next.take(prog), prog + "/WKData/");
        pel::db::Database w;
        open(w, "WKData");
        pel::ui::Messages notes;
        next.copyLastingTables(w, notes);
        EXPECT_TRUE(notes.isEmpty());
        const QStringList heads =
            start == 1 ? QStringList{"6|Keep", "7|ClipsTmpl", "8|InkTmpl"} : QStringList{"6|Keep", "8|InkTmpl"};
        EXPECT_EQ(rows(w, "SELECT ID, Name FROM DMemH ORDER BY ID"), heads);
        EXPECT_EQ(rows(w, "SELECT renNo, code1 FROM WKTBL0 ORDER BY renNo"), (QStringList{"1|41100", "2|11100", "3|52100"}));
        if (start == 1) w.exec("DELETE FROM DMemH WHERE ID = 7");
    }
}

// What the second work folder's program changed in the lasting tables, against what "WKData"
// changed meanwhile, carried back at the next start: a list entry "WKData" removed stays removed
// while the folder's additions lead; the debit list keeps its 21 entries; a template changed in
// both is kept twice (the folder's under the first free code, its clerk told), one deleted in one
// and changed in the other stays changed, and one changed only in the folder takes its change.
TEST(WorkFolderHold, CarryingBackLosesNoProgramsRegistration) {
    auto debitList = [](const char* first, int from, int to) {
        QStringList values{QStringLiteral("(1, '%1')").arg(QString::fromLatin1(first))};
        for (int i = from; i <= to; ++i) values << QStringLiteral("(%1, 'c%2')").arg(values.size() + 1).arg(i, 3, 10, QLatin1Char('0'));
        return QStringLiteral("DELETE FROM WKTBL0; INSERT INTO WKTBL0 (renNo, code1) VALUES ") + values.join(", ");
    };
    const QString template7 =
        "INSERT INTO DMemH (GID, ID, Name) VALUES (1, 7, 'Clips'); "
        "INSERT INTO DMem (GID, SNo, Sub_No, tekiyou1) VALUES (1, 7, 1, 'Clips')";
    auto change7 = [](const char* name) {
        return QStringLiteral("UPDATE DMemH SET Name = '%1' WHERE ID = 7; UPDATE DMem SET tekiyou1 = '%1' WHERE SNo = 7")
            .arg(QString::fromLatin1(name));
    };
    const QString delete7 = "DELETE FROM DMemH WHERE ID = 7; DELETE FROM DMem WHERE SNo = 7";
    const QString templates = "SELECT h.ID || ' ' || h.Name || ' ' || COALESCE(GROUP_CONCAT(l.tekiyou1), '') FROM DMemH h "
                              "LEFT JOIN DMem l ON l.GID = h.GID AND l.SNo = h.ID GROUP BY h.GID, h.ID ORDER BY h.ID";
    const struct {
        const char* name;
        QString before;     // "WKData" when the second program took its copy
        QString second;     // what the second program changed in its folder
        QString meanwhile;  // what "WKData" changed meanwhile
        QString query;      // read back from "WKData" after the carrying
        QStringList rows;
        QStringList notes;
    } cases[] = {
        {"a credit entry WKData removed", "INSERT INTO WKTBL1 (code1, renNo, code2) VALUES ('11140', 1, '21100'), ('11140', 2, '21200')",
         "UPDATE WKTBL1 SET renNo = -renNo; UPDATE WKTBL1 SET renNo = 1 - renNo; INSERT INTO WKTBL1 (code1, renNo, code2) VALUES ('11140', 1, '31010')",
         "DELETE FROM WKTBL1 WHERE code2 = '21100'; UPDATE WKTBL1 SET renNo = 1",
         "SELECT renNo || ' ' || code2 FROM WKTBL1 ORDER BY renNo", {"1 31010", "2 21200"}, {}},
        {"the debit list's 21 entries", debitList("c000", 1, 20), debitList("m01", 1, 20), debitList("t01", 1, 20),
         "SELECT code1 FROM WKTBL0 ORDER BY renNo",
         [] {
             QStringList l{"m01", "t01"};
             for (int i = 1; i <= 19; ++i) l << QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
             return l;
         }(),
         {}},
        {"a template changed in both", template7, change7("ClipsB"), change7("ClipsA"), templates,
         {"7 ClipsA ClipsA", "8 ClipsB ClipsB"}, {kMsgTemplateKeptUnder.arg(7).arg("ClipsB").arg(8)}},
        {"a template added under one code in both", "INSERT INTO DMemH (GID, ID, Name) VALUES (1, 10, 'Ten')",
         "INSERT INTO DMemH (GID, ID, Name) VALUES (1, 9, 'C9again')", "INSERT INTO DMemH (GID, ID, Name) VALUES (1, 9, 'C9')",
         templates, {"9 C9 ", "10 Ten ", "11 C9again "}, {kMsgTemplateKeptUnder.arg(9).arg("C9again").arg(11)}},
        {"a template deleted in WKData and changed here", template7, change7("ClipsB"), delete7, templates,
         {"7 ClipsB ClipsB"}, {}},
        {"a template deleted here and changed in WKData", template7, delete7, change7("ClipsA"), templates,
         {"7 ClipsA ClipsA"}, {kMsgTemplateNotDeleted.arg(7).arg("ClipsA")}},
        {"a template changed here only", template7, change7("ClipsB"), "INSERT INTO DMemH (GID, ID, Name) VALUES (1, 8, 'Ink')",
         templates, {"7 ClipsB ClipsB", "8 Ink "}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peltest::TempDir tmp;
        const QString prog = tmp.path();
        auto open = [&](pel::db::Database& db, const char* folder) {
            db.open(prog + "/" + folder);
            for (const char* t : {"TEKIYOU", "DMemH", "DMem", "WKTBL0", "WKTBL1"})
                if (!db.tableExists(t)) db.createTable(pel::schema::table(pel::schema::Folder::Work, t));
        };
        auto first = std::make_unique<WorkFolderHold>();
        ASSERT_EQ(first->take(prog), prog + "/WKData/");
        {
            pel::db::Database w;
            open(w, "WKData");
            w.exec(c.before);
        }
        {
            WorkFolderHold second;
            ASSERT_EQ(second.take(prog), prog + "/WKData2/");
            pel::db::Database w;
            open(w, "WKData2");
            pel::ui::Messages notes;
            second.copyLastingTables(w, notes);
            w.exec(c.second);
        }
        {
            pel::db::Database w;
            open(w, "WKData");
            w.exec(c.meanwhile);
        }
        first.reset();
        WorkFolderHold next;
        ASSERT_EQ(next.take(prog), prog + "/WKData/");
        pel::db::Database w;
        open(w, "WKData");
        pel::ui::Messages notes;
        next.copyLastingTables(w, notes);
        QStringList rows;
        for (const QVariantList& r : w.rows(c.query)) rows << r[0].toString();
        EXPECT_EQ(rows, c.rows);
        // Told to the clerk whose template it is: the next program on the second folder, once;
        // not the program on "WKData" that carried it.
        EXPECT_TRUE(notes.isEmpty());
        for (int again = 1; again <= 2; ++again) {
            SCOPED_TRACE(again);
            WorkFolderHold second;
            ASSERT_EQ(second.take(prog), prog + "/WKData2/");
            pel::db::Database w2;
            open(w2, "WKData2");
            pel::ui::Messages theirs;
            second.copyLastingTables(w2, theirs);
            QStringList told;
            for (const pel::ui::Message& m : theirs) told << m.text;
            EXPECT_EQ(told, again == 1 ? c.notes : QStringList());
        }
    }
}

// The other account of the test below: a copy of this program that turns into the account it is
// given and reports what it may take. Does nothing in an ordinary run.
TEST(LockFilePeer, TakesTheLocksAsAnotherAccount) {
    const QStringList args = qEnvironmentVariable("PEL_LOCK_PEER").split('|');
    if (args.size() != 4) GTEST_SKIP() << "only as the other account";
    ASSERT_EQ(::setgid(65534), 0);
    ASSERT_EQ(::setuid(65534), 0);
    const QString made = args[1], narrow = args[2], readOnly = args[3];
    auto line = [](const char* what, bool ok, const QString& refusal) {
        std::printf("%s|%d|%s\n", what, ok ? 1 : 0, refusal.toUtf8().constData());
    };
    auto edit = [&](const char* what, const QString& folder, EditHold hold) {
        EditLock l;
        const bool ok = l.tryAcquire(folder, hold);
        line(what, ok, l.refusal());
    };
    auto newYear = [&](const char* what, const QString& folder) {
        NewYearRunLock l;
        const bool ok = l.tryAcquire(folder);
        line(what, ok, l.refusal());
    };
    edit("edit exclusive", made, EditHold::Exclusive);
    edit("edit shared", made, EditHold::Shared);
    newYear("new year", made);
    line("folder use", bool(pel::db::FolderUse::tryExclusive(made)), {});
    {
        WorkFolderHold w;
        const QString folder = w.take(made);
        line("work folder", w.held(), folder);
    }
    edit("edit, narrow lock file", narrow, EditHold::Shared);
    edit("edit, read-only folder", readOnly, EditHold::Shared);
    newYear("new year, read-only folder", readOnly);
    std::fflush(stdout);
}

// A folder shared by two accounts: the lock files the first account makes under umask 022 are
// taken by the second; a lock file made narrow by an older program is refused naming the file; a
// read-only folder is called read-only, not in use. The work folder the first account made
// (drwxr-xr-x, free again) is no place for the second account's scratch although its lock file
// would be granted: the second takes a work folder of its own.
TEST(EditLock, LockFilesMadeUnderUmask022AreTakenByAnotherAccount) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second account";
    peltest::TempDir tmp;
    // Every account may reach the folders (the test's own temporary folder is private).
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString made = tmp.sub("made", true), narrow = tmp.sub("narrow", true), readOnly = tmp.sub("readonly", true);
    const mode_t oldMask = ::umask(022);
    {
        EditLock edit;
        ASSERT_TRUE(edit.tryAcquire(made, EditHold::Exclusive));
        NewYearRunLock newYear;
        ASSERT_TRUE(newYear.tryAcquire(made));
        WorkFolderHold work;
        ASSERT_EQ(work.take(made), made + "/WKData/");
        pel::db::Database db;
        db.open(made);
    }
    ::umask(oldMask);
    for (const char* file : {"edit.lck", "newyear.lck", "tables.lck", "WKData/work.lck"})
        EXPECT_EQ(modeOf(made + "/" + file), mode_t(0666)) << file;
    // The data files themselves are the accounts' business; the peer only takes the locks.
    QFile old(narrow + "/edit.lck");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(old.fileName()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    // A program folder both accounts use lets each make its work folder there.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0777), 0);

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEL_LOCK_PEER", QStringList{"peer", made, narrow, readOnly}.join('|'));
    peer.setProcessEnvironment(env);
    peer.setWorkingDirectory(QDir::rootPath());
    peer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LockFilePeer.TakesTheLocksAsAnotherAccount"});
    ASSERT_TRUE(peer.waitForFinished(peltest::kWaitMs)) << "the other account did not answer";
    QStringList lines;
    for (const QByteArray& l : peer.readAllStandardOutput().split('\n'))
        if (l.count('|') == 2) lines << QString::fromUtf8(l);
    const QString readOnlyText = QStringLiteral("読み取り専用のため書き込みできません。(%1)").arg(readOnly);
    const QStringList expected{
        "edit exclusive|1|",
        "edit shared|1|",
        "new year|1|",
        "folder use|1|",
        "work folder|1|" + made + "/WKData2/",
        "edit, narrow lock file|0|" +
            QStringLiteral("ロックファイル %1 に書き込む権限がないので実行できません。").arg(narrow + "/edit.lck"),
        "edit, read-only folder|0|" + readOnlyText,
        "new year, read-only folder|0|" + readOnlyText,
    };
    EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString())
        << peer.readAllStandardError().toStdString();
}
