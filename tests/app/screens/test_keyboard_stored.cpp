// What keys store, compared with the rows the year then holds: a 0 typed into an empty number cell
// is a value, a department added takes the name typed next and its copy of the chart however
// 部門登録 is left, under one voucher series a line's department stays that line's, the questions
// before destructive commands open on いいえ, and the words of the questions say what is so.
#include "KeyboardFixture.h"

#include "controls/TLibGrid.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput_Work2.h"
#include "masters/bumon/Departments.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/Tyosan.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace keyboardtest;
using namespace pel;

namespace {

QString answerName(ui::Answer a)
{
    switch (a) {
    case ui::Answer::Yes: return QStringLiteral("はい");
    case ui::Answer::No: return QStringLiteral("いいえ");
    case ui::Answer::Cancel: return QStringLiteral("キャンセル");
    case ui::Answer::Ok: return QStringLiteral("OK");
    }
    return {};
}

// A push button of `window` by its caption, blanks removed.
QPushButton* buttonOf(QWidget* window, const QString& caption)
{
    for (auto* b : window->findChildren<QPushButton*>()) {
        QString c = b->text();
        c.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('&'));
        if (c == caption && b->isVisible()) return b;
    }
    return nullptr;
}

// Where the cursor stands in a grid: its field, or where it is instead.
QString gridCursor(controls::TLibGrid* g)
{
    if (gridWithCursor() != g) return cursorAt();
    return QStringLiteral("grid on ") + g->gridColumn(g->currentIndex().column()).field;
}

// 勘定科目設定 on 21010 with 部門別の名称 する, then 部門別名称変更: the department names of its
// sub-accounts. Empty when it opened; else the step that failed.
QString toDepartmentNames(QWidget* d)
{
    auto* chart = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
    if (!tabTo(chart) || !downTo(chart, QStringLiteral("21010"))) return QStringLiteral("21010 not reached");
    keys(QStringLiteral("Ctrl+Tab"));
    auto* own = d->findChild<QRadioButton*>(QStringLiteral("NamesOwn"));
    if (!own->isChecked()) {
        // The radio buttons of 部門別の名称 are one stop of Tab, on する: Space chooses it.
        if (!tabTo(own)) return QStringLiteral("する not reached");
        keys(QStringLiteral("Space"));
        if (!own->isChecked()) return QStringLiteral("する not chosen");
    }
    if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BtnHojoName")))) return QStringLiteral("部門別名称変更 not reached");
    keys(QStringLiteral("Enter"));
    return {};
}

const QString kDepartments = QStringLiteral("SELECT code, Bumonmei FROM BUMON WHERE code > 0 ORDER BY code");
// Whether the department added last holds a copy of every account of the chart.
const QString kNewestCopied = QStringLiteral(
    "SELECT (SELECT count(*) FROM Mkamoku WHERE B_ID = (SELECT max(code) FROM BUMON)) = (SELECT count(*) FROM kamoku) "
    "AND (SELECT count(*) FROM kamoku) > 0");

}  // namespace

