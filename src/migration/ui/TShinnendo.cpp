/*
 * Runs the new-year carry from a screen that shows the current data path, proposes the new folder
 * and sets the boundary date from Head's 会計期首. On 実行 the folder is checked, the clerk confirms,
 * and a NewYearRequest goes to runNewYear with a ScreenProgress driving the bar and the department
 * label. The three date spins are read-only until Label4 is double-clicked, and their value feeds
 * both the next-year voucher note and the boundary of the run. FormActivate fills the fields once,
 * on the first show, and 実行 closes the dialog whatever the run returns.
 */
#include "migration/ui/TShinnendo.h"

#include "controls/DocumentOpener.h"
#include "controls/FocusNav.h"
#include "controls/TLibEdit.h"
#include "core/dm/DM.h"
#include "core/dm/ScreenCaption.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/DataPaths.h"
#include "engine/Calc1.h"
#include "migration/NewYear.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pel::migration {

namespace {

// The progress bar and the department number of the screen; the window keeps repainting.
class ScreenProgress : public pel::Progress {
public:
    ScreenProgress(QProgressBar* bar, QLabel* department) : bar_(bar), department_(department) {}
    void start(const QString& what, qint64 total) override {
        // A task whose text contains 部門 reports departments: its steps also update the department
        // label.
        departments_ = what.contains(QStringLiteral("部門"));
        bar_->setRange(0, int(total));
        bar_->setValue(0);
        department_->clear();
        // Input events are excluded, so the bar repaints during the run while clicks and keys
        // wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool step(qint64 done) override {
        bar_->setValue(int(done));
        // The label shows done minus 1, so step(1) shows 0, and step(0) leaves it blank.
        if (departments_ && done > 0) department_->setText(QString::number(done - 1));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    void end() override {}

private:
    QProgressBar* bar_;
    QLabel* department_;
    bool departments_ = false;
};

QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi) {
    // Read-only from the start, so the boundary cannot be changed until Label4DblClick.
    QSpinBox* s = controls::dateSpin(parent, lo, hi, QString::fromLatin1(name));
    s->setReadOnly(true);
    return s;
}

}  // namespace

