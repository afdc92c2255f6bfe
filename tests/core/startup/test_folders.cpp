// The data-folder dialog, the register of years and the data lock, on real folders.
#include "StartupFixture.h"

#include "core/dm/SharedState.h"
#include "core/startup/ui/DataFolderAsk.h"
#include "core/startup/DataLock.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/LoginRules.h"
#include "core/startup/Passwords.h"
#include "core/startup/ui/U_PassChk.h"
#include "core/startup/ui/U_DataPath.h"
#include "core/startup/ui/U_Lock.h"
#include "core/startup/ui/U_PathRec.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "common/FileBytes.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

using namespace pel::core;
using namespace startup_test;
using pel::ui::Answer;

namespace {

const QString kOther = QStringLiteral("会計のバージョンが違いますので、実行できません。");
const QString kNotData = QStringLiteral("この会計のデータディレクトリではありませんので、ご確認ください。");

struct Env {
    ProgramFolder prog;
    pel::db::Database hm;
    SharedState st;
    Env() {
        hm.open(prog.dir);
        st.ProgramDir = prog.dir;
        st.DataPathName = QStringLiteral("old/");
    }
    QString stored() { return hm.scalar("SELECT PathName1 FROM headM").toString(); }
};

}  // namespace

TEST(DataFolders, EditionStampRules) {
    struct Case {
        const char* name;
        QString stamp;
        bool viaRegister;
        bool accepted;
        QString stampAfter;
    } cases[] = {
        {"this edition", "Pelmora", false, true, "Pelmora"},
        {"this edition in lower case", "pelmora", false, true, "pelmora"},
        {"empty stamp is written", "", false, true, "Pelmora"},
        {"Dorvent counts as empty in the dialog", "Dorvent", false, true, "Pelmora"},
        {"Dorvent refused by the register", "Dorvent", true, false, "Dorvent"},
        {"Hollind counts as empty in the register", "Hollind", true, true, "Pelmora"},
        {"another edition", "Kestrel", false, false, "Kestrel"},
        {"another edition in the register", "Kestrel", true, false, "Kestrel"},
    };
    for (const auto& c : cases) {
        Env e;
        const QString folder = e.prog.dir + "/2024";
        DataFolderSetup setup;
        setup.stamp = c.stamp;
        makeDataFolder(folder, setup);
        pel::ui::ScopedScript script;
        const bool ok = c.viaRegister ? selectRegisteredPath("2024", e.hm, e.st, nullptr) == 1
                                      : acceptDataPath(" 2024 ", e.hm, e.st, nullptr);
        EXPECT_EQ(ok, c.accepted) << c.name;
        EXPECT_EQ(dataScalar(folder, "SELECT PassWord FROM head").toString(), c.stampAfter) << c.name;
        if (ok) {
            EXPECT_EQ(e.st.DataPathName, QStringLiteral("2024/")) << c.name;
            EXPECT_EQ(e.stored(), QStringLiteral("2024/")) << c.name;
            EXPECT_TRUE(script->texts().isEmpty()) << c.name;
        } else {
            // A refused path is not stored.
            EXPECT_EQ(e.st.DataPathName, QStringLiteral("old/")) << c.name;
            EXPECT_EQ(e.stored(), QString()) << c.name;
            EXPECT_EQ(script->texts(), QStringList{kOther}) << c.name;
        }
    }
}

