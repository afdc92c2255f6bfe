// The monthly summary on the books' fixture year, computed after the real period run of the
// monthly dialog: both tables in full against the expected files for both views and with
// "増減＋繰越額", a bad sub-account and a too long period leaving the tables as they were.
#include "books/MonthlySummary.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/calc1/EngineYear.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace pel::books;

namespace {

QString booksFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + name; }

class MonthlyYear : public enginetest::EngineYear {
protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
            enginetest::loadTable(aaa(), QString::fromLatin1(t), booksFile(QString::fromLatin1(t) + QStringLiteral(".csv")));
    }
    // The monthly dialog's run for a department and period.
    void period(int department, const QDate& from, const QDate& to, int seiri = 0)
    {
        select(department);
        pel::engine::TCalc5 calc5(**dm);
        pel::engine::PeriodRequest r;
        r.form = pel::engine::PeriodForm::KikanD;
        r.from = from;
        r.to = to;
        r.choices.seiri = seiri;
        pel::engine::runPeriod(**dm, calc(), calc5, r);
    }
    // Both tables as text: every field, rows in table order.
    QString tablesText()
    {
        QString out;
        for (const char* t : {"Mtukibetu", "Mtukibetu2"}) {
            QStringList cols;
            for (const auto& f : www().fields(QString::fromLatin1(t))) cols << f.name;
            out += QString::fromLatin1(t) + QLatin1Char('\n') + cols.join(QLatin1Char(',')) + QLatin1Char('\n');
            for (const QStringList& row : enginetest::tableRows(www(), QString::fromLatin1(t), cols, cols.first()))
                out += row.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        return out;
    }
    void expectText(const QString& name, const QString& text)
    {
        const QString path = booksFile(QStringLiteral("expected/") + name + QStringLiteral(".csv"));
        if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("PEL_UPDATE_EXPECTED")) == QLatin1String("1")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
            return;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(f.readAll())) << name.toStdString();
    }
};

}  // namespace

TEST_F(MonthlyYear, CalcMonthlyTablesEqualTheExpectedFiles)
{
    // 高校 (2) over April to June, and the total of 高校 and 中学 (1) for the full year.
    struct Case {
        const char* name;
        int department;
        QDate to;
        int mode;
        bool zougen;
    } cases[] = {
        {"monthly_bumon2_change", 2, {2024, 6, 30}, 0, false},
        {"monthly_bumon2_running", 2, {2024, 6, 30}, 1, false},
        {"monthly_bumon2_zougen", 2, {2024, 6, 30}, 0, true},
        {"monthly_total1_change", 1, {2025, 3, 31}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        period(c.department, QDate(2024, 4, 1), c.to);
        const MonthlyRunResult r = runMonthly(**dm, c.mode, c.zougen);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(r.unplacedVouchers.isEmpty());
        // The summary is the selected department's: a total stays current after the run.
        EXPECT_EQ(st().CurBumonNo, c.department);
        EXPECT_EQ(st().CurBumonCode, QString::number(c.department));
        expectText(QString::fromLatin1(c.name), tablesText());
    }
}

TEST_F(MonthlyYear, RefusalsLeaveTheTablesAsTheyWere)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    ASSERT_TRUE(runMonthly(**dm, 0, false).ok);
    const QString before = tablesText();

    // A sub-account code outside 921-926 on an account of role 11.
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgG = 11 WHERE code = '52000'"));
    MonthlyRunResult r = runMonthly(**dm, 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral(
        "補助科目コードに不正がありましたので、この処理を終了して伝票入力画面に入って\"伝票点検\"で確認してください。"));
    EXPECT_EQ(tablesText(), before);
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgG = NULL WHERE code = '52000'"));

    // Thirteen months in the work head.
    www().exec(QStringLiteral("UPDATE head SET \"至期日\" = '2025-04-30'"));
    r = runMonthly(**dm, 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("月別集計の期間は12か月以内で指定してください。"));
    EXPECT_EQ(tablesText(), before);
}
