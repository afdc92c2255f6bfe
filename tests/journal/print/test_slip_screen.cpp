// 調書作成 driven headless: its messages, the saved texts, the 起票日 and 年度 defaults, the
// visibility by format, and the entry screen's 調　書.
#include "PrintFixture.h"

#include "common/widgets/Modal.h"
#include "core/startup/Today.h"
#include "journal/ui/TInput3Pform.h"
#include "journal/ui/Tcyosyosettei.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace pel::journal;
using printtest::PrintYear;

class TcyosyosetteiTest : public PrintYear {
protected:
    void SetUp() override
    {
        PrintYear::SetUp();
        // setToday fixes the day the dialog takes as today, so the 起票日 default and the 年度 check
        // below do not depend on the clock; TearDown sets an empty QDate so later tests do not
        // keep 2025-02-10.
        pel::core::setToday(QDate(2025, 2, 10));
        // Voucher 15 gets one line of each kind: cash against income (a receipt) and an expense
        // against cash (a payment). That is why 書式４ yields two previews further down.
        line(15, 1, "2024-05-01", "11100", "41100", 70000, 2, "前期授業料", "山田");
        line(15, 2, "2024-05-01", "51100", "11100", 120000, 2, "講師謝金", "田中");
    }
    void TearDown() override
    {
        pel::core::setToday(QDate());
        PrintYear::TearDown();
    }
};

TEST_F(TcyosyosetteiTest, MessagesForARangeOrAFormatThatCannotPrint)
{
    // A dialog built on a fresh fixture starts on format id 5. Button ids count from zero, so id 3
    // is 書式４.
    Tcyosyosettei f(dm());
    f.show();
    // A fresh installation: 書式６, which has no form: the button does nothing, whatever the range.
    EXPECT_EQ(f.format()->checkedId(), 5);
    f.fromNo()->setText(QStringLiteral("15"));
    f.toNo()->setText(QStringLiteral("15"));
    // Under id 5 neither the valid range 15..15 nor the non-numeric start gives a message. The two
    // checks after these clicks also show that no Cyosyo row is written.
    QTest::mouseClick(f.printButton(), Qt::LeftButton);
    f.fromNo()->setText(QStringLiteral("abc"));
    QTest::mouseClick(f.printButton(), Qt::LeftButton);
    EXPECT_EQ(prompt->texts(), QStringList());
    EXPECT_EQ(dm().WWW().scalar(QStringLiteral("SELECT COUNT(*) FROM Cyosyo")).toInt(), 0);
    // 書式４ does check the range. The start "abc" and then an empty start each give kMsgSlipRange
    // once, and no preview is prepared for either.
    f.format()->button(3)->click();
    QTest::mouseClick(f.printButton(), Qt::LeftButton);
    f.fromNo()->setText(QString());
    QTest::mouseClick(f.printButton(), Qt::LeftButton);
    EXPECT_EQ(prompt->texts(), QStringList({kMsgSlipRange, kMsgSlipRange}));
    EXPECT_TRUE(previews.empty());
    // 書式４ over the range: the receipts, then the payments.
    f.fromNo()->setText(QStringLiteral("15"));
    // With 15..15 valid, voucher 15 is printed as two previews: the receipt form first, then the
    // payment form.
    QTest::mouseClick(f.printButton(), Qt::LeftButton);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_TRUE(text(previews[0]).contains(QStringLiteral("収入伝票")));
    EXPECT_TRUE(text(previews[1]).contains(QStringLiteral("支出命令書兼請求領収書")));
    f.reject();
}

