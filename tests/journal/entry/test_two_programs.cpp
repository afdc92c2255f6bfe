// Two programs started from one program folder, each with a cash book open on the same department
// and fund: each keeps its own work folder, so neither empties the other's book nor writes the
// other's unsaved rows; the second starts with the dictionary of the first. What a clerk
// registers in the second program (a template, an account the learning list learned) lasts, and
// reaches the first.
#include "core/startup/StartupFixture.h"

#include "common/PeerProgram.h"

#include "journal/CashBook.h"
#include "journal/LearningLists.h"
#include "journal/Templates.h"
#include "core/startup/WorkFolder.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

using namespace pel;
using namespace startup_test;

namespace {

constexpr const char* kPeerEnv = "PEL_TEST_SECOND_PROGRAM";
constexpr const char* kRegisterEnv = "PEL_TEST_SECOND_PROGRAM_REGISTERS";

// The template heads "GID ID Name" in ID order, and the credit accounts learned with 11140 in
// their order.
QString templatesOf(db::Database& www) {
    QStringList out;
    for (const journal::TemplateHead& h : journal::templateHeads(www, journal::TemplateListing::All, 1))
        out << QStringLiteral("%1 %2 %3").arg(h.GID.value_or(-1)).arg(h.ID).arg(h.Name);
    return out.join(',');
}
QString learnedWith11140(db::Database& www) {
    QStringList out;
    for (const journal::LearnedAccount& a : journal::creditList(www, QStringLiteral("11140"))) out << a.code;
    return out.join(',');
}

journal::CashScope cashOfDepartment1() { return {1, QStringLiteral("11100"), {}, QDate(2024, 4, 1), QDate(2025, 3, 31)}; }

QStringList bookRows(db::Database& www) {
    QStringList out;
    for (const QVariantList& r : www.rows(QStringLiteral(
             "SELECT SNo, Sub_No, BCode, COALESCE(Okingaku, 0), COALESCE(Ikingaku, 0), tekiyou1 FROM InputMoto "
             "ORDER BY SNo, Sub_No")))
        out << QStringLiteral("%1-%2 %3 %4/%5 %6")
                   .arg(r[0].toInt())
                   .arg(r[1].toInt())
                   .arg(r[2].toString())
                   .arg(r[3].toLongLong())
                   .arg(r[4].toLongLong())
                   .arg(r[5].toString());
    return out;
}

QStringList journalRows(db::Database& aaa) {
    QStringList out;
    for (const QVariantList& r :
         aaa.rows(QStringLiteral("SELECT SNo, Sub_No, Lcode, Rcode, Lkingaku, tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No")))
        out << QStringLiteral("%1-%2 %3/%4 %5 %6")
                   .arg(r[0].toInt())
                   .arg(r[1].toInt())
                   .arg(r[2].toString(), r[3].toString())
                   .arg(r[4].toLongLong())
                   .arg(r[5].toString());
    return out;
}

}  // namespace

// The second program: started on the program folder it is given, as a user starts it, it opens
// the cash book of department 1, adds a taxi fare without writing it, says so, and writes the book
// when told. Does nothing in an ordinary run.
TEST(SecondProgram, KeepsACashBookOpen) {
    const QString prog = qEnvironmentVariable(kPeerEnv);
    if (prog.isEmpty()) GTEST_SKIP() << "only as the second program";
    core::ScopedDM dm(prog);
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    std::printf("work:%s\n", dm->state().WorkPath.toUtf8().constData());
    for (const QVariantList& r : dm->WWW().rows(QStringLiteral("SELECT code1, \"摘要名\" FROM TEKIYOU")))
        std::printf("dictionary:%s %s\n", r[0].toString().toUtf8().constData(), r[1].toString().toUtf8().constData());
    journal::CashBook book(dm->AAA(), dm->WWW(), dm->state());
    book.load(cashOfDepartment1());
    const auto [sno, sub] = book.append(cashOfDepartment1(), QDate(2024, 7, 1));
    dm->WWW().exec(QStringLiteral("UPDATE InputMoto SET BCode = '51100', Okingaku = 330, tekiyou1 = 'Taxi' "
                                  "WHERE SNo = ? AND Sub_No = ?"),
                   {sno, sub});
    std::printf("ready:\n");
    std::fflush(stdout);
    std::string told;
    std::getline(std::cin, told);
    std::printf("written:%s\n", book.write(cashOfDepartment1()).message.toUtf8().constData());
    std::fflush(stdout);
}

