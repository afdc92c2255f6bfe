// Installing the chart templates from their CSV files and copying a template into a new data
// folder: what is built, what is refused with which message, and that a refusal writes nothing.
#include "ChartFixture.h"

#include "masters/chart/ChartCheck.h"
#include "masters/chart/ChartTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace pel;
using charttest::editCsv;

namespace {

// A refused installation or copy is proved to have written nothing by the absence of tables.db in
// the folder.
bool hasDatabase(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("/tables.db"));
}

// Returns the DbError's message, or an empty string when installation threw nothing.
QString installError(const QString& folder) {
    try {
        chart::InstallChartTemplate(folder);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

// Returns the DbError's message, or an empty string when the copy threw nothing.
QString copyError(const QString& templateDir, db::Database& aaa) {
    try {
        chart::CopyTemplateChart(templateDir, aaa);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

// Each template folder must come out with a chart that checkChart finds no fault in. The
// sub-account table is stored under the name "Hojokamoku", and every table holds one row fewer
// than its CSV file has lines.
TEST(ChartTemplate, InstallBuildsBothTemplatesAndKeepsACustomisedOne) {
    peltest::TempDir tmp;
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    for (const QString& folder : chart::templateFolders(program)) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(hasDatabase(folder));
        db::Database db;
        db.open(folder);
        EXPECT_TRUE(chart::checkChart(db).isEmpty()) << chart::findingsText(chart::checkChart(db)).toStdString();
        EXPECT_EQ(db.storedTableName(QStringLiteral("hojokamoku")), QStringLiteral("Hojokamoku"));
        for (const char* t : {"kamoku", "kamoku2", "kamoku3", "Hojokamoku"}) {
            const QString table = QString::fromLatin1(t);
            const QString csv = folder + QLatin1Char('/') + table + QStringLiteral(".csv");
            int lines = 0;
            // The lambda leaves the list as it is and only counts it.
            editCsv(csv, [&](QStringList& l) { lines = static_cast<int>(l.size()) - 1; });
            EXPECT_EQ(db.rowCount(table), lines) << t;
        }
    }
    // A template customised through 科目編集 survives the next installation.
    const QString data1 = chart::templateFolders(program).first();
    {
        db::Database db;
        db.open(data1);
        db.exec(QStringLiteral("UPDATE kamoku SET 科目名 = ? WHERE code = '41010'"),
                {QStringLiteral("授業料（本科）")});
    }
    // A second installation into a folder that already holds its database returns false. After the
    // later InstallChartTemplates, the renamed 41010 is still there.
    EXPECT_FALSE(chart::InstallChartTemplate(data1));
    chart::InstallChartTemplates(program);
    db::Database db;
    db.open(data1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 科目名 FROM kamoku WHERE code = '41010'")).toString(),
              QStringLiteral("授業料（本科）"));
}

// Each case gets a fresh program folder, so an edit or removal from one case cannot reach the
// next.
TEST(ChartTemplate, RefusedTemplateWritesNothing) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(QStringList&)> edit;  // empty: the file is removed
        const char* finding;                     // empty: the missing-template message
    };
    const Case cases[] = {
        {"duplicate code", "kamoku.csv",
         [](QStringList& l) { l.append(l.filter(QStringLiteral("41010,")).first()); },
         "kamoku 41010: キーが重複しています。"},
        {"without kamoku2", "kamoku2.csv", {}, ""},
        {"sub-accounts on a total", "kamoku.csv",
         [](QStringList& l) {
             // Finds the line of total 41000 and replaces it with a row carrying other flags. The
             // expected finding says a FlgD 1 account must be a posting account.
             const int i = static_cast<int>(l.indexOf(l.filter(QStringLiteral("41000,")).first()));
             l[i] = QStringLiteral("41000,学生生徒等納付金,1,2,1,1,0,,,");
         },
         "kamoku 41000: 補助科目のある科目（FlgD 1）は仕訳科目でなければなりません。"},
        {"receipt line after the payments", "kamoku2.csv",
         [](QStringList& l) { l.append(QStringLiteral("990,雑収入,0,2,1,0,0,1,,,41500,90")); },
         "kamoku2 990: 収入の行は支出の行より前に置きます。"},
        {"name longer than 40 bytes", "kamoku.csv",
         [](QStringList& l) {
             // The replacement name is 21 characters of 2 bytes each: 42 bytes, over the 40-byte
             // limit.
             const int i = static_cast<int>(l.indexOf(l.filter(QStringLiteral("41020,")).first()));
             l[i] = QStringLiteral("41020,入学金入学金入学金入学金入学金入学金入学金,0,2,1,0,1,0,,");
         },
         "kamoku 41020: 科目名 が40バイトを超えています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peltest::TempDir tmp;
        const QString program = charttest::programWithCsv(tmp);
        const QString folder = chart::templateFolders(program).first();
        const QString file = folder + QLatin1Char('/') + QString::fromLatin1(c.file);
        if (c.edit) editCsv(file, c.edit);
        else QFile::remove(file);
        const QString message = installError(folder);
        // An empty finding stands for the removed-file case, which must give exactly the
        // missing-template message for this folder.
        if (*c.finding == '\0') {
            EXPECT_EQ(message, chart::templateMissingMessage(folder));
        } else {
            // A refusal message starts with a heading line naming the folder. Each finding then
            // stands on a line of its own, so the expected finding is matched against whole lines.
            EXPECT_TRUE(message.startsWith(QStringLiteral("雛形科目に誤りがあります。（%1）\n").arg(folder)))
                << message.toStdString();
            EXPECT_TRUE(message.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.finding)))
                << message.toStdString();
        }
        // Whatever the reason for refusal, no database may be left in the template folder.
        EXPECT_FALSE(hasDatabase(folder));
    }
}

