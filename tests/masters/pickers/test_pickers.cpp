// The pickers driven headless as their callers use them: position Table1, show, type or click,
// read Table1's row and accepted() afterwards.
#include "ChartFixture.h"
#include "PickerDriver.h"

#include "common/widgets/Modal.h"
#include "masters/pickers/PickerKeys.h"
#include "masters/ui/TBumon_SEL.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku2_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace pickertest;
using pel::masters::PickerKind;
using pel::masters::typedCode;

// Reads a field of the dataset's current row as a string; the field defaults to code.
QString codeOf(pel::db::Dataset& ds, const char* field = "code") {
    return ds.field(QString::fromUtf8(field)).asString();
}

// Typed-code buffers outlive a picker (see TypedDigitsOutliveThePicker), so they are cleared
// before and after each test to keep digits from leaking into the next one.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override { pel::masters::clearTypedCodes(); }
    void TearDown() override { pel::masters::clearTypedCodes(); }
    Folders f;
};

// ---- the account picker -------------------------------------------------------------------

class PickerAccount : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        // Every account test uses the key chart in the data folder.
        f.addKamoku(keyChart());
    }
};

TEST_F(PickerAccount, TypedCodeJumpsThenEnterClosesOnlyOnSelectable) {
    struct Case {
        const char* name;
        const char* start;     // where the caller positions the picker
        const char* typed;
        const char* landed;    // after the digits and Enter
        const char* after;     // after a second Enter
        bool closed;           // the second Enter closed the picker
    };
    // The digits name a code padded on the right. For example, "410" lands on 41000, "4103" lands
    // on 42000 (the first code after 41030), and "9" lands on the last row, 43000. A second Enter
    // on a refused row moves to the next row without closing the picker. On 43000 there is no next
    // row, so the picker stays open.
    const Case cases[] = {
        // 41000 is a balance-sheet special posting: Enter moves on to 41010.
        {"lands on a refused account", "10000", "410", "41000", "41010", false},
        {"lands on a selectable account", "43000", "4101", "41010", "41010", true},
        {"jump from below goes back up", "43000", "11", "11000", "11000", true},
        {"between codes: the next one", "10000", "4103", "42000", "42000", true},
        {"past the last code: the last row", "10000", "9", "43000", "43000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picker = accountPickerTyped(f.aaa, QString::fromUtf8(c.start), QString::fromUtf8(c.typed));
        pel::masters::Tkamoku_SEL& dlg = *picker;
        // Digits wait in the buffer until Enter, and Enter empties it.
        EXPECT_EQ(typedCode(PickerKind::Account), QString::fromUtf8(c.typed));
        pressEnter(dlg.DBGrid1);
        EXPECT_EQ(codeOf(dlg.Table1), QString::fromUtf8(c.landed));
        EXPECT_TRUE(typedCode(PickerKind::Account).isEmpty());
        EXPECT_TRUE(dlg.isVisible());
        pressEnter(dlg.DBGrid1);
        EXPECT_EQ(codeOf(dlg.Table1), QString::fromUtf8(c.after));
        EXPECT_EQ(!dlg.isVisible(), c.closed);
        EXPECT_EQ(dlg.accepted(), c.closed);
        // The grid shows the row the caller reads.
        EXPECT_EQ(dlg.DBGrid1->currentIndex().row(), dlg.Table1.recNo() - 1);
    }
}

TEST_F(PickerAccount, OtherKeysMoveDownUnlessDigitsWait) {
    pel::masters::Tkamoku_SEL dlg(f.aaa);
    dlg.Table1.findNearest({QStringLiteral("41010")});
    showDialog(dlg);
    // With no digits pending, a letter moves one row down, from 41010 to 41020.
    typeKeys(dlg.DBGrid1, QStringLiteral("a"));
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("41020"));
    // With "4" pending, the letter neither moves nor clears the buffer.
    typeKeys(dlg.DBGrid1, QStringLiteral("4a"));
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("41020"));
    EXPECT_EQ(typedCode(PickerKind::Account), QStringLiteral("4"));
    // Arrow keys keep their usual meaning.
    QTest::keyClick(dlg.DBGrid1, Qt::Key_Up);
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("41010"));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(PickerAccount, TypedDigitsOutliveThePicker) {
    {
        pel::masters::Tkamoku_SEL first(f.aaa);
        showDialog(first);
        typeKeys(first.DBGrid1, QStringLiteral("42"));
        // Esc closes without accepting, but "42" stays in the buffer.
        QTest::keyClick(first.DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(first.isVisible());
        EXPECT_FALSE(first.accepted());
    }
    EXPECT_EQ(typedCode(PickerKind::Account), QStringLiteral("42"));
    pel::masters::Tkamoku_SEL again(f.aaa);
    showDialog(again);
    // "01" joins the kept "42" to make 4201, which lands on 42010.
    typeKeys(again.DBGrid1, QStringLiteral("01"));
    pressEnter(again.DBGrid1);
    EXPECT_EQ(codeOf(again.Table1), QStringLiteral("42010"));
    // The other kinds keep buffers of their own.
    EXPECT_TRUE(typedCode(PickerKind::FundLine).isEmpty());
}

TEST_F(PickerAccount, NameFilterAndRelease) {
    struct Case {
        const char* typed;
        QStringList codes;
    };
    // "'" and "O'Brien" match only 42020, so the quote is taken literally. "%" matches 42030 but
    // not 42040, and "_" matches 42050 but not 42060. A name that matches nothing leaves an empty
    // grid, and the picker stays open.
    const Case cases[] = {
        {"消耗品", {"42000", "42010"}},
        {"'", {"42020"}},
        {"O'Brien", {"42020"}},
        {"%", {"42030"}},
        {"_", {"42050"}},
        {"無い名前", {}},
    };
    pel::masters::Tkamoku_SEL dlg(f.aaa);
    showDialog(dlg);
    const int all = dlg.DBGrid1->model()->rowCount();
    // Before filtering the grid shows every key chart row.
    ASSERT_EQ(all, keyChart().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.Edit1->setFocus();
        dlg.Edit1->setText(QString::fromUtf8(c.typed));
        pressEnter(dlg.Edit1);
        EXPECT_EQ(columnTexts(dlg.DBGrid1, 0), c.codes);
        // After the filter, focus is on the grid or, when running headless, on no widget.
        EXPECT_TRUE(dlg.DBGrid1->hasFocus() || !QApplication::focusWidget());
        EXPECT_TRUE(dlg.isVisible());
        // Digits typed under the filter are dropped when Button1 releases the filter, which also
        // empties Edit1.
        typeKeys(dlg.DBGrid1, QStringLiteral("12"));
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), all);
        EXPECT_TRUE(dlg.Edit1->text().isEmpty());
        EXPECT_TRUE(typedCode(PickerKind::Account).isEmpty());
    }
}

