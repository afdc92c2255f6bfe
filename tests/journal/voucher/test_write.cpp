// Check and save of a voucher: each refusal with its text and kind, and the rows stored.
#include "JournalFixture.h"

using namespace pel;
using namespace pel::journal;
using namespace journaltest;
using pel::ui::Icon;

namespace {

// With "a" before it the text is 41 bytes; cutting at 40 would split the last character, so the
// stored text keeps "a" and 19 characters, 39 bytes.
const QString kDbl20 = QStringLiteral("あいうえおかきくけこさしすせそたちつてと");  // 40 bytes

}  // namespace

class VoucherWrite : public JournalTest {};

TEST_F(VoucherWrite, Refusals)
{
    // headPM1 and dept are passed to newVoucher; text and icon are the single message the refusal
    // must show.
    struct Case {
        const char* name;
        int headPM1;
        int dept;
        std::vector<TDenpyou3> lines;
        QString year, month, day;
        QString text;
        Icon icon;
    };
    // Each side of big is 900,000,000,000,000, which one line accepts; ten such lines total
    // 9,000,000,000,000,000, so that refusal comes from the sum.
    const L big{"51100", "", "900000000000000", "11100", "", "900000000000000", "", "", "2"};
    // Date, sub-account, department 0 and range refusals show no icon; malformed, unbalanced or
    // department-less lines all share kMsgIncomplete with the error icon. In one series an empty
    // line department is refused, while per department it takes the voucher's; the department 0
    // texts name the offending line, 番号【2】 or 番号【1】.
    const Case cases[] = {
        {"before the fiscal year", 0, 2, grid({{"51100", "", "100", "11100", "", "100", "", "", "2"}}),
         "2024", "3", "31", kMsgBeforeKisyu, Icon::None},
        {"day that does not exist", 0, 2, grid({{"51100", "", "100", "11100", "", "100", "", "", "2"}}),
         "2024", "2", "30", "[エラー] 「2024/02/30」は正しい日付ではありません。", Icon::None},
        {"day not a number", 0, 2, grid({{"51100", "", "100", "11100", "", "100", "", "", "2"}}), "2024",
         "5", "x", "[エラー] 「x」は正しい整数ではありません。", Icon::None},
        {"sub-accounts missing: the credit account of line 3 is named", 0, 2,
         grid({{"51100", "", "100", "11100", "", "100", "", "", "2"},
               {"11200", "", "100", "41100", "", "100", "", "", "2"},
               {"51100", "", "100", "11300", "", "100", "", "", "2"}}),
         "2024", "5", "10", "【11300】の補助科目が入力されていませんので登録できません。", Icon::None},
        {"debit code without amount", 0, 2, grid({{"51100", "", "", "11100", "", "100", "", "", "2"}}),
         "2024", "5", "10", kMsgIncomplete, Icon::Error},
        {"credit amount without code", 0, 2, grid({{"51100", "", "100", "", "", "100", "", "", "2"}}),
         "2024", "5", "10", kMsgIncomplete, Icon::Error},
        {"amount that is not a number", 0, 2, grid({{"51100", "", "1O0", "11100", "", "1O0", "", "", "2"}}),
         "2024", "5", "10", kMsgIncomplete, Icon::Error},
        {"one series, account without department", 0, 2,
         grid({{"51100", "", "100", "11100", "", "100", "", "", ""}}), "2024", "5", "10", kMsgIncomplete,
         Icon::Error},
        {"department 0: neither account apportioned", 0, 2,
         grid({{"52100", "", "100", "11100", "", "100", "", "", "0"},
               {"51100", "", "100", "11100", "", "100", "", "", "0"}}),
         "2024", "5", "10",
         "番号【2】の仕訳は、按分科目ではありませんので、伝票登録は出来ません。", Icon::None},
        {"department 0: two apportioned accounts", 1, 0,
         grid({{"52100", "", "100", "11100", "", "100", "", "", ""},
               {"52100", "", "100", "52200", "", "100", "", "", ""}}),
         "2024", "5", "10",
         "番号【2】の仕訳は、按分科目どうしの仕訳ですので、伝票登録は出来ません。", Icon::None},
        {"department 0: 1000 against 999", 1, 0,
         grid({{"52100", "", "1000", "11100", "", "999", "", "", ""},
               {"", "", "", "11100", "", "1", "", "", ""}}),
         "2024", "5", "10", "番号【1】の仕訳は複合仕訳になっていますので、伝票登録は出来ません。",
         Icon::None},
        {"debit 10000 against credit 9000", 0, 2,
         grid({{"51100", "", "10000", "11100", "", "9000", "", "", "2"}}), "2024", "5", "10", kMsgIncomplete,
         Icon::Error},
        {"an amount beyond the currency", 0, 2,
         grid({{"51100", "", "999999999999999", "11100", "", "999999999999999", "", "", "2"}}), "2024", "5", "10",
         kMsgTotalOutOfRange, Icon::None},
        {"ten lines of 900 trillion: each in range, their sum not", 0, 2,
         grid({big, big, big, big, big, big, big, big, big, big}),
         "2024", "5", "10", kMsgTotalOutOfRange, Icon::None},
    };
    // One row of another voucher is stored first; every refusal must leave the count at exactly 1.
    aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Lkingaku, FlgT) VALUES (7, 1, '51100', 5, 2)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newVoucher(c.dept, c.headPM1);
        // A refusal must keep the number shown and leave DenpyoFlg at 1, the value set for new
        // vouchers.
        const int shown = st.DenpyoNo;
        prompt->clear();
        const WriteResult r = write(c.lines, c.day, c.month, c.year);
        EXPECT_EQ(r.outcome, WriteOutcome::Refused);
        // Each refusal shows exactly one message, with only an OK button.
        ASSERT_EQ(prompt->shown.size(), 1);
        EXPECT_EQ(prompt->shown[0].text, c.text);
        EXPECT_EQ(prompt->shown[0].icon, c.icon);
        EXPECT_EQ(prompt->shown[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1"), 1);
        EXPECT_EQ(st.DenpyoNo, shown);
        EXPECT_EQ(st.DenpyoFlg, 1);
    }
    // An account marked for sub-accounts that has none: the refusal says it has none.
    aaa.exec(QStringLiteral("DELETE FROM hojokamoku WHERE kamoku_CD = '11300'"));
    newVoucher(0, 2);
    prompt->clear();
    // write takes day, month and year in that order, here 10 May 2024.
    EXPECT_EQ(write(grid({{"51100", "", "100", "11300", "", "100", "", "", "2"}}), "10", "5", "2024").outcome,
              WriteOutcome::Refused);
    ASSERT_EQ(prompt->shown.size(), 1);
    EXPECT_EQ(prompt->shown[0].text, QStringLiteral("【11300】に補助科目がありませんので登録できません。"));
}

