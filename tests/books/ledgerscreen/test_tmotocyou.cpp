// 勘定元帳 on the books' fixture year (department 1, a total of 高校 and 中学, May 2024): the
// account picker on first activation, 伝票の訂正 on a row without a voucher, the view-only login,
// the CSV of every account after a sub-account view, and the prints (一括印刷 read back from its
// PDF, the ranges, the options kept in Regist row 600) and the spreadsheets of the grid.
#include "books/ui/Tmotocyou.h"
#include "books/GeneralLedger.h"
#include "books/ui/LedgerRows.h"
#include "books/ui/TIndex.h"
#include "books/ui/Tmotocyou_P.h"

#include "common/PeerProgram.h"
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "books/common/BooksYear.h"
#include "engine/Calc5.h"
#include "engine/ui/Tkikan1B.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkJournalStep.h"
#include "journal/OtherClerks.h"
#include "journal/VoucherWrite.h"
#include "journal/tools/Renumbering.h"
#include "journal/ui/JournalScreens.h"
#include "journal/ui/TInput3.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/Catalogue.h"
#include "platform/report/Document.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdio>

using namespace pel::books;

namespace {

using bookstest::booksFile;

class TmotocyouTest : public bookstest::BooksYear {
protected:
    void SetUp() override
    {
        BooksYear::SetUp();
        registerLedgerScreens();
        run(1);
        ledgerState() = LedgerState{};
    }
    // Opens the screen through the registry; the account picker is answered with `code`.
    void open(const QString& code, std::function<void(Tmotocyou*)> act)
    {
        peltest::onModal<pel::masters::Tkamoku_SEL>([this, code](pel::masters::Tkamoku_SEL* p) {
            pickerSeen = true;
            p->Table1.findNearest({code});
            p->choose();
        });
        peltest::onModal<Tmotocyou>([act](Tmotocyou* s) {
            act(s);
            s->accept();
        });
        pel::core::ScreenRegistry::open(QStringLiteral("Tmotocyou"));
    }
    static QStringList column(Tmotocyou* s, int c)
    {
        QStringList out;
        for (int r = 0; r < s->Grid->rowCount(); ++r) out << s->Grid->text(r, c);
        return out;
    }
    bool pickerSeen = false;
};

}  // namespace

TEST_F(TmotocyouTest, FirstActivationAndARowWithoutVoucher)
{
    pel::ui::ScopedScript script;
    const int department = st().CurBumonNo;
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        EXPECT_TRUE(pickerSeen);
        EXPECT_EQ(ledgerState().LedgerCode, QStringLiteral("52000"));
        EXPECT_EQ(ledgerState().LedgerKind, 1);
        EXPECT_EQ(s->PeriodFrom->text(), QStringLiteral("2024/05/01"));
        EXPECT_TRUE(s->BtnTeisei->isEnabled());
        const QStringList vouchers = column(s, 0), texts = column(s, 5);
        ASSERT_GT(vouchers.size(), 3);
        EXPECT_EQ(texts.first(), QStringLiteral("繰越"));
        EXPECT_EQ(texts.last(), kLedgerTotalText);
        EXPECT_EQ(s->Edit3->text().toInt(), int(vouchers.size()) - 3);
        // 伝票の訂正 on the month row: the message, nothing else changes.
        const int monthRow = int(vouchers.size()) - 2;
        s->Grid->setCurrentCell(monthRow, 0);
        const qint64 sno = s->currentOrderNumber();
        s->BtnTeisei->click();
        EXPECT_EQ(script->texts(), QStringList{kMsgNoVoucher});
        EXPECT_EQ(st().CurBumonNo, department);
        EXPECT_EQ(column(s, 0), vouchers);
        EXPECT_EQ(s->currentOrderNumber(), sno);
    });
    EXPECT_TRUE(ran);
}

// On a screen 1280 pixels wide the whole window fits, every button in view.
TEST_F(TmotocyouTest, FitsAScreen1280PixelsWide)
{
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        s->setWindowState(Qt::WindowNoState);
        s->resize(1280, 800);
        EXPECT_LE(s->minimumSizeHint().width(), 1280);
        EXPECT_EQ(s->width(), 1280);
        for (const QPushButton* b : s->findChildren<QPushButton*>())
            EXPECT_LE(b->mapTo(s, QPoint(b->width(), 0)).x(), s->width()) << b->text().toStdString();
    });
    EXPECT_TRUE(ran);
}

TEST_F(TmotocyouTest, ViewOnlyLoginDisablesCorrection)
{
    st().MirudakeFlg = 1;
    Tmotocyou s;
    EXPECT_FALSE(s.BtnTeisei->isEnabled());
    // No help address set for the installation: the help panel opens nothing.
    EXPECT_FALSE(s.BtnHelp->isEnabled());
    st().MirudakeFlg = 0;
}