TEST(DataFolders, FoldersWithoutDataAndMissingFolders) {
    Env e;
    QDir().mkpath(e.prog.dir + "/empty");
    {
        pel::ui::ScopedScript script;
        EXPECT_FALSE(acceptDataPath("empty", e.hm, e.st, nullptr));
        EXPECT_EQ(selectRegisteredPath("empty/", e.hm, e.st, nullptr), -1);
        EXPECT_EQ(script->texts(), (QStringList{kNotData, kNotData}));
    }
    {
        pel::ui::ScopedScript script;
        EXPECT_EQ(selectRegisteredPath("missing/", e.hm, e.st, nullptr), -1);
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("データパス名が不正ですので、選択できません。")});
        EXPECT_FALSE(QFileInfo::exists(e.prog.dir + "/missing"));
    }
    {
        pel::ui::ScopedScript script;
        script->answer(Answer::No);
        EXPECT_FALSE(acceptDataPath("missing", e.hm, e.st, nullptr));
        EXPECT_FALSE(QFileInfo::exists(e.prog.dir + "/missing"));
        script->answer(Answer::Yes);
        EXPECT_TRUE(acceptDataPath(e.prog.dir + "/missing\\deeper", e.hm, e.st, nullptr));
        EXPECT_TRUE(QFileInfo(e.prog.dir + "/missing/deeper").isDir());
        EXPECT_EQ(e.stored(), e.prog.dir + "/missing/deeper/");
    }
    {
        // A file where a folder level should be: nothing can be created.
        QFile f(e.prog.dir + "/afile");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        pel::ui::ScopedScript script;
        script->answer(Answer::Yes);
        EXPECT_FALSE(acceptDataPath("afile/x", e.hm, e.st, nullptr));
        EXPECT_EQ(script->lastText(),
                  QStringLiteral("データパス名が不正ですので、新規にデータフォルダの作成が出来ません。"));
    }
}

// A view-only login stores the chosen path but leaves the folder's stamp alone.
TEST(DataFolders, ViewOnlyStoresOnlyThePath) {
    Env e;
    e.st.MirudakeFlg = 1;
    const QString folder = e.prog.dir + "/2024";
    DataFolderSetup setup;
    setup.stamp.clear();
    makeDataFolder(folder, setup);
    pel::ui::ScopedScript script;
    EXPECT_TRUE(acceptDataPath("2024", e.hm, e.st, nullptr));
    EXPECT_EQ(e.st.DataPathName, QStringLiteral("2024/"));
    EXPECT_EQ(e.stored(), QStringLiteral("2024/"));
    EXPECT_EQ(dataScalar(folder, "SELECT PassWord FROM head").toString(), QString());
}

TEST(DataPathDialog, BrowseMakesTheFolderRelativeAndExecAccepts) {
    Env e;
    makeDataFolder(e.prog.dir + "/2025");
    TodayIs day(QDate(2025, 2, 1));
    pel::ui::ScopedScript script;
    script->answer(e.prog.dir + "/2025");
    TDataPath dlg(e.hm, e.st);
    EXPECT_EQ(dlg.EditPath->text(), QStringLiteral("2024/"));  // offered and stored
    EXPECT_EQ(dlg.LabelEx1->text(), QStringLiteral("(例１) 2024/"));
    EXPECT_EQ(e.stored(), QStringLiteral("2024/"));
    dlg.BtnBrowse->click();
    EXPECT_EQ(script->choosers, QStringList{QStringLiteral("フォルダ参照")});
    EXPECT_EQ(dlg.EditPath->text(), QStringLiteral("2025/"));
    dlg.BtnExec->click();
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(e.stored(), QStringLiteral("2025/"));
}

