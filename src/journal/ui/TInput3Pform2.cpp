/*
 * A dialog for the journal-book print. The user picks a 自/至 date range in two rows of spin boxes,
 * a department from a list run by a DepartmentChooser, and the options of journalBookOptions; 実行
 * then selects the journal lines and shows the book's report. The first show fills and selects the
 * department list, sets the dates from dm_.period() and restores the saved option choices. done
 * stores those choices under the same kRegDenpyoPrint id. Every department change goes through the
 * chooser first and then updates which options are visible.
 */
#include "journal/ui/TInput3Pform2.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "journal/print/JournalBook.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput3Pform.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace pel::journal {

namespace print = pel::journal::print;
using core::print::OptionSpec;

// Used by showEvent with kRegDenpyoPrint, the id under which done saves the choices, so a reopened
// dialog shows the last choices.
void loadRegistChoices(db::Database& hm, int id, core::print::PrintOptions& options);

namespace {

// run reads each option by its key and index, so the order of a choice list is part of its
// meaning. RG3 defaults to index 1 (連続印刷); every other option defaults to index 0.
std::vector<OptionSpec> journalBookOptions()
{
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RG3"), QStringLiteral("改ページの選択"), {},
         {QStringLiteral("日次改ページ"), QStringLiteral("連続印刷")}, 1, {}, 3},
        {OptionSpec::Choice, QStringLiteral("RG2"), QStringLiteral("部門名の表示"), {}, doNot, 0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RG7"), QStringLiteral("自動按分"), {},
         {QStringLiteral("按分表示する"), QStringLiteral("按分表示しない")}, 0, {}, 7},
        {OptionSpec::Choice, QStringLiteral("RG8"), QStringLiteral("伝票番号の印刷"), {}, doNot, 0, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RG6"), QStringLiteral("ページ数印刷"), {}, doNot, 0, {}, 6},
        {OptionSpec::Choice, QStringLiteral("RG9"), QStringLiteral("整理伝票の扱い"), {},
         {QStringLiteral("含める"), QStringLiteral("整理伝票を除く"), QStringLiteral("整理伝票のみ")}, 0, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RG10"), QStringLiteral("未決済伝票の扱い"), {},
         {QStringLiteral("含める"), QStringLiteral("未決済伝票を除く"), QStringLiteral("未決済伝票のみ")}, 0, {}, 0},
    };
}

QString withoutBlanks(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x3000));
    return s;
}

}  // namespace

