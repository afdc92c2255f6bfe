// The cash and deposit book's logic: loading the rows of a fund account, writing them back,
// numbering new vouchers and lines, deleting with renumbering, the balance panel.
#include "ListFixture.h"

#include "core/schema/Catalogue.h"
#include "journal/CashBook.h"

#include <QFile>

#include <optional>

using namespace pel;
using namespace pel::journal;
using listtest::ListTest;
using pel::db::Currency;

// SetUp adds a transfer between bank sub-accounts 001 and 002, so one voucher appears in both bank
// books on opposite sides.
class CashBookTest : public ListTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that denpyou1 exists before the transfer is inserted.
        ListTest::SetUp();
        // A transfer between the two bank accounts of department 2.
        aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, LHcode, Lkingaku, Rcode, RHcode, Rkingaku, tekiyou1, "
                 "LflgS, FlgT, FlgU) VALUES (20010, 1, '2024-06-10', '11200', '001', 30000, '11200', '002', 30000, '振替', 3, 2, 1)");
    }
    // The default period matches the year starting at st.KisyuDate, 2024-04-01 to 2025-03-31; the
    // cash cases pass no sub-account.
    static CashScope scope(int dept, const QString& fund, const QString& sub = {}, QDate from = QDate(2024, 4, 1),
                           QDate to = QDate(2025, 3, 31))
    {
        // The braces follow CashScope's member order: department, fund, sub-account, from, to.
        return {dept, fund, sub, from, to};
    }
    QStringList book(const CashScope& s)
    {
        // Reading through CashBook::shownFilter keeps only the rows the book shows, so rows of
        // other sub-accounts that load also wrote are left out. This is why a case may expect 2
        // shown rows while 3 are loaded.
        const db::Database::Select sel = www.selectFrom("InputMoto", CashBook::shownFilter(s), "SNo;Sub_No",
                                                        {"SNo", "Sub_No", "hizuke", "ACode", "AHCode", "BCode", "BHcode",
                                                         "Okingaku", "Ikingaku", "tekiyou1"});
        QStringList out;
        for (const QVariantList& r : www.rows(sel.sql, sel.params)) {
            QStringList cells;
            // Doubles are printed without decimals, so 30000.0 compares as "30000".
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("-")
                                     : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 0) : v.toString());
            out << cells.join('|');
        }
        return out;
    }
    // The whole journal, every column, in key order, for before and after comparisons.
    QStringList journal() { return rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"); }
    // The journal of tests/fixtures/journal/lines.sql alone.
    void lines()
    {
        // Clearing first drops SetUp's transfer 20010, so the case sees the fixture journal only.
        aaa.exec("DELETE FROM denpyou1");
        QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/lines.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        aaa.exec(QString::fromUtf8(f.readAll()));
    }
};

TEST_F(CashBookTest, LoadsReceiptsAndPaymentsOfTheFund)
{
    struct Case {
        const char* name;
        CashScope scope;
        QStringList expected;
        int loaded;  // rows of InputMoto, other sub-accounts included
    };
    // Receipts of the fund land in Ikingaku and payments in Okingaku. The transfer debits
    // 11200/001, so it is a receipt in book 001 and a payment in book 002.
    const std::vector<Case> cases = {
        {"cash of department 2", scope(2, "11100"),
         {"20001|1|2024-04-05|11100|-|41100|-|-|50000|授業料４月", "20003|1|2024-05-01|11100|-|11200|002|100000|-|預入",
          "20004|1|2025-03-31|11100|-|21100|-|8000|-|未払 50%引"}, 3},
        {"bank 001: the transfer is a receipt", scope(2, "11200", "001"),
         {"20002|1|2024-04-10|11200|001|51100|-|300000|-|給与", "20010|1|2024-06-10|11200|001|11200|002|-|30000|振替"}, 3},
        {"bank 002: the transfer is a payment", scope(2, "11200", "002"),
         {"20003|1|2024-05-01|11200|002|11100|-|-|100000|預入", "20010|1|2024-06-10|11200|002|11200|001|30000|-|振替"}, 3},
        {"cash of department 3: the unequal line is left out", scope(3, "11100"),
         {"30001|1|2024-05-02|11100|-|41200|-|-|20000|O'Neil 100%"}, 1},
        {"period", scope(2, "11100", {}, QDate(2024, 5, 1), QDate(2024, 5, 31)),
         {"20003|1|2024-05-01|11100|-|11200|002|100000|-|預入"}, 1},
    };
    // Every case uses one work table. Each count equals that case's own figure, which shows load
    // replaces what an earlier case left in InputMoto.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CashBook b(aaa, www, st);
        b.load(k.scope);
        EXPECT_EQ(book(k.scope), k.expected);
        EXPECT_EQ(www.scalar("SELECT COUNT(*) FROM InputMoto").toInt(), k.loaded);
    }
}

