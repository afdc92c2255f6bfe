// Two clerks on one year: this one in voucher entry, its search list or the cash book, the other
// in a program of its own (a forked process) correcting, deleting or adding vouchers of the same
// department in between. Nothing either stores is lost or made again, and this clerk is told what
// happened.
#include "EntryFixture.h"
#include "common/widgets/Modal.h"
#include "core/startup/Today.h"

#include "common/FileBytes.h"

#include "core/schema/Catalogue.h"
#include "core/startup/DataLock.h"
#include "journal/tools/AuxTasks.h"
#include "journal/ui/TInput_Work2.h"
#include "journal/JournalSearch.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/SearchTab.h"
#include "journal/ui/Tinput4.h"
#include "platform/db/Dataset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace pel;
using namespace pel::journal;
using namespace entrytest;
using F = DenpyoGrid;

namespace {

class TwoClerks : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        aaa.exec("UPDATE kamoku SET FlgG = 1 WHERE code IN ('11100', '11200')");
        www.createTable(schema::table(schema::Folder::Work, "InputMoto"));
        www.createTable(schema::table(schema::Folder::Work, "wdenpyo"));
        // The year holds today, the day the vouchers carry: none of them belongs to the next year.
        const QDate today = pel::core::today();
        st.KisyuDate = QDate(today.year() - (today.month() < 4 ? 1 : 0), 4, 1);
        // As the main menu does: a write that meets a lock taken since makes the year locked for
        // every screen.
        core::setLockMetListener([this](db::Database&) { st.LockFlg = 1; });
    }
    void TearDown() override
    {
        core::setLockMetListener({});
        if (book) book->hide();
        book.reset();
        EntryTest::TearDown();
    }
    // Department 3's vouchers, dated today so that the cash book's period shows them.
    void storeYear()
    {
        // Unlocked, as the menu opens it: the lock row read, and read again inside every write.
        // (The table made again past the lock: a case may leave it unreadable.)
        {
            db::Database past;
            past.open(aaa.folder(), db::OpenOptions{.create = false, .pastDataLock = true});
            past.exec("DROP TABLE IF EXISTS LockF");
            past.createTable(schema::table(schema::Folder::Data, "LockF"));
        }
        core::applyLockGuard(aaa, false);
        st.LockFlg = -1;
        aaa.exec("DELETE FROM denpyou1");
        const QString today = pel::core::today().toString(Qt::ISODate);
        store(30005, today, {"52100||500000|11100||500000|PC|3"});
        store(30012, today, {"52300||330|11100||330|Taxi|3"});
        store(30013, today, {"52100||1200|11100||1200|Paper|3"});
    }
    void openEntry(int sno)
    {
        st.DenpyoFlg = 0;
        st.OpenDenpyoNo = QString::number(sno);
        open(1, 3);
    }
    void openBook()
    {
        st.HeadPM1 = 1;
        st.CurBumonNo = 3;
        st.CurBumonCode = "3";
        book = std::make_unique<Tinput4>(aaa, www, hm, st);
        book->show();
        book->activateWindow();
        ASSERT_TRUE(peltest::waitActive(book.get()));
    }
    // Line 1's description typed over.
    void retype(const QString& text)
    {
        grid().edit(1, F::T1)->setFocus();
        grid().edit(1, F::T1)->selectAll();
        type(text);
    }
    void searchFor(const QString& number)
    {
        screen->searchNumber()->setFocus();
        screen->searchNumber()->selectAll();
        type(number);
        key(Qt::Key_Return);
    }
    // The search tab of voucher entry on 30005, department 3's lines found, and value typed into
    // field of each line given.
    void correctInList(const QString& field, const std::vector<std::pair<int, QString>>& typed)
    {
        openEntry(30005);
        screen->tabs()->setCurrentIndex(2);
        SearchTab& s = *screen->searchTab();
        s.button("検索実行")->click();
        for (const auto& [sno, value] : typed) {
            cell(s.grid(), sno, 1, field);
            type(value);
            key(Qt::Key_Return);
        }
    }
    // What this clerk's screen shows: voucher entry its number, mode and line 1 (on the search
    // tab the found lines and whether each is changed); the cash book whether it is open, and its
    // rows.
    QString shown()
    {
        if (!book && screen->tabs()->currentIndex() == 2)
            return rows(www, "SELECT SNo, Sub_No, Lkingaku, tekiyou1, chkmdy FROM wdenpyo ORDER BY SNo, Sub_No").join(", ");
        if (book)
            return (book->isVisible() ? QStringLiteral("open: ") : QStringLiteral("closed: ")) +
                   rows(www, "SELECT SNo, Sub_No, COALESCE(Okingaku, Ikingaku), tekiyou1 FROM InputMoto ORDER BY SNo, Sub_No")
                       .join(", ");
        return QStringList{screen->numberField()->text(), screen->modeLabel()->text(), grid().edit(1, F::LAmt)->text(),
                           grid().edit(1, F::T1)->text()}
            .join('|');
    }
    std::unique_ptr<Tinput4> book;
};