// The second program again: started on the program folder it is given, it tells its work folder,
// the templates and the learning list it finds, and with kRegisterEnv set registers template 7
// "ClipsTmpl" and learns 31010 as a credit account of 11140, then ends as a clerk closes it.
TEST(SecondProgram, RegistersATemplateAndLearns) {
    const QString prog = qEnvironmentVariable(kPeerEnv);
    if (prog.isEmpty()) GTEST_SKIP() << "only as the second program";
    core::ScopedDM dm(prog);
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    db::Database& www = dm->WWW();
    journal::prepareTemplateTables(www, true, 1);
    std::printf("work:%s\n", dm->state().WorkPath.toUtf8().constData());
    std::printf("templates:%s\n", templatesOf(www).toUtf8().constData());
    std::printf("learned:%s\n", learnedWith11140(www).toUtf8().constData());
    if (!qEnvironmentVariable(kRegisterEnv).isEmpty()) {
        journal::addTemplateHead(www, 7, QStringLiteral("ClipsTmpl"), 1);
        journal::TDenpyoLines lines{};
        lines[1].LCode = QStringLiteral("52100");
        lines[1].RCode = QStringLiteral("11100");
        lines[1].Lkingaku = lines[1].Rkingaku = QStringLiteral("300");
        lines[1].tekiyou1 = QStringLiteral("Clips");
        lines[1].flgT = QStringLiteral("1");
        if (!journal::registerTemplate(www, {1, 7, QStringLiteral("ClipsTmpl")}, 1, lines, 20)) std::printf("refused\n");
        journal::learnCredit(www, QStringLiteral("11140"), QStringLiteral("31010"));
        std::printf("registered:\n");
    }
    std::fflush(stdout);
    w.reset();
}

// Another program, started on the program folder it is given as a clerk starts it: it tells its
// work folder, its templates and what its start told the clerk, then registers templates as told
// on its input ("register ID NAME": the head named NAME with one line of that description) until
// told "end", when it ends as a clerk closes it. Does nothing in an ordinary run.
TEST(SecondProgram, RegistersTemplatesUntilEnded) {
    const QString prog = qEnvironmentVariable(kPeerEnv);
    if (prog.isEmpty()) GTEST_SKIP() << "only as a second program";
    core::ScopedDM dm(prog);
    std::unique_ptr<core::Tmain> w;
    {
        pel::ui::ScopedScript start;
        LoginAs login(kDefaultPassword);
        w = std::make_unique<core::Tmain>(*dm);
        w->startSequence();
        for (const QString& t : start->texts()) std::printf("said:%s\n", t.toUtf8().constData());
    }
    db::Database& www = dm->WWW();
    journal::prepareTemplateTables(www, true, 1);
    std::printf("work:%s\n", dm->state().WorkPath.toUtf8().constData());
    std::printf("templates:%s\n", templatesOf(www).toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList told = QString::fromStdString(line).split(' ');
        if (told.value(0) != QLatin1String("register")) break;
        const int id = told.value(1).toInt();
        const QString name = told.value(2);
        if (www.scalar(QStringLiteral("SELECT COUNT(*) FROM DMemH WHERE GID = 1 AND ID = ?"), {id}).toInt() == 0)
            journal::addTemplateHead(www, id, name, 1);
        else
            journal::renameTemplateHead(www, {1, id, QString()}, name);
        journal::TDenpyoLines lines{};
        lines[1].LCode = QStringLiteral("52100");
        lines[1].RCode = QStringLiteral("11100");
        lines[1].Lkingaku = lines[1].Rkingaku = QStringLiteral("300");
        lines[1].tekiyou1 = name;
        lines[1].flgT = QStringLiteral("1");
        std::printf("%s:%d\n", journal::registerTemplate(www, {1, id, name}, 1, lines, 20) ? "registered" : "refused", id);
        std::fflush(stdout);
    }
    {
        // What the end of the program tells its clerk (the carrying of what it registered).
        pel::ui::ScopedScript end;
        w.reset();
        for (const QString& t : end->texts()) std::printf("said:%s\n", t.toUtf8().constData());
    }
    std::printf("ended:\n");
    std::fflush(stdout);
}