// The dialog shows what is stored: PathName1 on opening, and again after a refusal with a message
// or a declined creation; a refused path is never stored.
TEST(DataPathDialog, ShowsTheStoredPathAgainAfterARefusal) {
    Env e;
    e.prog.exec("UPDATE headM SET PathName1 = '2023/'");
    QDir(e.prog.dir).mkpath("empty");
    const struct {
        const char* name;
        QString typed;
        Answer answer;
        QStringList messages;
        QString field;  // after 実　行
    } cases[] = {
        {"not a data folder", "empty", Answer::Yes, {kNotData}, "2023/"},
        {"creation declined", "new", Answer::No,
         {QStringLiteral("新規にデータフォルダを作成しますがよろしいですか。")}, "2023/"},
        {"empty path: silent, nothing reloaded", "", Answer::Yes, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pel::ui::ScopedScript script;
        script->answer(c.answer);
        TDataPath dlg(e.hm, e.st);
        EXPECT_EQ(dlg.EditPath->text(), QStringLiteral("2023/"));
        dlg.EditPath->setText(c.typed);
        dlg.BtnExec->click();
        EXPECT_FALSE(dlg.accepted());
        EXPECT_EQ(script->texts(), c.messages);
        EXPECT_EQ(dlg.EditPath->text(), c.field);
        EXPECT_EQ(e.stored(), QStringLiteral("2023/"));
        EXPECT_FALSE(QFileInfo::exists(e.prog.dir + "/new"));
    }
}

TEST(PathRecDialog, AddDeleteAndSearch) {
    Env e;
    makeDataFolder(e.prog.dir + "/2024");
    e.st.DataPathName = QStringLiteral("2024/");
    pel::ui::ScopedScript script;
    {
        TPathRec dlg(e.hm, e.st);
        EXPECT_EQ(dlg.EditOld->text(), QStringLiteral("2024/"));
        EXPECT_EQ(dlg.rowCount(), 0);
        for (int i = 0; i < 5; ++i) dlg.BtnAddClick();
        EXPECT_EQ(e.hm.scalar("SELECT group_concat(No) FROM PathRec").toString(), QStringLiteral("1,2,3,4,5"));
        dlg.setCurrentRow(2);
        script->answer(Answer::Yes);
        dlg.BtnDeleteClick();
        EXPECT_EQ(script->lastText(), QStringLiteral("カーソルポインタがあるレコードを削除します。"));
        dlg.BtnAddClick();
        EXPECT_EQ(e.hm.scalar("SELECT group_concat(No) FROM PathRec").toString(), QStringLiteral("1,2,4,5,6"));
        e.hm.exec("UPDATE PathRec SET \"データパス名\" = '2024/' WHERE No = 4");
    }
    TPathRec dlg(e.hm, e.st);
    EXPECT_EQ(dlg.currentRow(), 2);  // the row of the open folder
    dlg.BtnSelectClick();
    EXPECT_TRUE(dlg.selected());
}

TEST(DataLock, LockOnceAndGuardTheFolder) {
    ProgramFolder prog;
    const QString folder = prog.dir + "/2024";
    makeDataFolder(folder);
    pel::db::Database aaa;
    aaa.open(folder);
    {
        pel::ui::ScopedScript script;
        TLockFm dlg(aaa, QStringLiteral("2024/"));
        EXPECT_EQ(dlg.LabelPath->text(), QStringLiteral("ロックするデータパス名 ： 2024/"));
        dlg.DateEdit1->setDate(QDate(2025, 6, 30));
        script->answer(Answer::No);
        dlg.BtnExecClick();
        EXPECT_EQ(script->lastText(), QStringLiteral("実行してもよいですか。"));
        EXPECT_EQ(aaa.rowCount("LockF"), 0);
        script->answer(Answer::Yes);
        dlg.BtnExecClick();
        EXPECT_EQ(script->texts().size(), 2);
    }
    LockState s = readLock(aaa);
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.date, QDate(2025, 6, 30));
    {
        pel::ui::ScopedScript script;
        TLockFm dlg(aaa, QStringLiteral("2024/"));
        script->answer(Answer::Yes);
        dlg.BtnExecClick();
        EXPECT_EQ(script->lastText(), QStringLiteral("このデータは既にロックされています。"));
        EXPECT_EQ(aaa.rowCount("LockF"), 1);
    }
    applyLockGuard(aaa, true);
    EXPECT_THROW(aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), pel::db::DbError);
    EXPECT_THROW(aaa.exec("DELETE FROM BUMON"), pel::db::DbError);
    EXPECT_NO_THROW(aaa.exec("UPDATE LockF SET Fdate = Fdate"));
    // The lock row is read again inside every write: a guard lifted while the row is there does
    // not open the year; once the row is gone it does.
    applyLockGuard(aaa, false);
    EXPECT_THROW(aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), pel::db::DbError);
    aaa.exec("DELETE FROM LockF");
    applyLockGuard(aaa, false);
    EXPECT_NO_THROW(aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"));
}

