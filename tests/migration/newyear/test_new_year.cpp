// 新年度更新処理 on the engine's fixture year: the new folder as the carry leaves it, the targets
// refused, and a failure at every step leaving the old year and the program folder as they were.
#include "EngineYear.h"
#include "common/Waits.h"

#include "core/schema/Catalogue.h"
#include "core/startup/DataPaths.h"
#include "core/startup/NewYearRecord.h"
#include "migration/NewYear.h"
#include "migration/ui/TShinnendo.h"
#include "controls/TLibEdit.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <csignal>
#include <map>
#include <stdexcept>

using namespace pel::migration;
using pel::db::Database;

namespace {

// Every file under a folder with the SHA-256 of its bytes.
std::map<QString, QByteArray> hashes(const QString& folder) {
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) continue;
        out[QDir(folder).relativeFilePath(f)] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

class NewYearRun : public enginetest::EngineYear {
protected:
    void SetUp() override {
        EngineYear::SetUp();
        Database& hm = (*dm)->HM();
        for (const pel::db::TableDef& def : pel::schema::catalogue(pel::schema::Folder::Program)) hm.createTable(def);
        hm.exec("INSERT INTO headM(PathName1) VALUES('2024/')");
        hm.exec("INSERT INTO PathRec(No, 会計年度, データパス名) VALUES(3, '2024 年度会計', '2024/')");
        www().exec("INSERT INTO head(自期日, 至期日) VALUES('2024-04-01', '2025-03-31')");
        st().HeadPM1 = 1;
        // A side file is carried, a sub-folder is not; a lock of the closed year stays behind.
        QFile memo(oldFolder() + "/memo.txt");
        ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
        memo.write("notes");
        memo.close();
        ASSERT_TRUE(QDir().mkpath(oldFolder() + "/sub"));
        QFile inner(oldFolder() + "/sub/inner.txt");
        ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
        inner.close();
        // The closed year locked, as a clerk leaves it, with a row of a lower key beside the
        // lock row (neither is carried into the new year).
        aaa().exec("INSERT INTO LockF(Fkey, Fdate) VALUES(1844, '2025-05-31'), (1, '2025-05-31')");
        before_ = hashes(oldFolder());
        pathBefore_ = st().DataPathName;
    }

    QString oldFolder() const { return tmp.sub("2024"); }
    QStringList programRows() {
        Database& hm = (*dm)->HM();
        QStringList out;
        for (const QVariantList& r : hm.rows("SELECT No, 会計年度, データパス名 FROM PathRec ORDER BY No"))
            out << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
        out << hm.scalar("SELECT PathName1 FROM headM").toString();
        return out;
    }
    // The old year, the program folder and the data module as they were before the run.
    void expectNothingChanged(const QStringList& program) {
        EXPECT_EQ(hashes(oldFolder()), before_);
        EXPECT_EQ(programRows(), program);
        EXPECT_EQ(st().DataPathName, pathBefore_);
        EXPECT_EQ(st().NewYearMode, 0);
        EXPECT_FALSE(pel::core::pendingNewYear((*dm)->HM()).has_value());
        EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025")));
        EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025") + kNewYearStagingSuffix));
        ASSERT_TRUE(aaa().isOpen());
        EXPECT_EQ(QDir::cleanPath(aaa().folder()), QDir::cleanPath(oldFolder()));
    }

    std::map<QString, QByteArray> before_;
    QString pathBefore_;
};

QString text(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }

TEST_F(NewYearRun, CarriesEveryDepartmentIntoANewRegisteredFolder) {
    EXPECT_EQ(newYearBoundary(QDate(2024, 4, 1)), QDate(2025, 3, 31));
    const NewYearOutcome r = runNewYear(**dm, calc(), {"2025", QDate(2025, 3, 31), nullptr, {}});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.folder, "2025/");

    // The data module is on the new year, the program folder names it; the data path is the
    // folder as typed (as headM keeps it), which resolves to the new folder.
    EXPECT_EQ(st().DataPathName, "2025/");
    EXPECT_EQ(QDir::cleanPath(pel::core::resolveDataPath(st().DataPathName, st().ProgramDir)),
              QDir::cleanPath(tmp.sub("2025")));
    EXPECT_EQ(QDir::cleanPath(aaa().folder()), QDir::cleanPath(tmp.sub("2025")));
    EXPECT_EQ(programRows(), (QStringList{"3|2024 年度会計|2024/", "4|2025 年度会計|2025/", "2025/"}));
    EXPECT_EQ(aaa().scalar("SELECT 会計期首 FROM Head").toString(), "2025-04-01");
    EXPECT_EQ(www().rows("SELECT 自期日, 至期日 FROM head").value(0), (QVariantList{"2025-04-01", "2026-03-31"}));
    EXPECT_EQ(st().NewYearMode, 0);