TEST_F(PickerAccount, DoubleClickClosesOnlyOnSelectable) {
    pel::masters::Tkamoku_SEL dlg(f.aaa);
    showDialog(dlg);
    const QStringList codes = columnTexts(dlg.DBGrid1, 0);
    // Row indexes come from the grid's own code column.
    doubleClickRow(dlg.DBGrid1, int(codes.indexOf(QStringLiteral("41000"))));
    // A double-click on refused 41000 moves to it but leaves the picker open.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("41000"));
    doubleClickRow(dlg.DBGrid1, int(codes.indexOf(QStringLiteral("41020"))));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("41020"));
    // The chosen row's flags can be read from Table1 after the picker closes.
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("FlgD")).asInteger(), 1);
}

TEST_F(PickerAccount, RefusedRowsBlueSubAccountsRed) {
    pel::masters::Tkamoku_SEL dlg(f.aaa);
    showDialog(dlg);
    const QStringList codes = columnTexts(dlg.DBGrid1, 0);
    struct Case {
        const char* code;
        QColor ink;
    };
    // The totals and 41000 are blue. 41020, the only row here with FlgD 1, is red. The rest are
    // invalid, meaning the grid's own colour.
    const Case cases[] = {
        {"10000", Qt::blue}, {"40000", Qt::blue}, {"41000", Qt::blue},
        {"41010", QColor()}, {"41020", Qt::red}, {"11000", QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(rowInk(dlg.DBGrid1, int(codes.indexOf(QString::fromUtf8(c.code)))), c.ink);
    }
}

// ---- the fund-line picker -----------------------------------------------------------------

class PickerFundLine : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        // Totals have an empty code, and fund balances have codes starting with "#". SNo 11
        // carries FlgD 1.
        f.addKamoku2({
            {1, "収入の部", "", 10, 2, 1},
            {5, "授業料収入", "41010", 0, 2, 1},
            {10, "前年度繰越支払資金", "#1020", 0, 2, 1},
            {11, "入学金収入", "41020", 0, 2, 1, 1},
            {90, "翌年度繰越支払資金", "#0020", 0, 2, 0},
            {95, "支出の部合計", "", 4, 2, 0},
        });
    }
};

