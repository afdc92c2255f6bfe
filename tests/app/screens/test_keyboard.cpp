// One keyboard rule on every screen, checked by keys only on the session year: digits typed on a
// heading row change nothing, a value typed where the cursor arrives replaces the old one, Enter
// in a date moves on and presses a button only when the cursor is on it, every grid is left with
// Ctrl+Tab (and Tab from its end), and every command is reached by keys.
#include "KeyboardFixture.h"
#include "common/widgets/Modal.h"

#include "books/ui/Tmotocyou.h"
#include "books/ui/Tshisanhyou1.h"
#include "controls/DocumentOpener.h"
#include "controls/FocusNav.h"
#include "controls/GridModel.h"
#include "controls/TLibGrid.h"
#include "controls/TLibEdit.h"
#include "controls/TLibXGrid.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/ui/U_main.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/LineListTab.h"
#include "journal/ui/SearchTab.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput3Pform.h"
#include "journal/ui/Tcyosyosettei.h"
#include "journal/ui/Tinput4.h"
#include "masters/bumon/Departments.h"
#include "migration/ui/TShinnendo.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/annex/KatudoShikin.h"
#include "statements/ui/ScheduleScreen.h"
#include "statements/ui/Tkessansyo1.h"
#include "statements/ui/TkatudoShikin.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace keyboardtest;
using namespace pel;
using F = journal::DenpyoGrid;

namespace {

// Where an opening of a period dialog puts the cursor and what it selects; then the clerk's year
// typed and Enter.
QString periodOpening(QWidget* dialog)
{
    if (!waitForCursor(dialog)) return QStringLiteral("no cursor");
    const QString at = cursorAt() + QStringLiteral(", ") + selection(QApplication::focusWidget());
    keys(QStringLiteral("2027 Enter"));
    auto* year = dialog->findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
    return at + QStringLiteral("; 2027 Enter: year %1, on %2").arg(year ? year->value() : 0).arg(cursorAt());
}

// The whole rows a grid shows at once.
int rowsInView(QTableView* g)
{
    return g->viewport()->height() / std::max(1, g->verticalHeader()->defaultSectionSize());
}

// The grid's column under the cursor, by its heading.
QString columnAt(controls::TLibGrid* g)
{
    return g->model()->headerData(g->currentIndex().column(), Qt::Horizontal).toString();
}

// Where the cursor stands in voucher entry: a grid field as "line N 借方金額", a header field by
// its caption, anything else as cursorAt() says.
QString entryCursor(journal::TInput3* s)
{
    static const QHash<int, const char*> names{
        {F::LCode, "借方科目"}, {F::LHCode, "借方補助"}, {F::LAmt, "借方金額"}, {F::LTax, "借方税区分"},
        {F::RCode, "貸方科目"}, {F::RHCode, "貸方補助"}, {F::RAmt, "貸方金額"}, {F::RTax, "貸方税区分"},
        {F::T1, "摘要1"},       {F::T2, "摘要2"}};
    const auto [line, f] = s->grid()->focused();
    if (line > 0) return QStringLiteral("line %1 %2").arg(line).arg(QString::fromUtf8(names.value(f, "?")));
    if (s->yearField()->hasFocus()) return QStringLiteral("年");
    if (s->monthField()->hasFocus()) return QStringLiteral("月");
    if (s->dayField()->hasFocus()) return QStringLiteral("日");
    if (s->searchNumber()->hasFocus()) return QStringLiteral("伝票番号検索");
    return cursorAt();
}

// Loads voucher `number` through 伝票番号検索 and puts the cursor on line 1's debit amount.
bool toDebitAmount(journal::TInput3* s, const QString& number)
{
    if (!tabTo(s->searchNumber(), true)) return false;
    keys(number + QStringLiteral(" Enter"));
    if (!tabTo(s->yearField(), true)) return false;
    keys(QStringLiteral("Enter Enter Enter Right"));
    return s->grid()->edit(1, F::LAmt)->hasFocus();
}

// The text in the open cell editor of the grid with the cursor (none: "no editor").
QString editorText()
{
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return e ? e->text() : QStringLiteral("no editor");
}

// The beeps of the keys typed by fn.
int beepsOf(const std::function<void()>& fn)
{
    const int before = controls::beepCount();
    fn();
    return controls::beepCount() - before;
}

// The year, month and day parts of a date dialog: Enter after the year and after the month moves
// on, and nothing runs (no preview) until the cursor is on the command.
QString enterThroughDate(QWidget* dialog, int* previews)
{
    const QList<QSpinBox*> parts = dialog->findChildren<QSpinBox*>();
    if (parts.size() < 3 || !tabTo(parts[0])) return QStringLiteral("no date");
    const int before = *previews;
    keys(QStringLiteral("2026 Enter"));
    const bool toMonth = parts[1]->hasFocus();
    keys(QStringLiteral("5 Enter"));
    const bool toDay = parts[2]->hasFocus();
    keys(QStringLiteral("31 Enter"));
    return QStringLiteral("month %1, day %2, %3/%4/%5, runs %6")
        .arg(toMonth ? "next" : "not next", toDay ? "next" : "not next")
        .arg(parts[0]->value())
        .arg(parts[1]->value())
        .arg(parts[2]->value())
        .arg(*previews - before);
}

// 活動区分資金's line 30 (学生生徒等納付金収入, a detail line): levels typed into its FlgA, then an
// amount into its 金額, entered and the line left.
QString levelsTyped(statements::TkatudoShikin* a)
{
    controls::TLibGrid* g = a->DBGrid1;
    if (!tabTo(g) || !downTo(g, QStringLiteral("30")) || !rightTo(g, QStringLiteral("FlgA"))) return QStringLiteral("no level");
    const int row = g->currentIndex().row();
    const int amount = g->columnOfField(QStringLiteral("残高合計"));
    QStringList seen;
    for (const char* level : {"9", "5"}) {
        keys(QString::fromLatin1(level) + QStringLiteral(" Enter"));
        const bool editable = g->model()->flags(g->model()->index(row, amount)) & Qt::ItemIsEditable;
        seen << QStringLiteral("%1: on %2 %3 showing %4, 金額 %5")
                    .arg(QString::fromLatin1(level), g->cellText(g->currentIndex().row(), 0), columnAt(g),
                         g->cellText(row, g->currentIndex().column()), editable ? QStringLiteral("open") : QStringLiteral("shut"));
    }
    if (!rightTo(g, QStringLiteral("残高合計"))) return QStringLiteral("no amount");
    const int beeps = beepsOf([] { keys(QStringLiteral("700000 Enter Enter")); });
    return seen.join(QStringLiteral("; ")) + QStringLiteral("; 700000: %1 beeps").arg(beeps);
}

// A script that also notes the button each box offers as its default (the one Enter presses),
// installed for as long as it lives.
class DefaultsSeen : public ui::ScriptedPrompt {
public:
    QStringList defaults;
    ui::Answer message(QWidget* parent, const ui::Shown& box, ui::Answer given) override
    {
        defaults << (given == ui::Answer::No ? QStringLiteral("いいえ") : given == ui::Answer::Yes ? QStringLiteral("はい") : QStringLiteral("other"));
        return ScriptedPrompt::message(parent, box, given);
    }
};

struct ScopedDefaultsSeen {
    std::shared_ptr<DefaultsSeen> seen = std::make_shared<DefaultsSeen>();
    std::shared_ptr<ui::PromptBackend> previous = ui::Prompt::install(seen);
    ~ScopedDefaultsSeen() { ui::Prompt::install(previous); }
    QString said() const
    {
        QStringList out;
        for (int i = 0; i < seen->shown.size(); ++i)
            out << seen->shown[i].text + QStringLiteral(" (") + seen->defaults.value(i) + QLatin1Char(')');
        return out.join(QLatin1Char('/'));
    }
};

}  // namespace