// The template heads with the description of their line: "ID Name/tekiyou1".
QString templatesWithLines(db::Database& www) {
    QStringList out;
    for (const QVariantList& r : www.rows(QStringLiteral(
             "SELECT h.ID, h.Name, COALESCE(l.tekiyou1, '') FROM DMemH h LEFT JOIN DMem l ON l.GID = h.GID AND l.SNo = h.ID "
             "ORDER BY h.ID")))
        out << QStringLiteral("%1 %2/%3").arg(r[0].toInt()).arg(r[1].toString(), r[2].toString());
    return out.join(',');
}

// A (this program, "WKData") runs throughout; B ("WKData2") registers template 10 and C
// ("WKData3") template 9; B ends, then C. Started again, C takes "WKData2" and finds both,
// its own 9 too; what it registers then lasts to its next start.
TEST(TwoPrograms, ARestartOnAnotherFreeFolderFindsEveryRegistration) {
    MenuOnYear menu;
    db::Database& www = menu.dm->WWW();
    journal::prepareTemplateTables(www, true, 1);
    const QString second = QString::fromLatin1(kPeerEnv);
    const auto start = [&] {
        return std::make_unique<peltest::PeerProgram>(QStringLiteral("SecondProgram.RegistersTemplatesUntilEnded"),
                                                      std::initializer_list<std::pair<QString, QString>>{{second, menu.prog.dir}});
    };
    auto b = start();
    ASSERT_EQ(b->awaitLine("work:"), menu.prog.dir + "/WKData2/") << b->said();
    auto c = start();
    ASSERT_EQ(c->awaitLine("work:"), menu.prog.dir + "/WKData3/") << c->said();
    b->say("register 10 B10");
    ASSERT_TRUE(b->awaitLine("registered:")) << b->said();
    c->say("register 9 C9");
    ASSERT_TRUE(c->awaitLine("registered:")) << c->said();
    b->say("end");
    ASSERT_TRUE(b->finish(30000)) << b->said();
    c->say("end");
    ASSERT_TRUE(c->finish(30000)) << c->said();

    c = start();
    EXPECT_EQ(c->awaitLine("work:"), menu.prog.dir + "/WKData2/");
    EXPECT_EQ(c->awaitLine("templates:"), QStringLiteral("1 9 C9,1 10 B10"));
    c->say("register 9 C9again");
    ASSERT_TRUE(c->awaitLine("registered:")) << c->said();
    c->say("end");
    ASSERT_TRUE(c->finish(30000)) << c->said();

    c = start();
    EXPECT_EQ(c->awaitLine("work:"), menu.prog.dir + "/WKData2/");
    EXPECT_EQ(c->awaitLine("templates:"), QStringLiteral("1 9 C9again,1 10 B10"));
    c->say("end");
    ASSERT_TRUE(c->finish(30000)) << c->said();
    EXPECT_EQ(c->said().find("said:"), std::string::npos) << c->said();
    EXPECT_EQ(templatesWithLines(www), QStringLiteral("9 C9again/C9again,10 B10/B10"));
}