// Each template is copied into its own empty data folder. Every table is compared row for row with
// the template, ordered by its key, over the listed columns.
TEST(ChartTemplate, CopyTakesEveryTemplateRowIntoANewDataFolder) {
    peltest::TempDir tmp;
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    // The eight flag columns shared by the kamoku and kamoku2 column lists.
    const QString flags = QStringLiteral("FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH");
    const struct {
        const char* target;
        const char* source;
        QString columns;
        const char* order;
    } tables[] = {
        {"kamoku", "kamoku", QStringLiteral("code, 科目名, ") + flags, "code"},
        {"kamoku2", "kamoku2", QStringLiteral("SNo, 科目名, ") + flags + QStringLiteral(", code, FlgM, FlgN, FlgP"), "SNo"},
        {"hojokamoku", "Hojokamoku", QStringLiteral("kamoku_CD, hojo_CD, 補助科目名"), "kamoku_CD, hojo_CD"},
        {"kamoku3", "kamoku3", QStringLiteral("*"), "ID"},
    };
    int n = 0;
    for (const QString& templateDir : chart::templateFolders(program)) {
        SCOPED_TRACE(templateDir.toStdString());
        db::Database aaa;
        // `++n` numbers the data folders data1, data2, … so the two templates never share a
        // target.
        charttest::openEmptyDataFolder(aaa, tmp.sub(QStringLiteral("data%1").arg(++n), true));
        // The template path is given here with a trailing slash and in the later tests without
        // one; the copy accepts both.
        chart::CopyTemplateChart(templateDir + QLatin1Char('/'), aaa);
        db::Database tpl;
        tpl.open(templateDir);
        for (const auto& t : tables) {
            const auto select = [&](const char* table) {
                return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(t.columns, QString::fromLatin1(table), QString::fromLatin1(t.order));
            };
            // The sub-account rows are read from "Hojokamoku" in the template and "hojokamoku" in
            // the data folder.
            const QList<QVariantList> expected = tpl.rows(select(t.source));
            // A non-empty template table keeps an empty-to-empty copy from passing.
            EXPECT_FALSE(expected.isEmpty()) << t.source;
            EXPECT_EQ(aaa.rows(select(t.target)), expected) << t.target;
        }
        EXPECT_TRUE(chart::checkChart(aaa).isEmpty());
    }
}