    // Department 2's copy as the fixture year derives it.
    const std::vector<std::tuple<const char*, const char*, QString>> copy2{
        {"11100", "期首繰越", "9799598"}, {"21100", "期首繰越", "1100000"}, {"31000", "期首繰越", "8699598"},
        {"41000", "前年度予算", "6500000"}, {"41000", "当初予算", "6600000"}, {"41000", "予算", "6600000"},
        {"41000", "前年実績", "6000000"},  {"41000", "次年度予算", ""},
    };
    for (const auto& [code, column, value] : copy2)
        EXPECT_EQ(text(aaa().scalar(QStringLiteral("SELECT %1 FROM Mkamoku WHERE B_ID=2 AND code=?")
                                        .arg(Database::quoteIdent(QString::fromUtf8(column))),
                                    {QString::fromUtf8(code)})),
                  value)
            << code << " " << column;
    // Only the lines after the boundary, numbered per department: 20010 and 20011 (2025-04-03)
    // become 20001 and 20002, 990005 (2025-04-01) 990001; 20004 on the boundary is gone.
    QStringList lines;
    for (const QVariantList& row : aaa().rows("SELECT SNo, Sub_No, hizuke, Lkingaku FROM denpyou1 ORDER BY SNo, Sub_No"))
        lines << row[0].toString() + "/" + row[1].toString() + " " + row[2].toString() + " " + text(row[3]);
    EXPECT_EQ(lines, (QStringList{"20001/1 2025-04-03 10000", "20002/1 2025-04-03 10000", "990001/1 2025-04-01 1000"}));

    // What the folder holds: the side file, no sub-folder, no lock; the old year untouched.
    QFile memo(tmp.sub("2025/memo.txt"));
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    EXPECT_EQ(memo.readAll(), "notes");
    EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025/sub")));
    EXPECT_EQ(aaa().rowCount("LockF"), 0);
    EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025") + kNewYearStagingSuffix));
    EXPECT_EQ(hashes(oldFolder()), before_);
}

TEST_F(NewYearRun, AnEarlierBoundaryKeepsTheLaterVouchersAndTheStartStillMovesAYear) {
    const NewYearOutcome r = runNewYear(**dm, calc(), {"next/2025", QDate(2025, 2, 28), nullptr, {}});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(QDir::cleanPath(aaa().folder()), QDir::cleanPath(tmp.sub("next/2025")));
    EXPECT_EQ(aaa().scalar("SELECT 会計期首 FROM Head").toString(), "2025-04-01");
    // 20004 of 2025-03-31 now opens department 2's numbering.
    EXPECT_EQ(aaa().scalar("SELECT SNo FROM denpyou1 WHERE hizuke='2025-03-31'").toInt(), 20001);
    EXPECT_EQ(aaa().scalar("SELECT count(*) FROM denpyou1 WHERE hizuke<='2025-02-28'").toInt(), 0);
    EXPECT_EQ(nextYearStart(QDate(2024, 2, 29)), QDate(2025, 2, 28));
}

