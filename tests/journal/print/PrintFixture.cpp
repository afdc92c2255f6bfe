/*
 * Builds the school year that the voucher print tests run against, and checks exported documents
 * against expected text files. SetUp creates a scoped data module in the temp folder and makes the
 * head, data and work tables. It loads and adjusts the chart, copies it into the work database,
 * writes the work head and records the vouchers. It then installs a scripted prompt and a preview
 * runner that collects documents instead of showing them. TearDown removes that runner and
 * restores the earlier prompt backend. golden exports a document to PDF and xlsx and looks for
 * each expected line in the PDF text, the shared strings or the sheet XML.
 */
#include "PrintFixture.h"

#include "core/print/ui/ShowWithHead.h"
#include "core/schema/MakeTable.h"
#include "journal/RecordingExceptions.h"
#include "platform/report/ReportFixtures.h"

#include <QFile>
#include <QLocale>

namespace printtest {

QString plain(QString s)
{
    return reporttest::plain(s);
}

namespace {

QString pdfText(const QString& pdf)
{
    // Pages are joined with a form feed, the same separator text() puts after each page.
    return reporttest::pdfPages(pdf).join(QLatin1Char('\f'));
}

// The expected texts of one layout's print: one needle a line, blank lines and "#" lines skipped;
// "n:" marks an amount, "p:" a text printed only, "x:" a text of the sheet only.
QStringList expected(const QString& name)
{
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/print/") + name + QStringLiteral(".txt"));
    // An unreadable file yields the single needle "<missing name>", which golden then looks for
    // like any other needle rather than passing with nothing to check.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing %1>").arg(name)};
    QStringList out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && !l.startsWith(QLatin1Char('#'))) out << l;
    return out;
}

}  // namespace

void PrintYear::golden(const pel::report::Document& doc, const QString& name)
{
    // Both exports are named after the layout in the test's temp folder, so a second call with the
    // same name overwrites them.
    const QString pdf = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    const QString xlsx = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".xlsx");
    ASSERT_TRUE(doc.exportPdf(pdf));
    ASSERT_TRUE(doc.exportXlsx(xlsx));
    const QString inPdf = plain(pdfText(pdf));
    // Cell texts live in the shared strings part; the sheet part is kept unflattened because
    // amounts are matched there as raw "<v>" tags.
    const QString strings = plain(reporttest::unzipPart(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    const QString sheet = reporttest::unzipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const QString& needle : expected(name)) {
        if (needle.startsWith(QStringLiteral("n:"))) {
            // An amount: printed with separators, a number cell in the sheet.
            const qint64 v = needle.mid(2).toLongLong();
            // For example, "n:45000" must appear as "45,000" in the PDF (English grouping) and as
            // "<v>45000</v>" in the sheet.
            EXPECT_TRUE(inPdf.contains(QLocale(QLocale::English).toString(v))) << needle.toStdString();
            EXPECT_TRUE(sheet.contains(QStringLiteral("<v>%1</v>").arg(v))) << needle.toStdString();
            continue;
        }
        // "p:" printed only (page footers stay out of the sheet), "x:" in the sheet only (a
        // title of half-width blanks between wide letters comes back from the PDF without them).
        const bool inSheet = !needle.startsWith(QStringLiteral("p:"));
        const bool printed = !needle.startsWith(QStringLiteral("x:"));
        // The two-letter prefix is stripped only for "p:" and "x:"; for example, "p:1 / 4" is
        // looked for as "1 / 4" in the PDF alone, while an unprefixed needle is compared whole in
        // both places.
        const QString text = plain(!inSheet || !printed ? needle.mid(2) : needle);
        if (printed) {
            EXPECT_TRUE(inPdf.contains(text)) << needle.toStdString() << "\n" << inPdf.toStdString();
        }
        if (inSheet) {
            // Shared strings are XML, so the text is escaped first, for example "&" as "&amp;".
            EXPECT_TRUE(strings.contains(text.toHtmlEscaped())) << needle.toStdString();
        }
    }
}

