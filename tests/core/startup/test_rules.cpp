// Rules of the start-up that need no database: password digests, the login decision, data-folder
// paths, the fiscal year of a date and the verified download of maintenance programs.
#include "core/startup/DataPaths.h"
#include "core/startup/LoginRules.h"
#include "core/startup/ui/MaintenanceCommands.h"
#include "core/startup/Passwords.h"
#include "core/startup/Today.h"
#include "common/TempDir.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace pel::core;

// Each call to hashPassword uses its own salt, so two digests of the same text differ and neither
// contains the text. userPasswordText pads to four digits and viewPasswordText to five, without
// cutting longer numbers: 12 gives "0012", 0 gives "00000", and 123456 keeps all six digits.
TEST(Passwords, DigestIsSaltedAndVerifies) {
    const QString a = hashPassword(QStringLiteral("0012"));
    const QString b = hashPassword(QStringLiteral("0012"));
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_FALSE(a.contains(QStringLiteral("0012")));
    EXPECT_TRUE(isPasswordDigest(a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("0012"), a));
    EXPECT_FALSE(verifyPassword(QStringLiteral("12"), a));
    // A stored value that is the plain password rather than a digest is refused, even when it
    // equals the typed text.
    EXPECT_FALSE(verifyPassword(QStringLiteral("0012"), QStringLiteral("0012")));
    EXPECT_EQ(userPasswordText(12), QStringLiteral("0012"));
    EXPECT_EQ(viewPasswordText(0), QStringLiteral("00000"));
    EXPECT_EQ(viewPasswordText(123456), QStringLiteral("123456"));
}

// `none` holds only the default password and the master digest; `set` copies it and adds a user
// digest for 12 and a view digest for 77. The table expects the default password to work only
// while no user digest is stored, the master code in both sets, and the zero view password only
// while no view digest is stored. Typed text must match the padded width exactly: "12" and "0000"
// are refused.
TEST(Login, Decisions) {
    LoginSecrets none;
    none.defaultPassword = QStringLiteral("2580");
    none.masterDigest = hashPassword(QStringLiteral("9753"));
    LoginSecrets set = none;
    set.userDigest = hashPassword(userPasswordText(12));
    set.viewDigest = hashPassword(viewPasswordText(77));
    struct Case {
        const char* name;
        const LoginSecrets* s;
        QString typed;
        LoginResult want;
    } cases[] = {
        {"default password without a user password", &none, "2580", LoginResult::Full},
        {"master code", &none, "9753", LoginResult::Full},
        {"zero view-only password in five digits", &none, "00000", LoginResult::ViewOnly},
        {"zero view-only in four digits is wrong", &none, "0000", LoginResult::Refused},
        {"default refused once a password is set", &set, "2580", LoginResult::Refused},
        {"user password with leading zeros", &set, "0012", LoginResult::Full},
        {"user password without its zeros", &set, "12", LoginResult::Refused},
        {"master code still accepted", &set, "9753", LoginResult::Full},
        {"view-only password", &set, "00077", LoginResult::ViewOnly},
        {"zero view-only no longer valid", &set, "00000", LoginResult::Refused},
        {"empty text", &set, "", LoginResult::Refused},
    };
    // Each row prints its name on failure, so a failing case can be told apart inside the single
    // loop.
    for (const auto& c : cases) EXPECT_EQ(checkLogin(*c.s, c.typed), c.want) << c.name;
}

// normalizeDataPath trims surrounding spaces, turns backslashes into slashes and ends the path
// with exactly one slash; an empty path stays empty. dataPathFromChosenFolder makes a folder
// inside the program folder relative, whether or not the program folder is given with a trailing
// slash.
TEST(DataPaths, NormalizeAndMakeRelative) {
    EXPECT_EQ(normalizeDataPath(QStringLiteral(" D:\\Books ")), QStringLiteral("D:/Books/"));
    EXPECT_EQ(normalizeDataPath(QStringLiteral("2024/")), QStringLiteral("2024/"));
    EXPECT_EQ(normalizeDataPath(QString()), QString());
    const QString prog = QStringLiteral("/opt/prog");
    EXPECT_EQ(dataPathFromChosenFolder(QStringLiteral("/opt/prog/2025"), prog), QStringLiteral("2025/"));
    EXPECT_EQ(dataPathFromChosenFolder(QStringLiteral("/opt/prog/a/2025/"), prog + "/"),
              QStringLiteral("a/2025/"));
    // A sibling whose name merely begins like the program folder stays absolute.
    EXPECT_EQ(dataPathFromChosenFolder(QStringLiteral("/opt/prog2/2025"), prog),
              QStringLiteral("/opt/prog2/2025/"));
    // Choosing the program folder itself gives back its absolute path with a slash, not a relative
    // one.
    EXPECT_EQ(dataPathFromChosenFolder(prog, prog), QStringLiteral("/opt/prog/"));
    // resolveDataPath joins a relative path under the program folder and only adds the trailing
    // slash to an absolute one, so "2024/" resolves to "/opt/prog/2024/".
    EXPECT_EQ(resolveDataPath(QStringLiteral("2024/"), prog), QStringLiteral("/opt/prog/2024/"));
    EXPECT_EQ(resolveDataPath(QStringLiteral("/data/2024"), prog), QStringLiteral("/data/2024/"));
}