TEST_F(KeyboardTest, WhatKeysStore)
{
    // The button the last box opened on.
    auto opensOn = [this] { return script->defaults.isEmpty() ? QStringLiteral("no box") : answerName(script->defaults.back()); };

    const KeyCase cases[] = {
        // An empty flag and a typed 0 are different values: the new account stores 0, not empty.
        {"勘定科目設定, a new account with 0 typed into FlgA, FlgC and 補助科目", "BtnKamoku", 2,
         [&](QWidget* d) {
             auto* chart = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(chart) || !downTo(chart, QStringLiteral("21010"))) return QStringLiteral("21010 not reached");
             // code, 科目名, FlgA 0, FlgB left empty, FlgC 0, 小科目 left empty, 補助科目 0; Up posts.
             keys(QStringLiteral("Insert 45990 Enter Test Enter 0 Enter Enter 0 Enter Enter 0 Up"));
             return stored(QStringLiteral("SELECT code, 科目名, FlgA, FlgB, FlgC, FlgE, FlgD FROM kamoku WHERE code = '45990'"));
         },
         "45990|Test|0|-|0|-|0"},
        // The account so made is one voucher entry takes: its code stays and the cursor moves on.
        {"振替仕訳入力, the new account 45990 as the debit", "BtnInput3", 2,
         [&](QWidget* w) {
             auto* s = qobject_cast<journal::TInput3*>(w);
             if (!waitForCursor(s) || !tabTo(s->dayField(), true)) return QStringLiteral("day not reached");
             keys(QStringLiteral("Enter 45990 Enter"));
             return QStringLiteral("debit %1 %2").arg(s->grid()->lines()[0].LCode, s->grid()->lines()[0].Lkamoku);
         },
         "debit 45990 Test"},

        // 部門の新規追加 puts the keys on the new row's name: the name lands there and Enter adds
        // no second department. The new department has its copy of the chart at once.
        {"部門登録, 部門の新規追加, a name and Enter", "BtnBumon", 0,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("Button7")))) return QStringLiteral("部門の新規追加 not reached");
             keys(QStringLiteral("Enter"));
             const QString at = gridCursor(g);
             keys(QStringLiteral("Dorm Enter Up"));
             return QStringLiteral("%1; ").arg(at) + stored(kDepartments) + QStringLiteral("; copy ") + stored(kNewestCopied);
         },
         "grid on Bumonmei; 1|高校法人計, 2|A高等学校, 3|B中学校, 4|Dorm; copy 1"},
        // Left by Escape and はい, the department added keeps its name and its copy of the chart.
        {"部門登録, a department added and named, then Escape and はい twice", "BtnBumon", 0,
         [&](QWidget* d) {
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("Button7")))) return QStringLiteral("部門の新規追加 not reached");
             keys(QStringLiteral("Enter Dorm"));
             script->answer(ui::Answer::Yes);
             keys(QStringLiteral("Esc"));  // the open cell: はい posts it, the screen stays
             const QString first = d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
             script->answer(ui::Answer::Yes);
             keys(QStringLiteral("Esc"));  // the screen: はい keeps the departments and leaves
             return QStringLiteral("%1, then %2; ").arg(first, d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")) +
                    stored(kDepartments) + QStringLiteral("; copy ") + stored(kNewestCopied);
         },
         // The department the case before added stays (いいえ put back its name, not the addition).
         QStringLiteral("open, then closed; 1|高校法人計, 2|A高等学校, 3|B中学校, 4|-, 5|Dorm; copy 1 boxes:") +
             masters::depttext::KeepChanges + QLatin1Char('/') + masters::depttext::KeepChanges},

        // Destructive questions open on いいえ.
        {"部門登録, 部門削除", "BtnBumon", 0,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("DBGrid1"));
             if (!tabTo(g) || !downTo(g, QStringLiteral("3"))) return QStringLiteral("3 not reached");
             keys(QStringLiteral("Ctrl+Tab"));
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("Button5")))) return QStringLiteral("部門削除 not reached");
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Enter"));
             return QStringLiteral("opens on %1; ").arg(opensOn()) + stored(kDepartments);
         },
         "opens on いいえ; 1|高校法人計, 2|A高等学校, 3|B中学校, 4|-, 5|Dorm "
         "boxes:カーソルポインタがある部門を削除します。\n\nこの処理を実行する前に必ずデータのバックアップコピーをしてデータを保全してください。"},
        {"データロック's 実行", "BtnLock", 0,
         [&](QWidget* d) {
             if (!tabTo(buttonOf(d, QStringLiteral("実行")))) return QStringLiteral("実行 not reached");
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Enter"));
             return QStringLiteral("opens on %1, %2").arg(opensOn(), d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
         },
         "opens on いいえ, open boxes:実行してもよいですか。"},
        {"補助作業's 伝票削除の実行", "BtnInput3", 2,
         [&](QWidget* w) {
             auto* entry = qobject_cast<journal::TInput3*>(w);
             onWindow(QStringLiteral("TInput_Work2"), [&](QWidget* a) {
                 auto* aux = static_cast<journal::TInput_Work2*>(a);
                 if (!tabTo(aux->rangeFrom())) later = QStringLiteral("range not reached");
                 keys(QStringLiteral("20001 Enter 20002"));
                 if (!tabTo(aux->button(QStringLiteral("伝票削除の実行")))) later = QStringLiteral("伝票削除の実行 not reached");
                 script->answer(ui::Answer::No);
                 keys(QStringLiteral("Enter"));
                 later += QStringLiteral("opens on %1; ").arg(opensOn()) +
                          stored(QStringLiteral("SELECT count(DISTINCT SNo) FROM denpyou1 WHERE SNo IN (20001, 20002)"));
                 a->close();
             });
             if (!waitForCursor(entry) || !tabTo(entry->button(QStringLiteral("補助作業")), true))
                 return QStringLiteral("補助作業 not reached");
             keys(QStringLiteral("Enter"));
             return QStringLiteral("ran");
         },
         "ran then: opens on いいえ; 2 boxes:指定した範囲の伝票を削除します。"},

        // 部門別名称変更's department list changes only by a deliberate choice.
        {"部門別名称変更's department list, Down", "BtnKamoku", 2,
         [&](QWidget* d) {
             onWindow(QStringLiteral("Tkamoku_hojo"), [&](QWidget* names) {
                 auto* list = names->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
                 if (!tabTo(list)) later = QStringLiteral("department list not reached ");
                 const QString shown = list->currentText();
                 keys(QStringLiteral("Down Down"));
                 later += QStringLiteral("%1, then %2 at %3").arg(shown, list->currentText(), cursorAt());
                 names->close();
             });
             const QString failed = toDepartmentNames(d);
             return failed.isEmpty() ? QStringLiteral("ran") : failed;
         },
         "ran then: A高等学校, then A高等学校 at QComboBox ComboBox1"},

        // データパス名: キャンセル to the new folder's question goes back to the path as typed, いいえ
        // to the path stored.
        {"データパス名, a new folder: キャンセル, then いいえ", "BtnDataPath", 0,
         [&](QWidget* d) {
             auto* path = d->findChild<QLineEdit*>(QStringLiteral("EditPath"));
             if (!waitForCursor(d) || !path->hasFocus()) return QStringLiteral("path not reached: ") + cursorAt();
             const QString before = path->text();
             keys(QStringLiteral("2031/"));
             if (!tabTo(d->findChild<QPushButton*>(QStringLiteral("BtnExec")))) return QStringLiteral("実行 not reached");
             script->answer(ui::Answer::Cancel);
             keys(QStringLiteral("Enter"));
             const QString afterCancel = path->text();
             script->answer(ui::Answer::No);
             keys(QStringLiteral("Enter"));
             return QStringLiteral("キャンセル: %1, いいえ: %2").arg(afterCancel, path->text() == before ? QStringLiteral("as stored") : path->text());
         },
         "キャンセル: 2031/, いいえ: as stored boxes:新規にデータフォルダを作成しますがよろしいですか。/新規にデータフォルダを作成しますがよろしいですか。"},
    };
    for (const KeyCase& c : cases) run(c);
}

