// The funds statement by activity section on a data folder set up as a new user sets it up: chart
// template 1 installed, the department screen's 実行 with two input departments (the template
// copied), the chart editor closed as the screen then asks, openings and vouchers of the year, and
// the statements' period run for the total. No other screen (活動区分資金科目の設定 least of all)
// is opened before the statement.
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/MakeTable.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "masters/bumon/Departments.h"
#include "masters/chart/ChartFixture.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/editor/ChartPush.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/annex/KatudoShikin.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/TkatudoShikin.h"
#include "engine/WorkJournalStep.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace pel;

namespace {

class KatudoNewFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<core::ScopedDM>(tmp.path());
        (*dm)->state().DataPathName = tmp.sub(QStringLiteral("2024"), true);
        (*dm)->state().WorkPath = tmp.sub(QStringLiteral("WKData"), true);
        (*dm)->DataPath();
        schema::TMakeTable::MakeTableA(aaa());
        schema::TMakeTable::MakeTableW(www());
        aaa().exec(QStringLiteral("INSERT INTO Head (PM1, PM2, PM4, \"会計期首\", \"自期日\", \"至期日\") "
                                  "VALUES (1, 1, 0, '2024-04-01', '2024-04-01', '2025-03-31')"));
        calc = std::make_unique<engine::TCalc1>(**dm);
        previous = engine::installCalc1(calc.get());

        // The installer's templates, then the department screen: 高等学校 and 中学校, template 1.
        const QString program = charttest::programWithCsv(tmp);
        chart::InstallChartTemplates(program);
        masters::DeptContext ctx{aaa(), {}, 0, 0};
        masters::openDepartments(ctx);
        aaa().exec(QStringLiteral("UPDATE BUMON SET Bumonmei = '高等学校', F1 = 1, F4 = 1 WHERE code = 1"));
        masters::addDepartment(ctx);
        aaa().exec(QStringLiteral("UPDATE BUMON SET Bumonmei = '中学校', F1 = 1, F4 = 1 WHERE code = 2"));
        const masters::DeptResult r =
            masters::finishDepartments(ctx, true, program + QStringLiteral("/KM/Data1"), [] { return true; });
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        // The chart editor that follows is closed unchanged.
        chart::PushChartToDepartments(aaa(), chart::DepartmentNames::Keep);
    }
    void TearDown() override { engine::installCalc1(previous); }

    db::Database& aaa() { return (*dm)->AAA(); }
    db::Database& www() { return (*dm)->WWW(); }

    void opening(int department, const char* code, double yen)
    {
        aaa().exec(QStringLiteral("UPDATE Mkamoku SET \"期首繰越\" = ? WHERE B_ID = ? AND code = ?"),
                   {yen, department, QString::fromLatin1(code)});
    }
    void voucher(int department, const char* date, const char* debit, const char* credit, double yen)
    {
        ++number;
        aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                  "tekiyou1, FlgT) VALUES (?, 1, ?, ?, ?, ?, ?, 'テスト', ?)"),
                   {number, QString::fromLatin1(date), QString::fromLatin1(debit), QString::fromLatin1(credit), yen,
                    yen, department});
    }
    // The total selected (its members taken as the dialog offers them) and the year run as the
    // statements' period dialog runs it.
    void runTotal()
    {
        peltest::onModal<core::Theigou>([](core::Theigou* d) { d->BtnJikkou->click(); });
        ASSERT_TRUE(core::BumonChk(**dm, 0, false));
        engine::TCalc5 calc5(**dm);
        engine::PeriodRequest request;
        request.form = engine::PeriodForm::Kikan;
        request.from = QDate(2024, 4, 1);
        request.to = QDate(2025, 3, 31);
        const engine::PeriodResult result = engine::runPeriod(**dm, *calc, calc5, request);
        EXPECT_EQ(result.invalidVouchers, QStringList{});
        // As the schedules' screens do before they read the work journal.
        EXPECT_TRUE(engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
    }
    qint64 line(int id)
    {
        return www().scalar(QStringLiteral("SELECT \"残高合計\" FROM kamoku3 WHERE ID = ?"), {id}).toLongLong();
    }

    peltest::TempDir tmp;
    std::unique_ptr<core::ScopedDM> dm;
    std::unique_ptr<engine::TCalc1> calc;
    engine::TCalc1* previous = nullptr;
    int number = 0;
};

}  // namespace