TEST_F(CashBookTest, WritesBackUnchangedFromEitherBook)
{
    // Snapshot taken with SetUp's transfer in place, so the transfer is written back from both
    // bank books before being compared.
    const QStringList before = journal();
    for (const char* sub : {"001", "002"}) {
        CashBook b(aaa, www, st);
        b.load(scope(2, "11200", sub));
        // An empty message is how a successful write reports itself here.
        EXPECT_EQ(b.write(scope(2, "11200", sub)).message, QString());
    }
    CashBook b(aaa, www, st);
    b.load(scope(2, "11100"));
    EXPECT_EQ(b.write(scope(2, "11100")).message, QString());
    // Writing unedited rows from all three books leaves every column of the journal as it was.
    EXPECT_EQ(journal(), before);
    // A changed row keeps the line's own tax categories and flags.
    b.load(scope(2, "11200", "001"));
    // Editing the receipt of 20010 in book 001 sets both sides' amounts to 31000. LflgS 3 and FlgU
    // 1, inserted by SetUp, survive.
    www.exec("UPDATE InputMoto SET Ikingaku = 31000, tekiyou1 = '振替２' WHERE SNo = 20010");
    EXPECT_EQ(b.write(scope(2, "11200", "001")).message, QString());
    EXPECT_EQ(rows(aaa, "SELECT Lkingaku, Rkingaku, tekiyou1, LflgS, FlgU FROM denpyou1 WHERE SNo = 20010"),
              QStringList{"31000|31000|振替２|3|1"});
    // A new counterpart brings its own default class; the fund's side and the flags stay.
    b.load(scope(2, "11100"));
    // 20004 is a payment with cash on the credit side, so BCode replaces the debit Lcode. LflgS
    // becomes 1 from the new account, and FlgV 1 and FlgW 3 stay.
    www.exec("UPDATE InputMoto SET BCode = '52300' WHERE SNo = 20004");
    EXPECT_EQ(b.write(scope(2, "11100")).message, QString());
    EXPECT_EQ(rows(aaa, "SELECT Lcode, Rcode, LflgS, RflgS, FlgV, FlgW FROM denpyou1 WHERE SNo = 20004"),
              QStringList{"52300|11100|1|-|1|3"});
    // A payment's debit account (the counterpart) stays: so does the class set by hand on it,
    // though its account has none of its own.
    aaa.exec("UPDATE denpyou1 SET LflgS = 2 WHERE SNo = 20002");
    b.load(scope(2, "11200", "001"));
    www.exec("UPDATE InputMoto SET Okingaku = 310000 WHERE SNo = 20002");
    EXPECT_EQ(b.write(scope(2, "11200", "001")).message, QString());
    // Only the amount moves to 310000. The hand-set LflgS 2 on the kept counterpart stays, and
    // RflgS on the fund side stays NULL.
    EXPECT_EQ(rows(aaa, "SELECT Lcode, Rcode, Lkingaku, LflgS, RflgS FROM denpyou1 WHERE SNo = 20002"),
              QStringList{"51100|11200|310000|2|-"});
}