// Dates from March onward fall in that calendar year's fiscal year, while January and February
// fall in the previous one: 2025-02-28 gives 2024 and 2025-03-01 gives 2025.
TEST(Today, FiscalYear) {
    EXPECT_EQ(fiscalYearOf(QDate(2025, 2, 28)), 2024);
    EXPECT_EQ(fiscalYearOf(QDate(2025, 1, 1)), 2024);
    EXPECT_EQ(fiscalYearOf(QDate(2025, 3, 1)), 2025);
    EXPECT_EQ(fiscalYearOf(QDate(2025, 12, 31)), 2025);
    // setToday pins what today() returns for the whole process; an invalid QDate restores the
    // system date, so the test resets it before ending.
    setToday(QDate(2030, 5, 5));
    EXPECT_EQ(today(), QDate(2030, 5, 5));
    setToday({});
    EXPECT_EQ(today(), QDate::currentDate());
}

namespace {
// A fake server: url -> contents.
struct FakeServer {
    // Body served for each URL; a download from a URL missing here reports failure and writes no
    // file.
    QMap<QString, QByteArray> files;
    // Program path and arguments of each successful start, in call order.
    QList<QPair<QString, QStringList>> started;
    // When set, start reports failure and records nothing.
    bool startFails = false;
    // Both callbacks capture this pointer, so they read and write this server's maps and flag.
    MaintenanceServices services() {
        MaintenanceServices s;
        s.download = [this](const QString& url, const QString& file) {
            if (!files.contains(url)) return false;
            QFile f(file);
            // QFile::write returns -1 on error, so an empty body, which writes 0 bytes, still
            // counts as a successful download.
            return f.open(QIODevice::WriteOnly) && f.write(files[url]) >= 0;
        };
        s.start = [this](const QString& p, const QStringList& a) {
            if (startFails) return false;
            started.append({p, a});
            return true;
        };
        return s;
    }
};
// Lower-case hex SHA-256 of the bytes, the form a ".sha256" file beside a download carries.
QByteArray sha(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}
}  // namespace

// The server always serves the updater body and, unless the case's digest is empty, a ".sha256"
// file beside it; every question is answered Yes. Only a digest that matches starts the updater.
// The matching case adds two spaces, a file name and a newline after the hash, and it is still
// accepted.
TEST(Maintenance, VersionUpStartsOnlyAVerifiedUpdater) {
    peltest::TempDir dir;
    MaintenanceAddresses a{QStringLiteral("https://example.test/dload"),
                           QStringLiteral("https://example.test/Pelmora"),
                           QStringLiteral("https://example.test/qs")};
    const QString fail = QStringLiteral("バージョンアップが正常に出来ませんでした。");
    struct Case {
        const char* name;
        QByteArray digest;  // published beside the program; empty: none published
        bool startFails;
        bool started;
    } cases[] = {
        {"matching digest", sha("UPDATER") + "  dload\n", false, true},
        {"wrong digest", sha("OTHER"), false, false},
        {"no digest published", QByteArray(), false, false},
        {"start fails", sha("UPDATER"), true, false},
    };
    for (const auto& c : cases) {
        FakeServer server;
        server.files[a.updaterUrl] = "UPDATER";
        if (!c.digest.isEmpty()) server.files[a.updaterUrl + ".sha256"] = c.digest;
        server.startFails = c.startFails;
        setMaintenanceServices(server.services());
        pel::ui::ScopedScript script;
        script->answer(pel::ui::Answer::Yes);
        EXPECT_EQ(runVersionUp(a, dir.path(), nullptr), c.started) << c.name;
        // The first message is the confirmation question in every case, whether or not the updater
        // later starts.
        EXPECT_EQ(script->shown.first().text,
                  QStringLiteral("バージョンアップを実行しますか。\nただし、ソフトの更新中は実行できない場合があります。"));
        if (c.started) {
            ASSERT_EQ(server.started.size(), 1);
            // The updater receives the program file URL and an empty second argument.
            EXPECT_EQ(server.started[0].second, (QStringList{a.programFileUrl, QString()}));
            EXPECT_EQ(script->shown.size(), 1);
        } else {
            EXPECT_EQ(script->lastText(), fail) << c.name;
            // In the start-failure case the digest matched, so the check that nothing was started
            // and that no "dload" file was left in the folder applies only to the refused digests.
            if (!c.startFails) {
                EXPECT_TRUE(server.started.isEmpty()) << c.name;
                EXPECT_FALSE(QFile::exists(dir.path() + "/dload")) << c.name;
            }
        }
    }
    setMaintenanceServices({});
}

// The remote tool served over plain http is refused even though its digest matches, and nothing
// starts. Over https the download and check pass, so forcing start to fail shows a separate
// remote-maintenance message.
TEST(Maintenance, RemoteMessagesAndPlainHttpRefused) {
    peltest::TempDir dir;
    MaintenanceAddresses a{{}, {}, QStringLiteral("http://example.test/qs")};
    FakeServer server;
    server.files[a.remoteUrl] = "QS";
    server.files[a.remoteUrl + ".sha256"] = sha("QS");
    setMaintenanceServices(server.services());
    {
        pel::ui::ScopedScript script;
        script->answer(pel::ui::Answer::Yes);
        runRemoteMaintenance(a, dir.path(), nullptr);
        EXPECT_EQ(script->lastText(), QStringLiteral("メンテナンスツールが正常に出来ませんでした。"));
        EXPECT_TRUE(server.started.isEmpty());
    }
    // Both the body and its digest are registered again under the new https URL, because the map
    // is keyed by the full URL.
    a.remoteUrl = QStringLiteral("https://example.test/qs");
    server.files[a.remoteUrl] = "QS";
    server.files[a.remoteUrl + ".sha256"] = sha("QS");
    server.startFails = true;
    {
        pel::ui::ScopedScript script;
        script->answer(pel::ui::Answer::Yes);
        runRemoteMaintenance(a, dir.path(), nullptr);
        EXPECT_EQ(script->lastText(), QStringLiteral("リモートメンテナンスが出来ませんでした。"));
    }
    setMaintenanceServices({});
}