void PrintYear::SetUp()
{
    dm_ = std::make_unique<pel::core::ScopedDM>(tmp.path());
    // The folder name and the cleared work path are set before DataPath() so that it resolves with
    // them.
    st().DataPathName = QStringLiteral("2024");
    st().WorkPath.clear();
    dm().DataPath();
    pel::schema::TMakeTable::MkheadM(hm());
    pel::schema::TMakeTable::MakeTableA(aaa());
    pel::schema::TMakeTable::MakeTableW(www());
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/chart.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The chart must exist before the flag updates and inserts below adjust it, and before it is
    // copied to the work database.
    aaa().exec(QString::fromUtf8(f.readAll()));
    // Cash and the bank accounts are fund accounts; 52310 is a small account under 52300, and the
    // headings of the expense side carry the levels the 伺い書 walks.
    aaa().exec(QStringLiteral("UPDATE kamoku SET FlgG = CASE WHEN code IN ('11100','11200','11300') THEN 1 ELSE 0 END"));
    aaa().exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgG) VALUES "
                              "('52000', '管理経費支出', 2, 2, 0, 0, 0), ('52301', '出張旅費', 0, 2, 0, 1, 0)"));
    aaa().exec(QStringLiteral("UPDATE kamoku SET FlgA = 3, \"科目名\" = '支出の部／経費' WHERE code = '50000'"));
    // Codes are compared as text, so every code from "40000" upward gets FlgB 2.
    aaa().exec(QStringLiteral("UPDATE kamoku SET FlgB = 2 WHERE code >= '40000'"));
    aaa().exec(QStringLiteral("UPDATE kamoku SET FlgA = 1 WHERE code = '52300'"));
    pel::journal::seedRecordingExceptions(aaa());
    {
        // The copy is taken after all adjustments and the recording exceptions, so the work chart
        // matches the data folder's.
        auto q = aaa().query(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgE, FlgG FROM kamoku"));
        while (q.next())
            www().exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgE, FlgG) "
                                      "VALUES (?,?,?,?,?,?,?,?)"),
                       {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7)});
        auto h = aaa().query(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku"));
        while (h.next())
            www().exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\") VALUES (?,?,?)"),
                       {h.value(0), h.value(1), h.value(2)});
    }
    www().exec(QStringLiteral("INSERT INTO head (\"法人名\", \"施設名\", \"会計期首\", \"自期日\", \"至期日\", "
                              "\"職印１\", \"職印２\", \"職印３\", image1, image2) "
                              "VALUES ('学校法人　テスト 学園', '高 等 学 校', '2024-04-01', '2024-04-01', '2025-03-31', "
                              "'理事長', '事務長', '担当', ?, ?)"),
               {reporttest::sealPng(), reporttest::sealPng()});
    // The opening date matches the head's period start of 2024-04-01.
    st().KisyuDate = QDate(2024, 4, 1);
    st().WarekiFlg = 0;
    st().HeadPM1 = 0;

    line(1, 1, "2024-05-10", "11100", "41100", 50000, 2, "授業料", "４月分");
    // Voucher 2 has nine lines of 1,000 to 9,000, which total 45,000.
    for (int i = 1; i <= 9; ++i) line(2, i, "2024-05-12", "52301", "11100", 1000 * i, 2, "出張", "");
    line(3, 1, "2024-05-15", "51100", "21100", 300000, 3, "給与", "５月分");
    // Voucher 4 sets FlgU on both its lines and voucher 5 sets FlgV; all other vouchers leave both
    // empty.
    line(4, 1, "2024-05-16", "11100", "41200", 20000, 2, "入学金", "", 1, 0);
    line(4, 2, "2024-05-16", "52100", "52200", 500, 2, "振替", "", 1, 0);
    line(5, 1, "2024-05-16", "52200", "11200", 7000, 2, "電気代", "", 0, 1);
    line(990001, 1, "2024-05-20", "52100", "11100", 8000, 0, "コピー用紙", "");

    prompt = std::make_shared<pel::ui::ScriptedPrompt>();
    oldPrompt = pel::ui::Prompt::install(prompt);
    // The runner keeps a copy of each document and its key instead of showing it; it captures
    // this, so TearDown must clear it before the fixture goes away.
    pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
        previews.push_back(doc);
        previewKeys << key;
    });
}

void PrintYear::TearDown()
{
    pel::core::print::setPreviewRunner(nullptr);
    pel::ui::Prompt::install(oldPrompt);
}

void PrintYear::line(int sno, int sub, const char* date, const char* l, const char* r, qint64 amount, int dept,
                     const char* t1, const char* t2, int flgU, int flgV)
{
    // Debit and credit amounts get the same value. FlgU and FlgV stay NULL unless nonzero. LflgS
    // is 2 only for debit codes starting with '5': "52301" gets 2, while "11100" gets NULL.
    aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, "
                              "tekiyou2, FlgT, FlgU, FlgV, LflgS) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {sno, sub, QString::fromLatin1(date), QString::fromLatin1(l), QString::fromLatin1(r), double(amount),
                double(amount), QString::fromUtf8(t1), QString::fromUtf8(t2), dept, flgU ? QVariant(1) : QVariant(),
                flgV ? QVariant(1) : QVariant(), QString::fromLatin1(l).startsWith('5') ? QVariant(2) : QVariant()});
}

void PrintYear::workJournalOf(int dept)
{
    // The current and input department are set before WdenpyoMake so the work journal is built for
    // that department.
    st().CurBumonNo = dept;
    st().CurBumonCode = QString::number(dept);
    st().InputBumon = dept;
    dm().WdenpyoMake();
}

QString PrintYear::text(const pel::report::Document& doc)
{
    QString all;
    // Every page is followed by a form feed, so a document without pages gives an empty string.
    for (int i = 0; i < doc.pageCount(); ++i) all += doc.pageText(i) + QStringLiteral("\f");
    return all;
}

}  // namespace printtest