TEST_F(VoucherWrite, StoredRows)
{
    std::vector<TDenpyou3> gaps = grid({{"51100", "", "3000", "11100", "", "3000", "給与", "", "2"},
                                        {"52300", "", "500", "11200", "002", "500", "", "出張", "2"}});
    gaps[4].tekiyou1 = "説明だけの行";
    // Both sides carry sub-account codes, 999 and 001, and both are stored empty.
    std::vector<TDenpyou3> subDropped = grid({{"51100", "999", "100", "11100", "001", "100", "", "", "2"}});
    subDropped[0].LHkamoku = "名前";

    struct Case {
        const char* name;
        int headPM1;
        int dept;
        bool seiri, mikessai;
        std::vector<TDenpyou3> lines;
        QString year;
        QStringList rows;
    };
    // A date after the year's end, 10 May 2025, is stored, unlike one before its start. Department
    // 0's case has line department 9 but is stored with FlgT 0. The compound voucher balances
    // 10000 against 4000 + 6000, where 10000 against 9000 was refused.
    const Case cases[] = {
        {"grid lines 1, 2 and 5; a description-only line", 0, 2, false, false, gaps, "2024",
         {"1|51100|-|3000|11100|-|3000|給与|-|2|-|-", "2|52300|-|500|11200|002|500|-|出張|2|-|-",
          "5|-|-|-|-|-|-|説明だけの行|-|-|-|-"}},
        {"整理伝票 and 未決済伝票 ticked", 0, 2, true, true,
         grid({{"51100", "", "100", "11100", "", "100", "", "", "2"}, {"", "", "", "", "", "", "a", "", ""}}),
         "2024", {"1|51100|-|100|11100|-|100|-|-|2|1|1", "2|-|-|-|-|-|-|a|-|-|1|1"}},
        {"compound voucher in balance", 0, 2, false, false,
         grid({{"51100", "", "10000", "", "", "", "", "", "2"},
               {"", "", "", "11100", "", "4000", "", "", "2"},
               {"", "", "", "21100", "", "6000", "", "", "2"}}),
         "2024", {"1|51100|-|10000|-|-|-|-|-|2|-|-", "2|-|-|-|11100|-|4000|-|-|2|-|-",
                  "3|-|-|-|21100|-|6000|-|-|2|-|-"}},
        {"after the end of the year", 0, 2, false, false,
         grid({{"51100", "", "1", "11100", "", "1", "", "", "2"}}), "2025",
         {"1|51100|-|1|11100|-|1|-|-|2|-|-"}},
        {"department 0: apportioned expense against cash", 1, 0, false, false,
         grid({{"52100", "", "1000", "11100", "", "1000", "", "", "9"}}), "2024",
         {"1|52100|-|1000|11100|-|1000|-|-|0|-|-"}},
        {"sub-account of an account without sub-accounts dropped", 0, 2, false, false, subDropped, "2024",
         {"1|51100|-|100|11100|-|100|-|-|2|-|-"}},
        {"descriptions cut to 40 bytes, never half a character", 0, 2, false, false,
         grid({{"51100", "", "100", "11100", "", "100", "0123456789012345678901234567890123456789abcde",
                "a" + kDbl20, "2"}}),
         "2024", {"1|51100|-|100|11100|-|100|0123456789012345678901234567890123456789|a" + kDbl20.left(19) +
                  "|2|-|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newVoucher(c.dept, c.headPM1);
        seiri = c.seiri;
        mikessai = c.mikessai;
        prompt->clear();
        const int shown = st.DenpyoNo;
        // Every case is dated 10 May of its year.
        const WriteResult r = write(c.lines, "10", "5", c.year);
        ASSERT_TRUE(r.written()) << r.message.toStdString();
        EXPECT_TRUE(prompt->shown.isEmpty());
        // The number shown before the write is the number stored.
        EXPECT_EQ(r.DenpyoNo, shown);
        EXPECT_EQ(storedRows(aaa, r.DenpyoNo), c.rows);
    }
}

// The edges a save must not lose: the grid's last line, and the first and last days of the year.
TEST_F(VoucherWrite, EdgesOfTheGridAndTheYear)
{
    // Lines 1-19 debit 1..19 yen, line 20 credits their sum 190.
    std::vector<TDenpyou3> full = grid({});
    for (int k = 0; k < 19; ++k) {
        full[k].LCode = "51100";
        full[k].Lkingaku = QString::number(k + 1);
        full[k].flgT = "2";
    }
    full[19].RCode = "11100";
    full[19].Rkingaku = "190";
    full[19].flgT = "2";
    const auto one = grid({{"51100", "", "700", "11100", "", "700", "", "", "2"}});

    struct Case {
        const char* name;
        std::vector<TDenpyou3> lines;
        QString year, month, day;
        QString storedDate;
        qint64 rows, debit, credit;
        QString lastRow;
    };
    const Case cases[] = {
        {"every line of the grid filled", full, "2024", "5", "10", "2024-05-10", 20, 190, 190,
         "20|-|-|-|11100|-|190|-|-|2|-|-"},
        {"first day of the year", one, "2024", "4", "1", "2024-04-01", 1, 700, 700,
         "1|51100|-|700|11100|-|700|-|-|2|-|-"},
        {"last day of the year", one, "2025", "3", "31", "2025-03-31", 1, 700, 700,
         "1|51100|-|700|11100|-|700|-|-|2|-|-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newVoucher(2, 0);
        prompt->clear();
        const WriteResult r = write(c.lines, c.day, c.month, c.year);
        ASSERT_TRUE(r.written()) << r.message.toStdString();
        EXPECT_TRUE(prompt->shown.isEmpty());
        const QString where = QStringLiteral(" FROM denpyou1 WHERE SNo = %1").arg(r.DenpyoNo);
        EXPECT_EQ(count(aaa, "SELECT COUNT(*)" + where), c.rows);
        EXPECT_EQ(count(aaa, "SELECT COALESCE(SUM(Lkingaku), 0)" + where), c.debit);
        EXPECT_EQ(count(aaa, "SELECT COALESCE(SUM(Rkingaku), 0)" + where), c.credit);
        // MIN and MAX of hizuke both equal the date entered, so every row got the same date.
        EXPECT_EQ(aaa.scalar("SELECT MIN(hizuke)" + where).toDate().toString(Qt::ISODate), c.storedDate);
        EXPECT_EQ(aaa.scalar("SELECT MAX(hizuke)" + where).toDate().toString(Qt::ISODate), c.storedDate);
        const QStringList rows = storedRows(aaa, r.DenpyoNo);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.last(), c.lastRow);
    }
}

// The sub-account check empties a side whose account has no sub-accounts in the grid the caller
// shows, also when a later check refuses the voucher.
TEST_F(VoucherWrite, SubAccountsEmptiedInTheGrid)
{
    // Debit 100 against credit 90 is refused, yet the check has run first: 51100 has no
    // sub-accounts, so its 005 and name are cleared, while 11200's 001 and its name stay.
    auto g = grid({{"51100", "005", "100", "11200", "001", "90", "", "", "2"}});
    g[0].LHkamoku = "無効";
    g[0].RHkamoku = "みずほ銀行";
    const WriteResult r = write(g);
    EXPECT_EQ(r.message, kMsgIncomplete);
    EXPECT_EQ(lastInput.grid[0].LHCode, "");
    EXPECT_EQ(lastInput.grid[0].LHkamoku, "");
    EXPECT_EQ(lastInput.grid[0].RHCode, "001");
    EXPECT_EQ(lastInput.grid[0].RHkamoku, "みずほ銀行");
}

// Rewriting an existing voucher replaces all its rows (gaps close) and keeps its number; the old
// rows of denpyou1Sub go as well.
TEST_F(VoucherWrite, RewriteReplacesTheVoucher)
{
    aaa.exec(QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Rcode, Lkingaku, Rkingaku, FlgT, FlgW) VALUES "
        "(12, 1, '51100', '11100', 100, 100, 2, 3), (12, 2, '51100', '11100', 5, 5, 2, 0), "
        "(12, 7, '51100', '11100', 7, 7, 2, 0), (13, 1, '51100', '11100', 9, 9, 2, 0);"
        "INSERT INTO denpyou1Sub (SNo, Sub_No, FlgSk) VALUES (12, 1, 4), (13, 1, 5);"));
    existingVoucher(12);
    auto g = grid({{"51100", "", "300", "11100", "", "300", "", "", "2"}, {"", "", "", "", "", "", "注", "", ""}});
    // The marks set on the grid line are stored: FlgW 3 and FlgX 2 read back as 3·10 + 2 = 32.
    g[0].flgW = 3;
    g[0].flgX = 2;
    const WriteResult r = write(g);
    ASSERT_TRUE(r.written());
    EXPECT_EQ(r.DenpyoNo, 12);
    EXPECT_EQ(storedRows(aaa, 12), (QStringList{"1|51100|-|300|11100|-|300|-|-|2|-|-", "2|-|-|-|-|-|-|注|-|-|-|-"}));
    EXPECT_EQ(count(aaa, "SELECT FlgW * 10 + FlgX FROM denpyou1 WHERE SNo = 12 AND Sub_No = 1"), 32);
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1 WHERE SNo = 13"), 1);
    // Only voucher 13's denpyou1Sub row is left.
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1Sub"), 1);
    EXPECT_EQ(count(aaa, "SELECT SNo FROM denpyou1Sub"), 13);
}

