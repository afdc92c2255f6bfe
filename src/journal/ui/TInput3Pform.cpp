/*
 * Runs the dialog that prints transfer vouchers over a date or voucher-number range. Its layout
 * choices are kept in Regist row kRegDenpyoPrint, and a department list runs BumonChk for the
 * chosen entry. On first show the dialog fills the department list, takes the period from dm,
 * loads the saved choices and, for a single voucher, forces number order on that voucher. Pressing
 * 実行 checks the range, saves the choices and writes the work period. It then builds
 * VoucherPrintOptions and a JournalFilter, selects the lines, builds the forms in the work folder
 * and shows the report. openVoucherPrint picks this dialog, the diary dialog or the 調書 dialog by
 * the command's caption.
 */
#include "journal/ui/TInput3Pform.h"

#include "controls/DocumentOpener.h"
#include "controls/FocusNav.h"
#include "controls/KeyAccess.h"
#include "core/deptsel/BumonChk.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/dm/ScopedFlag.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/settings/Regist.h"
#include "core/settings/YearSettings.h"
#include "core/startup/InstallSettings.h"
#include "journal/print/VoucherPrint.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput3Pform2.h"
#include "journal/ui/Tcyosyosettei.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pel::journal {

namespace print = pel::journal::print;
using core::print::OptionSpec;

namespace {

// Settings key, read from the program folder, whose value is the address the help panel links to.
const QString kHelpSetting = QStringLiteral("Help.仕訳印刷");

// The trailing number of each spec matches its RG number, except RG12, whose 0 makes
// loadRegistChoices pass it over.
std::vector<OptionSpec> voucherPrintOptions()
{
    // Index 0 is する or あり; run reads index 0 of RG9, RG5 and RG12 as on, but index 1 of RG8 as on.
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    const QStringList aruNashi{QStringLiteral("あり"), QStringLiteral("なし")};
    return {
        {OptionSpec::Choice, QStringLiteral("RG1"), QStringLiteral("選　　　　択"), {}, print::layoutCaptions(), 0, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RG2"), QStringLiteral("整列順"), {},
         {QStringLiteral("日付順"), QStringLiteral("伝票番号順")}, 0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RG4"), QStringLiteral("相手方表示"), {},
         {QStringLiteral("摘要名上段"), QStringLiteral("摘要名下段")}, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RG10"), QStringLiteral("入金・出金・振替別表示"), {},
         {QStringLiteral("なし"), QStringLiteral("あり")}, 0, {}, 10},
        {OptionSpec::Choice, QStringLiteral("RG9"), QStringLiteral("領収書表示"), {}, aruNashi, 1, {}, 9},
        {OptionSpec::Choice, QStringLiteral("RG5"), QStringLiteral("摘要欄の部門名表示"), {}, aruNashi, 1, {}, 5},
        {OptionSpec::Choice, QStringLiteral("RG11"), QStringLiteral("自動按分表示"), {}, doNot, 0, {}, 11},
        {OptionSpec::Choice, QStringLiteral("RG8"), QStringLiteral("伝票番号の印刷"), {}, doNot, 0, {}, 8},
        {OptionSpec::Choice, QStringLiteral("RG12"), QStringLiteral("法人名の表示"), {}, doNot, 0, {}, 0},
    };
}

// Returns the department's F1 and sets found; with no department for the code, found is false and
// 0 is returned.
int bumonF1(db::Database& aaa, int code, bool* found)
{
    const std::optional<core::Department> department = core::DepartmentReader(aaa).department(code);
    *found = department.has_value();
    return *found ? department->F1 : 0;
}

}  // namespace

// ---- saved options -----------------------------------------------------------------------------