TEST_F(KatudoNewFolder, TheStatementIsFilledAndEndsOnTheCash)
{
    // 高等学校: cash 1,000,000; 中学校: cash 700,000 and a retirement provision of 200,000.
    opening(1, "12010", 1000000);
    opening(1, "35000", 1000000);
    opening(2, "12010", 700000);
    opening(2, "21040", 200000);
    opening(2, "35000", 500000);
    voucher(1, "2024-04-01", "12010", "41010", 3000000);  // 授業料
    voucher(1, "2024-04-25", "42110", "12010", 1200000);  // 教員人件費
    voucher(1, "2024-06-10", "12010", "61110", 400000);   // 施設設備寄付金
    voucher(1, "2024-07-01", "11170", "12010", 600000);   // 車両 bought
    voucher(2, "2024-08-01", "12010", "61130", 300000);   // 施設設備補助金
    voucher(2, "2024-09-30", "21040", "12010", 200000);   // retirement out of the provision
    voucher(2, "2024-10-01", "12010", "21010", 1000000);  // 長期借入金
    voucher(2, "2024-10-02", "11120", "12010", 1000000);  // 建物 bought
    voucher(1, "2025-03-31", "12010", "11170", 600000);   // the 車両 sold at its book value
    runTotal();

    statements::openKatudoShikin(aaa(), www());
    // Worked out by hand from the vouchers above.
    const struct {
        int id;
        qint64 yen;
        const char* line;
    } expected[] = {
        {30, 3000000, "学生生徒等納付金収入"},
        {50, 0, "特別寄付金収入: the facility donation is not an education receipt"},
        {70, 0, "経常費等補助金収入: nor the facility subsidy"},
        {100, 3000000, "教育活動資金収入計"},
        {120, 1400000, "人件費支出: salaries 1,200,000 and the retirement paid 200,000"},
        {150, 1400000, "教育活動資金支出計"},
        {170, 0, "調整勘定等"},
        {180, 1600000, "教育活動資金収支差額"},
        {210, 400000, "施設設備寄付金収入"},
        {220, 300000, "施設設備補助金収入"},
        {230, 600000, "施設設備売却収入"},
        {250, 1300000, "施設整備等活動資金収入計"},
        {270, 1000000, "施設関係支出"},
        {280, 600000, "設備関係支出"},
        {300, 1600000, "施設整備等活動資金支出計"},
        {330, -300000, "施設整備等活動資金収支差額"},
        {340, 1300000, "小計"},
        {370, 1000000, "借入金等収入"},
        {580, 1000000, "その他の活動資金収支差額"},
        {590, 2300000, "支払資金の増減額"},
        {600, 1700000, "前年度繰越支払資金"},
        {610, 4000000, "翌年度繰越支払資金: 3,200,000 + 800,000 in cash"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(line(e.id), e.yen);
    }
    const statements::KatudoClosing closing = statements::katudoClosing(www());
    EXPECT_TRUE(closing.checked);
    EXPECT_TRUE(closing.agrees());

    // The screen says nothing on this year and prints every section under its heading; with one
    // fund line untied it warns.
    statements::registerStatementScreens();
    QString printed;
    core::print::setPreviewRunner([&](const report::Document& doc, const QString&) {
        for (int p = 0; p < doc.pageCount(); ++p) printed += doc.pageText(p);
    });
    for (const bool untie : {false, true}) {
        SCOPED_TRACE(untie ? "授業料収入 untied" : "every line tied");
        if (untie) www().exec(QStringLiteral("UPDATE kamoku2 SET FlgM = NULL WHERE code = '41010'"));
        ui::ScopedScript script;
        peltest::onModal<statements::TkatudoShikin>([&](statements::TkatudoShikin* d) {
            if (!untie) d->BtnPrint->click();
            d->reject();
        });
        core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
        EXPECT_EQ(script->texts(), untie ? QStringList{statements::kKatudoUnbalancedMessage} : QStringList{});
    }
    core::print::setPreviewRunner(nullptr);
    for (const char* heading : {"教育活動による資金収支", "施設整備等活動による資金収支", "その他の活動による資金収支"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(heading))) << heading << "\n" << printed.toStdString();
}
