// 勘定元帳 on the books' fixture year (department 1, a total of 高校 and 中学, May 2024): the
// account picker on first activation, 伝票の訂正 on a row without a voucher, the view-only login,
// and the CSV of every account after a sub-account view.
#include "books/ui/Tmotocyou.h"

#include "common/widgets/Modal.h"
#include "core/startup/ScreenRegistry.h"
#include "engine/calc1/EngineYear.h"
#include "engine/Calc5.h"
#include "engine/ui/PeriodDialogs.h"
#include "journal/ui/JournalScreens.h"
#include "journal/ui/TInput3.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace pel::books;

namespace {

QString booksFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + name; }

class TmotocyouTest : public enginetest::EngineYear {
protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
            enginetest::loadTable(aaa(), QString::fromLatin1(t), booksFile(QString::fromLatin1(t) + QStringLiteral(".csv")));
        registerLedgerScreens();
        select(1);
        const QDate K(2024, 4, 1), S(2024, 5, 1), E(2024, 5, 31);
        calc().makeDenpyou();
        calc().CreateTable(false);
        calc().Calc1(K, S, E, false);
        calc().Calc2(false);
        calc().CalcC();
        www().exec(QStringLiteral("UPDATE head SET \"自期日\" = ?, \"至期日\" = ?"),
                   {S.toString(Qt::ISODate), E.toString(Qt::ISODate)});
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
        for (int r = 0; r < s->Grid->rowCount(); ++r) out << s->Grid->item(r, c)->text();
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

TEST_F(TmotocyouTest, ViewOnlyLoginDisablesCorrection)
{
    st().MirudakeFlg = 1;
    Tmotocyou s;
    EXPECT_FALSE(s.BtnTeisei->isEnabled());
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
    EXPECT_EQ(script->unexpected, QStringList{});
}

TEST_F(TmotocyouTest, VoucherCorrectionOnATotalDepartment)
{
    pel::journal::registerJournalScreens();
    // The entry screen keeps its settings in the program folder.
    auto& hm = (*dm)->HM();
    if (!hm.isOpen()) hm.open(tmp.sub(QStringLiteral("prog"), true));
    for (const char* t : {"HeadM", "Regist"})
        if (!hm.tableExists(QString::fromLatin1(t)))
            hm.createTable(pel::schema::table(pel::schema::Folder::Program, QString::fromLatin1(t)));
    if (hm.rowCount(QStringLiteral("HeadM")) == 0) hm.exec(QStringLiteral("INSERT INTO HeadM (PM15) VALUES (0)"));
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
        const QString carried = s->Grid->item(0, 9)->text();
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
        EXPECT_EQ(s->Grid->item(0, 9)->text(), carried) << script->texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(s->currentOrderNumber(), sno);
    });
    EXPECT_TRUE(ran);
    pel::engine::kikan1B().ZAhyoji = false;
    pel::engine::installCalc5(previousCalc5);
}
