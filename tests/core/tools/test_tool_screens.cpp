/*
 * Drives the tool screens through ScreenRegistry and the data module: the repair run on a normal
 * disk and on a full one, and the backup screen. Program sets up a temporary program directory
 * with a data module whose three databases each hold one small table. ScopedScript records the
 * messages the screens show, so the tests can compare them word for word.
 */
#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/tools/Repair.h"
#include "core/tools/ui/TdataBackUpB.h"
#include "core/tools/ui/ToolScreens.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/FileBytes.h"
#include "common/FullDisk.h"
#include "common/TempDir.h"
#include "common/widgets/Modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace pel::core;

namespace {

struct Program {
    peltest::TempDir tmp;
    QString prog = tmp.sub("prog", true);
    ScopedDM dm{prog};
    Program() {
        // The year folder is set before any table is created; the full-disk test expects the data
        // file under prog/2024.
        dm->state().DataPathName = "2024/";
        dm->DataPath();
        dm->AAA().exec("CREATE TABLE BUMON(code INTEGER, Bumonmei VARCHAR(40), PRIMARY KEY(code));"
                       "INSERT INTO BUMON VALUES(0,'法人全体'),(1,'本部');");
        // WKTBL0's numbers 9 and 5 run against the order of its codes, so the repair's renumbering
        // is visible: 1000 becomes 1 and 2000 becomes 2.
        dm->WWW().exec("CREATE TABLE WKTBL0(renNo SMALLINT, code1 VARCHAR(5), F SMALLINT, PRIMARY KEY(renNo));"
                       "INSERT INTO WKTBL0 VALUES(9,'2000',0),(5,'1000',0);");
        dm->HM().exec("CREATE TABLE HeadM(\"法人名\" VARCHAR(100), PM13 INTEGER, PathName2 VARCHAR(100));"
                      "INSERT INTO HeadM(\"法人名\") VALUES('学校法人');");
    }
};

}  // namespace

TEST(ToolScreens, RepairRunOnTheDataModule) {
    Program p;
    pel::ui::ScopedScript script;
    registerToolScreens();
    // open returns 1 here, and the only message shown is the repair-done text.
    EXPECT_EQ(ScreenRegistry::open("TReIndex"), 1);
    EXPECT_EQ(script->texts(), QStringList({repairDoneMessage()}));
    ASSERT_TRUE(p.dm->AAA().isOpen());
    EXPECT_EQ(p.dm->AAA().scalar("SELECT count(*) FROM BUMON").toInt(), 2);
    EXPECT_EQ(p.dm->WWW().rows("SELECT renNo, code1 FROM WKTBL0 ORDER BY renNo"),
              QList<QVariantList>({{1, "1000"}, {2, "2000"}}));
}

// The repair run on a full disk, as the clerk sees it: both files and the learning list are left
// byte for byte as they were, the report says that the disk is full and what to do, and no
// closing message sends the clerk for help.
TEST(ToolScreens, RepairRunOnAFullDisk) {
    Program p;
    pel::ui::ScopedScript script;
    registerToolScreens();
    const QString data = p.prog + "/2024/tables.db", work = p.prog + "/WKData/tables.db";
    const QByteArray dataWas = peltest::bytesOf(data), workWas = peltest::bytesOf(work);
    ASSERT_FALSE(dataWas.isEmpty());
    ASSERT_FALSE(workWas.isEmpty());
    {
        // Zero free space refuses writes under the program folder for this block only; both
        // database files must stay byte for byte as they were.
        peltest::FullDisk full(0, p.prog.toStdString());
        EXPECT_EQ(ScreenRegistry::open("TReIndex"), 1);
        EXPECT_GT(peltest::FullDisk::refused(), 0);
        EXPECT_EQ(peltest::bytesOf(data), dataWas);
        EXPECT_EQ(peltest::bytesOf(work), workWas);
    }
    const QString file = QStringLiteral("\n　修復を実行できなかったため、このファイルは何も変更していません。"
                                        "\n　・最適化に失敗しました（ディスクに空きがありません）");
    // Each file is listed with the same two lines, then the WKTBL0 failure, then the advice; the
    // full-disk cause appears in parentheses.
    EXPECT_EQ(script->texts(), QStringList(QStringLiteral("修復できなかったものがあります。\n\n") + data + file + "\n\n" + work + file +
                                           QStringLiteral("\n\n　・学習箱 WKTBL0 の番号を振り直せません（ディスクに空きがありません）"
                                                          "\n\nディスクの空きを増やしてから、もう一度実行してください。")));
    ASSERT_TRUE(p.dm->AAA().isOpen());
    // WKTBL0 keeps its old numbers 5 and 9, since the renumbering could not be written.
    EXPECT_EQ(p.dm->WWW().rows("SELECT renNo, code1 FROM WKTBL0 ORDER BY renNo"), QList<QVariantList>({{5, "1000"}, {9, "2000"}}));
}

TEST(ToolScreens, BackupScreenOnTheDataModule) {
    Program p;
    pel::ui::ScopedScript script;
    // Runs when the backup dialog opens: it types bk as the destination and clicks Button2.
    peltest::onModal<TdataBackUpB>([](TdataBackUpB* f) {
        f->Edit1->setText("bk");
        f->Button2->click();
    });
    EXPECT_EQ(openTdataBackUpB(nullptr), 1);
    ASSERT_EQ(script->texts().size(), 1);
    EXPECT_TRUE(script->texts()[0].startsWith(QStringLiteral("データのバックアップは終わりました。\n保存先は　bk/")));
    // The chosen folder is kept in HeadM.PathName2, and the bk folder is created under the program
    // directory.
    EXPECT_EQ(p.dm->HM().scalar("SELECT PathName2 FROM HeadM").toString(), "bk");
    EXPECT_TRUE(QFileInfo::exists(p.prog + "/bk"));
}