TEST_F(TwoClerks, NeitherOverwritesNorMakesAgainWhatTheOtherStored)
{
    const QString reload = "最新の内容を読み込み直します。";
    auto notWritten = [](int n) {
        return QString("この画面で変更した伝票番号【%1】の内容は書き込んでいませんので、もう一度入力してください。\n").arg(n);
    };
    const auto correctTo600000 = [](OtherClerk& o) {
        return o.correct(30005, [](std::vector<TDenpyou3>& g) { g[0].Lkingaku = g[0].Rkingaku = "600000"; });
    };
    // 30013, the department's last voucher, deleted; the next new voucher, a purchase on credit,
    // takes its number again (the last number + 1).
    const auto renumbered = [](OtherClerk& o) {
        return o.remove(30013) && o.add(pel::core::today(), "52100", "21100", "2500", "Desk");
    };
    // A payment of 110 for glue on the row a cash-book button adds.
    const auto typeRow = [&](const char* button) {
        book->button(button)->click();
        book->rows().edit();
        book->rows().field("BCode").setValue("52100");
        book->rows().field("Okingaku").setValue(110);
        book->rows().field("tekiyou1").setValue("Glue");
        book->rows().post();
    };
    const auto confirmInList = [&] {
        prompt->answer(ui::Answer::Yes);
        screen->searchTab()->button("変更を確定")->click();
    };
    // Closing asks about the typed row: はい. Told once; closed again, nothing is stored a second
    // time.
    const auto closeTwice = [&] {
        prompt->answer(ui::Answer::Yes);
        book->button("閉じる")->click();
        book->button("閉じる")->click();
    };
    struct Case {
        const char* name;
        std::function<void()> before;  // this clerk: the screen opened, typing not yet saved
        std::function<bool(OtherClerk&)> other;
        std::function<void()> after;  // this clerk again
        QStringList told;
        QStringList journal;  // SNo|Sub_No|Lkingaku|tekiyou1 afterwards
        QString shown;
    };
    const Case cases[] = {
        {"both correct 30005 in voucher entry: the later save is refused; typed again, it is stored",
         [&] {
             openEntry(30005);
             retype("PC x2");
         },
         correctTo600000,
         [&] {
             key(Qt::Key_F7);
             EXPECT_EQ(shown(), "30005|訂正モード|600,000|PC");
             retype("PC x2");
             key(Qt::Key_F7);
         },
         {"伝票番号【30005】は他のユーザーが訂正しました。\n" + notWritten(30005) + reload},
         {"30005|1|600000|PC x2", "30012|1|330|Taxi", "30013|1|1200|Paper"},
         "30005|訂正モード|600,000|PC x2"},
        {"30005 redated by the other clerk while corrected in voucher entry: the date correction stays",
         [&] {
             // Stored as voucher entry stores it: the other clerk's correction changes the date alone.
             ASSERT_TRUE(OtherClerk(aaa.folder(), 3).correct(30005, [](std::vector<TDenpyou3>&) {}));
             openEntry(30005);
             retype("PC x2");
         },
         [](OtherClerk& o) {
             return o.correct(30005, [](std::vector<TDenpyou3>& g) { g[0].hizuke = g[0].hizuke.addDays(-1); });
         },
         [&] { key(Qt::Key_F7); },
         {"伝票番号【30005】は他のユーザーが訂正しました。\n" + notWritten(30005) + reload},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper"},
         "30005|訂正モード|500,000|PC"},
        {"30013 deleted and its number taken by a new voucher while corrected in voucher entry: told deleted",
         [&] {
             openEntry(30013);
             retype("Paper x2");
         },
         renumbered,
         [&] { key(Qt::Key_F7); },
         {"伝票番号【30013】は他のユーザーが削除しました。\n" + notWritten(30013) + reload},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|2500|Desk"},
         "30013|訂正モード|2,500|Desk"},
        {"30012 deleted while corrected in voucher entry: not made again",
         [&] {
             openEntry(30012);
             retype("Taxi x2");
         },
         [](OtherClerk& o) { return o.remove(30012); },
         [&] { key(Qt::Key_F7); },
         {"伝票番号【30012】は他のユーザーが削除しました。\n" + notWritten(30012) + reload},
         {"30005|1|500000|PC", "30013|1|1200|Paper"},
         "30013|訂正モード|1,200|Paper"},
        {"30005 corrected while deleted in voucher entry: their correction stays",
         [&] { openEntry(30005); },
         correctTo600000,
         [&] {
             prompt->answer(ui::Answer::Yes);
             screen->button("伝票削除")->click();
         },
         {kAskDelete, "伝票番号【30005】は他のユーザーが訂正しました。\n伝票番号【30005】の行は削除していません。\n" + reload},
         {"30005|1|600000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper"},
         "30005|訂正モード|600,000|PC"},
        {"伝票番号検索 of the other clerk's new voucher",
         [&] { openEntry(30005); },
         [](OtherClerk& o) { return o.add(pel::core::today(), "52100", "11100", "110", "Glue"); },
         [&] { searchFor("30014"); },
         {},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper", "30014|1|110|Glue"},
         "30014|訂正モード|110|Glue"},
        {"伝票番号検索 of a voucher the other clerk deleted: no other voucher in its place",
         [&] { openEntry(30005); },
         [](OtherClerk& o) { return o.remove(30013); },
         [&] { searchFor("30013"); },
         {"伝票番号【30013】はありません。"},
         {"30005|1|500000|PC", "30012|1|330|Taxi"},
         "30005|訂正モード|500,000|PC"},
        {"cash book: a new row after the shown last voucher, which the other clerk deletes",
         [&] {
             openBook();
             typeRow("新規伝票");
         },
         [](OtherClerk& o) { return o.remove(30013); },
         closeTwice,
         {kMsgAskStoreLines, "伝票番号【30013】は他のユーザーが削除しました。\n" + reload},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30014|1|110|Glue"},
         "closed: 30005|1|500000|PC, 30012|1|330|Taxi, 30014|1|110|Glue"},
        {"search list: 30005 and 30012 changed, 30005 corrected by the other clerk: 30012 alone is written",
         [&] { correctInList("tekiyou1", {{30005, "pc 2"}, {30012, "taxi 2"}}); },
         correctTo600000,
         confirmInList,
         {kMsgSaveChanges, "伝票番号【30005】は他のユーザーが訂正しました。\n" + notWritten(30005) + reload},
         {"30005|1|600000|PC", "30012|1|330|taxi 2", "30013|1|1200|Paper"},
         "30005|1|600000|PC|0, 30012|1|330|taxi 2|0, 30013|1|1200|Paper|0"},
        {"search list: 30005's line changed, a line added to 30005 by the other clerk: the voucher is compared whole",
         [&] { correctInList("Lkingaku", {{30005, "450000"}}); },
         [](OtherClerk& o) {
             return o.correct(30005, [](std::vector<TDenpyou3>& g) {
                 TDenpyou3 l = g[0];
                 l.SuB_No = 2;
                 l.Lkingaku = l.Rkingaku = "50000";
                 l.tekiyou1 = "Mouse";
                 g.push_back(l);
             });
         },
         confirmInList,
         {kMsgSaveChanges, "伝票番号【30005】は他のユーザーが訂正しました。\n" + notWritten(30005) + reload},
         {"30005|1|500000|PC", "30005|2|50000|Mouse", "30012|1|330|Taxi", "30013|1|1200|Paper"},
         "30005|1|500000|PC|0, 30005|2|50000|Mouse|0, 30012|1|330|Taxi|0, 30013|1|1200|Paper|0"},
        {"search list: 30012 changed, a voucher added by the other clerk: written; closing voucher entry then asks "
         "nothing and writes nothing more",
         [&] { correctInList("tekiyou1", {{30012, "taxi 2"}}); },
         [](OtherClerk& o) { return o.add(pel::core::today(), "52100", "11100", "110", "Glue"); },
         [&] {
             confirmInList();
             const QString file = aaa.folder() + "/" + db::Database::FileName;
             const QByteArray stored = peltest::bytesOf(file);
             screen->reject();
             EXPECT_FALSE(screen->isVisible());
             EXPECT_TRUE(peltest::bytesOf(file) == stored);
         },
         {kMsgSaveChanges},
         {"30005|1|500000|PC", "30012|1|330|taxi 2", "30013|1|1200|Paper", "30014|1|110|Glue"},
         "30005|1|500000|PC|0, 30012|1|330|taxi 2|0, 30013|1|1200|Paper|0"},
        {"search list: 30012 and 30013 changed, 30012 deleted by the other clerk: not made again",
         [&] { correctInList("Lkingaku", {{30012, "440"}, {30013, "1500"}}); },
         [](OtherClerk& o) { return o.remove(30012); },
         confirmInList,
         {kMsgSaveChanges, "伝票番号【30012】は他のユーザーが削除しました。\n" + notWritten(30012) + reload},
         {"30005|1|500000|PC", "30013|1|1500|Paper"},
         "30005|1|500000|PC|0, 30013|1|1500|Paper|0"},
        {"search list: 30013 changed, deleted by the other clerk and its number taken by a new voucher: told deleted",
         [&] { correctInList("tekiyou1", {{30013, "paper 2"}}); },
         renumbered,
         confirmInList,
         {kMsgSaveChanges, "伝票番号【30013】は他のユーザーが削除しました。\n" + notWritten(30013) + reload},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|2500|Desk"},
         "30005|1|500000|PC|0, 30012|1|330|Taxi|0, 30013|1|2500|Desk|0"},
        {"cash book: a new voucher past the department's block, the other clerk taking its last number",
         [&] {
             store(39998, pel::core::today().toString(Qt::ISODate), {"52100||100|11100||100|Pen|3"});
             openBook();
             typeRow("新規伝票");
         },
         [](OtherClerk& o) { return o.add(pel::core::today(), "52100", "11100", "220", "Tape"); },
         [&] {
             prompt->answer(ui::Answer::Yes);
             book->button("閉じる")->click();
         },
         {kMsgAskStoreLines, kMsgOutOfBlock},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper", "39998|1|100|Pen", "39999|1|220|Tape"},
         "open: 30005|1|500000|PC, 30012|1|330|Taxi, 30013|1|1200|Paper, 39998|1|100|Pen, 39999|1|110|Glue"},
        {"cash book: a line added to a voucher the other clerk deletes: not made again",
         [&] {
             openBook();
             ASSERT_TRUE(book->rows().locate("SNo;Sub_No", {30005, 1}));
             typeRow("枝番追加");
         },
         [](OtherClerk& o) { return o.remove(30005); },
         closeTwice,
         {kMsgAskStoreLines, "伝票番号【30005】は他のユーザーが削除しました。\n" + notWritten(30005) + reload},
         {"30012|1|330|Taxi", "30013|1|1200|Paper"},
         "closed: 30012|1|330|Taxi, 30013|1|1200|Paper"},
        {"cash book: a line added to 30005, whose line 2 the other clerk deletes: nothing written, no line number reused",
         [&] {
             store(30005, pel::core::today().toString(Qt::ISODate), {"52100||100|11100||100|Cable|3|2"});
             openBook();
             ASSERT_TRUE(book->rows().locate("SNo;Sub_No", {30005, 2}));
             typeRow("枝番追加");
         },
         [](OtherClerk& o) { return o.correct(30005, [](std::vector<TDenpyou3>& g) { g[1] = TDenpyou3{}; }); },
         closeTwice,
         {kMsgAskStoreLines, "伝票番号【30005】は他のユーザーが訂正しました。\n" + notWritten(30005) + reload},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper"},
         "closed: 30005|1|500000|PC, 30012|1|330|Taxi, 30013|1|1200|Paper"},
        {"cash book: a line added to the last voucher, deleted and its number taken by a new voucher: nothing written",
         [&] {
             openBook();
             ASSERT_TRUE(book->rows().locate("SNo;Sub_No", {30013, 1}));
             typeRow("枝番追加");
         },
         renumbered,
         closeTwice,
         {kMsgAskStoreLines, "伝票番号【30013】は他のユーザーが削除しました。\n" + notWritten(30013) + reload},
         {"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|2500|Desk"},
         "closed: 30005|1|500000|PC, 30012|1|330|Taxi"},
    };
    // A year another program locked after this clerk's screen opened (its lock flag read before):
    // every write of this clerk is refused with the lock's message, and nothing is stored.
    const QString locked = QStringLiteral("このデータはロックされていますので、変更できません。（伝票）");
    const QStringList unchanged{"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper"};
    const auto lockYear = [](OtherClerk& o) { return o.lockYear(); };
    const Case lockedCases[] = {
        {"locked since: a correction in voucher entry",
         [&] {
             openEntry(30005);
             retype("PC x2");
         },
         lockYear,
         [&] { key(Qt::Key_F7); },
         {locked, kMsgLockedSince},
         unchanged,
         "30005|訂正モード|500,000|PC x2"},
        {"locked since: a new voucher copied in voucher entry",
         [&] { openEntry(30012); },
         lockYear,
         [&] {
             prompt->answer(ui::Answer::Yes);
             screen->button("複写")->click();
             key(Qt::Key_F7);
         },
         {kMsgCopyVoucher, locked, kMsgLockedSince},
         unchanged,
         "30014|新規登録モード|330|Taxi"},
        {"locked since: a cash-book row",
         [&] {
             openBook();
             typeRow("新規伝票");
         },
         lockYear,
         closeTwice,
         {kMsgAskStoreLines, locked},
         unchanged,
         // Told once; the book then reads the year as locked and closes, its row not stored.
         "closed: 30005|1|500000|PC, 30012|1|330|Taxi, 30013|1|1200|Paper, 30014|1|110|Glue"},
        {"locked since: 伝票番号の付替え from voucher entry",
         [&] { openEntry(30005); },
         lockYear,
         [&] {
             TInput_Work2 w(aaa, www, hm, st, screen.get());
             prompt->answer(ui::Answer::Yes);
             w.button("伝票番号の付替え")->click();
         },
         {kAskRenumber, QStringLiteral("このデータはロックされていますので、変更できません。（年度の設定）")},
         unchanged,
         "30005|訂正モード|500,000|PC"},
        {"locked since, a row of a lower key beside the lock row: a correction in voucher entry",
         [&] {
             openEntry(30005);
             retype("PC x2");
         },
         [](OtherClerk& o) { return o.lockYearBesideAStrayRow(); },
         [&] { key(Qt::Key_F7); },
         {locked, kMsgLockedSince},
         unchanged,
         "30005|訂正モード|500,000|PC x2"},
        {"lock unreadable since: a correction in voucher entry is told so, not as another's lock",
         [&] {
             openEntry(30005);
             retype("PC x2");
         },
         [](OtherClerk& o) { return o.leaveLockUnreadable(); },
         [&] {
             key(Qt::Key_F7);
             key(Qt::Key_F7);
         },
         {db::Database::unreadableLockMessage(), kMsgLockUnreadableSince, kMsgLockUnreadableSince},
         unchanged,
         "30005|訂正モード|500,000|PC x2"},
    };
    std::vector<const Case*> all;
    for (const Case& c : cases) all.push_back(&c);
    for (const Case& c : lockedCases) all.push_back(&c);
    for (const Case* pc : all) {
        const Case& c = *pc;
        SCOPED_TRACE(c.name);
        storeYear();
        c.before();
        prompt->clear();
        ASSERT_EQ(inAnotherProcess([&] {
                      OtherClerk other(aaa.folder(), 3);
                      return c.other(other) ? 0 : 1;
                  }),
                  0);
        // A year locked since (or its lock unreadable) keeps its file's bytes, whatever is tried.
        const bool lockedCase = pc >= std::begin(lockedCases) && pc < std::end(lockedCases);
        const QString file = aaa.folder() + "/" + db::Database::FileName;
        const QByteArray lockedBytes = lockedCase ? peltest::bytesOf(file) : QByteArray();
        c.after();
        if (lockedCase) {
            EXPECT_EQ(peltest::bytesOf(file), lockedBytes);
        }
        EXPECT_EQ(prompt->texts(), c.told) << prompt->texts().join('|').toStdString();
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, Lkingaku, tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"), c.journal);
        EXPECT_EQ(shown(), c.shown) << shown().toStdString();
        close();
        if (book) book->hide();
        book.reset();
    }
}

