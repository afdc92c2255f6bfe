/*
 * A modal dialog of numbered year-wide voucher tools: range delete, renumbering, CSV, account-code
 * remapping, learning-list rebuild, description learning scope, department move, bulk tax set and
 * change, the period loader and sub-code removal. There is also a customer CSV button that a
 * double-click on a narrow unlabeled strip shows or hides. Most commands that rewrite vouchers
 * follow the same order: refuse when LockFlg is 1, check the typed input, hold the year alone with
 * holdYearAlone, ask, then run the task through runTool. Several commands accept the dialog when
 * they succeed. done stores the description-learning mode in hm_ however the dialog closes.
 */
#include "journal/ui/TInput_Work2.h"

#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/startup/Today.h"
#include "journal/tools/AuxTasks.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "journal/ui/TCSV_Out.h"
#include "journal/ui/TCSV_denpyo.h"
#include "journal/ui/Tdenpyo_Bhenkou.h"
#include "journal/ui/Tdenpyo_Load.h"
#include "journal/ui/TdenpyoReNo.h"
#include "journal/ui/ToolRun.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/DialogProgress.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::journal {

using ui::Prompt;

namespace {

QGroupBox* item(const QString& number, const QString& title, QWidget* parent)
{
    return new QGroupBox(number + QStringLiteral("　") + title, parent);
}

// A date box showing yyyy/MM/dd, with a calendar popup.
QDateEdit* dateBox(const QDate& d, QWidget* parent)
{
    auto* e = new QDateEdit(d, parent);
    e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    e->setCalendarPopup(true);
    return e;
}

}  // namespace