// The journal as another clerk leaves it while the book is open: 20003 corrected, 20004 deleted.
TEST_F(CashBookTest, AnotherClerksChangeIsNeitherOverwrittenNorMadeAgain)
{
    // A second connection on the same data folder plays the other clerk; its changes reach aaa's
    // view of the journal.
    db::Database other;
    other.open(aaa.folder());
    const CashScope s = scope(2, "11100");
    struct Case {
        const char* name;
        const char* typed;  // the book's clerk, before writing
        QString told;
        const char* written;  // what of the clerk's typing reaches the journal
    };
    const QString changed = "伝票番号【20003】は他のユーザーが訂正しました。\n伝票番号【20004】は他のユーザーが削除しました。\n";
    // The first case types nothing, yet it is still told of the other clerk's changes. The second
    // types on 20001, untouched elsewhere, and on 20003, which the other clerk corrected.
    const Case cases[] = {
        {"nothing typed", "", changed + "最新の内容を読み込み直します。", ""},
        {"typed on 20001 and 20003",
         "UPDATE InputMoto SET tekiyou1 = '授業料４月分' WHERE SNo = 20001; UPDATE InputMoto SET Okingaku = 99000 WHERE SNo = 20003",
         changed + "この画面で変更した伝票番号【20003】の内容は書き込んでいませんので、もう一度入力してください。\n"
                   "最新の内容を読み込み直します。",
         "UPDATE denpyou1 SET tekiyou1 = '授業料４月分' WHERE SNo = 20001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from the fixture journal, because the previous case left 20003
        // corrected and 20004 deleted.
        lines();
        CashBook b(aaa, www, st);
        b.load(s);
        www.exec(c.typed);
        // These changes come after load, so the book's copies of 20003 and 20004 no longer match
        // the journal.
        other.exec("UPDATE denpyou1 SET Lkingaku = 120000, Rkingaku = 120000, LflgS = 2, FlgX = 0 WHERE SNo = 20003");
        other.exec("DELETE FROM denpyou1 WHERE SNo = 20004");
        const CashWriteResult r = b.write(s);
        EXPECT_EQ(r.outcome, CashWriteOutcome::Conflict);
        EXPECT_EQ(r.message, c.told);
        // A conflict is not a failed write: lastWriteFailed stays false, unlike a refused row.
        EXPECT_FALSE(b.lastWriteFailed());
        // Their work stands; only the clerk's change to an untouched line is added.
        other.exec("BEGIN");
        if (*c.written) other.exec(c.written);
        const QStringList expected = rows(other, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No");
        other.exec("ROLLBACK");
        EXPECT_EQ(journal(), expected);
        // The clerk's 99000 on 20003 is dropped, and the other clerk's 120000, LflgS 2 and FlgX 0
        // stand.
        EXPECT_EQ(rows(aaa, "SELECT Lkingaku, LflgS, FlgX FROM denpyou1 WHERE SNo = 20003"), QStringList{"120000|2|0"});
        // Reloaded, the book writes nothing and is told nothing.
        b.load(s);
        // After reloading, the stale copies are gone, so the write neither conflicts nor alters
        // the journal.
        EXPECT_EQ(b.write(s).outcome, CashWriteOutcome::Written);
        EXPECT_EQ(journal(), expected);
    }
}

// Whichever one column of a shown line another clerk changes, on either side, the book sees it:
// its clerk, who typed on the same line, is told, and nothing is written over their change.
TEST_F(CashBookTest, AnyColumnAnotherClerkChangesIsSeen)
{
    db::Database other;
    other.open(aaa.folder());
    const CashScope s = scope(2, "11100");
    struct Case {
        const char* name;
        int sno;
        const char* change;
    };
    // Each case changes one column the conflict check must compare, including columns the book
    // never shows (tekiyou2, FlgW) and both sides of payments and receipts.
    const Case cases[] = {
        {"debit account of a payment", 20004, "Lcode = '52100'"},
        {"debit account of a receipt", 20001, "Lcode = '11200'"},
        {"credit account of a payment", 20004, "Rcode = '11200'"},
        {"credit account of a receipt", 20001, "Rcode = '41200'"},
        {"debit sub-account", 20003, "LHcode = '001'"},
        {"amounts", 20004, "Lkingaku = 8100, Rkingaku = 8100"},
        {"date", 20004, "hizuke = '2025-03-30'"},
        {"second description", 20001, "tekiyou2 = '追加'"},
        {"debit tax class", 20004, "LflgS = 1"},
        {"internal-transaction department", 20004, "FlgW = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines();
        CashBook b(aaa, www, st);
        b.load(s);
        // The book's clerk edits the same line the other clerk will change, so the conflict falls
        // on a typed row.
        www.exec("UPDATE InputMoto SET tekiyou1 = '訂正' WHERE SNo = ?", {c.sno});
        other.exec(QString("UPDATE denpyou1 SET %1 WHERE SNo = ?").arg(c.change), {c.sno});
        const QStringList theirs = journal();
        const CashWriteResult r = b.write(s);
        EXPECT_EQ(r.outcome, CashWriteOutcome::Conflict);
        EXPECT_EQ(r.message, QString("伝票番号【%1】は他のユーザーが訂正しました。\n"
                                     "この画面で変更した伝票番号【%1】の内容は書き込んでいませんので、もう一度入力してください。\n"
                                     "最新の内容を読み込み直します。")
                                 .arg(c.sno));
        // Nothing is written, not even the clerk's tekiyou1, so the other clerk's single column
        // stays exactly as they left it.
        EXPECT_EQ(journal(), theirs);
    }
}

// A write that fails tells the clerk in words of the book, never the engine's; either way the
// typed row reaches the journal once: refused by the journal, the next write stores it; stored
// but not followed by the book (its own table refused the numbers), the book reads the journal
// again and the next write stores nothing more.
TEST_F(CashBookTest, AFailedWriteStoresTheRowOnce)
{
    struct Case {
        const char* name;
        db::Database* where;  // the database that refuses
        const char* trigger;
        QString told;
        bool stillToWrite;
    };
    // Refused by the journal, the row stays added and the book's message is shown. Stored in the
    // journal while the work table refuses the renumbering, the message is empty and the row is no
    // longer added.
    const Case cases[] = {
        {"the journal refuses", &aaa,
         "CREATE TRIGGER fail BEFORE INSERT ON denpyou1 BEGIN SELECT RAISE(ABORT, 'injected'); END",
         "書込み時のエラーB　　ヴェルタにご連絡ください。", true},
        {"the book cannot follow", &www,
         "CREATE TRIGGER fail BEFORE UPDATE ON InputMoto BEGIN SELECT RAISE(ABORT, 'injected'); END", QString(), false},
    };
    const CashScope s = scope(2, "11100");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines();
        CashBook b(aaa, www, st);
        b.load(s);
        // append hands out the next number after the department's highest stored voucher.
        const auto [sno, sub] = b.append(s, QDate(2024, 7, 1));
        www.exec("UPDATE InputMoto SET BCode = '52100', Okingaku = 110, tekiyou1 = 'Glue' WHERE SNo = ?", {sno});
        // Another clerk's voucher (not a cash line) takes the number the row was shown under.
        aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                 "VALUES (?, 1, '2024-07-01', '51100', '21100', 1, 1, 2)", {sno});
        // The trigger goes in only now, so load and append above are not affected by it.
        c.where->exec(c.trigger);
        EXPECT_EQ(b.write(s).message, c.told);
        c.where->exec("DROP TRIGGER fail");
        // isAdded tells whether the row still counts as typed and not yet stored.
        EXPECT_EQ(b.isAdded(sno, sub), c.stillToWrite);
        // The second write must store the row once in either case: first case now inserts it,
        // second case finds it already stored after the book reread the journal.
        EXPECT_EQ(b.write(s).message, QString());
        // Exactly one 'Glue' line in the journal, under 20006, shows the retry did not insert it
        // twice.
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, Lkingaku FROM denpyou1 WHERE tekiyou1 = 'Glue'"), QStringList{"20006|1|110"});
        // The work table follows the journal's number, so the shown row and the stored line share
        // one key.
        EXPECT_EQ(rows(www, "SELECT SNo, Sub_No FROM InputMoto WHERE tekiyou1 = 'Glue'"), QStringList{"20006|1"});
    }
}

TEST_F(CashBookTest, DeleteLeavesALineAnotherClerkChanged)
{
    db::Database other;
    other.open(aaa.folder());
    CashBook b(aaa, www, st);
    b.load(scope(2, "11100"));
    // Only tekiyou2 changes, a column the book does not show, yet remove must still see the line
    // as changed since load.
    other.exec("UPDATE denpyou1 SET tekiyou2 = '訂正' WHERE SNo = 20001");
    const QStringList theirs = journal();
    const CashWriteResult r = b.remove(20001, 1);
    EXPECT_EQ(r.outcome, CashWriteOutcome::Conflict);
    EXPECT_EQ(r.message, "伝票番号【20001】は他のユーザーが訂正しました。\n伝票番号【20001】の行は削除していません。\n"
                         "最新の内容を読み込み直します。");
    EXPECT_EQ(journal(), theirs);
    // After reloading, the same delete goes through, and 20001, a voucher of a single line,
    // disappears entirely.
    b.load(scope(2, "11100"));
    EXPECT_TRUE(b.remove(20001, 1).written());
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM denpyou1 WHERE SNo = 20001").toInt(), 0);
}

TEST_F(CashBookTest, RefusedRowsWriteNothing)
{
    struct Case {
        const char* name;
        const char* change;  // on the appended row (SNo 20011, line 1)
        QString message;
    };
    const std::vector<Case> cases = {
        {"no amount", "UPDATE InputMoto SET BCode = '41100' WHERE SNo = 20011", "20011-1" + kMsgRowIncomplete},
        {"no counterpart", "UPDATE InputMoto SET Ikingaku = 5 WHERE SNo = 20011", "20011-1" + kMsgRowIncomplete},
        {"counterpart not in the chart", "UPDATE InputMoto SET BCode = '99999', Ikingaku = 5 WHERE SNo = 20011",
         "20011-1" + kMsgRowIncomplete},
        {"bad sub-account", "UPDATE InputMoto SET BCode = '11200', BHcode = '?\?\?', Ikingaku = 5 WHERE SNo = 20011",
         "20011-1" + kMsgRowBadSubCode},
        {"before the fiscal year", "UPDATE InputMoto SET BCode = '41100', Ikingaku = 5, hizuke = '2024-03-31' WHERE SNo = 20011",
         "20011-1" + kMsgRowBeforeKisyu},
    };
    // One snapshot serves every case, since each refused write must leave the journal exactly as
    // it was.
    const QStringList before = journal();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CashBook b(aaa, www, st);
        b.load(scope(2, "11100"));
        // The valid change to 20001 is not stored either: one refused row stops the whole write.
        www.exec("UPDATE InputMoto SET Ikingaku = 1 WHERE SNo = 20001");  // a good change before the bad row
        // 20011 follows SetUp's transfer 20010, the department's highest voucher.
        EXPECT_EQ(b.append(scope(2, "11100"), QDate(2024, 7, 1)), std::make_pair(20011, 1));
        www.exec(k.change);
        EXPECT_EQ(b.write(scope(2, "11100")).message, k.message);
        // A refused row marks the write as failed, in contrast to the conflict cases.
        EXPECT_TRUE(b.lastWriteFailed());
        EXPECT_EQ(journal(), before);
    }
}