// After 変更を確定 stored the search list's change, closing voucher entry asks nothing and writes
// nothing more, whether it was opened on a new voucher (as the menu opens it) or on a stored one.
TEST_F(TwoClerks, ClosingAfterTheSearchListStoredItsChangeAsksNothing)
{
    const QString file = aaa.folder() + "/" + db::Database::FileName;
    for (const int opened : {1, 0}) {
        SCOPED_TRACE(opened == 1 ? "opened on a new voucher" : "opened on 30005");
        storeYear();
        st.DenpyoFlg = opened;
        st.OpenDenpyoNo = "30005";
        open(1, 3);
        screen->tabs()->setCurrentIndex(2);
        SearchTab& s = *screen->searchTab();
        s.button("検索実行")->click();
        cell(s.grid(), 30012, 1, "tekiyou1");
        type("taxi 2");
        key(Qt::Key_Return);
        prompt->clear();
        prompt->answer(ui::Answer::Yes);
        s.button("変更を確定")->click();
        EXPECT_EQ(prompt->texts(), QStringList{kMsgSaveChanges});
        EXPECT_EQ(rows(aaa, "SELECT tekiyou1 FROM denpyou1 WHERE SNo = 30012"), QStringList{"taxi 2"});
        const QByteArray stored = peltest::bytesOf(file);
        prompt->clear();
        screen->reject();
        EXPECT_EQ(prompt->texts(), QStringList()) << prompt->texts().join('|').toStdString();
        EXPECT_FALSE(screen->isVisible());
        EXPECT_TRUE(peltest::bytesOf(file) == stored);
        close();
    }
}

