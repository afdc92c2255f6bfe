// Two programs started from one program folder, each with a cash book open on the same department
// and fund: each keeps its own work folder, so neither empties the other's book nor writes the
// other's unsaved rows; the second starts with the dictionary of the first.
#include "core/startup/StartupFixture.h"

#include "common/PeerProgram.h"

#include "journal/CashBook.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

using namespace pel;
using namespace startup_test;

namespace {

constexpr const char* kPeerEnv = "PEL_TEST_SECOND_PROGRAM";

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