TEST_F(CashBookTest, NewVoucherNumbers)
{
    struct Case {
        const char* name;
        int headPM1, dept;
        QList<int> existing;  // voucher numbers of the department (one series: of any)
        int expected;
    };
    // With HeadPM1 1 each department numbers on its own: 30001 for an empty department 3, 990001
    // for department 0, 30058 after 12 and 57. With HeadPM1 0 one series runs over all, so 20057
    // gives 20058.
    const std::vector<Case> cases = {
        {"department 3 without vouchers", 1, 3, {}, 30001},
        {"department 0 without vouchers", 1, 0, {}, 990001},
        {"department 3 with vouchers 12 and 57", 1, 3, {12, 57}, 30058},
        {"one series: the highest + 1", 0, 3, {12, 20057}, 20058},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Emptying the journal leaves only the case's vouchers, tagged with the department through
        // FlgT.
        aaa.exec("DELETE FROM denpyou1");
        for (int n : k.existing)
            aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                     "VALUES (?, 1, '2024-04-02', '51100', '21100', 1, 1, ?)", {n, k.dept});
        st.HeadPM1 = k.headPM1;
        CashBook b(aaa, www, st);
        b.load(scope(k.dept, k.dept == 0 ? "52100" : "11100"));
        const CashScope s = scope(k.dept, "11100");
        const auto [sno, sub] = b.append(s, QDate(2024, 7, 1));
        EXPECT_EQ(sno, k.expected);
        EXPECT_EQ(sub, 1);
        // A zero amount counts as filled.
        www.exec("UPDATE InputMoto SET BCode = '52100', Okingaku = 0 WHERE SNo = ?", {sno});
        // ASSERT stops the case here, since the stored line checked next would not exist.
        ASSERT_EQ(b.write(s).message, QString());
        // Stored as the voucher entry stores the same line: 消耗品費's default tax class on its side,
        // none on cash's, no voucher marks, FlgW…FlgZ 0.
        EXPECT_EQ(rows(aaa, "SELECT Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT, LflgS, RflgS, FlgU, FlgV, "
                            "FlgW, FlgX, FlgY, FlgZ FROM denpyou1 WHERE SNo = ?", {k.expected}),
                  QStringList{QString("1|2024-07-01|52100|11100|0|0|%1|1|-|-|-|0|0|0|0").arg(k.dept)});
    }
}