// dept_ is built in the initializer list because the chooser keeps the combo box pointer. The
// header declares dept_ before chooser_, so dept_ already exists when the chooser is made.
TInput3Pform2::TInput3Pform2(core::TDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), dept_(new QComboBox(this)), chooser_(std::make_unique<DepartmentChooser>(dm, dept_))
{
    setWindowTitle(QStringLiteral("仕訳日記帳の集計期間"));
    auto* grid = new QGridLayout(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("自"), this));
    dates->addWidget(makeDateSpins(spins_, this));
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(makeDateSpins(spins_ + 3, this));
    grid->addLayout(dates, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("会計部門の選択"), this), 1, 0);
    grid->addWidget(dept_, 1, 1);
    options_ = new core::print::PrintOptions(journalBookOptions(), this);
    grid->addWidget(options_, 2, 0, 1, 2);
    run_ = new QPushButton(QStringLiteral("実　　行"), this);
    run_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(dept_, &QComboBox::currentIndexChanged, this, [this](int pos) {
        chooser_->select(pos);
        applyVisibility();
    });
    connect(run_, &QPushButton::clicked, this, [this] { run(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TInput3Pform2::~TInput3Pform2() = default;

void TInput3Pform2::applyVisibility()
{
    // The 自動按分 option is shown only while a total department is selected.
    options_->control(QStringLiteral("RG7"))->setVisible(chooser_->kind() == DepartmentChooser::Total);
}

void TInput3Pform2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show fills the list and sets the dates and options, so showing the dialog
    // again keeps the user's edits.
    if (shown_) return;
    shown_ = true;
    chooser_->fill();
    chooser_->selectCurrent();
    setSpinDate({spins_[0], spins_[1], spins_[2]}, dm_.period().S);
    setSpinDate({spins_[3], spins_[4], spins_[5]}, dm_.period().E);
    // Runs after selectCurrent, so that applyVisibility sees the kind the chooser ended on.
    loadRegistChoices(dm_.HM(), kRegDenpyoPrint, *options_);
    applyVisibility();
}

void TInput3Pform2::done(int r)
{
    // Saves the choices on every close, キャンセル included.
    options_->save(dm_.HM(), kRegDenpyoPrint);
    QDialog::done(r);
}

bool TInput3Pform2::run()
{
    // With tell set, a bad date has already been reported to the user, so run returns false
    // without printing anything.
    const QDate from = spinDate({spins_[0], spins_[1], spins_[2]}, true);
    if (!from.isValid()) return false;
    const QDate to = spinDate({spins_[3], spins_[4], spins_[5]}, true);
    if (!to.isValid()) return false;
    core::SharedState& st = dm_.state();
    db::Database& www = dm_.WWW();
    // Rewrites 施設名 in every head row of the work database, without blanks, before the book is set
    // up.
    const QString shisetsu = www.scalar(QStringLiteral("SELECT \"施設名\" FROM head")).toString();
    www.exec(QStringLiteral("UPDATE head SET \"施設名\" = ?"), {withoutBlanks(shisetsu)});
    core::setWorkPeriod(dm_, from, to);

    // Index 1 of RG7 is 按分表示しない. The book uses it only when no department is chosen: the filter
    // becomes All and the lines are thinned afterwards; otherwise the filter is NotZero.
    const bool thin = options_->index(QStringLiteral("RG7")) == 1;
    db::Database* journal = &www;
    print::JournalFilter filter;
    bool thinLines = false;
    if (st.InputBumon == 0) {
        thinLines = thin;
        filter.kind = thin ? print::JournalFilter::All : print::JournalFilter::NotZero;
    } else if (st.InputBumon == core::kInputBumonAuto) {
        journal = &dm_.AAA();
        filter = {print::JournalFilter::Department, 0, {}};
    } else {
        // An input or total department reads the work database, which WkhojoCopy and WdenpyoMake
        // rebuild first, filtered by CurBumonNo.
        dm_.WkhojoCopy();
        dm_.WdenpyoMake();
        filter = {print::JournalFilter::Department, st.CurBumonNo, {}};
    }
    // Set after the three cases, so the RG9/RG10 conditions apply to whichever source and filter
    // were chosen.
    filter.extra = print::journalBookConditions(options_->index(QStringLiteral("RG9")),
                                                options_->index(QStringLiteral("RG10")));
    print::VoucherRange range;
    range.from = from;
    range.to = to;
    auto lines = print::selectLines(*journal, dm_.AAA(), filter, range);
    if (thinLines) lines = print::thinApportioned(lines);

    dm_.reki(0);
    print::JournalBookOptions o;
    // Index 0 is 日次改ページ for RG3 and する for RG2 and RG6. For RG8, index 1 (しない) masks the voucher
    // number.
    o.dailyPages = options_->index(QStringLiteral("RG3")) == 0;
    o.departmentColumn = options_->index(QStringLiteral("RG2")) == 0;
    o.maskNumber = options_->index(QStringLiteral("RG8")) == 1;
    o.pageNumbers = options_->index(QStringLiteral("RG6")) == 0;
    o.periodFrom = dm_.dispHeadText(QStringLiteral("自期日"));
    o.periodTo = dm_.dispHeadText(QStringLiteral("至期日"));
    auto job = print::setupJournalBook(lines, o, dm_.AAA());
    // Returns whatever ShowWithHead reports, so a date that passed the checks can still end with
    // false.
    return core::print::ShowWithHead(*job.report, nullptr, this);
}

}  // namespace pel::journal