TEST(DataLock, ARowWithAnotherKeyAloneIsUnreadable) {
    ProgramFolder prog;
    const QString folder = prog.dir + "/2024";
    makeDataFolder(folder);
    pel::db::Database aaa;
    aaa.open(folder);
    aaa.exec("INSERT INTO LockF (Fkey, Fdate) VALUES (7, '2025-01-01')");
    // No row this program writes: not taken for an open year, nor for a lock with a date.
    const LockState s = readLock(aaa);
    EXPECT_TRUE(s.locked);
    EXPECT_TRUE(s.unreadable);
    EXPECT_EQ(lockLabelText(s), kLockUnreadableLabel);
    EXPECT_EQ(writeLock(aaa, QDate(2025, 2, 2)), LockResult::AlreadyLocked);
}

namespace {

// Whether a setting holds the number in clear. A digest's salt and key are random hexadecimal
// digits, in which any four digits turn up now and then: a digest is no number in clear, and
// whether it is the number's digest is checked with verifyPassword.
bool inClear(pel::db::Database& hm, const QString& number) {
    for (const QVariantList& row : hm.rows("SELECT Value FROM PelSettings")) {
        const QString value = row.value(0).toString();
        if (!isPasswordDigest(value) && value.contains(number)) return true;
    }
    return false;
}

}  // namespace

TEST(InstallSettings, SecretsAreKeptAsDigestsAndOldNumbersMigrate) {
    ProgramFolder prog;
    pel::db::Database hm;
    hm.open(prog.dir);
    const QString master = readSetting(hm, setting::MasterCodeDigest);
    EXPECT_TRUE(isPasswordDigest(master));
    EXPECT_TRUE(verifyPassword(kMasterCode, master));
    EXPECT_FALSE(inClear(hm, kMasterCode));
    EXPECT_EQ(readSetting(hm, setting::DefaultUserPassword), kDefaultPassword);
    // A second installation keeps what is there.
    InstallValues again;
    again.masterCode = "1111";
    again.defaultPassword = "2222";
    installDefaultSettings(hm, again);
    EXPECT_EQ(readSetting(hm, setting::MasterCodeDigest), master);
    EXPECT_EQ(readSetting(hm, setting::DefaultUserPassword), kDefaultPassword);

    // An older installation with the numbers in clear in headM.
    hm.exec("UPDATE headM SET PM5 = 12, PM4 = 345");
    const LoginSecrets s = TPassChk::readSecrets(hm);
    EXPECT_EQ(hm.scalar("SELECT PM5 + PM4 FROM headM").toInt(), 0);
    EXPECT_EQ(checkLogin(s, "0012"), LoginResult::Full);
    EXPECT_EQ(checkLogin(s, "00345"), LoginResult::ViewOnly);
    EXPECT_EQ(checkLogin(s, kDefaultPassword), LoginResult::Refused);
    EXPECT_EQ(checkLogin(s, kMasterCode), LoginResult::Full);
    EXPECT_FALSE(inClear(hm, "0012"));
    EXPECT_FALSE(inClear(hm, "00345"));
    // A number above four digits stays in headM for the year-settings screen and is what counts.
    hm.exec("UPDATE headM SET PM5 = 12345");
    const LoginSecrets marked = TPassChk::readSecrets(hm);
    EXPECT_EQ(hm.scalar("SELECT PM5 FROM headM").toInt(), 12345);
    EXPECT_EQ(checkLogin(marked, "12345"), LoginResult::Full);
    EXPECT_EQ(checkLogin(marked, "0012"), LoginResult::Refused);
    hm.exec("UPDATE headM SET PM5 = 0");
    // Zero puts the default password back.
    setUserPassword(hm, 0);
    EXPECT_EQ(checkLogin(TPassChk::readSecrets(hm), kDefaultPassword), LoginResult::Full);
}