// Template 7 "Clips" changed in A ("ClipsA", in "WKData") and in B ("ClipsB", in "WKData2"), while
// C ("WKData3") registers template 9. When B ends its change is carried back beside A's under the
// first free code, and B, whose template moved, is told as it ends; C, ending after, and the next
// program on B's folder are told nothing. A's stays under 7.
TEST(TwoPrograms, TheSameTemplateChangedInTwoProgramsIsKeptTwice) {
    MenuOnYear menu;
    db::Database& www = menu.dm->WWW();
    journal::prepareTemplateTables(www, true, 1);
    journal::addTemplateHead(www, 7, QStringLiteral("Clips"), 1);
    const QString second = QString::fromLatin1(kPeerEnv);
    const auto start = [&] {
        return std::make_unique<peltest::PeerProgram>(QStringLiteral("SecondProgram.RegistersTemplatesUntilEnded"),
                                                      std::initializer_list<std::pair<QString, QString>>{{second, menu.prog.dir}});
    };
    const auto told = [](const std::string& said) {
        QStringList out;
        for (const QString& l : QString::fromStdString(said).split('\n'))
            if (l.startsWith(QLatin1String("said:"))) out << l.mid(5);
        return out;
    };
    auto b = start();
    ASSERT_EQ(b->awaitLine("work:"), menu.prog.dir + "/WKData2/") << b->said();
    EXPECT_EQ(b->awaitLine("templates:"), QStringLiteral("1 7 Clips"));
    auto c = start();
    ASSERT_EQ(c->awaitLine("work:"), menu.prog.dir + "/WKData3/") << c->said();
    b->say("register 7 ClipsB");
    ASSERT_TRUE(b->awaitLine("registered:")) << b->said();
    c->say("register 9 C9");
    ASSERT_TRUE(c->awaitLine("registered:")) << c->said();
    journal::renameTemplateHead(www, {1, 7, QString()}, QStringLiteral("ClipsA"));
    b->say("end");
    ASSERT_TRUE(b->finish(30000)) << b->said();
    EXPECT_EQ(told(b->said()), QStringList{core::kMsgTemplateKeptUnder.arg(7).arg(QStringLiteral("ClipsB")).arg(8)});
    c->say("end");
    ASSERT_TRUE(c->finish(30000)) << c->said();
    EXPECT_EQ(told(c->said()), QStringList());

    b = start();
    EXPECT_EQ(b->awaitLine("work:"), menu.prog.dir + "/WKData2/");
    EXPECT_EQ(b->awaitLine("templates:"), QStringLiteral("1 7 ClipsA,1 8 ClipsB,1 9 C9"));
    b->say("end");
    ASSERT_TRUE(b->finish(30000)) << b->said();
    EXPECT_EQ(told(b->said()), QStringList());
    EXPECT_EQ(templatesWithLines(www), QStringLiteral("7 ClipsA/,8 ClipsB/ClipsB,9 C9/C9"));
}

TEST(TwoPrograms, WhatTheSecondRegistersLastsAndReachesTheFirst) {
    MenuOnYear menu;
    db::Database& www = menu.dm->WWW();
    EXPECT_EQ(menu.dm->state().WorkPath, menu.prog.dir + "/WKData/");
    journal::prepareTemplateTables(www, true, 1);
    www.exec(QStringLiteral("INSERT INTO WKTBL1 (code1, renNo, code2) VALUES ('11140', 1, '21100')"));
    const QString second = QString::fromLatin1(kPeerEnv);
    {
        peltest::PeerProgram b(QStringLiteral("SecondProgram.RegistersATemplateAndLearns"),
                               {{second, menu.prog.dir}, {QString::fromLatin1(kRegisterEnv), QStringLiteral("1")}});
        EXPECT_EQ(b.awaitLine("work:"), menu.prog.dir + "/WKData2/");
        EXPECT_EQ(b.awaitLine("templates:"), QString());
        EXPECT_EQ(b.awaitLine("learned:"), QStringLiteral("21100"));
        ASSERT_TRUE(b.awaitLine("registered:")) << b.said();
        ASSERT_TRUE(b.finish(30000));
    }
    // Then (the second's registrations carried back as it ended) this program registers a
    // template of its own and learns another account, which leads the list as the latest.
    journal::addTemplateHead(www, 8, QStringLiteral("InkTmpl"), 1);
    journal::learnCredit(www, QStringLiteral("11140"), QStringLiteral("21200"));

    // Started again, the second program finds what it registered and what this one did.
    peltest::PeerProgram b(QStringLiteral("SecondProgram.RegistersATemplateAndLearns"), {{second, menu.prog.dir}});
    EXPECT_EQ(b.awaitLine("work:"), menu.prog.dir + "/WKData2/");
    EXPECT_EQ(b.awaitLine("templates:"), QStringLiteral("1 7 ClipsTmpl,1 8 InkTmpl"));
    EXPECT_EQ(b.awaitLine("learned:"), QStringLiteral("21200,31010,21100"));
    ASSERT_TRUE(b.finish(30000)) << b.said();
    // And this program finds them in its own, the template with its line.
    EXPECT_EQ(templatesOf(www), QStringLiteral("1 7 ClipsTmpl,1 8 InkTmpl"));
    EXPECT_EQ(learnedWith11140(www), QStringLiteral("21200,31010,21100"));
    EXPECT_EQ(www.rows(QStringLiteral("SELECT GID, SNo, Sub_No, Lcode, Rcode, Lkingaku, tekiyou1 FROM DMem")).size(), 1);
    EXPECT_EQ(www.scalar(QStringLiteral("SELECT tekiyou1 FROM DMem WHERE GID = 1 AND SNo = 7")).toString(), QStringLiteral("Clips"));
}

