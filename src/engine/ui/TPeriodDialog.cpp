/*
 * Builds the period dialog that the other dialogs share: a fiscal-start label, six spin boxes for
 * the 自 and 至 dates, two choice groups, a body layout that subclasses extend, a progress bar, and
 * 実行 and cancel buttons. Each showing calls the subclass's activate. 実行 runs execute: prepareRun
 * first, then both date checks, then checkPeriod, then runPeriod with a PeriodRequest made from
 * form_, the dates and choices(). The progress bar is fed through a callback during the run. Every
 * close, OK or cancel, goes through done, which saves the options when maySaveOptions allows.
 */
#include "engine/ui/TPeriodDialog.h"

#include "controls/FocusNav.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/EngineError.h"
#include "engine/ui/PeriodDialogDetail.h"
#include "engine/ui/RadioGroup.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pel::engine {

using detail::dataFiscalStart;
using detail::programFolder;
using pel::ui::Prompt;

namespace {

const QStringList kIncludeOrNot = {QStringLiteral("含める"), QStringLiteral("整理伝票は除く")};
const QStringList kUnsettled = {QStringLiteral("含める"), QStringLiteral("未決済伝票は除く")};

}  // namespace

TPeriodDialog::TPeriodDialog(PeriodForm form, int yearMin, QWidget* parent) : QDialog(parent), form_(form)
{
    auto* top = new QVBoxLayout(this);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAutoFillBackground(true);
    Label4->setStyleSheet(QStringLiteral("background-color: yellow;"));
    Label4->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    top->addWidget(Label4);

    auto* grid = new QGridLayout;
    // Pointers to the member pointers let one loop create all six boxes. i%3 picks year, month or
    // day; i/3 picks the row (0 is 自, 1 is 至).
    QSpinBox** edits[] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4, &SpinEdit5, &SpinEdit6};
    const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    // Only the year's lower bound differs between dialogs. For example, i=4 (SpinEdit5) gets the
    // range 1..12 and sits at row 1, column 3, with its unit label in column 4.
    const int lo[] = {yearMin, 1, 1};
    const int hi[] = {2999, 12, 31};
    grid->addWidget(new QLabel(QStringLiteral("自"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 1, 0);
    for (int i = 0; i < 6; ++i) {
        *edits[i] = controls::dateSpin(this, lo[i % 3], hi[i % 3], QStringLiteral("SpinEdit%1").arg(i + 1));
        (*edits[i])->installEventFilter(this);
        grid->addWidget(*edits[i], i / 3, 1 + 2 * (i % 3));
        grid->addWidget(new QLabel(units[i % 3], this), i / 3, 2 + 2 * (i % 3));
    }
    top->addLayout(grid);

    body_ = new QVBoxLayout;
    RadioGroup1 = new RadioGroup(QStringLiteral("整理伝票の扱い"), kIncludeOrNot, 1, this);
    RadioGroup2 = new RadioGroup(QStringLiteral("未決済伝票の扱い"), kUnsettled, 1, this);
    // Both groups start on their first item, 含める.
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItemIndex(0);
    auto* choicesRow = new QHBoxLayout;
    choicesRow->addWidget(RadioGroup1);
    choicesRow->addWidget(RadioGroup2);
    body_->addLayout(choicesRow);
    top->addLayout(body_);

    top->addStretch();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    top->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("実行"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("キャンセル"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { execute(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(QStringLiteral("集計期間"));
}

// A day its month does not have (e.g. 2023/2/30) gives an invalid QDate rather than a clamped one;
// execute tests for that.
QDate TPeriodDialog::from() const { return QDate(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value()); }
QDate TPeriodDialog::to() const { return QDate(SpinEdit4->value(), SpinEdit5->value(), SpinEdit6->value()); }

void TPeriodDialog::setFrom(const QDate& d)
{
    // An invalid date leaves the three boxes as they were.
    if (!d.isValid()) return;
    // loading_ is true only while these boxes are being set from code.
    loading_ = true;
    SpinEdit1->setValue(d.year());
    SpinEdit2->setValue(d.month());
    SpinEdit3->setValue(d.day());
    loading_ = false;
}

void TPeriodDialog::setTo(const QDate& d)
{
    if (!d.isValid()) return;
    loading_ = true;
    SpinEdit4->setValue(d.year());
    SpinEdit5->setValue(d.month());
    SpinEdit6->setValue(d.day());
    loading_ = false;
}

QDate TPeriodDialog::showFiscalStart()
{
    const QDate k = dataFiscalStart();
    Label4->setText(QStringLiteral("会計期首　") + k.toString(QStringLiteral("yyyy/MM/dd")));
    return k;
}

void TPeriodDialog::showWorkPeriod()
{
    const pel::core::Period& p = pel::core::DM().period();
    setFrom(p.S);
    setTo(p.E);
}

bool TPeriodDialog::maySaveOptions() const
{
    // Saving needs both a MirudakeFlg other than 1 and a program folder that is not read-only.
    return pel::core::DM().state().MirudakeFlg != 1 && !programFolder().isReadOnly();
}

PeriodChoices TPeriodDialog::choices() const
{
    PeriodChoices c;
    // A group with nothing selected (-1) counts as its first item, 0.
    c.seiri = std::max(RadioGroup1->itemIndex(), 0);
    c.mikessai = std::max(RadioGroup2->itemIndex(), 0);
    return c;
}

bool TPeriodDialog::showModal() { return exec() == QDialog::Accepted; }

void TPeriodDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs after the base show handling, so the subclass's activation happens on every showing,
    // not only the first.
    activate();
}

bool TPeriodDialog::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in a spin box moves the focus to the next entry in this order, and from the 至
            // day box to 実行. Returning true keeps the key from going any further.
            QWidget* order[] = {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6, BitBtn1};
            // Only the six boxes are searched, so order[i + 1] always stays inside the array.
            for (int i = 0; i < 6; ++i)
                if (o == order[i]) {
                    order[i + 1]->setFocus(Qt::TabFocusReason);
                    return true;
                }
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TPeriodDialog::execute()
{
    // prepareRun comes before the date checks, so a refusal there shows no date message.
    if (!prepareRun()) return false;
    const QDate f = from();
    const QDate t = to();
    // A bad 自 date sends the focus to its year box; a bad 至 date sends it to its day box.
    if (!f.isValid()) {
        Prompt::show(kBadDateMessage, this);
        SpinEdit1->setFocus();
        return false;
    }
    if (!t.isValid()) {
        Prompt::show(kBadDateMessage, this);
        SpinEdit6->setFocus();
        return false;
    }
    if (!checkPeriod(f, t)) return false;

    // The disabled button and the wait cursor last for the whole run. Both are undone below, after
    // success or after a caught failure, before any message is shown.
    BitBtn1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    PeriodResult result;
    QString failure;
    try {
        PeriodRequest r;
        r.form = form_;
        r.from = f;
        r.to = t;
        r.choices = choices();
        // The callback sets the bar's range on each report; for example, done 3 of total 10 fills
        // 30%.
        result = runPeriod(pel::core::DM(), Calc1(), Calc5(), r, this, [this](int done, int total) {
            ProgressBar1->setRange(0, total);
            ProgressBar1->setValue(done);
        });
    } catch (const EngineError& e) {
        failure = e.message();
    } catch (const pel::db::DbError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    QApplication::restoreOverrideCursor();
    BitBtn1->setEnabled(true);
    if (!failure.isNull()) {
        // The stage rolled its writes back and the department is the current one again: the
        // dialog stays open for another try.
        Prompt::error(kRunFailedMessage + QLatin1Char('\n') + failure, this);
        return false;
    }
    // afterRun comes before the findings warning and accept, so the subclass's step happens
    // whether or not findings are shown.
    afterRun();
    const QString findings = findingsText(result);
    if (!findings.isEmpty()) Prompt::warning(findings, this);
    // accept closes through done, so a successful run also saves the options.
    accept();
    return true;
}

void TPeriodDialog::done(int r)
{
    // Runs for OK and for cancel alike. A database error while saving is shown, and the dialog
    // still closes.
    if (maySaveOptions()) {
        try {
            saveOptions();
        } catch (const pel::db::DbError& e) {
            Prompt::error(e.message(), this);
        }
    }
    QDialog::done(r);
}

// Progress reports only let pending non-input events such as painting through. User input is not
// processed, so the dialog cannot be used during a run.
void TPeriodDialog::start(qint64) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
void TPeriodDialog::step(qint64) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
void TPeriodDialog::end() {}

}  // namespace pel::engine
