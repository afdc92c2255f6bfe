// The opening steps of the department screen and 実行 on a new data folder and on a working one.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "masters/bumon/Departments.h"
#include "masters/chart/ChartTemplate.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace pel;
using db::Database;
using db::Params;
using masters::DeptContext;
using masters::DeptResult;

namespace {

// Creates, from the schema catalogue, the data-folder tables that the department functions read
// and write, leaving them empty.
void openData(Database& aaa, const QString& folder) {
    aaa.open(folder);
    for (const char* t : {"BUMON", "Mkamoku", "Mkamoku2", "Mhojokamoku", "denpyou1", "kamoku", "kamoku2",
                          "kamoku3", "hojokamoku", "anbunwari"})
        aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
}

// Template 2 installed under tmp/prog from the repository's CSV files.
QString installTemplate2(const peltest::TempDir& tmp) {
    const QString to = tmp.sub(QStringLiteral("prog/KM/Data2"), true);
    const QString from = QStringLiteral(PEL_SOURCE_DIR) + QStringLiteral("/data/KM/Data2");
    for (const QString& f : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files))
        QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
    // InstallChartTemplate turns the copied CSV files into the template that finishDepartments
    // copies the chart from.
    chart::InstallChartTemplate(to);
    return to;
}

// The column order is fixed for the index checks: index 2 is F1, 3 is F4, 5 is F12 and 6 is F3.
QList<QVariantList> bumon(Database& aaa) {
    return aaa.rows(QStringLiteral("SELECT code, Bumonmei, F1, F4, F11, F12, F3 FROM BUMON ORDER BY code"));
}

}  // namespace

TEST(TBumonM, OpeningANewFolderMakesTheTotalAndDepartmentOne) {
    peltest::TempDir tmp;
    Database aaa;
    openData(aaa, tmp.sub(QStringLiteral("data"), true));
    // An empty work folder and 0 for both HeadPM1 and NaitoriMode, in the same order that
    // Folder::context fills them in the renumbering tests.
    DeptContext ctx{aaa, {}, 0, 0};
    const masters::OpeningResult first = masters::openDepartments(ctx);
    EXPECT_TRUE(first.newData);
    EXPECT_FALSE(first.ratiosRebuilt);
    const QList<QVariantList> rows = bumon(aaa);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), 0);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("合　計"));
    EXPECT_TRUE(rows[0][2].isNull());
    EXPECT_EQ(rows[0][3].toInt(), 0);
    EXPECT_EQ(rows[1][0].toInt(), 1);
    // The ratio table gets one bumon column per department, here bumon1.
    EXPECT_TRUE(aaa.hasField(QStringLiteral("anbunwari"), QStringLiteral("bumon1")));
    // A second opening changes nothing; a numbered department without a name stays what it is.
    const masters::OpeningResult second = masters::openDepartments(ctx);
    EXPECT_FALSE(second.newData);
    EXPECT_EQ(bumon(aaa), rows);
    // 合計処理's choice of the total (F11 of 0) survives an opening; a command that writes the
    // departments puts the total row's flags back.
    aaa.exec(QStringLiteral("UPDATE BUMON SET F11 = 1 WHERE code = 0"));
    masters::openDepartments(ctx);
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT F11 FROM BUMON WHERE code = 0")).toInt(), 1);
    ASSERT_TRUE(masters::addDepartment(ctx).ok);
    // addDepartment rewrote the total row's flags, clearing the F11 that the opening had kept.
    EXPECT_TRUE(aaa.scalar(QStringLiteral("SELECT F11 FROM BUMON WHERE code = 0")).isNull());
}

TEST(TBumonM, OpeningRebuildsRatiosThatDoNotFitAndSaysSo) {
    peltest::TempDir tmp;
    Database aaa;
    openData(aaa, tmp.sub(QStringLiteral("data"), true));
    DeptContext ctx{aaa, {}, 0, 0};
    masters::openDepartments(ctx);
    aaa.exec(QStringLiteral("INSERT INTO anbunwari (code, bumon1) VALUES ('42210', 1000)"));
    // Inserting straight into BUMON leaves anbunwari without a bumon2 column, which is the
    // mismatch the next opening detects.
    aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F4) VALUES (2, 'B', 1)"));  // not through add
    const masters::OpeningResult r = masters::openDepartments(ctx);
    EXPECT_TRUE(r.ratiosRebuilt);
    // The rebuild drops the existing ratio row for 42210 as well as adding the missing column, and
    // ratiosRebuilt reports this to the caller.
    EXPECT_EQ(aaa.rowCount(QStringLiteral("anbunwari")), 0);
    EXPECT_TRUE(aaa.hasField(QStringLiteral("anbunwari"), QStringLiteral("bumon2")));
}