TEST_F(TmotocyouTest, CsvOfEveryAccountAfterASubAccountView)
{
    pel::ui::ScopedScript script;
    const QString file = tmp.path() + QStringLiteral("/motocyo.csv");
    bool ran = false;
    open(QStringLiteral("11100"), [&](Tmotocyou* s) {
        ran = true;
        peltest::onModal<pel::masters::Thojo_SEL2>([](pel::masters::Thojo_SEL2* p) {
            p->Table1.findNearest({QStringLiteral("21100"), QStringLiteral("002")});
            p->choose();
        });
        s->BtnHojo->click();
        EXPECT_EQ(ledgerState().LedgerKind, 2);
        EXPECT_EQ(ledgerState().LedgerHojoCode, QStringLiteral("002"));
        EXPECT_EQ(s->HojoName->text(), QStringLiteral("書店"));

        // A cancelled save dialog writes nothing.
        script->cancelNextChooser();
        s->BtnCsvAll->click();
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(ledgerState().LedgerKind, 1);

        script->answer(file);
        s->BtnCsvAll->click();
        EXPECT_TRUE(QFile::exists(file));
        // Afterwards the account ledger of the sub-account's account.
        EXPECT_EQ(ledgerState().LedgerCode, QStringLiteral("21100"));
        EXPECT_EQ(ledgerState().LedgerKind, 1);
        EXPECT_TRUE(s->HojoName->text().isEmpty());
        EXPECT_EQ(column(s, 5).first(), QStringLiteral("繰越"));
    });
    EXPECT_TRUE(ran);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Every posting account's ledger starts with its carry-forward row, named in mode 1.
    EXPECT_TRUE(bytes.contains(",0,,\"\",,\"52000\","));
    // The whole file, byte for byte (CP932).
    expectFile(QStringLiteral("motocyo.csv"), bytes);
    EXPECT_EQ(script->unexpected, QStringList{});
}

TEST_F(TmotocyouTest, VoucherCorrectionOnATotalDepartment)
{
    pel::journal::registerJournalScreens();
    // The entry screen keeps its settings in the program folder.
    programFolder();
    pel::engine::TCalc5 calc5(**dm);
    pel::engine::TCalc5* previousCalc5 = pel::engine::installCalc5(&calc5);
    pel::ui::ScopedScript script;
    // The period dialog as the menu left it: May 2024, apportioned vouchers as one line.
    auto& k = pel::engine::kikan1B();
    k.SpinEdit1->setValue(2024);
    k.SpinEdit2->setValue(5);
    k.SpinEdit3->setValue(1);
    k.SpinEdit4->setValue(2024);
    k.SpinEdit5->setValue(5);
    k.SpinEdit6->setValue(31);
    k.ZAhyoji = true;
    const int department = st().CurBumonNo;
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        const QStringList vouchers = column(s, 0);
        const QString carried = s->Grid->text(0, 9);
        const int row = int(vouchers.indexOf(QStringLiteral("990010")));
        ASSERT_GE(row, 0);
        s->Grid->setCurrentCell(row, 0);
        const qint64 sno = s->currentOrderNumber();
        // A stale work chart: only a new engine run puts the carried balance back.
        www().exec(QStringLiteral("UPDATE kamoku SET \"前残高\" = 12345 WHERE code = '52000'"));
        int openedIn = -1;
        peltest::onModal<pel::journal::TInput3>([&](pel::journal::TInput3* v) {
            openedIn = st().CurBumonNo;
            v->reject();
        });
        s->BtnTeisei->click();
        EXPECT_EQ(openedIn, 0);
        EXPECT_EQ(st().CurBumonNo, department);
        EXPECT_EQ(s->Grid->text(0, 9), carried) << script->texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(s->currentOrderNumber(), sno);
    });
    EXPECT_TRUE(ran);
    pel::engine::kikan1B().ZAhyoji = false;
    pel::engine::installCalc5(previousCalc5);
}

namespace {

constexpr const char* kPeerYearEnv = "PEL_LEDGER_PEER_YEAR";
constexpr const char* kPeerActionEnv = "PEL_LEDGER_PEER_ACTION";

}  // namespace