TEST_F(KeyboardTest, TypedByKeys)
{
    auto journal = [](QWidget* w) { return qobject_cast<journal::TInput3*>(w); };
    const QString kamoku12010 = QStringLiteral("SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code IN ('12000', '12010') ORDER BY code");

    // A new cash-book line begun by keys: out of the grid to 新規伝票 and Enter, the cursor then on
    // the new line's date; "" when it was begun.
    auto beginNewCashLine = [&](journal::Tinput4* book) -> QString {
        if (!tabTo(book->grid())) return QStringLiteral("grid not reached");
        keys(QStringLiteral("Ctrl+Tab"));
        if (!tabTo(book->button(QStringLiteral("新規伝票")))) return QStringLiteral("新規伝票 not reached");
        keys(QStringLiteral("Enter"));
        return QString();
    };
    // A new cash-book line typed by keys (account 42230, amount), the cursor left on the line's
    // last field and then out of the grid; "" when it was typed.
    auto typeNewCashLine = [&](journal::Tinput4* book, const QString& amount) -> QString {
        if (const QString failed = beginNewCashLine(book); !failed.isEmpty()) return failed;
        keys(QStringLiteral("Enter 42230 Enter %1 Enter Ctrl+Tab").arg(amount));
        return QString();
    };
    // The arrows on a closed department list (reached by BackTab): the department it then shows
    // and where the cursor stands.
    auto arrowsOnClosedList = [&](const char* name) {
        return [name](QWidget* d) {
            auto* list = d->findChild<QComboBox*>(QString::fromLatin1(name));
            if (!tabTo(list, true)) return QStringLiteral("list not reached");
            keys(QStringLiteral("Down Down Up Down"));
            return QStringLiteral("%1 at %2").arg(list->currentText(), cursorAt());
        };
    };
    const KeyCase cases[] = {
        // Item: digits on a heading row. The 5 of 520000 once found 12010 and 20000 became its balance.
        {"繰越金設定, digits on the heading 12000 then an amount on 12010", "BtnKurikoshi", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("12000"))) return QStringLiteral("no heading row");
             const int beeps = beepsOf([] { keys(QStringLiteral("520000")); });
             const QString at = g->cellText(g->currentIndex().row(), 0);
             keys(QStringLiteral("Enter 500000 Enter"));
             return QStringLiteral("%1 beeps on %2; ").arg(beeps).arg(at) +
                    stored(QStringLiteral("SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code = '12010'"));
         },
         "6 beeps on 12000; 12010|500000"},
        {"予算設定, digits on the heading 41000 then an amount on 41010", "BtnYosan", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !rightTo(g, QStringLiteral("当初予算")) || !downTo(g, QStringLiteral("41000")))
                 return QStringLiteral("no heading row");
             const int beeps = beepsOf([] { keys(QStringLiteral("350000")); });
             const QString at = g->cellText(g->currentIndex().row(), 0);
             keys(QStringLiteral("Enter 300000 Enter"));
             return QStringLiteral("%1 beeps on %2; ").arg(beeps).arg(at) +
                    stored(QStringLiteral("SELECT code, 当初予算 FROM Mkamoku WHERE B_ID = 2 AND code = '41010'"));
         },
         "6 beeps on 41000; 41010|300000"},

        // The same heading by the input method: its committed text is typing as keys are.
        {"繰越金設定, the input method's digits on the heading 12000", "BtnKurikoshi", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("12000"))) return QStringLiteral("no heading row");
             const int beeps = beepsOf([] {
                 QInputMethodEvent typed;
                 typed.setCommitString(QStringLiteral("５２００００"));
                 QApplication::sendEvent(QApplication::focusWidget(), &typed);
             });
             return QStringLiteral("%1 beeps on %2; ").arg(beeps).arg(g->cellText(g->currentIndex().row(), 0)) + stored(kamoku12010);
         },
         "1 beeps on 12000; 12000|500000, 12010|500000"},
        // Item: what is typed where the cursor arrives replaces the value; a tax class outside the
        // list is refused as an unknown code is.
        {"振替仕訳入力, a loaded line's amount and tax class typed anew", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20005 Enter"));
             if (!tabTo(s->yearField(), true)) return QStringLiteral("year not reached");
             // Year, month, day, then right from the debit code to the debit amount.
             keys(QStringLiteral("Enter Enter Enter Right 22000 Enter"));
             const QString amount = s->grid()->lines()[0].Lkingaku;
             const bool onTax = s->grid()->edit(1, F::LTax)->hasFocus();
             keys(QStringLiteral("10 Enter"));
             const bool stays = s->grid()->edit(1, F::LTax)->hasFocus();
             keys(QStringLiteral("2 Enter"));
             return QStringLiteral("amount %1, on tax %2, 10 %3, class %4")
                 .arg(amount, onTax ? "yes" : "no", stays ? "refused" : "taken", s->grid()->lines()[0].LflgS);
         },
         "amount 22000, on tax yes, 10 refused, class 2 boxes:消費税区分【10】はありません。"},
        {"振替仕訳入力, a number not found is typed over", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20999 Enter 20005"));
             const QString typed = s->searchNumber()->text();
             keys(QStringLiteral("Enter"));
             return QStringLiteral("typed %1, shows %2").arg(typed, s->numberField()->text());
         },
         "typed 20005, shows 20005 boxes:伝票番号【20999】はありません。"},

        // Item: no typed work is dropped without the question, whichever way the voucher is left:
        // キャンセル stays with the typing and the cursor, いいえ drops it, はい writes it.
        {"振替仕訳入力, F5 on a typed balanced voucher", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!s->dayField()->hasFocus()) return QStringLiteral("not on the day: ") + entryCursor(s);
             keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter"));
             const QString number = s->numberField()->text();
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("F5"));
             const QString stayed = QStringLiteral("%1 %2 at %3").arg(s->numberField()->text(), s->debitTotal()->text().trimmed(), entryCursor(s));
             script->answer(ui::Answer::Yes);
             keys(QStringLiteral("F5"));
             return QStringLiteral("stays on %1; then %2 at %3; ").arg(stayed, s->modeLabel()->text(), entryCursor(s)) +
                    stored(QStringLiteral("SELECT SNo, LCode, Lkingaku, RCode, Rkingaku FROM denpyou1 WHERE SNo = %1").arg(number));
         },
         "stays on 20135 440 at line 1 摘要1; then 新規登録モード at 日; 20135|42230|440|12010|440 "
         "boxes:入力されたデータはまだ保存されていませんので、保存します。/入力されたデータはまだ保存されていませんので、保存します。"},
        {"振替仕訳入力, < on loaded voucher 20002 with a typed 借方金額", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20002"))) return QStringLiteral("debit amount not reached");
             keys(QStringLiteral("22000 Enter"));
             QPushButton* prior = s->button(QStringLiteral("<"));
             if (!tabTo(prior, true)) return QStringLiteral("< not reached");
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("Enter"));
             const QString stayed = QStringLiteral("%1 %2 at %3").arg(s->numberField()->text(), s->grid()->lines()[0].Lkingaku, cursorAt());
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Enter"));
             return QStringLiteral("stays on %1; then %2; ").arg(stayed, s->numberField()->text()) +
                    stored(QStringLiteral("SELECT SNo, Lkingaku FROM denpyou1 WHERE SNo = 20002"));
         },
         "stays on 20002 22000 at QPushButton <; then 20001; 20002|12000000 "
         "boxes:入力されたデータはまだ保存されていませんので、保存します。/入力されたデータはまだ保存されていませんので、保存します。"},
        {"振替仕訳入力, 伝票番号検索 from loaded voucher 20005 with typed amounts", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20005"))) return QStringLiteral("debit amount not reached");
             // Both sides typed anew: 88,000 balances.
             keys(QStringLiteral("88000 Enter Enter Enter 88000 Enter"));
             if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
             script->answer(ui::Answer::Yes);
             keys(QStringLiteral("20003 Enter"));
             return QStringLiteral("shows %1 at %2; ").arg(s->numberField()->text(), entryCursor(s)) +
                    stored(QStringLiteral("SELECT SNo, Lkingaku, Rkingaku FROM denpyou1 WHERE SNo = 20005"));
         },
         "shows 20003 at 日; 20005|88000|88000 boxes:入力されたデータはまだ保存されていませんので、保存します。"},
        {"振替仕訳入力, 仕訳一覧表 tab from loaded voucher 20002 with a typed 借方金額", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20002"))) return QStringLiteral("debit amount not reached");
             keys(QStringLiteral("22000 Enter"));
             QTabBar* bar = s->tabs()->tabBar();
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached");
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("Right"));
             return QStringLiteral("tab %1, %2 %3; ").arg(s->tabs()->tabText(s->tabs()->currentIndex()), s->numberField()->text(),
                                                         s->grid()->lines()[0].Lkingaku) +
                    stored(QStringLiteral("SELECT SNo, Lkingaku FROM denpyou1 WHERE SNo = 20002"));
         },
         "tab 仕訳入力, 20002 22000; 20002|12000000 boxes:入力されたデータはまだ保存されていませんので、保存します。"},

        // Item: a refused F7 puts the cursor on the field it names, so that what is typed next
        // goes there (not into the day).
        {"振替仕訳入力, F7 refused for a missing sub-account", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20001"))) return QStringLiteral("debit amount not reached");
             // 20001 credits 21010-201: a code not under 21010 leaves the sub-account empty.
             keys(QStringLiteral("Right Down 999 Enter Up Right"));
             keys(QStringLiteral("F7"));
             const QString at = entryCursor(s);
             keys(QStringLiteral("301"));
             return QStringLiteral("at %1, typed %2; ").arg(at, s->grid()->edit(1, F::RHCode)->text()) +
                    stored(QStringLiteral("SELECT SNo, RHCode FROM denpyou1 WHERE SNo = 20001"));
         },
         "at line 1 貸方補助, typed 301; 20001|201 boxes:【21010】の補助科目が入力されていませんので登録できません。"},
        {"振替仕訳入力, F7 with a credit tax class outside the legend", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20005"))) return QStringLiteral("debit amount not reached");
             // From the credit amount Tab reaches the credit tax class; F7 at once, nothing left.
             keys(QStringLiteral("Right Right Tab 10 F7"));
             return QStringLiteral("at %1; ").arg(entryCursor(s)) +
                    stored(QStringLiteral("SELECT SNo, COALESCE(LflgS, '-'), COALESCE(RflgS, '-') FROM denpyou1 WHERE SNo = 20005"));
         },
         "at line 1 貸方税区分; 20005|1|- boxes:消費税区分【10】はありません。"},

        // Item: a click into a filled date part or amount selects it as arrival by keys does.
        {"振替仕訳入力, a click into the year and the debit amount", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20005"))) return QStringLiteral("debit amount not reached");
             QLineEdit* year = s->yearField();
             QTest::mouseClick(year, Qt::LeftButton, {}, year->rect().center());
             keys(QStringLiteral("2025"));
             const QString typedYear = year->text();
             QLineEdit* amount = s->grid()->edit(1, F::LAmt);
             QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(amount->width() / 2, amount->height() / 2));
             keys(QStringLiteral("1500"));
             return QStringLiteral("year %1, amount %2").arg(typedYear, amount->text());
         },
         "year 2025, amount 1500"},

        // Item: the dictionary picks or adds; what is typed never rewrites the entry under the cursor.
        {"振替仕訳入力, the 摘要 dictionary with Bus typed over Taxi", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             (*dm)->WWW().exec(QStringLiteral("DELETE FROM TEKIYOU WHERE code1 = '42230' AND code2 = '12010'"));
             (*dm)->WWW().exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, \"摘要名\", BMNFlg) VALUES ('42230', '12010', 1, 'Taxi', 2)"));
             QString listed = QStringLiteral("dictionary never opened");
             onWindow(QStringLiteral("Ttekiyou"), [&](QWidget* d) {
                 auto* list = d->findChild<QTableWidget*>();
                 listed = list ? list->item(list->currentRow(), 0)->text() : QStringLiteral("no list");
                 keys(QStringLiteral("Bus Enter"));
             });
             keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter Enter"));
             // The screen takes the keyboard back from the closed dictionary.
             if (!peltest::waitActive(s)) return QStringLiteral("entry not active again");
             return QStringLiteral("listed %1, 摘要1 %2 at %3; ").arg(listed, s->grid()->lines()[0].tekiyou1, entryCursor(s)) +
                    stored(QStringLiteral("SELECT \"摘要名\", RenNo FROM TEKIYOU WHERE code1 = '42230' AND code2 = '12010' ORDER BY RenNo"), true);
         },
         "listed Taxi, 摘要1 Bus at line 1 摘要2; Bus|1, Taxi|2"},

        // Item: Escape on typed work in a grid asks as well.
        {"予算設定, Escape on a typed 当初予算 with its editor open", "BtnYosan", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !rightTo(g, QStringLiteral("当初予算")) || !downTo(g, QStringLiteral("41010")))
                 return QStringLiteral("41010 not reached");
             keys(QStringLiteral("40000"));
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("Esc"));
             const QString kept = editorText();
             script->answer(ui::Answer::Yes);
             keys(QStringLiteral("Esc"));
             return QStringLiteral("kept %1 on %2; ").arg(kept, g->cellText(g->currentIndex().row(), 0)) +
                    stored(QStringLiteral("SELECT code, 当初予算 FROM Mkamoku WHERE B_ID = 2 AND code = '41010'"));
         },
         "kept 40000 on 41010; 41010|40000 "
         "boxes:入力されたデータはまだ保存されていませんので、保存します。/入力されたデータはまだ保存されていませんので、保存します。"},
        {"補助科目の設定, Escape on a typed name of a new code", "BtnKamoku", 2,
         [&](QWidget* d) {
             auto* chart = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(chart) || !downTo(chart, QStringLiteral("21010"))) return QStringLiteral("21010 not reached");
             QString seen = QStringLiteral("Hojokamoku never opened");
             onWindow(QStringLiteral("THojokamoku"), [&](QWidget* h) {
                 auto* g = h->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
                 if (!tabTo(g)) {
                     seen = QStringLiteral("grid not reached");
                     h->close();
                     return;
                 }
                 // Down on the last row appends one: its code, then its name.
                 const int rows = g->model()->rowCount();
                 for (int i = 0; i < 10 && g->model()->rowCount() == rows; ++i) keys(QStringLiteral("Down"));
                 keys(QStringLiteral("401 Enter Bank"));
                 script->answer(ui::Answer::Cancel);
                 keys(QStringLiteral("Esc"));
                 const QString kept = editorText();
                 script->answer(ui::Answer::Yes);
                 keys(QStringLiteral("Esc"));
                 seen = QStringLiteral("kept %1 on %2").arg(kept, g->cellText(g->currentIndex().row(), 0));
                 keys(QStringLiteral("Esc"));
             });
             keys(QStringLiteral("Ctrl+Tab"));
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BtnHojo")))) return QStringLiteral("補助科目の設定 not reached");
             keys(QStringLiteral("Enter"));
             return seen + QStringLiteral("; ") +
                    stored(QStringLiteral("SELECT hojo_CD, \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = '21010' ORDER BY hojo_CD"));
         },
         "kept Bank on 401; 101|公的金融機関, 201|市中金融機関, 301|その他, 401|Bank "
         "boxes:入力されたデータはまだ保存されていませんので、保存します。/入力されたデータはまだ保存されていませんので、保存します。"},

        // Item: いいえ to the cash book's question removes the new line and leaves the book closable.
        {"現金・預金入力, Escape then いいえ on a new line with its date typed", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             controls::TLibGrid* g = book->grid();
             const int before = g->model()->rowCount();
             if (const QString failed = beginNewCashLine(book); !failed.isEmpty()) return failed;
             const int added = g->model()->rowCount();
             keys(QStringLiteral("2026/05/01"));
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Esc"));
             const int after = g->model()->rowCount();
             const QString at = gridWithCursor() == g ? QStringLiteral("in the book") : cursorAt();
             keys(QStringLiteral("Esc"));
             // Rows relative to the book as opened: the cases before may have stored lines in its period.
             return QStringLiteral("rows +%1, then +%2; cursor %3; %4")
                 .arg(added - before).arg(after - before).arg(at, d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
         },
         QStringLiteral("rows +1, then +0; cursor in the book; closed boxes:") + journal::kMsgAskStoreLines},

        // Item: a half-made line (a date and an account, no amount) is no trap: Escape asks, いいえ
        // takes the line away and the book closes; Ctrl+Delete takes such a line away too.
        {"現金・預金入力, a line without its amount, Escape then いいえ", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             if (const QString failed = beginNewCashLine(book); !failed.isEmpty()) return failed;
             keys(QStringLiteral("2026/05/01 Tab 42210 Ctrl+Tab"));
             const QString at = cursorAt();
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Esc"));
             return QStringLiteral("at %1, %2; ").arg(at, d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")) +
                    stored(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE Rcode = '42210' AND hizuke = '2026-05-01'"));
         },
         QStringLiteral("at QPushButton 新規伝票, closed; 0 boxes:") + journal::kMsgAskStoreLines},
        {"現金・預金入力, a line without its amount, Ctrl+Delete", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             controls::TLibGrid* g = book->grid();
             const int before = g->model()->rowCount();
             if (const QString failed = beginNewCashLine(book); !failed.isEmpty()) return failed;
             keys(QStringLiteral("2026/05/01 Tab 42210 Ctrl+Tab"));
             if (!tabTo(g)) return QStringLiteral("grid not reached again");
             const int added = g->model()->rowCount();
             script->answer(ui::Answer::Yes);
             keys(QStringLiteral("Ctrl+Del"));
             const bool asked = script->texts().size() == 1 && script->texts().front().endsWith(journal::kMsgAskDeleteLine);
             script->clear();
             return QStringLiteral("rows +%1, then +%2; asked %3; ").arg(added - before).arg(g->model()->rowCount() - before)
                        .arg(asked ? QStringLiteral("to delete") : QStringLiteral("otherwise")) +
                    stored(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE Rcode = '42210' AND hizuke = '2026-05-01'"));
         },
         "rows +1, then +0; asked to delete; 0"},
        // Item: a voucher typed credit side first is typed work: F5 and Escape ask.
        {"振替仕訳入力, a credit-only voucher, F5 then Escape", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!s->dayField()->hasFocus()) return QStringLiteral("not on the day: ") + entryCursor(s);
             keys(QStringLiteral("Enter"));
             for (int i = 0; i < 12 && entryCursor(s) != QStringLiteral("line 1 貸方科目"); ++i) keys(QStringLiteral("Tab"));
             if (entryCursor(s) != QStringLiteral("line 1 貸方科目")) return QStringLiteral("貸方科目 not reached: ") + entryCursor(s);
             keys(QStringLiteral("12010 Enter 5000 Enter"));
             for (int i = 0; i < 6 && entryCursor(s) != QStringLiteral("line 1 摘要1"); ++i) keys(QStringLiteral("Tab"));
             keys(QStringLiteral("CreditOnly"));
             const QString totals = s->debitTotal()->text().trimmed() + QLatin1Char('/') + s->creditTotal()->text().trimmed();
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("F5"));
             const QString stayed = s->grid()->lines()[0].tekiyou1 + QStringLiteral(" at ") + entryCursor(s);
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Esc"));
             return QStringLiteral("%1; F5 stays with %2; Escape: %3; ").arg(totals, stayed, w->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")) +
                    stored(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE tekiyou1 = 'CreditOnly'"));
         },
         "0/5,000; F5 stays with CreditOnly at line 1 摘要1; Escape: closed; 0 "
         "boxes:入力されたデータはまだ保存されていませんので、保存します。/入力されたデータはまだ保存されていませんので、保存します。"},
        // Item: 繰越金設定's Escape asks before a typed 期首繰越 goes.
        {"繰越金設定, Escape on a typed 期首繰越", "BtnKurikoshi", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("12010"))) return QStringLiteral("12010 not reached");
             // 12010 holds 500,000 from the first case: 250000 is typed over it.
             keys(QStringLiteral("250000"));
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("Esc"));
             const QString kept = editorText();
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Esc"));
             return QStringLiteral("kept %1, then %2; ").arg(kept, editorText()) +
                    stored(QStringLiteral("SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 2 AND code = '12010'"));
         },
         "kept 250000, then no editor; 12010|500000 "
         "boxes:入力されたデータはまだ保存されていませんので、保存します。/入力されたデータはまだ保存されていませんので、保存します。"},
        // Item: 部門登録's キャンセル leaves the departments as the dialog opened, or asks.
        {"部門登録, a name confirmed with Enter, then キャンセル and いいえ", "BtnBumon", 0,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("3")) || !rightTo(g, QStringLiteral("Bumonmei"))) return QStringLiteral("no name");
             keys(QStringLiteral("Dorm Enter"));
             const QString typed = stored(QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = 3"));
             QPushButton* cancel = d->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
             keys(QStringLiteral("Ctrl+Tab"));
             if (!tabTo(cancel)) return QStringLiteral("キャンセル not reached");
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Enter"));
             return QStringLiteral("%1, then %2; ").arg(typed, d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")) +
                    stored(QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = 3"));
         },
         QStringLiteral("Dorm, then closed; B中学校 boxes:") + masters::depttext::KeepChanges},
        // Item: a closed list changes nothing on capitals or the input method, nor 予算設定's on Down.
        {"現金・預金入力's 会計部門, Shift+B, Shift+A and the input method", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             QComboBox* dept = book->deptList();
             if (!tabTo(dept, true)) return QStringLiteral("会計部門 not reached");
             keys(QStringLiteral("Shift+B Shift+A"));
             QInputMethodEvent typed;
             typed.setCommitString(QStringLiteral("Ｂ"));
             QApplication::sendEvent(dept, &typed);
             return QStringLiteral("%1 at %2").arg(dept->currentData().toInt()).arg(cursorAt());
         },
         "2 at QComboBox "},
        {"予算設定's department list, Down", "BtnYosan", 2, arrowsOnClosedList("DBLookupComboBox1"),
         "A高等学校 at QComboBox DBLookupComboBox1"},
        {"繰越金設定's department list, Down", "BtnKurikoshi", 2, arrowsOnClosedList("ComboBox1"),
         "A高等学校 at QComboBox ComboBox1"},
        // Item: another 会計部門 or 振替仕訳画面へ on a typed line asks as every way out does.
        {"現金・預金入力, a typed line, then another 会計部門 and いいえ", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             const QString count = QStringLiteral("SELECT count(*) FROM denpyou1 WHERE Lkingaku = 770");
             const QString before = stored(count);
             if (const QString no = typeNewCashLine(book, QStringLiteral("770")); !no.isEmpty()) return no;
             keys(QStringLiteral("Alt+K"));
             if (!tabTo(book->deptList(), true)) return QStringLiteral("会計部門 not reached");
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Alt+Down Down Enter"));
             return QStringLiteral("department %1; 770 stored %2").arg(book->deptList()->currentData().toInt())
                 .arg(stored(count) == before ? QStringLiteral("never") : QStringLiteral("now"));
         },
         QStringLiteral("department 3; 770 stored never boxes:") + journal::kMsgAskStoreLines},
        {"現金・預金入力, a typed line, then 振替仕訳画面へ and キャンセル", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             const QString count = QStringLiteral("SELECT count(*) FROM denpyou1 WHERE Lkingaku = 660");
             const QString before = stored(count);
             if (const QString no = typeNewCashLine(book, QStringLiteral("660")); !no.isEmpty()) return no;
             if (!tabTo(book->button(QStringLiteral("振替仕訳画面へ")))) return QStringLiteral("振替仕訳画面へ not reached");
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("Enter"));
             return QStringLiteral("at %1; 660 stored %2").arg(cursorAt(), stored(count) == before ? QStringLiteral("never") : QStringLiteral("now"));
         },
         QStringLiteral("at QPushButton 振替仕訳画面へ; 660 stored never boxes:") + journal::kMsgAskStoreLines},
        // Item: smaller ones. A destructive question defaults to いいえ; 伝票印刷 opens on its first
        // field; a sub-account code erased takes its name along.
        {"振替仕訳入力, 伝票削除's question defaults to いいえ", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20005 Enter"));
             if (!tabTo(s->button(QStringLiteral("伝票削除")), true)) return QStringLiteral("伝票削除 not reached");
             ScopedDefaultsSeen seen;
             seen.seen->answer(ui::Answer::No);
             keys(QStringLiteral("Enter"));
             return seen.said() + QStringLiteral("; ") + stored(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE SNo = 20005"));
         },
         "画面の仕訳を削除します。\n削除してもよろしいですか。 (いいえ); 1"},
        {"伝票印刷 opens on its first field", "BtnInput3", 2,
         [&](QWidget* w) {
             QString seen = QStringLiteral("dialog never opened");
             onWindow(QStringLiteral("TInput3Pform"), [&](QWidget* d) {
                 auto* p = static_cast<journal::TInput3Pform*>(d);
                 const bool year = waitForCursor(d) && peltest::waitUntil([p] { return p->fromYear()->hasFocus(); });
                 seen = year ? QStringLiteral("on 自 year, ") + selection(p->fromYear()) : QStringLiteral("on ") + cursorAt();
                 d->close();
             });
             if (!tabTo(journal(w)->button(QStringLiteral("伝票印刷")), true)) return QStringLiteral("button not reached");
             keys(QStringLiteral("Enter"));
             return seen;
         },
         "on 自 year, 2026 selected"},
        {"振替仕訳入力, a sub-account code erased", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!toDebitAmount(s, QStringLiteral("20001"))) return QStringLiteral("debit amount not reached");
             // 20001 credits 21010-201.
             for (int i = 0; i < 8 && entryCursor(s) != QStringLiteral("line 1 貸方補助"); ++i) keys(QStringLiteral("Tab"));
             const QString name = s->grid()->edit(1, F::RHKamoku)->text();
             keys(QStringLiteral("Backspace"));
             return QStringLiteral("%1 → code '%2', name '%3'")
                 .arg(name.isEmpty() ? QStringLiteral("no name") : QStringLiteral("named"), s->grid()->edit(1, F::RHCode)->text(),
                      s->grid()->edit(1, F::RHKamoku)->text());
         },
         "named → code '', name ''"},

        // Item: Enter in a date moves on; the command runs when the cursor is on it.
        {"伝票印刷, Enter through the dates", "BtnInput3", 2,
         [&](QWidget* w) {
             QString seen = QStringLiteral("dialog never opened");
             onWindow(QStringLiteral("TInput3Pform"), [&](QWidget* d) {
                 seen = enterThroughDate(d, &previews);
                 d->close();
             });
             if (!tabTo(journal(w)->button(QStringLiteral("伝票印刷")), true)) return QStringLiteral("button not reached");
             keys(QStringLiteral("Enter"));
             return seen;
         },
         "month next, day next, 2026/5/31, runs 0"},
        {"日記帳印刷, Enter through the dates", "BtnInput3", 2,
         [&](QWidget* w) {
             QString seen = QStringLiteral("dialog never opened");
             onWindow(QStringLiteral("TInput3Pform2"), [&](QWidget* d) {
                 seen = enterThroughDate(d, &previews);
                 d->close();
             });
             if (!tabTo(journal(w)->button(QStringLiteral("日記帳印刷")), true)) return QStringLiteral("button not reached");
             keys(QStringLiteral("Enter"));
             return seen;
         },
         "month next, day next, 2026/5/31, runs 0"},
        {"消費税計算, Enter through the period", "BtnSyohizei", 2,
         [&](QWidget* d) { return enterThroughDate(d, &previews); }, "month next, day next, 2026/5/31, runs 0"},
        {"決算書's 集計期間, Enter on the focused 実行", "BtnKessan", 2,
         [&](QWidget* d) {
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return d->isVisible() ? QStringLiteral("still open") : QStringLiteral("ran");
         },
         // The session year's statement does not balance, and says so.
         "ran boxes:この決算書は正しくありません。\n試算表などで調べてください。"},
        {"総勘定元帳's 集計期間, Enter on the focused 実行", "BtnMotocyou", 2,
         [&](QWidget* d) {
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return d->isVisible() ? QStringLiteral("still open") : QStringLiteral("ran");
         },
         "ran"},

        // Item: every opening of a period dialog starts on the 自 year, selected, also after a run
        // (実行 is disabled while the run works, which once left the cursor on キャンセル for good).
        // The runs above opened 決算書's and 総勘定元帳's; 試算表 shares 総勘定元帳's dialog.
        {"決算書, the next opening starts on 年", "BtnKessan", 2, [&](QWidget* d) { return periodOpening(d); },
         "QSpinBox SpinEdit1, 2026 selected; 2027 Enter: year 2027, on QSpinBox SpinEdit2"},
        {"総勘定元帳 from the menu, the next opening starts on 年", "BtnMotocyou", 2,
         [&](QWidget* d) { return periodOpening(d); },
         "QSpinBox SpinEdit1, 2026 selected; 2027 Enter: year 2027, on QSpinBox SpinEdit2"},
        {"総勘定元帳's 期間変更 after a run starts on 年", "BtnMotocyou", 2,
         [&](QWidget* d) {
             // The ledger asks for its account first.
             onWindow(QStringLiteral("Tkamoku_SEL"), [](QWidget* picker) { picker->close(); });
             onWindow(QStringLiteral("Tmotocyou"), [this](QWidget* ledger) {
                 onWindow(QStringLiteral("Tkikan1B"), [this](QWidget* again) {
                     later = periodOpening(again);
                     again->close();
                 });
                 // The cursor may stand in the ledger's lines, where Tab goes from cell to cell:
                 // Ctrl+Tab leaves them first.
                 waitForCursor(ledger);
                 for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
                     if (qobject_cast<QAbstractItemView*>(f)) {
                         keys(QStringLiteral("Ctrl+Tab"));
                         break;
                     }
                 if (!tabTo(static_cast<books::Tmotocyou*>(ledger)->BtnPeriod)) later = QStringLiteral("期間変更 not reached");
                 keys(QStringLiteral("Enter"));
                 ledger->close();
             });
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return QStringLiteral("ran");
         },
         "ran then: QSpinBox SpinEdit1, 2026 selected; 2027 Enter: year 2027, on QSpinBox SpinEdit2"},
        // Item: 試算表 opens at its size after its totals check on the session year, which does not
        // balance, and the next opening of its period starts on 年.
        {"試算表 on the unbalanced year opens at its size", "BtnShisan", 2,
         [&](QWidget* d) {
             onWindow(QStringLiteral("Tshisanhyou1"), [this](QWidget* s) {
                 const int rows = rowsInView(static_cast<books::Tshisanhyou1*>(s)->grid(0));
                 later = rows >= 20 ? QStringLiteral("20 rows or more in view") : QStringLiteral("%1 rows in view").arg(rows);
                 s->close();
             });
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return QStringLiteral("ran");
         },
         "ran then: 20 rows or more in view boxes:B/SとP/Lの画面下部の金額が一致していませんので、調べてください。"},
        {"試算表, the next opening starts on 年", "BtnShisan", 2, [&](QWidget* d) { return periodOpening(d); },
         "QSpinBox SpinEdit1, 2026 selected; 2027 Enter: year 2027, on QSpinBox SpinEdit2"},

        // Item: a level refused on a detail line goes back at once; the line stays a detail line
        // and its cells take keys (a 9 once stayed, made the line a heading and shut it).
        {"活動区分資金, levels refused on a detail line", "BtnKessan", 2,
         [&](QWidget* d) {
             onWindow(QStringLiteral("Tkessansyo1"), [this](QWidget* k) {
                 onWindow(QStringLiteral("TkatudoShikin"), [this](QWidget* a) {
                     later = levelsTyped(static_cast<statements::TkatudoShikin*>(a));
                     later += QStringLiteral("; ") + storedWork(QStringLiteral("SELECT ID, 残高合計, FlgA FROM kamoku3 WHERE ID = 30"));
                     // Closing asks whether to print the changed amounts first: no.
                     script->answer(ui::Answer::No);
                     a->close();
                 });
                 if (!tabTo(static_cast<statements::Tkessansyo1*>(k)->BtnKatudo)) later = QStringLiteral("活動区分資金 not reached");
                 keys(QStringLiteral("Enter"));
                 k->close();
             });
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return QStringLiteral("ran");
         },
         "ran then: 9: on 30 FlgA showing 0, 金額 open; 5: on 30 FlgA showing 0, 金額 open; 700000: 0 beeps; 30|700000|0 "
         "boxes:この決算書は正しくありません。\n試算表などで調べてください。/" +
             statements::kKatudoLevelRefused.arg(9) + "/" + statements::kKatudoLevelRefused.arg(5) + "/" +
             statements::kKatudoChangedQuestion},

        // Item: no dead ends. Ctrl+Tab leaves a grid; the commands are met by Tab.
        {"振替仕訳入力, its commands in the Tab order", "BtnInput3", 2,
         [&](QWidget* w) {
             // A stored voucher, which 伝票削除 and 単票印刷 act on.
             if (!tabTo(journal(w)->searchNumber(), true)) return QStringLiteral("number field not reached");
             keys(QStringLiteral("20005 Enter"));
             if (!tabTo(journal(w)->yearField(), true)) return QStringLiteral("year not reached");
             QStringList met = tabbedButtons(8);
             tabTo(journal(w)->yearField(), true);
             met += tabbedButtons(30, true);
             QStringList missing;
             for (const char* c : {"伝票削除", "行挿入", "行削除", "伝票印刷", "補助作業", "単票印刷", "書込（F7)", "閉じる"})
                 if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
             return QStringLiteral("missing: ") + missing.join(QLatin1Char(' '));
         },
         "missing: "},
        {"仕訳一覧表, from the grid to 仕訳検索", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             QTabBar* bar = s->tabs()->tabBar();
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached");
             keys(QStringLiteral("Right"));
             controls::TLibGrid* list = s->listTab()->findChild<controls::TLibGrid*>();
             if (!tabTo(list)) return QStringLiteral("list not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             const QString left = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             if (!tabTo(list) || !tabTo(bar)) return QStringLiteral("tab bar not reached from the list");
             keys(QStringLiteral("Right"));
             return left + QLatin1Char(' ') + s->tabs()->tabText(s->tabs()->currentIndex());
         },
         "left 仕訳検索"},
        {"部門登録, out of the grid to its commands", "BtnBumon", 0,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(g)) return QStringLiteral("grid not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             const QString left = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             tabTo(g);
             keys(QStringLiteral("Ctrl+Shift+Tab"));
             const QString back = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             const QStringList met = tabbedButtons();
             QStringList missing;
             for (const char* c : {"部門の新規追加", "実行", "キャンセル"})
                 if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
             return left + QLatin1Char(' ') + back + QStringLiteral(", missing: ") + missing.join(QLatin1Char(' '));
         },
         "left left, missing: "},
        // Item: Tab and Ctrl+Tab on a cell being typed write it and move on, as they do once it is
        // written (the cell's own editor stood next in the Tab order and took the cursor back).
        {"部門登録, Tab on the last cell being typed, Ctrl+Tab on a name", "BtnBumon", 0,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("3")) || !rightTo(g, QStringLiteral("F1"))) return QStringLiteral("no last cell");
             keys(QStringLiteral("1 Tab"));
             const QString tab = gridWithCursor() ? QStringLiteral("stays on ") + columnAt(g) : QStringLiteral("left for ") + cursorAt();
             if (!tabTo(g) || !rightTo(g, QStringLiteral("Bumonmei"))) return QStringLiteral("no name");
             keys(QStringLiteral("Bschool Ctrl+Tab"));
             const QString ctrlTab = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left for ") + cursorAt();
             return QStringLiteral("Tab %1; Ctrl+Tab %2; ").arg(tab, ctrlTab) +
                    stored(QStringLiteral("SELECT code, Bumonmei, F1 FROM BUMON WHERE code = 3"));
         },
         "Tab left for QLineEdit Bum1; Ctrl+Tab left for QLineEdit Bum1; 3|Bschool|1"},
        {"予算設定, Ctrl+Tab on a 当初予算 being typed", "BtnYosan", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             if (!tabTo(g) || !rightTo(g, QStringLiteral("当初予算")) || !downTo(g, QStringLiteral("41010")))
                 return QStringLiteral("no amount");
             keys(QStringLiteral("40000 Ctrl+Tab"));
             const QString ctrlTab = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left for ") + cursorAt();
             if (!tabTo(g)) return QStringLiteral("grid not reached again");
             keys(QStringLiteral("41000 Tab"));
             return QStringLiteral("Ctrl+Tab %1; Tab on to %2, which shows %3; ")
                        .arg(ctrlTab, columnAt(g), g->cellText(g->currentIndex().row(), g->columnOfField(QStringLiteral("当初予算")))) +
                    stored(QStringLiteral("SELECT code, 当初予算 FROM Mkamoku WHERE B_ID = 2 AND code = '41010'"));
         },
         "Ctrl+Tab left for QLineEdit EditEx1; Tab on to 補正額１, which shows 41,000; 41010|40000"},
        {"現金・預金入力, Tab and Ctrl+Tab on a 日付 being typed", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>();
             if (!tabTo(g) || !rightTo(g, QStringLiteral("hizuke"))) return QStringLiteral("no date");
             const int row = g->currentIndex().row();
             const int day = g->columnOfField(QStringLiteral("hizuke"));
             keys(QStringLiteral("2026/05/21 Ctrl+Tab"));
             const QString ctrlTab = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left for ") + cursorAt();
             const QString date = g->cellText(row, day);
             if (!tabTo(g) || g->currentIndex().column() != day) return QStringLiteral("no date again");
             keys(QStringLiteral("2026/05/20 Tab"));
             const QString tab = gridWithCursor() ? QStringLiteral("on to ") + columnAt(g) : QStringLiteral("left for ") + cursorAt();
             return QStringLiteral("Ctrl+Tab %1 (%2); Tab %3 (%4)").arg(ctrlTab, date, tab, g->cellText(row, day));
         },
         "Ctrl+Tab left for QPushButton 新規伝票 (2026/05/21); Tab on to 相手科目 (2026/05/20)"},
        // Item: a question before something that cannot be undone defaults to いいえ.
        {"現金・預金入力, Ctrl+Delete asks with いいえ as its default", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>();
             if (!tabTo(g)) return QStringLiteral("grid not reached");
             const QString line = g->cellText(g->currentIndex().row(), 0);
             const QString before = stored(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE SNo = %1").arg(line.toInt()));
             ScopedDefaultsSeen seen;
             seen.seen->answer(ui::Answer::No);
             keys(QStringLiteral("Ctrl+Del"));
             const QString after = stored(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE SNo = %1").arg(line.toInt()));
             // The line under the cursor is the book's last (the cases before may have stored later ones).
             return QStringLiteral("%1 lines, then %2; ").arg(before, after) + seen.said().replace(line, QStringLiteral("<last>"));
         },
         "1 lines, then 1; <last>-1の伝票を削除してもよいですか？ (いいえ)"},
        {"新年度更新処理, the open folder typed is refused before any question", "BtnShinnendo", 0,
         [&](QWidget* d) {
             auto* s = static_cast<migration::TShinnendo*>(d);
             if (!tabTo(s->Edit2)) return QStringLiteral("新年度 not reached");
             ScopedDefaultsSeen seen;
             keys(QStringLiteral("2026/"));
             if (!tabTo(s->Button1)) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return seen.said();
         },
         "同名のデータフォルダが既に存在しますので、実行できません。 (other)"},
        {"新年度更新処理 offers the next year's folder; its question defaults to いいえ", "BtnShinnendo", 0,
         [&](QWidget* d) {
             auto* s = static_cast<migration::TShinnendo*>(d);
             if (!waitForCursor(d)) return QStringLiteral("no cursor");
             const QString offered = cursorAt() + QStringLiteral(" ") + selection(s->Edit2);
             ScopedDefaultsSeen seen;
             seen.seen->answer(ui::Answer::No);
             if (!tabTo(s->Button1)) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return offered + QStringLiteral("; ") + seen.said();
         },
         "pel::controls::TLibEdit Edit2 2027/ selected; 新年度更新処理を実行しますが、実行してもよろしいでしょうか？ (いいえ)"},
        {"現金・預金入力, out of the grid to its commands", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>();
             if (!tabTo(g)) return QStringLiteral("grid not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             const QString left = gridWithCursor() ? QStringLiteral("stays") : QStringLiteral("left");
             const QStringList met = tabbedButtons();
             QStringList missing;
             for (const char* c : {"新規伝票", "データ書込", "削除", "閉じる"})
                 if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
             return left + QStringLiteral(", missing: ") + missing.join(QLatin1Char(' '));
         },
         "left, missing: "},
    };
    for (const KeyCase& c : cases) run(c);
}