TEST_F(CashBookTest, TwoUsersAddingNewVouchersKeepBoth)
{
    db::Database other;
    other.open(aaa.folder());
    // The second clerk gets a work folder of its own, so the two books keep separate InputMoto
    // rows.
    db::Database otherWork;
    otherWork.open(tmp.sub("WKData2", true));
    otherWork.createTable(schema::table(schema::Folder::Work, "InputMoto"));
    CashBook a(aaa, www, st), b(other, otherWork, st);
    const CashScope s = scope(2, "11100");
    a.load(s);
    b.load(s);
    const auto ka = a.append(s, QDate(2024, 7, 1));
    const auto kb = b.append(s, QDate(2024, 7, 2));
    // Neither has written, so both propose 20011.
    EXPECT_EQ(ka, kb) << "both see the same next number";
    www.exec("UPDATE InputMoto SET BCode = '41100', Ikingaku = 100 WHERE SNo = ?", {ka.first});
    otherWork.exec("UPDATE InputMoto SET BCode = '41100', Ikingaku = 200 WHERE SNo = ?", {kb.first});
    // Each adds a line to a stored voucher too: both lines stay.
    const int last = a.highestLine(20001);
    a.append(s, QDate(2024, 4, 5), 20001, last);
    b.append(s, QDate(2024, 4, 5), 20001, last);
    www.exec("UPDATE InputMoto SET BCode = '41100', Ikingaku = 1 WHERE SNo = 20001 AND Sub_No = 2");
    otherWork.exec("UPDATE InputMoto SET BCode = '41100', Ikingaku = 2 WHERE SNo = 20001 AND Sub_No = 2");
    ASSERT_EQ(a.write(s).message, QString());
    ASSERT_EQ(b.write(s).message, QString());
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, Lkingaku, hizuke FROM denpyou1 WHERE SNo BETWEEN 20005 AND 29999 OR SNo = 20001 ORDER BY SNo, Sub_No"),
              QStringList({"20001|1|50000|2024-04-05", "20001|2|1|2024-04-05", "20001|3|2|2024-04-05",
                           "20010|1|30000|2024-06-10", "20011|1|100|2024-07-01", "20012|1|200|2024-07-02"}));
    // Written rows are stored lines from then on, under the numbers they took.
    EXPECT_EQ(otherWork.scalar("SELECT COUNT(*) FROM InputMoto WHERE SNo = 20012").toInt(), 1);
    // Once written, b's row under its new number counts as a stored line, no longer as an added
    // one.
    EXPECT_FALSE(b.isAdded(20012, 1));
}

