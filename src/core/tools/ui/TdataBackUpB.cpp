/*
 * Runs the backup dialog and the store behind its settings. HeadMBackupStore keeps the base folder
 * and method in the lowest-rowid row of headM. The dialog loads them on its first show. It
 * recomputes the read-only target Edit2 from Edit1, the method and the clock whenever one of them
 * may have changed. On 実行 it checks the target, copies the source folder behind a progress window
 * and closes when the copy succeeds. The settings are saved once, whichever way the dialog closes,
 * and only if it was shown at least once.
 */
#include "core/tools/ui/TdataBackUpB.h"

#include "controls/FocusNav.h"
#include "core/tools/BackupCopy.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pel::core {

namespace {
// One help address is shared by every instance of the dialog; setHelpUrl sets it, and it is read
// when the form activates and when 操作説明 is pressed.
QString& helpUrl() {
    static QString url;
    return url;
}
}  // namespace

// With no headM row the defaults of BackupSettings come back unchanged; any stored PM13 other than
// kBackupOverwrite, NULL included, reads as time series.
BackupSettings HeadMBackupStore::load() {
    BackupSettings s;
    const QList<QVariantList> rows =
        hm_.rows(QStringLiteral("SELECT PathName2, PM13 FROM headM ORDER BY rowid LIMIT 1"));
    if (!rows.isEmpty()) {
        s.base = rows[0].value(0).toString();
        s.method = rows[0].value(1).toInt() == kBackupOverwrite ? kBackupOverwrite : kBackupTimeSeries;
    }
    return s;
}

// Updates the lowest-rowid row, or inserts one when headM is empty, so load always finds these
// settings in that same row. PathName2 goes through the field's storage conversion when the schema
// describes the field, and as plain text otherwise.
void HeadMBackupStore::save(const BackupSettings& s) {
    const QVariant row = hm_.scalar(QStringLiteral("SELECT rowid FROM headM ORDER BY rowid LIMIT 1"));
    const auto f = hm_.field(QStringLiteral("headM"), QStringLiteral("PathName2"));
    const QVariant base = f ? db::Database::toStorage(*f, s.base) : QVariant(s.base);
    if (row.isValid() && !row.isNull())
        hm_.exec(QStringLiteral("UPDATE headM SET PathName2=?, PM13=? WHERE rowid=?"),
                 db::Params({base, s.method, row}));
    else
        hm_.exec(QStringLiteral("INSERT INTO headM(PathName2, PM13) VALUES(?, ?)"),
                 db::Params({base, s.method}));
}

void TdataBackUpB::setHelpUrl(const QString& url) { helpUrl() = url; }