// Reads the P slots of a Regist row into the choices: NULL reads as 0, an index beyond a group's
// items selects its last item; without a row the design values stay.
void loadRegistChoices(db::Database& hm, int id, core::print::PrintOptions& options)
{
    // A missing row leaves every choice at its design index.
    const core::RegistRow row = core::readRegist(hm, id);
    if (!row.exists) return;
    const core::print::OptionValues v = options.values();
    for (const OptionSpec& s : v.specs()) {
        // Only choice groups with a slot from 1 to 20 are read; other kinds and slot 0 are
        // skipped.
        if (s.kind != OptionSpec::Choice || s.slot == 0) continue;
        if (s.slot > 20) continue;
        const int stored = row.choice(s.slot);
        // Example: a stored 7 in a group of three items selects index 2; a stored -1 selects 0.
        options.setIndex(s.name, std::clamp(stored, 0, int(s.items.size()) - 1));
    }
}

// ---- department list ---------------------------------------------------------------------------

DepartmentChooser::DepartmentChooser(core::TDM& dm, QComboBox* list) : dm_(dm), list_(list)
{
    // By default the member dialog opens modally over the list's window; callers may replace
    // chooseMembers.
    chooseMembers = [this] {
        core::Theigou heigou(dm_.AAA(), dm_.WWW(), dm_.state(), list_->window());
        heigou.exec();
    };
}

void DepartmentChooser::fill()
{
    // Blocked so that clearing and filling do not fire currentIndexChanged, which would run select
    // and BumonChk.
    const QSignalBlocker block(list_);
    list_->clear();
    // Position 0 is apportioning; select reads any other position p as department code p-1.
    list_->addItem(QStringLiteral("自動按分"));
    for (const core::Department& d : core::DepartmentReader(dm_.AAA()).all()) list_->addItem(d.name);
    list_->setMaxVisibleItems(25);
}

void DepartmentChooser::selectCurrent()
{
    core::SharedState& st = dm_.state();
    // A current department of 0 becomes -1, so the position below is 0, the 自動按分 entry.
    if (st.CurBumonNo == 0) {
        st.CurBumonNo = -1;
        st.CurBumonCode = QStringLiteral("-1");
    }
    // Example: CurBumonCode "3" gives position 4; the result is kept within the list's entries.
    const int pos = std::clamp(st.CurBumonCode.toInt() + 1, 0, std::max(0, list_->count() - 1));
    {
        const QSignalBlocker block(list_);
        // Blocked so that select runs once, from the call below, not also from the signal.
        list_->setCurrentIndex(pos);
    }
    // Set before select so that a refusal in select puts the list back on this position.
    position_ = pos;
    select(pos);
}

DepartmentChooser::Kind DepartmentChooser::select(int position)
{
    core::SharedState& st = dm_.state();
    dm_.JA = 0;
    // The shared state follows the position before any check: position 0 gives -1, position 3
    // gives 2.
    st.CurBumonNo = position - 1;
    st.CurBumonCode = QString::number(st.CurBumonNo);
    // Position 0 looks up department code 0, whose F1 is not used on this branch.
    const int code = position == 0 ? 0 : position - 1;
    bool found = false;
    const int f1 = bumonF1(dm_.AAA(), code, &found);
    // With no department, only kind_ changes; the shared state keeps the code set above, and
    // position_ and name_ keep their old values.
    if (!found) {
        kind_ = None;
        return kind_;
    }
    // A refused check puts the list back on the last accepted position without signals, clears JA
    // and heigouShow, and returns the previous kind.
    auto refuse = [this] {
        const QSignalBlocker block(list_);
        list_->setCurrentIndex(position_);
        dm_.JA = 0;
        dm_.heigouShow = 0;
        return kind_;
    };
    Kind k;
    // Apportioning checks code 0 with JA at 1 and inputOnly false.
    if (position == 0) {
        dm_.JA = 1;
        if (!core::BumonChk(dm_, 0, false, list_->window())) return refuse();
        k = Apportion;
    } else if (f1 != 1) {
        {
            // heigouShow is held at 1 through ScopedFlag for this check of a total department.
            core::ScopedFlag<int> quiet(dm_.heigouShow, 1);
            if (!core::BumonChk(dm_, code, false, list_->window())) return refuse();
        }
        // The members are chosen, then the work journal of every included input department built.
        if (chooseMembers) chooseMembers();
        print::buildMembersJournal(dm_);
        k = Total;
    } else {
        // F1 of 1 marks an input department, checked with inputOnly true.
        if (!core::BumonChk(dm_, code, true, list_->window())) return refuse();
        k = Input;
    }
    // Both flags are cleared on success as on refusal.
    dm_.JA = 0;
    dm_.heigouShow = 0;
    kind_ = k;
    position_ = position;
    // The trimmed name becomes the report heading in run.
    name_ = core::DepartmentReader(dm_.AAA()).departmentName(code).trimmed();
    return kind_;
}