TShinnendo::TShinnendo(core::TDM& dm, engine::TCalc1& calc, QWidget* parent)
    : QDialog(parent), dm_(dm), calc_(calc) {
    setObjectName(QStringLiteral("Shinnendo"));
    setWindowTitle(QStringLiteral("新年度更新処理"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("すべての部門（経理区分）が同時に新年度更新処理されます。"), this));

    auto* paths = new QGridLayout;
    paths->addWidget(new QLabel(QStringLiteral("前年度"), this), 0, 0);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    paths->addWidget(Label7, 0, 1);
    paths->addWidget(new QLabel(QStringLiteral("新年度"), this), 1, 0);
    Edit2 = new controls::TLibEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    paths->addWidget(Edit2, 1, 1);
    paths->addWidget(new QLabel(QStringLiteral("新年度のデータパス名を入れてください。"), this), 2, 1);
    v->addLayout(paths);

    v->addWidget(new QLabel(QStringLiteral("前年度　と　新年度　の境になる期日"), this));
    auto* date = new QHBoxLayout;
    SpinEdit1 = spin(this, "SpinEdit1", 1, 2999);
    SpinEdit2 = spin(this, "SpinEdit2", 1, 12);
    SpinEdit3 = spin(this, "SpinEdit3", 1, 31);
    date->addWidget(SpinEdit1);
    date->addWidget(new QLabel(QStringLiteral("年"), this));
    date->addWidget(SpinEdit2);
    date->addWidget(new QLabel(QStringLiteral("月"), this));
    date->addWidget(SpinEdit3);
    date->addWidget(new QLabel(QStringLiteral("日"), this));
    date->addStretch();
    v->addLayout(date);
    // The vouchers already typed for the next year are not lost: the clerk sees how many go over.
    NextYearNote = new QLabel(this);
    NextYearNote->setObjectName(QStringLiteral("NextYearNote"));
    v->addWidget(NextYearNote);
    // Each setValue in FormActivate fires this too, and the in-between combinations may be
    // impossible dates, for which the note is cleared.
    for (QSpinBox* s : {SpinEdit1, SpinEdit2, SpinEdit3})
        connect(s, &QSpinBox::valueChanged, this, [this] { showNextYearVouchers(); });
    v->addWidget(new QLabel(QStringLiteral("正しい期日が自動的に出ます。\n\n"
                                           "違っている場合はこの処理を中断して、会計期首期日や会計の\n"
                                           "選択をもう一度、確認してください。"),
                            this));

    // 内部取引仕訳: the carry always counts internal-transaction lines.
    RadioGroup3 = new QButtonGroup(this);
    auto* include = new QRadioButton(QStringLiteral("含む"), this);
    auto* exclude = new QRadioButton(QStringLiteral("除く"), this);
    RadioGroup3->addButton(include, 0);
    RadioGroup3->addButton(exclude, 1);
    include->hide();
    exclude->hide();

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setValue(0);
    v->addWidget(Gauge1);
    Edit1 = new QLabel(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    v->addWidget(Edit1);

    auto* buttons = new QHBoxLayout;
    Panel9 = new QPushButton(QStringLiteral("新年度更新処理について"), this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Button1 = new QPushButton(QStringLiteral("実    行"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BitBtn2 = new QPushButton(QStringLiteral("キャンセル"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(Panel9);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(BitBtn2);
    Label4 = new QLabel(QStringLiteral("　　"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    // A blank label whose double-click, caught in eventFilter, unlocks the date spins.
    Label4->installEventFilter(this);
    buttons->addWidget(Label4);
    v->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Panel9, &QPushButton::clicked, this, [this] { Panel9Click(); });
}

TShinnendo::~TShinnendo() = default;

void TShinnendo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // showEvent fires on every show; activated_ limits FormActivate to the first.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

bool TShinnendo::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Label4 && e->type() == QEvent::MouseButtonDblClick) {
        Label4DblClick();
        // Consumed, so the label sees no double-click of its own.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TShinnendo::FormActivate() {
    RadioGroup3->button(0)->setChecked(true);
    const QString path = dm_.state().DataPathName;
    setWindowTitle(core::screenCaption(QStringLiteral("新年度更新処理"), path));
    QDate start;
    try {
        db::Query q = dm_.AAA().query(QStringLiteral("SELECT 会計期首 FROM Head"));
        // A read error or an empty Head leaves start invalid; if newYearBoundary then returns an
        // invalid date, the spins keep their values.
        if (q.next()) start = q.toDate(0);
    } catch (const db::DbError&) {
    }
    const QDate end = newYearBoundary(start);
    if (end.isValid()) {
        SpinEdit1->setValue(end.year());
        SpinEdit2->setValue(end.month());
        SpinEdit3->setValue(end.day());
    }
    showNextYearVouchers();
    Label7->setText(path);
    Edit2->setText(proposedNewYearFolder(path));
    Edit2->setFocus();
}

void TShinnendo::showNextYearVouchers() {
    const QDate b = boundary();
    if (!b.isValid()) {
        NextYearNote->clear();
        return;
    }
    try {
        NextYearNote->setText(newYearVouchersNote(vouchersAfter(dm_.AAA(), b)));
    } catch (const db::DbError&) {
        // The note is a help: no count rather than a wrong one; the run reports a journal it
        // cannot read.
        NextYearNote->clear();
    }
}

void TShinnendo::Label4DblClick() {
    for (QSpinBox* s : {SpinEdit1, SpinEdit2, SpinEdit3}) s->setReadOnly(false);
}

void TShinnendo::Panel9Click() {
    const QString address = core::helpAddress(QStringLiteral("新年度更新処理"));
    if (address.isEmpty()) return;
    // The address is kept in the shared state before the document opens.
    dm_.state().ManualURL = address;
    controls::openDocument(address);
}

QDate TShinnendo::boundary() const {
    // An impossible date such as 2023-02-30 gives an invalid QDate, which showNextYearVouchers
    // treats as no boundary.
    return QDate(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value());
}

void TShinnendo::Button1Click() {
    run();
    // The button closes the screen whatever the outcome; the main menu reopens the data folder.
    accept();
}

void TShinnendo::run() {
    // A folder that will be refused is refused before the clerk is asked to confirm the run.
    const core::SharedState& st = dm_.state();
    const QString refusal =
        checkNewYearFolder(Edit2->text(), st.ProgramDir, core::resolveDataPath(st.DataPathName, st.ProgramDir));
    // The bad-path refusal is a warning; any other non-empty refusal is a plain message.
    if (refusal == newYearBadPathMessage()) {
        ui::Prompt::warningYes(refusal, this);
        return;
    }
    if (!refusal.isEmpty()) {
        ui::Prompt::show(refusal, this);
        return;
    }
    // The run restructures the year: the question defaults to いいえ.
    if (!ui::Prompt::yesNo(newYearConfirmMessage(), this, ui::Icon::Warning, ui::Answer::No)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ScreenProgress progress(Gauge1, Edit1);
    NewYearRequest rq;
    rq.typed = Edit2->text().trimmed();
    rq.boundary = boundary();
    rq.progress = &progress;
    // The progress object lives on this stack frame and is referenced by rq only for the call.
    const NewYearOutcome r = runNewYear(dm_, calc_, rq);
    QApplication::restoreOverrideCursor();
    // Only a failure is reported; on success Button1Click closes the screen without a message.
    if (!r.ok) ui::Prompt::show(r.message, this);
}

}  // namespace pel::migration
