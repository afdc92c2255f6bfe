/*
 * Three modal tool screens of the chart editor, each holding the chart's database by reference,
 * the optional work folder and a lock flag fixed when it is built. Every command takes the same
 * path: the lock check first, then for some a typed-value check or a confirmation, then one call
 * into the chart tools. The message that call returns is shown only when it is non-empty. The work
 * screen's last button opens the renumbering screen modally on the same databases and lock.
 */
#include "masters/ui/ChartToolScreens.h"

#include "controls/KeyAccess.h"
#include "core/settings/ui/U_head.h"
#include "masters/ui/ScreenButton.h"
#include "core/startup/DataLock.h"
#include "masters/tools/ChartTools.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace pel::masters {

namespace {

// Title under which the installation settings keep the code-change manual's address.
const QString kCodeChangeManual = QStringLiteral("科目のコード変更");

// Creates a named line edit; a maxLength of 0 or less leaves the editor's default length.
QLineEdit* field(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// When locked, shows the lock message and returns true so callers return at once; unlocked, it
// shows nothing and returns false.
bool refuse(bool locked, QWidget* parent) {
    if (!locked) return false;
    ui::Prompt::show(core::lockedMessage(QStringLiteral("kamoku")), parent);
    return true;
}

}  // namespace

// ---- 科目のコード変更 -------------------------------------------------------------------------------

Tkamoku_codeCNV::Tkamoku_codeCNV(db::Database& chart, db::Database* work, bool locked, QWidget* parent)
    : QDialog(parent), chart_(chart), work_(work), locked_(locked || chart.isReadOnly()) {
    // locked_ is also set for a read-only chart database, so even an unlocked folder refuses every
    // write there.
    setWindowTitle(QStringLiteral("科目のコード変更"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("変更前"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("変更後"), this), 0, 3);
    // The account-code fields take at most five characters; the four line-number fields keep the
    // editor's default length.
    Edit1 = field(this, "Edit1", 5);
    Edit2 = field(this, "Edit2", 5);
    Edit3 = field(this, "Edit3");
    Edit4 = field(this, "Edit4");
    Edit5 = field(this, "Edit5");
    Edit6 = field(this, "Edit6");
    const QString captions[] = {QStringLiteral("勘定科目のコード"), QStringLiteral("収入の資金科目の連番"),
                                QStringLiteral("支出の資金科目の連番")};
    // Row i pairs captions[i] with its before and after fields: column 1 before, column 2 the
    // arrow, column 3 after.
    QLineEdit* const edits[][2] = {{Edit1, Edit2}, {Edit3, Edit4}, {Edit5, Edit6}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(captions[i], this), i + 1, 0);
        grid->addWidget(edits[i][0], i + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("⇒"), this), i + 1, 2);
        grid->addWidget(edits[i][1], i + 1, 3);
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("項目移動はTabキー"), this));
    // The manual's address is an installation setting; none set, nothing opens.
    auto* note = new QLabel(QStringLiteral("ここをダブルクリックして、必ず説明書を読んでください。"), this);
    controls::actAsButton(note, [] {
        // The address is read at each double-click, so a setting changed while the screen is open
        // is used.
        const QString address = core::helpAddress(kCodeChangeManual);
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    note->setObjectName(QStringLiteral("Label7"));
    layout->addWidget(note);
    Button1 = button(this, "Button1", QStringLiteral("実　行"));
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void Tkamoku_codeCNV::Button1Click() {
    // The lock comes first, then the typed values, then the confirmation, so the question is only
    // asked for values that can be used.
    if (refuse(locked_, this)) return;
    // The six fields fill CodeChange in declaration order; a pair with either field empty is not
    // used.
    const chart::CodeChange change{Edit1->text(), Edit2->text(), Edit3->text(),
                                   Edit4->text(), Edit5->text(), Edit6->text()};
    if (const QString fault = chart::checkCodeChange(change); !fault.isEmpty()) {
        ui::Prompt::show(fault, this);
        return;
    }
    if (!ui::Prompt::yesNo(QStringLiteral("この処理を実行しますか"), this)) return;
    // Success shows nothing.
    if (const QString fault = chart::changeCodes(chart_, work_, change); !fault.isEmpty())
        ui::Prompt::show(fault, this);
}

// ---- kamoku_Renumber --------------------------------------------------------------------------------

Tkamoku_Renumber::Tkamoku_Renumber(db::Database& chart, db::Database* work, bool locked, QWidget* parent)
    : QDialog(parent), chart_(chart), work_(work), locked_(locked || chart.isReadOnly()) {
    setWindowTitle(QStringLiteral("kamoku_Renumber"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Edit1 = field(this, "Edit1", 5);
    Edit2 = field(this, "Edit2", 5);
    Edit3 = field(this, "Edit3", 5);
    Edit4 = field(this, "Edit4", 5);
    // Step defaults to 10 as the note below says; all four fields take five characters, and a text
    // that is no number counts as 0.
    Edit4->setText(QStringLiteral("10"));
    grid->addWidget(new QLabel(QStringLiteral("開始番号"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), this), 0, 2);
    grid->addWidget(Edit2, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("終了番号"), this), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("新しい開始番号"), this), 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Step"), this), 1, 2);
    grid->addWidget(Edit4, 1, 3);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("この処理を実行すると、科目ｺｰﾄﾞは１０番刻みでﾘﾅﾝﾊﾞﾘﾝｸﾞされます。"), this));
    Button1 = button(this, "Button1", QStringLiteral("実　　行"));
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void Tkamoku_Renumber::Button1Click() {
    if (refuse(locked_, this)) return;
    // Only Yes goes on; No and Cancel both leave the chart untouched.
    if (ui::Prompt::yesNoCancel(QStringLiteral("実行してもよいですか。"), this) != ui::Answer::Yes) return;
    // The braces fill Renumbering in order: start, end, new start, step.
    const QString fault =
        chart::renumberAccounts(chart_, work_, {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()});
    if (!fault.isEmpty()) ui::Prompt::show(fault, this);
}

// ---- kamoku_Work ------------------------------------------------------------------------------------------

Tkamoku_Work::Tkamoku_Work(db::Database& chart, db::Database* work, bool locked, QWidget* parent)
    : QDialog(parent), chart_(chart), work_(work), locked_(locked || chart.isReadOnly()) {
    setWindowTitle(QStringLiteral("kamoku_Work"));
    // One hint serves the renumbering and the two indentation buttons; the copy button points to
    // the manual instead.
    const QString hint = QStringLiteral("科目挿入が出来なくなったら実行してください。");
    auto* layout = new QVBoxLayout(this);
    Button1 = button(this, "Button1", QStringLiteral("C/F科目連番のﾘﾅﾝﾊﾞﾘﾝｸﾞ"), hint);
    Button2 = button(this, "Button2", QStringLiteral("資金収支科目への複写"), QStringLiteral("マニュアルを読んでください。"));
    Button3 = button(this, "Button3", QStringLiteral("C/F科目字頭揃え"), hint);
    Button4 = button(this, "Button4", QStringLiteral("P/L科目字頭揃え"), hint);
    Button5 = button(this, "Button5", QStringLiteral("総勘定科目ｺｰﾄﾞﾘﾅﾝﾊﾞﾘﾝｸﾞ"), hint);
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5}) layout->addWidget(b);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

bool Tkamoku_Work::refuseLocked() { return refuse(locked_, this); }

// Only a failure message is shown; success stays silent.
void Tkamoku_Work::report(const QString& fault) {
    if (!fault.isEmpty()) ui::Prompt::show(fault, this);
}

void Tkamoku_Work::Button1Click() {
    if (refuseLocked()) return;
    // Only Yes proceeds: the warning says budgets already entered are lost when the line numbers
    // change.
    if (ui::Prompt::yesNoCancel(QStringLiteral("この処理を実行すると、連番がかわりますが、予算等が既に入力されている場合は予算が失われます。"),
                                this) != ui::Answer::Yes)
        return;
    // Only the chart's database is passed; the work folder plays no part in line renumbering.
    report(chart::renumberFundLines(chart_));
}

void Tkamoku_Work::Button2Click() {
    if (refuseLocked()) return;
    if (!ui::Prompt::yesNo(QStringLiteral("コード番号をキーに消費収支科目から複写します。"), this)) return;
    report(chart::copyNamesToFundLines(chart_));
}

void Tkamoku_Work::Button3Click() {
    if (refuseLocked()) return;
    // true aligns kamoku2's fund lines; Button4Click passes false for kamoku.
    report(chart::alignNames(chart_, true));
}

void Tkamoku_Work::Button4Click() {
    if (refuseLocked()) return;
    report(chart::alignNames(chart_, false));
}

// No lock check here: the renumbering screen gets locked_ and refuses in its own command; exec
// blocks until it is closed.
void Tkamoku_Work::Button5Click() {
    Tkamoku_Renumber screen(chart_, work_, locked_, this);
    screen.exec();
}

}  // namespace pel::masters
