// The account picker and the path names over the chart template Data1, installed as the installer
// does and copied into a data folder as a new year takes it.
#include "ChartFixture.h"
#include "PickerDriver.h"

#include "masters/pickers/PickerKeys.h"
#include "masters/pickers/TFanc.h"
#include "masters/ui/Tkamoku_SEL.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace pickertest;
using pel::masters::PickerKind;
using pel::masters::typedCode;

class PickerData1 : public ::testing::Test {
protected:
    void SetUp() override {
        pel::masters::clearTypedCodes();
        f.installData1();
        ASSERT_GT(f.aaa.rowCount(QStringLiteral("kamoku")), 100);
    }
    void TearDown() override { pel::masters::clearTypedCodes(); }
    QString code(pel::masters::Tkamoku_SEL& dlg) { return dlg.Table1.field(QStringLiteral("code")).asString(); }
    Folders f;
};

TEST_F(PickerData1, TypedCodeThenEnterOnTheTemplate) {
    struct Case {
        const char* name;
        const char* start;
        const char* typed;
        QStringList after;  // the account after the digits and Enter, then after each further Enter
        bool closed;        // the last Enter closed the picker
    };
    const Case cases[] = {
        // 41000 学生生徒等納付金 is a middle total: the second Enter moves on to 授業料, the third takes it.
        {"410 from the top", "11000", "410", {"41000", "41010", "41010"}, true},
        {"410 from below", "87200", "410", {"41000", "41010", "41010"}, true},
        {"an account at once", "11000", "4101", {"41010", "41010"}, true},
        // 繰越収支差額 (FlgG 110) is refused; the total after it too.
        {"carry-forward line", "11000", "35", {"35000", "39000", "39900"}, false},
        {"fund account", "70000", "1201", {"12010", "12010"}, true},
        {"reserve", "11000", "7", {"70000", "70000"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picker = accountPickerTyped(f.aaa, QString::fromUtf8(c.start), QString::fromUtf8(c.typed));
        pel::masters::Tkamoku_SEL& dlg = *picker;
        pressEnter(dlg.DBGrid1);
        EXPECT_TRUE(typedCode(PickerKind::Account).isEmpty());
        EXPECT_EQ(code(dlg), c.after[0]);
        for (int i = 1; i < c.after.size(); ++i) {
            EXPECT_TRUE(dlg.isVisible());
            pressEnter(dlg.DBGrid1);
            EXPECT_EQ(code(dlg), c.after[i]);
        }
        EXPECT_EQ(!dlg.isVisible(), c.closed);
        EXPECT_EQ(dlg.accepted(), c.closed);
    }
}

TEST_F(PickerData1, NameFilterOnTheTemplate) {
    pel::masters::Tkamoku_SEL dlg(f.aaa);
    showDialog(dlg);
    const int all = int(f.aaa.rowCount(QStringLiteral("kamoku")));
    EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), all);
    dlg.Edit1->setFocus();
    dlg.Edit1->setText(QStringLiteral("消耗品"));
    pressEnter(dlg.Edit1);
    EXPECT_EQ(columnTexts(dlg.DBGrid1, 0), (QStringList{"42210", "42310"}));
    for (const QString& name : columnTexts(dlg.DBGrid1, 1)) EXPECT_TRUE(name.contains(QStringLiteral("消耗品"))) << name.toStdString();
    typeKeys(dlg.DBGrid1, QStringLiteral("4"));
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), all);
    EXPECT_TRUE(typedCode(PickerKind::Account).isEmpty());
    EXPECT_TRUE(dlg.Edit1->text().isEmpty());
}

TEST_F(PickerData1, PathNamesOfTemplateRows) {
    const pel::masters::TFanc fanc(&f.aaa);
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case accounts[] = {
        {"41010", "学生生徒等納付金/授業料/"},        // small account: its middle total and itself
        {"42310", "管理経費/消耗品費/"},
        {"11120", "有形固定資産/建物/"},              // balance sheet: 固定資産 (major) left out
        {"12010", "現金預金/"},                       // balance sheet under a major total only
        {"31020", "基本金/第２号基本金/"},            // balance-sheet small account
        {"87080", "基本金組入額合計/基本金組入額/"},  // activity row under a major total keeps it
        {"70000", "予備費/"},
        {"99999", ""},
    };
    for (const Case& c : accounts)
        EXPECT_EQ(fanc.kamokumeiB(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
    const Case lines[] = {
        {"560", "教育研究経費支出/消耗品費支出/"},
        {"320", "借入金等収入/長期借入金収入/"},
        {"970", "翌年度繰越支払資金/"},
        {"451", ""},
    };
    for (const Case& c : lines)
        EXPECT_EQ(fanc.kamokumei2B(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
}

}  // namespace
