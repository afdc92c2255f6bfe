// The chart check over a sound chart (template 1 copied into a data folder) with one fault put in
// at a time: each broken invariant comes back as a finding that names the row.
#include "ChartFixture.h"

#include "masters/chart/ChartCheck.h"
#include "masters/chart/ChartTemplate.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel;

// Each case breaks one invariant of template 1 with a single SQL statement and expects the finding
// text "table key: message" among the findings.
TEST(ChartCheck, EachBrokenInvariantIsAFinding) {
    struct Case {
        const char* name;
        const char* sql;
        const char* finding;
    };
    const Case cases[] = {
        {"code with a leading zero",
         "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('01000', '雑', 0, 1, 0)",
         "kamoku 01000: 科目コードは先頭が0でない5桁の数字で入力してください。"},
        {"sub-accounts on a total", "UPDATE kamoku SET FlgD = 1 WHERE code = '41000'",
         "kamoku 41000: 補助科目のある科目（FlgD 1）は仕訳科目でなければなりません。"},
        {"FlgD without sub-accounts", "UPDATE kamoku SET FlgD = 1 WHERE code = '41010'",
         "kamoku 41010: FlgD 1 の科目に補助科目がありません。"},
        {"sub-account of an account without FlgD",
         "INSERT INTO hojokamoku (kamoku_CD, hojo_CD, 補助科目名) VALUES ('41010', '001', '本科')",
         "hojokamoku 41010/001: 補助科目のない科目（FlgD 1 でない科目）の補助科目です。"},
        {"sub-account code not three digits",
         "INSERT INTO hojokamoku (kamoku_CD, hojo_CD, 補助科目名) VALUES ('31020', '1A0', '組入')",
         "hojokamoku 31020/1A0: 補助科目コードは001から999の3桁の数字です。"},
        {"tax category out of range", "UPDATE kamoku SET FlgF = 16 WHERE code = '41010'",
         "kamoku 41010: FlgF（消費税区分）は0から15か空白です。"},
        {"small account without its middle total", "UPDATE kamoku SET FlgE = 1 WHERE code = '62100'",
         "kamoku 62100: 小科目（FlgE 1）の上に中科目計（FlgA 1）がありません。"},
        {"block total without members",
         "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('41950', '空の計', 4, 2, 1)",
         "kamoku 41950: 合計行（FlgA 4）の集計範囲に科目がありません。"},
        {"posting row after the carry-forward",
         "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('36000', '雑', 0, 1, 1)",
         "kamoku 35000: 繰越収支差額（FlgG 110）は貸借対照表の最後の仕訳科目です。"},
        {"balance-sheet code from 9000 on", "UPDATE kamoku SET code = '95000' WHERE code = '35000'",
         "kamoku 95000: 貸借対照表の科目コードは9000未満です。"},
        {"activity account without fund line", "DELETE FROM kamoku2 WHERE code = '41020'",
         "kamoku 41020: 資金収支科目と連結されていません。"},
        {"activity row with a balance-sheet FlgH", "UPDATE kamoku SET FlgH = 11 WHERE code = '41010'",
         "kamoku 41010: FlgH 11 は貸借対照表の科目と同じです。"},
        {"link number without lines", "UPDATE kamoku SET FlgH = 45 WHERE code = '61110'",
         "kamoku 61110: FlgH 45 の資金収支科目がありません。"},
        {"fund line without tie", "UPDATE kamoku2 SET FlgM = NULL WHERE code = '41020'",
         "kamoku2 30: 連結コードの活動区分資金収支科目がありません。"},
        {"tie to a total line", "UPDATE kamoku2 SET FlgM = 100 WHERE code = '41020'",
         "kamoku2 30: 連結コードが集計行（FlgA 4）を指しています。"},
        {"receipt line after the payments", "UPDATE kamoku2 SET SNo = 995 WHERE code = '41020'",
         "kamoku2 995: 収入の行は支出の行より前に置きます。"},
        {"receipt line without 収入区分", "UPDATE kamoku2 SET FlgF = NULL WHERE code = '41020'",
         "kamoku2 30: 収入区分（FlgF）がありません。"},
        {"two payment lines of one code",
         "INSERT INTO kamoku2 (SNo, 科目名, FlgA, FlgB, FlgC, FlgE, code, FlgM) "
         "VALUES (975, '土地支出', 0, 2, 0, 0, '11110', 270)",
         "kamoku2 975: 同じ科目コードの支出の行が複数あります。"},
        {"no closing funds line", "DELETE FROM kamoku2 WHERE code = '#0020'",
         "kamoku2 #0020: 支払資金の行がありません。"},
        {"no adjustment line 170", "UPDATE kamoku3 SET ID = 175 WHERE ID = 170",
         "kamoku3 170: 教育活動の調整勘定等（ID 170）がありません。"},
        {"adjustment line 170 is a total", "UPDATE kamoku3 SET FlgA = 4 WHERE ID = 170",
         "kamoku3 170: ID 170 は教育活動の調整勘定等の明細行です。"},
    };
    // Builds the sound chart once: both templates' CSV files, the installer step, an empty data
    // folder and a copy of the first template folder.
    peltest::TempDir tmp;
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    db::Database aaa;
    charttest::openEmptyDataFolder(aaa, tmp.sub(QStringLiteral("data"), true));
    chart::CopyTemplateChart(chart::templateFolders(program).first(), aaa);
    // The unbroken chart must give no findings, so any finding seen later comes from the case's
    // own SQL.
    ASSERT_TRUE(chart::checkChart(aaa).isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs inside its own transaction and is rolled back, so faults never pile up
        // and every case starts from the sound chart.
        db::Transaction tx(aaa);
        aaa.exec(QString::fromUtf8(c.sql));
        const QStringList findings =
            chart::findingsText(chart::checkChart(aaa)).split(QLatin1Char('\n'));
        EXPECT_TRUE(findings.contains(QString::fromUtf8(c.finding))) << findings.join(QLatin1Char('\n')).toStdString();
        // Without this rollback the next case would run on a chart that already carries this
        // fault.
        tx.rollback();
    }
    // After every rollback the chart is clean again, which shows the rollbacks restored each
    // table.
    EXPECT_TRUE(chart::checkChart(aaa).isEmpty());
}