TEST(Login, StartIntShowsTheRefusalAndSetsViewOnly) {
    ProgramFolder prog;
    pel::db::Database hm;
    hm.open(prog.dir);
    struct Case {
        QString typed;
        bool ok;
        int mirudake;
    } cases[] = {{kDefaultPassword, true, 0}, {"00000", true, 1}, {"0000", false, 0}};
    for (const auto& c : cases) {
        SharedState st;
        TPassChk chk;
        pel::ui::ScopedScript script;
        LoginAs login(c.typed);
        EXPECT_EQ(chk.StartInt(hm, st), c.ok) << c.typed.toStdString();
        EXPECT_EQ(st.MirudakeFlg, c.mirudake);
        EXPECT_EQ(st.UserPassText, c.typed);
        EXPECT_EQ(st.HoujinMei, QStringLiteral("学校法人テスト学園"));
        EXPECT_EQ(script->texts(), c.ok ? QStringList()
                                        : QStringList{QStringLiteral("ユーザーパスワードが違いますので、終了します。")});
    }
}

// Settings stored with another type than the program writes (a settings file edited by hand or by
// an older tool) are read by what they mean: a digest that is no digest is missing, so the
// installation's default stands and the clerk is told before the prompt; a password number with a
// fraction is no password; a whole number stored as a real is its digits. Each case logs in with
// every text it names, each time as a program starts, and reads back what the login allowed.
TEST(Login, SettingsOfAnotherTypeAreReadByWhatTheyMean) {
    const QString userUnreadable = QStringLiteral("ユーザーパスワードの設定が読み取れないため、初期値で受け付けます。"
                                                  "初期設定１でユーザーパスワードを設定し直してください。");
    const QString viewUnreadable = QStringLiteral("見るだけパスワードの設定が読み取れないため、初期値で受け付けます。"
                                                  "初期設定１で見るだけパスワードを設定し直してください。");
    const QString refused = QStringLiteral("ユーザーパスワードが違いますので、終了します。");
    enum Allowed { Refused, Full, ViewOnly };
    struct Case {
        const char* name;
        QStringList sql;
        QString prefill;
        QStringList notices;
        std::vector<std::pair<QString, Allowed>> logins;
        QString pm5After;  // headM.PM5 after the logins (quote()); empty: not looked at
    };
    const Case cases[] = {
        {"UserDigestIsTheNumberZero",
         {"INSERT INTO PelSettings (Name, Value) VALUES ('UserPasswordDigest', 0)"},
         kDefaultPassword, {userUnreadable}, {{kDefaultPassword, Full}, {"0", Refused}, {kMasterCode, Full}}, {}},
        {"ViewDigestIsTheNumberZero",
         {"INSERT INTO PelSettings (Name, Value) VALUES ('ViewPasswordDigest', 0)"},
         kDefaultPassword, {viewUnreadable}, {{"00000", ViewOnly}, {"0", Refused}, {kDefaultPassword, Full}}, {}},
        {"NeitherDigestIsOne",
         {"INSERT INTO PelSettings (Name, Value) VALUES ('UserPasswordDigest', 'pbkdf2-sha256$')",
          "INSERT INTO PelSettings (Name, Value) VALUES ('ViewPasswordDigest', 12345.0)"},
         kDefaultPassword, {userUnreadable, viewUnreadable},
         {{kDefaultPassword, Full}, {"00000", ViewOnly}, {"12345", Refused}}, {}},
        {"OldUserPasswordWithAFraction", {"UPDATE headM SET PM5 = 1357.6"}, kDefaultPassword, {userUnreadable},
         {{"1357", Refused}, {"1358", Refused}, {kDefaultPassword, Full}}, "1357.6"},
        {"OldViewPasswordWithAFraction", {"UPDATE headM SET PM4 = 24.5"}, kDefaultPassword, {viewUnreadable},
         {{"24", Refused}, {"00000", ViewOnly}}, {}},
        {"OldUserPasswordAsAWholeReal", {"UPDATE headM SET PM5 = 1357.0"}, kDefaultPassword, {},
         {{"1357", Full}, {kDefaultPassword, Refused}}, "0"},
        {"DefaultPasswordStoredAsANumber",
         {"UPDATE PelSettings SET Value = 1111.0 WHERE Name = 'DefaultUserPassword'"}, "1111", {},
         {{"1111", Full}, {"1111.0", Refused}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder prog;
        for (const QString& sql : c.sql) prog.exec(sql);
        pel::db::Database hm;
        hm.open(prog.dir);
        for (const auto& [typed, allowed] : c.logins) {
            SCOPED_TRACE(typed.toStdString());
            SharedState st;
            TPassChk chk;
            pel::ui::ScopedScript script;
            QString prefill;
            TPW::setAnswerer([&, typed = typed](const QString& shown) {
                prefill = shown;
                return typed;
            });
            const bool ok = chk.StartInt(hm, st);
            TPW::setAnswerer({});
            EXPECT_EQ(prefill, c.prefill);
            EXPECT_EQ(ok, allowed != Refused);
            EXPECT_EQ(st.MirudakeFlg, allowed == ViewOnly ? 1 : 0);
            EXPECT_EQ(script->texts(), allowed == Refused ? c.notices + QStringList{refused} : c.notices);
        }
        if (!c.pm5After.isEmpty()) {
            EXPECT_EQ(hm.scalar("SELECT quote(PM5) FROM headM").toString(), c.pm5After);
        }
    }
}

// An old password number with a fraction is told as an unreadable setting only until a password
// is set again (on the year-settings screen, which leaves the old number where it was): from then
// on the login takes the new password and says nothing of the old number.
TEST(Login, TheUnreadableNoticeEndsOnceAPasswordIsSet) {
    const struct {
        const char* name;
        const char* sql;
        std::function<void(pel::db::Database&)> set;
        QString typed;
        bool viewOnly;
    } cases[] = {
        {"user password", "UPDATE headM SET PM5 = 1357.6", [](pel::db::Database& hm) { setUserPassword(hm, 2468); },
         "2468", false},
        {"view-only password", "UPDATE headM SET PM4 = 24.5", [](pel::db::Database& hm) { setViewPassword(hm, 13579); },
         "13579", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder prog;
        prog.exec(QString::fromUtf8(c.sql));
        pel::db::Database hm;
        hm.open(prog.dir);
        const auto login = [&](const QString& typed, bool* ok) {
            SharedState st;
            TPassChk chk;
            pel::ui::ScopedScript script;
            TPW::setAnswerer([typed](const QString&) { return typed; });
            *ok = chk.StartInt(hm, st);
            TPW::setAnswerer({});
            EXPECT_EQ(st.MirudakeFlg, *ok && c.viewOnly ? 1 : 0);
            return script->texts();
        };
        bool ok = false;
        EXPECT_EQ(login(c.viewOnly ? "00000" : kDefaultPassword, &ok).size(), 1);
        EXPECT_TRUE(ok);
        c.set(hm);
        EXPECT_EQ(login(c.typed, &ok), QStringList());
        EXPECT_TRUE(ok);
    }
}

// A locked year that still carries no stamp, or a head in the older format: the dialog and the
// register accept it as it is, without the upgrade question, and write nothing into it (a locked
// year takes no write, and opening it must not fail on one): the file stays byte for byte.
TEST(DataFolders, ALockedYearIsAcceptedWithoutItsStampOrUpgradeWritten) {
    const struct {
        const char* name;
        QString stamp;
        bool olderHead;
        bool viaRegister;
    } cases[] = {
        {"dialog, no stamp", "", false, false},
        {"dialog, an older edition's stamp and the older format", "Dorvent", true, false},
        {"register, no stamp and the older format", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env e;
        const QString folder = e.prog.dir + "/2024";
        DataFolderSetup setup;
        setup.stamp = c.stamp;
        makeDataFolder(folder, setup);
        {
            pel::db::Database d;
            d.open(folder);
            if (c.olderHead) d.setFormatVersion("head", "3.00");
            lockDataFolder(d);
        }
        const QByteArray before = peltest::bytesOf(folder + "/tables.db");
        pel::ui::ScopedScript script;
        script->answer(Answer::Yes);
        const bool ok = c.viaRegister ? selectRegisteredPath("2024", e.hm, e.st, nullptr) == 1
                                      : acceptDataPath("2024", e.hm, e.st, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(script->texts(), QStringList());
        EXPECT_EQ(e.stored(), QStringLiteral("2024/"));
        EXPECT_TRUE(peltest::bytesOf(folder + "/tables.db") == before);
    }
}