TEST(TBumonM, FinishCopiesTheChosenTemplateOnce) {
    peltest::TempDir tmp;
    const QString templateDir = installTemplate2(tmp);
    Database aaa;
    openData(aaa, tmp.sub(QStringLiteral("data"), true));
    DeptContext ctx{aaa, {}, 0, 0};
    masters::openDepartments(ctx);
    aaa.exec(QStringLiteral("UPDATE BUMON SET Bumonmei = 'A幼稚園', F1 = 1, F4 = 1, F3 = 1 WHERE code = 1"));
    masters::addDepartment(ctx);  // left without name and level: dropped by 実行 on a new folder
    int asked = 0;
    // Passing true marks the folder as new. The callback counts how often the template
    // confirmation is asked and agrees each time.
    const DeptResult r = masters::finishDepartments(ctx, true, templateDir, [&] { ++asked; return true; });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(r.message, QStringLiteral("次に”勘定科目設定”の画面に入りますが、科目変更をしない場合はそのまま閉じてください。"));
    const QList<QVariantList> rows = bumon(aaa);
    // Only the total and department 1 remain; the unnamed department 2 was dropped.
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantList& row : rows) {
        EXPECT_EQ(row[5].toInt(), 1);
        EXPECT_TRUE(row[6].isNull());
    }
    Database tpl;
    tpl.open(templateDir);
    EXPECT_EQ(aaa.rows(QStringLiteral("SELECT code, 科目名 FROM kamoku ORDER BY code")),
              tpl.rows(QStringLiteral("SELECT code, 科目名 FROM kamoku ORDER BY code")));
    // On a folder that has its chart, 実行 asks nothing and copies nothing, yet marks again.
    aaa.exec(QStringLiteral("UPDATE BUMON SET F12 = NULL, F3 = 1"));
    // The chart is already there, so no confirmation is asked and kamoku keeps the same number of
    // rows. F12 and F3 are still set again on both rows.
    const DeptResult again = masters::finishDepartments(ctx, false, templateDir, [&] { ++asked; return true; });
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(aaa.rowCount(QStringLiteral("kamoku")), tpl.rowCount(QStringLiteral("kamoku")));
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE F12 = 1 AND F3 IS NULL")).toInt(), 2);
}

// Each case is a folder with two named departments and no chart, passed as not new. Every refusal
// must leave BUMON as it was and kamoku empty.
TEST(TBumonM, FinishRefusals) {
    struct Case {
        const char* name;
        const char* setup;
        bool answer;
        bool missingTemplate;
        QString message;
        bool cancelled;
    };
    const Case cases[] = {
        {"department without level", "UPDATE BUMON SET F4 = NULL WHERE code = 2", true, false,
         QStringLiteral("2 に部門区分がありません。"), false},
        {"template declined", "", false, false, QString(), true},
        {"template missing", "", true, true, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peltest::TempDir tmp;
        QString templateDir = installTemplate2(tmp);
        // Data9 has no template installed. The expected message is whatever templateMissingMessage
        // gives for that path.
        if (c.missingTemplate) templateDir = tmp.sub(QStringLiteral("prog/KM/Data9"));
        Database aaa;
        openData(aaa, tmp.sub(QStringLiteral("data"), true));
        DeptContext ctx{aaa, {}, 0, 0};
        masters::openDepartments(ctx);
        masters::addDepartment(ctx);
        // Names, F1, level and F3 are given to both departments so that only the case's setup can
        // cause a refusal.
        aaa.exec(QStringLiteral("UPDATE BUMON SET Bumonmei = 'X', F1 = 1, F4 = 1, F3 = 1 WHERE code > 0"));
        if (*c.setup) aaa.exec(QString::fromUtf8(c.setup));
        const QList<QVariantList> before = bumon(aaa);
        // With no chart yet, 実行 asks for confirmation even though false is passed. Declining gives
        // cancelled with an empty message.
        const DeptResult r = masters::finishDepartments(ctx, false, templateDir, [&] { return c.answer; });
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.cancelled, c.cancelled);
        EXPECT_EQ(r.message, c.missingTemplate ? chart::templateMissingMessage(templateDir) : c.message);
        EXPECT_EQ(aaa.rowCount(QStringLiteral("kamoku")), 0);
        EXPECT_EQ(bumon(aaa), before);
    }
}