// A template folder without a database, or missing one of its tables, is refused with the same
// missing-template message.
TEST(ChartTemplate, CopyRefusesAMissingTemplateAndWritesNothing) {
    struct Case {
        const char* name;
        const char* dropTable;  // null: no template folder at all
    };
    const Case cases[] = {
        {"no template folder", nullptr},
        {"no kamoku3", "kamoku3"},
        {"no sub-accounts", "Hojokamoku"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peltest::TempDir tmp;
        // Without a drop table nothing is installed, so no database is ever opened on this path.
        QString templateDir = tmp.sub(QStringLiteral("prog/KM/Data1"));
        if (c.dropTable) {
            const QString program = charttest::programWithCsv(tmp);
            chart::InstallChartTemplates(program);
            db::Database tpl;
            tpl.open(templateDir);
            // Only one table goes. The kamoku and kamoku2 tables stay in the template, so the copy
            // must check for every table it needs.
            tpl.dropTable(QString::fromLatin1(c.dropTable));
        }
        db::Database aaa;
        charttest::openEmptyDataFolder(aaa, tmp.sub(QStringLiteral("data"), true));
        EXPECT_EQ(copyError(templateDir, aaa), chart::templateMissingMessage(templateDir));
        // All four chart tables are still empty after the refusal, so nothing was copied before
        // the check.
        for (const char* t : {"kamoku", "kamoku2", "kamoku3", "hojokamoku"})
            EXPECT_EQ(aaa.rowCount(QString::fromLatin1(t)), 0) << t;
    }
}

// A template lacking the tie columns FlgM, FlgN and FlgP is still copied.
TEST(ChartTemplate, CopyGivesAnOlderTemplateItsTieColumns) {
    peltest::TempDir tmp;
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    const QString templateDir = chart::templateFolders(program).first();
    {
        db::Database tpl;
        tpl.open(templateDir);
        for (const char* t : {"kamoku", "kamoku2"})
            for (const char* c : {"FlgM", "FlgN", "FlgP"})
                tpl.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QString::fromLatin1(t), QString::fromLatin1(c)));
    }
    db::Database aaa;
    charttest::openEmptyDataFolder(aaa, tmp.sub(QStringLiteral("data"), true));
    chart::CopyTemplateChart(templateDir, aaa);
    EXPECT_GT(aaa.rowCount(QStringLiteral("kamoku2")), 0);
    // The copied lines get FlgM NULL, since the template had no value to give them.
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku2 WHERE FlgM IS NOT NULL")).toInt(), 0);
    db::Database tpl;
    tpl.open(templateDir);
    // After the copy, the template itself has all three tie columns in both tables.
    for (const char* t : {"kamoku", "kamoku2"})
        for (const char* c : {"FlgM", "FlgN", "FlgP"})
            EXPECT_TRUE(tpl.hasField(QString::fromLatin1(t), QString::fromLatin1(c))) << t << c;
}

TEST(ChartTemplate, DownloadReplacesATemplateOnlyWhenWholeCheckedAndSound) {
    peltest::TempDir tmp;
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    // The server's templates: Data2 renamed one account and is sound; Data1 is broken.
    const QString server = charttest::programWithCsv(tmp, QStringLiteral("server"));
    chart::InstallChartTemplates(server);
    {
        db::Database d2;
        d2.open(server + QStringLiteral("/KM/Data2"));
        d2.exec(QStringLiteral("UPDATE kamoku SET 科目名 = '授業料（新）' WHERE code = '41010'"));
        db::Database d1;
        d1.open(server + QStringLiteral("/KM/Data1"));
        // FlgD 1 on total 41000 is the fault the refused-template test expects to be reported, so
        // Data1 must not be taken.
        d1.exec(QStringLiteral("UPDATE kamoku SET FlgD = 1 WHERE code = '41000'"));
    }
    // The digest is written after the edits above, so it matches the files as they now stand.
    auto publishDigest = [&](const char* name, const QString& digest) {
        QFile f(server + QStringLiteral("/KM/%1/tables.db.sha256").arg(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line: the hex digest, two spaces, then the file name.
        f.write(digest.toLatin1() + "  tables.db\n");
    };
    publishDigest("Data2", shell::Sha256OfFile(server + QStringLiteral("/KM/Data2/tables.db")));
    publishDigest("Data1", shell::Sha256OfFile(server + QStringLiteral("/KM/Data1/tables.db")));
    const QString url = QStringLiteral("file://") + server + QLatin1Char('/');

    // With an empty URL no template is downloaded.
    EXPECT_EQ(chart::DownloadTemplateCharts(program, QString()), 0);
    // Of the two server templates only Data2 is taken: its digest matches and its chart is sound.
    EXPECT_EQ(chart::DownloadTemplateCharts(program, url), 1);
    auto name = [&](const char* folder) {
        db::Database db;
        db.open(program + QStringLiteral("/KM/") + QString::fromLatin1(folder));
        return db.scalar(QStringLiteral("SELECT 科目名 FROM kamoku WHERE code = '41010'")).toString();
    };
    EXPECT_EQ(name("Data2"), QStringLiteral("授業料（新）"));
    {
        db::Database d1;
        d1.open(program + QStringLiteral("/KM/Data1"));
        // Data1's 41000 still has FlgD 0 or NULL, so the broken download did not replace it.
        EXPECT_EQ(d1.scalar(QStringLiteral("SELECT COALESCE(FlgD, 0) FROM kamoku WHERE code = '41000'")).toInt(), 0);
    }
    // A digest that does not match leaves the installed template alone.
    {
        db::Database d2;
        d2.open(server + QStringLiteral("/KM/Data2"));
        // Data2 changes after its digest was published, so the published digest no longer matches
        // the file.
        d2.exec(QStringLiteral("UPDATE kamoku SET 科目名 = '授業料（別）' WHERE code = '41010'"));
    }
    // The mismatch is refused, and Data2 keeps the name from the earlier download.
    EXPECT_EQ(chart::DownloadTemplateCharts(program, url), 0);
    EXPECT_EQ(name("Data2"), QStringLiteral("授業料（新）"));
}