// The other clerk, in a program of its own on the same year (department 2, vouchers numbered per
// department): with kPeerActionEnv "delete" it deletes 20025 and stores a new voucher, which takes
// the freed number; "renumber" stores a voucher dated 1 May and renumbers the vouchers by date;
// "add" stores a voucher of 15 May; "delete-renumber" deletes 20002 and renumbers by date;
// "amount", "amount-line2", "redate" and "adjusting" change one field of one line (the amount of
// 20022, of 20024's second line, the date of 20023, the adjusting mark of 20021). It tells each
// number it stored. Does nothing in an ordinary run.
TEST(LedgerPeer, ChangesTheYear)
{
    const QString year = qEnvironmentVariable(kPeerYearEnv);
    if (year.isEmpty()) GTEST_SKIP() << "only as the other clerk";
    pel::db::Database aaa;
    aaa.open(year);
    pel::core::SharedState st;
    st.KisyuDate = QDate(2024, 4, 1);
    st.HeadPM1 = 1;
    st.MaxGyou = 20;
    pel::journal::VoucherState v;
    v.DenpyoBumonNo = 2;
    v.DenpyoBumonCode = QStringLiteral("2");
    const auto store = [&](const QDate& day, const QString& text, const QString& amount) {
        st.DenpyoFlg = 1;
        st.DenpyoNo = pel::journal::NextDenpyoNo(aaa, 2, 1);
        v.asLoaded.clear();
        v.deletionsAtLoad = 0;
        pel::journal::VoucherInput in;
        in.year = QString::number(day.year());
        in.month = QString::number(day.month());
        in.day = QString::number(day.day());
        in.grid.resize(size_t(st.MaxGyou));
        for (int k = 0; k < st.MaxGyou; ++k) in.grid[size_t(k)].SuB_No = k + 1;
        pel::journal::TDenpyou3& l = in.grid[0];
        l.LCode = QStringLiteral("52000");
        l.RCode = QStringLiteral("11100");
        l.RHCode = QStringLiteral("001");
        l.Lkingaku = l.Rkingaku = amount;
        l.tekiyou1 = text;
        l.flgT = QStringLiteral("2");
        const pel::journal::WriteResult r = pel::journal::VoucherWriter(aaa, st, v).write(in);
        std::printf("%s:%d\n", r.written() ? "stored" : "refused", st.DenpyoNo);
    };
    const QString action = qEnvironmentVariable(kPeerActionEnv);
    if (action == QLatin1String("delete")) {
        st.DenpyoFlg = 0;
        st.DenpyoNo = 20025;
        v.asLoaded = pel::journal::storedVoucherLines(aaa, 20025);
        v.deletionsAtLoad = pel::journal::voucherDeletions(aaa, 20025);
        std::printf("deleted:%d\n", int(bool(pel::journal::VoucherWriter(aaa, st, v).remove())));
        store(QDate(2024, 5, 31), QStringLiteral("Taxi2"), QStringLiteral("66"));
    } else if (action == QLatin1String("renumber")) {
        store(QDate(2024, 5, 1), QStringLiteral("Bus"), QStringLiteral("250"));
        pel::journal::renumberVouchers(aaa, 1);
    } else if (action == QLatin1String("add")) {
        store(QDate(2024, 5, 15), QStringLiteral("Pens"), QStringLiteral("120"));
    } else if (action == QLatin1String("delete-renumber")) {
        st.DenpyoFlg = 0;
        st.DenpyoNo = 20002;
        v.asLoaded = pel::journal::storedVoucherLines(aaa, 20002);
        v.deletionsAtLoad = pel::journal::voucherDeletions(aaa, 20002);
        std::printf("deleted:%d\n", int(bool(pel::journal::VoucherWriter(aaa, st, v).remove())));
        pel::journal::renumberVouchers(aaa, 1);
    } else if (action == QLatin1String("amount")) {
        // A correction of one field of one line, as another program's grid stores it.
        aaa.exec("UPDATE denpyou1 SET Lkingaku = 1600, Rkingaku = 1600 WHERE SNo = 20022 AND Sub_No = 1");
    } else if (action == QLatin1String("amount-line2")) {
        aaa.exec("UPDATE denpyou1 SET Lkingaku = 650, Rkingaku = 650 WHERE SNo = 20024 AND Sub_No = 2");
    } else if (action == QLatin1String("redate")) {
        aaa.exec("UPDATE denpyou1 SET hizuke = '2024-05-03' WHERE SNo = 20023");
    } else if (action == QLatin1String("adjusting")) {
        aaa.exec("UPDATE denpyou1 SET FlgU = 1 WHERE SNo = 20021");
    }
    std::printf("done:\n");
    std::fflush(stdout);
}

// 伝票の訂正 on a row of the ledger after another clerk's program changed the year: a voucher
// deleted and its number taken by a new one, or the vouchers renumbered so that the number holds
// another voucher, is told and the ledger made again, the voucher now under the number not
// opened; a voucher another clerk left alone opens though the year changed beside it.
namespace {

struct OtherClerkCase {
    const char* name;
    bool renumberedBefore;  // the year renumbered by date before the ledger read it
    const char* before;     // SQL run on the year before the ledger reads it (nullptr: none)
    const char* action;     // what the other clerk does (LedgerPeer.ChangesTheYear)
    const char* row;        // the ledger row's voucher number
    const char* text;       // and its description
    const char* message;    // empty: the entry screen opens on the row's voucher
    const char* nowShown;   // the description the ledger made again shows under the row's number
    int department = 1;     // the ledger's department (1: a total, 2: an input department)
};

class LedgerAfterAnotherClerk : public TmotocyouTest, public ::testing::WithParamInterface<OtherClerkCase> {};

}  // namespace

