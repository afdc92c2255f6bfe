// The ways the books, the statements and the chart open their windows (prints, checks, notes,
// indexes, breakdowns, the chart's tools), and those windows set aside from the walk with their
// reasons (the walk itself: WaysOut.h).
#include "WaysOut.h"

#include "books/ui/Tshisanhyou1.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace keyboardtest;
using namespace waysout;

namespace {

// A button of the window by its caption (blanks removed), as press() takes it.
Opening pressing(const char* host, const char* caption)
{
    return {host, caption, [caption](QWidget* w) {
                press(w, QString::fromUtf8(caption));
                return true;
            }};
}

const Openings ways({
    pressing("Tshisanhyou1", "印刷"),
    pressing("Tshisanhyou1", "P/LとC/Fの点検"),
    pressing("Tshisanhyou1", "補助科目集計"),
    // On a posting account (12010 現金預金) of the first tab.
    {"Tshisanhyou1", "摘要名集計",
     [](QWidget* w) {
         QTableWidget* g = qobject_cast<pel::books::Tshisanhyou1*>(w)->grid(0);
         if (!tabTo(g)) return false;
         for (int i = 0; i < 400 && !(g->currentItem() && g->item(g->currentRow(), 0) &&
                                      g->item(g->currentRow(), 0)->text().trimmed() == QStringLiteral("12010"));
              ++i)
             keys(QStringLiteral("Down"));
         press(w, QStringLiteral("摘要名集計"));
         return true;
     }},
    // The button behind the heading's double-click.
    {"Tshisanhyou1", "賃金管理",
     [](QWidget* w) {
         QTest::mouseDClick(qobject_cast<pel::books::Tshisanhyou1*>(w)->Label1, Qt::LeftButton);
         press(w, QStringLiteral("賃金管理"));
         return true;
     }},
    pressing("Tmotocyou", "印刷"),
    pressing("Tmotocyou", "インデックス"),
    pressing("Tmotocyou", "補助科目"),
    pressing("Tmotocyou2", "印刷"),
    pressing("Ttukibetu", "印刷"),
    pressing("Tkurikoshi", "印刷"),
    pressing("Tkessansyo1", "印刷"),
    pressing("Tkessansyo1", "決算書注記"),
    pressing("Tcyuki2", "BS添付注記"),
    pressing("Tkamoku", "科目コードの付替え"),
});

const char* const kPrintChoices = "a print's choices: 実行 prints them, and nothing of the year is written";
const WalkRows aside(std::vector<SetAside>{
    {"Tshisanhyou1PForm", kPrintChoices},
    {"TIndex", "the labels' choices: 印刷 prints them, and nothing of the year is written"},
    {"TtukibetuPForm", kPrintChoices},
    {"TkurikoshiPForm", kPrintChoices},
    {"TkessansyoPForm", kPrintChoices},
    {"Tcyuki", "a notes text kept in its file of the data folder: every close writes what it shows, as 会計期首 "
               "keeps its fields; it has no way to discard, so nothing typed is lost", true},
    {"TKintai", "the department and 時給調整 are what 収支取込 and 時給＆賃金計算 run with; nothing is written before "
                "(its ledger's rows come only from 収支取込 and a file of hours)"},
    {"Tkamoku_codeCNV", "the old and new codes are what 実行 changes, after its question; nothing is written before"},
});

}  // namespace
