// The render tool: a template with a hand-written data file to PDF, and clear messages for a data
// file that does not fit the template.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "app/render/RenderData.h"
#include "common/Waits.h"
#include "common/TempDir.h"
#include "platform/report/Report.h"

using namespace pel::report;

namespace {

// Data file in the shape the tool reads: a source given as an array of objects keyed by field
// name, or as fields plus positional rows; texts keyed by template object name; and a visible map
// that hides SysMemo2.
const QByteArray kData = R"({
  "sources": {
    "frxDBDatasetHead": [ { "法人名": "学校法人テスト学園", "施設名": "本部", "職印１": "理事長" } ],
    "frxDBDataset1": { "fields": ["code", "kamoku"], "rows": [ ["01110", "現金"], ["01120", "普通預金"] ] } },
  "texts": { "memoTitle": "総勘定元帳", "memoEnd": "令和7年3月31日" },
  "visible": { "SysMemo2": false } })";

}  // namespace

TEST(RenderTool, WritesThePdfOfATemplateWithItsData) {
    peltest::TempDir dir;
    const QString data = dir.path() + "/data.json";
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kData);
    // Closed so the written JSON is on disk before the separate tool process reads it.
    f.close();

    // The data as the template prints it.
    Report r;
    ASSERT_TRUE(r.loadNamed("standard"));
    pel::app::RenderData keep;
    QString err;
    // Applies the same JSON in-process first, so a mismatch shows up as err here rather than only
    // as a nonzero exit code below.
    ASSERT_TRUE(pel::app::applyRenderData(r, kData, keep, &err)) << err.toStdString();
    Document doc;
    ASSERT_TRUE(r.prepare(doc, false, &err)) << err.toStdString();
    const QString text = doc.pageText(0);
    // "1 / 1" checks that the two detail rows fit on a single page.
    for (const char* s : {"総勘定元帳", "学校法人テスト学園", "本部", "理事長", "令和7年3月31日", "1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    // The program itself, as a user runs it.
    const QString pdf = dir.path() + "/out.pdf";
    QProcess tool;
    // Arguments are the template name, the data file path and the output PDF path, in that order.
    tool.start(QStringLiteral(PEL_RENDER_TOOL), {QStringLiteral("standard"), data, pdf});
    ASSERT_TRUE(tool.waitForFinished(peltest::kWaitMs));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Checks only the five-byte "%PDF-" signature that every PDF file begins with.
    EXPECT_TRUE(out.read(5) == "%PDF-");
}

TEST(RenderTool, DataThatDoesNotFitTheTemplateIsReported) {
    struct Case {
        const char* name;
        QByteArray json;
        QString error;
    };
    const Case cases[] = {
        {"unknown object", R"({"texts":{"memoTitel":"x"}})",
         QStringLiteral("帳票「standard」にオブジェクト「memoTitel」がありません。")},
        {"short row", R"({"sources":{"frxDBDataset1":{"fields":["code","kamoku"],"rows":[["01110"]]}}})",
         QStringLiteral("データ「frxDBDataset1」の行の項目数が 2 ではありません。")},
        {"not JSON", "{texts", QStringLiteral("データファイルが読めません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        ASSERT_TRUE(r.loadNamed("standard"));
        pel::app::RenderData keep;
        QString err;
        EXPECT_FALSE(pel::app::applyRenderData(r, c.json, keep, &err));
        // Compared by prefix because a message may carry more after the fixed part, such as a
        // parser's detail for the unreadable JSON case.
        EXPECT_TRUE(err.startsWith(c.error)) << err.toStdString();
    }
}