// Builds the left column (boxes 1–7) and the right column (boxes 8–11), the door strip, the hidden
// customer button and the bottom row. The window title is the current department's name.
TInput_Work2::TInput_Work2(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st,
                           QWidget* parent)
    : QDialog(parent), aaa_(aaa), www_(www), hm_(hm), st_(st)
{
    setObjectName(QStringLiteral("Input_Work2"));
    setWindowTitle(st.CurBumonMei);
    resize(850, 744);
    setModal(true);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Returns the new button so that callers can chain a tooltip onto it. Each button's clicked
    // signal goes straight to the given member slot.
    auto addButton = [this](const QString& caption, void (TInput_Work2::*slot)(), QLayout* into) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        into->addWidget(b);
        return b;
    };

    banner_ = new QLabel(kMsgAuxBanner, this);
    banner_->setStyleSheet(QStringLiteral("background: yellow;"));
    banner_->setWordWrap(true);

    // 1: range delete
    auto* g1 = item(QStringLiteral("１"), QStringLiteral("伝票番号の範囲"), this);
    auto* l1 = new QHBoxLayout(g1);
    from_ = new QLineEdit(g1);
    to_ = new QLineEdit(g1);
    l1->addWidget(from_);
    l1->addWidget(new QLabel(QStringLiteral("～"), g1));
    l1->addWidget(to_);
    addButton(QStringLiteral("伝票削除の実行"), &TInput_Work2::deleteRange, l1);
    // Enter in the 自 field moves the cursor to the 至 field instead of running the delete.
    connect(from_, &QLineEdit::returnPressed, to_, [this] { to_->setFocus(); });
    left->addWidget(g1);

    // 2: renumbering
    auto* g2 = item(QStringLiteral("２"), QStringLiteral("伝票番号"), this);
    auto* l2 = new QHBoxLayout(g2);
    oneSeries_ = new QRadioButton(QStringLiteral("全体の連番"), g2);
    perDept_ = new QRadioButton(QStringLiteral("部門別の連番"), g2);
    l2->addWidget(oneSeries_);
    l2->addWidget(perDept_);
    addButton(QStringLiteral("伝票番号の付替え"), &TInput_Work2::renumber, l2);
    l2->addWidget(new QLabel(QStringLiteral("日付順に伝票番号を付けなおします。"), g2));
    left->addWidget(g2);

    // 3, 4, 5
    auto* g3 = item(QStringLiteral("３"), QStringLiteral("ＣＳＶ入力・出力"), this);
    auto* l3 = new QHBoxLayout(g3);
    addButton(QStringLiteral("ＣＳＶ入力・出力"), &TInput_Work2::openCsv, l3)
        ->setToolTip(QStringLiteral("伝票データをＣＳＶファイルとして出力します。"));
    l3->addWidget(new QLabel(QStringLiteral("この操作は、十分なテストと機能を熟知してから実行してください。"), g3));
    left->addWidget(g3);
    auto* g4 = item(QStringLiteral("４"), QStringLiteral("科目コードの付け替え"), this);
    addButton(QStringLiteral("科目コードの付け替え"), &TInput_Work2::openCodeMapper, new QHBoxLayout(g4));
    left->addWidget(g4);
    auto* g5 = item(QStringLiteral("５"), QStringLiteral("学習箱の再編成"), this);
    addButton(QStringLiteral("学習箱の再編成"), &TInput_Work2::rebuild, new QHBoxLayout(g5))
        ->setToolTip(QStringLiteral("現在の仕訳伝票に基づいて、仕訳パターンの学習機能を\n再編集します。"));
    left->addWidget(g5);

    // 6: descriptions shared or per department
    auto* g6 = item(QStringLiteral("６"), QStringLiteral("摘要名の学習箱の範囲選択"), this);
    auto* l6 = new QHBoxLayout(g6);
    shared_ = new QRadioButton(QStringLiteral("部門を区別しない（既定値）"), g6);
    perDeptDesc_ = new QRadioButton(QStringLiteral("部門別に学習する"), g6);
    l6->addWidget(new QLabel(QStringLiteral("範囲選択"), g6));
    l6->addWidget(shared_);
    l6->addWidget(perDeptDesc_);
    left->addWidget(g6);

    // 7
    auto* g7 = item(QStringLiteral("７"), QStringLiteral("伝票の部門変更"), this);
    addButton(QStringLiteral("伝票の部門変更"), &TInput_Work2::openDepartmentMove, new QHBoxLayout(g7));
    left->addWidget(g7);

    // 8: tax bulk set
    auto* g8 = item(QStringLiteral("８"), QStringLiteral("消費税区分の一括設定"), this);
    auto* l8 = new QGridLayout(g8);
    const QDate today = core::today();
    // The period starts at KisyuDate when it is valid and at today otherwise; it ends at today.
    taxFrom_ = dateBox(st.KisyuDate.isValid() ? st.KisyuDate : today, g8);
    taxTo_ = dateBox(today, g8);
    taxLo_ = new QLineEdit(g8);
    taxHi_ = new QLineEdit(g8);
    l8->addWidget(new QLabel(QStringLiteral("期間範囲"), g8), 0, 0);
    l8->addWidget(taxFrom_, 0, 1);
    l8->addWidget(new QLabel(QStringLiteral("～"), g8), 0, 2);
    l8->addWidget(taxTo_, 0, 3);
    l8->addWidget(new QLabel(QStringLiteral("消費税区分コードを入力"), g8), 1, 0);
    l8->addWidget(taxLo_, 1, 1);
    l8->addWidget(new QLabel(QStringLiteral("から ～"), g8), 1, 2);
    l8->addWidget(taxHi_, 1, 3);
    l8->addWidget(new QLabel(QStringLiteral("まで"), g8), 1, 4);
    // The group ids 0–2 match the taxHow_ indexes. Because the group is exclusive and index 0 is
    // checked, 設定 is the default choice.
    auto* how = new QButtonGroup(this);
    const QString hows[3] = {QStringLiteral("設　定"), QStringLiteral("解　除"), QStringLiteral("すべて解除")};
    l8->addWidget(new QLabel(QStringLiteral("選択"), g8), 2, 0);
    for (int i = 0; i < 3; ++i) {
        taxHow_[i] = new QRadioButton(hows[i], g8);
        how->addButton(taxHow_[i], i);
        l8->addWidget(taxHow_[i], 2, 1 + i);
    }
    taxHow_[0]->setChecked(true);
    auto* b8 = new QHBoxLayout;
    addButton(QStringLiteral("一括設定の実行"), &TInput_Work2::bulkSet, b8);
    l8->addLayout(b8, 3, 0, 1, 5);
    right->addWidget(g8);

    // 9: tax bulk change
    auto* g9 = item(QStringLiteral("９"), QStringLiteral("消費税区分の一括変更"), this);
    auto* l9 = new QHBoxLayout(g9);
    oldCode_ = new QLineEdit(g9);
    newCode_ = new QLineEdit(g9);
    l9->addWidget(oldCode_);
    l9->addWidget(new QLabel(QStringLiteral("→"), g9));
    l9->addWidget(newCode_);
    addButton(QStringLiteral("一括変更の実行"), &TInput_Work2::bulkChange, l9);
    right->addWidget(g9);

    // 10
    auto* g10 = item(QStringLiteral("10"), QStringLiteral("期間指定した伝票の読込"), this);
    addButton(QStringLiteral("期間指定した伝票の読込"), &TInput_Work2::openLoader, new QHBoxLayout(g10));
    right->addWidget(g10);

    // 11: sub-account codes
    auto* g11 = item(QStringLiteral("11"), QStringLiteral("削除対象の科目コード"), this);
    auto* l11 = new QHBoxLayout(g11);
    account_ = new QLineEdit(g11);
    accountName_ = new QLabel(g11);
    l11->addWidget(account_);
    l11->addWidget(accountName_);
    addButton(QStringLiteral("補助コードの削除"), &TInput_Work2::removeSubCodes, l11);
    connect(account_, &QLineEdit::returnPressed, this, &TInput_Work2::accountEnter);
    right->addWidget(g11);
    right->addStretch();

    // The captionless label at the left edge opens the door to the customer import.
    door_ = new QLabel(this);
    door_->setFixedWidth(12);
    door_->installEventFilter(this);
    customer_ = new QPushButton(QStringLiteral("CSV伝票入力"), this);
    // Hidden until the door strip is double-clicked.
    customer_->setVisible(false);
    connect(customer_, &QPushButton::clicked, this, &TInput_Work2::openCustomerCsv);

    columns->addWidget(door_);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(customer_);
    bottom->addStretch();
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner_);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    // Opening: the description mode of the program folder and the numbering mode of the year.
    (descriptionsMode(hm_) == 1 ? perDeptDesc_ : shared_)->setChecked(true);
    (headNumberingMode(aaa_) == 1 ? perDept_ : oneSeries_)->setChecked(true);
    // A year known to be locked: the commands that write it are not offered (each still refuses
    // on its own, for a lock taken since). ＣＳＶ入力・出力 stays for its export (its own screen
    // keeps the import from a locked year), 学習箱の再編成 for the work folder's learning lists.
    if (st_.LockFlg == 1)
        for (const char* caption : {"伝票削除の実行", "伝票番号の付替え", "科目コードの付け替え", "伝票の部門変更",
                                    "一括設定の実行", "一括変更の実行", "期間指定した伝票の読込", "補助コードの削除",
                                    "CSV伝票入力"})
            if (QPushButton* b = button(QString::fromUtf8(caption))) b->setEnabled(false);
}