// Locked by another program while this clerk's voucher entry is open: the first refused write
// turns the screen read-only as a locked opening shows it and says so; F7 says so again and
// stores nothing; the typed voucher is not dropped on 閉じる without a question (いいえ stays).
TEST_F(TwoClerks, AfterARefusedWriteVoucherEntryIsReadOnlyAndKeepsTypedWork)
{
    const QString locked = QStringLiteral("このデータはロックされていますので、変更できません。（伝票）");
    const QStringList unchanged{"30005|1|500000|PC", "30012|1|330|Taxi", "30013|1|1200|Paper"};
    const struct {
        const char* name;
        std::function<void()> typed;
        QString shown;
        // The other program leaves the lock row unreadable instead of locking: told as such, in
        // every word the screen says, never as another's lock.
        bool unreadable = false;
    } cases[] = {
        {"a correction typed",
         [&] {
             openEntry(30005);
             retype("PC x2");
         },
         "30005|訂正モード|500,000|PC x2"},
        {"a new voucher copied",
         [&] {
             openEntry(30012);
             prompt->answer(ui::Answer::Yes);
             screen->button("複写")->click();
         },
         "30014|新規登録モード|330|Taxi"},
        {"a correction typed, the lock unreadable since",
         [&] {
             openEntry(30005);
             retype("PC x2");
         },
         "30005|訂正モード|500,000|PC x2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeYear();
        c.typed();
        ASSERT_EQ(inAnotherProcess([&] {
                      OtherClerk other(aaa.folder(), 3);
                      return (c.unreadable ? other.leaveLockUnreadable() : other.lockYear()) ? 0 : 1;
                  }),
                  0);
        const QString refused = c.unreadable ? db::Database::unreadableLockMessage() : locked;
        const QString since = c.unreadable ? kMsgLockUnreadableSince : kMsgLockedSince;
        const QString askDrop = c.unreadable ? kAskDropLockUnreadable : kAskDropLocked;
        prompt->clear();
        key(Qt::Key_F7);
        EXPECT_EQ(prompt->texts(), (QStringList{refused, since}));
        for (const char* b : {"新規(F5)", "複写", "書込（F7)", "伝票削除", "行挿入", "行削除", "編集前に戻す"})
            EXPECT_FALSE(screen->button(QString::fromUtf8(b))->isEnabled()) << b;
        // Not silent: F7 again says why nothing is written.
        prompt->clear();
        key(Qt::Key_F7);
        EXPECT_EQ(prompt->texts(), QStringList{since});
        EXPECT_EQ(shown(), c.shown);
        // 閉じる asks before the typed voucher goes; いいえ keeps the screen and its lines.
        prompt->clear();
        prompt->answer(ui::Answer::No);
        screen->button("閉じる")->click();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(shown(), c.shown);
        prompt->answer(ui::Answer::Yes);
        screen->button("閉じる")->click();
        EXPECT_FALSE(screen->isVisible());
        EXPECT_EQ(prompt->texts(), (QStringList{askDrop, askDrop}));
        EXPECT_EQ(askDrop, c.unreadable ? QStringLiteral("入力した伝票は、このデータのロックの状態を読み取れませんので書き込めません。\n"
                                                         "入力した内容を破棄して閉じてもよいですか。")
                                        : QStringLiteral("入力した伝票はデータがロックされたため書き込めません。\n"
                                                         "入力した内容を破棄して閉じてもよいですか。"));
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, Lkingaku, tekiyou1 FROM denpyou1 ORDER BY SNo, Sub_No"), unchanged);
        close();
    }
}

// 新規登録モード shows the department's next number; another clerk stores vouchers meanwhile: F7
// stores this one under the next free number and says which.
TEST_F(TwoClerks, ANewVoucherStoredUnderAnotherNumberSaysWhich)
{
    storeYear();
    openEntry(30012);
    prompt->answer(ui::Answer::Yes);
    screen->button("複写")->click();
    ASSERT_EQ(shown(), "30014|新規登録モード|330|Taxi");
    ASSERT_EQ(inAnotherProcess([&] {
                  OtherClerk o(aaa.folder(), 3);
                  return o.add(pel::core::today(), "52100", "11100", "10", "Pen") &&
                                 o.add(pel::core::today(), "52100", "11100", "20", "Ink")
                             ? 0
                             : 1;
              }),
              0);
    prompt->clear();
    key(Qt::Key_F7);
    EXPECT_EQ(prompt->texts(), QStringList{kMsgStoredAs.arg(30014).arg(30016)});
    EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 WHERE SNo >= 30014 ORDER BY SNo"),
              (QStringList{"30014|Pen", "30015|Ink", "30016|Taxi"}));
}

}  // namespace
