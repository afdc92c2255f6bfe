/*
 * Drives the report preview window through its named child widgets and checks paging, zoom,
 * export, find and the message for an empty document. Before building a window, the first test
 * installs a file opener and a settings store through Preview's static setters, and it clears both
 * at the end. Exports go through ScopedScript, which answers the file choosers in order and
 * records each message shown. Settings are stored under the template key passed to the
 * constructor, so a second window built with the same key reads back the zoom of the first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "platform/report/ReportFixtures.h"
#include "common/TempDir.h"
#include "platform/report/ui/Preview.h"
#include "platform/ui/ScriptedPrompt.h"

using namespace pel::report;

namespace {

// Finds a push button by object name and clicks it. The ASSERT only returns from this helper, so a
// missing button fails the test but the caller goes on.
void click(QWidget& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

TEST(ReportPreview, NavigatesZoomsAndExportsThenOpensTheFile) {
    reporttest::Ledger l;
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    QStringList opened;
    // Records each path the preview asks to open instead of launching anything. Returning true
    // reports the open as done.
    Preview::setOpener([&](const QString& p) {
        opened << p;
        return true;
    });
    std::map<QString, PreviewSettings> saved;
    // The store is a pair of load and save callbacks over a map keyed by template. Load gives
    // nullopt for a key never saved, as for "labels" below, whose window starts at zoom 0.
    Preview::setSettingsStore({[&](const QString& k) -> std::optional<PreviewSettings> {
                                   auto it = saved.find(k);
                                   if (it == saved.end()) return std::nullopt;
                                   return it->second;
                               },
                               [&](const QString& k, const PreviewSettings& s) { saved[k] = s; }});
    peltest::TempDir tmp;
    {
        Preview pv(doc, "ledger");
        pv.show();
        EXPECT_EQ(pv.currentPage(), 0);
        auto* canvas = pv.findChild<QLabel*>("canvas");
        ASSERT_NE(canvas, nullptr);
        EXPECT_FALSE(canvas->pixmap().isNull());
        // The ledger fixture prepares three pages, held as indexes 0 to 2, so "last" is index 2.
        click(pv, "nextButton");
        EXPECT_EQ(pv.currentPage(), 1);
        click(pv, "lastButton");
        EXPECT_EQ(pv.currentPage(), 2);
        click(pv, "nextButton");
        EXPECT_EQ(pv.currentPage(), 2) << "stays on the last page";
        // Page Up on the window steps back one page.
        QTest::keyClick(&pv, Qt::Key_PageUp);
        EXPECT_EQ(pv.currentPage(), 1);
        // The spin box counts from 1, so value 1 selects page index 0.
        pv.findChild<QSpinBox*>("pageSpin")->setValue(1);
        EXPECT_EQ(pv.currentPage(), 0);

        auto* zoom = pv.findChild<QComboBox*>("zoomBox");
        ASSERT_NE(zoom, nullptr);
        // The pixmap is rendered at the zoom percent. The 4-pixel tolerance allows for rounding
        // when the width at 200 is compared with twice the width at 100.
        pv.setZoom(100);
        const int w100 = canvas->pixmap().width();
        pv.setZoom(200);
        EXPECT_NEAR(canvas->pixmap().width(), 2 * w100, 4);
        EXPECT_EQ(zoom->currentData().toInt(), 200);

        pel::ui::ScopedScript script;
        const QString pdf = tmp.sub("元帳.pdf"), xlsx = tmp.sub("元帳.xlsx");
        // The three choosers take the answers in order: the PDF path, the xlsx path, then a path
        // inside a folder that does not exist, so the third export fails.
        script->answer(pdf).answer(xlsx).answer(tmp.sub("no-such-folder/x.xlsx"));
        click(pv, "pdfButton");
        click(pv, "xlsxButton");
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(QFile::exists(xlsx));
        EXPECT_EQ(opened, (QStringList{pdf, xlsx}));
        // A failed export says so and opens nothing.
        click(pv, "xlsxButton");
        EXPECT_EQ(opened.size(), 2);
        ASSERT_EQ(script->shown.size(), 1);
        EXPECT_TRUE(script->lastText().contains("保存できませんでした"));
        // Each export click opened one chooser, three in all, while only the failed export showed
        // a message.
        EXPECT_EQ(script->choosers.size(), 3);
        click(pv, "closeButton");
    }
    // By the end of the block the window has written its settings once, under its template key.
    ASSERT_EQ(saved.count("ledger"), 1u);
    EXPECT_EQ(saved["ledger"].zoom, 200);
    {
        Preview again(doc, "ledger");
        EXPECT_EQ(again.zoom(), 200) << "the window settings are kept per template";
        Preview other(doc, "labels");
        EXPECT_EQ(other.zoom(), 0);
    }
    // Clearing both static hooks keeps later tests from calling lambdas that capture this test's
    // locals, which are gone once it returns.
    Preview::setSettingsStore({});
    Preview::setOpener({});
}

TEST(ReportPreview, FindsTextOnTheFollowingPages) {
    reporttest::Ledger l;
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    Preview pv(doc, "ledger-find");
    auto* edit = pv.findChild<QLineEdit*>("findEdit");
    ASSERT_NE(edit, nullptr);
    // Typing the text and pressing Return searches from page 0. The 22220 rows are only in the
    // second group, which prints on the last page.
    QTest::keyClicks(edit, "22220");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pv.currentPage(), 2);
    // From the last page the search goes round to the first.
    EXPECT_TRUE(pv.find("11110"));
    EXPECT_EQ(pv.currentPage(), 0);
    // The next find starts after the current page, so the next page holding 11110 is page 1.
    EXPECT_TRUE(pv.find("11110"));
    EXPECT_EQ(pv.currentPage(), 1);
    pel::ui::ScopedScript script;
    // A miss shows a message through the script and leaves the current page unchanged.
    EXPECT_FALSE(pv.find("存在しない科目"));
    EXPECT_EQ(script->lastText(), "「存在しない科目」は見つかりません。");
    EXPECT_EQ(pv.currentPage(), 1);
}

TEST(ReportPreview, EmptyDocumentShowsAMessage) {
    Document doc;
    Preview pv(doc, "empty");
    auto* canvas = pv.findChild<QLabel*>("canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->text(), "印刷するページがありません。");
    // With no pages, any requested index falls back to 0.
    pv.setCurrentPage(3);
    EXPECT_EQ(pv.currentPage(), 0);
}