TEST_F(PickerFundLine, OpensOnThePositionedLineAndRefusesFundBalances) {
    pel::masters::Tkamoku2_SEL dlg(f.aaa);
    dlg.Table1.findNearest({10});
    showDialog(dlg);
    // Opening positioned on SNo 10 puts 10 in Edit1 and gives Edit1 the focus.
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("10"));
    EXPECT_TRUE(dlg.Edit1->hasFocus());
    // "#1020": Enter moves on to the next line, which closes it.
    pressEnter(dlg.DBGrid1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("SNo")).asInteger(), 11);
    // "#0020": a double-click does nothing.
    doubleClickRow(dlg.DBGrid1, 4);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("#0020"));
    EXPECT_EQ(rowInk(dlg.DBGrid1, 4), QColor(Qt::blue));
    EXPECT_EQ(rowInk(dlg.DBGrid1, 3), QColor(Qt::red));
    EXPECT_EQ(rowInk(dlg.DBGrid1, 1), QColor());
    // Enter on the fund balance moves on to SNo 95.
    pressEnter(dlg.DBGrid1);
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("SNo")).asInteger(), 95);
    // Line numbers jump from the field and from the grid.
    dlg.Edit1->setFocus();
    // Typing 6 in the field lands on SNo 10, the first line after 6.
    dlg.Edit1->setText(QStringLiteral("6"));
    pressEnter(dlg.Edit1);
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("SNo")).asInteger(), 10);
    typeKeys(dlg.DBGrid1, QStringLiteral("5"));
    EXPECT_EQ(typedCode(PickerKind::FundLine), QStringLiteral("5"));
    pressEnter(dlg.DBGrid1);
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("SNo")).asInteger(), 5);
    // SNo 5 is a plain line, so this Enter closes and accepts it.
    pressEnter(dlg.DBGrid1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("科目名")).asString(), QStringLiteral("授業料収入"));
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("FlgC")).asInteger(), 1);
}

// ---- the sub-account pickers ---------------------------------------------------------------

class PickerSubAccount : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        // The work folder holds both the chart and the sub-accounts. 49000 has a sub-account but
        // no chart row.
        f.addKamoku(f.www, {
            {"41010", "授業料", 0, 2, 1, 1},
            {"41020", "入学金", 0, 2, 1, 1},
            {"42000", "消耗品費", 0, 2, 0, 1},
        });
        f.addHojo(f.www, {
            {"41010", "001", "普通科"},
            {"41010", "002", "商業科"},
            {"41020", "001", "本科"},
            {"42000", "001", "事務用"},
            {"42000", "002", "教育用"},
            {"49000", "001", "科目の無い補助"},
        });
        // The data folder's sub-accounts are not the pickers' rows.
        f.addHojo(f.aaa, {{"41010", "009", "データ側の補助"}});
    }
};

