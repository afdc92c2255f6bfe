/*
 * Builds the year-settings dialog and moves values between its controls and YearSettings. On the
 * first show, FormShow loads the stored settings into loaded_ and the controls, and keeps the seal
 * images as raw bytes in images_; current() reads the controls back into a copy of loaded_. Every
 * way of closing passes through closeEvent to FormClose, which writes nothing when
 * yearSettingsChanged sees no difference, and otherwise validates, saves and then applies the
 * saved values to the data module. Double-clicks on two labels, caught in eventFilter, reveal and
 * unlock the hidden page-size group.
 */
#include "core/settings/ui/U_head.h"

#include "controls/DocumentOpener.h"
#include "controls/TLibEdit.h"
#include "core/dm/DM.h"
#include "core/dm/ScreenCaption.h"
#include "core/startup/InstallSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::core {

using settings::kSealCount;

namespace {

controls::TLibEdit* textField(QWidget* parent, const QString& name) {
    auto* e = new controls::TLibEdit(parent);
    e->setObjectName(name);
    e->setEditType(controls::TEditType::Strin);
    return e;
}

}  // namespace

// Returns empty when no data module is installed or reading the setting throws DbError, and
// HelpClick then opens nothing.
QString helpAddress(const QString& topic) {
    if (!hasDM()) return {};
    try {
        return readSetting(DM().HM(), QStringLiteral("Help.") + topic);
    } catch (const db::DbError&) {
        return {};
    }
}

// Button ids are the item positions 0, 1, 2…, so checkedId equals the stored PM index and
// radioIndex's result can be set directly. The QButtonGroup is owned by the box.
QGroupBox* Thead::radioGroup(const QString& title, const QStringList& items, QButtonGroup** group) {
    auto* box = new QGroupBox(title, this);
    auto* lay = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        (*group)->addButton(b, i);
        lay->addWidget(b);
    }
    return box;
}