// Under one voucher series every line has its department: a department typed on one voucher's
// line is that line's alone (the next voucher's lines take the voucher's department again), and a
// line whose credit is typed first takes the voucher's department with it.
TEST_F(KeyboardTest, UnderOneSeriesALinesDepartmentStaysTheLines)
{
    (*dm)->AAA().exec(QStringLiteral("UPDATE head SET PM1 = 0"));
    run({"振替仕訳入力 under one series: a line moved to B中学校, then a credit typed first", "BtnInput3", 2,
         [&](QWidget* w) {
             auto* s = qobject_cast<journal::TInput3*>(w);
             if (!waitForCursor(s) || !tabTo(s->dayField(), true)) return QStringLiteral("day not reached");
             // One: 42230 against 12010, 440; its line's department typed over with 3.
             keys(QStringLiteral("Enter 42230 Enter 440 Enter Enter 12010 Enter Enter One Enter Enter 3 Enter F7"));
             if (!tabTo(s->dayField(), true)) return QStringLiteral("day not reached again");
             // Two: 12010 credited first, 550; then the debit 42230 and the 摘要.
             keys(QStringLiteral("Enter Right Right 12010 Enter 550 Enter Left Left Left Left 42230 Enter 550 Enter Enter "
                                 "Right Right Two F7"));
             return stored(QStringLiteral("SELECT tekiyou1, Lkingaku, FlgT FROM denpyou1 WHERE tekiyou1 IN ('One', 'Two') ORDER BY tekiyou1"));
         },
         "One|440|3, Two|550|2"});
}

// A department without its copy of the chart (one made before a department added took its copy
// at once): 予算設定 says how it gets one, and 勘定科目設定, opened and closed, makes it.
TEST_F(KeyboardTest, ADepartmentWithoutItsChartIsToldHowToGetOne)
{
    (*dm)->AAA().exec(QStringLiteral("DELETE FROM Mkamoku WHERE B_ID = 3"));
    run({"予算設定 on B中学校 without its chart", "BtnYosan", 3,
         [&](QWidget* d) {
             auto* g = d->findChild<controls::TLibGrid*>(QStringLiteral("FixDBGrid1"));
             return QStringLiteral("rows %1").arg(g ? g->model()->rowCount() : -1);
         },
         QStringLiteral("rows 0 boxes:") + statements::kYosanNoChart});
    run({"勘定科目設定 opened and closed", "BtnKamoku", 2, [&](QWidget*) { return QStringLiteral("opened"); }, "opened"});
    EXPECT_EQ(stored(QStringLiteral("SELECT (SELECT count(*) FROM Mkamoku WHERE B_ID = 3) = (SELECT count(*) FROM kamoku)")),
              QStringLiteral("1"));
}