// Finds the first child button whose text equals the caption exactly, or returns nullptr. The
// constructor disables buttons by caption, so a renamed caption that is not also changed in that
// list stays enabled in a locked year.
QPushButton* TInput_Work2::button(const QString& caption) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Returns runTool's result. Callers use it to decide whether to accept the dialog.
bool TInput_Work2::run(const std::function<void()>& task)
{
    return runTool(this, task);
}

namespace {

// A year the program knows is locked refuses the commands that rewrite its vouchers before
// they hold the year or ask their question.
bool refusedAsLocked(const core::SharedState& st, QWidget* parent)
{
    // Only a LockFlg of exactly 1 refuses. The message is shown before anything is held or asked.
    if (st.LockFlg != 1) return false;
    Prompt::show(core::lockedMessage(QStringLiteral("denpyou1")), parent);
    return true;
}

}  // namespace

// Both numbers must be whole numbers before the year is held. The hold is a local that lasts until
// return, so it covers both the question and the deletion.
void TInput_Work2::deleteRange()
{
    if (refusedAsLocked(st_, this)) return;
    const auto a = wholeNumber(from_->text());
    const auto b = wholeNumber(to_->text());
    if (!a || !b) {
        Prompt::show(kMsgCannotRun, this);
        return;
    }
    // A false hold means the year could not be taken alone; the command ends without asking.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    if (!alone) return;
    // The vouchers go for good: the question opens on いいえ.
    if (!Prompt::yesNo(kAskDeleteRange, this, ui::Icon::Question, ui::Answer::No)) return;
    run([&] { deleteVoucherRange(aaa_, *a, *b); });
}