// The main menu's department list: Tab and Enter go on to the commands, 振替仕訳入力 first, and
// Enter on a command runs it.
TEST_F(KeyboardTest, MenuCommandsFromTheDepartmentList)
{
    auto* list = menu->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(tabTo(list));
    keys(QStringLiteral("Tab"));
    EXPECT_EQ(cursorAt(), QStringLiteral("QPushButton 振替仕訳入力"));
    keys(QStringLiteral("BackTab"));
    EXPECT_TRUE(list->hasFocus());
    // The department 2 A高等学校 chosen with the arrows, Enter goes on to the commands.
    keys(QStringLiteral("Up Up Up Up Down Down Enter"));
    EXPECT_EQ(cursorAt(), QStringLiteral("QPushButton 振替仕訳入力"));
    const QStringList met = tabbedButtons(30);
    for (const char* c : {"現金・預金入力", "総勘定元帳", "試算表", "決算書", "終了"})
        EXPECT_TRUE(met.contains(QString::fromUtf8(c))) << c;
    ASSERT_TRUE(tabTo(menu->commandButton(QStringLiteral("BtnInput3"))));
    QString opened;
    onWindow(QStringLiteral("TInput3"), [&](QWidget* s) {
        opened = s->windowTitle();
        s->close();
    });
    keys(QStringLiteral("Enter"));
    EXPECT_TRUE(opened.startsWith(QStringLiteral("データパス名【"))) << opened.toStdString();
    EXPECT_EQ(script->texts(), QStringList{});
}