TEST_F(NewYearRun, RefusedTargetsAndDatesChangeNothing) {
    ASSERT_TRUE(QDir().mkpath(tmp.sub("taken")));
    const QStringList program = programRows();
    struct Case {
        const char* name;
        QString typed;
        QDate boundary;
        QString message;
    };
    const Case cases[] = {
        {"empty", "  ", QDate(2025, 3, 31), newYearBadPathMessage()},
        {"wildcard", "20*5", QDate(2025, 3, 31), newYearBadPathMessage()},
        {"question mark", "2025?", QDate(2025, 3, 31), newYearBadPathMessage()},
        {"inside the open year", "2024/next", QDate(2025, 3, 31), newYearBadPathMessage()},
        {"the open year itself", "2024", QDate(2025, 3, 31), newYearExistsMessage()},
        {"the open year, back-slashed", tmp.sub("2024").replace('/', '\\') + "\\", QDate(2025, 3, 31),
         newYearExistsMessage()},
        {"an existing folder", "taken", QDate(2025, 3, 31), newYearExistsMessage()},
        {"the program folder", tmp.path(), QDate(2025, 3, 31), newYearExistsMessage()},
        {"a date that does not exist", "2025", QDate(2025, 2, 30), newYearBadDateMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NewYearOutcome r = runNewYear(**dm, calc(), {c.typed, c.boundary, nullptr, {}});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        expectNothingChanged(program);
        EXPECT_FALSE(QFileInfo::exists(tmp.sub("2024/next")));
    }
}

TEST_F(NewYearRun, FailureAtEveryStepLeavesTheOldYearAsItWas) {
    const QStringList program = programRows();
    struct Case {
        const char* name;
        NewYearStep step;
        int department;
    };
    const Case cases[] = {
        {"after the record", NewYearStep::Recorded, 0},
        {"after the copy", NewYearStep::Copied, 0},
        {"after department 2", NewYearStep::Department, 2},
        {"after the last department", NewYearStep::Department, 4},
        {"after the voucher carry", NewYearStep::VouchersCarried, 0},
        {"before the rename", NewYearStep::BeforeRename, 0},
        {"after the rename", NewYearStep::AfterRename, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool reached = false;
        NewYearRequest rq{"2025", QDate(2025, 3, 31), nullptr, {}};
        rq.hook = [&](NewYearStep step, int department) {
            if (step == c.step && department == c.department) {
                reached = true;
                throw std::runtime_error("注入した障害");
            }
        };
        const NewYearOutcome r = runNewYear(**dm, calc(), rq);
        EXPECT_TRUE(reached);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, newYearFailedMessage("注入した障害"));
        expectNothingChanged(program);
    }
    // A stop asked through the progress ends the run the same way.
    pel::FunctionProgress stop([](qint64 done, qint64) { return done < 1; });
    const NewYearOutcome stopped = runNewYear(**dm, calc(), {"2025", QDate(2025, 3, 31), &stop, {}});
    EXPECT_EQ(stopped.message, newYearFailedMessage(pel::cancelledMessage()));
    expectNothingChanged(program);

    // A staging folder that a killed run left behind is cleared by the next run, which succeeds.
    ASSERT_TRUE(QDir().mkpath(tmp.sub("2025") + kNewYearStagingSuffix + "/half"));
    const NewYearOutcome r = runNewYear(**dm, calc(), {"2025", QDate(2025, 3, 31), nullptr, {}});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025") + kNewYearStagingSuffix));
    EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025/half")));
    EXPECT_EQ(hashes(oldFolder()), before_);
}

// The screen as a user drives it: the proposed boundary, a refused name, then the run.
TEST_F(NewYearRun, ShinnendoScreenProposesTheBoundaryAndRunsOnYes) {
    pel::ui::ScopedScript script;
    {
        TShinnendo f(**dm, calc());
        f.show();
        EXPECT_EQ(f.windowTitle(), "データパス名【" + st().DataPathName + "】　新年度更新処理");
        EXPECT_EQ((QList<int>{f.SpinEdit1->value(), f.SpinEdit2->value(), f.SpinEdit3->value()}), (QList<int>{2025, 3, 31}));
        EXPECT_TRUE(f.SpinEdit1->isReadOnly());
        // The next year's folder is offered, not the open one (".../2024/").
        EXPECT_EQ(f.Edit2->text(), QString(st().DataPathName).replace(QStringLiteral("/2024/"), QStringLiteral("/2025/")));
        // The open folder itself is refused before any question; nothing changes.
        f.Edit2->setText(st().DataPathName);
        f.Button1->click();
        EXPECT_EQ(script->texts(), (QStringList{newYearExistsMessage()}));
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    {
        // A name with a forbidden character: a warning whose single button is はい.
        script->clear();
        TShinnendo f(**dm, calc());
        f.show();
        f.Edit2->setText("20*5");
        f.Button1->click();
        EXPECT_EQ(script->texts(), (QStringList{newYearBadPathMessage()}));
        EXPECT_EQ(script->shown.back().buttons, pel::ui::Buttons::Yes);
        EXPECT_EQ(script->shown.back().icon, pel::ui::Icon::Warning);
    }
    script->clear();
    TShinnendo f(**dm, calc());
    f.show();
    f.Edit2->setText("2025");
    script->answer(pel::ui::Answer::Yes);
    f.Button1->click();
    EXPECT_EQ(script->texts(), (QStringList{newYearConfirmMessage()}));
    EXPECT_TRUE(script->unexpected.isEmpty());
    EXPECT_EQ(programRows().value(1), "4|2025 年度会計|2025/");
    // The year is named as typed, as headM keeps it (the menu's caption shows this).
    EXPECT_EQ(st().DataPathName, "2025/");
    EXPECT_EQ(aaa().scalar("SELECT 会計期首 FROM Head").toString(), "2025-04-01");
    EXPECT_EQ(f.Gauge1->value(), f.Gauge1->maximum());
}

// The vouchers already typed for the next year are counted on the screen, for the boundary shown:
// 20010 and 20011 (2025-04-03) and 990005 (2025-04-01) after 2025-03-31; 20004 of 2025-03-31 too
// once the boundary is moved back to 28 February. 20010 is given a second line here: a voucher is
// counted once, whatever its lines.
TEST_F(NewYearRun, ShinnendoScreenCountsTheVouchersTheNewYearCarries) {
    {
        // One more voucher of the next year, written to the locked year as only a repair could.
        Database past;
        past.open(oldFolder(), pel::db::OpenOptions{.create = false, .pastDataLock = true});
        past.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) "
                  "VALUES (20010, 2, '2025-04-03', '52000', '11100', 2000, 2000, '消耗品', 2)");
    }
    pel::ui::ScopedScript script;
    TShinnendo f(**dm, calc());
    f.show();
    EXPECT_EQ(f.NextYearNote->text(), "境の期日より後の日付の伝票が 3 件あります。これらは新年度の伝票として引き継がれます。");
    f.Label4DblClick();
    f.SpinEdit2->setValue(2);
    EXPECT_EQ(f.NextYearNote->text(), "");  // 31 February: no boundary yet
    f.SpinEdit3->setValue(28);
    EXPECT_EQ(f.NextYearNote->text(), newYearVouchersNote(4));
    f.SpinEdit1->setValue(2026);
    EXPECT_EQ(f.NextYearNote->text(), "境の期日より後の日付の伝票はありません。");
    EXPECT_EQ(script->texts(), QStringList{});
}