TEST_F(CashBookTest, FullVoucherCountsLinesTheBookDoesNotShow)
{
    aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) VALUES "
             "(20001, 2, '2024-04-05', '51100', '21100', 1, 1, 2), (20001, 3, '2024-04-05', '51100', '21100', 5, 1, 2)");
    CashBook b(aaa, www, st);
    b.load(scope(2, "11100"));
    EXPECT_EQ(b.highestLine(20001), 3);
    b.append(scope(2, "11100"), QDate(2024, 4, 5), 20001, 3);
    EXPECT_EQ(b.highestLine(20001), 4);
    // The limit is 20 because the fixture sets st.MaxGyou to 20.
    EXPECT_EQ(kMsgVoucherFull.arg(20), "この伝票は20行に達していますので、新しい伝票を作成します。");
}

TEST_F(CashBookTest, DeleteRenumbersTheVoucher)
{
    aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) VALUES "
             "(20001, 2, '2024-04-05', '11100', '41200', 7, 7, '二', 2), (20001, 3, '2024-04-05', '51100', '21100', 5, 5, '三', 2)");
    CashBook b(aaa, www, st);
    b.load(scope(2, "11100"));
    b.remove(20001, 2);
    EXPECT_EQ(rows(aaa, "SELECT Sub_No, tekiyou1 FROM denpyou1 WHERE SNo = 20001 ORDER BY Sub_No"),
              QStringList({"1|授業料４月", "2|三"}));
    EXPECT_EQ(www.scalar("SELECT COUNT(*) FROM InputMoto WHERE SNo = 20001").toInt(), 1);
}