TEST_F(PickerSubAccount, RangeShowsOnlyTheAccountsOwnRows) {
    pel::masters::Thojo_SEL dlg(f.www);
    // A range of 41010 to 41010 limits Table1 to that account's two rows.
    dlg.Table1.setRange({QStringLiteral("41010")}, {QStringLiteral("41010")});
    showDialog(dlg);
    EXPECT_EQ(columnTexts(dlg.DBGrid1, 0), (QStringList{"001", "002"}));
    EXPECT_EQ(columnTexts(dlg.DBGrid1, 1), (QStringList{"普通科", "商業科"}));
    QTest::keyClick(dlg.DBGrid1, Qt::Key_Down);
    pressEnter(dlg.DBGrid1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(codeOf(dlg.Table1, "hojo_CD"), QStringLiteral("002"));
    EXPECT_EQ(codeOf(dlg.Table1, "補助科目名"), QStringLiteral("商業科"));

    // Shown again on another account, a double-click closes it.
    dlg.Table1.setRange({QStringLiteral("42000")}, {QStringLiteral("42000")});
    // Showing the picker again resets accepted() to false.
    showDialog(dlg);
    EXPECT_FALSE(dlg.accepted());
    doubleClickRow(dlg.DBGrid1, 1);
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(codeOf(dlg.Table1, "補助科目名"), QStringLiteral("教育用"));
}

TEST_F(PickerSubAccount, AllAccountsPickerReturnsTheAccountsNameAndSide) {
    struct Case {
        const char* name;
        const char* nearest;  // the caller's positioning
        const char* typed;    // digits typed in the grid before Enter ("" none)
        const char* kamoku_CD;
        const char* hojo_CD;
        const char* hojoName;
        const char* kamokuName;
        int FlgC;
    };
    const Case cases[] = {
        {"positioned", "42000", "", "42000", "001", "事務用", "消耗品費", 0},
        {"typed account", "41010", "4102", "41020", "001", "本科", "入学金", 1},
        {"account missing from the chart", "49000", "", "49000", "001", "科目の無い補助", "", 0},
    };
    // Thojo_SEL2 lists sub-accounts of every account. Table3 gives the chart row's name and FlgC
    // for the current row.
    pel::masters::Thojo_SEL2 dlg(f.www);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.Table1.findNearest({QString::fromUtf8(c.nearest)});
        showDialog(dlg);
        // "4102" and Enter jump to 41020/001, and the picker stays open. The next Enter closes it.
        if (*c.typed) {
            typeKeys(dlg.DBGrid1, QString::fromUtf8(c.typed));
            pressEnter(dlg.DBGrid1);
            EXPECT_TRUE(dlg.isVisible());
        }
        // The grid's column 1 on Table1's row shows the account name, empty for 49000.
        const int row = dlg.Table1.recNo() - 1;
        EXPECT_EQ(dlg.DBGrid1->cellText(row, 1), QString::fromUtf8(c.kamokuName));
        pressEnter(dlg.DBGrid1);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_TRUE(dlg.accepted());
        EXPECT_EQ(codeOf(dlg.Table1, "kamoku_CD"), QString::fromUtf8(c.kamoku_CD));
        EXPECT_EQ(codeOf(dlg.Table1, "hojo_CD"), QString::fromUtf8(c.hojo_CD));
        EXPECT_EQ(codeOf(dlg.Table1, "補助科目名"), QString::fromUtf8(c.hojoName));
        EXPECT_EQ(codeOf(dlg.Table3, "科目名"), QString::fromUtf8(c.kamokuName));
        // For 49000, which has no chart row, Table3 reads an empty name and FlgC 0.
        EXPECT_EQ(dlg.Table3.field(QStringLiteral("FlgC")).asInteger(), c.FlgC);
    }
}

// ---- the department picker -----------------------------------------------------------------

class PickerDepartment : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        // Code 0 has F1 NULL, code 1 has F1 0, code 2 has F1 1, and code 3 has F1 NULL.
        f.addBumon(0, QStringLiteral("法人全体"), {});
        f.addBumon(1, QStringLiteral("本部計"), 0);
        f.addBumon(2, QStringLiteral("高等学校"), 1);
        f.addBumon(3, QStringLiteral("中学校計"), {});
    }
};

TEST_F(PickerDepartment, AutomaticApportionmentClosesTotalsAreRefused) {
    pel::ui::ScopedScript script;
    pel::masters::TBumon_SEL dlg(f.aaa);
    showDialog(dlg);
    // Code 0 appears as 自動按分, not its stored name.
    EXPECT_EQ(columnTexts(dlg.DBGrid1, 1), (QStringList{"自動按分", "本部計", "高等学校", "中学校計"}));
    EXPECT_EQ(rowInk(dlg.DBGrid1, 0), QColor());
    EXPECT_EQ(rowInk(dlg.DBGrid1, 1), QColor(Qt::blue));
    EXPECT_EQ(rowInk(dlg.DBGrid1, 2), QColor());
    EXPECT_EQ(rowInk(dlg.DBGrid1, 3), QColor(Qt::blue));

    // Totals: Enter and a double-click both refuse, and the picker stays open.
    dlg.Table1.findKey({1});
    pressEnter(dlg.DBGrid1);
    doubleClickRow(dlg.DBGrid1, 3);
    EXPECT_EQ(script->texts(), (QStringList{"入力部門ではないために選択できません。",
                                            "入力部門ではないために選択できません。"}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.accepted());
    // Other keys do nothing.
    typeKeys(dlg.DBGrid1, QStringLiteral("2a"));
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("code")).asInteger(), 3);

    dlg.Table1.findKey({0});
    pressEnter(dlg.DBGrid1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("code")).asInteger(), 0);
    // 部門名 reads 自動按分 for code 0, while Bumonmei (checked below) holds the stored name.
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("部門名")).asString(), QStringLiteral("自動按分"));

    showDialog(dlg);
    doubleClickRow(dlg.DBGrid1, 2);
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("Bumonmei")).asString(), QStringLiteral("高等学校"));
    // The accepted double-click added no message to the two refusals.
    EXPECT_EQ(script->shown.size(), 2);
}