Thead::Thead(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("head"));
    setWindowTitle(QStringLiteral("初期設定１"));

    // --- fiscal-year start ---------------------------------------------------------------------
    LabelKisyu = new QLabel(QStringLiteral("会計期首"), this);
    // This filter, like the one on LabelHidden, lets eventFilter catch the label's double-click.
    LabelKisyu->installEventFilter(this);
    DBEditKisyu = textField(this, QStringLiteral("DBEditKisyu"));
    DBEditKisyu->setMaxLength(10);
    DBEditKisyu->setFixedWidth(120);
    auto* kisyuHint = new QLabel(QStringLiteral("例）　1999/04/01"), this);
    BtnKisyuHelp = new QPushButton(QStringLiteral("会計期首について"), this);
    connect(BtnKisyuHelp, &QPushButton::clicked, this, [this] { HelpClick(QStringLiteral("会計期首")); });

    auto* kisyuBox = new QGridLayout;
    kisyuBox->addWidget(LabelKisyu, 0, 0);
    kisyuBox->addWidget(DBEditKisyu, 1, 0);
    kisyuBox->addWidget(kisyuHint, 1, 1);
    kisyuBox->addWidget(BtnKisyuHelp, 1, 2);

    // --- seals ---------------------------------------------------------------------------------
    auto* sealBox = new QGridLayout;
    for (int i = 0; i < kSealCount; ++i) {
        // Only the first title carries the (5文字) note. The others are 職印 plus a full-width digit,
        // so i=1 gives 職印２, the same text sealField uses for the column.
        const QString title = i == 0 ? QStringLiteral("職印１(5文字)")
                                     : QStringLiteral("職印") + QChar(0xFF11 + i);
        // Each seal spans two grid columns, i*2 and i*2+1, so its Load and Delete buttons sit side
        // by side under its image.
        sealBox->addWidget(new QLabel(title, this), 0, i * 2, 1, 2);
        DBEditSeal[size_t(i)] = textField(this, QStringLiteral("DBEditSeal%1").arg(i + 1));
        DBEditSeal[size_t(i)]->setFixedWidth(110);
        sealBox->addWidget(DBEditSeal[size_t(i)], 1, i * 2, 1, 2);
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("DBImage%1").arg(i + 1));
        img->setFixedSize(80, 80);
        img->setFrameShape(QFrame::Box);
        img->setAlignment(Qt::AlignCenter);
        DBImage[size_t(i)] = img;
        sealBox->addWidget(img, 2, i * 2, 1, 2, Qt::AlignHCenter);
        BtnLoad[size_t(i)] = new QPushButton(QStringLiteral("読込"), this);
        BtnDelete[size_t(i)] = new QPushButton(QStringLiteral("削除"), this);
        BtnLoad[size_t(i)]->setFixedWidth(52);
        BtnDelete[size_t(i)]->setFixedWidth(52);
        sealBox->addWidget(BtnLoad[size_t(i)], 3, i * 2);
        sealBox->addWidget(BtnDelete[size_t(i)], 3, i * 2 + 1);
        // i is captured by value, so each button acts on its own seal.
        connect(BtnLoad[size_t(i)], &QPushButton::clicked, this, [this, i] { LoadImage(i); });
        connect(BtnDelete[size_t(i)], &QPushButton::clicked, this, [this, i] { DeleteImage(i); });
    }
    auto* sealNote = new QLabel(QStringLiteral("印影印刷を行いたい場合　【試作機能】\n"
                                               "・　あらかじめペイントあるいは印影作成ツールで印影を作成してください。\n"
                                               "ファイル形式は”bmp”で保存してください。\n"
                                               "・　読込ボタンを押して保存した印影ファイルを読み込みます。"),
                                this);

    // --- choices -------------------------------------------------------------------------------
    RadioGroup1 = radioGroup(QStringLiteral("印刷時の表示選択"),
                             {QStringLiteral("和暦表示"), QStringLiteral("西暦表示")}, &group1_);
    RadioGroup2 = radioGroup(QStringLiteral("消費税計算の選択"),
                             {QStringLiteral("本則計算"), QStringLiteral("簡易計算"), QStringLiteral("しない")},
                             &group2_);
    RadioGroup3 = radioGroup(QStringLiteral("内部取引消去"),
                             {QStringLiteral("①　仕訳時にチェックのみで相手部門を特定しない"),
                              QStringLiteral("②　仕訳時に相手部門を特定(画面の解像度1280以上)"),
                              QStringLiteral("③　○○区分間のみを自動で内部取引消去する【推奨】")},
                             &group3_);
    RadioGroup4 = radioGroup(QStringLiteral("1頁の最大仕訳数"),
                             {QStringLiteral("20仕訳"), QStringLiteral("99仕訳")}, &group4_);
    BtnTaxHelp = new QPushButton(QStringLiteral("消費税計算について"), this);
    connect(BtnTaxHelp, &QPushButton::clicked, this, [this] { HelpClick(QStringLiteral("消費税計算")); });
    BtnNaitoriHelp = new QPushButton(QStringLiteral("内部取引消去について"), this);
    connect(BtnNaitoriHelp, &QPushButton::clicked, this, [this] { HelpClick(QStringLiteral("内部取引消去")); });

    // --- passwords -----------------------------------------------------------------------------
    EditUserPass = textField(this, QStringLiteral("EditUserPass"));
    EditUserPass->setPasswordChar(QLatin1Char('*'));
    EditUserPass->setMaxLength(4);
    EditUserPass->setFixedWidth(80);
    EditViewPass = textField(this, QStringLiteral("EditViewPass"));
    EditViewPass->setPasswordChar(QLatin1Char('*'));
    EditViewPass->setMaxLength(5);
    EditViewPass->setFixedWidth(80);
    auto* passBox = new QGridLayout;
    passBox->addWidget(new QLabel(QStringLiteral("ユーザーパスワード（4桁の数値）"), this), 0, 0);
    passBox->addWidget(EditUserPass, 0, 1);
    passBox->addWidget(new QLabel(QStringLiteral("見るだけパスワード（5桁の数値）"), this), 1, 0);
    passBox->addWidget(EditViewPass, 1, 1);
    passBox->addWidget(new QLabel(QStringLiteral("変更するときだけ入力してください。"), this), 2, 0, 1, 2);

    BtnClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    LabelHidden = new QLabel(this);
    LabelHidden->setFixedSize(24, 24);
    LabelHidden->installEventFilter(this);

    // --- layout --------------------------------------------------------------------------------
    auto* left = new QVBoxLayout;
    left->addLayout(kisyuBox);
    left->addSpacing(10);
    left->addLayout(sealBox);
    left->addWidget(sealNote);
    left->addSpacing(10);
    left->addLayout(passBox);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(RadioGroup1);
    auto* taxRow = new QHBoxLayout;
    taxRow->addWidget(RadioGroup2, 1);
    taxRow->addWidget(BtnTaxHelp, 0, Qt::AlignBottom);
    right->addLayout(taxRow);
    right->addWidget(RadioGroup3);
    right->addWidget(BtnNaitoriHelp);
    right->addWidget(RadioGroup4);
    right->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnClose);
    bottom->addWidget(LabelHidden);
    right->addLayout(bottom);

    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    resize(1000, 560);
}

