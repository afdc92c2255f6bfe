// The ways the books, the statements and the chart open their windows (prints, checks, notes,
// indexes, breakdowns, the chart's tools), and those windows set aside from the walk with their
// reasons (the walk itself: WaysOut.h).
#include "WaysOut.h"

#include "books/ui/TKintai.h"
#include "books/ui/Tshisanhyou1.h"
#include "controls/TLibGrid.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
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
    pressing("Tbumonbetu", "印刷"),
    pressing("Tkurikoshi", "印刷"),
    pressing("Tkessansyo1", "印刷"),
    pressing("Tkessansyo1", "決算書注記"),
    // The schedules beside the statements, as the clerk opens them from there.
    pressing("Tkessansyo1", "財産目録"),
    pressing("Tkessansyo1", "活動区分資金"),
    pressing("Tkessansyo1", "固定資産明細表"),
    pressing("Tkessansyo1", "借入金明細表"),
    pressing("Tkessansyo1", "基本金明細表"),
    pressing("Tcyuki2", "BS添付注記"),
    pressing("Tkamoku", "科目コードの付替え"),
    // The buttons behind the hidden spot's double-click.
    {"Tkamoku", "科目設定作業",
     [](QWidget* w) {
         QWidget* spot = w->findChild<QWidget*>(QStringLiteral("HiddenSpot"));
         if (!spot) return false;
         QTest::mouseDClick(spot, Qt::LeftButton);
         press(w, QStringLiteral("科目設定作業"));
         return true;
     }},
    pressing("Tkamoku_Work", "総勘定科目ｺｰﾄﾞﾘﾅﾝﾊﾞﾘﾝｸﾞ"),
});

std::vector<WalkedScreen> walked()
{
    // 勤怠管理 of A高等学校 over the period, its wage ledger holding one worker (ID 1, as a file of
    // hours brings one) once 収支取込 has run: the 手当 of the worker, its cell open.
    const auto allowance = [](int n) { return QString::number(1000 + n); };
    const TypedField teate{
        "grid cell open",
        [](QWidget* w) {
            auto* kintai = qobject_cast<pel::books::TKintai*>(w);
            auto& dm = pel::core::DM();
            dm.AAA().exec(QStringLiteral("INSERT INTO CKojin (ID, name, bumon2, kainiti, kinniti, jikan, kikan1, kikan2, bumon) "
                                         "SELECT 1, 'Worker', 1, 20, 20, 100, ?, ?, 2 WHERE NOT EXISTS "
                                         "(SELECT 1 FROM CKojin WHERE ID = 1 AND bumon = 2)"),
                          {dm.period().S.toString(Qt::ISODate), dm.period().E.toString(Qt::ISODate)});
            // The department, where no department was chosen before the screen opened.
            if (!kintai->Edit1->isReadOnly()) {
                if (!tabTo(kintai->Edit1)) return false;
                keys(QStringLiteral("2"));
            }
            if (!tabTo(kintai->BtnIncome)) return false;
            keys(QStringLiteral("Space"));
            if (!kintai->hasLedger() || !tabTo(kintai->PageControl1->tabBar())) return false;
            keys(QStringLiteral("Right"));
            pel::controls::TLibGrid* g = kintai->GridLedger;
            return tabTo(g) && downTo(g, QStringLiteral("1")) && rightTo(g, QStringLiteral("teate"));
        },
        allowance,
        [](int) { return QStringLiteral("SELECT teate FROM CKojin WHERE ID = 1 AND bumon = 2"); },
        allowance,
        [allowance](QWidget* w, int n) {
            if (const QString open = openCell(); !open.isEmpty()) return open;
            pel::controls::TLibGrid* g = qobject_cast<pel::books::TKintai*>(w)->GridLedger;
            const int col = g->columnOfField(QStringLiteral("teate"));
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (digits(g->cellText(r, col)) == allowance(n)) return allowance(n);
            return QStringLiteral("not shown");
        },
        allowance};
    return {
        {"TKintai", "Tshisanhyou1", 2, {teate}, {escape(), button("閉じる"), windowClose()}, {}, {}, "TKintai", {"賃金管理"}},
    };
}

const WalkRows rows(walked);

const char* const kPrintChoices = "a print's choices: 実行 prints them, and nothing of the year is written";
const WalkRows aside(std::vector<SetAside>{
    {"Tshisanhyou1PForm", kPrintChoices},
    {"TIndex", "the labels' choices: 印刷 prints them, and nothing of the year is written"},
    {"TtukibetuPForm", kPrintChoices},
    {"TBumonPForm", kPrintChoices},
    {"TkurikoshiPForm", kPrintChoices},
    {"TkessansyoPForm", kPrintChoices},
    {"Tcyuki", "a notes text kept in its file of the data folder: every close writes what it shows, as 会計期首 "
               "keeps its fields; it has no way to discard, so nothing typed is lost", true},
    {"Tkamoku_Renumber", "the range of codes and the numbering are what 実行 renumbers with; nothing is written before"},
    {"Tkamoku_codeCNV", "the old and new codes are what 実行 changes, after its question; nothing is written before"},
});

}  // namespace
