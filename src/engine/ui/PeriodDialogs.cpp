/*
 * Builds the four period dialogs on one base, TPeriodDialog. The base lays out the 自/至 spin boxes,
 * the two voucher choices, a progress bar and the 実行/キャンセル buttons, and runs the shared flow. On
 * each showing, showEvent calls the subclass's activate to load the dates and the stored choices.
 * 実行 passes through prepareRun, the date checks and checkPeriod before runPeriod, and done writes
 * the options back whenever the dialog closes. Subclasses add their groups to body_ and override
 * choices, which feeds both the run request and saveOptions. Each dialog lives in a static slot
 * filled at first use and is opened from the menu through ScreenRegistry.
 */
#include "engine/ui/PeriodDialogs.h"

#include "core/dm/DM.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/EngineError.h"
#include "engine/Monthly.h"
#include "engine/ui/RadioGroup.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pel::engine {

using pel::ui::Prompt;

namespace {

const QStringList kIncludeOrNot = {QStringLiteral("含める"), QStringLiteral("整理伝票は除く")};
const QStringList kUnsettled = {QStringLiteral("含める"), QStringLiteral("未決済伝票は除く")};
const QStringList kInternal = {QStringLiteral("含む"), QStringLiteral("除く")};

// Makes a spin box with the given range and object name. Because `owner` is its parent, the
// dialog's widget tree deletes it.
QSpinBox* spin(QWidget* owner, int lo, int hi, const QString& name)
{
    auto* s = new QSpinBox(owner);
    s->setRange(lo, hi);
    s->setObjectName(name);
    return s;
}

QDate dataFiscalStart() { return headDate(pel::core::DM().AAA(), QStringLiteral("会計期首")); }

pel::db::Database& programFolder() { return pel::core::DM().HM(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The common part

TPeriodDialog::TPeriodDialog(PeriodForm form, int yearMin, QWidget* parent) : QDialog(parent), form_(form)
{
    // The layout runs from top to bottom: the fiscal-start label, the date grid, body_ for each
    // subclass's groups, a stretch, the progress bar and the buttons.
    auto* top = new QVBoxLayout(this);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAutoFillBackground(true);
    Label4->setStyleSheet(QStringLiteral("background-color: yellow;"));
    Label4->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    top->addWidget(Label4);

    auto* grid = new QGridLayout;
    // Indexes 0–2 are the 自 year, month and day, and 3–5 are the 至 ones. i % 3 picks the unit and
    // the range, and i / 3 picks the grid row. For example, i = 4 is the 至 month: range 1–12, row
    // 1, column 3, with its 月 label in column 4.
    QSpinBox** edits[] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4, &SpinEdit5, &SpinEdit6};
    const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    // Only the year's floor comes from the subclass (1990, or 1 for Tkikan3C). The day box allows
    // 31 whatever the month, so an impossible date such as 2/30 can be entered and is caught only
    // through from()/to().
    const int lo[] = {yearMin, 1, 1};
    const int hi[] = {2999, 12, 31};
    grid->addWidget(new QLabel(QStringLiteral("自"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 1, 0);
    for (int i = 0; i < 6; ++i) {
        *edits[i] = spin(this, lo[i % 3], hi[i % 3], QStringLiteral("SpinEdit%1").arg(i + 1));
        (*edits[i])->installEventFilter(this);
        grid->addWidget(*edits[i], i / 3, 1 + 2 * (i % 3));
        grid->addWidget(new QLabel(units[i % 3], this), i / 3, 2 + 2 * (i % 3));
    }
    top->addLayout(grid);

    body_ = new QVBoxLayout;
    // Both groups start on their first item (含める). activate replaces that index with the stored
    // option each time the dialog is shown.
    RadioGroup1 = new RadioGroup(QStringLiteral("整理伝票の扱い"), kIncludeOrNot, 1, this);
    RadioGroup2 = new RadioGroup(QStringLiteral("未決済伝票の扱い"), kUnsettled, 1, this);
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
    // Neither button is an auto-default. Enter in a spin box is therefore left to eventFilter,
    // which moves the focus instead of pressing 実行.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
    // The click goes through execute and drops its bool result. A successful run closes the dialog
    // itself through accept.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { execute(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(QStringLiteral("集計期間"));
}

// A QDate built from an impossible day (31 in a 30-day month, or 29 February outside a leap year)
// is invalid, not rolled over. execute and the day checks rely on isValid.
QDate TPeriodDialog::from() const { return QDate(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value()); }
QDate TPeriodDialog::to() const { return QDate(SpinEdit4->value(), SpinEdit5->value(), SpinEdit6->value()); }

// An invalid date leaves the boxes untouched. loading_ lets valueChanged handlers
// (TkikanD::dayChanged) ignore the states in between while year, month and day are set one at a
// time. For example, going from 2024/01/31 to 2024/02/29 passes through 2024/02/31.
void TPeriodDialog::setFrom(const QDate& d)
{
    if (!d.isValid()) return;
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
    // The date is returned even when it is invalid; the label then shows only its prefix, because
    // an invalid QDate formats as an empty string.
    const QDate k = dataFiscalStart();
    Label4->setText(QStringLiteral("会計期首　") + k.toString(QStringLiteral("yyyy/MM/dd")));
    return k;
}

void TPeriodDialog::showWorkPeriod()
{
    // S and E are the start and end held by the work folder. setFrom/setTo skip an invalid one,
    // which leaves those boxes as they were last shown.
    const pel::core::Period& p = pel::core::DM().period();
    setFrom(p.S);
    setTo(p.E);
}

bool TPeriodDialog::maySaveOptions() const
{
    // Both tests must pass: MirudakeFlg must not be 1 and the program folder must be writable.
    // done checks this before calling saveOptions.
    return pel::core::DM().state().MirudakeFlg != 1 && !programFolder().isReadOnly();
}

PeriodChoices TPeriodDialog::choices() const
{
    PeriodChoices c;
    // itemIndex can be -1 when no item is checked (RadioGroup4 starts that way). max turns that
    // into 0, the first item.
    c.seiri = std::max(RadioGroup1->itemIndex(), 0);
    c.mikessai = std::max(RadioGroup2->itemIndex(), 0);
    return c;
}

bool TPeriodDialog::showModal() { return exec() == QDialog::Accepted; }

void TPeriodDialog::showEvent(QShowEvent* e)
{
    // activate runs on every showing, after the base show. The kept instance therefore reloads its
    // stored options and dates each time it is opened.
    QDialog::showEvent(e);
    activate();
}

bool TPeriodDialog::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves the focus along this order, and from the 至 day box it moves to 実行
            // without pressing it. BitBtn1 is only ever a target, so the loop stops at the sixth
            // box.
            QWidget* order[] = {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6, BitBtn1};
            for (int i = 0; i < 6; ++i)
                if (o == order[i]) {
                    order[i + 1]->setFocus(Qt::TabFocusReason);
                    // Returning true swallows the key, so neither the spin box nor the dialog acts
                    // on that Enter.
                    return true;
                }
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TPeriodDialog::execute()
{
    // prepareRun runs before the date checks. Tkikan1B may therefore reset the comparison, refuse
    // over the folder or set naitoriF even when the dates turn out bad.
    if (!prepareRun()) return false;
    const QDate f = from();
    const QDate t = to();
    // Each bad date gets the same message. 自 is checked first, so when both are wrong only 自 is
    // reported, with the focus on its year box.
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
    // Subclass checks see only dates already proven real. A refusal there leaves the dialog open,
    // with nothing run.
    if (!checkPeriod(f, t)) return false;

    // The button is disabled and the wait cursor set for the length of the run. Both are undone
    // below the try block, so a run that returns and one that throws a caught type end alike.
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
        // runPeriod gets the dialog as its EngineProgress, whose start/step pump events, plus a
        // callback that resets the bar's range on every report. For example, done 30 of total 120
        // shows a quarter-full bar.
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
    // failure stays null only when none of the three handlers caught an exception.
    if (!failure.isNull()) {
        // The stage rolled its writes back and the department is the current one again: the
        // dialog stays open for another try.
        Prompt::error(kRunFailedMessage + QLatin1Char('\n') + failure, this);
        return false;
    }
    // afterRun comes before the findings and accept, so Tkikan3C closes DM().Wden1TB() even when
    // findings are then shown.
    afterRun();
    // Only non-empty findings raise a warning, and the dialog closes with OK in either case.
    const QString findings = findingsText(result);
    if (!findings.isEmpty()) Prompt::warning(findings, this);
    accept();
    return true;
}

void TPeriodDialog::done(int r)
{
    // Every close passes here, whether by OK, Cancel or the window's close, so the options are
    // saved even after a cancel. A database error is shown but does not keep the dialog open.
    if (maySaveOptions()) {
        try {
            saveOptions();
        } catch (const pel::db::DbError& e) {
            Prompt::error(e.message(), this);
        }
    }
    QDialog::done(r);
}

// Each progress report processes pending events but holds back user input. The window repaints
// while a stage works, and no click or key is acted on meanwhile.
void TPeriodDialog::start(qint64) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
void TPeriodDialog::step(qint64) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
void TPeriodDialog::end() {}

// ---------------------------------------------------------------------------------------------
// Tkikan

Tkikan::Tkikan(QWidget* parent) : TPeriodDialog(PeriodForm::Kikan, 1990, parent)
{
    setObjectName(QStringLiteral("kikan"));
    // RadioGroup3 is hidden at construction and again on each activation. Its value comes only
    // from the stored row, and it is passed on to the run and saved again.
    RadioGroup3 = new RadioGroup(QStringLiteral("内部取引仕訳"), kInternal, 1, this);
    RadioGroup3->setItemIndex(0);
    body_->addWidget(RadioGroup3);
    RadioGroup3->hide();
    SpinEdit3->installEventFilter(this);
}

void Tkikan::activate()
{
    showFiscalStart();
    showWorkPeriod();
    // P(n) are the row's numbered values, under the same numbers saveOptions writes: 1 seiri, 2
    // mikessai, 3 naitori. storedIndex also gets each group's item count.
    const RegistRow row = readRegist(programFolder(), kLedgerOptionsId);
    RadioGroup1->setItemIndex(storedIndex(row.P(1), RadioGroup1->count()));
    RadioGroup2->setItemIndex(storedIndex(row.P(2), RadioGroup2->count()));
    RadioGroup3->setItemIndex(storedIndex(row.P(3), RadioGroup3->count()));
    RadioGroup3->hide();
}

PeriodChoices Tkikan::choices() const
{
    PeriodChoices c = TPeriodDialog::choices();
    c.naitori = std::max(RadioGroup3->itemIndex(), 0);
    return c;
}

void Tkikan::saveOptions()
{
    writeRegist(programFolder(), kLedgerOptionsId,
                {{1, choices().seiri}, {2, choices().mikessai}, {3, choices().naitori}});
}

bool Tkikan::eventFilter(QObject* o, QEvent* e)
{
    // Leaving the 自 day box (by Enter, Tab or the mouse) with a day its month does not have sends
    // the focus back there. Focus moved by the dialog itself (the run's own date check) is not
    // a leaving by the user.
    if (o == SpinEdit3 && e->type() == QEvent::FocusOut && !warning_ && isVisible() && !from().isValid() &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::OtherFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        // warning_ stops re-entry: showing the prompt can take the focus away from SpinEdit3
        // again, which would otherwise raise a second prompt over the first.
        warning_ = true;
        Prompt::show(kBadDateMessage, this);
        SpinEdit3->setFocus();
        warning_ = false;
    }
    return TPeriodDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Tkikan1B

Tkikan1B::Tkikan1B(QWidget* parent) : TPeriodDialog(PeriodForm::Kikan1B, 1990, parent)
{
    setObjectName(QStringLiteral("kikan1B"));
    // The ledger dialog also offers the adjusting vouchers alone.
    delete RadioGroup1;
    // The base's two-item group is replaced by a three-item one, so seiri can also be 2 (整理伝票のみ).
    // Deleting the old widget takes it out of its layout.
    RadioGroup1 = new RadioGroup(QStringLiteral("整理伝票の扱い"),
                                 {QStringLiteral("含める"), QStringLiteral("整理伝票を除く"), QStringLiteral("整理伝票のみ")},
                                 1, this);
    RadioGroup1->setItemIndex(0);
    // body_'s item 0 is the choices row the base added first. insertWidget(0) puts the new group
    // back ahead of RadioGroup2, and the cast guards against any other item.
    if (auto* row = qobject_cast<QHBoxLayout*>(body_->itemAt(0)->layout())) row->insertWidget(0, RadioGroup1);

    RadioGroup3 = new RadioGroup(QStringLiteral("内部取引仕訳"), kInternal, 1, this);
    RadioGroup3->setItemIndex(0);
    RadioGroup3->hide();
    RadioGroup5 = new RadioGroup(QStringLiteral("自動按分仕訳"),
                                 {QStringLiteral("部門ごとに表示"), QStringLiteral("一括表示")}, 1, this);
    RadioGroup5->setItemIndex(1);
    RadioGroup5->hide();
    connect(RadioGroup5, &RadioGroup::clicked, this, [this] { RadioGroup5Click(); });
    body_->addWidget(RadioGroup3);
    body_->addWidget(RadioGroup5);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel = new QVBoxLayout(Panel2);
    panel->setContentsMargins(0, 0, 0, 0);
    RadioGroup4 = new RadioGroup(QStringLiteral("過年度との差異"),
                                 {QStringLiteral("前年度決算額比較"), QStringLiteral("過年度の同期間比較")}, 1, Panel2);
    // -1 leaves 過年度との差異 with nothing checked. showFolderControls then hides the folder row, and
    // choices() reports no comparison until an item is picked.
    RadioGroup4->setItemIndex(-1);
    panel->addWidget(RadioGroup4);
    Label5 = new QLabel(Panel2);
    Label5->setObjectName(QStringLiteral("Label5"));
    panel->addWidget(Label5);
    auto* folderRow = new QHBoxLayout;
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // A folder name: typed with the input method closed.
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Button1 = new QPushButton(QStringLiteral("参照"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    folderRow->addWidget(Edit1);
    folderRow->addWidget(Button1);
    panel->addLayout(folderRow);
    body_->addWidget(Panel2);
    Panel2->hide();
    connect(RadioGroup4, &RadioGroup::clicked, this, [this] { showFolderControls(); });
    connect(Button1, &QPushButton::clicked, this, [this] { chooseFolder(); });
    // Called once here so the folder controls start in step with the unchecked group.
    showFolderControls();
    setFixedSize(590, 335);
}

void Tkikan1B::RadioGroup5Click() { ZAhyoji = RadioGroup5->itemIndex() != 0; }

void Tkikan1B::setComparisonVisible(bool visible)
{
    comparison_ = visible;
    Panel2->setVisible(visible);
}

void Tkikan1B::showFolderControls()
{
    const bool on = RadioGroup4->itemIndex() == 1;
    Edit1->setVisible(on);
    Button1->setVisible(on);
    Label5->setVisible(on);
}

void Tkikan1B::activate()
{
    // The dialog first takes the taller size, which holds the comparison panel. Below, it falls
    // back to the constructor's size when the panel is not wanted.
    setFixedSize(590, 450);
    showFiscalStart();
    showWorkPeriod();
    const QDate start = pel::core::DM().period().S;
    // The example path names the year before the work period's start. For example, a period
    // starting 2024/04/01 shows 2023/, and an invalid start shows 0/.
    Label5->setText(QStringLiteral("同期間比較をする過年度のデータパス名を入れてください。（例）　%1/")
                        .arg(start.isValid() ? start.year() - 1 : 0));
    const RegistRow row = readRegist(programFolder(), kLedgerOptionsId);
    RadioGroup1->setItemIndex(storedIndex(row.P(1), RadioGroup1->count()));
    RadioGroup2->setItemIndex(storedIndex(row.P(2), RadioGroup2->count()));
    RadioGroup3->setItemIndex(storedIndex(row.P(3), RadioGroup3->count()));
    // The comparison is stored under number 5 and the folder under string 1, the same numbers
    // saveOptions writes while the panel is shown.
    RadioGroup4->setItemIndex(storedIndex(row.P(5), RadioGroup4->count()));
    Edit1->setText(row.S(1));
    RadioGroup3->hide();
    // Without the panel, the comparison is set to its first item, so a run from a hidden panel
    // never binds a past-year folder.
    if (!comparison_) {
        setFixedSize(590, 335);
        RadioGroup4->setItemIndex(0);
    }
    Panel2->setVisible(comparison_);
    showFolderControls();
}

bool Tkikan1B::prepareRun()
{
    // An empty folder box turns the comparison back to the first item before the test below. A
    // same-period comparison without a folder is thus dropped, not refused.
    if (Edit1->text().trimmed().isEmpty()) {
        RadioGroup4->setItemIndex(0);
        showFolderControls();
    }
    // bindComparisonFolder is tried only for the same-period choice. When it fails, the run is
    // refused and the dialog stays open.
    if (RadioGroup4->itemIndex() == 1 && !bindComparisonFolder(pel::core::DM(), Edit1->text().trimmed())) {
        Prompt::show(kBadPastYearMessage, this);
        return false;
    }
    // naitoriF is set before the date checks, so it changes even when the run is refused
    // afterwards.
    naitoriF = RadioGroup3->itemIndex() == 1;
    return true;
}

PeriodChoices Tkikan1B::choices() const
{
    PeriodChoices c = TPeriodDialog::choices();
    c.naitori = std::max(RadioGroup3->itemIndex(), 0);
    // comparison is 1 only for the second item; no choice (-1) and the first item both give 0.
    c.comparison = RadioGroup4->itemIndex() == 1 ? 1 : 0;
    return c;
}

void Tkikan1B::saveOptions()
{
    const PeriodChoices c = choices();
    std::vector<std::pair<int, int>> p{{1, c.seiri}, {2, c.mikessai}, {3, c.naitori}};
    std::vector<std::pair<int, QString>> s;
    // Number 5 and the folder are passed only while the panel is shown.
    if (comparison_) {
        p.push_back({5, std::max(RadioGroup4->itemIndex(), 0)});
        s.push_back({1, Edit1->text()});
    }
    writeRegist(programFolder(), kLedgerOptionsId, p, s);
}

void Tkikan1B::chooseFolder()
{
    QString path = Prompt::chooseFolder(QStringLiteral("フォルダ参照"), QString(), this);
    // An empty path means the chooser was cancelled, and the box keeps its text.
    if (path.isEmpty()) return;
    path = QDir::fromNativeSeparators(path);
    // A folder inside the program folder is kept relative to it (whole path components only).
    QString program = QDir::fromNativeSeparators(pel::core::DM().state().ProgramDir);
    while (program.endsWith(QLatin1Char('/')) && program.size() > 1) program.chop(1);
    // Only a path strictly below the program folder is shortened. With the program in /app,
    // /app/2023/ becomes 2023/, while /app2/x stays whole because the match needs the slash after
    // /app.
    if (path.startsWith(program + QLatin1Char('/')) && path.size() > program.size() + 1)
        path = path.mid(program.size() + 1);
    // The path kept in the box always ends in '/', like the example in Label5.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    Edit1->setText(path);
}

// ---------------------------------------------------------------------------------------------
// Tkikan3C

Tkikan3C::Tkikan3C(QWidget* parent) : TPeriodDialog(PeriodForm::Kikan3C, 1, parent)
{
    setObjectName(QStringLiteral("kikan3C"));
    setWindowTitle(QStringLiteral("部門集計"));
    // Unlike the others, this dialog lets the year go down to 1 (see the constructor's yearMin).
    RadioGroup3 = new RadioGroup(QStringLiteral("集計金額の選択"),
                                 {QStringLiteral("残高合計（通常）"), QStringLiteral("指定期間残高")}, 1, this);
    RadioGroup3->setItemIndex(0);
    RadioGroup5 = new RadioGroup(QStringLiteral("FlgH=999の科目の出力"),
                                 {QStringLiteral("する"), QStringLiteral("しない")}, 2, this);
    RadioGroup5->setItemIndex(0);
    body_->addWidget(RadioGroup3);
    body_->addWidget(RadioGroup5);
}

void Tkikan3C::activate()
{
    RadioGroup5->show();
    const RegistRow row = readRegist(programFolder(), kBreakdownOptionsId);
    RadioGroup1->setItemIndex(storedIndex(row.P(1), RadioGroup1->count()));
    RadioGroup2->setItemIndex(storedIndex(row.P(2), RadioGroup2->count()));
    RadioGroup3->setItemIndex(storedIndex(row.P(3), RadioGroup3->count()));
    RadioGroup5->setItemIndex(storedIndex(row.P(5), RadioGroup5->count()));
    showFiscalStart();
    // The stored dates are not shown again: the dialog opens on the work head's period.
    showWorkPeriod();
    ProgressBar1->setValue(0);
}

PeriodChoices Tkikan3C::choices() const
{
    PeriodChoices c = TPeriodDialog::choices();
    c.amounts = std::max(RadioGroup3->itemIndex(), 0);
    c.flg999 = std::max(RadioGroup5->itemIndex(), 0);
    return c;
}

void Tkikan3C::afterRun() { pel::core::DM().Wden1TB().close(); }

void Tkikan3C::saveOptions()
{
    const PeriodChoices c = choices();
    // Besides the choices, the row takes the six date boxes as numbers 11 to 16, from the 自 year
    // through the 至 day.
    writeRegist(programFolder(), kBreakdownOptionsId,
                {{1, c.seiri}, {2, c.mikessai}, {3, c.amounts}, {5, c.flg999},
                 {11, SpinEdit1->value()}, {12, SpinEdit2->value()}, {13, SpinEdit3->value()},
                 {14, SpinEdit4->value()}, {15, SpinEdit5->value()}, {16, SpinEdit6->value()}});
}

// ---------------------------------------------------------------------------------------------
// TkikanD

TkikanD::TkikanD(QWidget* parent) : TPeriodDialog(PeriodForm::KikanD, 1990, parent)
{
    setObjectName(QStringLiteral("kikanD"));
    // Only the day boxes are watched, so a change of year or month alone raises no prompt. For
    // example, turning the 至 day from 30 to 31 in June prompts at once.
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { dayChanged(); });
    connect(SpinEdit6, &QSpinBox::valueChanged, this, [this] { dayChanged(); });
}

void TkikanD::activate()
{
    ProgressBar1->setValue(0);
    K_ = showFiscalStart();
    // The monthly summary always starts at the fiscal year's first day.
    setFrom(K_);
    setTo(pel::core::DM().period().E);
}

void TkikanD::dayChanged()
{
    // loading_ keeps the step-by-step filling by setFrom/setTo from prompting over the invalid
    // dates it passes through.
    if (loading_) return;
    if (!from().isValid() || !to().isValid()) Prompt::show(kBadDateMessage, this);
}

bool TkikanD::checkPeriod(const QDate& f, const QDate& t)
{
    // More than twelve months would repeat a month column of the monthly tables.
    if (monthCount(f, t, dataFiscalStart()) > 12) {
        Prompt::show(kMonthlyTooLongMessage, this);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The instances and the menu

namespace {

// Plain pointers, filled at first use by instance() and freed only by releasePeriodDialogs. The
// dialogs are made without a parent.
struct Instances {
    Tkikan* kikan = nullptr;
    Tkikan1B* kikan1B = nullptr;
    Tkikan3C* kikan3C = nullptr;
    TkikanD* kikanD = nullptr;
};

Instances& instances()
{
    static Instances i;
    return i;
}

template <class T>
T& instance(T*& slot)
{
    // A slot gets its dialog the first time it is asked for. Later calls return the same object,
    // so the controls keep their state.
    if (!slot) slot = new T;
    return *slot;
}

}  // namespace

Tkikan& kikan() { return instance(instances().kikan); }
Tkikan1B& kikan1B() { return instance(instances().kikan1B); }
Tkikan3C& kikan3C() { return instance(instances().kikan3C); }
TkikanD& kikanD() { return instance(instances().kikanD); }

void releasePeriodDialogs()
{
    Instances& i = instances();
    delete i.kikan;
    delete i.kikan1B;
    delete i.kikan3C;
    delete i.kikanD;
    // The slots go back to null so that a later kikan() and the like makes a fresh dialog instead
    // of reaching a freed one.
    i = Instances{};
}

void registerPeriodScreens()
{
    using pel::core::ScreenContext;
    using pel::core::ScreenRegistry;
    // Each screen returns 1 for OK and 0 otherwise.
    ScreenRegistry::add(QStringLiteral("kikan"), [](const ScreenContext&) { return kikan().showModal() ? 1 : 0; });
    ScreenRegistry::add(QStringLiteral("kikan3C"), [](const ScreenContext&) { return kikan3C().showModal() ? 1 : 0; });
    ScreenRegistry::add(QStringLiteral("kikanD"), [](const ScreenContext&) { return kikanD().showModal() ? 1 : 0; });
    ScreenRegistry::add(QStringLiteral("kikan1B"), [](const ScreenContext& c) {
        // comparisonVisible must be set before showModal, because activate sizes the dialog and
        // shows the panel from it.
        const auto o = c.options.get<pel::core::PeriodDialogOptions>();
        Tkikan1B& d = kikan1B();
        // The choices of the hidden groups stay hidden whatever the caller asked.
        d.setComparisonVisible(o.comparisonVisible);
        // When asked, ZAhyoji is taken from RadioGroup5's current item before the showing, since
        // the group itself is hidden and cannot be clicked.
        if (o.runJidouAnbunHandler) d.RadioGroup5Click();
        const bool ok = d.showModal();
        // The trial balance keeps the panel for its own period changes; the screen that hides it
        // again after an OK is the trial balance's registration.
        if (!ok && o.comparisonVisible) d.setComparisonVisible(false);
        return ok ? 1 : 0;
    });
}

}  // namespace pel::engine