TdataBackUpB::TdataBackUpB(const QString& dataPathName, const QString& programDir,
                           BackupSettingsStore& store, QWidget* parent)
    : QDialog(parent), dataPathName_(dataPathName), programDir_(programDir), store_(store) {
    setWindowTitle(QStringLiteral("データのバックアップ"));
    setObjectName(QStringLiteral("dataBackUpB"));

    auto* v = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("時系列のバックアップコピー"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    v->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("保存元パス名"), this), 0, 0);
    LabelSource = new QLabel(this);
    LabelSource->setObjectName(QStringLiteral("LabelSource"));
    LabelSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(LabelSource, 0, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("保存するフォルダ"), this), 1, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The folder is typed anew as a whole: a path typed on arrival replaces the offered one.
    pel::controls::selectOnEntry(Edit1);
    grid->addWidget(Edit1, 1, 1);
    Button1 = new QPushButton(QStringLiteral("参　照"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(Button1, 1, 2);

    auto* box = new QGroupBox(QStringLiteral("保存方式"), this);
    auto* bl = new QHBoxLayout(box);
    RadioTime = new QRadioButton(QStringLiteral("時系列保存"), box);
    RadioTime->setObjectName(QStringLiteral("RadioTime"));
    RadioOver = new QRadioButton(QStringLiteral("上書保存"), box);
    RadioOver->setObjectName(QStringLiteral("RadioOver"));
    bl->addWidget(RadioTime);
    bl->addWidget(RadioOver);
    // The button ids are the method constants themselves, so checkedId() can be read as the method
    // directly.
    group_ = new QButtonGroup(this);
    group_->addButton(RadioTime, kBackupTimeSeries);
    group_->addButton(RadioOver, kBackupOverwrite);
    RadioTime->setChecked(true);
    grid->addWidget(box, 2, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("保存先"), this), 3, 0);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
    // The filter sees Edit2's focus-in and refreshes the target through Edit2Enter, so a
    // time-series name is current when the user looks at it.
    Edit2->installEventFilter(this);
    grid->addWidget(Edit2, 3, 1, 1, 2);
    v->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    Button4 = new QPushButton(QStringLiteral("操作説明"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button2 = new QPushButton(QStringLiteral("実　　行"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    v->addLayout(buttons);
    resize(560, 260);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(group_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { reject(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

TdataBackUpB::~TdataBackUpB() = default;

QString TdataBackUpB::target() const { return Edit2->text(); }
// With no button checked (id -1), or any unknown id, time series is reported.
int TdataBackUpB::method() const {
    return group_->checkedId() == kBackupOverwrite ? kBackupOverwrite : kBackupTimeSeries;
}

void TdataBackUpB::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Activation runs only on the first show, so showing the dialog again keeps what the user
    // typed.
    if (!activated_) FormActivate();
}

void TdataBackUpB::FormActivate() {
    activated_ = true;
    Button4->setEnabled(!helpUrl().isEmpty());
    LabelSource->setText(dataPathName_);
    source_ = backupSource(dataPathName_, programDir_);
    BackupSettings s = store_.load();
    {
        // The blocker stops textChanged from recalculating before the stored method is checked.
        // setChecked emits no idClicked, so recalc is called directly below, or, for an empty
        // base, runs through the textChanged that the default folder raises.
        QSignalBlocker b(Edit1);
        Edit1->setText(s.base);
    }
    (s.method == kBackupOverwrite ? RadioOver : RadioTime)->setChecked(true);
    if (Edit1->text().isEmpty())
        Edit1->setText(defaultBackupBase());
    else
        recalc();
}

// The target depends on now() for 時系列保存, so two calls with the same base and method can give
// different targets.
void TdataBackUpB::recalc() { Edit2->setText(backupTarget(Edit1->text(), method(), now())); }

void TdataBackUpB::Edit1Change() { recalc(); }
void TdataBackUpB::RadioGroup1Click() { recalc(); }
void TdataBackUpB::Edit2Enter() { recalc(); }

bool TdataBackUpB::eventFilter(QObject* o, QEvent* e) {
    // The base filter's result is returned, so the focus event still reaches Edit2 as usual.
    if (o == Edit2 && e->type() == QEvent::FocusIn) Edit2Enter();
    return QDialog::eventFilter(o, e);
}

void TdataBackUpB::Button1Click() {
    QString chosen = ui::Prompt::chooseFolder(QStringLiteral("フォルダ参照"),
                                              resolveAgainst(Edit1->text(), programDir_), this);
    // An empty result, as when the folder chooser is cancelled, leaves Edit1 as it was.
    if (chosen.isEmpty()) return;
    Edit1->setText(browsedBase(chosen, programDir_));
}

void TdataBackUpB::Button2Click() {
    // The subfolder of a time-series backup is named when the copy starts, not when the screen
    // last recalculated, so that two backups from one open screen do not share a folder.
    recalc();
    const QString shown = Edit2->text();
    QString refusal = checkBackupTarget(shown, Edit1->text(), source_, programDir_);
    if (!refusal.isEmpty()) {
        ui::Prompt::show(refusal, this);
        return;
    }
    // The button is disabled before copying so that a click handled during processEvents cannot
    // start a second copy.
    Button2->setEnabled(false);
    // The check and the success message use the text as shown; only the copy itself uses the path
    // resolved against the program folder.
    const QString target = resolveAgainst(shown, programDir_);

    // A null cancel text gives the progress window no cancel button, so a copy runs to its end
    // once it has started.
    QProgressDialog progress(QStringLiteral("データをコピーしています。"), QString(), 0, 1, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    BackupResult r = copyDataFolder(source_, target, [&](int done, int total, const QString& f) {
        // qMax(1, total) keeps the range from becoming 0..0, which would turn the bar into a busy
        // indicator when there is nothing to copy.
        progress.setMaximum(qMax(1, total));
        progress.setValue(done);
        if (!f.isEmpty()) progress.setLabelText(QStringLiteral("コピー中：") + f);
        // Processing events inside the callback keeps the window-modal progress painted and its
        // label current while the copy runs.
        QApplication::processEvents();
    });
    // reset hides the progress window before either message appears.
    progress.reset();

    if (r.ok()) {
        ui::Prompt::show(backupDoneMessage(shown), this);
        accept();
        return;
    }
    // Say what failed; the button stays disabled as after any attempt, so that the user looks
    // at the target before trying again.
    ui::Prompt::error(r.message(), this);
}

void TdataBackUpB::Button4Click() {
    if (!helpUrl().isEmpty()) QDesktopServices::openUrl(QUrl(helpUrl()));
}

void TdataBackUpB::saveSettings() {
    // Runs at most once. A dialog that was never shown has loaded nothing, so it saves nothing
    // rather than overwrite headM with empty fields.
    if (saved_ || !activated_) return;
    saved_ = true;
    store_.save({Edit1->text(), method()});
}

// Every way of closing (accept, reject, the window's close) passes through done, so the settings
// are saved whether or not a backup was made.
void TdataBackUpB::done(int r) {
    saveSettings();
    QDialog::done(r);
}

}  // namespace pel::core