TEST_F(CashBookTest, BalancePanel)
{
    struct Case {
        const char* name;
        CashScope scope;
        qint64 kurikoshi, syunyu, shisyutu, zandaka;
    };
    // zandaka is kurikoshi + syunyu - shisyutu. For cash from May, 1,000,000 opening plus the
    // April receipt of 50,000 carry over, and 100,000 + 8,000 are paid: 1,050,000 - 108,000 =
    // 942,000. Department 3 counts the unequal line the book leaves out, and bank 001 goes to 0 +
    // 30,000 - 300,000 = -270,000.
    const std::vector<Case> cases = {
        {"cash of department 2 from May", scope(2, "11100", {}, QDate(2024, 5, 1), QDate(2025, 3, 31)),
         1050000, 0, 108000, 942000},
        {"department 3 counts the unequal line", scope(3, "11100", {}, QDate(2024, 5, 1), QDate(2024, 5, 31)),
         0, 20000, 10000, 10000},
        {"bank 001", scope(2, "11200", "001"), 0, 30000, 300000, -270000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CashBook b(aaa, www, st);
        // balance reads the journal and needs no load beforehand.
        const CashBalance c = b.balance(k.scope);
        EXPECT_EQ(c.kurikoshi, Currency::fromYen(k.kurikoshi));
        EXPECT_EQ(c.syunyu, Currency::fromYen(k.syunyu));
        EXPECT_EQ(c.shisyutu, Currency::fromYen(k.shisyutu));
        EXPECT_EQ(c.zandaka, Currency::fromYen(k.zandaka));
        // Loaded and untouched, the book stands as the journal does.
        b.load(k.scope);
        // shownBalance sums the loaded rows and must match the journal's figures while nothing has
        // been edited.
        const CashBalance shown = b.shownBalance(k.scope);
        EXPECT_EQ(shown.kurikoshi, c.kurikoshi);
        EXPECT_EQ(shown.syunyu, c.syunyu);
        EXPECT_EQ(shown.shisyutu, c.shisyutu);
        EXPECT_EQ(shown.zandaka, c.zandaka);
    }
}

// The panel as the book stands while the clerk types, before anything is written.
TEST_F(CashBookTest, BalancePanelFollowsTheTyping)
{
    const CashScope s = scope(2, "11100", {}, QDate(2024, 5, 1), QDate(2025, 3, 31));
    CashBook b(aaa, www, st);
    b.load(s);
    // 20004's payment rises from 8,000 to 9,000 in the work table only.
    www.exec("UPDATE InputMoto SET Okingaku = 9000 WHERE SNo = 20004");
    const auto [sno, sub] = b.append(s, QDate(2024, 7, 1));
    // The new row is a receipt of 500 within the period.
    www.exec("UPDATE InputMoto SET BCode = '41100', Ikingaku = 500 WHERE SNo = ?", {sno});
    struct Case {
        const char* name;
        std::optional<QVariantList> editing;
        qint64 kurikoshi, syunyu, shisyutu, zandaka;
    };
    // Opening 1,000,000 + 50,000 received in April; within: 20003 100,000 and 20004 out, the new row in.
    const std::vector<Case> cases = {
        {"typed rows", std::nullopt, 1050000, 500, 109000, 941500},
        {"20003 being typed as 100", QVariantList{20003, 1, "2024-05-01", "11100", {}, "11200", "002", 100, {}, "預入", {}, 2},
         1050000, 500, 9100, 1041400},
        {"20003 being moved to April", QVariantList{20003, 1, QDate(2024, 4, 30), "11100", {}, "11200", "002", 100000, {}, "預入", {}, 2},
         950000, 500, 9000, 941500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // nullptr means only the rows posted to the work table count. A given row overrides the
        // posted row with the same key.
        const CashBalance c = b.shownBalance(s, k.editing ? &*k.editing : nullptr);
        EXPECT_EQ(c.kurikoshi, Currency::fromYen(k.kurikoshi));
        EXPECT_EQ(c.syunyu, Currency::fromYen(k.syunyu));
        EXPECT_EQ(c.shisyutu, Currency::fromYen(k.shisyutu));
        EXPECT_EQ(c.zandaka, Currency::fromYen(k.zandaka));
    }
    // The stored journal is unchanged until the write.
    EXPECT_EQ(b.balance(s).shisyutu, Currency::fromYen(108000));
}