// A finished new year (renamed, so carrying its run's mark) and a staging folder beside it: the
// recovery registers the year and the staging copy goes with the record, so that neither a second
// year nor a stray copy is left for the next run to trip over.
TEST_F(NewYearRun, RecoveryOfAMarkedYearRemovesAStagingFolderLeftBesideIt) {
    Database& hm = (*dm)->HM();
    (*dm)->closeData();
    const QString target = tmp.sub("2025");
    const pel::core::NewYearPending pending{"token-1", "2024/", "2025/", "2025 年度会計"};
    pel::core::recordNewYear(hm, pending);
    ASSERT_TRUE(QDir().mkpath(target));
    pel::core::writeNewYearMark(target, pending.token);
    ASSERT_TRUE(QDir().mkpath(target + kNewYearStagingSuffix + "/half"));

    const pel::core::NewYearRecovery rec = pel::core::recoverNewYear(hm, st().ProgramDir);
    EXPECT_EQ(rec.kind, pel::core::NewYearRecovery::Registered);
    EXPECT_EQ(programRows(), (QStringList{"3|2024 年度会計|2024/", "4|2025 年度会計|2025/", "2025/"}));
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_FALSE(QFileInfo::exists(target + "/" + pel::core::kNewYearMarkFile));
    EXPECT_FALSE(QFileInfo::exists(target + kNewYearStagingSuffix));
    EXPECT_FALSE(pel::core::pendingNewYear(hm).has_value());
}

constexpr const char* kKillEnv = "PEL_TEST_NEWYEAR_KILL";  // "<program folder>|<step>|<department>"

// The second program: runs the update on the program folder it is given, as the screen does, and
// kills itself at the step it is told. Does nothing in an ordinary run.
TEST(NewYearKillPeer, RunsUntilKilled) {
    const QStringList args = qEnvironmentVariable(kKillEnv).split('|');
    if (args.size() != 3) GTEST_SKIP() << "only as the second program";
    pel::core::ScopedDM dm(args[0]);
    dm->state().DataPathName = args[0] + "/2024/";
    dm->state().WorkPath = args[0] + "/WKData/";
    dm->state().HeadPM1 = 1;
    dm->DataPath();
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc1* previous = pel::engine::installCalc1(&calc);
    NewYearRequest rq{"2025", QDate(2025, 3, 31), nullptr, {}};
    rq.hook = [&](NewYearStep step, int department) {
        if (int(step) == args[1].toInt() && department == args[2].toInt()) ::raise(SIGKILL);
    };
    const NewYearOutcome r = runNewYear(*dm, calc, rq);
    pel::engine::installCalc1(previous);
    ADD_FAILURE() << "not killed: " << r.message.toStdString();
}