namespace {

// The controls the cursor meets on `most` presses of Tab from where it is, each once and in the
// order met: a button or check box by its caption, a label by its text, a field by its object name.
QStringList metByTab(int most = 60)
{
    QStringList met;
    for (int i = 0; i < most; ++i) {
        keys(QStringLiteral("Tab"));
        QWidget* w = QApplication::focusWidget();
        QString name;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) name = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w)) name = l->text();
        else if (w) name = w->objectName();
        name.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('&'));
        if (!name.isEmpty() && !met.contains(name)) met << name;
    }
    return met;
}

// The named ones of `wanted` that `met` lacks, joined by blanks.
QString missingOf(const QStringList& met, std::initializer_list<const char*> wanted)
{
    QStringList missing;
    for (const char* c : wanted)
        if (!met.contains(QString::fromUtf8(c))) missing << QString::fromUtf8(c);
    return missing.join(QLatin1Char(' '));
}

// Leaves a grid or list the cursor stands in (Tab moves from cell to cell there).
void outOfLists()
{
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (qobject_cast<QAbstractItemView*>(f)) {
            keys(QStringLiteral("Ctrl+Tab"));
            return;
        }
}

// Opens 調書作成 from voucher entry on stored voucher `number` and runs act on it.
QString onCyosyo(journal::TInput3* s, const QString& number, std::function<QString(journal::Tcyosyosettei*)> act)
{
    if (!tabTo(s->searchNumber(), true)) return QStringLiteral("number field not reached");
    keys(number + QStringLiteral(" Enter"));
    QString seen = QStringLiteral("調書作成 never opened");
    onWindow(QStringLiteral("Tcyosyosettei"), [&](QWidget* d) {
        seen = waitForCursor(d) ? act(static_cast<journal::Tcyosyosettei*>(d)) : QStringLiteral("no cursor");
        d->close();
    });
    if (!tabTo(s->button(QStringLiteral("調　書")), true)) return QStringLiteral("調　書 not reached");
    keys(QStringLiteral("Enter"));
    return seen;
}

}  // namespace