// On success the chosen numbering mode is stored in HeadPM1 and the dialog is accepted, so the
// caller works with the renumbered journal. On failure the dialog stays open.
void TInput_Work2::renumberNow(bool ask)
{
    if (refusedAsLocked(st_, this)) return;
    // The journal is replaced as a whole: no other clerk may have a voucher loaded meanwhile.
    // Asked only once the year is held, so that a clerk who says はい is not refused after it.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    if (!alone) return;
    if (ask && !Prompt::yesNo(kAskRenumber, this)) return;
    // 1 for 部門別の連番 and 0 for 全体の連番, the same encoding that headNumberingMode is read with at
    // opening.
    const int mode = perDept_->isChecked() ? 1 : 0;
    ui::DialogProgress progress(this);
    if (run([&] { renumberVouchers(aaa_, mode, &progress); })) {
        st_.HeadPM1 = mode;
        accept();
    }
}

void TInput_Work2::renumber()
{
    renumberNow(true);
}

// Not refused for a locked year. The export has to stay available, and that screen keeps the
// import out on its own. The department fields are passed to the screen as they stand.
void TInput_Work2::openCsv()
{
    TCSV_Out csv(aaa_, hm_, st_, this);
    csv.aBID = aBID;
    csv.aBBID = aBBID;
    csv.aBumonmei = aBumonmei;
    csv.exec();
}

// The braces destroy the mapper screen before accept. The dialog is accepted however the mapper
// closed.
void TInput_Work2::openCodeMapper()
{
    {
        TdenpyoReNo mapper(aaa_, www_, this);
        mapper.exec();
    }
    accept();
}

// No lock check and no hold, because only the learning lists are rebuilt. The dialog is accepted
// only when the task succeeded.
void TInput_Work2::rebuild()
{
    if (!Prompt::yesNo(kAskRebuild, this)) return;
    if (run([&] { rebuildLearningLists(aaa_, www_); })) accept();
}

// The move screen gets the current numbering mode. Only when it sets Gflg is that mode stored in
// HeadPM1 and the dialog accepted.
void TInput_Work2::openDepartmentMove()
{
    if (refusedAsLocked(st_, this)) return;
    Tdenpyo_Bhenkou move(aaa_, st_, perDept_->isChecked() ? 1 : 0, this);
    move.exec();
    if (move.Gflg) {
        st_.HeadPM1 = perDept_->isChecked() ? 1 : 0;
        accept();
    }
}

void TInput_Work2::bulkSet()
{
    if (refusedAsLocked(st_, this)) return;
    const auto lo = wholeNumber(taxLo_->text());
    const auto hi = wholeNumber(taxHi_->text());
    // すべて解除 wins over 解除, and 解除 wins over 設定. In practice one button is checked, because the
    // group is exclusive.
    const BulkTax how = taxHow_[2]->isChecked() ? BulkTax::ClearAll
                        : taxHow_[1]->isChecked() ? BulkTax::Clear
                                                  : BulkTax::Set;
    // すべて解除 needs no codes; the missing bounds are then passed as 0 through value_or.
    if (how != BulkTax::ClearAll && (!lo || !hi)) {
        Prompt::show(kMsgEnterNumber, this);
        return;
    }
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    if (!alone) return;
    if (!Prompt::yesNo(kAskBulkSet, this)) return;
    // Accepted only when the task succeeded.
    if (run([&] { bulkSetTax(aaa_, taxFrom_->date(), taxTo_->date(), lo.value_or(0), hi.value_or(0), how); }))
        accept();
}