TEST_F(TcyosyosetteiTest, SavedTextsSurviveClosingAndOpening)
{
    {
        // This dialog is closed with reject, yet the reopened one restores every value set here.
        // Saving therefore does not wait for an accepted dialog.
        Tcyosyosettei f(dm());
        f.show();
        // 年度 from the fiscal year (2024-04-01), not the calendar year of today (2025-02-10).
        EXPECT_EQ(f.nendo()->text(), QStringLiteral("2024年度"));
        EXPECT_EQ(f.method()->text(), QStringLiteral("現金"));
        EXPECT_EQ(f.kaikei()->text(), QStringLiteral("○○会計"));
        EXPECT_EQ(f.receiptText()->text(), QStringLiteral("上記の金額確かに領収しました。"));
        EXPECT_EQ(f.kihyoubi()->date(), QDate(2025, 2, 10));
        f.meishou()->setText(QStringLiteral("鈴木一郎"));
        // All eight 役職 fields and all six name fields get distinct texts, so a mix-up of indexes
        // would show when the dialog is reopened.
        for (int i = 0; i < 8; ++i) f.yakushoku(i)->setText(QStringLiteral("役%1").arg(i + 1));
        for (int i = 0; i < 6; ++i) f.name(i)->setText(QStringLiteral("名%1").arg(i + 1));
        f.code(0)->setText(QStringLiteral("40000"));
        f.code(1)->setText(QStringLiteral("49999"));
        f.nendo()->setText(QStringLiteral("令和6年度"));
        f.method()->setText(QStringLiteral("小切手"));
        f.kaikei()->setText(QStringLiteral("一般会計"));
        f.receiptText()->setText(QStringLiteral("受領しました。"));
        f.bikou()->setPlainText(QStringLiteral("備考の文"));
        f.diagonals()->setChecked(true);
        f.noReceipt()->setChecked(true);
        f.noNameSeal()->setChecked(true);
        // Format id 7 differs from the default id 5, so reading 7 back proves that the choice was
        // stored.
        f.format()->button(7)->click();
        f.tekiyouA()->button(1)->click();
        f.tekiyouB()->button(1)->click();
        // This date is stored in Regist row 101, column D1, but the reopened picker ignores it.
        f.kihyoubi()->setDate(QDate(2024, 12, 1));
        f.reject();
    }
    // The first dialog was destroyed when its block ended. This one reads back what was stored.
    Tcyosyosettei f(dm());
    f.show();
    EXPECT_EQ(f.meishou()->text(), QStringLiteral("鈴木一郎"));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.yakushoku(i)->text(), QStringLiteral("役%1").arg(i + 1));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.name(i)->text(), QStringLiteral("名%1").arg(i + 1));
    EXPECT_EQ(f.code(1)->text(), QStringLiteral("49999"));
    EXPECT_EQ(f.nendo()->text(), QStringLiteral("令和6年度"));
    EXPECT_EQ(f.method()->text(), QStringLiteral("小切手"));
    EXPECT_EQ(f.kaikei()->text(), QStringLiteral("一般会計"));
    EXPECT_EQ(f.receiptText()->text(), QStringLiteral("受領しました。"));
    EXPECT_EQ(f.bikou()->toPlainText(), QStringLiteral("備考の文"));
    EXPECT_TRUE(f.diagonals()->isChecked());
    EXPECT_TRUE(f.noReceipt()->isChecked());
    EXPECT_TRUE(f.noNameSeal()->isChecked());
    EXPECT_EQ(f.format()->checkedId(), 7);
    EXPECT_EQ(f.tekiyouA()->checkedId(), 1);
    EXPECT_EQ(f.tekiyouB()->checkedId(), 1);
    // The picker opens on today whatever was saved.
    EXPECT_EQ(hm().scalar(QStringLiteral("SELECT D1 FROM Regist WHERE ID = 101")).toDate(), QDate(2024, 12, 1));
    EXPECT_EQ(f.kihyoubi()->date(), QDate(2025, 2, 10));
    f.reject();
}

TEST_F(TcyosyosetteiTest, PanelsByFormat)
{
    Tcyosyosettei f(dm());
    // isVisible is true only for widgets inside a shown window, so the dialog must be shown before
    // the panels are checked.
    f.show();
    // Each row gives one format id and the visibility of six panels. Id 2 hides all of them, even
    // the first panel.
    struct Row {
        int format;
        bool first, tekiA, tekiB, codes, bikou, names;
    } rows[] = {
        {0, true, true, false, true, false, false},  {1, true, true, false, false, false, false},
        {2, false, false, false, false, false, false}, {3, true, false, false, false, false, false},
        {4, true, true, false, true, false, false},  {5, true, false, true, true, true, false},
        {6, true, false, true, false, false, false}, {7, true, false, false, false, false, true},
        {9, true, false, false, false, false, true}, {11, true, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        // The clicks follow each other without a reset, so each row also proves that panels shown
        // for the previous format are hidden again.
        f.format()->button(r.format)->click();
        EXPECT_EQ(f.firstPanel()->isVisible(), r.first) << r.format;
        EXPECT_EQ(f.tekiyouAPanel()->isVisible(), r.tekiA) << r.format;
        EXPECT_EQ(f.tekiyouBPanel()->isVisible(), r.tekiB) << r.format;
        EXPECT_EQ(f.codePanel()->isVisible(), r.codes) << r.format;
        EXPECT_EQ(f.bikouPanel()->isVisible(), r.bikou) << r.format;
        EXPECT_EQ(f.namesPanel()->isVisible(), r.names) << r.format;
    }
    // Enter moves on to the next control.
    f.activateWindow();
    // Key clicks need the dialog to be the active window. The ASSERT stops the test if waitActive
    // does not report it active.
    ASSERT_TRUE(peltest::waitActive(&f));
    f.meishou()->setFocus();
    // Return in 名称 moves focus to the first 役職 field instead of closing the dialog.
    QTest::keyClick(f.meishou(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.yakushoku(0));
    f.reject();
}

TEST_F(TcyosyosetteiTest, EntryScreensCommandOpensOnTheVoucherShown)
{
    QString from, to;
    // The handler runs on the dialog that openVoucherPrint opens. It records both ends of the
    // range and rejects the dialog, so that the call can return.
    peltest::onModal<Tcyosyosettei>([&](Tcyosyosettei* f) {
        from = f->fromNo()->text();
        to = f->toNo()->text();
        f->reject();
    });
    EXPECT_TRUE(openVoucherPrint(dm(), QStringLiteral("調　書"), QStringLiteral("15"), nullptr));
    EXPECT_EQ(from, QStringLiteral("15"));
    EXPECT_EQ(to, QStringLiteral("15"));
    // Any other command name, here 補助作業, makes openVoucherPrint return false.
    EXPECT_FALSE(openVoucherPrint(dm(), QStringLiteral("補助作業"), QStringLiteral("15"), nullptr));
}
