// 決算書印刷 on the statements' fixture year, for an input department (高校) and a total (学校 =
// 高校 + 中学): the balance sheet by both depreciation methods, the activity statement, the funds
// statement and the personnel statement exported to PDF read back as the lines derived by hand in
// tests/fixtures/statements_year/expected/, and exported to a spreadsheet with the amounts as
// numbers.
#include "StatementsGoldenYear.h"

#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/kessan/StatementData.h"
#include "statements/kessan/StatementNotes.h"
#include "statements/ui/TkessansyoPForm.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace stmttest;
using namespace pel::statements;

namespace {

class StatementsYearPrint : public StatementsGoldenYear {
protected:
    void SetUp() override
    {
        StatementsGoldenYear::SetUp();
        pel::schema::MkheadM((*dm)->HM());  // the options' rows
        prompt = std::make_shared<pel::ui::ScriptedPrompt>();
        old = pel::ui::Prompt::install(prompt);
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
            previews << key;
            const QString base = tmp.path() + QStringLiteral("/print%1").arg(previews.size());
            QString err;
            ASSERT_TRUE(doc.exportPdf(base + QStringLiteral(".pdf"), &err)) << err.toStdString();
            lines = pdfLines(base + QStringLiteral(".pdf"));
            ASSERT_TRUE(doc.exportXlsx(base + QStringLiteral(".xlsx"), &err)) << err.toStdString();
            sheet = xlsxMember(base + QStringLiteral(".xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
        });
        for (const char* n : {"cyuki2.txt", "cyuki3_2.txt"})
            QFile::copy(statementsYearFile(QStringLiteral("notes/") + QString::fromLatin1(n)),
                        st().DataPathName + QString::fromLatin1(n));
    }
    void TearDown() override
    {
        pel::core::print::setPreviewRunner(nullptr);
        pel::ui::Prompt::install(old);
        StatementsGoldenYear::TearDown();
    }
    // The expected lines of a print.
    static QStringList expected(const QString& name)
    {
        const QString path = statementsYearFile(QStringLiteral("expected/") + name + QStringLiteral(".txt"));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no " << path.toStdString();
            return {};
        }
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) out << line.trimmed();
        return out;
    }

    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> old;
    QStringList previews, lines;
    QString sheet;
};

// The amounts of printed lines as the numbers a spreadsheet holds: "△1,234" is -1234; the
// reserve used in parentheses is left out, as it is a text of its own.
QList<qint64> amountsOf(const QStringList& lines)
{
    static const QRegularExpression amount(QStringLiteral("^△?[0-9]{1,3}(,[0-9]{3})*$"));
    QList<qint64> out;
    for (const QString& line : lines)
        for (QString word : line.split(QLatin1Char(' ')))
            if (amount.match(word).hasMatch()) {
                const bool minus = word.startsWith(QStringLiteral("△"));
                const qint64 v = word.remove(QStringLiteral("△")).remove(QLatin1Char(',')).toLongLong();
                out << (minus ? -v : v);
            }
    return out;
}

struct PrintCase {
    const char* name;
    int statement;
    int depreciation;  // 減価償却の表示: 0 直接法, 1 間接法
};

const PrintCase kPrints[] = {
    {"bs_indirect", BalanceSheet, 1},
    {"bs_direct", BalanceSheet, 0},
    {"activity", ActivityStatement, 1},
    {"funds", FundsStatement, 1},
    {"personnel", PersonnelStatement, 1},
};

}  // namespace

TEST_F(StatementsYearPrint, PrintsReadBackAsDerivedByHand)
{
    for (int department : {2, 1}) {
        runYear(department);
        // Straight from the period run: the print lays out the work tables it reads itself.
        TkessansyoPForm form;
        form.show();
        for (const PrintCase& c : kPrints) {
            const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(c.name)).arg(department);
            SCOPED_TRACE(name.toStdString());
            form.setStatement(c.statement);
            form.options()->setIndex(QStringLiteral("RadioGroup6"), c.depreciation);
            previews.clear();
            ASSERT_TRUE(form.printA()) << prompt->lastText().toStdString();
            ASSERT_EQ(previews.size(), 1);
            const QStringList want = expected(name);
            EXPECT_EQ(lines, want) << lines.join(QLatin1Char('\n')).toStdString();
            for (qint64 v : amountsOf(want)) EXPECT_TRUE(sheetHoldsNumber(sheet, v)) << v;
        }
    }
}