// ---- shared pieces -----------------------------------------------------------------------------

QWidget* makeDateSpins(QSpinBox** out, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Year 1990–2999, month 1–12, day 1–31; out needs room for three spins, so the screen passes
    // spins_ and spins_ + 3.
    const int ranges[3][2] = {{1990, 2999}, {1, 12}, {1, 31}};
    const char* units[3] = {"年", "月", "日"};
    for (int i = 0; i < 3; ++i) {
        out[i] = controls::dateSpin(w, ranges[i][0], ranges[i][1]);
        h->addWidget(out[i]);
        h->addWidget(new QLabel(QString::fromUtf8(units[i]), w));
    }
    return w;
}

QDate spinDate(const DateSpins& s, bool tell)
{
    // The ranges still allow days such as 2/31, which QDate rejects; the date is then invalid and
    // the error appears only when tell is set.
    const QDate d(s.year->value(), s.month->value(), s.day->value());
    if (!d.isValid() && tell)
        ui::Prompt::error(core::settings::kBadDateMessage.arg(QStringLiteral("%1/%2/%3")
                                                        .arg(s.year->value())
                                                        .arg(s.month->value(), 2, 10, QLatin1Char('0'))
                                                        .arg(s.day->value(), 2, 10, QLatin1Char('0'))));
    return d;
}

void setSpinDate(const DateSpins& s, const QDate& d)
{
    // An invalid date leaves the spins as they were.
    if (!d.isValid()) return;
    s.year->setValue(d.year());
    s.month->setValue(d.month());
    s.day->setValue(d.day());
}

QLabel* makeHelpPanel(core::TDM& dm, QWidget* parent)
{
    auto* help = new QLabel(QStringLiteral("仕訳印刷について"), parent);
    help->setStyleSheet(QStringLiteral("background: #80c080; padding: 4px;"));
    QString address;
    // A failing read is swallowed; the address stays empty and the panel is shown disabled.
    try {
        address = core::readSetting(dm.HM(), kHelpSetting);
    } catch (const std::exception&) {
    }
    help->setEnabled(!address.isEmpty());
    if (!address.isEmpty()) {
        help->setCursor(Qt::PointingHandCursor);
        // The address is HTML-escaped into the link; activating it hands the address to
        // openDocument.
        help->setText(QStringLiteral("<a href=\"%1\">仕訳印刷について</a>").arg(address.toHtmlEscaped()));
        QObject::connect(help, &QLabel::linkActivated, help, [](const QString& a) { controls::openDocument(a); });
    }
    return help;
}

// ---- the screen --------------------------------------------------------------------------------