// Lines written in correction mode that the screen never loaded (a new voucher's, written from
// the search tab) take a new number: the one shown was stored by another clerk meanwhile.
TEST_F(VoucherWrite, LinesNeverLoadedAreANewVoucher)
{
    newVoucher(2, 1);
    // DenpyoFlg 0 puts the screen into correction mode with no voucher loaded, and the row
    // inserted next takes 20001, the number shown.
    st.DenpyoFlg = 0;
    aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) VALUES (20001, 1, '51100', '11100', 7, 7, 2)");
    const WriteResult r = write(grid({{"51100", "", "300", "11100", "", "300", "", "", "2"}}));
    ASSERT_TRUE(r.written());
    EXPECT_EQ(r.DenpyoNo, 20002);
    EXPECT_EQ(storedRows(aaa, 20001), QStringList{"1|51100|-|7|11100|-|7|-|-|2|-|-"});
    EXPECT_EQ(storedRows(aaa, 20002), QStringList{"1|51100|-|300|11100|-|300|-|-|2|-|-"});
}

// A stored voucher with more lines than the grid holds is never rewritten from the grid.
TEST_F(VoucherWrite, LongerThanTheGridIsNotRewritten)
{
    // Twenty-one lines, one more than the grid's twenty, go in one transaction.
    db::Transaction tx(aaa);
    for (int k = 1; k <= 21; ++k)
        aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                                "VALUES (40, ?, '51100', '11100', 1, 1, 2)"),
                 {k});
    tx.commit();
    existingVoucher(40);
    const WriteResult r = write(grid({{"51100", "", "20", "11100", "", "20", "", "", "2"}}));
    EXPECT_EQ(r.outcome, WriteOutcome::Refused);
    EXPECT_EQ(prompt->texts(), QStringList{kMsgTooManyLines});
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1 WHERE SNo = 40"), 21);
}