Thead::~Thead() = default;

int Thead::itemIndex(QGroupBox* group) const {
    // Any group other than the first three maps to group4_.
    QButtonGroup* g = group == RadioGroup1 ? group1_
                      : group == RadioGroup2 ? group2_
                      : group == RadioGroup3 ? group3_
                                             : group4_;
    // Returns -1 when no button is checked.
    return g->checkedId();
}

void Thead::setItemIndex(QGroupBox* group, int index) {
    QButtonGroup* g = group == RadioGroup1 ? group1_
                      : group == RadioGroup2 ? group2_
                      : group == RadioGroup3 ? group3_
                                             : group4_;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is turned off while
    // every button is cleared. This is how the -1 from radioIndex is shown.
    if (index < 0) {
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons()) b->setChecked(false);
        g->setExclusive(true);
    } else if (QAbstractButton* b = g->button(index)) {
        b->setChecked(true);
    }
}

void Thead::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The settings are loaded only on the first show, so hiding and showing the dialog again keeps
    // the user's edits.
    if (shown_) return;
    shown_ = true;
    // The controls are filled first; FormActivate then sets the caption and hides the page-size
    // group.
    FormShow();
    FormActivate();
}

void Thead::FormShow() {
    loaded_ = settings::loadYearSettings(dm_.AAA(), dm_.HM());
    DBEditKisyu->setText(loaded_.kaikeiKisyu);
    for (int i = 0; i < kSealCount; ++i) {
        DBEditSeal[size_t(i)]->setText(loaded_.seals[size_t(i)]);
        // images_ is the working copy; loaded_ stays untouched as the base that FormClose compares
        // against.
        images_[size_t(i)] = loaded_.images[size_t(i)];
        showImage(i);
    }
    setItemIndex(RadioGroup1, loaded_.PM2);
    setItemIndex(RadioGroup2, loaded_.PM3);
    setItemIndex(RadioGroup3, loaded_.PM4);
    setItemIndex(RadioGroup4, loaded_.PM5);
    // The password fields always start empty, so typing into one counts as a change.
    EditUserPass->clear();
    EditViewPass->clear();
    DBEditKisyu->setFocus();
    // This edition keeps the internal-transaction choice out of sight.
    RadioGroup3->setVisible(false);
    BtnNaitoriHelp->setVisible(false);
}

void Thead::FormActivate() {
    setWindowTitle(core::screenCaption(QStringLiteral("会計期首"), dm_.state().DataPathName));
    // Runs after FormShow, so the group already holds the loaded PM5 while hidden and writes it
    // back unchanged unless it is revealed.
    RadioGroup4->setVisible(false);
}

void Thead::showImage(int i) {
    QLabel* l = DBImage[size_t(i)];
    QImage img;
    // The image is scaled to the label's size less 4 pixels for the frame, keeping its aspect
    // ratio. Empty or undecodable bytes clear the label.
    if (!images_[size_t(i)].isEmpty() && img.loadFromData(images_[size_t(i)]))
        l->setPixmap(QPixmap::fromImage(img).scaled(l->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation));
    else
        l->clear();
}

void Thead::LoadImage(int i) {
    const QString path = ui::Prompt::openFile(QStringLiteral("印影の読込"), QString(),
                                              QStringLiteral("ビットマップ (*.bmp)"), this);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    QImage check;
    // The bytes are accepted only if QImage can decode them. On failure, images_[i] keeps its
    // previous image.
    if (bytes.isEmpty() || !check.loadFromData(bytes)) {
        ui::Prompt::show(kBadImageMessage, this);
        return;
    }
    images_[size_t(i)] = bytes;
    showImage(i);
}

