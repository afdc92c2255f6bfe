// The chart's and the ratio screen's CSV readers given a file they cannot read: a folder chosen in
// place of the file, a file this account may not read. The user is told why in the program's
// words (not the file system's English text), and no table changes.
#include "common/TempDir.h"
#include "common/Waits.h"
#include "core/schema/Catalogue.h"
#include "masters/bumon/Ratios.h"
#include "masters/editor/ChartCsv.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace pel;
using db::Database;

namespace {

constexpr const char* kPeerEnv = "PEL_UNREADABLE_CSV_PEER";
// The account the peer runs as when the test runs as root (root reads any file).
constexpr uid_t kOtherAccount = 65534;

const QString kUnreadable = QStringLiteral("ファイルを読めません。\n%1\n%2");
const QString kFolder = QStringLiteral("ファイルではなくフォルダが指定されています。");
const QString kNoPermission = QStringLiteral("このファイルを読む権限がありません。");

// A data folder with the chart and its marks, and one account in it.
void makeYear(Database& aaa, const QString& folder) {
    aaa.open(folder);
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku"})
        aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
    aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, A00) VALUES ('42210', '消耗品費', 0, 2, 1)"));
}

QList<QVariantList> chartOf(Database& aaa) { return aaa.rows("SELECT * FROM kamoku ORDER BY code"); }

// Each reader over the file at `path` (the chart reads `folder`/kamoku.CSV): the message it
// raised, "" when none.
QStringList readBoth(Database& aaa, const QString& marksFile, const QString& chartFolder) {
    QStringList out;
    for (int reader = 0; reader < 2; ++reader) {
        ui::Messages shown;
        try {
            if (reader == 0) masters::readMarksCsv(aaa, marksFile, shown);
            else chart::readChartCsv(aaa, chartFolder, {QStringLiteral("kamoku")}, shown);
            out << QString();
        } catch (const db::DbError& e) {
            out << e.message();
        }
    }
    return out;
}

}  // namespace

TEST(UnreadableCsv, AFolderInPlaceOfTheFileIsSaidToBeOne) {
    peltest::TempDir tmp;
    Database aaa;
    makeYear(aaa, tmp.sub("data", true));
    const QList<QVariantList> before = chartOf(aaa);
    // The marks file and the chart's kamoku.CSV are both folders.
    const QString marks = tmp.sub("科目選択設定.CSV", true), charts = tmp.sub("charts", true);
    const QString chartFile = charts + "/kamoku.CSV";
    ASSERT_TRUE(QDir().mkpath(chartFile));
    EXPECT_EQ(readBoth(aaa, marks, charts),
              (QStringList{kUnreadable.arg(marks, kFolder), "kamoku.CSV：" + kUnreadable.arg(chartFile, kFolder)}));
    EXPECT_EQ(chartOf(aaa), before);
    EXPECT_FALSE(aaa.inTransaction());
}

// The reader as another account, which may not read the files: says what it was told.
TEST(UnreadableCsvPeer, ReadsAsAnotherAccount) {
    const QStringList args = qEnvironmentVariable(kPeerEnv).split('|');
    if (args.size() != 3) GTEST_SKIP() << "only as the other account's program";
    ASSERT_EQ(::setgid(kOtherAccount), 0);
    ASSERT_EQ(::setuid(kOtherAccount), 0);
    Database aaa;
    makeYear(aaa, args[0]);
    const QList<QVariantList> before = chartOf(aaa);
    for (const QString& m : readBoth(aaa, args[1], args[2])) std::printf("said:%s\n", m.toUtf8().toPercentEncoding().constData());
    std::printf("same:%d\n", chartOf(aaa) == before ? 1 : 0);
    std::fflush(stdout);
}

// Files of another account, readable by it alone (mode 0600): each reader says this account may
// not read the file, and the chart stays as it was.
TEST(UnreadableCsv, AFileThisAccountMayNotReadIsSaidToBeOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second account";
    peltest::TempDir tmp;
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString data = tmp.sub("data", true), charts = tmp.sub("charts", true);
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), kOtherAccount, kOtherAccount), 0);
    const QString marks = tmp.sub("marks.csv"), chartFile = charts + "/kamoku.CSV";
    for (const QString& f : {marks, chartFile}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"code\",\"科目名\"\r\n\"42210\",\"消耗品費\"\r\n");
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0600), 0);
    }
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPeerEnv, QStringList{data, marks, charts}.join('|'));
    peer.setProcessEnvironment(env);
    peer.setWorkingDirectory(QDir::rootPath());
    peer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UnreadableCsvPeer.ReadsAsAnotherAccount"});
    ASSERT_TRUE(peer.waitForFinished(peltest::kWaitMs)) << "the other account did not answer";
    QStringList said;
    bool same = false;
    for (const QByteArray& l : peer.readAllStandardOutput().split('\n')) {
        if (l.startsWith("said:")) said << QString::fromUtf8(QByteArray::fromPercentEncoding(l.mid(5)));
        if (l.startsWith("same:")) same = l.mid(5) == "1";
    }
    EXPECT_EQ(said, (QStringList{kUnreadable.arg(marks, kNoPermission),
                                 "kamoku.CSV：" + kUnreadable.arg(chartFile, kNoPermission)}))
        << peer.readAllStandardError().toStdString();
    EXPECT_TRUE(same);
}