TInput3Pform::TInput3Pform(core::TDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), dept_(new QComboBox(this)), chooser_(dm, dept_)
{
    setWindowTitle(QStringLiteral("印刷する伝票番号の範囲"));
    resize(700, 700);
    auto* grid = new QGridLayout(this);

    dates_ = new QWidget(this);
    auto* dl = new QHBoxLayout(dates_);
    dl->addWidget(new QLabel(QStringLiteral("期間範囲　自"), dates_));
    dl->addWidget(makeDateSpins(spins_, dates_));
    dl->addWidget(new QLabel(QStringLiteral("至"), dates_));
    dl->addWidget(makeDateSpins(spins_ + 3, dates_));
    grid->addWidget(dates_, 0, 0, 1, 2);

    numbers_ = new QWidget(this);
    auto* nl = new QHBoxLayout(numbers_);
    nl->addWidget(new QLabel(QStringLiteral("伝票番号範囲"), numbers_));
    fromNo_ = new QLineEdit(numbers_);
    toNo_ = new QLineEdit(numbers_);
    for (QLineEdit* e : {fromNo_, toNo_}) {
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        controls::selectOnEntry(e);
        // Enter goes on from 自 to 至 and beyond; 実行 runs only when the cursor is on it.
        controls::enterMovesOn(e);
    }
    nl->addWidget(fromNo_);
    nl->addWidget(new QLabel(QStringLiteral("～"), numbers_));
    nl->addWidget(toNo_);
    grid->addWidget(numbers_, 1, 0, 1, 2);

    options_ = new core::print::PrintOptions(voucherPrintOptions(), this, 2);
    grid->addWidget(options_, 2, 0, 1, 2);
    blankUkagai_ = new QCheckBox(QStringLiteral("伺い日付を空白にする"), this);
    grid->addWidget(blankUkagai_, 3, 0);

    grid->addWidget(new QLabel(QStringLiteral("会計部門の選択"), this), 4, 0);
    grid->addWidget(dept_, 4, 1);

    run_ = new QPushButton(QStringLiteral("実　　行"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeHelpPanel(dm, this));
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(close);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // Any option change recomputes which controls are visible.
    connect(options_, &core::print::PrintOptions::changed, this, [this](const QString&) { applyVisibility(); });
    // select runs before applyVisibility because RG11's visibility depends on the kind it sets.
    connect(dept_, &QComboBox::currentIndexChanged, this, [this](int pos) {
        chooser_.select(pos);
        applyVisibility();
    });
    connect(run_, &QPushButton::clicked, this, [this] {
        // The local struct's destructor restores the cursor on every return out of run, early ones
        // included.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        run();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The department list, made first, would stand first in the Tab order and take the cursor at
    // opening: it comes after the options, before the commands.
    setTabOrder(blankUkagai_, dept_);
    setTabOrder(dept_, run_);
    setTabOrder(run_, close);
}

TInput3Pform::~TInput3Pform() = default;

void TInput3Pform::applyVisibility()
{
    // Visibility by layout index: RG4 only for 6, RG9 only for 2, RG10 for 0 to 5, the blank-date
    // box only for 9.
    const int lay = options_->index(QStringLiteral("RG1"));
    options_->control(QStringLiteral("RG4"))->setVisible(lay == 6);
    options_->control(QStringLiteral("RG9"))->setVisible(lay == 2);
    options_->control(QStringLiteral("RG10"))->setVisible(lay <= 5);
    blankUkagai_->setVisible(lay == 9);
    // Number order shows the number range and hides the dates; date order does the reverse.
    const bool byNumber = options_->index(QStringLiteral("RG2")) == 1;
    dates_->setVisible(!byNumber);
    numbers_->setVisible(byNumber);
    const auto k = chooser_.kind();
    // The apportioning choice shows only for the apportion and total kinds.
    options_->control(QStringLiteral("RG11"))->setVisible(k == DepartmentChooser::Apportion ||
                                                          k == DepartmentChooser::Total);
}

void TInput3Pform::loadOptions()
{
    loadRegistChoices(dm_.HM(), kRegDenpyoPrint, *options_);
    // S slots 1 and 2 of the same row hold the last number range as typed.
    const core::RegistRow row = core::readRegist(dm_.HM(), kRegDenpyoPrint);
    if (row.exists) {
        fromNo_->setText(row.S(1));
        toNo_->setText(row.S(2));
    }
}

void TInput3Pform::saveOptions()
{
    options_->save(dm_.HM(), kRegDenpyoPrint);
    // The range texts go back into S slots 1 and 2 exactly as typed, even when they are not
    // numbers.
    core::writeRegist(dm_.HM(), kRegDenpyoPrint, {}, {{1, fromNo_->text()}, {2, toNo_->text()}});
}

void TInput3Pform::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Filling and loading happen on the first show only; later shows keep what the clerk set.
    if (shown_) return;
    shown_ = true;
    chooser_.fill();
    chooser_.selectCurrent();
    const core::Period& p = dm_.period();
    // The period's S and E fill 自 and 至.
    setSpinDate({spins_[0], spins_[1], spins_[2]}, p.S);
    setSpinDate({spins_[3], spins_[4], spins_[5]}, p.E);
    loadOptions();
    // Done after loadOptions so that the single voucher's number order and range override the
    // saved ones.
    if (TanpyoF) {
        options_->setIndex(QStringLiteral("RG2"), 1);
        fromNo_->setText(TanpyoNo);
        toNo_->setText(TanpyoNo);
    }
    applyVisibility();
    // The dialog opens on its first field, selected: the 自 year, or 自 of the number range.
    controls::enterField(options_->index(QStringLiteral("RG2")) == 1 ? static_cast<QWidget*>(fromNo_) : spins_[0]);
}

bool TInput3Pform::writePeriod()
{
    // 自 is checked first, so an invalid 自 is reported alone and 至 is not checked.
    const QDate from = spinDate({spins_[0], spins_[1], spins_[2]}, true);
    if (!from.isValid()) return false;
    const QDate to = spinDate({spins_[3], spins_[4], spins_[5]}, true);
    if (!to.isValid()) return false;
    core::setWorkPeriod(dm_, from, to);
    return true;
}

void TInput3Pform::done(int r)
{
    // Closing keeps the typed period in the work head (when it is a date) and the options.
    if (spinDate({spins_[0], spins_[1], spins_[2]}, false).isValid() &&
        spinDate({spins_[3], spins_[4], spins_[5]}, false).isValid())
        writePeriod();
    // The options are saved on every close, accepted or rejected, whether or not the period was
    // valid.
    saveOptions();
    QDialog::done(r);
}

QString voucherRangeRefusal(const QString& from, const QString& to)
{
    // Either end not parsing to a positive number gives the empty-range message; 120 to 100 gives
    // the reversed message.
    const int a = print::voucherNumberOf(from), b = print::voucherNumberOf(to);
    if (a <= 0 || b <= 0) return kMsgVoucherRangeEmpty;
    if (a > b) return kMsgVoucherRangeReversed;
    return {};
}

bool TInput3Pform::run()
{
    if (options_->index(QStringLiteral("RG2")) == 1) {
        // A range left empty or typed wrongly would print a blank page: refused, the cursor on the
        // number at fault.
        const QString refusal = voucherRangeRefusal(fromNo_->text(), toNo_->text());
        if (!refusal.isEmpty()) {
            ui::Prompt::show(refusal, this);
            // The cursor goes to 至 when 自 parsed to a positive number, otherwise to 自.
            controls::enterField(print::voucherNumberOf(fromNo_->text()) > 0 ? toNo_ : fromNo_);
            return false;
        }
    }
    core::SharedState& st = dm_.state();
    const QString heading = chooser_.departmentName();
    // P10 is kept at every run.
    options_->save(dm_.HM(), kRegDenpyoPrint);
    // An invalid date stops the run here, after the options are already saved.
    if (!writePeriod()) return false;

    print::VoucherPrintOptions o;
    o.layout = options_->index(QStringLiteral("RG1"));
    o.aiteHyouji = options_->index(QStringLiteral("RG4"));
    o.kindByAccounts = options_->index(QStringLiteral("RG10")) == 1;
    // Index 0 means あり or する for these groups, so they map to true.
    o.receipt = options_->index(QStringLiteral("RG9")) == 0;
    o.lineDepartment = options_->index(QStringLiteral("RG5")) == 0;
    o.maskNumber = options_->index(QStringLiteral("RG8")) == 1;
    o.corporationName = options_->index(QStringLiteral("RG12")) == 0;
    o.blankUkagaiDate = blankUkagai_->isChecked();
    o.warekiFlg = st.WarekiFlg;
    o.departmentName = heading;
    o.kisyuDate = dm_.period().K;
    // Index 1 of RG11, しない, sets thin.
    const bool thin = options_->index(QStringLiteral("RG11")) == 1;

    // The journal is read from the work folder unless the automatic department case below switches
    // it.
    db::Database* journal = &dm_.WWW();
    print::JournalFilter filter;
    // With no input department, thin picks the All filter and the NotZero filter otherwise, and it
    // is passed to the print.
    if (st.InputBumon == 0) {
        o.thinApportioned = thin;
        filter.kind = thin ? print::JournalFilter::All : print::JournalFilter::NotZero;
    } else {
        // The work sub-account copy and the work journal are rebuilt before lines are selected
        // from a department.
        dm_.WkhojoCopy();
        dm_.WdenpyoMake();
        if (st.InputBumon == core::kInputBumonAuto) {
            // The data folder's journal holds each apportioned line once: there is nothing to thin,
            // and without the filter every department's vouchers would print.
            journal = &dm_.AAA();
            filter = {print::JournalFilter::Department, 0, {}};
        } else {
            // Any other department filters on the current department number that select set.
            filter = {print::JournalFilter::Department, st.CurBumonNo, {}};
        }
    }
    print::VoucherRange range;
    range.byNumber = options_->index(QStringLiteral("RG2")) == 1;
    // The dates are read without messages because writePeriod has already checked them.
    range.from = spinDate({spins_[0], spins_[1], spins_[2]}, false);
    range.to = spinDate({spins_[3], spins_[4], spins_[5]}, false);
    range.fromNo = print::voucherNumberOf(fromNo_->text());
    range.toNo = print::voucherNumberOf(toNo_->text());

    // The lines are selected from the chosen journal, built into forms in the work folder, and
    // then shown; run returns what ShowWithHead returns.
    const auto lines = print::selectLines(*journal, dm_.AAA(), filter, range);
    print::buildVoucherForms(dm_.WWW(), dm_.AAA(), lines, o);
    auto job = print::setupVoucherPrint(o, dm_.WWW(), dm_.AAA());
    return core::print::ShowWithHead(*job.report, job.query.get(), this);
}

// ---- the entry screen's commands ---------------------------------------------------------------

bool openVoucherPrint(core::TDM& dm, const QString& command, const QString& voucherNo, QWidget* parent)
{
    // 単票印刷 opens the same dialog with TanpyoF set, so showEvent fixes the range to this one
    // voucher.
    if (command == QStringLiteral("伝票印刷") || command == QStringLiteral("単票印刷")) {
        TInput3Pform f(dm, parent);
        if (command == QStringLiteral("単票印刷")) {
            f.TanpyoF = true;
            f.TanpyoNo = voucherNo;
        }
        f.exec();
        return true;
    }
    if (command == QStringLiteral("日記帳印刷")) {
        TInput3Pform2 f(dm, parent);
        f.exec();
        return true;
    }
    // 調書 opens with both ends of its number range set to the voucher shown.
    if (command == QStringLiteral("調　書")) {
        Tcyosyosettei f(dm, parent);
        f.fromNo()->setText(voucherNo);
        f.toNo()->setText(voucherNo);
        f.exec();
        return true;
    }
    // Any other caption returns false, and the caller handles it elsewhere.
    return false;
}

}  // namespace pel::journal