// A run killed at any step, then the next start (what the main menu's start runs) or the next run
// of the update. The old year is never touched. A kill before the rename leaves no trace once
// recovered (the staging folder goes, the register stays as it was; the next run then makes the
// new year); from the rename on, the finished new year is registered, exactly once.
TEST_F(NewYearRun, KillAtEveryStepIsRecoveredByTheNextStartOrRun) {
    const QStringList program = programRows();
    const QStringList registered{"3|2024 年度会計|2024/", "4|2025 年度会計|2025/", "2025/"};
    Database& hm = (*dm)->HM();
    (*dm)->closeData();
    using pel::core::NewYearRecovery;
    struct Case {
        const char* name;
        NewYearStep step;
        int department;
        bool finished;  // the new year's folder exists after the kill
    };
    const Case cases[] = {
        {"after the record", NewYearStep::Recorded, 0, false},
        {"after the copy", NewYearStep::Copied, 0, false},
        {"after department 3", NewYearStep::Department, 3, false},
        {"after the voucher carry", NewYearStep::VouchersCarried, 0, false},
        {"before the rename", NewYearStep::BeforeRename, 0, false},
        {"after the rename", NewYearStep::AfterRename, 0, true},
        {"after the registration", NewYearStep::Registered, 0, true},
    };
    const QString target = tmp.sub("2025");
    for (const Case& c : cases) {
        for (const bool nextIsStart : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (nextIsStart ? ", then the start" : ", then the run"));
            QProcess peer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kKillEnv, QStringLiteral("%1|%2|%3").arg(tmp.path()).arg(int(c.step)).arg(c.department));
            peer.setProcessEnvironment(env);
            peer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NewYearKillPeer.RunsUntilKilled"});
            ASSERT_TRUE(peer.waitForFinished(peltest::kWaitMs));
            EXPECT_EQ(peer.exitStatus(), QProcess::CrashExit) << peer.readAllStandardOutput().toStdString();

            EXPECT_EQ(hashes(oldFolder()), before_);
            EXPECT_EQ(programRows(), c.step == NewYearStep::Registered ? registered : program);
            EXPECT_EQ(QFileInfo::exists(target), c.finished);
            EXPECT_EQ(pel::core::pendingNewYear(hm).has_value(), c.step != NewYearStep::Registered);

            if (nextIsStart) {
                const NewYearRecovery rec = pel::core::recoverNewYear(hm, st().ProgramDir);
                EXPECT_EQ(rec.kind, c.step == NewYearStep::Registered ? NewYearRecovery::Nothing
                                    : c.finished                     ? NewYearRecovery::Registered
                                                                     : NewYearRecovery::Cleared);
                EXPECT_EQ(programRows(), c.finished ? registered : program);
                EXPECT_EQ(QFileInfo::exists(target), c.finished);
            } else {
                st().DataPathName = pathBefore_;
                (*dm)->DataPath();
                const NewYearOutcome r = runNewYear(**dm, calc(), {"2025", QDate(2025, 3, 31), nullptr, {}});
                if (c.step == NewYearStep::Registered) {
                    // Registered already: the start opens it; a second one is refused.
                    EXPECT_EQ(r.message, newYearExistsMessage());
                } else {
                    ASSERT_TRUE(r.ok) << r.message.toStdString();
                    EXPECT_EQ(r.folder, "2025/");
                    EXPECT_EQ(QDir::cleanPath(aaa().folder()), QDir::cleanPath(target));
                    EXPECT_EQ(www().rows("SELECT 自期日, 至期日 FROM head").value(0),
                              (QVariantList{"2025-04-01", "2026-03-31"}));
                }
                EXPECT_EQ(programRows(), registered);
                (*dm)->closeData();
            }
            EXPECT_FALSE(QFileInfo::exists(target + kNewYearStagingSuffix));
            EXPECT_FALSE(pel::core::pendingNewYear(hm).has_value());
            if (QFileInfo::exists(target)) {
                // The new year as a whole run makes it.
                Database made;
                made.openFile(target + "/tables.db", pel::db::OpenOptions{.readOnly = true});
                EXPECT_TRUE(made.maintenance().integrityCheck().isEmpty());
                EXPECT_EQ(made.scalar("SELECT 会計期首 FROM Head").toString(), "2025-04-01");
                EXPECT_EQ(made.scalar("SELECT count(*) FROM denpyou1").toInt(), 3);
            }

            // The old year opens whole; then back to the state before the run.
            st().DataPathName = pathBefore_;
            (*dm)->DataPath();
            EXPECT_TRUE(aaa().maintenance().integrityCheck().isEmpty());
            EXPECT_EQ(aaa().scalar("SELECT 会計期首 FROM Head").toString(), "2024-04-01");
            www().exec("UPDATE head SET 自期日='2024-04-01', 至期日='2025-03-31'");
            (*dm)->closeData();
            QDir(target).removeRecursively();
            hm.exec("DELETE FROM PathRec WHERE No=4");
            hm.exec("UPDATE headM SET PathName1='2024/'");
        }
    }
}

}  // namespace