TEST_P(LedgerAfterAnotherClerk, VoucherCorrectionOpensOnlyTheRowsVoucher)
{
    const OtherClerkCase& c = GetParam();
    pel::journal::registerJournalScreens();
    programFolder();
    pel::engine::TCalc5 calc5(**dm);
    pel::engine::TCalc5* previousCalc5 = pel::engine::installCalc5(&calc5);
    if (c.before) aaa().exec(QString::fromUtf8(c.before));
    if (c.renumberedBefore) pel::journal::renumberVouchers(aaa(), 1);
    if (c.before || c.renumberedBefore || c.department != 1) run(c.department);
    // The period dialog as the menu left it: May 2024.
    auto& k = pel::engine::kikan1B();
    k.SpinEdit1->setValue(2024);
    k.SpinEdit2->setValue(5);
    k.SpinEdit3->setValue(1);
    k.SpinEdit4->setValue(2024);
    k.SpinEdit5->setValue(5);
    k.SpinEdit6->setValue(31);
    const QString message = QString::fromUtf8(c.message);
    pel::ui::ScopedScript script;
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        const int row = int(column(s, 0).indexOf(QString::fromLatin1(c.row)));
        ASSERT_GE(row, 0);
        ASSERT_EQ(s->Grid->text(row, 5), QString::fromUtf8(c.text));
        s->Grid->setCurrentCell(row, 0);
        {
            peltest::PeerProgram other(QStringLiteral("LedgerPeer.ChangesTheYear"),
                                       {{QString::fromLatin1(kPeerYearEnv), aaa().folder()},
                                        {QString::fromLatin1(kPeerActionEnv), QString::fromLatin1(c.action)}});
            ASSERT_TRUE(other.awaitLine("done:")) << other.said();
            ASSERT_TRUE(other.finish());
            EXPECT_EQ(QString::fromStdString(other.said()).count(QStringLiteral("refused:")), 0) << other.said();
        }
        QString opened;
        if (message.isEmpty()) {
            peltest::onModal<pel::journal::TInput3>([&](pel::journal::TInput3* v) {
                opened = v->numberField()->text();
                v->reject();
            });
            s->BtnTeisei->click();
        } else {
            // No voucher may open: a window that does is named and closed.
            peltest::NoModalWhile none(3000);
            s->BtnTeisei->click();
        }
        EXPECT_EQ(opened, message.isEmpty() ? QString::fromLatin1(c.row) : QString());
        EXPECT_EQ(script->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The ledger shows the year as it now is.
        const int again = int(column(s, 0).indexOf(QString::fromLatin1(c.row)));
        ASSERT_GE(again, 0);
        EXPECT_EQ(s->Grid->text(again, 5), QString::fromUtf8(c.nowShown));
    });
    EXPECT_TRUE(ran);
    pel::engine::installCalc5(previousCalc5);
}

// Two vouchers of 30 May: 20026 of one line, 20027 of two whose first is 20026's.
const char* const kFirstLineAlike =
    "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, FlgT) VALUES "
    "(20026, 1, '2024-05-30', '52000', '11100', NULL, '001', 150, 150, 'Pens', 2), "
    "(20027, 1, '2024-05-30', '52000', '11100', NULL, '001', 150, 150, 'Pens', 2), "
    "(20027, 2, '2024-05-30', '51000', '11100', NULL, '001', 200, 200, 'Bus2', 2)";