// On a locked year the database refuses the write; its message is shown and nothing is stored.
TEST_F(VoucherWrite, LockedYearWritesNothing)
{
    // The guard gets a predicate comparing a name with LockF case-insensitively and a message with
    // one %1; the test relies only on the shown text starting with that message.
    aaa.setWriteGuard([](const QString& t) { return t.compare("LockF", Qt::CaseInsensitive) == 0; },
                      QStringLiteral("ロックされています（%1）"));
    const WriteResult r = write(grid({{"51100", "", "20", "11100", "", "20", "", "", "2"}}));
    // Failed, not Refused: a failure from the database is told apart from a refusal by the checks.
    EXPECT_EQ(r.outcome, WriteOutcome::Failed);
    ASSERT_EQ(prompt->shown.size(), 1);
    EXPECT_TRUE(prompt->shown[0].text.startsWith("ロックされています")) << prompt->shown[0].text.toStdString();
    aaa.setWriteGuard({});
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1"), 0);
}

TEST_F(VoucherWrite, Delete)
{
    aaa.exec(QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, FlgT) VALUES (5, 1, 2), (5, 2, 2), (6, 1, 2);"
        "INSERT INTO denpyou1Sub (SNo, Sub_No) VALUES (5, 1);"));
    existingVoucher(5);
    // The writer works on the state existingVoucher(5) set.
    VoucherWriter w(aaa, st, voucher);
    // The entry screen asks first and deletes on はい.
    auto remove = [&] { return ui::Prompt::yesNo(kAskDelete, nullptr, Icon::Warning) && bool(w.remove()); };

    prompt->answer(ui::Answer::No);
    EXPECT_FALSE(remove());
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1"), 3);

    prompt->answer(ui::Answer::Yes);
    EXPECT_TRUE(remove());
    // The first message is from the No round, the second from the Yes round.
    ASSERT_EQ(prompt->shown.size(), 2);
    EXPECT_EQ(prompt->shown[1].text, "画面の仕訳を削除します。\n削除してもよろしいですか。");
    EXPECT_EQ(prompt->shown[1].icon, Icon::Warning);
    EXPECT_EQ(prompt->shown[1].buttons, ui::Buttons::YesNo);
    // Only voucher 6's row is left, and voucher 5's denpyou1Sub row goes with its lines.
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1"), 1);
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM denpyou1Sub"), 0);
    EXPECT_TRUE(voucherList(aaa, 2, 0) == std::vector<int>{6});
}