// Replaces tax code a with b. Unlike the bulk set, it leaves the dialog open after running.
void TInput_Work2::bulkChange()
{
    if (refusedAsLocked(st_, this)) return;
    const auto a = wholeNumber(oldCode_->text());
    const auto b = wholeNumber(newCode_->text());
    if (!a || !b) {
        Prompt::show(kMsgNoTaxCode, this);
        return;
    }
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    if (!alone) return;
    if (!Prompt::yesNo(kAskBulkChange, this)) return;
    run([&] { bulkChangeTax(aaa_, *a, *b); });
}

void TInput_Work2::openLoader()
{
    Tdenpyo_Load loader(aaa_, hm_, st_, this);
    loader.exec();
}

// When the typed text has the account-code length, only the name is looked up; an unknown code
// leaves the name blank. Any other length opens the account picker, positioned at the first row
// when the field is empty and at the nearest code otherwise.
void TInput_Work2::accountEnter()
{
    const QString typed = account_->text().trimmed();
    if (typed.size() == st_.KamokuCodeLen) {
        const auto info = accountInfo(aaa_, typed);
        accountName_->setText(info ? text::DelSpaces(info->name) : QString());
        return;
    }
    masters::Tkamoku_SEL picker(aaa_, this);
    picker.Button1Click();
    if (typed.isEmpty()) picker.Table1.first();
    else picker.Table1.findNearest({typed});
    picker.exec();
    if (!picker.accepted()) return;
    const QString code = picker.Table1.value(QStringLiteral("code")).toString();
    const auto info = accountInfo(aaa_, code);
    // An account that has sub-accounts cannot be the target, so both fields are cleared and the
    // user has to pick again.
    if (info && info->hasSubAccounts) {
        Prompt::show(kMsgPickedHasSubAccounts, this);
        account_->clear();
        accountName_->clear();
        return;
    }
    account_->setText(code);
    accountName_->setText(info ? text::DelSpaces(info->name) : QString());
}

// Works with any non-empty code. An unknown account gives no info and passes the sub-account
// check. The question shows the name currently displayed, which may be blank.
void TInput_Work2::removeSubCodes()
{
    if (refusedAsLocked(st_, this)) return;
    const QString code = account_->text().trimmed();
    if (code.isEmpty()) {
        Prompt::show(kMsgNoAccount, this);
        return;
    }
    const auto info = accountInfo(aaa_, code);
    if (info && info->hasSubAccounts) {
        Prompt::show(kMsgHasSubAccounts, this);
        return;
    }
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    if (!alone) return;
    if (!Prompt::yesNo(accountName_->text() + kAskRemoveSubCodesTail, this)) return;
    run([&] { journal::removeSubCodes(aaa_, code); });
}

void TInput_Work2::openCustomerCsv()
{
    TCSV_denpyo csv(aaa_, hm_, st_, this);
    csv.exec();
}

void TInput_Work2::toggleCustomerButton()
{
    // Each double-click on the door strip flips the button between shown and hidden.
    customer_->setVisible(!customer_->isVisible());
}

bool TInput_Work2::eventFilter(QObject* watched, QEvent* e)
{
    // The double-click is consumed; every other event, and every other object, goes on to QDialog.
    if (watched == door_ && e->type() == QEvent::MouseButtonDblClick) {
        toggleCustomerButton();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TInput_Work2::done(int r)
{
    // A database error while storing the mode is shown to the user, but the dialog still closes.
    try {
        setDescriptionsMode(hm_, perDeptDesc_->isChecked() ? 1 : 0);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
    QDialog::done(r);
}

}  // namespace pel::journal
