/*
 * A dialog for printing a revised budget: one radio group picks the revision, another the
 * statement, and a PrintOptions panel holds the other settings. Both print buttons run the same
 * print; RadioGroup5Click shows Button3 for the activity statement and Button1 for the rest. On
 * each show both dates reset to today, and when the kRegYosanPForm2 row exists the saved options
 * are read, passed through applyRevisedOpeningFixes and put back; every close saves them. print()
 * builds a RevisedPrintRequest and shows any SQL the setup reports in the read-only memo.
 */
#include "statements/ui/TyosanPForm2.h"
#include "core/startup/Today.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/settings/Regist.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "statements/budget/RevisedBudgetPrint.h"
#include "statements/ui/PrintSetUp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

namespace {

// Builds a captioned group box of radio buttons whose ids are the item positions, checks the first
// and adds the box to the given layout; the button group is owned by the box.
QButtonGroup* radioGroup(QWidget* owner, QVBoxLayout* into, const char* name, const QString& caption, const QStringList& items)
{
    auto* box = new QGroupBox(caption, owner);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(box);
    auto* g = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        g->addButton(b, i);
        l->addWidget(b);
    }
    g->button(0)->setChecked(true);
    into->addWidget(box);
    return g;
}

}  // namespace

TyosanPForm2::TyosanPForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yosanPForm2"));
    setWindowTitle(QStringLiteral("補正予算書"));
    auto* outer = new QVBoxLayout(this);
    auto* lay = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    revisions_ = radioGroup(this, left, "RadioGroup3", QStringLiteral("選　　択"), revisionItems());
    statements_ = radioGroup(this, left, "RadioGroup5", QString(), revisedStatementItems());
    Button3 = new QPushButton(QStringLiteral("印　刷"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1 = new QPushButton(QStringLiteral("印　刷"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* dateBox = new QGroupBox(QStringLiteral("印刷年月日"), this);
    auto* dl = new QVBoxLayout(dateBox);
    PrintDate = new QDateEdit(dateBox);
    PrintDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dl->addWidget(PrintDate);
    CheckBox1 = new QCheckBox(QStringLiteral("下記の年月日を至期日に指定する"), this);
    EndDate = new QDateEdit(this);
    EndDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{Button3, Button1, dateBox, CheckBox1, EndDate, close}) left->addWidget(w);
    left->addStretch();
    lay->addLayout(left);
    options_ = new cp::PrintOptions(revisedPrintOptions(), this, 3);
    lay->addWidget(options_);
    outer->addLayout(lay);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(60);
    outer->addWidget(Memo1);

    connect(statements_, &QButtonGroup::idClicked, this, [this] { RadioGroup5Click(); });
    connect(options_, &cp::PrintOptions::changed, this, [this](const QString& name) {
        if (name == QLatin1String("P1")) RadioGroup1Click();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { print(); });
    connect(Button3, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(940, 470);
    // Called once here so that only one of the two print buttons is visible before the first show.
    RadioGroup5Click();
}

// Ids run from 0 and revisions from 1: the third button (id 2) gives revision 3, and setRevision
// subtracts the same 1.
int TyosanPForm2::revision() const { return revisions_->checkedId() + 1; }
int TyosanPForm2::statement() const { return statements_->checkedId(); }

void TyosanPForm2::setRevision(int n)
{
    // A revision with no button, such as 0 or 5, leaves the choice unchanged; nothing is
    // refreshed, since neither click handler reads the revision.
    if (auto* b = revisions_->button(n - 1)) b->setChecked(true);
}

void TyosanPForm2::setStatement(int s)
{
    if (auto* b = statements_->button(s)) b->setChecked(true);
    RadioGroup5Click();
}

void TyosanPForm2::RadioGroup5Click()
{
    const bool activity = statement() == RevisedActivity;
    Button3->setVisible(activity);
    Button1->setVisible(!activity);
}

void TyosanPForm2::RadioGroup1Click()
{
    options_->control(QStringLiteral("P7"))->setVisible(options_->index(QStringLiteral("P1")) == 1);
}

void TyosanPForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    PrintDate->setDate(core::today());
    EndDate->setDate(core::today());
    pel::db::Database& hm = core::DM().HM();
    if (pel::core::readRegist(hm, kRegYosanPForm2).exists) {
        // The row is read into a copy of the panel's current values, adjusted, then put back in
        // one setValues call.
        cp::OptionValues o = options_->values();
        o.load(hm, kRegYosanPForm2);
        applyRevisedOpeningFixes(o);
        options_->setValues(o);
    }
    // Both refreshes run after the load, since the loaded P1 decides whether P7 is shown.
    RadioGroup1Click();
    RadioGroup5Click();
}

bool TyosanPForm2::event(QEvent* e)
{
    // The print date follows today whenever the screen comes to the front.
    if (e->type() == QEvent::WindowActivate) PrintDate->setDate(core::today());
    return QDialog::event(e);
}

void TyosanPForm2::done(int r)
{
    options_->save(core::DM().HM(), kRegYosanPForm2);
    QDialog::done(r);
}

bool TyosanPForm2::print()
{
    RevisedPrintRequest req;
    req.revision = revision();
    req.statement = statement();
    // The date goes as the edit's text, so it carries the yyyy/MM/dd display format.
    req.printDateText = PrintDate->text();
    // Without the check box, endDate keeps the request's default.
    if (CheckBox1->isChecked()) req.endDate = EndDate->date();
    const cp::OptionValues o = options_->values();
    QString sql;
    auto job = setUpPrint(this, [&] { return setupRevisedPrint(req, o, core::DM(), &sql); });
    // The SQL is shown before the job is checked, so it stays visible when setup fails; an empty
    // one leaves the memo's earlier text.
    if (!sql.isEmpty()) Memo1->setPlainText(sql);
    if (!job) return false;
    return cp::ShowWithHead(*job->report, job->query.get(), this);
}

}  // namespace pel::statements
