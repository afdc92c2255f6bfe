// A second program logs in on a year that this program has open, as a colleague at another
// computer does: a login that changes nothing leaves the year's file byte for byte as it was (so
// that totals made from it stay current); a folder the colleague's account cannot write opens
// read-only with a message naming it, never with the bare shutdown text.
#include "StartupFixture.h"

#include "common/FileBytes.h"
#include "common/PeerProgram.h"
#include "core/startup/DataPaths.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using namespace pel::core;
using namespace startup_test;

namespace {

constexpr const char* kLoginEnv = "PEL_PEER_LOGIN";
// The account the colleague's program runs as when this one runs as root (root writes any
// folder, so a read-only folder is only read-only to another account).
constexpr uid_t kOtherAccount = 65534;

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// Every file of the program folder becomes the colleague's account's, as in a program folder
// that account installed and this one shares.
void handToTheOtherAccount(const QString& dir) {
    if (::geteuid() != 0) return;
    auto own = [](const QString& p) { ASSERT_EQ(::chown(QFile::encodeName(p).constData(), kOtherAccount, kOtherAccount), 0); };
    own(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) own(it.next());
}

}  // namespace

// The colleague's program: logs in on the program folder it is given with the password given (as
// the other account when started by root) and says what it showed and what it opened.
TEST(LoginPeer, LogsInAndSaysWhatItSaw) {
    const QStringList args = qEnvironmentVariable(kLoginEnv).split('|');
    if (args.size() != 2) GTEST_SKIP() << "only as the colleague's program";
    if (::geteuid() == 0) {
        ASSERT_EQ(::setgid(kOtherAccount), 0);
        ASSERT_EQ(::setuid(kOtherAccount), 0);
    }
    ScopedDM dm(args[0]);
    pel::ui::ScopedScript script;
    LoginAs login(args[1]);
    Tmain w(*dm);
    w.startSequence();
    std::printf("shown:%s\n", script->texts().join('|').toUtf8().constData());
    std::printf("open:%d\n", dm->state().StartAbort ? 0 : 1);
    std::printf("entry:%d\n", w.commandButton(QStringLiteral("BtnInput3"))->isEnabled() ? 1 : 0);
    // The commands a view-only login keeps that write the year all the same.
    QStringList writers;
    for (const char* id : {"BtnLock", "BtnKatudo", "BtnZenjitu", "BtnConvert", "BtnLinkD", "BtnKingakuCH"})
        if (w.commandButton(QString::fromLatin1(id))->isEnabled()) writers << QString::fromLatin1(id);
    std::printf("writers:%s\n", writers.join(' ').toUtf8().constData());
    // Whether the database layer itself refuses the year's writes.
    std::printf("layer:%d\n", dm->AAA().isOpen() && dm->AAA().isReadOnly() ? 1 : 0);
    std::fflush(stdout);
}

TEST(SecondLogin, WritesNothingIntoTheYearAndOpensAReadOnlyFolderReadOnly) {
    MenuOnYear menu;  // this clerk's program, open on the year
    const QString prog = menu.prog.dir;
    const QString data = prog + QStringLiteral("/2024");
    const QString file = data + QStringLiteral("/tables.db");
    handToTheOtherAccount(prog);
    const QString shownData = QDir::toNativeSeparators(resolveDataPath(QStringLiteral("2024/"), prog));
    const QString readOnly = QStringLiteral("データフォルダ【%1】は読み取り専用のため、参照のみで開きます。").arg(shownData);
    const QString allWriters = QStringLiteral("BtnLock BtnKatudo BtnZenjitu BtnConvert BtnLinkD BtnKingakuCH");
    // The data folder as another account finds it on a read-only share.
    auto readOnlyData = [&] {
        setMode(file, 0444);
        setMode(data, 0555);
    };
    // Every folder and file of the program folder, settings, work folders and year alike.
    auto setAll = [&](mode_t folders, mode_t files) {
        QDirIterator it(prog, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            setMode(p, QFileInfo(p).isDir() ? folders : files);
        }
        setMode(prog, folders);
    };
    // The whole program folder on a read-only medium.
    auto readOnlyProgram = [&] { setAll(0555, 0444); };
    const struct {
        const char* name;
        QString password;
        std::function<void()> before;
        QString shown;
        int open;
        int entry;  // 振替仕訳入力 enabled
        QString writers;
        int layer;  // the year's database refuses writes
    } cases[] = {
        {"a colleague's login", kDefaultPassword, [] {}, QString(), 1, 1, allWriters, 0},
        {"a view-only login", QStringLiteral("00000"), [] {}, QString(), 1, 0, allWriters, 1},
        {"a login where the folder is read-only", kDefaultPassword, readOnlyData, readOnly, 1, 0, QString(), 1},
        {"the whole program folder read-only", kDefaultPassword, readOnlyProgram,
         QStringLiteral("プログラムフォルダ【%1】は読み取り専用のため開けません。").arg(QDir::toNativeSeparators(prog)), 0,
         0, QString(), 0},
        {"a read-only year that needs a write to open (its start date unset)", kDefaultPassword,
         [&] {
             menu.dm->AAA().exec(QStringLiteral("UPDATE head SET \"会計期首\" = NULL"));
             readOnlyData();
         },
         QStringLiteral("データフォルダ【%1】は読み取り専用のため開けません。").arg(shownData), 0, 0, QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const QByteArray before = peltest::bytesOf(file);
        const QString mark = menu.dm->AAA().changeMark();
        ASSERT_FALSE(before.isEmpty());
        peltest::PeerProgram colleague(QStringLiteral("LoginPeer.LogsInAndSaysWhatItSaw"),
                                       {{QString::fromLatin1(kLoginEnv), prog + '|' + c.password}});
        EXPECT_EQ(colleague.awaitLine("shown:"), c.shown) << colleague.said();
        EXPECT_EQ(colleague.awaitLine("open:"), QString::number(c.open));
        if (c.open == 1) {
            EXPECT_EQ(colleague.awaitLine("entry:"), QString::number(c.entry));
            EXPECT_EQ(colleague.awaitLine("writers:"), c.writers);
            EXPECT_EQ(colleague.awaitLine("layer:"), QString::number(c.layer));
        }
        EXPECT_TRUE(colleague.finish());
        EXPECT_TRUE(peltest::bytesOf(file) == before) << "the year's file was written";
        EXPECT_EQ(menu.dm->AAA().changeMark().toStdString(), mark.toStdString());
        setAll(0755, 0644);
    }
}