// The smaller items of keyboard entry, one case each on a fresh session year: what arrives selected,
// what looks editable, which lists switch only by a deliberate choice, the calendar, Tab in notes,
// labels and check boxes reached by Tab, Enter in a number range, and the screens' own titles.
TEST_F(KeyboardTest, SmallerItems)
{
    auto journal = [](QWidget* w) { return qobject_cast<journal::TInput3*>(w); };
    // The help documents a case opens, by file name.
    QString opened;
    controls::ScopedDocumentOpener opener([&opened](const QString& target) {
        opened += QStringLiteral(" opened ") + target.section(QLatin1Char('/'), -1);
        return true;
    });
    core::writeSetting((*dm)->HM(), QString::fromLatin1(core::setting::HomePageUrl), QStringLiteral("https://help.invalid/"));

    const KeyCase cases[] = {
        // Item: a window opens with its first field selected, so that what is typed replaces it.
        {"調書作成 opens on its first number, selected", "BtnInput3", 2,
         [&](QWidget* w) {
             return onCyosyo(journal(w), QStringLiteral("20001"), [](journal::Tcyosyosettei* c) {
                 const QString at = cursorAt() + QStringLiteral(" ") + selection(c->fromNo());
                 keys(QStringLiteral("20003"));
                 return at + QStringLiteral("; 20003 typed: ") + c->fromNo()->text();
             });
         },
         "QLineEdit  20001 selected; 20003 typed: 20003"},
        {"データのバックアップ opens on its folder, selected", "BtnBackup", 0,
         [&](QWidget* d) {
             if (!waitForCursor(d)) return QStringLiteral("no cursor");
             auto* folder = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
             const QString shown = selection(folder);
             keys(QStringLiteral("D:/BK"));
             return cursorAt() + (shown.endsWith(QStringLiteral(" selected")) && !shown.endsWith(QStringLiteral("not selected"))
                                      ? QStringLiteral(" selected")
                                      : QStringLiteral(" not selected: ") + shown) +
                    QStringLiteral("; typed: ") + folder->text();
         },
         "QLineEdit Edit1 selected; typed: D:/BK"},

        // Item: the ledger's period is shown, not typed: it looks read-only and keys change nothing.
        {"総勘定元帳's period takes no keys", "BtnMotocyou", 2,
         [&](QWidget* d) {
             onWindow(QStringLiteral("Tkamoku_SEL"), [](QWidget* picker) { picker->close(); });
             onWindow(QStringLiteral("Tmotocyou"), [this](QWidget* w) {
                 auto* ledger = static_cast<books::Tmotocyou*>(w);
                 waitForCursor(ledger);
                 outOfLists();
                 if (!tabTo(ledger->PeriodFrom, true)) later = QStringLiteral("自期日 not reached");
                 keys(QStringLiteral("20270101"));
                 const QPalette p = ledger->PeriodFrom->palette();
                 later += QStringLiteral("%1, shows %2 after typing")
                              .arg(p.color(QPalette::Base) == p.color(QPalette::Window) ? QStringLiteral("painted read-only")
                                                                                        : QStringLiteral("painted as a field"),
                                   ledger->PeriodFrom->text());
                 ledger->close();
             });
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return QStringLiteral("ran");
         },
         "ran then: painted read-only, shows 2026/04/01 after typing"},

        // Item: the arrows pass over the cash book's department; Alt+Down and Enter choose one.
        {"現金・預金入力, Down and then Alt+Down on 会計部門", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* book = qobject_cast<journal::Tinput4*>(d);
             QComboBox* dept = book->deptList();
             if (!tabTo(dept, true)) return QStringLiteral("会計部門 not reached");
             keys(QStringLiteral("Down Down"));
             const QString down = QStringLiteral("%1 at %2").arg(dept->currentData().toInt()).arg(cursorAt());
             keys(QStringLiteral("Alt+Down"));
             const bool open = dept->view()->isVisible();
             keys(QStringLiteral("Down Enter"));
             return QStringLiteral("Down: %1; Alt+Down: %2; Down Enter: %3, cursor in the book %4")
                 .arg(down, open ? QStringLiteral("list open") : QStringLiteral("list shut"))
                 .arg(dept->currentData().toInt())
                 .arg(gridWithCursor() == book->grid() ? QStringLiteral("yes") : cursorAt());
         },
         "Down: 2 at QComboBox ; Alt+Down: list open; Down Enter: 3, cursor in the book yes"},

        // Item: Alt+Down (and F4) open a date's calendar; Enter there chooses the day.
        {"調書作成's 起票日 by its calendar", "BtnInput3", 2,
         [&](QWidget* w) {
             return onCyosyo(journal(w), QStringLiteral("20001"), [](journal::Tcyosyosettei* c) {
                 if (!tabTo(c->kihyoubi())) return QStringLiteral("起票日 not reached");
                 const QDate before = c->kihyoubi()->date();
                 keys(QStringLiteral("Alt+Down"));
                 const bool shown = QApplication::activePopupWidget() && QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
                 keys(QStringLiteral("Right Enter"));
                 const QDate altDown = c->kihyoubi()->date();
                 keys(QStringLiteral("F4"));
                 const bool f4 = QApplication::activePopupWidget() != nullptr;
                 keys(QStringLiteral("Right Enter"));
                 return QStringLiteral("%1, calendar %2, then %3; F4 calendar %4, then %5")
                     .arg(before.toString(Qt::ISODate), shown ? QStringLiteral("open") : QStringLiteral("shut"),
                          altDown.toString(Qt::ISODate), f4 ? QStringLiteral("open") : QStringLiteral("shut"),
                          c->kihyoubi()->date().toString(Qt::ISODate));
             });
         },
         "2026-06-15, calendar open, then 2026-06-16; F4 calendar open, then 2026-06-17"},

        // Item: Tab leaves a field of several lines (it once typed a tab character into 備考).
        {"調書作成's 備考, Tab after a note", "BtnInput3", 2,
         [&](QWidget* w) {
             return onCyosyo(journal(w), QStringLiteral("20001"), [](journal::Tcyosyosettei* c) {
                 if (!c->bikou()->isVisible()) return QStringLiteral("備考 not shown");
                 if (!tabTo(c->bikou())) return QStringLiteral("備考 not reached");
                 keys(QStringLiteral("Paid Tab"));
                 return QStringLiteral("備考 %1, cursor %2").arg(c->bikou()->toPlainText(), c->bikou()->hasFocus() ? "stays" : "left");
             });
         },
         "備考 Paid, cursor left"},

        // Item: every check box and help label of voucher entry is met by Tab and works by Space
        // or Enter; 整理伝票 ticked by keys is stored with the voucher.
        {"振替仕訳入力, its check boxes and help labels by Tab", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             if (!tabTo(s->yearField(), true)) return QStringLiteral("year not reached");
             const QString boxes = missingOf(metByTab(), {"整理伝票", "未決済伝票", "予算表示", "小さい文字"});
             // The search tab's help, by Tab from the tab bar.
             QTabBar* bar = s->tabs()->tabBar();
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached");
             // A change of tab puts the cursor in the tab: back to the bar for the next one.
             keys(QStringLiteral("Right"));
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached on 仕訳一覧表");
             keys(QStringLiteral("Right"));
             QWidget* help = nullptr;
             for (auto* b : s->searchTab()->findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("仕訳検索について")) help = b;
             if (!tabTo(help)) return QStringLiteral("boxes missing: ") + boxes + QStringLiteral("; 仕訳検索について not reached");
             opened.clear();
             keys(QStringLiteral("Enter"));
             const QString helpOpened = opened;
             // Back on the voucher: a new one typed, 整理伝票 ticked by Space, written by F7.
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached again");
             keys(QStringLiteral("Left"));
             if (!tabTo(bar, true)) return QStringLiteral("tab bar not reached on 仕訳一覧表 again");
             keys(QStringLiteral("Left"));
             keys(QStringLiteral("F5"));
             if (!tabTo(s->dayField(), true)) return QStringLiteral("day not reached");
             keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter"));
             const QString number = s->numberField()->text();
             QCheckBox* seiri = nullptr;
             for (auto* c : s->findChildren<QCheckBox*>())
                 if (c->text() == QStringLiteral("整理伝票")) seiri = c;
             if (!tabTo(seiri, true)) return QStringLiteral("整理伝票 not reached");
             keys(QStringLiteral("Space F7"));
             return QStringLiteral("boxes missing: %1;%2; ").arg(boxes, helpOpened) +
                    stored(QStringLiteral("SELECT Lkingaku, FlgU FROM denpyou1 WHERE SNo = %1").arg(number));
         },
         "boxes missing: ; opened shiwake_search.pdf; 440|1"},
        {"現金・預金入力, its help label by Tab and Space", "BtnInput4", 2,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>();
             if (!tabTo(g)) return QStringLiteral("grid not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             QLabel* help = nullptr;
             for (auto* l : d->findChildren<QLabel*>())
                 if (l->text().endsWith(QStringLiteral("ダブルクリック"))) help = l;
             if (!tabTo(help)) return QStringLiteral("help not reached");
             opened.clear();
             script->answer(ui::Answer::Ok);
             keys(QStringLiteral("Space"));
             return QStringLiteral("help:") + opened;
         },
         "help: opened genyokin_input.pdf boxes:インターネットへ接続　説明書を表示します。"},

        // Item: Enter in 伝票番号範囲's 自 goes on to 至; 実行 with a range missing refuses.
        {"伝票印刷 by voucher numbers, Enter in 自 and 実行 with 至 empty", "BtnInput3", 2,
         [&](QWidget* w) {
             // 伝票番号順, the range of the last print emptied.
             (*dm)->HM().exec(QStringLiteral("UPDATE Regist SET P2 = 1, S1 = '', S2 = '' WHERE ID = 1"));
             QString seen = QStringLiteral("dialog never opened");
             onWindow(QStringLiteral("TInput3Pform"), [&](QWidget* d) {
                 const QList<QLineEdit*> numbers = d->findChildren<QLineEdit*>();
                 QLineEdit* from = nullptr;
                 QLineEdit* to = nullptr;
                 for (QLineEdit* e : numbers)
                     if (e->isVisible() && !qobject_cast<QAbstractSpinBox*>(e->parentWidget())) (from ? to : from) = e;
                 auto* run = d->findChild<QPushButton*>();
                 for (auto* b : d->findChildren<QPushButton*>())
                     if (b->text() == QStringLiteral("実　　行")) run = b;
                 if (!from || !to || !tabTo(from)) {
                     seen = QStringLiteral("自 not reached");
                     d->close();
                     return;
                 }
                 const int before = previews;
                 keys(QStringLiteral("20001 Enter"));
                 const QString enter = to->hasFocus() ? QStringLiteral("on 至") : cursorAt();
                 keys(QStringLiteral("Enter"));
                 const int afterEnter = previews - before;
                 if (!tabTo(run)) {
                     seen = QStringLiteral("実行 not reached");
                     d->close();
                     return;
                 }
                 keys(QStringLiteral("Enter"));
                 const QString refused = QStringLiteral("runs %1, %2").arg(previews - before).arg(to->hasFocus() ? QStringLiteral("on 至") : cursorAt());
                 // 至 below 自 is refused as well.
                 keys(QStringLiteral("20000"));
                 tabTo(run);
                 keys(QStringLiteral("Enter"));
                 const int reversed = previews - before;
                 keys(QStringLiteral("20003"));
                 tabTo(run);
                 keys(QStringLiteral("Enter"));
                 seen = QStringLiteral("Enter in 自: %1, Enter in 至 runs %2; 実行 with 至 empty: %3; 20001～20000: runs %4; "
                                       "20001～20003: runs %5")
                            .arg(enter)
                            .arg(afterEnter)
                            .arg(refused)
                            .arg(reversed)
                            .arg(previews - before);
                 d->close();
             });
             if (!tabTo(journal(w)->button(QStringLiteral("伝票印刷")), true)) return QStringLiteral("button not reached");
             keys(QStringLiteral("Enter"));
             return seen;
         },
         "Enter in 自: on 至, Enter in 至 runs 0; 実行 with 至 empty: runs 0, on 至; 20001～20000: runs 0; 20001～20003: runs 1 boxes:" +
             journal::kMsgVoucherRangeEmpty + "/" + journal::kMsgVoucherRangeReversed},

        // Item: each screen has its own title after the data folder the main menu shows.
        {"振替仕訳入力's title", "BtnInput3", 2, [](QWidget* d) { return d->windowTitle(); }, "データパス名【2026/】　振替仕訳入力"},
        {"現金・預金入力's title", "BtnInput4", 2, [](QWidget* d) { return d->windowTitle(); }, "データパス名【2026/】　現金・預金入力"},
        {"繰越金設定's title", "BtnKurikoshi", 2, [](QWidget* d) { return d->windowTitle(); }, "データパス名【2026/】　繰越金設定"},
        {"予算設定's title", "BtnYosan", 2, [](QWidget* d) { return d->windowTitle(); }, "データパス名【2026/】　予算設定"},
        {"会計期首's title", "BtnKaikeiKisyu", 0, [](QWidget* d) { return d->windowTitle(); }, "データパス名【2026/】　会計期首"},
        {"按分比設定's title", "BtnAnbun", 0, [](QWidget* d) { return d->windowTitle(); },
         // The session year has no ratios yet: the screen shows the chart's rows without asking
         // (nothing is written until the clerk runs a command).
         "データパス名【2026/】　按分比設定"},
        {"勘定科目設定's title and its 補助科目の設定", "BtnKamoku", 2,
         [&](QWidget* d) {
             auto* chart = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(chart) || !downTo(chart, QStringLiteral("21010"))) return QStringLiteral("21010 not reached");
             QString sub = QStringLiteral("補助科目の設定 never opened");
             onWindow(QStringLiteral("THojokamoku"), [&](QWidget* h) {
                 sub = h->windowTitle();
                 h->close();
             });
             keys(QStringLiteral("Ctrl+Tab"));
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BtnHojo")))) return QStringLiteral("補助科目の設定 not reached");
             keys(QStringLiteral("Enter"));
             return d->windowTitle() + QStringLiteral(", ") + sub;
         },
         "データパス名【2026/】　勘定科目設定, 補助科目の設定"},
        {"the 摘要 dictionary's title", "BtnInput3", 2,
         [&](QWidget* w) {
             journal::TInput3* s = journal(w);
             QString title = QStringLiteral("dictionary never opened");
             onWindow(QStringLiteral("Ttekiyou"), [&](QWidget* d) {
                 title = d->windowTitle();
                 d->close();
             });
             if (!tabTo(s->dayField(), true)) return QStringLiteral("day not reached");
             keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter Enter"));
             return title;
         },
         "摘要の選択"},
        {"固定資産明細表's 注記 titled with its heading", "BtnKessan", 2,
         [&](QWidget* d) {
             onWindow(QStringLiteral("Tkessansyo1"), [this](QWidget* k) {
                 onWindow(QStringLiteral("Tkoteimeisai"), [this](QWidget* m) {
                     onWindow(QStringLiteral("Tcyuki"), [this](QWidget* n) {
                         later = n->windowTitle();
                         n->close();
                     });
                     if (!tabTo(static_cast<statements::ScheduleScreen*>(m)->Button3)) later = QStringLiteral("注記 not reached");
                     keys(QStringLiteral("Enter"));
                     m->close();
                 });
                 if (!tabTo(static_cast<statements::Tkessansyo1*>(k)->BtnKotei)) later = QStringLiteral("固定資産明細表 not reached");
                 keys(QStringLiteral("Enter"));
                 k->close();
             });
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))) return QStringLiteral("実行 not reached");
             keys(QStringLiteral("Enter"));
             return QStringLiteral("ran");
         },
         "ran then: 固定資産明細表の脚注"},
    };
    for (const KeyCase& c : cases) run(c);
}