TEST(TwoPrograms, EachCashBookKeepsItsRowsAndWritesOnlyItsOwn) {
    MenuOnYear menu;
    db::Database& aaa = menu.dm->AAA();
    aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgG) VALUES "
                            "('11100', '現金', 0, 1, 0, 0, 1), ('41100', '授業料', 0, 2, 1, 1, 0), "
                            "('51100', '旅費交通費', 0, 2, 0, 1, 0)"));
    aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Lkingaku, Rcode, Rkingaku, tekiyou1, FlgT) VALUES "
                            "(10001, 1, '2024-04-05', '11100', 50000, '41100', 50000, '授業料', 1), "
                            "(10002, 1, '2024-05-10', '51100', 2000, '11100', 2000, 'Bus', 1), "
                            "(10003, 1, '2024-06-01', '51100', 3000, '11100', 3000, 'Train', 1)"));
    EXPECT_EQ(menu.dm->state().WorkPath, menu.prog.dir + "/WKData/");
    db::Database& www = menu.dm->WWW();
    journal::CashBook book(aaa, www, menu.dm->state());
    book.load(cashOfDepartment1());
    const QStringList shown = bookRows(www);
    ASSERT_EQ(shown.size(), 3);

    // The dictionary every clerk shares lives in "WKData"; the second program starts with it.
    www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, \"摘要名\", BMNFlg) VALUES ('51100', '', 0, 'Bus', 1)"));

    peltest::PeerProgram second(QStringLiteral("SecondProgram.KeepsACashBookOpen"),
                                {{QString::fromLatin1(kPeerEnv), menu.prog.dir}});
    EXPECT_EQ(second.awaitLine("work:"), menu.prog.dir + "/WKData2/");
    EXPECT_EQ(second.awaitLine("dictionary:"), QStringLiteral("51100 Bus"));
    ASSERT_TRUE(second.awaitLine("ready:")) << second.said();

    // The other book took nothing from this one: the rows are there to be corrected, and the
    // correction is written over its voucher, not refused as deleted.
    EXPECT_EQ(bookRows(www), shown);
    www.exec(QStringLiteral("UPDATE InputMoto SET Okingaku = 2500 WHERE SNo = 10002"));
    EXPECT_EQ(book.write(cashOfDepartment1()).message, QString());
    EXPECT_EQ(journalRows(aaa), (QStringList{"10001-1 11100/41100 50000 授業料", "10002-1 51100/11100 2500 Bus",
                                             "10003-1 51100/11100 3000 Train"}));

    // The other program's fare is its own to write, once; the correction stays (the other
    // book is told that voucher changed under it).
    second.say("write");
    ASSERT_TRUE(second.awaitLine("written:")) << second.said();
    ASSERT_TRUE(second.finish(30000));
    EXPECT_EQ(journalRows(aaa), (QStringList{"10001-1 11100/41100 50000 授業料", "10002-1 51100/11100 2500 Bus",
                                             "10003-1 51100/11100 3000 Train", "10004-1 51100/11100 330 Taxi"}));
}
