// What a clerk types by keys lands where the cursor shows, and nothing typed is dropped without a
// question: the cash book's period, Escape and 閉じる on typed work in the cash book, voucher entry
// and the activity-section statement, Ctrl+Delete in the cash book, a level slip in the statement,
// the statement opened and closed without a change, and the data-folder dialog's way out. One
// fixture year (the school year, department 2 高等学校), one table of cases, keys only.
#include "common/widgets/KeyNames.h"
#include "statements/schoolyear/SchoolYear.h"

#include "app/Screens.h"
#include "common/widgets/Modal.h"
#include "controls/TLibXGrid.h"
#include "core/schema/MakeTable.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_DataPath.h"
#include "engine/WorkJournalStep.h"
#include "journal/CashBook.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/Tinput4.h"
#include "masters/ui/TBumonM.h"
#include "masters/ui/Tkamoku_Pelm.h"
#include "journal/ui/TWKTBL.h"
#include "journal/ui/TkingakuCH.h"
#include "migration/ui/TConvert.h"
#include "statements/ui/Tcyuki.h"
#include "statements/ui/U_syohizei.h"
#include "statements/ui/U_syohizei_fm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/annex/KatudoShikin.h"
#include "statements/ui/Tkariiremeisai.h"
#include "statements/ui/Tkessansyo1.h"
#include "statements/ui/Tkihonmeisai.h"
#include "statements/ui/Tkoteimeisai.h"
#include "statements/ui/TkatudoShikin.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pel;

namespace {

enum class Screen { CashBook, Entry, Correction, Activity, DataPath };

const QString kAskSave = journal::kMsgAskSave;
const QString kAskStoreLines = journal::kMsgAskStoreLines;
const QString kAddLine = journal::kMsgAddLineOrNew;

class TypedWork : public schooltest::SchoolYear {
protected:
    void SetUp() override
    {
        SchoolYear::SetUp();
        schema::TMakeTable::MakeHeadM((*dm)->HM());
        app::registerScreens();
        core::SharedState& s = st();
        s.KisyuDate = QDate(2024, 4, 1);
        s.HeadPM1 = 0;
        s.SyohizeiMode = 0;
        s.TaxCodeName[0] = QStringLiteral("非課税");
        s.TaxCodeName[1] = QStringLiteral("課税");
        select(2);
        (*dm)->WkamokuCopy();
        (*dm)->WkhojoCopy();
    }

    // Keys into the control that has the cursor, as a clerk types them: text, and in braces
    // {Enter} {Esc} {Tab} {BackTab} {Up} {Down} {Left} {Right} {Alt+K} {Ctrl+Del}; {閉じる} and the
    // like press the button of that caption with the space bar. Queued work (a question the grid
    // asks after its key) runs between keys, as the event loop runs it.
    void press(QWidget* screen, const QString& keys)
    {
        for (int i = 0; i < keys.size(); ++i) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
            if (keys[i] != QLatin1Char('{')) {
                QTest::keyClicks(at, QString(keys[i]));
            } else {
                const int end = keys.indexOf(QLatin1Char('}'), i);
                const QString name = keys.mid(i + 1, end - i - 1);
                i = end;
                if (const auto it = peltest::namedKeys().find(name); it != peltest::namedKeys().end()) {
                    QTest::keyClick(at, it->key, it->mods);
                } else {
                    QPushButton* button = nullptr;
                    for (QPushButton* b : screen->findChildren<QPushButton*>())
                        if (b->text() == name && b->isVisible() && !button) button = b;
                    if (button) QTest::keyClick(button, Qt::Key_Space);
                    else ADD_FAILURE() << "no key or button " << name.toStdString();
                }
            }
            QCoreApplication::processEvents();
        }
    }