void Thead::DeleteImage(int i) {
    // Only a yes clears the image; saveYearSettings then writes the empty image as NULL.
    if (!ui::Prompt::yesNo(kDeleteImageQuestion, this, ui::Icon::Warning)) return;
    images_[size_t(i)].clear();
    showImage(i);
}

void Thead::LabelHiddenDblClick() {
    RadioGroup4->setVisible(true);
    // The decision uses the stored PM5, not the current choice. Stored 0 (20仕訳) lets the group be
    // edited, while stored 1 shows it disabled with the locked message.
    if (loaded_.PM5 == 0) {
        ui::Prompt::show(kPageSizeNote, this);
        RadioGroup4->setEnabled(true);
    } else {
        ui::Prompt::show(kPageSizeLocked, this);
        RadioGroup4->setEnabled(false);
    }
}

void Thead::LabelKisyuDblClick() {
    // Enables the group only once it has been revealed, which lifts the lock set by
    // LabelHiddenDblClick.
    if (RadioGroup4->isVisible()) RadioGroup4->setEnabled(true);
}

void Thead::HelpClick(const QString& topic) {
    const QString address = helpAddress(topic);
    if (!address.isEmpty()) controls::openDocument(address);
}

bool Thead::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == LabelHidden) {
            LabelHiddenDblClick();
            // Returning true consumes the double-click so that the label itself never sees it.
            return true;
        }
        if (watched == LabelKisyu) {
            LabelKisyuDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

settings::YearSettings Thead::current() const {
    // Starting from loaded_ carries resetUserPassword over, since no control holds it.
    settings::YearSettings s = loaded_;
    s.kaikeiKisyu = DBEditKisyu->text();
    for (int i = 0; i < kSealCount; ++i) {
        s.seals[size_t(i)] = DBEditSeal[size_t(i)]->text();
        s.images[size_t(i)] = images_[size_t(i)];
    }
    s.PM2 = itemIndex(RadioGroup1);
    s.PM3 = itemIndex(RadioGroup2);
    s.PM4 = itemIndex(RadioGroup3);
    // PM5 is read even while RadioGroup4 is hidden, so the loaded value round-trips.
    s.PM5 = itemIndex(RadioGroup4);
    s.userPassword = EditUserPass->text();
    s.viewPassword = EditViewPass->text();
    return s;
}

bool Thead::FormClose() {
    const settings::YearSettings s = current();
    // Closing without a change writes nothing at all (also on a locked year).
    if (!settings::yearSettingsChanged(loaded_, s)) return true;
    const QString problem = settings::validateYearSettings(s);
    if (!problem.isEmpty()) {
        ui::Prompt::show(problem, this);
        // The field to focus is chosen by comparing the message with the known constants; both
        // date messages lead back to DBEditKisyu.
        if (problem == settings::kUserPasswordMessage) EditUserPass->setFocus();
        else if (problem == settings::kViewPasswordMessage) EditViewPass->setFocus();
        else DBEditKisyu->setFocus();
        return false;
    }
    try {
        settings::saveYearSettings(dm_.AAA(), dm_.HM(), s);
    } catch (const db::DbError& e) {
        // Yes closes the screen and drops the edits, since saveYearSettings left nothing written.
        // No, the default, keeps the screen open.
        return ui::Prompt::yesNo(kWriteFailedQuestion + QLatin1Char('\n') + e.message(), this,
                                 ui::Icon::Error, ui::Answer::No);
    }
    try {
        // This runs only after a successful save. A DbError here is shown, but the screen still
        // closes because the settings are already stored.
        dm_.setPeriod(settings::applyYearSettings(dm_.AAA(), dm_.HM(), dm_.WWW(), dm_.state()));
        dm_.ConstInitil();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    return true;
}

void Thead::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    // closing_ refuses a nested close that arrives while FormClose's prompts are open.
    if (closing_) {
        e->ignore();
        return;
    }
    closing_ = true;
    const bool ok = FormClose();
    closing_ = false;
    if (!ok) {
        e->ignore();
        return;
    }
    // After a successful FormClose, closed_ makes any later close accept at once without running
    // FormClose again.
    closed_ = true;
    e->accept();
    QDialog::done(QDialog::Accepted);
}

void Thead::reject() {
    close();
}

}  // namespace pel::core