TEST_F(PickerDepartment, CallerCanLeaveOutAutomaticApportionment) {
    pel::masters::TBumon_SEL dlg(f.aaa);
    // The filter leaves code 0 out, and the picker opens on code 1.
    dlg.Table1.setFiltered(true);
    showDialog(dlg);
    EXPECT_EQ(columnTexts(dlg.DBGrid1, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("code")).asInteger(), 1);
}

// ---- closing without a choice --------------------------------------------------------------

TEST_F(PickerTest, CloseButtonAndEscLeaveTheRowUnderTheCursor) {
    f.addKamoku(keyChart());
    f.addKamoku2({{5, "授業料収入", "41010", 0, 2, 1}, {10, "前年度繰越支払資金", "#1020", 0, 2, 1}});
    f.addKamoku(f.www, {{"41010", "授業料", 0, 2, 1, 1}});
    f.addHojo(f.www, {{"41010", "001", "普通科"}, {"41010", "002", "商業科"}});
    f.addBumon(0, QStringLiteral("法人全体"), {});
    f.addBumon(1, QStringLiteral("本部計"), 0);

    struct Kind {
        const char* name;
        // Each factory returns a TPickerBase, so one loop drives DBGrid1, Table1 and accepted()
        // for every kind.
        std::function<std::unique_ptr<pel::masters::TPickerBase>()> make;
        const char* field;
        const char* expected;  // the row the caller positioned, refused or not
    };
    // Three of the positioned rows are refused rows (41000, SNo 10, department 1), yet closing
    // leaves Table1 on them.
    const Kind kinds[] = {
        {"account", [&] {
             auto p = std::make_unique<pel::masters::Tkamoku_SEL>(f.aaa);
             p->Table1.findNearest({QStringLiteral("41000")});
             return p;
         }, "code", "41000"},
        {"fund line", [&] {
             auto p = std::make_unique<pel::masters::Tkamoku2_SEL>(f.aaa);
             p->Table1.findNearest({10});
             return p;
         }, "SNo", "10"},
        {"sub-account", [&] {
             auto p = std::make_unique<pel::masters::Thojo_SEL>(f.www);
             p->Table1.setRange({QStringLiteral("41010")}, {QStringLiteral("41010")});
             p->Table1.last();
             return p;
         }, "hojo_CD", "002"},
        {"sub-account of all accounts", [&] {
             auto p = std::make_unique<pel::masters::Thojo_SEL2>(f.www);
             p->Table1.last();
             return p;
         }, "hojo_CD", "002"},
        {"department", [&] {
             auto p = std::make_unique<pel::masters::TBumon_SEL>(f.aaa);
             p->Table1.findKey({1});
             return p;
         }, "code", "1"},
    };
    for (const Kind& k : kinds) {
        for (bool esc : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (esc ? " / Esc" : " / close button"));
            // A fresh picker per pass keeps the Esc run from seeing what the close-button run
            // left.
            auto p = k.make();
            showDialog(*p);
            if (esc)
                QTest::keyClick(p->DBGrid1, Qt::Key_Escape);
            else
                p->close();
            EXPECT_FALSE(p->isVisible());
            EXPECT_FALSE(p->accepted());
            EXPECT_EQ(p->Table1.field(QString::fromUtf8(k.field)).asString(), QString::fromUtf8(k.expected));
        }
    }
}

// The caller's whole round: a modal exec() answered by keys.
TEST_F(PickerAccount, ModalRoundAsACallerUsesIt) {
    pel::masters::Tkamoku_SEL dlg(f.aaa);
    dlg.Table1.findNearest({QStringLiteral("11000")});
    // Once the modal picker is up, the callback types 4201. The first Enter jumps to 42010, and
    // the second accepts it, which ends exec().
    peltest::onModal<pel::masters::Tkamoku_SEL>([](pel::masters::Tkamoku_SEL* d) {
        typeKeys(d->DBGrid1, QStringLiteral("4201"));
        pressEnter(d->DBGrid1);
        pressEnter(d->DBGrid1);
    });
    // Safety net: a picker that did not close fails the test instead of hanging it.
    QTimer::singleShot(5000, &dlg, [&] { dlg.reject(); });
    // exec() returns on the accept or on the timer's reject.
    dlg.exec();
    EXPECT_TRUE(dlg.accepted());
    EXPECT_EQ(codeOf(dlg.Table1), QStringLiteral("42010"));
    EXPECT_EQ(dlg.Table1.field(QStringLiteral("科目名")).asString(), QStringLiteral("教育用消耗品費"));
}

}  // namespace