INSTANTIATE_TEST_SUITE_P(
    Ledger, LedgerAfterAnotherClerk,
    ::testing::Values(
        OtherClerkCase{"DeletedAndItsNumberTaken", false, nullptr, "delete", "20025", "会議費／未払",
                       "伝票番号【20025】は他のユーザーが削除しました。\n最新の内容を読み込み直します。", "Taxi2"},
        OtherClerkCase{"Renumbered", true, nullptr, "renumber", "20003", "会議費",
                       "伝票番号【20003】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "Bus"},
        OtherClerkCase{"AnotherVoucherAdded", false, nullptr, "add", "20025", "会議費／未払", "", "会議費／未払"},
        // The number now holds the two-line voucher whose first line is the row's: not opened.
        OtherClerkCase{"RenumberedOntoAVoucherWhoseFirstLineIsTheRows", true, kFirstLineAlike, "delete-renumber",
                       "20007", "Pens",
                       "伝票番号【20007】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "Pens"},
        OtherClerkCase{"TheRowsAmountCorrected", false, nullptr, "amount", "20022", "O'Brien書店",
                       "伝票番号【20022】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "O'Brien書店"},
        OtherClerkCase{"ALineTheLedgerDoesNotShowCorrected", false, nullptr, "amount-line2", "20024", "研修費",
                       "伝票番号【20024】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "研修費"},
        OtherClerkCase{"Redated", false, nullptr, "redate", "20023", "会議費／茶菓",
                       "伝票番号【20023】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "会議費／茶菓"},
        OtherClerkCase{"MarkedAdjusting", false, nullptr, "adjusting", "20021", "会議費",
                       "伝票番号【20021】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "会議費"},
        // An input department's ledger, made again after the message: one message, no second box
        // saying the period must be run again.
        OtherClerkCase{"InAnInputDepartmentsLedger", false, nullptr, "amount", "20022", "O'Brien書店",
                       "伝票番号【20022】は他のユーザーが訂正したか、伝票番号の付替えで別の伝票の番号になりました。\n"
                       "最新の内容を読み込み直します。",
                       "O'Brien書店", 2},
        OtherClerkCase{"AnInputDepartmentsVoucherLeftAlone", false, nullptr, "add", "20024", "研修費", "", "研修費", 2}),
    [](const auto& i) { return std::string(i.param.name); });

namespace {

namespace cp = pel::core::print;

// Collects the documents the prints would preview.
struct Previews {
    Previews()
    {
        previous = cp::setPreviewRunner([this](const pel::report::Document& d, const QString&) { docs.push_back(d); });
    }
    ~Previews() { cp::setPreviewRunner(previous); }
    QString text(size_t i) const
    {
        QString t;
        for (int p = 0; p < docs.at(i).pageCount(); ++p) t += docs.at(i).pageText(p) + QLatin1Char('\n');
        return t;
    }
    std::vector<pel::report::Document> docs;
    cp::PreviewRunner previous;
};

void pickSubAccount(const QString& code, const QString& hojo)
{
    peltest::onModal<pel::masters::Thojo_SEL2>([code, hojo](pel::masters::Thojo_SEL2* p) {
        p->Table1.findNearest({code, hojo});
        p->choose();
    });
}

}  // namespace

TEST_F(TmotocyouTest, Tmotocyou_PBatchReadsBackAsExpected)
{
    programFolder();
    // 21100 prints as its two sub-account ledgers, as 11100 does with its own.
    www().exec(QStringLiteral("UPDATE kamoku SET FlgD = 1 WHERE code = '21100'"));
    pel::ui::ScopedScript script;
    Previews previews;
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        peltest::onModal<Tmotocyou_P>([](Tmotocyou_P* p) {
            EXPECT_FALSE(p->RadioGroup2->isVisible());
            EXPECT_TRUE(p->options()->control(QStringLiteral("RadioGroup3"))->isVisible());
            p->BitBtn1->click();
        });
        s->Button11->click();
        EXPECT_EQ(ledgerState().LedgerCode, QStringLiteral("52000"));
        EXPECT_EQ(ledgerState().LedgerKind, 1);
        EXPECT_EQ(column(s, 5).first(), QStringLiteral("繰越"));
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(previews.docs.size(), 1u);
    const pel::report::Document& doc = previews.docs[0];
    const QString text = pdfText(doc, QStringLiteral("motocyou_batch"));
    expectFile(QStringLiteral("motocyou_frxReport1_batch.txt"), text.toUtf8());
    for (const char* code : {"科目コード (11100-001)", "科目コード (21100-001)", "科目コード (21100-002)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(code))) << code;
    // FlgG 110 (繰越収支差額) never prints; the department columns are off by default.
    EXPECT_FALSE(text.contains(QStringLiteral("(31000)")));
    EXPECT_FALSE(text.contains(QStringLiteral("決算整理")));

    const QString xlsx = tmp.path() + QStringLiteral("/motocyou_batch.xlsx");
    QString err;
    ASSERT_TRUE(doc.exportXlsx(xlsx, &err)) << err.toStdString();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(peltest::kWaitMs);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>-?[0-9]{4,}</v>"))));
    EXPECT_EQ(script->unexpected, QStringList{});
}

TEST_F(TmotocyouTest, Tmotocyou_PRangesAndKeptOptions)
{
    auto& hm = programFolder();
    pel::ui::ScopedScript script;
    Previews previews;
    bool ran = false;
    open(QStringLiteral("11100"), [&](Tmotocyou* s) {
        ran = true;
        pickSubAccount(QStringLiteral("21100"), QStringLiteral("002"));
        s->BtnHojo->click();
        ASSERT_EQ(ledgerState().LedgerKind, 2);

        // A cancelled 一括印刷 leaves the screen as it was.
        peltest::onModal<Tmotocyou_P>([](Tmotocyou_P* p) { p->BitBtn2->click(); });
        s->Button11->click();
        EXPECT_EQ(ledgerState().LedgerKind, 2);
        EXPECT_EQ(s->HojoName->text(), QStringLiteral("書店"));
        EXPECT_TRUE(previews.docs.empty());

        // The sub-account range 21100-001 … 21100-002, inactive ones too, with the department
        // columns; afterwards the account ledger of the sub-account's account.
        peltest::onModal<Tmotocyou_P>([](Tmotocyou_P* p) {
            p->radioRange(LedgerRange::SubAccountRange)->click();
            EXPECT_TRUE(p->Panel1->isVisible());
            EXPECT_FALSE(p->options()->control(QStringLiteral("RadioGroup5"))->isVisible());
            pickSubAccount(QStringLiteral("21100"), QStringLiteral("001"));
            p->Button1->click();
            pickSubAccount(QStringLiteral("21100"), QStringLiteral("002"));
            p->Button2->click();
            EXPECT_EQ(p->Label5->text(), QStringLiteral("21100"));
            EXPECT_EQ(p->Label2->text(), QStringLiteral("文具店"));
            p->options()->radio(QStringLiteral("RadioGroup3"), 0)->click();
            p->options()->radio(QStringLiteral("RadioGroup4"), 0)->click();
            p->BitBtn1->click();
        });
        s->Button7->click();
        ASSERT_EQ(previews.docs.size(), 1u);
        const QString text = previews.text(0);
        EXPECT_TRUE(text.contains(QStringLiteral("科目コード (21100-001)")));
        EXPECT_TRUE(text.contains(QStringLiteral("科目コード (21100-002)")));
        EXPECT_TRUE(text.contains(QStringLiteral("総勘定元帳　【")));
        EXPECT_TRUE(text.contains(QStringLiteral("決算整理")));
        EXPECT_EQ(ledgerState().LedgerKind, 1);
        EXPECT_EQ(ledgerState().LedgerCode, QStringLiteral("21100"));
        EXPECT_TRUE(s->HojoName->text().isEmpty());
        EXPECT_EQ(column(s, 5).first(), QStringLiteral("繰越"));

        // The kept options come back; a range whose first code lies after its last previews one
        // page with the page footer only.
        peltest::onModal<Tmotocyou_P>([](Tmotocyou_P* p) {
            EXPECT_EQ(p->options()->index(QStringLiteral("RadioGroup3")), 0);
            EXPECT_EQ(p->options()->index(QStringLiteral("RadioGroup4")), 0);
            p->radioRange(LedgerRange::AccountRange)->click();
            EXPECT_TRUE(p->options()->control(QStringLiteral("RadioGroup5"))->isVisible());
            p->Label1->setText(QStringLiteral("59000"));
            p->Label3->setText(QStringLiteral("11100"));
            p->BitBtn1->click();
        });
        s->Button7->click();
        ASSERT_EQ(previews.docs.size(), 2u);
        EXPECT_EQ(previews.docs[1].pageCount(), 1);
        EXPECT_FALSE(previews.text(1).contains(QStringLiteral("総勘定元帳")));
        EXPECT_TRUE(previews.text(1).contains(QStringLiteral("1 of 1")));

        // A font size that is no whole number stops before the preview.
        peltest::onModal<Tmotocyou_P>([](Tmotocyou_P* p) {
            p->fontSize->setText(QStringLiteral("9.5"));
            p->BitBtn1->click();
        });
        s->Button7->click();
        EXPECT_EQ(previews.docs.size(), 2u);
        EXPECT_EQ(script->texts(), QStringList{cp::kMsgNotANumber.arg(QStringLiteral("9.5"))});
    });
    EXPECT_TRUE(ran);
    const auto kept = hm.rows(QStringLiteral("SELECT P1, P3, P4, P5 FROM Regist WHERE ID = 600"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].value(0).toInt(), 0);
    EXPECT_EQ(kept[0].value(1).toInt(), 0);
    EXPECT_EQ(kept[0].value(2).toInt(), 0);
    EXPECT_EQ(kept[0].value(3).toInt(), 0);
}

namespace {

QString zipPart(const QString& xlsx, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    unzip.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// What a spreadsheet shows of an .xlsx, however its texts are stored (shared or inline): per sheet
// its name and column widths, then one line per cell with its style, and its number or text.
QString sheetCells(const QString& xlsx)
{
    QStringList shared;
    for (QXmlStreamReader x(zipPart(xlsx, QStringLiteral("xl/sharedStrings.xml"))); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) shared << QString();
        else if (x.isStartElement() && x.name() == QLatin1String("t")) shared.last() += x.readElementText();
    }
    QStringList sheets;
    for (QXmlStreamReader x(zipPart(xlsx, QStringLiteral("xl/workbook.xml"))); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            sheets << x.attributes().value(QLatin1String("name")).toString();
    QString out;
    for (int i = 0; i < sheets.size(); ++i) {
        out += QStringLiteral("sheet %1\n").arg(sheets[i]);
        QXmlStreamReader x(zipPart(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)));
        QString cell, style, type, value;
        while (!x.atEnd()) {
            x.readNext();
            const auto a = x.attributes();
            if (x.isStartElement() && x.name() == QLatin1String("col")) {
                out += QStringLiteral("col %1-%2 %3\n")
                           .arg(a.value(QLatin1String("min")), a.value(QLatin1String("max")), a.value(QLatin1String("width")));
            } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
                cell = a.value(QLatin1String("r")).toString();
                style = a.value(QLatin1String("s")).toString();
                type = a.value(QLatin1String("t")).toString();
                value.clear();
            } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                value += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                const bool text = type == QLatin1String("s") || type == QLatin1String("inlineStr");
                if (type == QLatin1String("s")) value = shared.value(value.toInt());
                out += QStringLiteral("%1 s%2 %3 %4\n").arg(cell, style, text ? QStringLiteral("t") : QStringLiteral("n"), value);
            }
        }
    }
    return out;
}

}  // namespace

TEST_F(TmotocyouTest, ExcelOfTheGridAndOfEveryAccount)
{
    pel::ui::ScopedScript script;
    pel::controls::ScopedDocumentOpener opener([](const QString&) { return true; });
    const QString previousFolder = pel::controls::excelExportFolder();
    pel::controls::setExcelExportFolder(tmp.sub(QStringLiteral("excel"), true));
    auto part = [](const QString& xlsx, const char* member) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QString::fromLatin1(member)});
        unzip.waitForFinished(peltest::kWaitMs);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        // No to the question: nothing written.
        script->answer(pel::ui::Answer::No);
        EXPECT_FALSE(s->excel());
        EXPECT_TRUE(s->lastExport().isEmpty());

        // The grid as shown, the final balance as a number.
        const QString balance = s->EditEx3->text().remove(QLatin1Char(','));
        const int rows = s->Grid->rowCount();
        script->answer(pel::ui::Answer::Yes);
        s->BtnExcel->click();
        ASSERT_FALSE(s->lastExport().isEmpty());
        EXPECT_TRUE(part(s->lastExport(), "xl/worksheets/sheet1.xml").contains(QStringLiteral("<v>%1</v>").arg(balance)));
        const QString one = s->lastExport();

        // Every posting account's ledger, each named in its carry-forward row; afterwards the
        // kept account's ledger again.
        script->answer(pel::ui::Answer::Yes);
        s->BtnExcelAll->click();
        ASSERT_NE(s->lastExport(), one);
        const QString strings = part(s->lastExport(), "xl/sharedStrings.xml") + part(s->lastExport(), "xl/worksheets/sheet1.xml");
        for (const char* name : {"【現金預金】    繰越", "【教育研究経費】    繰越", "【未払金】    繰越"})
            EXPECT_TRUE(strings.contains(QString::fromUtf8(name))) << name;
        EXPECT_EQ(ledgerState().LedgerCode, QStringLiteral("52000"));
        EXPECT_EQ(s->Grid->rowCount(), rows);
        // Both files cell for cell as the grid's own export wrote them.
        expectText(QStringLiteral("motocyou_excel_one"), sheetCells(one));
        expectText(QStringLiteral("motocyou_excel_all"), sheetCells(s->lastExport()));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(script->texts(), QStringList(3, QStringLiteral("Excelに出力しますか？")));
    pel::controls::setExcelExportFolder(previousFolder);
}

TEST_F(TmotocyouTest, TIndexFromTheLedger)
{
    pel::ui::ScopedScript script;
    Previews previews;
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        peltest::onModal<TIndex>([](TIndex* x) {
            EXPECT_EQ(x->CF, 0);
            x->CheckBox8->setChecked(false);
            EXPECT_FALSE(x->run());
            x->CheckBox8->setChecked(true);
            for (QCheckBox* c : {x->CheckBox1, x->CheckBox2, x->CheckBox3, x->CheckBox4}) c->setChecked(false);
            EXPECT_FALSE(x->run());
            for (QCheckBox* c : {x->CheckBox1, x->CheckBox2, x->CheckBox3, x->CheckBox4}) c->setChecked(true);
            x->BtnRun->click();
            x->reject();
        });
        s->BtnIndex->click();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(script->texts(), (QStringList{kMsgIndexNoLevel, kMsgIndexNoKind}));
    ASSERT_EQ(previews.docs.size(), 1u);
    // The posting accounts with amounts in May, in code order, without blanks.
    const QString text = previews.text(0);
    EXPECT_TRUE(text.contains(QStringLiteral("現金預金")));
    EXPECT_TRUE(text.contains(QStringLiteral("教育研究経費")));
    EXPECT_FALSE(text.contains(QStringLiteral("資産の部合計")));
}

TEST_F(TmotocyouTest, PeriodChangeRebuildsForTheNewPeriod)
{
    programFolder();
    pel::engine::TCalc5 calc5(**dm);
    pel::engine::TCalc5* previousCalc5 = pel::engine::installCalc5(&calc5);
    pel::ui::ScopedScript script;
    bool ran = false;
    open(QStringLiteral("52000"), [&](Tmotocyou* s) {
        ran = true;
        EXPECT_FALSE(column(s, 1).contains(QStringLiteral("24/04/30")));
        // April instead of May: the dialog runs the engine, the picker opens again.
        peltest::onModal<pel::engine::Tkikan1B>([](pel::engine::Tkikan1B* k) {
            k->SpinEdit1->setValue(2024);
            k->SpinEdit2->setValue(4);
            k->SpinEdit3->setValue(1);
            k->SpinEdit4->setValue(2024);
            k->SpinEdit5->setValue(4);
            k->SpinEdit6->setValue(30);
            k->BitBtn1->click();
        });
        pickerSeen = false;
        peltest::onModal<pel::masters::Tkamoku_SEL>([this](pel::masters::Tkamoku_SEL* p) {
            pickerSeen = true;
            p->Table1.findNearest({QStringLiteral("52000")});
            p->choose();
        });
        s->BtnPeriod->click();
        EXPECT_TRUE(pickerSeen);
        EXPECT_EQ(s->PeriodFrom->text(), QStringLiteral("2024/04/01"));
        EXPECT_EQ(s->PeriodTo->text(), QStringLiteral("2024/04/30"));
        // 会議費／弁当代 of 30 April is the period's line now; nothing of May is left.
        const QStringList dates = column(s, 1);
        EXPECT_TRUE(dates.contains(QStringLiteral("24/04/30"))) << dates.join(QLatin1Char(' ')).toStdString();
        for (const QString& d : dates) EXPECT_FALSE(d.startsWith(QStringLiteral("24/05"))) << d.toStdString();
    });
    EXPECT_TRUE(ran);
    pel::engine::installCalc5(previousCalc5);
}

// The corporation total's ledger opened from the picker right after its period run: the run left
// the work journal to the step, which the screen takes before it reads; after another clerk's
// save the screen refuses and shows nothing.
TEST_F(TmotocyouTest, ATotalsLedgerFromThePickerHasItsJournalBuiltOrIsRefused)
{
    pel::ui::ScopedScript script;
    select(0);
    runForm(pel::engine::PeriodForm::Kikan1B, QDate(2024, 4, 1), QDate(2025, 3, 31));
    ASSERT_EQ(www().rowCount(QStringLiteral("denpyou1")), 0);
    const int builds = pel::engine::workJournalBuilds;
    int shown = -1;
    open(QStringLiteral("11100"), [&](Tmotocyou* s) { shown = s->Grid->rowCount(); });
    EXPECT_EQ(pel::engine::workJournalBuilds, builds + 1);
    EXPECT_GT(shown, 3);
    EXPECT_EQ(script->texts(), QStringList());

    aaa().exec(QStringLiteral("UPDATE denpyou1 SET Lkingaku = Lkingaku + 1 WHERE rowid = (SELECT min(rowid) FROM denpyou1)"));
    open(QStringLiteral("11100"), [&](Tmotocyou* s) { shown = s->Grid->rowCount(); });
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(script->texts(), QStringList{pel::engine::kWorkJournalNotCurrentMessage});
}

// The grid reads WTBL2 a page at a time, in whatever order it is painted: every row shows once, in
// its place, on either side of each page boundary and at the last row; the exports' reading in
// order hands over the same rows.
TEST(LedgerRows, EveryRowOnceAtThePageBoundaries)
{
    peltest::TempDir tmp;
    pel::db::Database www;
    www.open(tmp.path());
    www.createTable(ledgerTableDef());
    // Two whole pages of 256 rows and three more; each row names its place.
    constexpr int kRows = 2 * 256 + 3;
    www.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                            " INSERT INTO WTBL2 (SNo, tekiyou1) SELECT i, '行' || i FROM n"),
             {kRows});
    LedgerRowsModel model({{QStringLiteral("tekiyou1"), QStringLiteral("摘要")}});
    model.reload(www);
    ASSERT_EQ(model.rowCount(), kRows);
    auto expected = [](int row) { return QStringLiteral("行%1").arg(row + 1); };
    // Painted around the boundaries first, the pages then read in another order.
    for (int row : {255, 256, 0, 511, 512, 257, kRows - 1, 254, 1, 513}) {
        EXPECT_EQ(model.text(row, 0), expected(row)) << row;
        EXPECT_EQ(model.orderNumber(row), row + 1) << row;
    }
    QStringList shown, wanted;
    for (int row = kRows - 1; row >= 0; --row) {
        shown.prepend(model.text(row, 0));
        wanted.prepend(expected(row));
    }
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(model.rowOfOrderNumber(257), 256);
    QStringList read;
    QStringList row;
    const auto next = model.readRows(www);
    while (next(&row)) read << row.value(0);
    EXPECT_EQ(read, wanted);
}
