// The repair beside another program that has the same year open: it must not replace the file
// under it. The other program is this test binary started a second time, holding the folder open.
#include "core/tools/Repair.h"
#include "common/Waits.h"
#include "core/tools/ui/TReIndex.h"
#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <iostream>
#include <string>

namespace {

constexpr const char* kHoldEnv = "PEL_TEST_HOLD_FOLDER";

using peltest::bytesOf;

}  // namespace

// The other program: opens the folder as the main menu does (a department table in use), says so
// and keeps it open until its input closes. Does nothing in an ordinary run.
TEST(RepairPeer, HoldsTheFolderOpen) {
    const QString folder = qEnvironmentVariable(kHoldEnv);
    if (folder.isEmpty()) GTEST_SKIP() << "only as the second program";
    pel::db::Database aaa;
    aaa.open(folder);
    aaa.exec("INSERT INTO BUMON VALUES(9, '他のプログラム')");
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST(Repair, RefusedWhileAnotherProgramHasTheFolderOpen) {
    peltest::TempDir tmp;
    const QString data = tmp.sub("2024", true);
    const QString work = tmp.sub("WKData", true);
    {
        pel::db::Database aaa, www;
        aaa.open(data);
        aaa.exec("CREATE TABLE BUMON(code INTEGER PRIMARY KEY, Bumonmei VARCHAR(40))");
        www.open(work);
        www.exec("CREATE TABLE WKTBL0(renNo SMALLINT PRIMARY KEY, code1 VARCHAR(5), F SMALLINT)");
    }

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHoldEnv, data);
    peer.setProcessEnvironment(env);
    peer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RepairPeer.HoldsTheFolderOpen"});
    ASSERT_TRUE(peer.waitForStarted(peltest::kWaitMs));
    QByteArray out;
    while (!out.contains("ready") && peer.waitForReadyRead(peltest::kWaitMs)) out += peer.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready")) << out.toStdString();

    const QByteArray before = bytesOf(data + "/tables.db");
    pel::core::TReIndex f;
    f.dataFolder = data + "/";
    f.workFolder = work + "/";
    int closed = 0, reopened = 0;
    f.closeData = [&] { ++closed; };
    f.reopenData = [&] { ++reopened; };
    {
        pel::ui::ScopedScript script;
        f.Work();
        EXPECT_EQ(script->texts(), QStringList({QStringLiteral("他のユーザーが使用中なので実行できません。\n"
                                                               "このデータを開いている他のプログラムを終了してから、もう一度実行してください。")}));
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(bytesOf(data + "/tables.db"), before);
    EXPECT_TRUE(QDir(data).entryList({"*.damaged-*", "*.recovering"}).isEmpty());

    // While the repair holds a folder, the other way round: opening it is refused.
    {
        pel::db::FolderUse use = pel::db::FolderUse::tryExclusive(work);
        ASSERT_TRUE(use);
        pel::db::Database www;
        EXPECT_THROW(www.open(work), pel::db::DbError);
    }

    // Once the other program has left, the repair runs, and the row it wrote is there.
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(peltest::kWaitMs));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardOutput().toStdString();
    {
        pel::ui::ScopedScript script;
        f.Work();
        EXPECT_EQ(script->texts(), QStringList({pel::core::repairDoneMessage()}));
    }
    pel::db::Database aaa;
    aaa.open(data);
    EXPECT_EQ(aaa.scalar("SELECT Bumonmei FROM BUMON WHERE code=9").toString(), QStringLiteral("他のプログラム"));
}