    QStringList rowsOf(pel::db::Database& db, const QString& sql)
    {
        QStringList out;
        for (const QVariantList& r : db.rows(sql)) {
            QStringList cells;
            for (const QVariant& v : r) cells << (v.typeId() == QMetaType::Double ? QString::number(v.toLongLong()) : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    static QString focusName(QWidget* screen)
    {
        QWidget* f = QApplication::focusWidget();
        if (auto* book = qobject_cast<journal::Tinput4*>(screen)) {
            if (f == book->fromDate()) return QStringLiteral("自");
            if (f == book->toDate()) return QStringLiteral("至");
            if (f && (f == book->grid() || book->grid()->isAncestorOf(f))) return QStringLiteral("grid");
        }
        return f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("none");
    }

    // The cash book's rows as the grid shows them: 相手科目:収入金額 (a payment as -支出金額).
    static QString bookRows(journal::Tinput4* book)
    {
        QStringList out;
        controls::TLibGrid* g = book->grid();
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QString in = g->cellText(r, 7), out8 = g->cellText(r, 8);
            out << g->cellText(r, 3) + QLatin1Char(':') + (out8.isEmpty() ? in : QLatin1Char('-') + out8);
        }
        return out.join(QLatin1Char(' '));
    }
};

struct Case {
    const char* name;
    Screen screen;
    const char* keys;
    std::vector<ui::Answer> answers;
    QStringList said;  // every box shown, in order
    const char* stored;  // a query on the data folder, and its rows
    QStringList rows;
    const char* shown;   // the screen afterwards (see the loop)
};

// The cash book's period typed by keys: the cursor stays in the period until it is left.
#define PERIOD "{Alt+K}20240501{Enter}{Tab}20240531{Enter}"
// A receipt typed on the new row that Down below the last row offers (いいえ: a new voucher).
#define NEW_ROW PERIOD "{Tab}{Down}{Enter}41010{Enter}12345{Enter}"
// A balanced voucher of 2024-06-15 typed from the day field.
#define VOUCHER "{BackTab}{BackTab}2024{Enter}06{Enter}15{Enter}12010{Enter}1000{Enter}41010{Enter}{Enter}"
// The activity statement's 学生生徒等納付金収入 (ID 30), its 金額 cell.
#define AMOUNT "{Down}{Down}{Right}{Right}"

const char* const kNewReceipt = "SELECT hizuke, Lcode, Rcode, Lkingaku FROM denpyou1 WHERE Lkingaku = 12345";
const char* const kNewVoucher = "SELECT hizuke, Lcode, Rcode, Lkingaku FROM denpyou1 WHERE hizuke = '2024-06-15' AND Lkingaku = 1000";
const char* const kVoucher9 = "SELECT hizuke FROM denpyou1 WHERE SNo = 9 ORDER BY Sub_No";

TEST_F(TypedWork, KeysLandWhereTheCursorShowsAndNothingTypedIsDroppedUnasked)
{
    using A = ui::Answer;
    const QString levelRefused = statements::kKatudoLevelRefused.arg(9);
    const Case cases[] = {
        // The cash book (4): the period typed whole, then read once; Alt+K back from the grid.
        {"cash book: the period typed by keys", Screen::CashBook, PERIOD "{Tab}{Alt+K}", {}, {}, "", {},
         "open|自|12020:500,000 41220:500,000 41210:1,000,000"},
        // (7): Ctrl+Delete is 削　除, with its question, and deletes the line.
        {"cash book: Ctrl+Delete deletes as 削除 does", Screen::CashBook, PERIOD "{Tab}{Ctrl+Del}", {A::Yes},
         {QStringLiteral("9-2") + journal::kMsgAskDeleteLine}, "SELECT SNo, Sub_No FROM denpyou1 WHERE SNo = 9",
         {"9|1"}, "open|grid|12020:500,000 41220:500,000"},
        {"cash book: Ctrl+Delete answered いいえ deletes nothing", Screen::CashBook, PERIOD "{Tab}{Ctrl+Del}",
         {A::No}, {QStringLiteral("9-2") + journal::kMsgAskDeleteLine},
         "SELECT SNo, Sub_No FROM denpyou1 WHERE SNo = 9", {"9|1", "9|2"}, "open|grid|12020:500,000 41220:500,000 41210:1,000,000"},
        // (6): Escape on a typed new row asks: はい writes, キャンセル keeps, いいえ drops the new row.
        {"cash book: Escape on a typed row, はい writes it", Screen::CashBook, NEW_ROW "{Esc}", {A::No, A::Yes},
         {kAddLine, kAskStoreLines}, kNewReceipt, {"2024-05-20|12010|41010|12345"},
         "open|grid|12020:500,000 41220:500,000 41210:1,000,000 41010:12,345"},
        {"cash book: Escape on a typed row, キャンセル keeps it", Screen::CashBook, NEW_ROW "{Esc}",
         {A::No, A::Cancel}, {kAddLine, kAskStoreLines}, kNewReceipt, {},
         "open|grid|12020:500,000 41220:500,000 41210:1,000,000 41010:12,345"},
        // The new line holds nothing once its typing is dropped: it goes too, and the book can close.
        {"cash book: Escape on a typed row, いいえ takes the new line away", Screen::CashBook, NEW_ROW "{Esc}",
         {A::No, A::No}, {kAddLine, kAskStoreLines}, kNewReceipt, {}, "open|grid|12020:500,000 41220:500,000 41210:1,000,000"},
        // 閉じる on a typed row asks as Escape does: はい writes it back and closes, いいえ takes it away.
        {"cash book: 閉じる on a typed row, はい writes it back", Screen::CashBook, NEW_ROW "{閉じる}", {A::No, A::Yes},
         {kAddLine, kAskStoreLines}, kNewReceipt, {"2024-05-20|12010|41010|12345"}, "closed"},
        {"cash book: 閉じる on a typed row, いいえ stores nothing", Screen::CashBook, NEW_ROW "{閉じる}", {A::No, A::No},
         {kAddLine, kAskStoreLines}, kNewReceipt, {}, "closed"},

        // Voucher entry (6): a balanced voucher typed and not written.
        {"entry: Escape, キャンセル stays on the voucher", Screen::Entry, VOUCHER "{Esc}", {A::Cancel}, {kAskSave},
         kNewVoucher, {}, "open|1,000"},
        {"entry: Escape, いいえ drops it", Screen::Entry, VOUCHER "{Esc}", {A::No}, {kAskSave}, kNewVoucher, {},
         "closed"},
        {"entry: 閉じる, はい writes it", Screen::Entry, VOUCHER "{閉じる}", {A::Yes}, {kAskSave}, kNewVoucher,
         {"2024-06-15|12010|41010|1000"}, "closed"},
        {"entry: nothing typed closes unasked", Screen::Entry, "{Esc}", {}, {}, kNewVoucher, {}, "closed"},
        // A stored voucher (9, 2024-05-20) whose day was typed anew.
        {"entry: a corrected voucher, Escape, いいえ drops the correction", Screen::Correction, "21{Esc}", {A::No},
         {kAskSave}, kVoucher9, {"2024-05-20", "2024-05-20"}, "closed"},
        {"entry: a corrected voucher, 閉じる, はい writes it", Screen::Correction, "21{閉じる}", {A::Yes}, {kAskSave},
         kVoucher9, {"2024-05-21", "2024-05-21"}, "closed"},
        {"entry: a stored voucher only looked at closes unasked", Screen::Correction, "{Esc}", {}, {}, kVoucher9,
         {"2024-05-20", "2024-05-20"}, "closed"},

        // The activity statement (6, 9, 10, 11). Its lines live in the work folder: the year is never
        // written, and the journal of the last run stays current.
        {"activity: Escape on a typed amount, いいえ puts it back; the next closes unasked", Screen::Activity,
         AMOUNT "500000{Esc}{Esc}", {A::No}, {statements::kKatudoTypedQuestion}, "", {}, "closed|30=filled|kept"},
        {"activity: Escape on a typed amount, はい enters it; closing asks about the print", Screen::Activity,
         AMOUNT "500000{Esc}{Esc}", {A::Yes, A::No}, {statements::kKatudoTypedQuestion, statements::kKatudoChangedQuestion},
         "", {}, "closed|30=500000|kept"},
        {"activity: opened and closed without a change", Screen::Activity, "{Esc}", {}, {}, "", {},
         "closed|30=filled|kept"},
        {"activity: FlgA 9 is refused and the cursor stays", Screen::Activity, AMOUNT "{Right}9{Enter}", {},
         {levelRefused}, "", {}, "open|30:FlgA|30=filled|kept"},
        {"activity: a level out of range is refused and the cursor stays", Screen::Activity,
         AMOUNT "{Right}1000000{Enter}", {}, {QStringLiteral("値 1000000 はフィールド FlgA の範囲外です。")}, "", {},
         "open|30:FlgA|30=filled|kept"},
        // Enter after an amount goes down to the next line's amount (never into FlgA beside it).
        {"activity: Enter moves down; 計算 keeps the cursor where it was", Screen::Activity, AMOUNT "700000{Enter}{計　　算}", {}, {},
         "", {}, "open|40:金　　額|30=700000|kept"},

        // データパス名の設定 (10): left with Escape or キャンセル, nothing stored.
        {"data path: Escape leaves it", Screen::DataPath, "2030{Esc}", {}, {}, "", {}, "closed|not accepted"},
        {"data path: キャンセル leaves it", Screen::DataPath, "2030{キャンセル}", {}, {}, "", {}, "closed|not accepted"},
    };

    const QList<QVariantList> journal = aaa().rows(QStringLiteral("SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"));
    QString runMark;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the year as the fixture left it.
        if (aaa().rows(QStringLiteral("SELECT * FROM denpyou1 ORDER BY SNo, Sub_No")) != journal) {
            pel::db::Transaction tx(aaa());
            aaa().exec(QStringLiteral("DELETE FROM denpyou1"));
            for (const QVariantList& r : journal) {
                QStringList marks;
                for (int i = 0; i < r.size(); ++i) marks << QStringLiteral("?");
                aaa().exec(QStringLiteral("INSERT INTO denpyou1 VALUES (%1)").arg(marks.join(QLatin1Char(','))), r);
            }
            tx.commit();
        }
        // The activity statement shows the totals of the year's last run for department 2.
        if (c.screen == Screen::Activity && (runMark.isEmpty() || aaa().stateMark() != runMark)) {
            runYear(2, engine::PeriodForm::Kikan);
            runMark = aaa().stateMark();
        }
        const QString markBefore = aaa().stateMark();
        ui::ScopedScript script;
        for (ui::Answer a : c.answers) script->answer(a);
        st().DenpyoFlg = c.screen == Screen::Correction ? 0 : 1;
        st().OpenDenpyoNo = QStringLiteral("9");

        std::unique_ptr<QDialog> screen;
        journal::Tinput4* book = nullptr;
        statements::TkatudoShikin* activity = nullptr;
        core::TDataPath* path = nullptr;
        switch (c.screen) {
        case Screen::CashBook: {
            auto b = std::make_unique<journal::Tinput4>(aaa(), www(), (*dm)->HM(), st());
            b->refreshChartCopy = [this] {
                (*dm)->WkamokuCopy();
                (*dm)->WkhojoCopy();
            };
            book = b.get();
            screen = std::move(b);
            break;
        }
        case Screen::Entry:
        case Screen::Correction: {
            auto e = std::make_unique<journal::TInput3>(aaa(), www(), (*dm)->HM(), st());
            e->refreshChartCopy = [this] { (*dm)->WkamokuCopy(); };
            screen = std::move(e);
            break;
        }
        case Screen::Activity:
            activity = new statements::TkatudoShikin;
            screen.reset(activity);
            break;
        case Screen::DataPath:
            path = new core::TDataPath((*dm)->HM(), st());
            screen.reset(path);
            break;
        }
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(peltest::waitActive(screen.get()));
        const qint64 filled =
            www().scalar(QStringLiteral("SELECT \"残高合計\" FROM kamoku3 WHERE ID = 30")).toLongLong();

        // The dialog offers (and stores) the year's folder when none is stored; leaving it stores nothing more.
        const QString pathShown = (*dm)->HM().scalar(QStringLiteral("SELECT PathName1 FROM headM")).toString();

        press(screen.get(), QString::fromUtf8(c.keys));

        EXPECT_EQ(script->texts(), c.said);
        EXPECT_EQ(script->pending(), 0);
        const QString query = QString::fromUtf8(c.stored);
        if (!query.isEmpty()) {
            EXPECT_EQ(rowsOf(aaa(), query), c.rows);
        }

        QStringList shown{screen->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
        if (book && screen->isVisible()) shown << focusName(screen.get()) << bookRows(book);
        if ((c.screen == Screen::Entry || c.screen == Screen::Correction) && screen->isVisible())
            shown << static_cast<journal::TInput3*>(screen.get())->debitTotal()->text().trimmed();
        if (activity) {
            if (screen->isVisible()) {
                controls::TLibGrid* g = activity->DBGrid1;
                shown << activity->Table1->value(QStringLiteral("ID")).toString() + QLatin1Char(':') +
                             g->model()->headerData(g->currentIndex().column(), Qt::Horizontal).toString();
            }
            const qint64 now = www().scalar(QStringLiteral("SELECT \"残高合計\" FROM kamoku3 WHERE ID = 30")).toLongLong();
            shown << (now == filled ? QStringLiteral("30=filled") : QStringLiteral("30=%1").arg(now));
            // Nothing reached the year: the schedules still read the journal of the last run.
            const bool kept = aaa().stateMark() == markBefore &&
                              engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready();
            shown << (kept ? QStringLiteral("kept") : QStringLiteral("moved"));
        }
        if (path) shown << (path->accepted() ? QStringLiteral("accepted") : QStringLiteral("not accepted"));
        EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromUtf8(c.shown));
        screen->hide();
        screen.reset();
        if (c.screen == Screen::DataPath) {
            EXPECT_EQ((*dm)->HM().scalar(QStringLiteral("SELECT PathName1 FROM headM")).toString(), pathShown);
        }
    }
}

// The statements and schedules a clerk only looks at after a run leave the run standing: 活動区分資金
// opened from 決算書 and closed, 活動区分資金科目の設定 opened and closed, then 固定資産明細表,
// 借入金明細表 and 基本金明細表 each open on the run's journal without "集計後にデータが変更された
// か…", for an input department and for the total.
TEST_F(TypedWork, SchedulesStillOpenAfterScreensThatWereOnlyLookedAt)
{
    for (int dept : {2, 0}) {
        SCOPED_TRACE(dept);
        runYear(dept, engine::PeriodForm::Kikan);
        ui::ScopedScript script;
        QStringList opened;
        peltest::onModal<statements::TkatudoShikin>([&](statements::TkatudoShikin* d) {
            opened << d->windowTitle();
            QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
        });
        peltest::onModal<statements::Tkessansyo1>([](statements::Tkessansyo1* d) {
            QTest::keyClick(d->BtnKatudo, Qt::Key_Space);
            d->reject();
        });
        core::ScreenRegistry::open(QStringLiteral("Tkessansyo1"));
        auto look = [&](const QString& screen, auto* type) {
            using D = std::remove_pointer_t<decltype(type)>;
            peltest::onModal<D>([&](D* d) {
                opened << d->windowTitle();
                d->reject();
            });
            core::ScreenRegistry::open(screen);
        };
        look(QStringLiteral("Tkamoku_Pelm"), static_cast<masters::Tkamoku_Pelm*>(nullptr));
        look(QStringLiteral("Tkoteimeisai"), static_cast<statements::Tkoteimeisai*>(nullptr));
        look(QStringLiteral("Tkariiremeisai"), static_cast<statements::Tkariiremeisai*>(nullptr));
        look(QStringLiteral("Tkihonmeisai"), static_cast<statements::Tkihonmeisai*>(nullptr));
        EXPECT_EQ(script->texts(), QStringList{});
        EXPECT_EQ(opened, (QStringList{QStringLiteral("活動区分資金収支計算書"),
                                       QStringLiteral("活動区分資金収支計算書の科目連結"), QStringLiteral("固定資産明細書"),
                                       QStringLiteral("借入金明細書"), QStringLiteral("基本金明細表")}));
        EXPECT_TRUE(engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
    }
}

// Every window is titled with its screen's caption, never with an internal form name.
TEST_F(TypedWork, WindowsCarryTheirScreensCaptions)
{
    const QString prog = tmp.path();
    const struct {
        std::function<QDialog*()> make;
        const char* title;
    } cases[] = {
        {[&] { return new masters::TBumonM(aaa(), st().WorkPath, prog, 0, 0, true); }, "部門登録"},
        {[] { return new statements::Tsyohizei; }, "消費税計算（本則計算）"},
        {[] { return new statements::Tsyohizei_fm; }, "消費税計算の結果（本則計算）"},
        {[&] { return new journal::TWKTBL0(www(), aaa(), st()); }, "借方科目の学習箱"},
        {[&] { return new journal::TWKTBL1(www(), aaa(), st()); }, "貸方科目の学習箱"},
        {[&] { return new journal::TkingakuCH(aaa()); }, "小数点チェック"},
        {[] { return new statements::Tkihonmeisai; }, "基本金明細表"},
        {[&] { return new migration::TConvert(aaa(), www(), st(), prog + QStringLiteral("/Conv")); }, "カデナからのデータ変換"},
        {[] { return new statements::Tcyuki2; }, "決算書の注記作成"},
    };
    runYear(2, engine::PeriodForm::Kikan);
    ui::ScopedScript script;
    for (const auto& c : cases) {
        std::unique_ptr<QDialog> d(c.make());
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
    }
}

}  // namespace
